#pragma once
// The Zindle data builder: lays a source's rooms, objects, pictures, masks,
// walk boxes, costumes, scripts and sounds out as the index "zindle/00.lfl"
// and the data files "zindle/NN.lfl", computing every offset and refusing what
// the interpreter cannot hold (format: docs/formats/zindle-data.md).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/zindle/zindle_source.h"

namespace zindle_builder {

struct ZindleData {
  std::map<int, std::vector<uint8_t>> files;  // by number, 0 the index; not yet scrambled
};

bool BuildZindleData(const ZindleSource& source, ZindleData* data, std::string* error);
// Writes every file, scrambled, as <folder>/zindle/NN.lfl.
bool WriteZindleData(const ZindleData& data, const std::string& folder, std::string* error);
// The file name of data file n as written ("zindle/07.lfl").
std::string ZindleFileName(int n);

// The pieces, for tests.
bool BuildRoomRecord(const ZindleSource& source, const SourceRoom& room, std::vector<uint8_t>* record,
                     std::string* error);
bool BuildCostumeRecord(const ZindleSource& source, const SourceCostume& costume, std::vector<uint8_t>* record,
                        std::string* error);
// The box matrix: entry [a][b] is the box to walk into next from a to reach b, 255 when none leads there.
std::vector<std::vector<uint8_t>> BoxMatrix(int count, const std::vector<std::pair<int, int>>& links);

}  // namespace zindle_builder

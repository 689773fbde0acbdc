#pragma once
// The readable source of a root index file and its writer. The language is on
// docs/formats/root-index.md ("Source"):
//
//   room 1 rooms/hall.room            # classic room 1's room resource
//   request room 2 16                 # preload room 2 (priority offset 16) ...
//   request costume 3 0 state 7       # ... and costume 3 while object 7's state is set
//   room 2 rooms/garden.room purge
//   costume 1 costumes/ego.costume
//   bundle Icons ui/icons.bundle      # found by the name's hash
//   table 2 0 1 1 0                   # N, then N x N values

#include <cstdint>
#include <string>
#include <vector>

struct IndexRequestSource {
  uint32_t kind = 0;  // 0 room, 1 costume
  uint32_t id = 0;
  uint32_t priorityOffset = 0;
  std::vector<uint32_t> condition;
};

struct IndexRoomSource {
  std::string name;  // empty: no such room
  bool purge = false;
  std::vector<IndexRequestSource> requests;
};

struct IndexBundleSource {
  uint32_t hash = 0;
  std::string name;
};

struct IndexSource {
  std::vector<IndexRoomSource> rooms;    // index = classic room number
  std::vector<std::string> costumes;     // index = classic costume number; empty: none
  std::vector<IndexBundleSource> bundles;
  int32_t tableSize = 0;
  std::vector<uint16_t> table;
};

// False with "line N: ..." for a statement the language does not have, a bad
// number, a request before any room, or a condition that does not assemble.
bool ParseIndexSource(const std::string& text, IndexSource* index, std::string* error);
std::vector<uint8_t> WriteIndex(const IndexSource& index);

#pragma once
// A room's walk boxes as the blocks the engine copies at room entry: "BOXD"
// (u16 LE count, then the 20-byte boxes) and "BOXM", the box matrix computed
// by the same code as the engine's box-matrix command, so a room can be walked
// without rebuilding it first.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/classic/classic_source.h"

namespace classic_builder {

// Appends the two blocks to a ROOM block's contents; nothing for a room without
// walk boxes. False with a message naming the line when the boxes cannot be
// written (a matrix that does not fit, blocks also given as chunk lines).
bool AppendWalkBoxChunks(const SourceRoom& room, std::vector<uint8_t>* contents, std::string* error);

}  // namespace classic_builder

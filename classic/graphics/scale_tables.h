#pragma once
// Per-row actor scales of the current room. Scale table n (1-4) is a 400-byte
// resource, one scale (1-255) per room row 0-399; walk boxes refer to them.

#include <cstdint>

namespace vrask {

inline constexpr int kScaleTableRows = 400;
inline constexpr int kScaleSlotCount = 4;

// Interpolates linearly through (y1, s1) and (y2, s2); a flat pair leaves the
// table all zero.
void buildScaleTable(int n, int y1, int s1, int y2, int s2);

// Builds tables 1-4 from a room's "SCAL" chunk (header included, may be
// null): four u16 values per slot, s1, y1, s2, y2; an all-zero slot builds nothing.
void loadScaleSlots(const uint8_t* chunk);

// Scale of the given row in table n, 255 when the table or row is absent.
int scaleAtRow(int n, int row);

}  // namespace vrask

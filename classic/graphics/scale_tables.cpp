/*
 * Turns a room's scale records into one lookup table per slot and answers scale queries from them.
 * loadScaleSlots decodes each record and passes it to buildScaleTable, which allocates the table
 * resource and fills it. scaleAtRow finds that resource again by slot number.
 */
#include "classic/graphics/scale_tables.h"

#include "classic/engine/resource_memory.h"
#include "runtime/byte_order.h"

namespace vrask {

void buildScaleTable(int n, int y1, int s1, int y2, int s2) {
  uint8_t* table = allocGlob(kResScaleTable, n, kScaleTableRows);
  if (y1 == y2) return;
  // 64-bit: y1 x (s2 - s1) can pass 32 bits for the u16 values a room may hold.
  const int64_t rise = static_cast<int64_t>(s2) - s1;
  for (int y = 0; y < kScaleTableRows; ++y) {
    // Scale 50 at row 100 and 150 at row 200 give row 150 the value 50 + (15000 - 10000) / 100 =
    // 100. Rows outside the pair extrapolate, hence the clamp.
    const int64_t value = s1 + (y * rise - y1 * rise) / (static_cast<int64_t>(y2) - y1);
    table[y] = static_cast<uint8_t>(value <= 0 ? 1 : value >= 256 ? 255 : value);
  }
}

void loadScaleSlots(const uint8_t* chunk) {
  if (!chunk) return;
  const uint32_t size = qon::LoadBE32(chunk + 4);
  for (int slot = 1; slot <= kScaleSlotCount; ++slot) {
    const uint32_t at = 8 + static_cast<uint32_t>(slot - 1) * 8;
    if (at + 8 > size) return;  // a short block simply has fewer slots
    const int s1 = qon::LoadLE16(chunk + at);
    const int y1 = qon::LoadLE16(chunk + at + 2);
    const int s2 = qon::LoadLE16(chunk + at + 4);
    const int y2 = qon::LoadLE16(chunk + at + 6);
    if (s1 == 0 && y1 == 0 && s2 == 0 && y2 == 0) continue;
    buildScaleTable(slot, y1, s1, y2, s2);
  }
}

int scaleAtRow(int n, int row) {
  if (row < 0 || row >= kScaleTableRows || getGlobSize(kResScaleTable, n) < kScaleTableRows) return 255;
  const uint8_t* table = getGlob(kResScaleTable, n);
  return table ? table[row] : 255;
}

}  // namespace vrask

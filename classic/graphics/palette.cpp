#include "classic/graphics/palette.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_screen.h"
#include "classic/host/message_hooks.h"
#include "runtime/byte_order.h"

namespace vrask {

// Sections: room palettes, dirty range and upload, entries, intensity and
// remap, colour cycles, fades.

namespace {

constexpr int kComponents = kPaletteEntries * 3;

PaletteState& pal() { return vraskState().palette; }

// --- room palettes -----------------------------------------------------------

// Palette n of the current room: its 8-bit triplets and the colour count the
// block's size gives. The block may claim more colours than a palette holds;
// callers that copy it check the count.
struct RoomPalette {
  const uint8_t* rgb = nullptr;
  int64_t colors = 0;
};

// False when the room has no "PALS" or no entry n (rgb stays null), or when
// entry n runs past "PALS" (rgb and colors are set).
bool findRoomPalette(int n, RoomPalette* out) {
  const RoomState& room = vraskState().room;
  if (room.palettes == 0 || room.resourceRoom <= 0) return false;
  const uint8_t* block = getGlob(kResRoom, room.resourceRoom);
  if (!block) return false;
  const uint8_t* pals = block + room.palettes;
  const uint8_t* palette = findOffsetEntry(pals, n);
  if (!palette) return false;
  const uint32_t size = qon::LoadBE32(palette + 4);
  // findOffsetEntry keeps the header inside "PALS"; the colours must fit too.
  const uint64_t left = qon::LoadBE32(pals + 4) - static_cast<uint64_t>(palette - pals);
  out->rgb = palette + format::kBlockHeaderSize;
  out->colors = (static_cast<int64_t>(size) - static_cast<int64_t>(format::kBlockHeaderSize)) / 3;
  return size <= left;
}

// The same, keeping only the colours a palette can hold; nothing when absent.
int usableColors(const RoomPalette& palette) {
  return static_cast<int>(std::clamp<int64_t>(palette.colors, 0, kPaletteEntries));
}

int clampEntry(int i) { return std::clamp(i, 0, kPaletteEntries - 1); }

// Divides by four and keeps the result a valid 6-bit component.
uint8_t sixBits(int eightBit) { return static_cast<uint8_t>(std::clamp(eightBit / 4, 0, 63)); }

// --- fades -------------------------------------------------------------------

// Both fade buffers, or false when either is gone.
bool fadeBuffers(uint8_t** current, uint8_t** increments) {
  if (!isGlobLoaded(kResTemp, kFadeCurrentTemp) || !isGlobLoaded(kResTemp, kFadeIncrementTemp)) return false;
  *current = getGlob(kResTemp, kFadeCurrentTemp);
  *increments = getGlob(kResTemp, kFadeIncrementTemp);
  return *current && *increments;
}

// Rotates entries first..last of an array of `width`-byte entries by one.
void rotateEntries(uint8_t* entries, int width, int first, int last, bool backwards) {
  const int count = last - first;  // entries that move
  uint8_t saved[8];
  uint8_t* start = entries + first * width;
  uint8_t* end = entries + last * width;
  if (backwards) {
    std::memcpy(saved, start, static_cast<size_t>(width));
    std::memmove(start, start + width, static_cast<size_t>(count * width));
    std::memcpy(end, saved, static_cast<size_t>(width));
  } else {
    std::memcpy(saved, end, static_cast<size_t>(width));
    std::memmove(start + width, start, static_cast<size_t>(count * width));
    std::memcpy(start, saved, static_cast<size_t>(width));
  }
}

}  // namespace

PaletteState& paletteState() { return pal(); }

uint8_t* paletteRemapTable() { return pal().remapTable.data(); }

// --- dirty range and upload --------------------------------------------------

void markPaletteDirty(int first, int last) {
  PaletteState& p = pal();
  p.paletteDirtyFirst = std::min(p.paletteDirtyFirst, first);
  p.paletteDirtyLast = std::max(p.paletteDirtyLast, last);
}

void markWholePaletteDirty() { markPaletteDirty(0, kPaletteEntries - 1); }

void uploadPalette() {
  PaletteState& p = pal();
  if (p.paletteDirtyLast < 0) return;
  const int first = clampEntry(std::min(p.paletteDirtyFirst, kPaletteEntries - 1));
  const int last = std::min(std::max(p.paletteDirtyLast, first), kPaletteEntries - 1);
  for (int i = first * 3; i < (last + 1) * 3; ++i) {
    p.paletteUploadBuffer[i] = static_cast<uint8_t>(p.currentPalette[i] * 4);
  }
  setPaletteRange(first, last - first + 1, p.paletteUploadBuffer + first * 3);
  p.paletteDirtyFirst = kPaletteNoDirtyFirst;
  p.paletteDirtyLast = -1;
}

// --- entries -----------------------------------------------------------------

bool currentRoomPalette(const uint8_t** rgb, int* colours) {
  RoomPalette palette;
  if (!findRoomPalette(pal().currentPaletteNumber, &palette)) return false;
  *rgb = palette.rgb;
  *colours = usableColors(palette);
  return true;
}

void setPalette(int n) {
  PaletteState& p = pal();
  p.currentPaletteNumber = n;
  RoomPalette palette;
  const bool found = findRoomPalette(n, &palette);
  if (!palette.rgb) fatalError("Invalid Palette %d\n", n);
  // A 32-bit block size gives at most about 1.4 billion colours: the count fits an int.
  checkRange(static_cast<int>(palette.colors), 0, kPaletteEntries, "Too many colors (%d) in Palette");
  if (!found) fatalError("Invalid Palette %d\n", n);  // its colours run past the room's palettes
  const int count = static_cast<int>(palette.colors);
  for (int i = 0; i < count; ++i) {
    const uint8_t* rgb = palette.rgb + 3 * i;
    // Entries from 16 up given as (252+, 252+, 252+) are kept: the game's own
    // colours live there and a room palette leaves them alone.
    if (i >= 16 && rgb[0] >= 252 && rgb[1] >= 252 && rgb[2] >= 252) continue;
    for (int c = 0; c < 3; ++c) p.currentPalette[3 * i + c] = static_cast<uint8_t>(rgb[c] / 4);
  }
  if (count > 0) markPaletteDirty(0, count - 1);
}

void setPalColor(int i, int r, int g, int b) {
  if (i < 0 || i >= kPaletteEntries) return;
  uint8_t* entry = pal().currentPalette + 3 * i;
  entry[0] = sixBits(r);
  entry[1] = sixBits(g);
  entry[2] = sixBits(b);
  markPaletteDirty(i, i);
}

void copyPalColor(int from, int to) {
  if (from < 0 || from >= kPaletteEntries || to < 0 || to >= kPaletteEntries) return;
  uint8_t* entries = pal().currentPalette;
  std::memcpy(entries + 3 * to, entries + 3 * from, 3);
  markPaletteDirty(to, to);
}

// --- intensity and remap -----------------------------------------------------

void setPaletteIntensity(int start, int end, int red, int green, int blue) {
  RoomPalette palette;
  if (findRoomPalette(pal().currentPaletteNumber, &palette) && start <= end) {
    const int intensity[3] = {red, green, blue};
    const int first = clampEntry(start);
    const int last = std::min(clampEntry(end), usableColors(palette) - 1);
    for (int i = first; i <= last; ++i) {
      for (int c = 0; c < 3; ++c) {
        const int source = palette.rgb[3 * i + c];
        const int scale = intensity[c];
        const int value = scale == 255 ? source / 4 : source * (scale / 4) / 255;
        pal().currentPalette[3 * i + c] = static_cast<uint8_t>(std::clamp(value, 0, 63));
      }
    }
    markPaletteDirty(first, clampEntry(end));
  }
  // The new layer follows the light level whether or not the room has a palette.
  postPaletteIntensity(start, end, red, green, blue);
}

void buildRemapTable(int start, int end, int red, int green, int blue) {
  RoomPalette palette;
  if (!findRoomPalette(pal().currentPaletteNumber, &palette)) return;
  const int colors = usableColors(palette);
  const int intensity[3] = {red, green, blue};
  const int first = std::max(start, 0);
  const int last = std::min(end, colors - 1);
  uint8_t* remap = pal().remapTable.data();
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Entries the room palette does not hold map to themselves, as does any
    // entry when start..end holds no candidate.
    remap[i] = static_cast<uint8_t>(i);
    if (i >= colors) continue;
    int target[3];
    for (int c = 0; c < 3; ++c) target[c] = intensity[c] * (palette.rgb[3 * i + c] / 4) / 256;
    int best = 32000;
    for (int j = first; j <= last; ++j) {
      int distance = 0;
      for (int c = 0; c < 3; ++c) distance += std::abs(palette.rgb[3 * j + c] / 4 - target[c]);
      if (distance < best) {
        best = distance;
        remap[i] = static_cast<uint8_t>(j);
      }
    }
  }
}

// --- colour cycles -----------------------------------------------------------

void initCycles(const uint8_t* cycl) {
  PaletteState& p = pal();
  for (ColorCycle& cycle : p.cycles) cycle.cycleStep = 0;
  if (!cycl) return;
  const uint32_t end = qon::LoadBE32(cycl + 4);
  for (uint32_t at = format::kBlockHeaderSize; at < end; at += format::kCycleRecordSize) {
    const int slot = cycl[at];
    if (slot == 0 || slot > format::kCycleSlots) break;
    if (end - at < format::kCycleRecordSize) break;  // a cut-off record ends the list
    const uint8_t* record = cycl + at;
    const uint16_t delay = qon::LoadBE16(record + format::kCycleDelayAt);
    ColorCycle& cycle = p.cycles[slot];
    cycle.cycleCounter = 0;
    // A delay of 0 has no step; the slot stays inactive rather than rotating
    // on every pass.
    cycle.cycleStep = delay == 0 ? 0 : static_cast<uint16_t>(format::kCycleStepScale / delay);
    cycle.cycleFlags = qon::LoadBE16(record + format::kCycleFlagsAt);
    cycle.cycleStart = record[format::kCycleFirstAt];
    cycle.cycleEnd = record[format::kCycleLastAt];
  }
}

void cycleColors() {
  PaletteState& p = pal();
  const int delta = std::max({readVariable(46), readVariable(19), 0});
  for (int slot = 1; slot <= format::kCycleSlots; ++slot) {
    ColorCycle& cycle = p.cycles[slot];
    if (cycle.cycleStep == 0) continue;
    int counter = cycle.cycleCounter + delta;
    const bool rotate = counter >= cycle.cycleStep;
    // However far past its step the counter went, the slot rotates once.
    if (rotate) counter %= cycle.cycleStep;
    cycle.cycleCounter = static_cast<uint16_t>(counter);
    if (!rotate || cycle.cycleStart >= cycle.cycleEnd) continue;
    const int first = cycle.cycleStart;
    const int last = cycle.cycleEnd;
    const bool backwards = (cycle.cycleFlags & format::kCycleBackwards) != 0;
    markPaletteDirty(first, last);
    uint8_t* current = nullptr;
    uint8_t* increments = nullptr;
    if (p.fadeStepsLeft > 0 && fadeBuffers(&current, &increments)) {
      // The fade follows the colours it is moving.
      rotateEntries(current, 6, first, last, backwards);
      rotateEntries(increments, 6, first, last, backwards);
    }
    rotateEntries(p.currentPalette, 3, first, last, backwards);
  }
}

void stopCycle(int n) {
  checkRange(n, 0, format::kCycleSlots, "Stop Cycle %d Out Of Range");
  PaletteState& p = pal();
  if (n == 0) {
    for (ColorCycle& cycle : p.cycles) cycle.cycleStep = 0;
  } else {
    p.cycles[n].cycleStep = 0;
  }
}

void setCycleStep(int n, int step) {
  if (n < 1 || n > format::kCycleSlots) return;
  pal().cycles[n].cycleStep = static_cast<uint16_t>(std::clamp(step, 0, 0xFFFF));
}

// --- fades -------------------------------------------------------------------

void startPaletteFade(int n, int start, int end, int steps) {
  RoomPalette palette;
  if (!findRoomPalette(n, &palette)) fatalError("Invalid Palette %d\n", n);
  PaletteState& p = pal();
  p.fadeStart = std::clamp(start, 0, kPaletteEntries);
  p.fadeEnd = std::clamp(end, 0, kPaletteEntries);
  // No steps would divide by zero; such a fade reaches its target in one pass.
  steps = std::max(steps, 1);
  p.fadeStepsLeft = steps;
  allocGlob(kResTemp, kFadeCurrentTemp, kFadeBufferBytes);
  allocGlob(kResTemp, kFadeIncrementTemp, kFadeBufferBytes);
  // The allocations may have moved the room and the first buffer: look again.
  findRoomPalette(n, &palette);
  uint8_t* current = nullptr;
  uint8_t* increments = nullptr;
  fadeBuffers(&current, &increments);
  int table[64];
  for (int k = 0; k < 64; ++k) table[k] = (k * (65535 / steps)) >> 8;
  const int colors = usableColors(palette);
  for (int i = 0; i < kComponents; ++i) {
    const int component = p.currentPalette[i];
    // Components the target palette does not hold stay where they are.
    const int target = i / 3 < colors ? palette.rgb[i] / 4 : component;
    const int increment = component < target ? table[target - component] : -table[component - target];
    qon::StoreLE16(current + 2 * i, static_cast<uint16_t>(component * 256));
    qon::StoreLE16(increments + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(increment)));
  }
}

void paletteFadeStep() {
  PaletteState& p = pal();
  if (p.fadeStepsLeft <= 0) return;
  uint8_t* current = nullptr;
  uint8_t* increments = nullptr;
  if (!fadeBuffers(&current, &increments)) {
    p.fadeStepsLeft = 0;
    return;
  }
  for (int i = p.fadeStart * 3; i < p.fadeEnd * 3; ++i) {
    const uint16_t value = static_cast<uint16_t>(qon::LoadLE16(current + 2 * i) +
                                                 static_cast<int16_t>(qon::LoadLE16(increments + 2 * i)));
    qon::StoreLE16(current + 2 * i, value);
    p.currentPalette[i] = static_cast<uint8_t>(value >> 8);
  }
  markPaletteDirty(p.fadeStart, p.fadeEnd);
  if (--p.fadeStepsLeft == 0) {
    freeGlob(kResTemp, kFadeCurrentTemp);
    freeGlob(kResTemp, kFadeIncrementTemp);
  }
}

void stopPaletteFade() { pal().fadeStepsLeft = 0; }

}  // namespace vrask

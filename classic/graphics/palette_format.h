#pragma once
// The room blocks that carry palettes and colour cycles, as the classic data
// builder writes them and the palette code reads them. Both sides include this
// header; neither keeps a private copy of any value below.
//
// "PALS" holds a "WRAP" whose "OFFS" lists one little-endian u32 per palette
// index, each counted from the first byte of the "OFFS" chunk; each entry
// points at an "APAL" block whose contents are the palette's RGB triplets
// (8-bit components, at most 256 of them).
//
// "CYCL" contents are 9-byte records: slot (1-16), two unused bytes, delay
// (big-endian u16), flags (big-endian u16), first and last palette index. A
// record whose slot byte is 0 or above 16 ends the list.

#include <cstdint>

#include "runtime/byte_order.h"

namespace vrask::format {

inline constexpr uint32_t kTagPALS = qon::MakeTag('P', 'A', 'L', 'S');
inline constexpr uint32_t kTagAPAL = qon::MakeTag('A', 'P', 'A', 'L');
inline constexpr uint32_t kTagCYCL = qon::MakeTag('C', 'Y', 'C', 'L');

inline constexpr int kMaxPaletteColors = 256;

inline constexpr int kCycleSlots = 16;              // slots 1-16
inline constexpr uint32_t kCycleRecordSize = 9;
inline constexpr uint32_t kCycleDelayAt = 3;
inline constexpr uint32_t kCycleFlagsAt = 5;
inline constexpr uint32_t kCycleFirstAt = 7;
inline constexpr uint32_t kCycleLastAt = 8;
inline constexpr uint16_t kCycleBackwards = 0x04;   // flag bit 2
// The step a delay gives: a slot rotates once every (0x4000 / step) ticks.
inline constexpr uint32_t kCycleStepScale = 0x4000;

}  // namespace vrask::format

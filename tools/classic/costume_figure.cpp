#include "tools/classic/costume_figure.h"

namespace classic_builder {

namespace {

constexpr int kColours = 16;
constexpr int kFrames = 6;                      // frames 0-5: the init, walk, stand and talk frames
constexpr int kEntries = kFrames * 4;
constexpr uint32_t kCommandTable = 8 + kColours;
constexpr uint32_t kLimbTables = kCommandTable + 2;
constexpr uint32_t kAnimTable = kLimbTables + 2 * 16;

void put16(std::vector<uint8_t>* d, uint32_t at, uint32_t value) {
  (*d)[at] = static_cast<uint8_t>(value);
  (*d)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void append16(std::vector<uint8_t>* d, int value) {
  d->push_back(static_cast<uint8_t>(value));
  d->push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

std::vector<uint8_t> BuildFigureCostume(int width, int height, uint8_t colour) {
  std::vector<uint8_t> d(kAnimTable + 2 * kEntries, 0);
  d[6] = kEntries - 1;
  d[7] = 0x58;
  d[8 + 1] = colour;
  // One shared animation: limb 0 loops on command 0.
  const uint32_t anim = static_cast<uint32_t>(d.size());
  append16(&d, 0x8000);
  append16(&d, 0);
  d.push_back(0);
  for (int entry = 0; entry < kEntries; ++entry) put16(&d, kAnimTable + 2 * entry, anim);
  put16(&d, kCommandTable, static_cast<uint32_t>(d.size()));
  d.push_back(0);  // command 0: image 0
  put16(&d, kLimbTables, static_cast<uint32_t>(d.size()));
  const uint32_t frame = static_cast<uint32_t>(d.size()) + 2;
  append16(&d, static_cast<int>(frame));
  for (int value : {width, height, -(width / 2), -height, 0, 0}) append16(&d, value);
  // Colour 1 in runs of at most 255 (run field 0: the length follows).
  for (int left = width * height; left > 0; left -= 255) {
    d.push_back(0x10);
    d.push_back(static_cast<uint8_t>(left > 255 ? 255 : left));
  }
  return d;
}

}  // namespace classic_builder

#include "tools/classic/costume_figure.h"

namespace classic_builder {

namespace {

constexpr int kFrames = 6;                      // frames 0-5: the init, walk, stand and talk frames
constexpr int kEntries = kFrames * 4;
constexpr uint32_t kCommandTable = 8 + kCostumeColours;
constexpr uint32_t kLimbTables = kCommandTable + 2;
constexpr uint32_t kAnimTable = kLimbTables + 2 * 16;
constexpr int kShortRun = 15;                   // a run up to this fits the colour byte
constexpr int kLongRun = 255;                   // a longer one takes a length byte

void put16(std::vector<uint8_t>* d, uint32_t at, uint32_t value) {
  (*d)[at] = static_cast<uint8_t>(value);
  (*d)[at + 1] = static_cast<uint8_t>(value >> 8);
}

void append16(std::vector<uint8_t>* d, int value) {
  d->push_back(static_cast<uint8_t>(value));
  d->push_back(static_cast<uint8_t>(value >> 8));
}

// colour << 4 | run for a short run, else colour << 4 and the length byte.
void appendRun(std::vector<uint8_t>* d, int colour, int run) {
  for (; run > 0; run -= kLongRun) {
    const int length = run > kLongRun ? kLongRun : run;
    if (length <= kShortRun) {
      d->push_back(static_cast<uint8_t>(colour << 4 | length));
    } else {
      d->push_back(static_cast<uint8_t>(colour << 4));
      d->push_back(static_cast<uint8_t>(length));
    }
  }
}

}  // namespace

bool BuildPictureCostume(const IndexedPicture& picture, std::vector<uint8_t>* out, std::string* error) {
  const int width = picture.width, height = picture.height;
  if (width < 1 || width > kFigureMaxSide || height < 1 || height > kFigureMaxSide) {
    *error = "a costume picture needs sides of 1-255 pixels, not " + std::to_string(width) + " x " +
             std::to_string(height);
    return false;
  }
  // The pixel stream's colours: columns left to right, each top to bottom.
  std::vector<int> stream;
  stream.reserve(static_cast<size_t>(width) * height);
  int colourOf[256];
  for (int& c : colourOf) c = -1;
  std::vector<uint8_t> d(kAnimTable + 2 * kEntries, 0);
  int colours = 1;
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) {
      const uint8_t index = picture.pixels[static_cast<size_t>(y) * width + x];
      if (index == picture.transparent) {
        stream.push_back(0);
        continue;
      }
      if (colourOf[index] < 0) {
        if (colours == kCostumeColours) {
          *error = "a costume picture holds at most 15 colours besides its transparent one";
          return false;
        }
        d[8 + colours] = index;
        colourOf[index] = colours++;
      }
      stream.push_back(colourOf[index]);
    }
  }
  d[6] = kEntries - 1;
  d[7] = 0x58;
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
  for (size_t at = 0; at < stream.size();) {
    size_t end = at;
    while (end < stream.size() && stream[end] == stream[at]) ++end;
    appendRun(&d, stream[at], static_cast<int>(end - at));
    at = end;
  }
  *out = std::move(d);
  return true;
}

std::vector<uint8_t> BuildFigureCostume(int width, int height, uint8_t colour) {
  IndexedPicture figure;
  figure.width = width;
  figure.height = height;
  figure.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
  std::vector<uint8_t> d;
  std::string unused;
  BuildPictureCostume(figure, &d, &unused);  // one colour always fits
  return d;
}

}  // namespace classic_builder

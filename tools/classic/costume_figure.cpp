/*
 * Lays out a costume as one byte vector: an 8-byte head, 16 palette bytes, the offsets of the
 * command table, of the sixteen limbs' tables and of the entries' records, then the records, the
 * commands, the limbs' frame tables and the frames. BuildSheetCostume does the work and the other
 * two builders reduce to it. The fixed part is allocated zeroed first, and its offsets are patched
 * in as each later part's start becomes known, so a part's offset is the vector's size at the
 * moment before it is appended.
 */
#include "tools/classic/costume_figure.h"

#include <algorithm>

namespace classic_builder {

namespace {

constexpr int kDefaultFrames = 6;               // frames 0-5: the init, walk, stand and talk frames
constexpr int kDefaultEntries = kDefaultFrames * 4;
// The palette takes bytes 8 to 23, so the command table's offset lies at 24, limb 0's at 26 and
// entry 0's at 58, two bytes each.
constexpr uint32_t kCommandTable = 8 + kCostumeColours;
constexpr uint32_t kLimbTables = kCommandTable + 2;
constexpr uint32_t kAnimTable = kLimbTables + 2 * kCostumeLimbs;
constexpr uint32_t kMaxOffset = 0xFFFF;
constexpr int kShortRun = 15;                   // a run up to this fits the colour byte
constexpr int kLongRun = 255;                   // a longer one takes a length byte

// Low byte first, into bytes that must already exist. The value is cut to 16 bits;
// BuildSheetCostume's size test before each frame refuses data whose offsets would not fit.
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
  // Pieces of up to 255: a run of 270 in colour 1 becomes 0x10, 255, 0x1F. The loop ends at 0, so
  // no piece of length 0 is written.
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

bool sideFits(int side) { return side >= 1 && side <= kFigureMaxSide; }

// The animations as given, checked against the sheet's rows and columns;
// without any, the default one every entry 0-23 shares.
bool checkAnimations(const std::vector<CostumeAnimation>& animations, int rows, int columns, std::string* error) {
  bool seen[kCostumeEntries] = {};
  for (const CostumeAnimation& animation : animations) {
    const std::string entry = "animation entry " + std::to_string(animation.entry);
    if (animation.entry < 0 || animation.entry >= kCostumeEntries) {
      *error = entry + " is outside 0-" + std::to_string(kCostumeEntries - 1);
      return false;
    }
    if (seen[animation.entry]) {
      *error = entry + " is given twice";
      return false;
    }
    seen[animation.entry] = true;
    bool limbSeen[kCostumeLimbs] = {};
    for (const auto& [limb, images] : animation.limbs) {
      // The caller has checked that rows is at most kCostumeLimbs, so this test also keeps
      // limbSeen's index in range.
      if (limb < 0 || limb >= rows) {
        *error = entry + ": limb " + std::to_string(limb) + " has no images (the sheet has " + std::to_string(rows) +
                 " rows)";
        return false;
      }
      if (limbSeen[limb]) {
        *error = entry + ": limb " + std::to_string(limb) + " is given twice";
        return false;
      }
      limbSeen[limb] = true;
      if (images.empty() || images.size() > kCostumeLoopCommands) {
        *error = entry + ": limb " + std::to_string(limb) + " needs 1-" + std::to_string(kCostumeLoopCommands) +
                 " images";
        return false;
      }
      for (int image : images) {
        if (image < 0 || image >= columns) {
          *error = entry + ": limb " + std::to_string(limb) + " has no image " + std::to_string(image) +
                   " (the sheet has " + std::to_string(columns) + " columns)";
          return false;
        }
      }
    }
  }
  return true;
}

}  // namespace

// out is assigned in the last step, so a failure sets error and leaves out as it was.
bool BuildSheetCostume(const IndexedPicture& sheet, int cellWidth, int cellHeight,
                       const std::vector<CostumeAnimation>& animations, std::vector<uint8_t>* out,
                       std::string* error) {
  // Must come first: the tiling test below divides by both sides.
  if (!sideFits(cellWidth) || !sideFits(cellHeight)) {
    *error = "a costume picture needs sides of 1-255 pixels, not " + std::to_string(cellWidth) + " x " +
             std::to_string(cellHeight);
    return false;
  }
  if (sheet.width < cellWidth || sheet.height < cellHeight || sheet.width % cellWidth != 0 ||
      sheet.height % cellHeight != 0) {
    *error = "the costume's cells of " + std::to_string(cellWidth) + " x " + std::to_string(cellHeight) +
             " do not tile its " + std::to_string(sheet.width) + " x " + std::to_string(sheet.height) + " picture";
    return false;
  }
  const int columns = sheet.width / cellWidth;
  const int rows = sheet.height / cellHeight;
  if (rows > kCostumeLimbs || columns > kCostumeImages) {
    *error = "a costume sheet holds at most " + std::to_string(kCostumeLimbs) + " rows (limbs) of " +
             std::to_string(kCostumeImages) + " cells (images), not " + std::to_string(rows) + " of " +
             std::to_string(columns);
    return false;
  }
  // The code below indexes by the animations' entries and shifts by their limbs without checks of
  // its own, so they must pass here first.
  if (!checkAnimations(animations, rows, columns, error)) return false;

  // Each cell's pixel stream: columns left to right, each top to bottom.
  std::vector<std::vector<int>> streams;
  // Room palette index to costume colour, -1 until the index is first met.
  int colourOf[256];
  for (int& c : colourOf) c = -1;
  int entries = kDefaultEntries;
  if (!animations.empty()) {
    entries = 0;
    for (const CostumeAnimation& animation : animations) entries = std::max(entries, animation.entry + 1);
  }
  // Zeroed, so that an entry no animation names keeps offset 0: with entries 6 and 9 the table has
  // ten places, eight of them 0.
  std::vector<uint8_t> d(kAnimTable + 2 * static_cast<uint32_t>(entries), 0);
  int colours = 1;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      std::vector<int>& stream = streams.emplace_back();
      stream.reserve(static_cast<size_t>(cellWidth) * cellHeight);
      for (int x = column * cellWidth; x < (column + 1) * cellWidth; ++x) {
        for (int y = row * cellHeight; y < (row + 1) * cellHeight; ++y) {
          const uint8_t index = sheet.pixels[static_cast<size_t>(y) * sheet.width + x];
          if (index == sheet.transparent) {
            stream.push_back(0);
            continue;
          }
          if (colourOf[index] < 0) {
            // colours is the next free number and starts at 1, so it reaches 16 once fifteen are
            // taken.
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
    }
  }
  d[6] = static_cast<uint8_t>(entries - 1);
  d[7] = 0x58;

  // The animation records, then the commands they loop through.
  std::vector<uint8_t> commands;
  if (animations.empty()) {
    // One shared animation: limb 0 loops on command 0, image 0.
    const uint32_t record = static_cast<uint32_t>(d.size());
    // Mask 0x8000 is limb 0 alone; the start 0 and a length byte of 0 then make a loop of one
    // command.
    append16(&d, 0x8000);
    append16(&d, 0);
    d.push_back(0);
    for (int entry = 0; entry < entries; ++entry) put16(&d, kAnimTable + 2 * entry, record);
    commands.push_back(0);
  } else {
    for (const CostumeAnimation& animation : animations) {
      auto limbs = animation.limbs;
      // The record names its limbs only by mask bits, the highest for limb 0, so their loops must
      // follow in ascending limb order however the caller listed them.
      std::sort(limbs.begin(), limbs.end());
      put16(&d, kAnimTable + 2 * static_cast<uint32_t>(animation.entry), static_cast<uint32_t>(d.size()));
      int mask = 0;
      for (const auto& limb : limbs) mask |= 0x8000 >> limb.first;
      append16(&d, mask);
      for (const auto& [limb, images] : limbs) {
        // The start counts from the costume's first command, not the entry's: after a first loop
        // of three images the next one starts at 3.
        append16(&d, static_cast<int>(commands.size()));
        d.push_back(static_cast<uint8_t>(images.size() - 1));  // looping: the end is start + length
        for (int image : images) commands.push_back(static_cast<uint8_t>(image));
      }
    }
  }
  put16(&d, kCommandTable, static_cast<uint32_t>(d.size()));
  d.insert(d.end(), commands.begin(), commands.end());

  // Each limb's frame table, then the frames.
  const uint32_t tables = static_cast<uint32_t>(d.size());
  for (int row = 0; row < rows; ++row) put16(&d, kLimbTables + 2 * row, tables + 2 * row * columns);
  d.resize(tables + 2 * static_cast<uint32_t>(rows * columns), 0);
  for (size_t cell = 0; cell < streams.size(); ++cell) {
    // The data only grows, so the offsets and loop starts written earlier are smaller than this
    // size and the one test covers them too. There is at least one cell, so it runs for every
    // costume.
    if (d.size() > kMaxOffset) {
      *error = "the costume passes 64 KB, beyond its 16-bit offsets";
      return false;
    }
    put16(&d, tables + 2 * static_cast<uint32_t>(cell), static_cast<uint32_t>(d.size()));
    // The negative offsets are stored in two's complement: a 3 x 2 cell gives 3, 2, -1, -2, 0, 0.
    for (int value : {cellWidth, cellHeight, -(cellWidth / 2), -cellHeight, 0, 0}) append16(&d, value);
    const std::vector<int>& stream = streams[cell];
    for (size_t at = 0; at < stream.size();) {
      size_t end = at;
      while (end < stream.size() && stream[end] == stream[at]) ++end;
      appendRun(&d, stream[at], static_cast<int>(end - at));
      at = end;
    }
  }
  *out = std::move(d);
  return true;
}

bool BuildPictureCostume(const IndexedPicture& picture, std::vector<uint8_t>* out, std::string* error) {
  return BuildSheetCostume(picture, picture.width, picture.height, {}, out, error);
}

// The message is dropped, so a width or height of 0 comes back as an empty vector.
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

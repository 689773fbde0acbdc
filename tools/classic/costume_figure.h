#pragma once
// Costumes of drawn pictures for test rooms and the demo. A picture costume
// is a sheet cut into cells of one size: row r of cells holds limb r's
// images, column i its image i, and every image stands on the actor's
// position (its bottom row ends at the actor's y, centred on x), so limbs
// drawn over each other make one figure. Its animations say which images
// each limb loops through; without any, every frame 0-5 in every facing
// loops limb 0 on image 0, so any animation a script starts (init, walk,
// stand, talk) shows it. The stand-in figure is one cell, a solid rectangle
// of one colour; pictures come reduced to the room palette
// (tools/classic/picture_reduction.h).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/classic/strip_encoder.h"

namespace classic_builder {

inline constexpr int kFigureMaxSide = 255;   // frame width and height are bytes
inline constexpr int kCostumeColours = 16;   // costume colour 0 is transparent
inline constexpr int kCostumeLimbs = 16;
inline constexpr int kCostumeImages = 113;   // commands 113 and up are not images
inline constexpr int kCostumeEntries = 256;  // entry = frame x 4 + facing, a byte
inline constexpr int kCostumeLoopCommands = 128;  // a loop's length is 7 bits

// One animation entry: each listed limb loops through its images in turn
// (one command each), from the first.
struct CostumeAnimation {
  int entry = 0;  // frame x 4 + facing (0 left, 1 right, 2 down, 3 up)
  std::vector<std::pair<int, std::vector<int>>> limbs;  // limb, its images; in any order, each limb once
};

// The costume's data (after its 8-byte block header): format 0x58, palette
// entry 1 = colour. width and height lie in 1..kFigureMaxSide.
std::vector<uint8_t> BuildFigureCostume(int width, int height, uint8_t colour);

// A one-cell costume around a picture of room palette indices: the sheet
// costume below with the whole picture as its cell and no animations.
bool BuildPictureCostume(const IndexedPicture& picture, std::vector<uint8_t>* out, std::string* error);

// The costume of a sheet of cellWidth x cellHeight cells. Its transparent
// index is costume colour 0; its other indices become costume colours 1, 2,
// ... in the order the frames' pixel streams (limb 0's images first, each
// image's columns left to right, each top to bottom) meet them. False with a
// message when the cells do not tile the sheet or a side lies outside
// 1..kFigureMaxSide, with more than 16 rows, kCostumeImages columns or 15
// colours besides the transparent one, when an animation names an entry,
// limb or image the costume lacks, repeats an entry or a limb, or loops
// through no or more than kCostumeLoopCommands images, or when the data
// passes 64 KB (its offsets are 16 bits).
bool BuildSheetCostume(const IndexedPicture& sheet, int cellWidth, int cellHeight,
                       const std::vector<CostumeAnimation>& animations, std::vector<uint8_t>* out,
                       std::string* error);

}  // namespace classic_builder

#pragma once
// Costumes of one picture for test rooms and the demo: one limb whose single
// image stands on the actor's position (its bottom row ends at the actor's y,
// centred on x). Every frame 0-5 in every facing plays that image, so any
// animation a script starts (init, walk, stand, talk) shows it. The stand-in
// figure is a solid rectangle of one colour; a picture costume shows an
// indexed picture (tools/classic/picture_reduction.h).

#include <cstdint>
#include <string>
#include <vector>

#include "tools/classic/strip_encoder.h"

namespace classic_builder {

inline constexpr int kFigureMaxSide = 255;   // frame width and height are bytes
inline constexpr int kCostumeColours = 16;   // costume colour 0 is transparent

// The costume's data (after its 8-byte block header): format 0x58, palette
// entry 1 = colour. width and height lie in 1..kFigureMaxSide.
std::vector<uint8_t> BuildFigureCostume(int width, int height, uint8_t colour);

// The same costume around a picture of room palette indices: the pixels of
// its transparent index are costume colour 0, its other indices become
// costume colours 1, 2, ... in the order the pixel stream (columns left to
// right, each top to bottom) meets them. False with a message when the
// picture holds more than 15 other indices or a side outside 1..kFigureMaxSide.
bool BuildPictureCostume(const IndexedPicture& picture, std::vector<uint8_t>* out, std::string* error);

}  // namespace classic_builder

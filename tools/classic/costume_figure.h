#pragma once
// A stand-in figure costume for test rooms and the demo: one limb whose
// single image is a solid width x height rectangle of one colour, standing on
// the actor's position (its bottom row ends at the actor's y, centred on x).
// Every frame 0-5 in every facing plays that image, so any animation a script
// starts (init, walk, stand, talk) shows the figure.

#include <cstdint>
#include <vector>

namespace classic_builder {

inline constexpr int kFigureMaxSide = 255;   // frame width and height are bytes

// The costume's data (after its 8-byte block header): format 0x58, palette
// entry 1 = colour. width and height lie in 1..kFigureMaxSide.
std::vector<uint8_t> BuildFigureCostume(int width, int height, uint8_t colour);

}  // namespace classic_builder

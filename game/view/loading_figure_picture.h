#pragma once
// The loading figure's picture: a 256 x 128 RGBA image (four bytes a pixel,
// rows top to bottom) drawn by the program itself, with four poses of a small
// walking figure at fixed rectangles. Outside the figures it is transparent.

#include <cstdint>
#include <vector>

struct LoadingFigureFrame {
  int32_t x, y, width, height;  // pixels in the picture
  int32_t offsetX, offsetY;     // the frame's top-left relative to the figure's foot point
};

inline constexpr int32_t kLoadingPictureWidth = 256;
inline constexpr int32_t kLoadingPictureHeight = 128;
inline constexpr LoadingFigureFrame kLoadingFigureFrames[4] = {
    {1, 1, 32, 73, -14, -72},    // standing
    {36, 1, 33, 73, -15, -72},   // stride, left foot forward
    {72, 1, 34, 73, -16, -72},   // stride, right foot forward
    {109, 1, 31, 73, -13, -72},  // waving
};

// The body's colour, opaque: the figure's trunk is filled with it.
inline constexpr uint8_t kLoadingFigureBody[4] = {230, 190, 90, 255};

std::vector<uint8_t> BuildLoadingFigurePicture();

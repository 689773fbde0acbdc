#pragma once
// The Zindle frame as the Game shows it: every screen byte through the frame's
// palette into a 5:6:5 pixel (320 x 200 of them).

#include <cstdint>

struct ZindleFrame;

inline constexpr int kZindleFramePixels = 320 * 200;

void ConvertZindleFrameTo565(const ZindleFrame& frame, uint16_t* pixels);

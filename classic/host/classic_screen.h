#pragma once
// The host's copy of the engine picture: the 320 x 200 8-bit screen, its palette
// as RGB565, and the converted RGB565 frame the game shell shows while the
// classic art is on screen, with the engine's cursor drawn into it.

#include <cstdint>

namespace vrask {

inline constexpr int kClassicWidth = 320;
inline constexpr int kClassicHeight = 200;
inline constexpr int kCursorPixels = 4096;
inline constexpr uint8_t kCursorTransparent = 1;

struct ClassicScreenState {
  uint8_t classicScreen[kClassicWidth * kClassicHeight] = {};
  uint16_t classicFrame[kClassicWidth * kClassicHeight] = {};
  uint16_t classicPalette[256] = {};
  int cursorHotspotX = 0;
  int cursorHotspotY = 0;
  int cursorWidth = 0;
  int cursorHeight = 0;
  bool cursorEnabled = false;
  uint8_t cursorPixels[kCursorPixels] = {};
  bool paletteChanged = false;
  int shakeOffset = 0;
};

uint16_t rgbToRgb565(uint8_t r, uint8_t g, uint8_t b);
void convertClassicFrame();
void setPaletteRange(int start, int count, const uint8_t* rgb);
uint32_t paletteIndexToRgba(int index);
void copyToClassicScreen(const uint8_t* source, int16_t width, int16_t height, int16_t sourcePitch, int16_t x, int16_t y);
void copyFromClassicScreen(uint8_t* target, int16_t width, int16_t height, int16_t targetPitch, int16_t x, int16_t y);
void drawClassicCursor(const uint16_t* palette);
// Pixels beyond the 4096-byte cursor image are refused (the cursor is disabled).
void setClassicCursorImage(int hotspotX, int hotspotY, int width, int height, const uint8_t* pixels);
void setClassicCursorEnabled(bool flag);
void setShakeOffset(int offset);
int shakeOffset();
bool paletteChangedFlag();              // read and clear

}  // namespace vrask

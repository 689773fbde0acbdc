#pragma once
// Colours as four floats in 0..1, laid out like Vector4 so that a colour can be
// handed to anything that takes four floats; and packing of 24-bit colours into
// 16-bit 5:6:5.

#include <cstdint>

#include "runtime/vector4.h"

namespace qon {

struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  constexpr Colour() = default;
  constexpr Colour(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

  // Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
  static constexpr Colour FromRGBA(uint32_t packed) {
    return {Channel(packed, 0), Channel(packed, 8), Channel(packed, 16), Channel(packed, 24)};
  }
  // 0xAARRGGBB.
  static constexpr Colour FromARGB(uint32_t packed) {
    return {Channel(packed, 16), Channel(packed, 8), Channel(packed, 0), Channel(packed, 24)};
  }
  constexpr void SetWhite() { r = g = b = a = 1.0f; }
  static constexpr Colour Lerp(float t, const Colour& from, const Colour& to) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
  }

 private:
  static constexpr float Channel(uint32_t packed, int shift) {
    return static_cast<float>((packed >> shift) & 0xFFu) / 255.0f;
  }
};

static_assert(sizeof(Colour) == sizeof(Vector4) && alignof(Colour) == alignof(Vector4), "Colour must stay laid out like Vector4");

// 0x00RRGGBB -> RRRRRGGGGGGBBBBB; the dropped low bits are truncated, not rounded.
constexpr uint16_t PackRGB565(uint32_t rgb) {
  const uint32_t red = (rgb >> 16) & 0xFFu;
  const uint32_t green = (rgb >> 8) & 0xFFu;
  const uint32_t blue = rgb & 0xFFu;
  return static_cast<uint16_t>(((red >> 3) << 11) | ((green >> 2) << 5) | (blue >> 3));
}

}  // namespace qon

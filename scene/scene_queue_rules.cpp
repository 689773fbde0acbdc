/*
 * Works out from the frame snapshot and room numbers whether to hold the last picture, the colours
 * of layers and objects, and an object picture's rectangle; HoldsLastFrame is the one rule that
 * keeps state, through its caller's pointer.
 */
#include "scene/scene_queue_rules.h"

#include <cmath>

namespace scene {

bool HoldsLastFrame(int32_t* lastPreparedRoom, int32_t room, bool actor2Built) {
  // Returning before the store keeps 94 remembered, so the hold repeats on later calls for room 59
  // until actor 2 is built.
  if (*lastPreparedRoom == 94 && room == 59 && !actor2Built) return true;
  *lastPreparedRoom = room;
  return false;
}

qon::Colour LayerColour(const vrask::ClassicFrameSnapshot& snapshot) {
  if (snapshot.presentationRoom != 88) return qon::Colour(1.0f, 1.0f, 1.0f, 1.0f);
  const float i = static_cast<float>(snapshot.UniformIntensity()) / 255.0f;
  return qon::Colour(i, i, i, 1.0f);
}

qon::Colour ObjectColour(const vrask::ClassicFrameSnapshot& snapshot, int32_t object) {
  qon::Colour c(1.0f, 1.0f, 1.0f, 1.0f);
  if (object == 254) {
    float sum = 0.0f;
    for (int i = 160; i <= 187; ++i) {
      float r, g, b;
      snapshot.PaletteRatio(i, &r, &g, &b);
      sum += r + g + b;
    }
    c.a = sum / 87.0f;  // 28 entries of three ratios over 87, not 84: never quite opaque
  }
  return c;
}

TwoDee::Rect ObjectBounds(int32_t entryX, int32_t entryY, qon::Vector2 imagePosition, qon::Vector2 imageSize,
                          qon::Vector2 roomScale) {
  // Halves round away from zero, and before scaling: 2.5 at scale 0.5 becomes 3 x 0.5 = 1.5.
  const float left = static_cast<float>(entryX) + std::round(imagePosition.x) * roomScale.x;
  const float top = static_cast<float>(entryY) + std::round(imagePosition.y) * roomScale.y;
  return TwoDee::Rect(left, top, imageSize.x * roomScale.x, imageSize.y * roomScale.y);
}

}  // namespace scene

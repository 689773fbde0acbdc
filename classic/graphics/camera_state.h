#pragma once
// The camera's state: which 320-pixel window of the room is shown. Positions
// are room pixels; x is the centre of the view. Part of the engine's state
// record, so it starts afresh with every engine.

#include <cstdint>

namespace vrask {

enum CameraMode : uint8_t {
  kCameraStill = 1,     // set by a script, or placed by a room entry
  kCameraFollow = 2,    // follows `followActor`
  kCameraPan = 3,       // moves towards `destX`
};

inline constexpr int kCameraFollowMargin = 10;   // default follow window: visible strips 10..30

struct CameraState {
  int32_t x = 0;
  int16_t destX = 0;
  uint8_t mode = kCameraStill;
  uint8_t followActor = 0;
  // Visible strips that bound the follow window: the followed actor outside
  // them makes the camera move.
  int leftTrigger = kCameraFollowMargin;
  int rightTrigger = 40 - kCameraFollowMargin;
  bool movingToActor = false;
  // The visible room strips, x/8 - 20 and x/8 + 19, kept in step by clampCamera.
  int firstStrip = 0;
  int lastStrip = 39;
};

}  // namespace vrask

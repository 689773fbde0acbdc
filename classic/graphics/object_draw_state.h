#pragma once
// The draw-object queue: room-object indices that scripts asked to have drawn
// in the next pass. Kept apart from object_images.h so that the engine's state
// record can hold it without pulling in the drawing code.

#include <cstdint>

namespace vrask {

inline constexpr int kDrawQueueSize = 80;

struct ObjectDrawState {
  uint8_t queue[kDrawQueueSize] = {};  // room-object table indices
  int count = 0;
};

}  // namespace vrask

#pragma once
// ObjectHighlighting: hotspots glow while the reveal input is held. The effect
// itself is not drawn yet; the class holds its place in the manager's order.

#include <cstdint>

#include "scene/effect_handler.h"

class ObjectHighlighting : public ICustomGameStateHandler {
 public:
  ObjectHighlighting(CustomGameStateManager* manager, uint32_t capacity)
      : ICustomGameStateHandler(manager), capacity_(capacity) {}

 private:
  [[maybe_unused]] uint32_t capacity_;  // highlighted objects at most
};

#pragma once
// PaletteEffectHandler: palette effects flash the room. The effect itself is
// not drawn yet; the class holds its place in the manager's order.

#include "runtime/resource_handle.h"
#include "scene/effect_handler.h"

class Scene;

class PaletteEffectHandler : public ICustomGameStateHandler {
 public:
  PaletteEffectHandler(CustomGameStateManager* manager, const qon::ResourceHandle& room, Scene* scene)
      : ICustomGameStateHandler(manager), room_(room), scene_(scene) {}

 private:
  [[maybe_unused]] qon::ResourceHandle room_;
  [[maybe_unused]] Scene* scene_;
};

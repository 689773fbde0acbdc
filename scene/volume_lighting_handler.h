#pragma once
// VolumeLightingHandler: the room's volume lighting, set up on the manager's
// volume-lighting effect from the room's lighting texture. The effect itself
// is not drawn yet; the class holds its place in the manager's order and
// keeps what it was built from.

#include <string>

#include "runtime/resource_handle.h"
#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class VolumeLightingHandler : public ICustomGameStateHandler {
 public:
  VolumeLightingHandler(CustomGameStateManager* manager, const qon::ResourceHandle& room, std::string texturePath,
                        const RoomNodeView& settings, float scale)
      : ICustomGameStateHandler(manager), room_(room), texturePath_(std::move(texturePath)), settings_(settings),
        scale_(scale) {}

  const std::string& GetTexturePath() const { return texturePath_; }

 private:
  [[maybe_unused]] qon::ResourceHandle room_;
  std::string texturePath_;
  [[maybe_unused]] RoomNodeView settings_;
  [[maybe_unused]] float scale_;
};

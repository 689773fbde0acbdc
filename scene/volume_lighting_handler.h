#pragma once
// VolumeLightingHandler: the room's volume lighting. It loads the room's
// lighting texture, takes the depths of up to eight volume-lighting nodes
// (in classic room units, sorted), sets the manager's volume-lighting effect
// up with them and hands the effect to frame composition as the actor effect
// every frame. A settings word of 0 (no bands) or a texture without a
// picture leaves the room without volume lighting.

#include <string>
#include <vector>

#include "runtime/resource_handle.h"
#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

class VolumeLightingHandler : public ICustomGameStateHandler {
 public:
  static constexpr uint32_t kNodeBytes = 12;

  // The room's volume-lighting nodes are read from the host's current room.
  VolumeLightingHandler(CustomGameStateManager* manager, const qon::ResourceHandle& room, std::string texturePath,
                        const RoomNodeView& settings, float scale);

  void Update(float seconds) override;

  const std::string& GetTexturePath() const { return texturePath_; }
  bool IsSetUp() const { return setUp_; }
  const std::vector<float>& GetDepths() const { return depths_; }

 private:
  qon::ResourceHandle texture_;
  std::string texturePath_;
  std::vector<float> depths_;
  bool setUp_ = false;
};

#pragma once
// ReflectionHandler: one reflecting floor or water surface of the room. While
// the room is queued it records the actors: one depth per actor (its last
// limb's) and its limb sprites into a buffer of its own. Before the actors
// are drawn it draws each recorded actor's limbs through the reflection
// shader, which mirrors them about the reflection plane (the actor's depth or
// a fixed value, plus an offset), fades them and masks them with the room's
// reflection mask. The mask covers the room's picture, so it scrolls with the
// room.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/resource_handle.h"
#include "scene/effect_handler.h"
#include "scene/room_node_view.h"

namespace TwoDee {
class SpriteBuffer;
}

class ReflectionHandler : public ICustomGameStateHandler {
 public:
  static constexpr uint32_t kNodeBytes = 40;
  static constexpr uint32_t kBuffers = 32;  // actors recorded per frame; later ones are left out
  static constexpr uint32_t kBufferCapacity = 16;
  static constexpr const char* kEffect = "shaders/sprite2d_reflection.fx";
  static constexpr const char* kWhiteMask = "textures/white.png";

  ReflectionHandler(CustomGameStateManager* manager, const RoomNodeView& node, int32_t roomNumber);
  ~ReflectionHandler() override;

  void Update(float seconds) override;
  void OnActorsQueued() override;
  void DrawBeforeActors() override;
  void OnActorLimbQueuedExtra(int32_t costume, int32_t limb, int32_t zero, float left, float top, float right,
                              float bottom, float zeroF, float uMin, float vMin, float uMax, float vMax, float depth,
                              const qon::ResourceHandle* texture) override;

  // The mask's name for a room: its own for the rooms that have one, else the white one.
  static std::string MaskName(int32_t roomNumber, const char* roomName);

  int32_t GetActorCount() const { return actorCount_; }
  const std::vector<float>& GetDepths() const { return depths_; }
  const TwoDee::SpriteBuffer* GetBuffer(uint32_t i) const { return i < kBuffers ? buffers_[i].get() : nullptr; }
  const qon::ResourceHandle& GetMask() const { return mask_; }
  // Room units -> mask texture coordinates: scale x, y, offset x, y.
  const float* GetMaskPlacement() const { return maskPlacement_; }

 private:
  void CloseActor();

  int32_t pendingActor_ = -1;
  float pendingDepth_ = 0.0f;
  int32_t actorCount_ = 0;
  std::vector<float> depths_;
  std::unique_ptr<TwoDee::SpriteBuffer> buffers_[kBuffers];
  uint8_t node_[kNodeBytes] = {};
  bool valid_ = false;
  qon::ResourceHandle effect_;
  qon::ResourceHandle mask_;
  float maskPlacement_[4] = {0.0f, 0.0f, 0.5f, 0.5f};  // no room: the mask's middle everywhere
};

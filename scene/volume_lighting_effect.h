#pragma once
// VolumeLightingEffect: the actor effect of rooms with volume lighting, one
// for the whole game, owned by the effect-handler manager. Each such room's
// handler sets it up with the room's lighting texture and the depths of its
// volume-lighting nodes; the actors are then drawn tinted by the texture,
// which holds one band per depth range stacked downwards.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "runtime/scale_offset.h"
#include "scene/effect_object.h"

class VolumeLightingEffect : public EffectObject {
 public:
  static constexpr uint32_t kMaxDepths = 8;
  static constexpr const char* kEffect = "shaders/volume_lighting.fx";

  void CreateResources();  // loads the shader (needs the renderer's resources)
  // The lighting texture, the first eight depths and the texture's placement
  // over the room. `bands` (the settings word) must not be 0; `ratio` moves the
  // texture up by that fraction.
  void Setup(const qon::ResourceHandle& room, const qon::ResourceHandle& texture, const float* depths,
             uint32_t depthCount, uint32_t bands, float ratio);
  // The texture, placement, depths and band count onto the shader:
  // "VolumeTexture", "VolumePlacement" (scale x, y, offset x, y),
  // "VolumeDepths1" and "VolumeDepths2" (the eight depths), "VolumeDepthCount",
  // "VolumeBands".
  void Apply() override;

  const qon::ResourceHandle& GetTexture() const { return texture_; }
  uint32_t GetDepthCount() const { return depthCount_; }
  const float* GetDepths() const { return depths_; }
  const qon::ScaleOffset& GetPlacement() const { return placement_; }

 private:
  qon::ResourceHandle texture_;
  float depths_[kMaxDepths] = {};
  uint32_t depthCount_ = 0;
  qon::ScaleOffset placement_;
  float bands_ = 1.0f;
};

/*
 * Feeds a room's lighting texture, depths and texture placement to one shader. CreateResources
 * must run first to get the effect; Setup then stores the values for a room, and Apply copies them
 * to the shader. Setup touches no shader state, so its values take effect at the next Apply.
 */
#include "scene/volume_lighting_effect.h"

#include <algorithm>

#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "render/rnative_surface.h"
#include "runtime/hash_name.h"
#include "runtime/resource_manager.h"
#include "scene/room.h"
#include "scene/room_resources.h"

namespace {

struct VolumeParameterIds {
  uint32_t texture = qon::HashName("VolumeTexture");
  uint32_t placement = qon::HashName("VolumePlacement");
  uint32_t depths1 = qon::HashName("VolumeDepths1");
  uint32_t depths2 = qon::HashName("VolumeDepths2");
  uint32_t depthCount = qon::HashName("VolumeDepthCount");
  uint32_t bands = qon::HashName("VolumeBands");
};

// The names are hashed once, on the first call, and the ids are kept for every later Apply.
const VolumeParameterIds& Ids() {
  static const VolumeParameterIds ids;
  return ids;
}

}  // namespace

void VolumeLightingEffect::CreateResources() {
  effect = Renderer::GetEffect(kEffect);
  // Without a resource manager nothing is loaded here, and Apply does nothing while the effect is
  // not ready.
  if (qon::ResourceManager* manager = Renderer::GetRenderResourceManager(); manager != nullptr && !effect.IsNull()) {
    manager->EnsureLoaded(effect);
  }
}

void VolumeLightingEffect::Setup(const qon::ResourceHandle& room, const qon::ResourceHandle& texture,
                                 const float* depths, uint32_t depthCount, uint32_t bands, float ratio) {
  texture_ = texture;
  depthCount_ = 0;
  // Depths past the eighth are dropped, and the count stops at 8 with them.
  for (uint32_t i = 0; i < depthCount && i < kMaxDepths; ++i) depths_[depthCount_++] = depths[i];
  const auto* surface = static_cast<const Renderer::RNativeSurface*>(texture.GetIfReady());
  const Room* loaded = GetReadyRoom(room);
  // The texture and the room must both be ready for the placement and band count to be worked out.
  if (surface == nullptr || loaded == nullptr) return;
  const float tw = static_cast<float>(surface->GetWidth());
  const float th = static_cast<float>(surface->GetHeight());
  const float W = static_cast<float>(loaded->GetPictureWidth());
  const float H = static_cast<float>(loaded->GetPictureHeight());
  const qon::ScaleOffset& t = loaded->toPicture;
  const float n = static_cast<float>(bands);
  bands_ = n;
  // Both scales use the texture's width.
  placement_.scale.x = t.scale.x / W * (0.5f - 2.0f / tw);
  // Dividing by the band count fits the room's height into one band: with 4 bands it spans about a
  // quarter of the texture.
  placement_.scale.y = t.scale.y / (H * n) * (1.0f - 2.0f / tw);
  placement_.offset.x = t.offset.x / W + 1.0f / tw;
  placement_.offset.y = t.offset.y / (H * n) - ratio + 1.0f / th;
}

void VolumeLightingEffect::Apply() {
  auto* shader = static_cast<Renderer::RNativeEffect*>(effect.GetIfReady());
  if (shader == nullptr) return;
  const VolumeParameterIds& ids = Ids();
  const auto* surface = static_cast<const Renderer::RNativeSurface*>(texture_.GetIfReady());
  // A texture that is not ready sets null, so a former room's texture does not stay bound to the
  // parameter.
  shader->SetTexture(ids.texture, surface != nullptr ? surface->GetTextureRecord() : nullptr);
  const float placement[4] = {placement_.scale.x, placement_.scale.y, placement_.offset.x, placement_.offset.y};
  shader->SetValue(ids.placement, placement);
  shader->SetValue(ids.depths1, depths_);
  // The array goes over in two halves of four, so raising kMaxDepths would need another parameter
  // here.
  shader->SetValue(ids.depths2, depths_ + 4);
  shader->SetFloat(ids.depthCount, static_cast<float>(depthCount_));
  shader->SetFloat(ids.bands, bands_);
}

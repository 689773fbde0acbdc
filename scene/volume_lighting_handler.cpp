/*
 * Sets up a room's volume-lighting effect once, in the constructor, and offers it to the host on
 * each update. The constructor loads the texture, checks room, effect, settings and picture in
 * turn, then gathers node depths and calls Setup. Each early return leaves setUp_ false, and that
 * flag is the one thing Update relies on to know whether the effect was prepared.
 */
#include "scene/volume_lighting_handler.h"

#include <algorithm>

#include "render/render_resources.h"
#include "render/rnative_surface.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"
#include "runtime/resource_manager.h"
#include "scene/custom_game_state_manager.h"
#include "scene/effect_drawing.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene_host.h"
#include "scene/volume_lighting_effect.h"

namespace {

constexpr uint32_t kSettingsBands = 4, kSettingsShift = 8;  // settings node fields
constexpr uint32_t kNodeX = 4, kNodeY = 8;                  // volume-lighting node fields

}  // namespace

VolumeLightingHandler::VolumeLightingHandler(CustomGameStateManager* manager, const qon::ResourceHandle& room,
                                             std::string texturePath, const RoomNodeView& settings, float scale)
    : ICustomGameStateHandler(manager), texturePath_(std::move(texturePath)) {
  // Reads the member, because the texturePath parameter was moved from in the initialiser list.
  texture_ = Renderer::GetSurface(texturePath_.c_str());
  if (qon::ResourceManager* resources = Renderer::GetRenderResourceManager(); resources != nullptr && !texture_.IsNull()) {
    // Loading has to come before GetIfReady below, which supplies the height for the ratio.
    resources->EnsureLoaded(texture_);
  }
  const Room* loaded = GetReadyRoom(room);
  VolumeLightingEffect* effect = manager != nullptr ? manager->GetVolumeLightingEffect() : nullptr;
  if (loaded == nullptr || effect == nullptr) return;
  if (!effect_drawing::HoldsPayload(settings, kNodeBytes, "VolumeLightingHandler")) return;
  const uint32_t bands = qon::LoadLE32(settings.payload + kSettingsBands);
  if (bands == 0) {
    qon::DebugLog("VolumeLightingHandler: room %s has a volume-lighting settings word of 0; no volume lighting\n",
                  loaded->GetName().CStr());
    return;
  }
  const auto* surface = static_cast<const Renderer::RNativeSurface*>(texture_.GetIfReady());
  if (surface == nullptr || surface->GetHeight() == 0) return;  // the texture did not load: no set-up

  RoomNodeSource source;
  if (ReadRoomNodeSource(room, &source)) {
    for (const RoomNodeView& node : CollectRoomNodes(source.nodes, room_node_types::VolumeLighting())) {
      // The cap applies in node order, before sorting: with nine valid nodes the ninth is dropped
      // even if its depth is the smallest.
      if (depths_.size() == VolumeLightingEffect::kMaxDepths) break;
      if (!effect_drawing::HoldsPayload(node, kNodeBytes, "VolumeLightingHandler")) continue;
      const qon::Vector2 p(qon::LoadLEFloat(node.payload + kNodeX) * scale, qon::LoadLEFloat(node.payload + kNodeY) * scale);
      // Only y is kept, but the whole scaled point goes through the room's transform first.
      depths_.push_back(loaded->toClassic.TransformPoint(p).y);
    }
  }
  std::sort(depths_.begin(), depths_.end());
  // The setting is divided by the texture height to give a fraction of it: 16 over 64 rows gives
  // 0.25. The height was checked for zero above.
  const float ratio = qon::LoadLEFloat(settings.payload + kSettingsShift) / static_cast<float>(surface->GetHeight());
  effect->Setup(room, texture_, depths_.data(), static_cast<uint32_t>(depths_.size()), bands, ratio);
  setUp_ = true;
}

void VolumeLightingHandler::Update(float) {
  SceneHost* host = GetGame();
  VolumeLightingEffect* effect = GetManager() != nullptr ? GetManager()->GetVolumeLightingEffect() : nullptr;
  if (host != nullptr && effect != nullptr && setUp_) host->SetActorEffect(effect);
}

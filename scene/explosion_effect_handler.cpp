/*
 * Keeps a copy of one node's payload and on each update writes its values over the manager's
 * single explosion effect, then hands that effect to the host. As handlers share the effect, the
 * last one updated decides the values, while each adds its own seconds to the clock.
 */
#include "scene/explosion_effect_handler.h"

#include <cstring>

#include "runtime/byte_order.h"
#include "scene/custom_game_state_manager.h"
#include "scene/effect_drawing.h"
#include "scene/explosion_effect.h"
#include "scene/scene_host.h"

namespace {

// Explosion node payload fields (byte offsets).
constexpr uint32_t kFirst = 4, kX = 20, kY = 24, kWords = 28, kColourA = 56, kColourB = 60, kP12 = 64, kP13 = 68;
constexpr float kPictureWidth = 1920.0f, kPictureHeight = 1080.0f;  // the units of the node's position

}  // namespace

ExplosionEffectHandler::ExplosionEffectHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale)
    : RoomNodeHandler(manager, node, scale) {
  valid_ = effect_drawing::HoldsPayload(node, kNodeBytes, "ExplosionEffectHandler");
  // A payload that is too short leaves valid_ false, and Update then does nothing for this node.
  if (!valid_) return;
  std::memcpy(node_, node.payload, kNodeBytes);
  // For example, x = 960 at scale 0.5 gives 960 * 0.5 / 1920 = 0.25.
  x_ = qon::LoadLEFloat(node_ + kX) * scale / kPictureWidth;
  y_ = qon::LoadLEFloat(node_ + kY) * scale / kPictureHeight;
}

void ExplosionEffectHandler::Update(float seconds) {
  SceneHost* host = GetGame();
  ExplosionEffect* effect = GetManager() != nullptr ? GetManager()->GetExplosionEffect() : nullptr;
  // While the classic picture is shown the clock stands still as well, because the return comes
  // before the seconds are added.
  if (!valid_ || host == nullptr || effect == nullptr || host->IsClassicShown()) return;
  ExplosionParameters& p = effect->parameters;
  for (uint32_t i = 0; i < 4; ++i) p.parameters1to4[i] = qon::LoadLEFloat(node_ + kFirst + 4 * i);
  p.x = x_;
  p.y = y_;
  // Loaded as integers so that the bits reach the effect unchanged, whatever they are.
  for (uint32_t i = 0; i < 7; ++i) p.parameters5to11[i] = qon::LoadLE32(node_ + kWords + 4 * i);
  p.colourA = qon::Colour::FromARGB(qon::LoadLE32(node_ + kColourA));
  p.colourB = qon::Colour::FromARGB(qon::LoadLE32(node_ + kColourB));
  p.parameter12 = qon::LoadLEFloat(node_ + kP12);
  p.parameter13 = qon::LoadLEFloat(node_ + kP13);
  p.elapsed += seconds;
  host->SetScreenEffect(effect);
}

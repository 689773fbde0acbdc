#include "scene/lighting_handler.h"

#include <cstring>

#include "runtime/byte_order.h"
#include "scene/custom_game_state_manager.h"
#include "scene/effect_drawing.h"
#include "scene/point_light_effect.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene.h"
#include "scene/scene2d.h"
#include "scene/scene_host.h"

namespace {

// Point-light node payload fields (byte offsets).
constexpr uint32_t kX = 4, kY = 8, kZ = 12, kNear = 16, kFar = 20, kRim = 24;
constexpr uint32_t kColourA = 28, kColourB = 32, kMode = 36, kFrequency = 40;

// How far the room's picture has moved left in the frame (reference pixels):
// the frame x of the picture's left edge through the room's projection,
// negated. The lighting shader adds it to a pixel's x to reach the lights'
// room pixels, so the lights move with the room as it scrolls.
float ScrollOfRoom(const qon::Matrix4& projection, float pictureLeft) {
  const float clipX = pictureLeft * projection.rows[0].x + projection.rows[3].x;
  return -(clipX + 1.0f) * 0.5f * SceneHost::kReferenceWidth;
}

}  // namespace

LightingHandler::LightingHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale)
    : RoomNodeListHandler(manager, nodes, scale) {
  PointLightEffect* effect = Effect();
  if (effect == nullptr) return;
  effect->Reset();
  const float s = scale;
  uint32_t used = 0;
  for (const RoomNodeView& node : nodes) {
    if (used == PointLightEffect::kLightCount) break;  // the first eight nodes only
    ++used;
    if (!effect_drawing::HoldsPayload(node, kNodeBytes, "LightingHandler")) continue;
    const uint8_t* p = node.payload;
    const uint8_t i = effect->FindFreeLight();
    if (i == PointLightEffect::kNoFreeLight) break;
    effect->SetLightEnabled(i, true);
    effect->SetLightPosition(i, qon::LoadLEFloat(p + kX) * s, qon::LoadLEFloat(p + kY) * s, qon::LoadLEFloat(p + kZ));
    effect->SetLightRadii(i, qon::LoadLEFloat(p + kNear) * s, qon::LoadLEFloat(p + kFar) * s);
    effect->SetLightColourA(i, qon::Colour::FromARGB(qon::LoadLE32(p + kColourA)));
    effect->SetLightColourB(i, qon::Colour::FromARGB(qon::LoadLE32(p + kColourB)));
    effect->SetLightMode(i, qon::LoadLE32(p + kMode));
    effect->SetLightFrequency(i, qon::LoadLEFloat(p + kFrequency));
    effect->SetLightRim(i, qon::LoadLEFloat(p + kRim));
  }
}

PointLightEffect* LightingHandler::Effect() const {
  return GetManager() != nullptr ? GetManager()->GetPointLightEffect() : nullptr;
}

void LightingHandler::Update(float seconds) {
  SceneHost* host = GetGame();
  PointLightEffect* effect = Effect();
  if (host == nullptr || effect == nullptr || host->IsClassicShown()) return;
  effect->Update(seconds);
  host->SetActorEffect(effect);
}

void LightingHandler::OnObjectQueued(int32_t, int32_t value, float, float, float, float, float, float, float, float,
                                     float, const qon::ResourceHandle*) {
  PointLightEffect* effect = Effect();
  if (effect == nullptr) return;
  // The second value read as a float, bit for bit.
  float scroll = 0.0f;
  std::memcpy(&scroll, &value, sizeof(scroll));
  effect->SetScrollPosition(scroll);
}

void LightingHandler::DrawAfterObjects() {
  SceneHost* host = GetGame();
  PointLightEffect* effect = Effect();
  if (host == nullptr || effect == nullptr || host->IsClassicShown()) return;
  uint32_t width = 0, height = 0;
  host->GetSceneTargetSize(&width, &height);
  effect->SetTargetSize(width, height);
  // The shapes are drawn as the actors are: with the room renderer's projection.
  Scene* scene = host->GetScene();
  const Scene2d* room = scene != nullptr ? scene->AsScene2d() : nullptr;
  if (room == nullptr) {
    effect->Render();
    return;
  }
  const Room* data = GetReadyRoom(host->GetCurrentRoom());
  effect->SetScrollPosition(ScrollOfRoom(room->GetProjection(), data != nullptr ? data->toClassic.offset.x : 0.0f));
  const Renderer::Matrix16 projection = Renderer::ToMatrix16(room->GetProjection());
  effect->Render(&projection);
}

void LightingHandler::OnActorLimbQueuedExtra(int32_t costume, int32_t limb, int32_t value, float left, float top,
                                             float right, float bottom, float zero, float uMin, float vMin, float uMax,
                                             float vMax, float, const qon::ResourceHandle* texture) {
  // The room renderer queues its actors in the classic look too, where no
  // render (DrawAfterObjects) empties the shapes: kept, they would fill the
  // buffer and be lit in place of the first remastered frame's own.
  SceneHost* host = GetGame();
  if (host != nullptr && host->IsClassicShown()) return;
  if (PointLightEffect* effect = Effect()) {
    effect->AddActorLimb(costume, limb, value, left, top, right, bottom, zero, uMin, vMin, uMax, vMax, texture);
  }
}

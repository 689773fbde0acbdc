/*
 * Turns one room node's payload into a configured particle system, then advances and draws it. The
 * constructor does all the reading and checking; if a check fails it leaves the system null, and
 * updating and drawing then do nothing. Drawing looks up the current room each time and rebuilds
 * the system's world matrix from the emitter position and the room's transforms. The projection is
 * borrowed from a 2D scene when there is one, and the renderer's matrices are put back afterwards.
 */
#include "scene/particle_effect_handler.h"

#include <algorithm>
#include <cmath>

#include "render/render_state.h"
#include "render/rnative_surface.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"
#include "runtime/matrix4.h"
#include "scene/effect_drawing.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene.h"
#include "scene/scene2d.h"
#include "scene/scene_host.h"
#include "twodee/particles/particle_system_free_motion.h"
#include "twodee/particles/particle_system_linear_motion.h"

namespace {

// Particle node payload fields (byte offsets).
constexpr uint32_t kKind = 4, kX = 8, kY = 12, kRotation = 16, kShortest = 24, kLifetime = 28, kInterval = 32;
constexpr uint32_t kBurst = 36, kSpeedHigh = 40, kSpeedLow = 44, kWarmUpSteps = 48, kWarmUpStep = 52;
// Two-component fields hold their second value 4 bytes on: the area origin fills bytes 64 to 71
// and the area size starts at 72.
constexpr uint32_t kBlend = 56, kFrames = 60, kAreaOrigin = 64, kAreaSize = 72, kSpread = 80;
constexpr uint32_t kColourStart = 84, kColourMid = 88, kColourEnd = 92;
constexpr uint32_t kSizeStart = 96, kSizeMid = 104, kSizeEnd = 112;
constexpr uint32_t kRotBirth = 120, kRotDeath = 124, kRandomStart = 128, kFourth = 132;
constexpr uint32_t kAcceleration = 136, kDragPlusOne = 144, kFieldStrength = 148, kCellSize = 152;
constexpr uint32_t kSizeMode = 156, kAnchor = 160, kIntervalVariance = 164, kFadeIn = 168, kFadeOut = 172;
constexpr float kDegrees = 3.14159265f / 180.0f;

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }  // NaN gives 0

// The picture pixels -> room units transform as a matrix.
qon::Matrix4 PictureToRoom(const qon::ScaleOffset& t) {
  // The offset sits in the fourth vector, so a point with w = 1 is scaled first and then moved.
  return {{qon::Vector4(t.scale.x, 0.0f, 0.0f, 0.0f), qon::Vector4(0.0f, t.scale.y, 0.0f, 0.0f),
           qon::Vector4(0.0f, 0.0f, 1.0f, 0.0f), qon::Vector4(t.offset.x, t.offset.y, 0.0f, 1.0f)}};
}

}  // namespace

// Every early return comes before a system is made, so a non-null system_ is always fully set up.
ParticleEffectHandler::ParticleEffectHandler(CustomGameStateManager* manager, const RoomNodeView& node, float scale)
    : RoomNodeHandler(manager, node, scale) {
  // Must come first: the readers below use fixed offsets and do no bounds check of their own.
  if (!effect_drawing::HoldsPayload(node, kNodeBytes, "ParticleEffectHandler")) return;
  const uint8_t* p = node.payload;
  auto f32 = [p](uint32_t at) { return qon::LoadLEFloat(p + at); };
  auto u32 = [p](uint32_t at) { return qon::LoadLE32(p + at); };
  SceneHost* host = GetGame();
  const qon::ResourceHandle roomHandle = host != nullptr ? host->GetCurrentRoom() : qon::ResourceHandle();
  const Room* room = GetReadyRoom(roomHandle);
  if (room == nullptr) return;
  const SpriteFrameList* list = room->FindFrameList(static_cast<int32_t>(u32(kFrames)));
  if (list == nullptr || list->Count() == 0) return;
  // Only the list's first frame is used; it supplies both the texture and its region.
  const SpriteFrame& frame = *list->At(0);
  const auto* surface = static_cast<const Renderer::RNativeSurface*>(frame.texture.GetIfReady());
  if (surface == nullptr || surface->GetWidth() == 0) return;  // not loaded, or a file that did not decode

  emitterX_ = f32(kX) * scale;
  // Only y is divided: a stored y of 120 at scale 1 becomes 100, while a stored x of 100 stays
  // 100.
  emitterY_ = f32(kY) * scale / 1.2f;
  rotation_ = f32(kRotation) * kDegrees;

  const uint32_t kind = u32(kKind);
  if (kind > 1) return;
  const float lifetime = f32(kLifetime), rate = f32(kInterval), variance = f32(kIntervalVariance);
  const uint32_t burst = u32(kBurst);
  // The system keeps lifetime x rate x burst slots: a count that does not fit is refused.
  const double slots = static_cast<double>(lifetime) * static_cast<double>(rate) * static_cast<double>(burst);
  // Written as a negated <= so that NaN, which fails every comparison, is refused too. The sign
  // checks are needed because a negative product would pass the limit, and two negative factors
  // would even look like a valid count. 64 x 256 x 4 = 65536 is accepted, 100 x 100 x 7 = 70000 is
  // not.
  if (!(slots <= kMaxSlots) || lifetime < 0.0f || rate < 0.0f) {
    qon::DebugLog("ParticleEffectHandler: node %u asks for %g particle slots (lifetime %g, rate %g, burst %u), "
                  "more than %g or not a count; no particles\n",
                  node.nodeId, slots, lifetime, rate, burst, kMaxSlots);
    return;
  }
  TwoDee::Particles::ParticleSystemFreeMotion* free = nullptr;
  if (kind == 0) {
    system_ = std::make_unique<TwoDee::Particles::ParticleSystemLinearMotion>(lifetime, rate, variance, burst);
  } else {
    auto made = std::make_unique<TwoDee::Particles::ParticleSystemFreeMotion>(lifetime, rate, variance, burst);
    // system_ has the base type, so this pointer is kept to reach the free-motion settings below.
    // Moving the unique_ptr does not move the object, so it stays valid.
    free = made.get();
    system_ = std::move(made);
  }
  TwoDee::Particles::ParticleSystemNonStationary& s = *system_;
  const float high = f32(kSpeedHigh);
  s.speed = high;
  // Stored as a share of the top speed: 30 of 60 gives 0.5, and 90 of 60 is clamped to 1. A top
  // speed of 0 or less gives 0 and avoids the division.
  s.minSpeedFraction = high > 0.0f ? Clamp01(f32(kSpeedLow) / high) : 0.0f;
  // A lifetime of 0 has no fraction to take: 0.
  s.minLifetimeFraction = lifetime > 0.0f ? Clamp01(f32(kShortest) / lifetime) : 0.0f;
  if (free != nullptr) {
    free->acceleration = qon::Vector2(f32(kAcceleration), f32(kAcceleration + 4));
    // The node stores drag plus one, so 1.5 means a drag of 0.5.
    free->drag = f32(kDragPlusOne) - 1.0f;
    free->fieldStrength = f32(kFieldStrength);
    free->cellSize = f32(kCellSize);
  }
  s.SetTexture(frame.texture);
  float u0, v0, u1, v1;
  frame.GetUV(&u0, &v0, &u1, &v1);
  s.SetTextureRegion(u0, v0, u1, v1);
  s.warmUpSteps = u32(kWarmUpSteps);
  s.timeStep = f32(kWarmUpStep);
  s.SetBlendMode(u32(kBlend));
  // The area takes the scale on both axes without the 1.2 division of the emitter's y; speed and
  // acceleration are not scaled at all.
  s.boxOffset = qon::Vector2(f32(kAreaOrigin) * scale, f32(kAreaOrigin + 4) * scale);
  s.boxSize = qon::Vector2(f32(kAreaSize) * scale, f32(kAreaSize + 4) * scale);
  s.angleRange = f32(kSpread) * kDegrees;
  s.colourStart = qon::Colour::FromARGB(u32(kColourStart));
  s.colourMid = qon::Colour::FromARGB(u32(kColourMid));
  s.colourEnd = qon::Colour::FromARGB(u32(kColourEnd));
  s.fadeInTime = f32(kFadeIn);
  s.fadeOutTime = f32(kFadeOut);
  // x and y are angles in radians; z and w are flags, where any non-zero word becomes 1.
  s.rotation = qon::Vector4(f32(kRotBirth) * kDegrees, f32(kRotDeath) * kDegrees, u32(kRandomStart) != 0 ? 1.0f : 0.0f,
                            u32(kFourth) != 0 ? 1.0f : 0.0f);
  // The texture region's size in pixels.
  const float w = static_cast<float>(surface->GetWidth()) * std::fabs(u1 - u0);
  const float h = static_cast<float>(surface->GetHeight()) * std::fabs(v1 - v0);
  // For a 64 x 32 region, mode 1 gives a base of (32, 16), so a width factor of 2 becomes 64. In
  // any other mode the same factor becomes 1.
  const qon::Vector2 base = u32(kSizeMode) == 1 ? qon::Vector2(w * 0.5f, h * 0.5f) : qon::Vector2(0.5f, 0.5f);
  s.sizeStart = qon::Vector2(f32(kSizeStart) * base.x, f32(kSizeStart + 4) * base.y);
  s.sizeMid = qon::Vector2(f32(kSizeMid) * base.x, f32(kSizeMid + 4) * base.y);
  s.sizeEnd = qon::Vector2(f32(kSizeEnd) * base.x, f32(kSizeEnd + 4) * base.y);
  // Comes after w and h are known and after the node's position was stored. An anchor replaces one
  // coordinate and the other keeps the node's value; an unknown anchor changes neither.
  switch (u32(kAnchor)) {
    case 1: emitterX_ = -w / 2.0f; break;
    case 2: emitterX_ = static_cast<float>(room->GetPictureWidth()) + w / 2.0f; break;
    case 3: emitterY_ = -h / 2.0f; break;
    case 4: emitterY_ = static_cast<float>(room->GetPictureHeight()) + h / 2.0f; break;
    default: break;
  }
}

// Defaulted here, where the particle system's full type is known; the header only declares it.
ParticleEffectHandler::~ParticleEffectHandler() = default;

// Does not ask whether the classic picture is shown, so the particles keep moving while they are
// hidden.
void ParticleEffectHandler::Update(float seconds) {
  if (system_) system_->Advance(seconds);
}

// The world matrix applies the rotation first, around the emitter's own origin, and only then the
// position; in the other order the angle would swing the emitter around the room's corner.
void ParticleEffectHandler::DrawBeforeActors() {
  SceneHost* host = GetGame();
  if (host == nullptr || host->IsClassicShown() || !system_) return;
  const qon::ResourceHandle roomHandle = host->GetCurrentRoom();
  const Room* room = GetReadyRoom(roomHandle);
  if (room == nullptr) return;
  // The emitter in classic units, placed on the picture, which the room
  // renderer's units reach through the room's own transform.
  system_->world = qon::Matrix4::RotationZ(rotation_)
                       .Multiply(qon::Matrix4::Translation(emitterX_, emitterY_, 0.0f))
                       .Multiply(qon::Matrix4::ScaleTranslation2D(room->toPicture))
                       .Multiply(PictureToRoom(room->toClassic));
  // Both matrices are saved although only the projection is set here, so that nothing the system's
  // Draw sets can reach later drawing.
  const Renderer::Matrix16 world = Renderer::GetMatrix(Renderer::kMatrixWorld);
  const Renderer::Matrix16 projection = Renderer::GetMatrix(Renderer::kMatrixProjection);
  Scene* scene = host->GetScene();
  // Without a 2D scene the projection already in force is used.
  if (const Scene2d* scene2d = scene != nullptr ? scene->AsScene2d() : nullptr) {
    Renderer::SetMatrix(Renderer::kMatrixProjection, Renderer::ToMatrix16(scene2d->GetProjection()));
  }
  system_->Draw();
  Renderer::SetMatrix(Renderer::kMatrixWorld, world);
  Renderer::SetMatrix(Renderer::kMatrixProjection, projection);
}

/*
 * Records the actors' limbs while they are queued and draws them mirrored before the actors
 * themselves. A limb with a new costume closes the actor before it, and OnActorsQueued closes the
 * last one, so it must run before DrawBeforeActors. actorCount_ counts the closed actors and ties
 * depths_ to buffers_: actor i has depth i and, below kBuffers, buffer i. Both DrawBeforeActors
 * and Update empty the record.
 */
#include "scene/reflection_handler.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "render/render_resources.h"
#include "render/rnative_effect.h"
#include "render/rnative_surface.h"
#include "runtime/byte_order.h"
#include "runtime/resource_manager.h"
#include "scene/effect_drawing.h"
#include "scene/effect_parameters.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene_host.h"
#include "twodee/sprite_buffer.h"

namespace {

// Reflection node payload fields (byte offsets).
constexpr uint32_t kFollowsActor = 8, kFixedPlane = 12, kPlaneOffset = 16, kFadeIn = 24, kFadeOut = 32;
constexpr int32_t kMaskedRooms[] = {23, 27, 34, 35, 40, 42, 43, 55, 56};

qon::ResourceHandle LoadedSurface(const char* name) {
  qon::ResourceHandle handle = Renderer::GetSurface(name);
  if (qon::ResourceManager* resources = Renderer::GetRenderResourceManager(); resources != nullptr && !handle.IsNull()) {
    resources->EnsureLoaded(handle);
  }
  return handle;
}

}  // namespace

std::string ReflectionHandler::MaskName(int32_t roomNumber, const char* roomName) {
  for (int32_t masked : kMaskedRooms) {
    if (masked != roomNumber) continue;
    char name[256];
    // Room 23 named "pond" gives "textures/23_pond_reflectionmask.png"; a name too long for the
    // buffer is cut, not overrun.
    std::snprintf(name, sizeof(name), "textures/%02d_%s_reflectionmask.png", roomNumber,
                  roomName != nullptr ? roomName : "");
    return name;
  }
  return kWhiteMask;
}

ReflectionHandler::ReflectionHandler(CustomGameStateManager* manager, const RoomNodeView& node, int32_t roomNumber)
    : ICustomGameStateHandler(manager) {
  depths_.reserve(16);
  valid_ = effect_drawing::HoldsPayload(node, kNodeBytes, "ReflectionHandler");
  // The handler keeps its own copy, so drawing does not depend on the node's memory. Without a
  // full payload node_ stays zero and valid_ keeps it from being used.
  if (valid_) std::memcpy(node_, node.payload, kNodeBytes);
  // From here on buffers_, effect_ and mask_ may stay empty, which is why the other methods test
  // them before use.
  if (Renderer::GetRenderResourceManager() == nullptr) return;
  for (auto& buffer : buffers_) {
    buffer = std::make_unique<TwoDee::SpriteBuffer>(kBufferCapacity, TwoDee::SpriteBuffer::kSortNone, false, true);
  }
  effect_ = Renderer::GetEffect(kEffect);
  if (!effect_.IsNull()) Renderer::GetRenderResourceManager()->EnsureLoaded(effect_);
  SceneHost* host = GetGame();
  const qon::ResourceHandle roomHandle = host != nullptr ? host->GetCurrentRoom() : qon::ResourceHandle();
  const Room* room = GetReadyRoom(roomHandle);
  if (room != nullptr && room->GetPictureWidth() > 0 && room->GetPictureHeight() > 0) {
    const float width = static_cast<float>(room->GetPictureWidth());
    const float height = static_cast<float>(room->GetPictureHeight());
    // Dividing by the picture's size turns picture pixels into 0 to 1 across the mask. If 320 room
    // units span 1822 pixels, the scale is 1822 / 320 / 1822 = 1 / 320, so unit 160 lies 0.5 from
    // the offset.
    maskPlacement_[0] = room->toPicture.scale.x / width;
    maskPlacement_[1] = room->toPicture.scale.y / height;
    maskPlacement_[2] = room->toPicture.offset.x / width;
    maskPlacement_[3] = room->toPicture.offset.y / height;
  }
  const std::string name = MaskName(roomNumber, room != nullptr ? room->GetName().CStr() : "");
  // For the white mask mask_ stays null here, and the check below loads it.
  if (name != kWhiteMask) mask_ = LoadedSurface(name.c_str());
  // A mask that did not load, or loaded without a picture, reflects everywhere.
  const auto* loaded = static_cast<const Renderer::RNativeSurface*>(mask_.GetIfReady());
  if (loaded == nullptr || loaded->GetWidth() == 0) mask_ = LoadedSurface(kWhiteMask);
}

ReflectionHandler::~ReflectionHandler() = default;

void ReflectionHandler::CloseActor() {
  // -1 means that no actor is open. The caller must set pendingActor_ afterwards, or the same
  // actor would be closed twice.
  if (pendingActor_ != -1) {
    depths_.push_back(pendingDepth_);
    ++actorCount_;
    pendingDepth_ = 0.0f;
  }
}

void ReflectionHandler::OnActorLimbQueuedExtra(int32_t costume, int32_t, int32_t, float left, float top, float right,
                                               float bottom, float, float uMin, float vMin, float uMax, float vMax,
                                               float depth, const qon::ResourceHandle* texture) {
  // An actor's limbs must arrive in a row: costumes 5, 5, 7 make two actors, but 5, 7, 5 would
  // make three.
  if (costume != pendingActor_) CloseActor();
  pendingActor_ = costume;
  pendingDepth_ = depth;
  // The limb joins its actor's buffer; actors past the last buffer are not reflected.
  const uint32_t index = static_cast<uint32_t>(actorCount_);
  if (index >= kBuffers || !buffers_[index] || texture == nullptr) return;
  buffers_[index]->AddSprite(left, top, right, bottom, 0.0f, uMin, vMin, uMax, vMax, 1.0f, 1.0f, 1.0f, 1.0f, *texture);
}

void ReflectionHandler::OnActorsQueued() {
  CloseActor();
  pendingActor_ = -1;
  pendingDepth_ = 0.0f;
}

void ReflectionHandler::Update(float) {
  // actorCount_ can exceed kBuffers, so each loop over the buffers needs both limits.
  for (int32_t i = 0; i < actorCount_ && i < static_cast<int32_t>(kBuffers); ++i) {
    if (buffers_[i]) buffers_[i]->Clear();
  }
  // Also drops what DrawBeforeActors left behind when it returned early.
  actorCount_ = 0;
  depths_.clear();
}

void ReflectionHandler::DrawBeforeActors() {
  SceneHost* host = GetGame();
  if (host == nullptr || host->IsClassicShown()) return;
  auto* effect = static_cast<Renderer::RNativeEffect*>(effect_.GetIfReady());
  // Without a ready effect or a valid node nothing is drawn, but the record is still emptied
  // below.
  if (effect != nullptr && valid_) {
    const RoomEffectParameterIds& ids = RoomEffectParameters();
    const bool followsActor = qon::LoadLE32(node_ + kFollowsActor) != 0;
    const float offset = qon::LoadLEFloat(node_ + kPlaneOffset);
    const float fadeIn[2] = {qon::LoadLEFloat(node_ + kFadeIn), qon::LoadLEFloat(node_ + kFadeIn + 4)};
    const float fadeOut[2] = {qon::LoadLEFloat(node_ + kFadeOut), qon::LoadLEFloat(node_ + kFadeOut + 4)};
    const auto* mask = static_cast<Renderer::RNativeSurface*>(mask_.GetIfReady());
    for (int32_t i = 0; i < actorCount_ && i < static_cast<int32_t>(kBuffers); ++i) {
      // With an offset of 4, an actor at depth 101 is mirrored about 105; with a fixed plane of
      // 120 it is 124 for every actor.
      const float plane = (followsActor ? depths_[static_cast<size_t>(i)] : qon::LoadLEFloat(node_ + kFixedPlane)) + offset;
      // The buffers share one effect, so each actor's plane must be set before its own flush.
      effect->SetFloat(ids.reflectionPlane, plane);
      effect->SetValue(ids.fadeInParameters, fadeIn);
      effect->SetValue(ids.fadeOutParameters, fadeOut);
      effect->SetTexture(ids.reflectionMask, mask != nullptr ? mask->GetTextureRecord() : nullptr);
      effect->SetValue(ids.maskPlacement, maskPlacement_);
      if (buffers_[i]) effect_drawing::FlushInRoom(host, buffers_[i].get(), effect_);
    }
  }
  for (int32_t i = 0; i < actorCount_ && i < static_cast<int32_t>(kBuffers); ++i) {
    if (buffers_[i]) buffers_[i]->Clear();
  }
  actorCount_ = 0;
  depths_.clear();
}

/*
 * Runs timed picture fades for a room, one entry per usable node. Messages and Update move each
 * entry's fade state and timer, OnEndLayerObjects then refills the sprite buffers from that state,
 * and DrawBeforeActors flushes them. A message therefore shows on screen only after the next
 * rebuild. The entry's index sets its depth, and its condition program gates the drawing but not
 * the timers.
 */
#include "scene/transition_handler.h"

#include <cmath>

#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/classic_screen.h"
#include "render/render_resources.h"
#include "runtime/byte_order.h"
#include "scene/condition_program.h"
#include "scene/effect_drawing.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene.h"
#include "scene/scene_host.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"

namespace {

// Entry 0 lies at 0.9, entry 1 at 0.905, and so on by index.
constexpr float kBaseDepth = 0.9f;
constexpr float kDepthStep = 1.0f / 200.0f;
constexpr float kWholeView = 10000.0f;  // the black quad of a picture without art covers the view
constexpr int32_t kRestartingEffect = 1;  // starts its entries on every message
constexpr int32_t kOnceEffect = 16;       // starts only idle entries

// These readers check no bounds: the constructor tests the payload size before any of them runs on
// a node.
float F32(const uint8_t* p, uint32_t at) { return qon::LoadLEFloat(p + at); }
uint32_t U32(const uint8_t* p, uint32_t at) { return qon::LoadLE32(p + at); }
int32_t I32(const uint8_t* p, uint32_t at) { return static_cast<int32_t>(qon::LoadLE32(p + at)); }

// Kind 3's value: bits 11-15 of the palette entry's packed colour.
int32_t PaletteValue(int32_t parameter) {
  // The cast keeps the low 16 bits, so a parameter of 0x10000 + 40 reads palette entry 40.
  const uint32_t rgba = vrask::paletteIndexToRgba(static_cast<uint16_t>(parameter));
  return static_cast<int32_t>((rgba >> 11) & 31u);
}

}  // namespace

// Needs all 56 bytes to be readable. The words at +0, +28 and +40 are not read.
TransitionNodeFields TransitionNodeFields::Read(const uint8_t* p) {
  TransitionNodeFields n;
  n.listHash = U32(p, 4);
  n.condition = I32(p, 8);
  n.x = F32(p, 12);
  n.y = F32(p, 16);
  n.scaleX = F32(p, 20);
  n.scaleY = F32(p, 24);
  n.kind = U32(p, 32);
  n.useFramePosition = U32(p, 36);
  n.parameter = I32(p, 44);
  n.fadeIn = F32(p, 48);
  n.fadeOut = F32(p, 52);
  return n;
}

TransitionHandler::TransitionHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale)
    : RoomNodeListHandler(manager, nodes, scale) {
  // Without a host or a ready room the entries are still made, but with no frame list and no
  // condition.
  if (SceneHost* host = GetGame()) room_ = host->GetCurrentRoom();
  const Room* room = GetReadyRoom(room_);
  entries_.reserve(nodes.size());
  for (const RoomNodeView& view : nodes) {
    // A skipped node takes no index, so the entries after it move one depth step down.
    if (!effect_drawing::HoldsPayload(view, TransitionNodeFields::kSize, "TransitionHandler")) continue;
    Entry& entry = entries_.emplace_back();
    entry.node = TransitionNodeFields::Read(view.payload);
    entry.scale = scale;
    if (room != nullptr) {
      entry.frames = room->FindFrameList(static_cast<int32_t>(entry.node.listHash));
      entry.condition = room->GetConditionProgram(entry.node.condition);
    }
    // Equal values mean "not triggered": only a later message can make them differ.
    if (entry.node.kind == kPaletteChanged) entry.startValue = entry.currentValue = PaletteValue(entry.node.parameter);
    entry.sprites = std::make_unique<TwoDee::SpriteBuffer>(kSpritesPerEntry, TwoDee::SpriteBuffer::kSortNone, false,
                                                           true);
  }
}

// Defined here because the header only forward-declares SpriteBuffer, and unique_ptr needs the
// complete type to delete it.
TransitionHandler::~TransitionHandler() = default;

// --- Messages ---

void TransitionHandler::OnMessage(const vrask::ClassicMessage* message) {
  if (message == nullptr) return;
  if (message->type == vrask::kMsgPaletteIntensity) {
    const int32_t last = I32(message->payload, 4);
    const int32_t red = I32(message->payload, 8);
    // Only the value moves here; the next Update compares it with the start value and starts or
    // ends the fade.
    for (Entry& entry : entries_) {
      if (entry.node.kind == kPaletteChanged && entry.node.parameter == last) entry.currentValue = red;
    }
    return;
  }
  if (message->type != vrask::kMsgEnterEffect && message->type != vrask::kMsgExitEffect) return;
  const int32_t effect = I32(message->payload, 0);
  if (effect != kRestartingEffect && effect != kOnceEffect) return;
  for (Entry& entry : entries_) {
    if (entry.node.kind != kEffect || entry.node.parameter != effect) continue;
    // A repeated message must not restart a picture that is already fading in or shown.
    if (effect == kOnceEffect && entry.active) continue;
    // Setting active here is what triggers this kind, so the next Advance goes straight to
    // counting the timer down.
    entry.active = true;
    entry.fadingIn = true;
    entry.timer = entry.node.fadeIn;
  }
}

// --- Update ---

bool TransitionHandler::Triggered(Entry& entry) {
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  switch (entry.node.kind) {
    case kCameraBelow:
    case kCameraAbove: {
      if (entry.firstUpdate) return false;
      SceneHost* host = GetGame();
      const Scene* scene = host != nullptr ? host->GetScene() : nullptr;
      if (scene == nullptr) return false;
      const float threshold = static_cast<float>(entry.node.parameter);
      // Both comparisons are strict: a camera exactly on the threshold triggers neither kind.
      return entry.node.kind == kCameraBelow ? scene->GetCameraX() < threshold : scene->GetCameraX() > threshold;
    }
    case kScriptRunning:
      return snapshot.IsScriptRunning(entry.node.parameter);
    case kPaletteChanged:
      return entry.currentValue != entry.startValue;
    case kOnEntry:
      // True for one update only. After that Advance finds the entry active and fading out, and
      // counts it down to idle.
      if (!entry.firstUpdate) return false;
      entry.fadingOut = true;
      entry.active = true;
      entry.timer = entry.node.fadeOut;
      return true;
    case kScriptStopped:
      return !snapshot.IsScriptRunning(entry.node.parameter);
    case kEffect:
      // The entry's own active flag is its trigger, so once started it never drops into the
      // fade-out and stays shown.
      return entry.active;
    default:
      return false;
  }
}

// One step of the fade machine. The update that starts a fade-in here, or a fade-out after the
// trigger drops, sets the timer without taking dt off it.
void TransitionHandler::Advance(Entry& entry, float dt) {
  if (Triggered(entry)) {
    if (!entry.active) {
      entry.active = true;
      entry.fadingIn = true;
      entry.timer = entry.node.fadeIn;
    } else {
      // The timer keeps running below 0 while the picture is shown; Opacity reads that as fully
      // opaque.
      entry.timer -= dt;
      if (entry.timer < 0.0f) entry.fadingIn = false;
    }
  } else if (entry.active && !entry.fadingOut) {
    entry.fadingOut = true;
    // What is left of the fade-in becomes the same share of the fade-out; a
    // fade-in of no length is over already.
    if (entry.fadingIn && entry.node.fadeIn > 0.0f) {
      entry.timer = entry.timer / entry.node.fadeIn * entry.node.fadeOut;
    } else {
      entry.timer = entry.node.fadeOut;
    }
    entry.fadingIn = false;
  } else if (entry.active) {
    entry.timer -= dt;
    if (entry.timer < 0.0f) {
      entry.fadingOut = false;
      entry.active = false;
    }
  }
  // Cleared only after Triggered has run, because the camera and on-entry kinds test it there.
  entry.firstUpdate = false;
}

void TransitionHandler::Update(float seconds) {
  for (Entry& entry : entries_) Advance(entry, seconds);
}

// --- Pictures ---

float TransitionHandler::Opacity(const Entry& entry) {
  // This kind ignores the timer: a value 51 away from its start gives 51 / 255 = 0.2, and a value
  // back at its start gives 0 at once.
  if (entry.node.kind == kPaletteChanged) {
    // Widened before subtracting, since INT32_MIN less a start of 31 would overflow 32 bits.
    const int64_t change = static_cast<int64_t>(entry.currentValue) - entry.startValue;  // any message value
    return static_cast<float>(change < 0 ? -change : change) / 255.0f;
  }
  // Returning here also keeps a fade of length 0 from being divided by.
  if (!(entry.timer > 0.0f)) return 1.0f;
  return entry.fadingIn ? 1.0f - entry.timer / entry.node.fadeIn : entry.timer / entry.node.fadeOut;
}

void TransitionHandler::OnEndLayerObjects() {
  // Cleared before the early return, so that a hidden or idle entry leaves no old picture to be
  // flushed.
  for (Entry& entry : entries_) entry.sprites->Clear();
  SceneHost* host = GetGame();
  if (host == nullptr || host->IsClassicShown()) return;  // the classic picture covers the frame
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (!entry.active) continue;
    // A missing or empty program lets the picture through.
    if (entry.condition != nullptr && !entry.condition->IsEmpty() &&
        !EvalConditionWords(entry.condition->Data(), entry.condition->Count(), snapshot)) {
      continue;
    }
    Build(entry, i);
  }
}

void TransitionHandler::Build(Entry& entry, uint32_t index) {
  static const SpriteFrame kEmptyFrame;
  const SpriteFrame& frame =
      entry.frames != nullptr && entry.frames->Count() > 0 ? *entry.frames->At(0) : kEmptyFrame;
  const TransitionNodeFields& n = entry.node;
  float x = n.x * entry.scale, y = n.y * entry.scale;
  // The frame's own position is taken as it is, without the room scale: node x 10 at scale 0.5
  // gives 5, but frame x 30 stays 30.
  if (n.useFramePosition != 0) {
    x = frame.x;
    y = frame.y;
  }
  const float right = x + static_cast<float>(frame.width) * n.scaleX;
  const float bottom = y + static_cast<float>(frame.height) * n.scaleY;
  const float depth = static_cast<float>(index) * kDepthStep + kBaseDepth;
  const qon::Colour colour(1.0f, 1.0f, 1.0f, Opacity(entry));
  // Blended, a picture of opacity 0 changes no pixel: nothing to draw.
  if (!(colour.a > 0.0f)) return;
  TwoDee::SpriteBuffer* sprites = entry.sprites.get();
  if (!frame.texture.IsNull()) {
    float u0, v0, u1, v1;
    frame.GetUV(&u0, &v0, &u1, &v1);
    sprites->AddSpriteColors(x, y, right, bottom, depth, u0, v0, u1, v1, colour, colour, colour, colour, frame.texture);
  } else if (!frame.compoundSurface.IsNull()) {
    // A compound surface that is not ready draws nothing this frame, not the black quad; the next
    // rebuild asks again.
    if (const TwoDee::CompoundSurface* surface = TwoDee::GetReadyCompoundSurface(frame.compoundSurface)) {
      surface->DrawParts(sprites, x, y, n.scaleX, n.scaleY, depth, colour, colour, colour, colour,
                         qon::Vector2(0.0f, 0.0f), qon::Vector2(1.0f, 1.0f));
    }
  } else {
    // Node position and scale do not matter here; only the alpha carries the fade.
    sprites->AddSprite(0.0f, 0.0f, kWholeView, kWholeView, depth, 0.0f, 0.0f, 1.0f, 1.0f, colour.r, colour.g,
                       colour.b, colour.a, Renderer::GetBlackTexture());
  }
}

void TransitionHandler::DrawBeforeActors() {
  for (Entry& entry : entries_) effect_drawing::FlushInRoom(GetGame(), entry.sprites.get());
}

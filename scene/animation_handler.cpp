/*
 * Plays the animated sprites described by a room's nodes. The constructor turns each usable node
 * into an entry holding its settings, frame list, running clocks and sprite buffer. Update moves
 * the clocks, OnEndLayerObjects rebuilds the sprites from them, and the two draw calls flush the
 * buffers of their layer. What is drawn is therefore the state at the latest rebuild, which has to
 * come before drawing.
 */
#include "scene/animation_handler.h"

#include <cmath>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/byte_order.h"
#include "scene/condition_program.h"
#include "scene/effect_drawing.h"
#include "scene/room.h"
#include "scene/room_resources.h"
#include "scene/scene_host.h"
#include "twodee/random_float.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"

namespace {

// Periods, phases and pauses this small count as zero.
constexpr float kEpsilon = 0.00001f;
constexpr float kBaseDepth = 0.9f;
// Spacing between entries: index 3 lies at 0.9 + 3/200 = 0.915.
constexpr float kDepthStep = 1.0f / 200.0f;
// Frames one update may advance one by one; a rate beyond that (tens of
// thousands a second) drops the rest of the time instead of looping on.
constexpr uint32_t kMaxFrameSteps = 1024;

float F32(const uint8_t* p, uint32_t at) { return qon::LoadLEFloat(p + at); }
uint32_t U32(const uint8_t* p, uint32_t at) { return qon::LoadLE32(p + at); }
int32_t I32(const uint8_t* p, uint32_t at) { return static_cast<int32_t>(qon::LoadLE32(p + at)); }

// Alpha at (s, t) of the rectangle, from its four corner alphas.
float Bilinear(const AnimationNodeFields& n, float s, float t) {
  // Blends along the top and bottom edges by s, then between them by t. With 1 at the top left and
  // 0 elsewhere, the centre gets 0.25.
  const float top = n.alphaTopLeft + (n.alphaTopRight - n.alphaTopLeft) * s;
  const float bottom = n.alphaBottomLeft + (n.alphaBottomRight - n.alphaBottomLeft) * s;
  return top + (bottom - top) * t;
}

// Where value lies between from and to, as 0 to 1. An empty span gives 0 instead of a division by
// zero.
float Share(float value, float from, float to) { return to != from ? (value - from) / (to - from) : 0.0f; }

}  // namespace

// Decodes by fixed byte offset and checks no length: p must have 104 readable bytes, so the
// constructor tests the payload first. Bytes 0 to 3 and 24 to 27 are not read.
AnimationNodeFields AnimationNodeFields::Read(const uint8_t* p) {
  AnimationNodeFields n;
  n.listHash = I32(p, 4);
  n.framesPerSecond = F32(p, 8);
  n.x = F32(p, 12);
  n.y = F32(p, 16);
  n.positionSource = U32(p, 20);
  n.layer = U32(p, 28);
  n.condition = I32(p, 32);
  n.pauseMin = F32(p, 36);
  n.pauseMax = F32(p, 40);
  n.sizeX = F32(p, 44);
  n.sizeY = F32(p, 48);
  n.alphaTopLeft = F32(p, 52);
  n.alphaTopRight = F32(p, 56);
  n.alphaBottomLeft = F32(p, 60);
  n.alphaBottomRight = F32(p, 64);
  n.periodU = F32(p, 68);
  n.periodV = F32(p, 72);
  n.phaseU = F32(p, 76);
  n.phaseV = F32(p, 80);
  n.texScaleU = F32(p, 84);
  n.texScaleV = F32(p, 88);
  n.firstFrame = U32(p, 92);
  n.initialPause = F32(p, 96);
  n.lifetime = F32(p, 100);
  return n;
}

AnimationHandler::AnimationHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale)
    : RoomNodeListHandler(manager, nodes, scale) {
  SceneHost* host = GetGame();
  if (host != nullptr) room_ = host->GetCurrentRoom();
  const Room* room = GetReadyRoom(room_);
  // Without a ready room there are no entries, and later calls have nothing to do.
  if (room == nullptr) return;
  entries_.reserve(nodes.size());
  for (const RoomNodeView& view : nodes) {
    if (!effect_drawing::HoldsPayload(view, AnimationNodeFields::kSize, "AnimationHandler")) continue;
    const AnimationNodeFields node = AnimationNodeFields::Read(view.payload);
    const SpriteFrameList* frames = room->FindFrameList(node.listHash);
    // An empty list must not become an entry: Advance takes the frame modulo the count.
    if (frames == nullptr || frames->Count() == 0) continue;
    Entry& entry = entries_.emplace_back();
    entry.node = node;
    entry.frames = frames;
    entry.scale = scale;
    entry.frame = node.firstFrame;
    entry.lifetime = node.lifetime;
    entry.pause = node.initialPause;
    entry.phaseU = node.phaseU;
    entry.phaseV = node.phaseV;
    // -1 means no condition; the pointer then stays unset and the entry is shown regardless.
    if (node.condition != -1) entry.condition = room->GetConditionProgram(node.condition);
    entry.sprites = std::make_unique<TwoDee::SpriteBuffer>(kSpritesPerEntry, TwoDee::SpriteBuffer::kSortNone, false,
                                                           true);
  }
}

// Defined here, where SpriteBuffer is a complete type, as deleting the entries' buffers requires.
AnimationHandler::~AnimationHandler() = default;

// --- Update ---

void AnimationHandler::Update(float seconds) {
  for (Entry& entry : entries_) {
    if (entry.active) Advance(entry, seconds);
  }
}

void AnimationHandler::Advance(Entry& entry, float dt) {
  // Exactly 0 means no time limit. A countdown that lands on 0 ends the entry at once, so it is
  // never mistaken for that; a negative start ends on the first update.
  if (entry.lifetime != 0.0f) {
    entry.lifetime -= dt;
    if (!(entry.lifetime > 0.0f)) {
      entry.active = false;  // for good
      return;
    }
  }
  // Seconds for one full turn of the texture: a scale of 2 and a period of 3 take 6. Scrolling
  // comes before the pause check, so it goes on while the frames rest.
  const float periodU = entry.node.texScaleU * entry.node.periodU;
  if (std::fabs(periodU) > kEpsilon) {
    entry.phaseU += dt / periodU;
    // Drops whole turns but keeps the sign, so a negative period leaves a phase between -1 and 0.
    entry.phaseU -= std::trunc(entry.phaseU);
  }
  const float periodV = entry.node.texScaleV * entry.node.periodV;
  if (std::fabs(periodV) > kEpsilon) {
    entry.phaseV += dt / periodV;
    entry.phaseV -= std::trunc(entry.phaseV);
  }
  if (entry.pause >= kEpsilon) {
    // Time beyond the end of the pause is not carried over; frames move again from the next
    // update.
    entry.pause -= dt;
    return;
  }
  // A rate of 0 or below (or not a number) holds the current frame for good.
  const float duration = 1.0f / entry.node.framesPerSecond;
  if (!(entry.node.framesPerSecond > 0.0f) || !(duration > 0.0f)) return;
  entry.frameTime += dt;
  const uint32_t count = entry.frames->Count();
  // At 10 frames a second an update of 0.25 s moves two frames and keeps about 0.05 s for the next
  // one.
  for (uint32_t steps = 0; entry.frameTime > duration; ++steps) {
    if (steps == kMaxFrameSteps) {
      entry.frameTime = std::fmod(entry.frameTime, duration);
      break;
    }
    entry.frameTime -= duration;
    ++entry.frame;
  }
  if (entry.frame >= count) {
    entry.pause = RandomFloat(entry.node.pauseMin, entry.node.pauseMax);
    // With a pause the animation rests on frame 0. Without one the surplus is kept: frame 5 of 4
    // becomes 1.
    entry.frame = entry.pause > kEpsilon ? 0 : entry.frame % count;
  }
}

// --- Sprites ---

void AnimationHandler::OnEndLayerObjects() {
  // Cleared before the early returns, so that a hidden room or entry leaves no old sprites to
  // draw.
  for (Entry& entry : entries_) entry.sprites->Clear();
  SceneHost* host = GetGame();
  if (host == nullptr || host->IsClassicShown()) return;  // the classic picture covers the room
  const Room* room = GetReadyRoom(room_);
  if (room == nullptr) return;
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  // The index counts hidden entries too, so the depth of the others does not shift when one
  // disappears.
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (!entry.active) continue;
    // Affects only the drawing: Update keeps advancing an entry whose condition is false.
    if (entry.condition != nullptr && !entry.condition->IsEmpty() &&
        !EvalConditionWords(entry.condition->Data(), entry.condition->Count(), snapshot)) {
      continue;
    }
    Build(entry, i, *room);
  }
}

void AnimationHandler::Build(Entry& entry, uint32_t index, const Room& room) {
  if (entry.frame >= entry.frames->Count()) return;  // a first frame past the list waits for the wrap
  const SpriteFrame& f = *entry.frames->At(entry.frame);
  const AnimationNodeFields& n = entry.node;
  float px = f.x, py = f.y;
  // Source 0 takes the node's own position, scaled; other values keep the position stored with the
  // frame.
  if (n.positionSource == 0) {
    px = n.x * entry.scale;
    py = n.y * entry.scale;
  }
  const float qx = px + static_cast<float>(f.width) * n.sizeX;
  const float qy = py + static_cast<float>(f.height) * n.sizeY;
  const float depth = kBaseDepth + static_cast<float>(index) * kDepthStep;
  const qon::ScaleOffset& t = room.toClassic;
  // Scale first, then offset: 100 with scale 0.5 and offset 10 gives 60.
  const float left = px * t.scale.x + t.offset.x, right = qx * t.scale.x + t.offset.x;
  const float top = py * t.scale.y + t.offset.y, bottom = qy * t.scale.y + t.offset.y;
  const qon::Colour topLeft(1, 1, 1, n.alphaTopLeft), topRight(1, 1, 1, n.alphaTopRight);
  const qon::Colour bottomLeft(1, 1, 1, n.alphaBottomLeft), bottomRight(1, 1, 1, n.alphaBottomRight);

  if (f.texture.IsNull()) {
    // A frame without a texture is drawn from its compound surface; until that is ready, nothing
    // is added.
    if (const TwoDee::CompoundSurface* surface = TwoDee::GetReadyCompoundSurface(f.compoundSurface)) {
      surface->DrawParts(entry.sprites.get(), left, top, n.sizeX * t.scale.x, n.sizeY * t.scale.y, depth, topLeft,
                         topRight, bottomRight, bottomLeft, qon::Vector2(entry.phaseU, entry.phaseV),
                         qon::Vector2(n.texScaleU, n.texScaleV));
    }
    return;
  }
  float u0, v0, u1, v1;
  f.GetUV(&u0, &v0, &u1, &v1);
  const bool still = std::fabs(entry.phaseU) <= kEpsilon && std::fabs(entry.phaseV) <= kEpsilon;
  // A rectangle without width or height in the texture has no wrap point.
  if (still || u1 == u0 || v1 == v0) {
    // Unscrolled, one quad is enough; the texture scale stretches its far edge from u0, v0.
    entry.sprites->AddSpriteColors(left, top, right, bottom, depth, u0, v0, u0 + (u1 - u0) * n.texScaleU,
                                   v0 + (v1 - v0) * n.texScaleV, topLeft, topRight, bottomRight, bottomLeft,
                                   f.texture);
    return;
  }
  AddScrolled(entry, f, left, top, right, bottom, depth);
}

// The scrolled quad cut at the wrap point into four sprites; each corner's
// alpha is the whole rectangle's at that point, so the parts show the same
// transparency as one quad would.
void AnimationHandler::AddScrolled(Entry& entry, const SpriteFrame& f, float left, float top, float right,
                                   float bottom, float depth) {
  // Divides by the texture width and height, so the caller must have ruled out zero for both.
  float u0, v0, u1, v1;
  f.GetUV(&u0, &v0, &u1, &v1);
  const float du = u1 - u0, dv = v1 - v0;
  // Subtracting the floor brings a negative phase into range: -0.25 starts at 0.75 of the width.
  const float uS = u0 + du * (entry.phaseU - std::floor(entry.phaseU));
  const float vS = v0 + dv * (entry.phaseV - std::floor(entry.phaseV));
  // Where the texture runs out: with u from 0 to 1, phase 0.25 and a quad from 0 to 100, the cut
  // is at 75.
  const float xS = left + (u1 - uS) * (right - left) / du;
  const float yS = top + (v1 - vS) * (bottom - top) / dv;
  const AnimationNodeFields& n = entry.node;
  auto colour = [&](float x, float y) {
    return qon::Colour(1, 1, 1, Bilinear(n, Share(x, left, right), Share(y, top, bottom)));
  };
  auto add = [&](float l, float t, float r, float b, float su0, float sv0, float su1, float sv1) {
    entry.sprites->AddSpriteColors(l, t, r, b, depth, su0, sv0, su1, sv1, colour(l, t), colour(r, t), colour(r, b),
                                   colour(l, b), f.texture);
  };
  // The part before the cut runs from uS to u1, the part after it from u0 to uS, and likewise
  // down. If only one axis scrolls, two of the four have no area.
  add(left, top, xS, yS, uS, vS, u1, v1);
  add(xS, top, right, yS, u0, vS, uS, v1);
  add(left, yS, xS, bottom, uS, v0, u1, vS);
  add(xS, yS, right, bottom, u0, v0, uS, vS);
}

// --- Drawing ---

void AnimationHandler::Flush(uint32_t layer) {
  for (Entry& entry : entries_) {
    // Draws what the last rebuild left in the buffer; an entry whose layer is neither 0 nor 1
    // matches neither call below.
    if (entry.node.layer == layer) effect_drawing::FlushInRoom(GetGame(), entry.sprites.get());
  }
}

void AnimationHandler::DrawAfterBackground() { Flush(0); }
void AnimationHandler::DrawBeforeActors() { Flush(1); }

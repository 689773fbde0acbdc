/*
 * Fades highlight sprites in over a room's objects while the reveal input is held, and out again
 * afterwards. Update turns the latest classic snapshot into records of object, fade and frame
 * list, OnEndLayerObjects turns the records above zero into tinted quads, and DrawBeforeActors
 * adds those quads to the picture. The fade lives in the records alone, so an Update has to run
 * before sprites can appear. Drawing empties the sprite buffer, so the quads have to be rebuilt
 * before the next draw. Two static rules decide separately whether an object glows and which of
 * its frames show.
 */
#include "scene/object_highlighting.h"

#include <algorithm>
#include <utility>

#include "render/gl_state_block.h"
#include "render/render_state.h"
#include "runtime/fixed_string.h"
#include "runtime/format.h"
#include "runtime/hash_name.h"
#include "scene/effect_drawing.h"
#include "scene/room.h"
#include "scene/room_node_types.h"
#include "scene/room_resources.h"
#include "scene/scene_host.h"
#include "twodee/sprite_buffer.h"

namespace {

// The GlobalsNode's highlight colour, 0xAARRGGBB at byte 64: blue, green, red.
constexpr uint32_t kGlobalsBlue = 64, kGlobalsGreen = 65, kGlobalsRed = 66;
constexpr float kDepth = 1.0f;
constexpr uint32_t kFactorOne = 1;
constexpr uint32_t kFactorSourceAlpha = 4;

// Classic objects with rules of their own, by number: 417 glows while
// visible and its state picks its frame; 353 and 354 glow in any state but
// their first; 348 while 353 is in its first state, its second frame only
// while 347 is selectable; 336 and 337 as usual but not while 343 is
// selectable; the states of 203 and 273 pick their frames.
constexpr int kObject417 = 417, kObject353 = 353, kObject354 = 354, kObject348 = 348, kObject347 = 347;
constexpr int kObject336 = 336, kObject337 = 337, kObject343 = 343, kObject203 = 203, kObject273 = 273;

// Goes through uint16_t so that the number is not negative: a stored -1 reads as 65535 and matches
// none of the constants above.
int Number(const vrask::ClassicRoomObject& object) { return static_cast<uint16_t>(object.object); }

// Linear search that returns the first match, or null when the object is not in the snapshot; the
// callers each decide what absence means.
const vrask::ClassicRoomObject* Find(const vrask::ClassicFrameSnapshot& snapshot, int number) {
  for (int i = 0; i < snapshot.RoomObjectCount(); ++i) {
    if (Number(snapshot.RoomObject(i)) == number) return &snapshot.RoomObject(i);
  }
  return nullptr;
}

// Object 100 looks up the hash of "Hotspot_100". Eight letters and at most five digits fit the
// 32-character buffer. The result is null for an object without highlight art.
const SpriteFrameList* FindHotspotFrames(const Room& room, int number) {
  qon::FixedString<32> name;
  qon::Format(name, "Hotspot_{0}", static_cast<int32_t>(number));
  return room.FindFrameList(static_cast<int32_t>(qon::HashName(name.CStr())));
}

}  // namespace

ObjectHighlighting::ObjectHighlighting(CustomGameStateManager* manager, uint32_t capacity)
    : ICustomGameStateHandler(manager),
      sprites_(std::make_unique<TwoDee::SpriteBuffer>(capacity, TwoDee::SpriteBuffer::kSortNone, false, true)) {
  current_.reserve(capacity);
  previous_.reserve(capacity);
}

// Defined here because the header only declares SpriteBuffer, and unique_ptr needs the whole type
// to delete it.
ObjectHighlighting::~ObjectHighlighting() = default;

// --- Rules ---

bool ObjectHighlighting::IsHighlightable(const vrask::ClassicRoomObject& object,
                                         const vrask::ClassicFrameSnapshot& snapshot) {
  const int number = Number(object);
  const bool usual = object.visible != 0 && object.selectable != 0;
  switch (number) {
    case kObject417:
      return object.visible != 0;
    case kObject353:
    // Visible and selectable are ignored here, and a state of -1 glows too, since only 0 is
    // tested.
    case kObject354:
      return object.state != 0;
    case kObject348: {
      const vrask::ClassicRoomObject* other = Find(snapshot, kObject353);
      return other == nullptr || other->state == 0;  // absent counts as its first state
    }
    case kObject336:
    case kObject337: {
      const vrask::ClassicRoomObject* other = Find(snapshot, kObject343);
      return usual && (other == nullptr || other->selectable == 0);
    }
    default:
      return usual;
  }
}

bool ObjectHighlighting::IsFrameDrawn(const vrask::ClassicRoomObject& object, uint32_t frame,
                                      const vrask::ClassicFrameSnapshot& snapshot) {
  const int32_t s = object.state;  // as held: -1 is the engine's state 0
  switch (Number(object)) {
    case kObject417:
      return frame == (s != 0 ? 0u : 1u);
    case kObject203:
      if (s == 0) return frame == 1;
      if (s == 1) return frame == 0;
      return false;
    case kObject348: {
      if (s != 1) return frame == 0;
      // In state 1 the first frame is not drawn, so nothing shows while 347 is absent or not
      // selectable, even though the object may still be fading as glowing.
      const vrask::ClassicRoomObject* other = Find(snapshot, kObject347);
      return frame == 1 && other != nullptr && other->selectable != 0;
    }
    case kObject273:
      return frame == (s == -1 ? 1u : 0u);
    default:
      return true;
  }
}

// --- Update ---

void ObjectHighlighting::Update(float seconds) {
  // Last frame's records become previous_ and its old storage is reused for the new ones. If one
  // of the returns below is taken, current_ stays empty, so the next Update finds nothing to carry
  // over: fades restart from 0 and frame lists are looked up again.
  std::swap(current_, previous_);
  current_.clear();
  SceneHost* host = GetGame();
  if (host == nullptr) return;
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  const bool held = host->IsHotspotRevealHeld();
  const bool allowed = !host->IsClassicShown() && snapshot.Flag(vrask::kFlagUserInput) && !host->IsDialogShowing() &&
                       !host->IsOverlayInventoryOpen() && !host->IsOverlayWheelOpen();
  const bool show = held && allowed;
  // Runs before the room is checked, so a reveal counts even if the room is not ready yet.
  // counted_ is not reset here; a new handler starts the next count.
  if (show && !counted_) {
    host->CountHotspotReveal();
    counted_ = true;
  }
  const qon::ResourceHandle roomHandle = host->GetCurrentRoom();
  const Room* room = GetReadyRoom(roomHandle);
  if (room == nullptr) return;
  const float step = seconds / kFadeSeconds;
  for (int i = 0; i < snapshot.RoomObjectCount(); ++i) {
    const vrask::ClassicRoomObject& object = snapshot.RoomObject(i);
    Record record;
    const auto kept = std::find_if(previous_.begin(), previous_.end(),
                                   [&](const Record& r) { return r.object.object == object.object; });
    if (kept != previous_.end()) {
      record.alpha = kept->alpha;
      record.frames = kept->frames;
    } else {
      record.frames = FindHotspotFrames(*room, Number(object));
    }
    // An object without a list leaves no record, so its name is looked up again at the next
    // Update.
    if (record.frames == nullptr) continue;
    const float target = show && IsHighlightable(object, snapshot) ? 1.0f : 0.0f;
    // Moves by one step and stops at the target. With step 0.5, alpha goes 0, 0.5, 1; a long frame
    // of 0.5 s has step 5 and still ends at exactly 1. An object that stops glowing during a
    // reveal fades out the same way.
    record.alpha = record.alpha < target ? std::min(record.alpha + step, target) : std::max(record.alpha - step, target);
    // Takes the fresh entry, not the kept one, so the frame rules see the object's present state.
    record.object = object;
    current_.push_back(record);
  }
}

// --- Sprites ---

void ObjectHighlighting::OnEndLayerObjects() {
  // Cleared before the early returns, so that with the option off or no highlight colour
  // DrawBeforeActors has nothing left to draw.
  sprites_->Clear();
  SceneHost* host = GetGame();
  if (host == nullptr || host->GetHighlightFlag() != 1) return;
  const qon::ResourceHandle roomHandle = host->GetCurrentRoom();
  const Room* room = GetReadyRoom(roomHandle);
  const qon::TypeDescriptor* globalsType = FindRoomNodeType("GlobalsNode");
  const uint8_t* globals = room != nullptr && globalsType != nullptr ? room->FindNode(*globalsType, 0) : nullptr;
  if (globals == nullptr) return;  // loaded rooms keep only whole nodes: the colour bytes are there
  const float red = static_cast<float>(globals[kGlobalsRed]) / 255.0f;
  const float green = static_cast<float>(globals[kGlobalsGreen]) / 255.0f;
  const float blue = static_cast<float>(globals[kGlobalsBlue]) / 255.0f;
  const vrask::ClassicFrameSnapshot& snapshot = vrask::ClassicFrameSnapshot::Latest();
  const qon::ScaleOffset& toRoom = room->toClassic;
  for (const Record& record : current_) {
    if (!(record.alpha > 0.0f)) continue;
    const float alpha = std::min(record.alpha, 1.0f);
    for (uint32_t j = 0; j < record.frames->Count(); ++j) {
      if (!IsFrameDrawn(record.object, j, snapshot)) continue;
      const SpriteFrame& frame = *record.frames->At(j);
      // Both corners go through the room's transform, so position and size scale together.
      const qon::Vector2 a = toRoom.TransformPoint(qon::Vector2(frame.x, frame.y));
      const qon::Vector2 b = toRoom.TransformPoint(
          qon::Vector2(frame.x + static_cast<float>(frame.width), frame.y + static_cast<float>(frame.height)));
      float u0, v0, u1, v1;
      frame.GetUV(&u0, &v0, &u1, &v1);
      sprites_->AddSprite(a.x, a.y, b.x, b.y, kDepth, u0, v0, u1, v1, red, green, blue, alpha, frame.texture);
    }
  }
}

void ObjectHighlighting::DrawBeforeActors() {
  // Leaves the render state untouched when nothing glows.
  if (sprites_->GetCount() == 0) return;
  Renderer::PushRenderState();
  Renderer::SetRenderState(Renderer::kStateBlend, 1);
  Renderer::SetRenderState(Renderer::kStateSourceFactor, kFactorSourceAlpha);
  Renderer::SetRenderState(Renderer::kStateDestinationFactor, kFactorOne);
  Renderer::SetRenderState(Renderer::kStateDepthTest, 0);
  Renderer::SetRenderState(Renderer::kStateDepthWrite, 0);
  effect_drawing::FlushInRoom(GetGame(), sprites_.get());
  Renderer::PopRenderState();
}

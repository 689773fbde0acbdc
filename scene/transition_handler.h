#pragma once
// TransitionHandler: pictures of the room shown and hidden with timed fades
// when something happens in the classic game: the camera passes a point, a
// script starts or stops, a palette intensity changes, the room is entered or
// left with a given effect, or the room is simply entered. Each transition
// node names a frame list whose first frame is the picture: a texture, a
// compound surface, or neither, which fades the whole view through black.
//
// Entry states: idle -> fading in -> shown (timer below 0) -> fading out ->
// idle. Pictures are placed in the room renderer's units as the nodes give
// them (node position x room scale), without the room's picture transform.
// Each entry owns a ten-sprite buffer refilled every frame. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/array.h"
#include "runtime/resource_handle.h"
#include "scene/room_node_handler.h"

namespace TwoDee {
class SpriteBuffer;
}
class SpriteFrameList;

// The TransitionNode payload (56 bytes, little-endian), read field by field.
struct TransitionNodeFields {
  static constexpr uint32_t kSize = 56;
  uint32_t listHash = 0;    // +4 the frame list whose first frame is shown
  int32_t condition = -1;   // +8 condition program gating the drawing, -1 none
  float x = 0, y = 0;       // +12, +16 room units before the room scale
  float scaleX = 1, scaleY = 1;  // +20, +24 picture size = frame size x these
  uint32_t kind = 0;        // +32 trigger kind, 0-6
  uint32_t useFramePosition = 0;  // +36 non-zero: the frame's own x, y
  int32_t parameter = 0;    // +44 camera threshold, script, palette entry or effect number
  float fadeIn = 0, fadeOut = 0;  // +48, +52 seconds

  static TransitionNodeFields Read(const uint8_t* payload);  // kSize bytes
};

class TransitionHandler : public RoomNodeListHandler {
 public:
  static constexpr uint32_t kSpritesPerEntry = 10;
  enum Kind : uint32_t {
    kCameraBelow = 0,     // the camera x is below the threshold (never on the first update)
    kCameraAbove = 1,     // ... above it
    kScriptRunning = 2,
    kPaletteChanged = 3,  // a palette-intensity message moved the entry's value
    kOnEntry = 4,         // shown at once on entry, then fades out
    kScriptStopped = 5,
    kEffect = 6,          // started by a room-enter or room-exit effect message
  };

  struct Entry {
    const SpriteFrameList* frames = nullptr;  // null when the room has no such list
    TransitionNodeFields node;
    const qon::Array<uint32_t>* condition = nullptr;
    float scale = 1.0f;
    float timer = 0.0f;
    int32_t startValue = 0, currentValue = 0;  // kind 3 only
    bool fadingIn = false, fadingOut = false, active = false, firstUpdate = true;
    std::unique_ptr<TwoDee::SpriteBuffer> sprites;
  };

  // One entry per node (nodes shorter than their payload are skipped with a message).
  TransitionHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale);
  ~TransitionHandler() override;

  void OnMessage(const vrask::ClassicMessage* message) override;  // palette intensity, enter and exit effects
  void Update(float seconds) override;
  void OnEndLayerObjects() override;  // rebuilds every shown entry's picture
  void DrawBeforeActors() override;   // flushes every entry in order

  uint32_t GetEntryCount() const { return static_cast<uint32_t>(entries_.size()); }
  const Entry& GetEntry(uint32_t i) const { return entries_[i]; }

 private:
  bool Triggered(Entry& entry);
  void Advance(Entry& entry, float seconds);
  void Build(Entry& entry, uint32_t index);
  static float Opacity(const Entry& entry);

  qon::ResourceHandle room_;  // keeps the frame lists and programs alive
  std::vector<Entry> entries_;
};

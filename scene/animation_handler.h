#pragma once
// AnimationHandler: the room's animation nodes, sprite-frame sequences drawn
// over the high-resolution background: a frame rate, random pauses between
// loops, an optional lifetime, a condition on the classic game state, an
// alpha per corner and optional endless texture scrolling (water, clouds).
// Layer 0 draws after the background, layer 1 before the actors, any other
// layer never. One handler serves every animation node of a room.
//
// Each entry owns a sprite buffer of ten sprites refilled in place (at most
// four are used): nothing is allocated per frame. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/array.h"
#include "runtime/resource_handle.h"
#include "scene/room_node_handler.h"

namespace TwoDee {
class SpriteBuffer;
}
class Room;
class SpriteFrameList;
struct SpriteFrame;

// The AnimationNode payload (104 bytes, little-endian), read field by field.
struct AnimationNodeFields {
  static constexpr uint32_t kSize = 104;
  int32_t listHash = 0;         // +4 name hash of the room's frame list
  float framesPerSecond = 0;    // +8
  float x = 0, y = 0;           // +12, +16 room coordinates before the room scale
  uint32_t positionSource = 0;  // +20 0: the node's x, y; else each frame's own
  uint32_t layer = 0;           // +28 0 after the background, 1 before the actors, else never drawn
  int32_t condition = -1;       // +32 condition program index, -1 none
  float pauseMin = 0, pauseMax = 0;  // +36, +40 seconds after the last frame
  float sizeX = 1, sizeY = 1;        // +44, +48 drawn size = frame size x factor
  float alphaTopLeft = 1, alphaTopRight = 1, alphaBottomLeft = 1, alphaBottomRight = 1;  // +52..+64
  float periodU = 0, periodV = 0;    // +68, +72 scroll periods, seconds
  float phaseU = 0, phaseV = 0;      // +76, +80 initial scroll phases
  float texScaleU = 1, texScaleV = 1;  // +84, +88 texture-coordinate scale
  uint32_t firstFrame = 0;      // +92
  float initialPause = 0;       // +96 seconds
  float lifetime = 0;           // +100 seconds, 0 unlimited

  static AnimationNodeFields Read(const uint8_t* payload);  // kSize bytes
};

class AnimationHandler : public RoomNodeListHandler {
 public:
  static constexpr uint32_t kSpritesPerEntry = 10;

  struct Entry {
    bool active = true;
    AnimationNodeFields node;
    const SpriteFrameList* frames = nullptr;  // the room's; at least one frame
    float scale = 1.0f;
    uint32_t frame = 0;
    float frameTime = 0.0f;  // seconds towards the next frame
    float lifetime = 0.0f;   // seconds left; 0 unlimited
    float pause = 0.0f;      // seconds before frames advance again
    float phaseU = 0.0f, phaseV = 0.0f;
    const qon::Array<uint32_t>* condition = nullptr;
    std::unique_ptr<TwoDee::SpriteBuffer> sprites;
  };

  // Builds an entry per node whose frame list is in the current room and has
  // frames; nodes shorter than their payload are skipped with a message.
  AnimationHandler(CustomGameStateManager* manager, const RoomNodeList& nodes, float scale);
  ~AnimationHandler() override;

  void Update(float seconds) override;
  void OnEndLayerObjects() override;    // rebuilds every visible entry's sprites (once per queued layer)
  void DrawAfterBackground() override;  // layer 0
  void DrawBeforeActors() override;     // layer 1

  uint32_t GetEntryCount() const { return static_cast<uint32_t>(entries_.size()); }
  const Entry& GetEntry(uint32_t i) const { return entries_[i]; }

 private:
  void Advance(Entry& entry, float seconds);
  void Build(Entry& entry, uint32_t index, const Room& room);
  void AddScrolled(Entry& entry, const SpriteFrame& frame, float left, float top, float right, float bottom,
                   float depth);
  void Flush(uint32_t layer);

  qon::ResourceHandle room_;  // keeps the frame lists and programs alive
  std::vector<Entry> entries_;
};

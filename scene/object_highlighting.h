#pragma once
// ObjectHighlighting: while the player holds the hotspot-reveal input, every
// interactive object of the room that has a highlight frame list
// ("Hotspot_<classic object number>") fades in, tinted with the room's
// highlight colour, and fades out again on release; ten alpha units a second.
// The first reveal of a room visit counts once in the running game's record.
//
// Records carry each object's fade and frame list from frame to frame through
// two lists that swap storage; the frame list is looked up by name once per
// object per visit. Highlight sprites past the capacity are dropped. Main
// thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "scene/effect_handler.h"

namespace TwoDee {
class SpriteBuffer;
}
class SpriteFrameList;

class ObjectHighlighting : public ICustomGameStateHandler {
 public:
  static constexpr float kFadeSeconds = 0.1f;  // from 0 to 1

  struct Record {
    float alpha = 0.0f;
    vrask::ClassicRoomObject object;          // its snapshot entry
    const SpriteFrameList* frames = nullptr;  // the room's highlight frames of the object
  };

  ObjectHighlighting(CustomGameStateManager* manager, uint32_t capacity);
  ~ObjectHighlighting() override;

  void Update(float seconds) override;  // rebuilds and fades the records
  void OnEndLayerObjects() override;    // rebuilds the highlight sprites
  void DrawBeforeActors() override;     // additive, without depth test or writes

  const std::vector<Record>& GetRecords() const { return current_; }
  bool WasRevealCounted() const { return counted_; }
  const TwoDee::SpriteBuffer* GetSprites() const { return sprites_.get(); }

  // Whether the object glows while the reveal is shown, and which frames of
  // its list draw (frame j passes when it returns true); both read the other
  // room objects of the snapshot for a few objects.
  static bool IsHighlightable(const vrask::ClassicRoomObject& object, const vrask::ClassicFrameSnapshot& snapshot);
  static bool IsFrameDrawn(const vrask::ClassicRoomObject& object, uint32_t frame,
                           const vrask::ClassicFrameSnapshot& snapshot);

 private:
  bool counted_ = false;
  std::vector<Record> current_;
  std::vector<Record> previous_;
  std::unique_ptr<TwoDee::SpriteBuffer> sprites_;
};

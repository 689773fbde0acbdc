#pragma once
// PaletteEffectHandler: the classic game darkens, blacks out, flashes and
// lights rooms by editing the palette; the remastered pictures do not follow
// the palette, so this handler repeats those effects over the room from the
// palette flags of the frame snapshot: entries 16-191 all black blacks out
// the room behind the actors, entries 16-191 at full brightness whitens it,
// entries 16-255 all black blacks out everything, actors included. In room 3
// a palette entry 145 of (53, 58, 63) lights the room with the "Lightning"
// frames, the frame chosen by classic actor 7's limb 14. Main thread only.

#include <memory>

#include "runtime/colour.h"
#include "runtime/resource_handle.h"
#include "scene/effect_handler.h"

namespace TwoDee {
class SpriteBuffer;
}
class Scene;

class PaletteEffectHandler : public ICustomGameStateHandler {
 public:
  static constexpr uint32_t kSprites = 8;
  static constexpr int32_t kLightningRoom = 3;
  static constexpr int kLightningEntry = 145;
  static constexpr int32_t kLightningActor = 7;
  static constexpr uint32_t kLightningLimb = 14;
  static constexpr int32_t kBrightLimbFrame = 9;  // from this limb frame on, the second lightning frame

  // `scene` is the room's renderer when the handlers are built; the actors
  // are read from the host's current one when drawing, which a room change
  // may have replaced before the handlers are rebuilt.
  PaletteEffectHandler(CustomGameStateManager* manager, const qon::ResourceHandle& room, Scene* scene);
  ~PaletteEffectHandler() override;

  void DrawBeforeActors() override;  // black, then white, behind the actors
  void DrawAfterActors() override;   // lightning, then black over everything

  // The lightning frame of this frame: -1 for none.
  int32_t ChooseLightningFrame() const;

 private:
  void DrawFullScreen(const qon::Colour& colour);
  void DrawLightning();

  std::unique_ptr<TwoDee::SpriteBuffer> sprites_;
  qon::ResourceHandle room_;
};

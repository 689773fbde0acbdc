#pragma once
// SceneHost: what the room presentation needs of the Game, which implements
// it. scene/ never includes the game shell; everything it reads of the Game
// goes through here. Main thread only.

#include <cstdint>

#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "runtime/vector3.h"

class EffectObject;
class Scene;
namespace TwoDee {
class SpriteBuffer;
namespace Text {
class SpriteFont;
}
}  // namespace TwoDee

class SceneHost {
 public:
  // Every room is composed at this size, whatever the window.
  static constexpr float kReferenceWidth = 1822.0f;
  static constexpr float kReferenceHeight = 985.0f;

  virtual ~SceneHost() = default;
  virtual bool IsClassicShown() const = 0;            // the classic picture covers the whole frame
  virtual qon::ResourceHandle GetCurrentRoom() = 0;   // a counted copy of the "room" handle; empty when none
  virtual int32_t GetCurrentRoomNumber() const = 0;
  virtual void GetViewportSize(uint32_t* width, uint32_t* height) = 0;  // the renderer's viewport, pixels
  // The pixel size of the target the room is drawn into: the size the frame
  // is shown at. The frame's units stay the reference size whatever it is.
  virtual void GetSceneTargetSize(uint32_t* width, uint32_t* height) {
    *width = static_cast<uint32_t>(kReferenceWidth);
    *height = static_cast<uint32_t>(kReferenceHeight);
  }
  virtual void WarpPointer(float x, float y) = 0;     // viewport pixels
  virtual qon::Vector2 ProjectToScreen(const qon::Vector3& point) = 0;  // frame units to screen pixels
  // This frame's hand-over of effects to frame composition (null: none).
  virtual void SetScreenEffect(EffectObject* effect) = 0;
  virtual void SetActorEffect(EffectObject* effect) = 0;
  virtual Scene* GetScene() = 0;                      // the current room's renderer, or null

  // What the hotspot highlights ask of the player's interface.
  virtual bool IsHotspotRevealHeld() = 0;             // the reveal key or pad button is held
  virtual bool IsDialogShowing() = 0;                 // the dialogue-choice list is up
  virtual bool IsOverlayWheelOpen() = 0;              // the in-game overlay's verb wheel
  virtual bool IsOverlayInventoryOpen() = 0;          // ... and its inventory
  virtual uint8_t GetHighlightFlag() = 0;             // the options' hotspot highlight switch (1 on)
  virtual void CountHotspotReveal() = 0;              // the running game's reveal counter + 1; nothing without one

  // What the special subtitles draw with.
  virtual const TwoDee::Text::SpriteFont* GetTextFont(int32_t index) = 0;  // null while not loaded
  virtual TwoDee::SpriteBuffer* GetTextBuffer() = 0;  // frame composition's overlay text; null before it exists
  // A classic screen point in frame units (the narrow scale when `narrow`).
  virtual qon::Vector2 ClassicToRemasteredPoint(const qon::Vector2& classic, bool narrow) = 0;
};

#pragma once
// GameRenderingHost: the Game values frame composition reads each frame, and the
// play-area results it hands back. The Game implements it; window tests hand in
// a stand-in. Main thread only.

#include <cstdint>

class GameOptions;
class GameTask;
class PresentationSprites;
struct ClassicTransitionRecord;
namespace TwoDee::Text {
class SpriteFont;
}

class GameRenderingHost {
 public:
  virtual ~GameRenderingHost() = default;

  // The look: w (classic picture opacity), t (layout between the classic rows
  // 144 and 200), the classic-shown flag (w reached 1) and the current art blend.
  virtual float GetClassicPictureWeight() = 0;
  virtual float GetSecondHalfWeight() = 0;
  virtual bool IsClassicShown() = 0;
  virtual float GetCurrentArtBlend() = 0;
  virtual float GetDisplayScale() = 0;      // the blended display scale (1.0)
  virtual float GetSkipPromptAlpha() = 0;
  virtual int32_t GetRoomDisplayKind() = 0; // of the current room; 0 without one; 2 is a classic-only room
  virtual bool IsClassicGameRunning() = 0;
  virtual bool IsClassicGameUnpaused() = 0; // running and no pausing menu open
  virtual bool IsZindleGameActive() = 0;
  virtual const GameOptions& GetOptions() = 0;
  virtual GameTask* GetTaskRoot() = 0;      // null before the task tree exists

  // The latest classic frame snapshot: false when there is none.
  virtual bool GetLatestTransition(ClassicTransitionRecord* out) = 0;
  virtual bool IsLatestSnapshotReady() = 0;
  virtual int32_t GetClassicShakeOffset() = 0;  // classic pixels; 0 while the screen does not shake

  // Talk texts and prompts.
  virtual int32_t GetCurrentRoomNumber() { return 255; }  // 255: no room
  virtual const TwoDee::Text::SpriteFont* GetTextFont(int32_t index) { (void)index; return nullptr; }  // 0-7
  virtual const char* LookupText(const char* key) { return key; }
  virtual PresentationSprites* GetSprites() { return nullptr; }

  // After the scene's queue phase, unless the classic picture covers the room:
  // the effect handlers' draw pass that follows the objects.
  virtual void BroadcastDrawAfterObjects() {}

  // Results of the view layout, every frame.
  virtual void SetPlayAreaScreenRect(float x, float y, float width, float height) = 0;
  virtual void SetPlayAreaClassicRect(float x, float y, float width, float height) = 0;
  virtual void SetLayoutScale(float scale) = 0;  // frame height over 671.04: the interface scale
};

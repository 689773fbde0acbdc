#pragma once
// The task kinds whose operations the game shell calls. The interface and the
// menus implement them; the shell creates them through its TaskFactory and keeps
// them by these types.

#include <cstdint>
#include <memory>

#include "game/tasks/task.h"

namespace TwoDee {
class SpriteBuffer;
namespace UI {
class Context;
}
}  // namespace TwoDee

// The in-game overlay over the classic game (cursor, verb wheel, inventory).
class GameplayOverlay : public Task {
 public:
  using Task::Task;
  // After a Start that failed: the bundle it could not do without.
  virtual const char* GetMissingBundle() { return ""; }
  virtual void CloseWheelAndInventory(bool deferred) = 0;
  virtual bool IsWheelOpen() = 0;
  virtual void Draw() = 0;              // with the current projection
  virtual void ClearSpriteBuffer() = 0; // drops this frame's sprites undrawn
  // Screen rectangle and play area (left, top, right, bottom; pixels).
  virtual void SetPlayArea(float left, float top, float right, float bottom, float playLeft, float playTop,
                           float playRight, float playBottom) = 0;

  // The overlay's frame logic, once per frame from the classic game task.
  virtual void UpdateInteraction(uint32_t ms) = 0;

  // What the input controller drives (screen pixels throughout).
  // Control mode: low five bits 1 free cursor, 2 inventory open, 4 verb wheel
  // open, 8 classic verb bar, 16 interaction blocked; 32 an item is on the
  // cursor; 0x40 classic look, 0x80 remastered look.
  virtual uint32_t GetControlMode() = 0;
  virtual void ClampToPlayArea(float* x, float* y) = 0;
  virtual bool MoveCursorToMouse(float x, float y, bool force) = 0;     // true when the cursor moved
  virtual bool MoveCursorByStick(float x, float y, float seconds) = 0;  // stick axes in [-1, 1]
  virtual bool SnapCursorToHotspot(float x, float y, float seconds) = 0;
  virtual void SetCursor(float x, float y) = 0;                          // clamped
  virtual void SetCursorIfChanged(float x, float y) = 0;
  virtual void GetCursorPosition(float* x, float* y) = 0;
  // Request bits, acted on in the overlay's update: 0x1 primary and 0x2
  // secondary click, 0x4 held-item click (deferred to the classic tick), 0x10
  // cancel, 0x800 / 0x2000 open / close the wheel, 0x4000 / 0x10000 open /
  // close the inventory, 0x8000 inventory click; the pad's action words too.
  virtual void PostRequest(uint32_t bits) = 0;
  virtual uint32_t GetRequests() = 0;
  virtual void AddRefreshBits(uint32_t bits) = 0;
  virtual bool HasCursorItem() = 0;
  virtual bool IsCancelShown() = 0;
  virtual bool IsInventoryOpen() = 0;
  virtual void SetInventoryOpen(bool open, bool deferred) = 0;
  virtual void SetWheelOpen(bool open, bool deferred) = 0;
  virtual bool IsInteractionEnabled() = 0;
  virtual void OnMouseWheel(int32_t delta) = 0;
  virtual int32_t GetHoveredObject() = 0;  // the classic object under the cursor, 0 for none
  // False while the engine has not yet looked where the cursor now is: the
  // hovered object is still the one under its earlier place.
  virtual bool IsHoverCurrent() { return true; }
  virtual void SetStyle(int32_t style) = 0;

  // What the Game tells it (nothing by default).
  virtual void OnClassicTick() {}                                 // once per new classic frame snapshot
  virtual void OnClassicEventMessage(const uint8_t* /*payload*/) {}  // message 6: a script started
  virtual void OnVerbHighlight(int32_t /*verb*/, int32_t /*state*/) {}  // message 13
  // Wheel and inventory shut at once; then, by occasion: a look switch or the
  // earlier game starting or stopping; a room change (the grace timer too);
  // a new game (the engine's sentence too).
  virtual void CloseAllAndHoldInput() {}
  virtual void CloseAllAndStopGraceTimer() {}
  virtual void CloseAllAndClearSentence() {}
  // The control tree the dialogue-choice list joins; null when none.
  virtual TwoDee::UI::Context* GetUiContext() { return nullptr; }
};

// The dialogue-choice list.
class DialogTask : public Task {
 public:
  using Task::Task;
  // After a Start that failed: the data file it could not do without (a
  // bundle's, a font's or the font directory).
  virtual const char* GetMissingData() { return ""; }
  virtual bool IsShowing() = 0;
};

// A menu with a sprite bundle that loads in the background.
class MenuTask : public Task {
 public:
  using Task::Task;
  virtual bool IsBundleReady() { return true; }  // true without a bundle
  // Its bundle's load ended without a bundle (missing or damaged): it will never be ready.
  virtual bool HasBundleFailed() { return false; }
  virtual const char* GetBundleName() { return ""; }  // for the message that names it
};

// What the shell asks of the Zindle menu ("Zindle Menu"), a MenuTask that also
// implements this.
class ZindleMenuTask {
 public:
  virtual void SetStopGameOnOpen(int32_t mode) = 0;  // 1 after the game-over box, 0 from back or the engine

 protected:
  ~ZindleMenuTask() = default;
};

// What the Game asks of the soft pause ("Soft Pause Menu"), a MenuTask that
// also implements this.
class SoftPauseMenuTask {
 public:
  virtual bool IsLongPause() = 0;
  virtual void RequestClose() = 0;  // finishes after its next update

 protected:
  ~SoftPauseMenuTask() = default;
};

// What the save manager's host asks of a menu that lists the save slots (the
// save and load menu, found on the menu stack by its task name), a MenuTask
// that also implements this. Main thread: the host calls it from the save
// manager's main-thread queue after the slots were read again.
class SlotListMenu {
 public:
  virtual void RefreshSlots() = 0;  // the rows show the slots as the save manager now holds them

 protected:
  ~SlotListMenu() = default;
};

// What the shell asks of a message box ("Message Box"), a task that also
// implements this. The shell calls it under the message-box lock.
class MessageBoxTask {
 public:
  // Closes without a choice (no button's callback; the on-close one still runs).
  virtual void RequestClose() = 0;

 protected:
  ~MessageBoxTask() = default;
};

// The developer commentary's prompt and subtitles, drawn over the finished
// frame each frame; the view layout gives it the screen and the play area.
class CommentaryTask : public Task {
 public:
  using Task::Task;
  virtual void Draw() = 0;
  // Each rectangle left, top, right, bottom in pixels: the screen, then the play area.
  virtual void SetLayout(float left, float top, float right, float bottom, float sceneLeft, float sceneTop,
                         float sceneRight, float sceneBottom) = 0;
};

// Owns a sprite buffer of 2,048 sprites from Start to Stop and flushes it once
// per update with the default sprite effect: the menus draw into it.
class SpriteBufferRenderTask : public Task {
 public:
  explicit SpriteBufferRenderTask(const char* name);
  TwoDee::SpriteBuffer* GetSpriteBuffer() const { return buffer_.get(); }

  int32_t Update(uint32_t ms) override;
  int32_t Start() override;
  void Stop() override;

 protected:
  ~SpriteBufferRenderTask() override;

 private:
  std::unique_ptr<TwoDee::SpriteBuffer> buffer_;
};

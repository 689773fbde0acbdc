#pragma once
// SdlGame: the host of the Game on SDL. It fills the Game's platform slots:
// the run loop, heaps, the classic heap, the platform services, the pointer,
// the display-changed event and the fatal start-up box. One instance, made by
// the program entry (program_entry.h).

#include <cstdint>

#include "game/shell/frame_pacer.h"
#include "game/shell/game.h"
#include "runtime/event_chain.h"

class SdlGame : public Game {
 public:
  explicit SdlGame(ShellSubsystems subsystems, const GameHeapSizes& heaps = GameHeapSizes());
  ~SdlGame() override;  // the display-changed chain first, then the Game and its heaps

  bool Init(void* nativeWindow) override { return Game::Init(nativeWindow); }
  bool Shutdown() override { return Game::Shutdown(); }
  // Frames until the quit flag, no faster than the display shows them; a
  // window whose picture stands still, or that is not shown, waits for input
  // or the next check instead (StillFrames).
  void Run() override;
  // One frame of the run loop: every waiting event (a pass that took some
  // starts over), then input and one Tick; nothing once the quit flag is set.
  // Tests drive the program's loop frame by frame with it.
  void RunFrame();
  // One pass of the run loop: a frame, then the wait before the next one.
  void RunPass();

  void ToggleFullscreen() override;
  void ReapplyDisplay() override;
  void SetPointerVisible(bool forced, bool forcedToo) override;
  void SetMouseCaptured(bool capture) override;
  void SetPointerPosition(float* x, float* y, bool force) override;
  bool IsPointerInWindow() override { return pointerInWindow_; }
  TwoDee::UI::Event<void>* GetDisplayChangedEvent() override { return &displayChanged_; }
  void RaiseDisplayChanged() override { displayChanged_.Raise(); }
  void OnMouseEnter(bool entered) override;
  void OnFocusChanged(bool gained) override;
  void NotifyDisplayChanged() override { RaiseDisplayChanged(); }
  bool Present() override;
  void OnUserSignedIn() override { SetUserState(0); }
  void Quit() override { quit_ = true; }
  bool CreateHeaps() override;
  bool InitPlatform() override { return true; }
  bool CreateClassicHeap() override;
  bool ReleaseClassicHeap() override;
  bool CreatePlatformServices() override;
  void DestroyPlatformServices() override;
  void UpdatePlatformServices(float milliseconds) override;
  void SubscribeDisplayChanged() override;    // a second call keeps the one handler
  void UnsubscribeDisplayChanged() override;
  // The fatal box: out of fullscreen, the pointer released, the text of the
  // key (built-in English where the tables lack it) with an OK button that
  // quits. One box: later calls only leave the pointer free.
  void ShowFatalStartupError(const char* key) override;

  bool IsDisplaySubscribed() const { return subscribed_ != nullptr; }
  int32_t GetPointerVisible() const { return pointerVisible_; }

 protected:
  // A resting window waits this long for input (tests wait on their clock).
  virtual void Rest(double seconds);

 private:
  void OnDisplayChanged();
  static void QuitFromMessageBox();
  void WaitForNextFrame();  // after a pass of the run loop

  // A resting window's frames are checked this often: well inside the frame
  // time's cap, so that a wait that ends a little late loses no game time.
  static constexpr double kRestingCheckSeconds = 1.0 / 40.0;
  FramePacer pacer_;
  bool presented_ = false;  // this pass presented a frame
  double swapSeconds_ = 0.0, presentedAt_ = 0.0;

  bool pointerInWindow_ = true;
  TwoDee::UI::Event<void> displayChanged_;
  TwoDee::UI::Event<void>::Handler* subscribed_ = nullptr;
  int32_t pointerVisible_ = -1;  // the last value given to the cursor; -1 before the first
  int32_t savedPointer_[2] = {};
  bool pointerSaved_ = false;
  bool fatalShown_ = false;
};

#pragma once
// UI::StartGameTask ("Start Game"): the title screen. It fades the title
// picture in over 0.75 s, holds it until 2.25 s have passed (longer while the
// main menu it prepared has no bundle yet, or while a cross-fade to the classic
// title runs), fades out over 0.75 s and then hands the menu stack over: to the
// prepared main menu, or, with no user signed in, to a new classic game task
// after queueing a load of the current save slot. Its clocks are manual and
// move only by the update time the task tree passes. Main thread only.
//
// Without its bundle (the presentation index lacks it, or its load failed) the
// task draws nothing and still keeps time, so the hand-over is never held up.

#include <cstdint>

#include "game/tasks/message_box.h"
#include "game/tasks/task.h"
#include "runtime/resource_handle.h"
#include "runtime/stopwatch.h"

class GameTask;
class GameTaskHost;
class MenuTask;

namespace TwoDee {
class SpriteBuffer;
}

namespace UI {

class StartGameTask : public Task {
 public:
  static constexpr const char* kName = "Start Game";
  static constexpr float kFadeSeconds = 0.75f;
  static constexpr float kShowSeconds = 2.25f;
  static constexpr float kCrossFadeLookSeconds = 1.5f;  // the classic title looks complete
  static constexpr float kCrossFadeSeconds = 3.0f;      // the cross-fade no longer holds the title

  enum State : int32_t { kFadingIn = 0, kShowing = 1, kFadingOut = 2, kDone = 3 };
  enum CrossFade : int32_t { kNoCrossFade = 0, kCrossFadeRequested = 1, kCrossFadeRunning = 2, kCrossFadeDone = 3 };

  // Looks the title bundle up and prepares the main menu through root's factory.
  StartGameTask(GameTask* root, TwoDee::SpriteBuffer* buffer);

  int32_t Update(uint32_t ms) override;  // 0
  int32_t Render(uint32_t ms) override;  // 1 (nothing drawn) while the title bundle is not ready
  int32_t Activate() override;           // the menu music
  int32_t Start() override;              // clocks at 0, the settings read and applied
  void Stop() override;                  // the title bundle released
  bool IsFinished() override { return state_ == kDone; }

  void RequestCrossFade();   // from none to requested; any other state stays
  // A box shown over what the title hands over to, right after it.
  void ShowBoxOnHandOver(const MessageBoxRequest& box);
  bool IsTitleReady() const; // the title bundle is ready, failed or absent: nothing left to wait for

  int32_t GetState() const { return state_; }
  int32_t GetCrossFadeState() const { return crossFade_; }
  float GetFade() const;       // the title's opacity by state
  float GetCrossFade() const;  // the classic title's share, 0 to 1

 protected:
  ~StartGameTask() override;  // the prepared main menu, unless handed over

 private:
  void HandOver();

  GameTask* root_;
  GameTaskHost* host_;
  TwoDee::SpriteBuffer* buffer_;
  qon::ResourceHandle title_;
  qon::Stopwatch stateWatch_{qon::Stopwatch::kManual};
  qon::Stopwatch crossFadeWatch_{qon::Stopwatch::kManual};
  int32_t crossFade_ = kNoCrossFade;
  MenuTask* mainMenu_ = nullptr;
  int32_t state_ = kFadingIn;
  bool handedOver_ = false;
  bool boxOnHandOver_ = false;
  MessageBoxRequest box_;
};

}  // namespace UI

#pragma once
// UI::MainMenuTask ("Main Menu"): the title menu and, with its pause flag,
// the in-game pause menu. It is drawn as a room: a full-screen picture whose
// objects are invisible rotated buttons that glow when focused: two doors
// (new game, bonus), two posters (options, quit), a computer (load and, when
// paused, save) and in the pause menu a way back to the game, with a TV light
// that flickers, a foreground and a badge for new bonus content.
//
// Choosing an object plays its sound, fades the room out and then acts: new
// game and quit ask first (message boxes); new game also asks about the
// developer commentary. In the pause menu back or the pad's Start resume the
// game. The menus an object opens (bonus, options, save and load) are made by
// MakeSubMenu; an object whose menu does not exist does nothing.
//
// The started main or pause menu is also the active one (GetActive), on which
// the boxes' callbacks act. Main thread only.

#include <cstdint>

#include "runtime/stopwatch.h"
#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
class RotatedButton;
}  // namespace TwoDee::UI

namespace UI {

class MainMenuTask : public MenuTask {
 public:
  static constexpr const char* kName = "Main Menu";
  enum Action : int32_t {
    kNone = 0,
    kNewGame = 1,
    kBonus = 2,
    kOptions = 3,
    kQuit = 4,
    kLoad = 5,
    kSave = 6,
    kResume = 7,
  };

  MainMenuTask(TwoDee::SpriteBuffer* buffer, int32_t pauseFlag);

  static MainMenuTask* GetActive();  // started and not stopped, or null

  // --- Task ---
  int32_t Update(uint32_t ms) override;
  int32_t Activate() override;
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return fadedOut_ != 0 && action_ == kResume; }

  // --- Menu ---
  void ReloadBundle() override;
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  void OnAction(int32_t action);  // ignored while an action is set
  void StartNewGame();

  // The boxes' callbacks, on the active menu.
  static void AskQuit();
  static void AskCommentary();
  static void OnQuitConfirmed();
  static void OnCommentaryYes();
  static void OnCommentaryNo();

  bool IsPauseMenu() const { return pause_ != 0; }
  int32_t GetAction() const { return action_; }
  bool IsFadedOut() const { return fadedOut_ != 0; }
  bool IsConfirmed() const { return confirmed_ != 0; }
  bool IsSaveAllowed() const { return saveAllowed_ != 0; }
  float GetTvInterval() const { return tvInterval_; }
  // The room's objects by action (null when the menu has none), and the rest.
  TwoDee::UI::RotatedButton* GetObject(int32_t action) const;
  TwoDee::UI::Button* GetBackground() const { return background_; }
  TwoDee::UI::Button* GetTvLight() const { return tvLight_; }
  TwoDee::UI::Button* GetBadge() const { return badge_; }
  TwoDee::UI::Button* GetSaveText() const { return saveText_; }
  TwoDee::UI::Button* GetSaveUnavailable() const { return saveUnavailable_; }

 protected:
  ~MainMenuTask() override = default;

  // The menu an object opens on this menu's context; null while that menu
  // does not exist (the object then does nothing).
  virtual ::Task* MakeSubMenu(int32_t action);

 private:
  TwoDee::UI::RotatedButton* CreateRoomButton(int32_t action, float x, float y, const char* glow, float degrees,
                                              float widthFactor, float heightFactor, float xOffset, float yOffset);
  TwoDee::UI::Button* CreateImage(float x, float y, const char* sprite);
  TwoDee::UI::Button* CreateSign(float x, float y, const char* sprite);
  void OnObjectClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnButtonFocusChanged(const TwoDee::UI::ControlEventArgs& args);
  void SetNavigationRow();
  void UpdateTvLight(uint32_t ms);
  void Confirm();
  void StoreCommentaryChoice(bool on);
  void ReapplyVolumes();
  static bool IsGameRunning();

  TwoDee::UI::Button* background_ = nullptr;
  TwoDee::UI::Button* foreground_ = nullptr;
  TwoDee::UI::Button* tvLight_ = nullptr;
  TwoDee::UI::RotatedButton* objects_[8] = {};  // by action; 0 unused
  TwoDee::UI::Button* saveText_ = nullptr;
  TwoDee::UI::Button* saveUnavailable_ = nullptr;
  TwoDee::UI::Button* badge_ = nullptr;
  int32_t pause_;
  int32_t action_ = kNone;
  uint8_t fadedOut_ = 0;
  uint8_t confirmed_ = 0;
  qon::Stopwatch tvWatch_{qon::Stopwatch::kManual};
  float tvInterval_ = 0.0f;
  uint8_t saveAllowed_ = 1;
};

}  // namespace UI

#pragma once
// UI::OptionsMenuTask ("Options Menu"): the options screen opened from the
// title and pause menu. A picture with a tilted list of four entries (how to
// play, controls, settings, credits) and a back button; the entries are
// invisible rotated buttons whose picture shows while focused.
//
// The controls and settings menus open over this one, which stays visible at
// half opacity behind them; both are built ahead (on this menu's UI context)
// so that their bundles load while the options screen shows, and a fresh one
// is built each time one is handed to the menu stack. How to play and the
// credits replace the screen (it fades out); back fades it out and the stack
// pops it. Main thread only.

#include <cstdint>

#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
class RotatedButton;
}  // namespace TwoDee::UI

namespace UI {

class ControlsMenuTask;
class SettingsMenuTask;

class OptionsMenuTask : public MenuTask {
 public:
  static constexpr const char* kName = "Options Menu";
  enum Action : int32_t { kNone = 0, kHowToPlay = 1, kControls = 2, kSettings = 3, kCredits = 4, kBack = 5 };
  static constexpr float kDimmedOpacity = 0.5f;      // behind the controls and settings menus
  static constexpr float kDimSecondsPerUnit = 1.0f;  // so dimming and coming back take half a second

  explicit OptionsMenuTask(TwoDee::UI::Context* parentContext);

  // --- Task ---
  int32_t Update(uint32_t ms) override;  // pushes the next menu once faded out and ready; back leaves
  int32_t Activate() override;           // fades in (from 0 in 0.5 s, from the dim in 0.5 s)
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return fadedOut_ != 0 && action_ == kBack; }

  // --- Menu ---
  void ReloadBundle() override;  // and the prepared menus'
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  void RunAction(int32_t action);  // ignored while an action is set

  int32_t GetAction() const { return action_; }
  bool IsFadedOut() const { return fadedOut_ != 0; }
  TwoDee::UI::RotatedButton* GetButton(int32_t action) const;  // null outside 1-5 or before Start
  TwoDee::UI::Button* GetBackground() const { return background_; }
  ControlsMenuTask* GetPreparedControls() const { return preparedControls_; }
  SettingsMenuTask* GetPreparedSettings() const { return preparedSettings_; }

 protected:
  ~OptionsMenuTask() override;

  // The credits on this menu's context; null while there are none (the menu
  // then comes back instead).
  virtual ::Task* MakeCredits();

 private:
  TwoDee::UI::RotatedButton* CreateButton(int32_t action, float x, float y, const char* sprite, float degrees,
                                          float heightFactor);
  void OnButtonClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnButtonFocusChanged(const TwoDee::UI::ControlEventArgs& args);
  void ReleasePreparedMenus();

  TwoDee::UI::Button* background_ = nullptr;
  TwoDee::UI::RotatedButton* buttons_[6] = {};  // by action; 0 unused
  int32_t action_ = kNone;
  uint8_t fadedOut_ = 0;
  ControlsMenuTask* preparedControls_ = nullptr;  // owned: one reference each
  SettingsMenuTask* preparedSettings_ = nullptr;
};

}  // namespace UI

#pragma once
// UI::ZindleMenuTask ("Zindle Menu"): the front door of the earlier game, in
// that game's own look: a background, the game's logo and up to five
// pale-yellow rows (start, resume, save, load, exit; resume and save only
// while the earlier game runs) with an arrow before the focused one.
//
// A chosen row fades the menu out. Start and exit act at the end of the fade
// (the earlier game is (re)started or stopped through the Game); resume just
// closes; save and load push the Zindle save and load menu on top. While the
// earlier game plays a cut-scene its save row is dim and cannot be chosen.
// The game task opens the menu; after the earlier game's game-over box it asks
// it to stop the finished game first. Main thread only.

#include <cstdint>

#include "runtime/colour.h"
#include "ui/menus/button_container.h"
#include "ui/menus/menu_task.h"

namespace UI {

namespace ZindleColours {
extern const qon::Colour kPaleYellow;      // (254, 254, 169, 255)
extern const qon::Colour kHalfPaleYellow;  // the same at alpha 0.5
extern const qon::Colour kDarkGrey;        // (0.16, 0.16, 0.16, 1)
}  // namespace ZindleColours

class ZindleMenuTask : public MenuTask, public ::ZindleMenuTask {
 public:
  static constexpr const char* kName = "Zindle Menu";
  enum Action : int32_t { kNone = 0, kStart = 1, kResume = 2, kSave = 3, kLoad = 4, kExit = 5 };
  enum Row : int32_t { kStartRow = 0, kResumeRow = 1, kSaveRow = 2, kLoadRow = 3, kExitRow = 4, kRowCount = 5 };
  static constexpr MenuTask::FontSpec kRowFont{6, 48, 0, 1};
  static constexpr float kFirstRowY = 450.0f, kRowStep = 60.0f;

  explicit ZindleMenuTask(TwoDee::SpriteBuffer* buffer);

  // --- Task ---
  int32_t Update(uint32_t ms) override;
  int32_t Activate() override;
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return framesAfterFadeOut_ > 5; }

  // --- Menu ---
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  // --- ZindleMenuTask ---
  void SetStopGameOnOpen(int32_t mode) override { stopGameOnOpen_ = mode != 0 ? 1 : 0; }

  void RunAction(int32_t action);  // ignored while an action is set
  void Resume() { RunAction(kResume); }
  // The yes of the new-game question: on the menu found by name.
  static void OnNewGameConfirmed();

  int32_t GetAction() const { return action_; }
  bool IsFadedOut() const { return fadedOut_ != 0; }
  bool IsStarting() const { return starting_ != 0; }
  // A row's container (its background is null when the row is not shown).
  const ButtonContainer& GetRow(int32_t row) const { return rows_[row]; }
  TwoDee::UI::Button* GetRowButton(int32_t row) const { return rows_[row].GetBackground(); }
  TwoDee::UI::Button* GetLogo() const { return logo_; }
  TwoDee::UI::Button* GetBackground() const { return background_; }

 protected:
  ~ZindleMenuTask() override;

 private:
  void BuildRow(int32_t row, const char* textKey, float y, bool dim);
  void OnStartClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnResumeClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnSaveClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnLoadClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnExitClicked(const TwoDee::UI::ControlEventArgs& args);
  static void OnNewGameDeclined() {}
  bool IsSaveBlocked() const;  // the earlier game plays a cut-scene

  TwoDee::UI::Button* background_ = nullptr;
  TwoDee::UI::Button* logo_ = nullptr;
  ButtonContainer rows_[kRowCount];
  int32_t action_ = kNone;
  uint8_t fadedOut_ = 0;
  uint8_t starting_ = 0;
  int32_t framesAfterFadeOut_ = 0;
  uint8_t stopGameOnOpen_ = 0;
};

}  // namespace UI

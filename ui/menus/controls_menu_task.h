#pragma once
// UI::ControlsMenuTask ("Controls Menu"): three full pictures of the
// controls (keyboard and mouse, game pad, the earlier game's), turned by a
// left and a right arrow, with a back button. Opened by the options menu on
// its context (it activates the options menu itself when back is chosen, so
// that the two fades overlap), or standalone by the game over the running
// game: see-through, no backdrop, on the game pad's page when the pad is the
// active input. Main thread only.

#include <cstdint>

#include "ui/menus/button_container.h"
#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
}

namespace UI {

class ControlsMenuTask : public MenuTask {
 public:
  static constexpr const char* kName = "Controls Menu";
  static constexpr int32_t kPageCount = 3;  // keyboard and mouse, game pad, the earlier game

  explicit ControlsMenuTask(TwoDee::UI::Context* parentContext);
  // Standalone over the running game, on buffer; padFirst opens on the pad's page.
  ControlsMenuTask(TwoDee::SpriteBuffer* buffer, bool padFirst);

  // --- Task ---
  int32_t Update(uint32_t ms) override;  // back leaves
  bool IsSeeThrough() override { return standalone_ != 0; }
  int32_t Activate() override;
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return fadedOut_ != 0 && action_ == 1; }

  // --- Menu ---
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;
  bool DrawsBackdrop() override { return standalone_ == 0; }

  void SetPage(int32_t page);      // outside 0-2 ignored
  void RunAction(int32_t action);  // 1: back, without a sound

  int32_t GetPage() const { return page_; }
  int32_t GetAction() const { return action_; }
  bool IsStandalone() const { return standalone_ != 0; }
  TwoDee::UI::Button* GetPageButton(int32_t page) const {
    return page >= 0 && page < kPageCount ? pages_[page] : nullptr;
  }
  ButtonContainer& GetLeftArrow() { return left_; }
  ButtonContainer& GetRightArrow() { return right_; }
  ButtonContainer& GetBack() { return back_; }

 protected:
  ~ControlsMenuTask() override;

 private:
  void MakeArrow(ButtonContainer* arrow, const char* focused, const char* plain, bool right);
  void OnPrevious(const TwoDee::UI::ControlEventArgs& args);
  void OnNext(const TwoDee::UI::ControlEventArgs& args);
  void OnBackClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnFocusChanged(const TwoDee::UI::ControlEventArgs& args);

  TwoDee::UI::Button* pages_[kPageCount] = {};
  ButtonContainer back_;
  ButtonContainer left_;
  ButtonContainer right_;
  int32_t action_ = 0;
  uint8_t fadedOut_ = 0;
  int32_t page_ = 0;
  uint8_t standalone_ = 0;
  uint8_t padFirst_ = 0;
};

}  // namespace UI

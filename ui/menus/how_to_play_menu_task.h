#pragma once
// UI::HowToPlayMenuTask ("How To Play Menu"): six full-screen pages of
// instructions with left, right and back hotspots drawn as highlights over
// the page art (each shows only while focused). Opened by the options menu on
// its context; back fades it out and the menu stack pops it. Main thread only.

#include <cstdint>

#include "ui/menus/menu_task.h"

namespace TwoDee::UI {
class Button;
}

namespace UI {

class HowToPlayMenuTask : public MenuTask {
 public:
  static constexpr const char* kName = "How To Play Menu";
  static constexpr int32_t kPageCount = 6;

  explicit HowToPlayMenuTask(TwoDee::UI::Context* parentContext);

  // --- Task ---
  int32_t Update(uint32_t ms) override;  // back leaves; the page actions turn pages
  int32_t Activate() override;
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return fadedOut_ != 0 && action_ == 1; }

  // --- Menu ---
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  void SetPage(int32_t page);      // clamped to 0-5
  void RunAction(int32_t action);  // 1: back

  int32_t GetPage() const { return page_; }
  int32_t GetAction() const { return action_; }
  TwoDee::UI::Button* GetPageButton(int32_t page) const {
    return page >= 0 && page < kPageCount ? pages_[page] : nullptr;
  }
  TwoDee::UI::Button* GetBackHotspot() const { return back_; }
  TwoDee::UI::Button* GetLeftHotspot() const { return left_; }
  TwoDee::UI::Button* GetRightHotspot() const { return right_; }

 protected:
  ~HowToPlayMenuTask() override = default;

 private:
  TwoDee::UI::Button* MakeHotspot(float x, float y, const char* sprite,
                                  void (HowToPlayMenuTask::*handler)(const TwoDee::UI::ControlEventArgs&));
  void OnBackClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnLeftClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnRightClicked(const TwoDee::UI::ControlEventArgs& args);
  void TurnPage(int32_t delta);

  TwoDee::UI::Button* pages_[kPageCount] = {};
  TwoDee::UI::Button* back_ = nullptr;
  TwoDee::UI::Button* left_ = nullptr;
  TwoDee::UI::Button* right_ = nullptr;
  int32_t action_ = 0;
  uint8_t fadedOut_ = 0;
  int32_t page_ = 0;
};

}  // namespace UI

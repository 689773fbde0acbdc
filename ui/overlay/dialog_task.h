#pragma once
// UI::Dialog ("UI::Dialog"): the dialogue choices of the classic game as a
// list of up to six lines at the bottom left of the screen, over a dark
// band, with a bullet beside the focused line and scroll arrows when the
// engine has more lines than fit. Choosing a line or an arrow (or stepping
// past the first or last line with the pad) clicks the engine's own verb
// slot through the command ring, so the engine runs its dialogue; the list
// keeps no dialogue state. Its controls live in the overlay's control tree.
//
// A Start that fails (no "Icons" bundle or no font) builds nothing, and the
// list then stays hidden: Update, Stop and the handlers do nothing.
// Main thread only.

#include <cstdint>
#include <string>

#include "game/tasks/ui_task_interfaces.h"
#include "runtime/resource_handle.h"
#include "twodee/text/text_layout.h"
#include "twodee/ui/button.h"

namespace UI {

class VraskOverlay;

class Dialog : public DialogTask {
 public:
  static constexpr int kLines = 6;
  static constexpr float kPulseSeconds = 1.5f;
  static constexpr float kLineSpacing = 1.3f;
  static constexpr float kBulletSize = 28.0f;
  static constexpr float kArrowWidth = 21.0f, kArrowHeight = 33.0f;

  // The overlay gives the control tree, its host and the input controller's host; null builds nothing.
  explicit Dialog(VraskOverlay* overlay);

  int32_t Start() override;  // 1 when the "Icons" bundle or the font is missing
  const char* GetMissingData() override { return missing_.c_str(); }
  int32_t Update(uint32_t ms) override;
  void Stop() override;
  bool IsShowing() override;

  TwoDee::UI::Button* GetChoiceButton(int i) const { return choiceButtons_[i]; }
  TwoDee::UI::Button* GetUpArrow() const { return upArrow_; }
  TwoDee::UI::Button* GetDownArrow() const { return downArrow_; }
  TwoDee::UI::Button* GetBullet() const { return bullet_; }
  TwoDee::UI::Button* GetBackground() const { return background_; }
  TwoDee::UI::Control* GetRoot() const { return root_; }
  int32_t GetSelectedIndex() const { return selectedIndex_; }

 protected:
  ~Dialog() override;

 private:
  bool ChooseFont();
  void ResetTextStyle();
  int32_t GetFocusedChoice() const;
  void OnDisplayChanged();
  static void DisplayChanged(void* dialog);
  void OnChoiceClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnArrowClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnControlFocusChanged(const TwoDee::UI::ControlEventArgs& args);
  void OnPadInput(TwoDee::UI::PadEventArgs& args);

  VraskOverlay* overlay_;
  TwoDee::UI::Control* root_ = nullptr;  // owned by the control tree
  TwoDee::UI::Button* choiceButtons_[kLines] = {};
  TwoDee::UI::Button* upArrow_ = nullptr;
  TwoDee::UI::Button* downArrow_ = nullptr;
  TwoDee::UI::Button* background_ = nullptr;
  int32_t scrollUpSlot_ = 0;
  int32_t scrollDownSlot_ = 0;
  TwoDee::UI::Button* bullet_ = nullptr;
  qon::ResourceHandle font_;
  qon::ResourceHandle iconsBundle_;
  std::string missing_;  // the data file a failed Start lacked
  TwoDee::Text::TextLayout textStyle_;
  bool showing_ = false;
  float pulseClock_ = 0.0f;
  int32_t selectedIndex_ = -1;
  void* displayHandler_ = nullptr;
};

}  // namespace UI

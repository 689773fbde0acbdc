#pragma once
// UI::SaveLoadMenuTask ("Save Load Menu"): the green text terminal on which the
// player saves the running game into a slot or loads one. Three rows show
// three of the slots 0-10 and scroll; the save mode starts at slot 1 (the
// autosave slot 0 is never written from here), the load mode at slot 0.
//
// The slots, saving and loading are the save manager's (SaveManager::Get):
// the menu reads the slots under its save lock and writes nothing there. A
// save leaves the menu open; the save manager asks about overwriting, saves,
// and the shell refreshes the rows through RefreshSlots once the slot file is
// written. A load (after a question while a game runs) fades the menu out,
// makes the slot current and queues the load; a damaged slot is not loaded:
// the menu says it is damaged and stays. Main thread only.

#include <cstdint>
#include <functional>

#include "game/tasks/ui_task_interfaces.h"
#include "runtime/fixed_string.h"
#include "runtime/resource_handle.h"
#include "ui/menus/button_container.h"
#include "ui/menus/menu_task.h"

namespace saves {
struct SaveSlotInfo;
}

namespace TwoDee::UI {
class Button;
}

namespace UI {

class SaveLoadMenuTask : public MenuTask, public SlotListMenu {
 public:
  static constexpr const char* kName = "Save Load Menu";
  enum Mode : int32_t { kSave = 0, kLoad = 1 };
  enum Action : int32_t { kNone = 0, kSlotChosen = 1, kBack = 2 };
  static constexpr int32_t kRowCount = 3;
  static constexpr int32_t kLastSlot = 10;
  static constexpr int32_t kLastTopSlot = kLastSlot - kRowCount + 1;  // 8

  // One row's six texts: each line has a left and a right one.
  enum RowText : int32_t { kNameLeft = 0, kPercentLeft, kPlayTimeLeft, kDateRight, kPercentRight, kPlayTimeRight };
  struct SlotRow {
    ButtonContainer container;
    TwoDee::UI::Button* texts[6] = {};  // by RowText
    int32_t slot = 0;
    uint8_t inUse = 0;
    uint8_t damaged = 0;  // its file was refused: chosen for a load, the menu says so
  };

  // The texts of one row as the slot shows them; the same strings the row's
  // buttons get. Keys are looked up through MenuTask::Translate.
  struct RowTexts {
    qon::FixedString<100> texts[6];
  };
  // How wide a text is drawn in a row, in the row's units (a row is 850).
  using TextWidth = std::function<float(const char*)>;
  // The room line is cut only where it would run into the date; with an
  // empty `width` nothing is measured and nothing cut.
  static void FormatRow(int32_t slot, const saves::SaveSlotInfo& info, bool damaged, const TextWidth& width,
                        RowTexts* out);
  // The rows' own measure: their font in the menu's 1920 x 1080 units; empty
  // while the font cannot be had.
  static TextWidth MeasureSlotText();
  static constexpr float kRowWidth = 850.0f;

  SaveLoadMenuTask(TwoDee::UI::Context* context, int32_t mode);

  // --- Task ---
  int32_t Update(uint32_t ms) override;
  int32_t Activate() override;
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return fadedOut_ != 0 && action_ == kBack; }

  // --- Menu ---
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  // --- SlotListMenu ---
  void RefreshSlots() override { Refresh(); }

  void Refresh();     // the rows from the top slot, the arrows' highlights
  void ScrollUp();    // nothing at the first selectable slot
  void ScrollDown();  // nothing at the last top slot
  void ChooseRow(int32_t row);  // as a click on that row
  void OnBackClicked();
  // The load question's answers, on the menu found on the menu stack by name.
  static void ConfirmLoad();
  static void CancelLoad();

  int32_t GetMode() const { return mode_; }
  int32_t GetAction() const { return action_; }
  int32_t GetTopSlot() const { return topSlot_; }
  int32_t GetFirstSlot() const { return firstSlot_; }
  int32_t GetPendingSlot() const { return pendingSlot_; }
  bool IsFadedOut() const { return fadedOut_ != 0; }
  const SlotRow& GetRow(int32_t i) const { return rows_[i]; }
  TwoDee::UI::Button* GetBackButton() const { return back_.GetBackground(); }
  TwoDee::UI::Button* GetUpArrow() const { return upArrow_.GetBackground(); }
  TwoDee::UI::Button* GetDownArrow() const { return downArrow_.GetBackground(); }
  TwoDee::UI::Button* GetTitle() const { return title_; }

 protected:
  ~SaveLoadMenuTask() override;

 private:
  void InitContainer(ButtonContainer* container);
  void BuildArrow(ButtonContainer* container, const char* image, const char* disabledImage, float x, float y,
                  bool up);
  void FillSlotRow(SlotRow* row, int32_t slot);
  void OnRowClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnBackButtonClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnUpClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnDownClicked(const TwoDee::UI::ControlEventArgs& args);
  void PerformChosenSlot();
  void LeaveWithoutSound();
  static SaveLoadMenuTask* FindOnMenuStack();

  TwoDee::UI::Button* background_ = nullptr;
  TwoDee::UI::Button* line_ = nullptr;
  TwoDee::UI::Button* caret_ = nullptr;
  TwoDee::UI::Button* title_ = nullptr;
  ButtonContainer back_;
  ButtonContainer upArrow_;
  ButtonContainer downArrow_;
  SlotRow rows_[kRowCount];
  int32_t mode_;
  int32_t action_ = kNone;
  uint8_t fadedOut_ = 0;
  int32_t firstSlot_;
  int32_t topSlot_;
  int32_t pendingSlot_ = -1;
  // The slot chosen waits for the question about unsaved play.
  bool asking_ = false;
  qon::ResourceHandle autosaveSheet_;  // held while the menu lives; nothing is drawn from it
};

}  // namespace UI

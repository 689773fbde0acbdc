#pragma once
// UI::ZindleSaveLoadMenuTask ("Zindle Save Load Menu"): saves the running
// earlier game into one of its slots or loads one, drawn as an old disk
// operating system's text screen: each of four lines shows a slot as a drive,
// a prompt and a file name with the save date under it; the focused line is
// a pale-yellow bar with dark text, and two arrows scroll the slots.
//
// Slot 0 is the earlier game's autosave (drive "MENU_AUTOSAVE", file
// "AUTO.SAV"): it can be loaded, never saved over; slots 1-10 are drives a-j
// with files "SAVEGAME._A_" to "SAVEGAME._J_". A save goes through the save
// manager's overwrite question and the menu stays open; a load (after a
// question while the game runs) fades out, hands the slot to the save
// manager, starts the earlier game when it is not running and closes the
// Zindle menu below too. A damaged slot is not loaded: the menu says it is
// damaged and stays.
//
// Made by the Zindle menu on its own UI context. Main thread only: the save
// manager's refresh (OnSlotsChanged) comes through its main-thread queue.

#include <cstdint>
#include <string>

#include "runtime/resource_handle.h"
#include "ui/menus/button_container.h"
#include "ui/menus/menu_task.h"

namespace UI {

class ZindleSaveLoadMenuTask : public MenuTask, public ::SlotListMenu {
 public:
  static constexpr const char* kName = "Zindle Save Load Menu";
  enum Mode : int32_t { kSaveMode = 0, kLoadMode = 1 };
  enum State : int32_t { kIdle = 0, kBusy = 1, kLeaving = 2 };
  static constexpr int32_t kRowCount = 4;
  static constexpr int32_t kLastFirstSlot = 7;  // slots 7-10 on the last screen
  static constexpr MenuTask::FontSpec kTitleFont{6, 80, 0, 1};
  static constexpr MenuTask::FontSpec kBackFont{6, 48, 0, 1};
  static constexpr MenuTask::FontSpec kLineFont{6, 40, 0, 1};

  ZindleSaveLoadMenuTask(TwoDee::UI::Context* parentContext, int32_t mode);

  // The texts of one slot's line. drive: the localized autosave name or the
  // slot's letter; file: the localized file name. Longer texts are kept
  // whole until the label is cut to 19 characters and "...".
  struct SlotLine {
    std::string label;
    std::string date;
  };
  // A damaged slot (its file was refused) shows "0xDEADC0DE" for its file and
  // 99 in every date field, as the classic game's save menu shows one.
  static SlotLine FormatSlotLine(int32_t slot, bool inUse, int64_t saveTime, bool damaged = false);

  // --- Task ---
  int32_t Update(uint32_t ms) override;
  int32_t Activate() override;
  int32_t Start() override;
  void Stop() override;
  bool IsFinished() override { return finished_ != 0 && (state_ == kIdle || state_ == kLeaving); }

  // --- Menu ---
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;

  // --- SlotListMenu ---
  void RefreshSlots() override;  // the slot files changed: list them again

  void ScrollUp();
  void ScrollDown();
  void ChooseRow(int32_t row);  // as a click on that line
  void Back();                  // as a click on back
  static void OnLoadConfirmed();
  static void OnLoadCancelled();

  int32_t GetMode() const { return mode_; }
  int32_t GetState() const { return state_; }
  int32_t GetFirstVisibleSlot() const { return firstVisible_; }
  int32_t GetPendingSlot() const { return pending_; }
  int32_t GetRowSlot(int32_t row) const { return rowSlot_[row]; }
  bool IsRowInUse(int32_t row) const { return rowInUse_[row] != 0; }
  bool IsRowDamaged(int32_t row) const { return rowDamaged_[row] != 0; }
  const ButtonContainer& GetRow(int32_t row) const { return rows_[row]; }
  TwoDee::UI::Button* GetRowButton(int32_t row) const { return rows_[row].GetBackground(); }
  TwoDee::UI::Button* GetRowLabel(int32_t row) const { return label_[row]; }
  TwoDee::UI::Button* GetRowDate(int32_t row) const { return date_[row]; }
  TwoDee::UI::Button* GetUpArrow() const { return up_.GetBackground(); }
  TwoDee::UI::Button* GetDownArrow() const { return down_.GetBackground(); }
  TwoDee::UI::Button* GetBackButton() const { return back_.GetBackground(); }
  TwoDee::UI::Button* GetTitle() const { return title_; }
  bool HasAutosaveBundle() const { return !autosave_.IsNull(); }

 protected:
  ~ZindleSaveLoadMenuTask() override;

 private:
  TwoDee::UI::Button* MakeText(TwoDee::UI::Control* parent, float x, float y, const MenuTask::FontSpec& font,
                               const char* textKey, bool rightAlign, float width);
  void InitContainer(ButtonContainer* container);
  void BuildArrow(ButtonContainer* container, const char* image, const char* disabledImage, float x, float y,
                  void (ZindleSaveLoadMenuTask::*handler)(const TwoDee::UI::ControlEventArgs&));
  void OnScrollUp(const TwoDee::UI::ControlEventArgs& args);
  void OnScrollDown(const TwoDee::UI::ControlEventArgs& args);
  void OnBackClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnSlotClicked(const TwoDee::UI::ControlEventArgs& args);
  void Confirm();
  void Leave();
  static ZindleSaveLoadMenuTask* FindOpen();

  TwoDee::UI::Button* background_ = nullptr;
  TwoDee::UI::Button* dottedLine_ = nullptr;
  TwoDee::UI::Button* topCaret_ = nullptr;
  TwoDee::UI::Button* title_ = nullptr;
  ButtonContainer back_, up_, down_;
  ButtonContainer rows_[kRowCount];
  TwoDee::UI::Button* label_[kRowCount] = {};
  TwoDee::UI::Button* date_[kRowCount] = {};
  int32_t rowSlot_[kRowCount] = {};
  uint8_t rowInUse_[kRowCount] = {};
  uint8_t rowDamaged_[kRowCount] = {};
  int32_t mode_;
  int32_t state_ = kIdle;
  uint8_t finished_ = 0;
  int32_t lowestFirst_;
  int32_t firstVisible_;
  int32_t pending_ = -1;
  // The slot chosen waits for the question about unsaved play.
  bool asking_ = false;
  qon::ResourceHandle autosave_;
};

}  // namespace UI

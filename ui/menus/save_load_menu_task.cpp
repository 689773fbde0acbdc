/*
 * Shows the save manager's slots as three rows of a scrolling window and turns a chosen row into a
 * save request or a queued load. Refresh copies the slots from topSlot_ on into the rows, and a
 * choice works on what was copied there. It goes through ChooseRow to PerformChosenSlot: a save is
 * handed over at once, while a load first fades the menu out and is queued in OnFadeOutDone.
 * action_, pendingSlot_ and asking_ carry a choice across the question box and the fades, so the
 * order in which they change matters.
 */
#include "ui/menus/save_load_menu_task.h"

#include <cmath>
#include <ctime>
#include <string>

#include "game/saves/save_manager.h"
#include "game/saves/save_records.h"
#include "game/screen/game_task.h"
#include "game/tasks/task_stack.h"
#include "runtime/critical_section.h"
#include "runtime/format.h"
#include "scene/index.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/navigation.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/text_cut.h"

// Contents: row texts / life / building the screen / rows and scrolling /
// choices / frame.

namespace UI {
namespace {

const MenuTask::FontSpec kTitleFont{6, 80, 0, 1};
const MenuTask::FontSpec kBackFont{6, 48, 0, 1};
const MenuTask::FontSpec kSlotFont{6, 40, 0, 1};
constexpr int32_t kMargin = 15;
constexpr float kFirstRowY = 230.0f, kRowStep = 160.0f;
constexpr int32_t kDamagedField = 99;      // every date and time field of a damaged slot
// Play times and percentages past these come only from damaged files; they
// are shown at these values rather than overflowing the integer fields.
constexpr double kLongestPlaySeconds = 3600.0 * 999999.0;
constexpr double kLargestPercent = 999999.0;

ShellAudio* Audio() { return GetMenuEnvironment().GetAudio(); }
const char* kSelectSound = "UI_Highlight_LoadGame_Select";

TaskStack* MenuStack() { return GetMenuEnvironment().GetMenuStack(); }

// A game counts as running while its task is on the menu stack, found by name; with no stack the
// answer is no.
bool IsGameRunning() {
  const TaskStack* menus = MenuStack();
  return menus != nullptr && menus->HasTaskNamed("VraskGameTask");
}

// The room line as wide as the row leaves it beside the date and a blank:
// whole when it fits, else the longest start of it that fits with "...",
// blanks before the dots dropped. Cut by drawn width, never by a count of
// characters: the slot names and room names of the languages differ too much
// in length for one count to fit them all.
void CutToRoom(qon::FixedString<100>* line, const char* date, const SaveLoadMenuTask::TextWidth& width) {
  if (!width) return;
  // With 20 units a character and a date of 16 characters this leaves 850 - 320 - 20 = 510 units,
  // enough for 25 characters. No blank is reserved when there is no date.
  const float room = SaveLoadMenuTask::kRowWidth - width(date) - (date[0] != 0 ? width(" ") : 0.0f);
  *line = CutWithDots(line->CStr(), [&](const std::string& text) { return width(text.c_str()) <= room; }).c_str();
}

// A finite value in [0, most]; NaN is 0.
double Bounded(double value, double most) {
  // Written as a negated comparison because every comparison with NaN is false: NaN and negative
  // values both end up here.
  if (!(value > 0.0)) return 0.0;
  return value < most ? value : most;
}

}  // namespace

// --- Row texts ---

void SaveLoadMenuTask::FormatRow(int32_t slot, const saves::SaveSlotInfo& info, bool damaged, const TextWidth& width,
                                 RowTexts* out) {
  // An empty slot returns early with only its name line set, so the other five texts must be blank
  // by then.
  for (qon::FixedString<100>& text : out->texts) text.Clear();
  qon::FixedString<50> name;
  if (slot == 0) {
    name = Translate("MENU_AUTOSAVE");
  } else {
    // Slots 1 to 10 become the letters a to j: 96 + 1 is 'a' and 96 + 10 is 'j'.
    const char letter[2] = {static_cast<char>(96 + slot), 0};
    name = letter;
  }
  // A damaged slot may have valid at 0 as well, so it is let through here to get its own texts
  // instead of reading as empty.
  if (info.valid == 0 && !damaged) {
    // The autosave's row too says it is empty: a bare prompt reads as a row
    // still loading.
    qon::FixedString<50> empty;
    qon::Format(empty, "{0}:\\> [{1}]", name, Translate("MENU_EMPTY"));
    out->texts[kNameLeft] = empty;
    return;
  }

  qon::FixedString<100> room;
  if (damaged) {
    room = "0xDEADC0DE";
  } else {
    qon::FixedString<100> key;
    qon::Format(key, "ROOM_NAME_{0}", static_cast<uint32_t>(info.room));
    room = Translate(key.CStr());
  }
  qon::Format(out->texts[kNameLeft], "{0}:\\> {1}", name, room);

  out->texts[kPercentLeft] = Translate("MENU_PERCENT_COMPLETE");
  // The 0.01 keeps a stored 0.57 (56.99999...) from showing as 56.
  const double percent = Bounded(static_cast<double>(info.percent) * 100.0 + 0.01, kLargestPercent);
  // The cast drops the fraction, and the value was bounded first because converting a double
  // beyond the int32_t range is undefined.
  qon::Format(out->texts[kPercentRight], "{0}%", static_cast<int32_t>(percent));

  // These values stay in place for a damaged slot, and also when localtime_r cannot convert the
  // time, giving 99/99/9999 99:99.
  int32_t month = kDamagedField, day = kDamagedField, year = 9999, hour = kDamagedField, minute = kDamagedField;
  if (!damaged) {
    const std::time_t when = static_cast<std::time_t>(info.saveTime);
    std::tm local{};
    if (localtime_r(&when, &local) != nullptr) {
      // tm_mon counts from 0 and tm_year from 1900.
      month = local.tm_mon + 1;
      day = local.tm_mday;
      year = local.tm_year + 1900;
      hour = local.tm_hour;
      minute = local.tm_min;
    }
  }
  qon::Format(out->texts[kDateRight], "{0:D2}/{1:D2}/{2:D4} {3:D2}:{4:D2}", month, day, year, hour, minute);
  // The cut has to wait until the date text exists, since the date's drawn width decides how much
  // room the name line has.
  CutToRoom(&out->texts[kNameLeft], out->texts[kDateRight].CStr(), width);

  out->texts[kPlayTimeLeft] = Translate("MENU_PLAY_TIME");
  int32_t hours = kDamagedField, minutes = kDamagedField, seconds = kDamagedField;
  if (!damaged) {
    // For 3725.9 seconds h is 1, m is floor(125.9 / 60) = 2 and the seconds are 5.9 cut to 5,
    // shown as 01:02:05. The two digits are a least width: 360000 seconds show as 100:00:00.
    const double t = Bounded(static_cast<double>(info.playSeconds), kLongestPlaySeconds);
    const double h = std::floor(t / 3600.0);
    const double m = std::floor((t - h * 3600.0) / 60.0);
    hours = static_cast<int32_t>(h);
    minutes = static_cast<int32_t>(m);
    seconds = static_cast<int32_t>(t - h * 3600.0 - m * 60.0);
  }
  qon::Format(out->texts[kPlayTimeRight], "{0:D2}:{1:D2}:{2:D2}", hours, minutes, seconds);
}

SaveLoadMenuTask::TextWidth SaveLoadMenuTask::MeasureSlotText() {
  qon::ResourceHandle font = FindFont(kSlotFont, 1.0f);
  if (TwoDee::GetReadyFont(font) == nullptr) return {};
  // The function keeps the handle and asks for the font on each call, so it holds no font pointer
  // that could go stale. If the font is no longer ready every width is 0, which fits the row, and
  // nothing is cut.
  return [font](const char* text) {
    const TwoDee::Text::SpriteFont* ready = TwoDee::GetReadyFont(font);
    return ready != nullptr ? ready->MeasureString(text).x : 0.0f;
  };
}

// --- Life ---

SaveLoadMenuTask::SaveLoadMenuTask(TwoDee::UI::Context* context, int32_t mode)
    : MenuTask(kName, "SaveLoadMenu", context, nullptr, true),
      mode_(mode == kLoad ? kLoad : kSave),
      firstSlot_(mode == kLoad ? 0 : 1),
      topSlot_(mode == kLoad ? 0 : 1) {}

SaveLoadMenuTask::~SaveLoadMenuTask() = default;

// Builds the controls, then fills them, then links them for the pad. background_ has to exist
// before the first InitContainer, which makes it the parent of each container.
int32_t SaveLoadMenuTask::Start() {
  if (const int32_t result = MenuTask::Start(); result != 0) return result;
  autosaveSheet_ = Index::Find("Autosave", true);
  AttachRoot(0.0f);
  const qon::ResourceHandle& bundle = GetBundle();

  background_ = MakeFullScreenBackground();

  line_ = MakeImageButton(bundle, background_, 494, 190, "dotted_line", nullptr);
  AddLayout(LayoutRecord::Of(line_));
  caret_ = MakeImageButton(bundle, background_, 683, 105, "top_carrot", nullptr);
  AddLayout(LayoutRecord::Of(caret_));

  BuildArrow(&upArrow_, "up_arrow_dark", "up_arrow_light", 1397, 271, true);
  BuildArrow(&downArrow_, "down_arrow_dark", "down_arrow_light", 1378, 598, false);

  title_ = MakeSlotText(bundle, background_, 758, 110, kTitleFont, mode_ == kSave ? "MENU_SAVE_GAME" : "MENU_LOAD_GAME",
                        false, -1.0f);
  AddLayout(LayoutRecord::CaptionOf(title_));

  InitContainer(&back_);
  back_.AddItem({MakeImageButton(bundle, back_.GetBackground(), 0, 0, "back_carrot_dark", "back_carrot_light"), false});
  back_.AddItem({MakeSlotText(bundle, back_.GetBackground(), 50, 10, kBackFont, "MENU_BACK", false, -1.0f), true});
  back_.GetBackground()->GetClickedEvent().Subscribe(this, &SaveLoadMenuTask::OnBackButtonClicked);
  AddLayouts(back_.Layout(529, 722, ButtonContainer::kTopLeft));

  for (int32_t i = 0; i < kRowCount; ++i) {
    SlotRow& row = rows_[i];
    InitContainer(&row.container);
    TwoDee::UI::Button* parent = row.container.GetBackground();
    // The index is a RowText: t % 3 is the line and t >= 3 the right column. kPercentRight, 4,
    // therefore lands on the second line at y 40, right-aligned. Reordering that enum would move
    // the texts.
    for (int32_t t = 0; t < 6; ++t) {
      const bool right = t >= 3;
      row.texts[t] = MakeSlotText(bundle, parent, 0, 40.0f * static_cast<float>(t % 3), kSlotFont, "", right, kRowWidth);
      row.container.AddItem({row.texts[t], true});
    }
    // The three rows share one handler, which tells them apart by the sender.
    parent->GetClickedEvent().Subscribe(this, &SaveLoadMenuTask::OnRowClicked);
    AddLayouts(row.container.Layout(490, kFirstRowY + kRowStep * static_cast<float>(i), ButtonContainer::kTopLeft));
  }

  for (ButtonContainer* container : {&upArrow_, &downArrow_, &back_, &rows_[0].container, &rows_[1].container,
                                     &rows_[2].container}) {
    AttachSlotHighlightSound(container->GetBackground());
  }

  // The rescan comes before Refresh, which copies the manager's slot info into the rows. Relayout
  // follows because the rows were laid out above with empty texts.
  if (SaveManager* saves = SaveManager::Get()) saves->RescanSlots();
  Refresh();
  Relayout();

  TwoDee::UI::Control* row1 = rows_[0].container.GetBackground();
  TwoDee::UI::Control* row2 = rows_[1].container.GetBackground();
  TwoDee::UI::Control* row3 = rows_[2].container.GetBackground();
  SetNavigation(back_.GetBackground(), {row3, nullptr, nullptr, nullptr});
  SetNavigation(upArrow_.GetBackground(), {nullptr, downArrow_.GetBackground(), row1, nullptr});
  SetNavigation(downArrow_.GetBackground(), {upArrow_.GetBackground(), nullptr, row3, nullptr});
  // Row 1 has no neighbour above and row 3 none below on purpose: Update handles those presses
  // itself, by scrolling or by moving the focus to the back button.
  SetNavigation(row1, {nullptr, row2, nullptr, nullptr});
  SetNavigation(row2, {row1, row3, nullptr, nullptr});
  SetNavigation(row3, {row2, nullptr, nullptr, nullptr});
  SetDefaultFocus(row1);
  return 0;
}

// Clears the button pointers along with the containers. FillSlotRow and Refresh test theirs for
// null, so a refresh that arrives afterwards skips them.
void SaveLoadMenuTask::Stop() {
  background_ = line_ = caret_ = title_ = nullptr;
  upArrow_.Destroy();
  downArrow_.Destroy();
  back_.Destroy();
  for (SlotRow& row : rows_) {
    row.container.Destroy();
    for (TwoDee::UI::Button*& text : row.texts) text = nullptr;
  }
  MenuTask::Stop();
}

// --- Building the screen ---

void SaveLoadMenuTask::InitContainer(ButtonContainer* container) {
  container->Init(background_, MenuColours::kSlotGreen, MenuColours::kSlotGreen, MenuColours::kSlotGrey, kMargin);
}

// The unfocused arrow is light; the focused one dark on green.
void SaveLoadMenuTask::BuildArrow(ButtonContainer* container, const char* image, const char* disabledImage, float x,
                                  float y, bool up) {
  InitContainer(container);
  container->AddItem({MakeImageButton(GetBundle(), container->GetBackground(), 0, 0, image, disabledImage), false});
  if (up) {
    container->GetBackground()->GetClickedEvent().Subscribe(this, &SaveLoadMenuTask::OnUpClicked);
  } else {
    container->GetBackground()->GetClickedEvent().Subscribe(this, &SaveLoadMenuTask::OnDownClicked);
  }
  AddLayouts(container->Layout(x, y, ButtonContainer::kTopLeft));
}

// --- Rows and scrolling ---

void SaveLoadMenuTask::FillSlotRow(SlotRow* row, int32_t slot) {
  saves::SaveSlotInfo info;
  bool damaged = false;
  if (SaveManager* saves = SaveManager::Get()) {
    // The lock covers only the copy of the slot's info and the damage test; the formatting below
    // works on the copy.
    qon::ScopedLock hold(saves->GetSaveLock());
    info = saves->GetSlot(slot).info;
    // A slot is damaged in two ways: the manager marks it so, or its record is valid but names the
    // room kept for damaged saves.
    damaged = saves->IsSlotDamaged(slot) || (info.valid != 0 && info.room == saves::kDamagedRoom);
  }
  RowTexts texts;
  // The font is asked for anew on each fill. A line filled before the font is ready stays uncut
  // until the next refresh.
  FormatRow(slot, info, damaged, MeasureSlotText(), &texts);
  row->slot = slot;
  // A damaged slot counts as in use even with valid at 0; otherwise ChooseRow would treat it as
  // empty and never reach the box about the damage.
  row->inUse = info.valid != 0 || damaged ? 1 : 0;
  row->damaged = damaged ? 1 : 0;
  for (int32_t t = 0; t < 6; ++t) {
    if (row->texts[t] != nullptr) row->texts[t]->SetText(texts.texts[t]);
  }
}

void SaveLoadMenuTask::Refresh() {
  for (int32_t i = 0; i < kRowCount; ++i) {
    SlotRow& row = rows_[i];
    FillSlotRow(&row, topSlot_ + i);
    TwoDee::UI::Button* background = row.container.GetBackground();
    // Only loading dims the empty rows, since there they cannot be chosen; in save mode an empty
    // slot is a normal choice.
    if (mode_ == kLoad && background != nullptr) {
      background->SetFocusedImageColor(row.inUse != 0 ? MenuColours::kSlotGreen : MenuColours::kHalfSlotGreen);
    }
  }
  if (TwoDee::UI::Button* up = upArrow_.GetBackground()) {
    up->SetFocusedImageColor(topSlot_ <= firstSlot_ ? MenuColours::kHalfSlotGreen : MenuColours::kSlotGreen);
  }
  if (TwoDee::UI::Button* down = downArrow_.GetBackground()) {
    // At top slot 8 the rows show 8, 9 and 10, so there is nothing further down and the arrow is
    // dimmed.
    down->SetFocusedImageColor(topSlot_ >= kLastTopSlot ? MenuColours::kHalfSlotGreen : MenuColours::kSlotGreen);
  }
}

void SaveLoadMenuTask::ScrollUp() {
  // The limit is slot 1 when saving and 0 when loading. Returning here also keeps the sound from
  // playing for a scroll that did nothing.
  if (topSlot_ <= firstSlot_) return;
  --topSlot_;
  Refresh();
  Audio()->PlaySfx(kSelectSound);
}

void SaveLoadMenuTask::ScrollDown() {
  if (topSlot_ >= kLastTopSlot) return;
  ++topSlot_;
  Refresh();
  Audio()->PlaySfx(kSelectSound);
}

void SaveLoadMenuTask::OnUpClicked(const TwoDee::UI::ControlEventArgs&) { ScrollUp(); }
void SaveLoadMenuTask::OnDownClicked(const TwoDee::UI::ControlEventArgs&) { ScrollDown(); }

// --- Choices ---

void SaveLoadMenuTask::OnRowClicked(const TwoDee::UI::ControlEventArgs& args) {
  for (int32_t i = 0; i < kRowCount; ++i) {
    if (args.sender == rows_[i].container.GetBackground()) {
      ChooseRow(i);
      return;
    }
  }
}

// The order of the tests matters: an empty slot is dropped before the sound, and a damaged one
// before pendingSlot_ is set, so neither leaves anything pending.
void SaveLoadMenuTask::ChooseRow(int32_t i) {
  if (i < 0 || i >= kRowCount) return;
  const SlotRow& row = rows_[i];
  if (mode_ == kLoad && row.inUse == 0) return;
  Audio()->PlaySfx(kSelectSound);
  if (mode_ == kLoad && row.damaged != 0) {
    // Its file was refused: loading it could only fail.
    MessageBoxTask::ShowStandard(kDamagedSaveText, 0.0f, 1, nullptr, nullptr, nullptr, 0);
    return;
  }
  // This is the slot number, not the row index: with topSlot_ at 5, row 2 gives slot 7.
  pendingSlot_ = row.slot;
  if (mode_ == kLoad && IsGameRunning()) {
    // Set before the box opens, so that a fade-in ending while the question is open does not clear
    // pendingSlot_.
    asking_ = true;
    MessageBoxTask::ShowStandard("MENU_SAVESLOT_LOAD_CONFIRM_LOSE_UNSAVED", 0.0f, 2, &SaveLoadMenuTask::ConfirmLoad,
                                 &SaveLoadMenuTask::CancelLoad, nullptr, 1);
    return;
  }
  PerformChosenSlot();
}

void SaveLoadMenuTask::PerformChosenSlot() {
  // While a choice or a leave is under way, a further choice is not performed.
  if (action_ != kNone) return;
  action_ = kSlotChosen;
  if (mode_ == kSave) {
    // The menu stays open: the save manager asks about a used slot, saves,
    // and the rows follow through RefreshSlots.
    if (SaveManager* saves = SaveManager::Get()) saves->RequestSave(pendingSlot_);
    // A save needs no fade, so the state is reset at once and another row can be chosen.
    pendingSlot_ = -1;
    action_ = kNone;
    return;
  }
  // A load goes on in OnFadeOutDone; input is off until then so that nothing else is chosen during
  // the fade.
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

SaveLoadMenuTask* SaveLoadMenuTask::FindOnMenuStack() {
  const TaskStack* menus = MenuStack();
  return menus != nullptr ? dynamic_cast<SaveLoadMenuTask*>(menus->FindByName(kName)) : nullptr;
}

// The box's answers are static functions that look the menu up again, so an answer that comes
// after the menu has left the stack does nothing.
void SaveLoadMenuTask::ConfirmLoad() {
  if (SaveLoadMenuTask* menu = FindOnMenuStack()) {
    menu->asking_ = false;
    menu->PerformChosenSlot();
  }
}

void SaveLoadMenuTask::CancelLoad() {
  if (SaveLoadMenuTask* menu = FindOnMenuStack()) {
    menu->asking_ = false;
    menu->pendingSlot_ = -1;
  }
}

void SaveLoadMenuTask::OnBackButtonClicked(const TwoDee::UI::ControlEventArgs&) { OnBackClicked(); }

void SaveLoadMenuTask::OnBackClicked() {
  // The sound plays in either case, but the menu leaves only when no choice is under way.
  if (action_ == kNone) LeaveWithoutSound();
  Audio()->PlaySfx(kSelectSound);
}

void SaveLoadMenuTask::LeaveWithoutSound() {
  // Together with fadedOut_ this makes IsFinished true once the fade ends.
  action_ = kBack;
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

// --- Fades and input ---

int32_t SaveLoadMenuTask::Activate() {
  // A fade-out in progress or an unfinished choice must not be undone by a fade-in.
  if (IsFadingOut() || action_ != kNone) return 0;
  fadedOut_ = 0;
  StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  return 0;
}

void SaveLoadMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  action_ = kNone;
  // A row chosen while the menu came back from the last box is asked about
  // now: the answer still needs it.
  if (!asking_) pendingSlot_ = -1;
  SetInputEnabled(true);
}

void SaveLoadMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  fadedOut_ = 1;
  // pendingSlot_ is -1 when nothing was chosen, as after back, which is below both first slots;
  // slot 0 passes only in load mode.
  if (pendingSlot_ < firstSlot_) return;
  if (SaveManager* saves = SaveManager::Get()) saves->QueueLoad(pendingSlot_);
  // Back to kNone, so IsFinished stays false after a load and Activate can fade the menu in again,
  // for example when the load was refused.
  action_ = kNone;
}

void SaveLoadMenuTask::SetInputEnabled(bool on) {
  for (ButtonContainer* container : {&upArrow_, &downArrow_, &back_, &rows_[0].container, &rows_[1].container,
                                     &rows_[2].container}) {
    if (TwoDee::UI::Button* background = container->GetBackground()) background->SetFocusable(on);
  }
  MenuTask::SetInputEnabled(on);
}

// --- Frame ---

int32_t SaveLoadMenuTask::Update(uint32_t ms) {
  if (IsInputEnabled()) {
    const uint32_t pressed = GetMenuEnvironment().GetPressedButtons();
    TwoDee::UI::Button* row1 = rows_[0].container.GetBackground();
    TwoDee::UI::Button* row3 = rows_[kRowCount - 1].container.GetBackground();
    // Tested before MenuTask::Update, on the focus as the last frame left it: the press that
    // brings the focus to an outer row does not scroll as well.
    if (TwoDee::UI::IsPadBitSet(pressed, TwoDee::UI::kPadUp) && row1 != nullptr && row1->IsFocused()) {
      ScrollUp();
    } else if (TwoDee::UI::IsPadBitSet(pressed, TwoDee::UI::kPadDown) && row3 != nullptr && row3->IsFocused()) {
      if (topSlot_ >= kLastTopSlot) {
        if (TwoDee::UI::Button* back = back_.GetBackground()) back->SetFocus(true);
      } else {
        ScrollDown();
      }
    }
  }
  if (const int32_t result = MenuTask::Update(ms); result != 0) return result;
  // Both conditions are read after the base update, so a choice already under way is not replaced
  // by a leave.
  if (IsInputEnabled() && IsBackPressed() && action_ == kNone) LeaveWithoutSound();
  return 0;
}

}  // namespace UI

/*
 * Drives the menu from a window of four consecutive slots. RefreshSlots copies the save manager's
 * view of them into per-row fields and texts, and the choosing code reads those fields, not the
 * manager. A choice runs from OnSlotClicked through ChooseRow to Confirm, with the slot held in
 * pending_. Saving finishes inside Confirm, while loading finishes in OnFadeOutDone, once the
 * screen has faded out. The values of state_, pending_ and finished_ together tell that last step
 * whether the player chose a slot or went back, and tell IsFinished when the menu may close.
 */
#include "ui/menus/zindle_save_load_menu_task.h"

#include <cstdio>
#include <ctime>

#include "game/saves/save_manager_host.h"
#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_audio.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_stack.h"
#include "scene/index.h"
#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "twodee/ui/control.h"
#include "twodee/ui/navigation.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/text_cut.h"
#include "ui/menus/zindle_menu_task.h"

namespace UI {
namespace {

constexpr int32_t kMargin = 15;
constexpr float kLineWidth = 610.0f;
// Tops of the four rows: 311, 416, 521 and 626.
constexpr float kFirstLineY = 311.0f, kLineStep = 105.0f;
constexpr size_t kLabelLimit = 22;   // characters: a longer label shows its first 19 and "..."
// The longest drive, file and label texts kept: localized texts beyond them are cut.
constexpr size_t kDriveLimit = 49, kTextLimit = 99;
constexpr const char* kSelectSound = "UI_Highlight_LoadGame_Select";
constexpr const char* kDamagedFile = "0xDEADC0DE";
constexpr const char* kDamagedDate = "99/99/9999 99:99";

GameTaskHost* Host() { return GetMenuEnvironment().host; }

SaveManagerService* Saves() {
  GameTaskHost* host = Host();
  return host != nullptr ? host->GetSaveManager() : nullptr;
}

// With no host the game counts as not running, so a load skips the question.
bool IsGameRunning() {
  GameTaskHost* host = Host();
  return host != nullptr && host->IsZindleGameActive();
}

void PlaySelect() { GetMenuEnvironment().GetAudio()->PlaySfx(kSelectSound); }

TaskStack* MenuStack() {
  const GameTask* root = GetMenuEnvironment().root;
  return root != nullptr ? root->GetMenuStack() : nullptr;
}

// The limit counts bytes, unlike kLabelLimit, which counts characters. A null text becomes an
// empty string.
std::string Capped(const char* text, size_t limit) {
  std::string kept(text != nullptr ? text : "");
  if (kept.size() > limit) kept.resize(limit);
  return kept;
}

// Month first, as the earlier game's own screens show dates.
std::string FormatDate(int64_t saveTime) {
  const auto seconds = static_cast<time_t>(saveTime);
  std::tm local{};
  // A time that cannot be converted gives an empty date, and the line then shows only its label.
  if (localtime_r(&seconds, &local) == nullptr) return std::string();
  char text[48];
  // tm_mon counts from 0 and tm_year from 1900, hence the corrections: 1700000000 in UTC gives
  // "11/14/2023 22:13".
  std::snprintf(text, sizeof(text), "%02d/%02d/%04d %02d:%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, local.tm_hour, local.tm_min);
  return text;
}

}  // namespace

// Any mode other than kLoadMode becomes kSaveMode. The last two initializers read members set
// before them, so mode_, lowestFirst_ and firstVisible_ must stay declared in this order in the
// class.
ZindleSaveLoadMenuTask::ZindleSaveLoadMenuTask(TwoDee::UI::Context* parentContext, int32_t mode)
    : MenuTask(kName, "ZindleSaveLoadMenu", parentContext, nullptr, true),
      mode_(mode == kLoadMode ? kLoadMode : kSaveMode),
      lowestFirst_(mode_ == kLoadMode ? 0 : 1),
      firstVisible_(lowestFirst_) {}

ZindleSaveLoadMenuTask::~ZindleSaveLoadMenuTask() = default;

// --- The lines' texts ---

ZindleSaveLoadMenuTask::SlotLine ZindleSaveLoadMenuTask::FormatSlotLine(int32_t slot, bool inUse, int64_t saveTime,
                                                                         bool damaged) {
  // The letter is counted from slot 1: slot 3 gives 'a' + 2, drive "c".
  const std::string drive =
      slot == 0 ? Capped(Translate("MENU_AUTOSAVE"), kDriveLimit) : std::string(1, static_cast<char>('a' + slot - 1));
  SlotLine line;
  // Damaged counts on its own here, so a slot that is damaged but not reported in use still shows
  // the damaged texts instead of the empty form.
  if (inUse || damaged) {
    // The file name is itself a translation key: slot 3 looks up "SAVEGAME._C_".
    const std::string key = slot == 0 ? std::string("AUTO.SAV")
                                      : std::string("SAVEGAME._") + static_cast<char>('A' + slot - 1) + "_";
    const std::string file = damaged ? std::string(kDamagedFile) : Capped(Translate(key.c_str()), kTextLimit);
    line.label = Capped((drive + ":\\> " + file).c_str(), kTextLimit);
    // The drive prefix counts too: "b:\> " takes 5 characters, so a 17-character file name just
    // fits in 22, while one of 18 keeps its first 14 and gets the dots.
    line.label = CutWithDots(line.label, [](const std::string& text) { return CharacterCount(text) <= kLabelLimit; });
    line.date = damaged ? std::string(kDamagedDate) : FormatDate(saveTime);
  } else if (slot == 0) {
    line.label = drive + ":\\>";
  } else {
    // Only the byte cap applies to empty lines, not the 22-character cut. With a 300-letter text
    // the 6 bytes of "e:\> [" leave room for 93 letters, and the closing bracket falls away.
    line.label = Capped((drive + ":\\> [" + Capped(Translate("MENU_EMPTY"), kTextLimit) + "]").c_str(), kTextLimit);
  }
  return line;
}

// --- Start and stop ---

TwoDee::UI::Button* ZindleSaveLoadMenuTask::MakeText(TwoDee::UI::Control* parent, float x, float y,
                                                     const MenuTask::FontSpec& font, const char* textKey,
                                                     bool rightAlign, float width) {
  TwoDee::UI::Button* text = MakeSlotText(GetBundle(), parent, x, y, font, textKey, rightAlign, width);
  text->SetTextColor(ZindleColours::kPaleYellow);
  return text;
}

void ZindleSaveLoadMenuTask::InitContainer(ButtonContainer* container) {
  // The container is built under background_, so Start must create that before any arrow, row or
  // back button.
  container->Init(background_, ZindleColours::kPaleYellow, ZindleColours::kPaleYellow, ZindleColours::kDarkGrey,
                  kMargin);
  AttachSlotHighlightSound(container->GetBackground());
}

void ZindleSaveLoadMenuTask::BuildArrow(ButtonContainer* container, const char* image, const char* disabledImage,
                                        float x, float y,
                                        void (ZindleSaveLoadMenuTask::*handler)(const TwoDee::UI::ControlEventArgs&)) {
  InitContainer(container);
  container->AddItem({MakeImageButton(GetBundle(), container->GetBackground(), 0.0f, 0.0f, image, disabledImage), false});
  // The click is taken from the container's background, the same button that holds the focus
  // links, not from the picture inside it.
  container->GetBackground()->GetClickedEvent().Subscribe(this, handler);
  AddLayouts(container->Layout(x, y, ButtonContainer::kTopLeft));
}

int32_t ZindleSaveLoadMenuTask::Start() {
  if (const int32_t result = MenuTask::Start(); result != 0) return result;
  autosave_ = Index::Find("Autosave", true);
  AttachRoot(0.0f);

  background_ = MakeFullScreenBackground();

  dottedLine_ = MakeImageButton(GetBundle(), background_, 590.0f, 271.0f, "dotted_line", nullptr);
  AddLayout(LayoutRecord::Of(dottedLine_));
  topCaret_ = MakeImageButton(GetBundle(), background_, 645.0f, 190.0f, "top_carrot", nullptr);
  AddLayout(LayoutRecord::Of(topCaret_));

  BuildArrow(&up_, "up_arrow_dark", "up_arrow_light", 1226.0f, 332.0f, &ZindleSaveLoadMenuTask::OnScrollUp);
  BuildArrow(&down_, "down_arrow_dark", "down_arrow_light", 1212.0f, 614.0f, &ZindleSaveLoadMenuTask::OnScrollDown);

  title_ = MakeText(background_, 708.0f, 181.0f, kTitleFont, mode_ == kSaveMode ? "MENU_SAVE_GAME" : "MENU_LOAD_GAME",
                    false, -1.0f);
  AddLayout(LayoutRecord::CaptionOf(title_));

  InitContainer(&back_);
  TwoDee::UI::Button* backOwner = back_.GetBackground();
  back_.AddItem({MakeImageButton(GetBundle(), backOwner, 0.0f, 0.0f, "back_carrot_dark", "back_carrot_light"), false});
  back_.AddItem({MakeText(backOwner, 50.0f, 10.0f, kBackFont, "MENU_BACK", false, -1.0f), true});
  backOwner->GetClickedEvent().Subscribe(this, &ZindleSaveLoadMenuTask::OnBackClicked);
  AddLayouts(back_.Layout(645.0f, 737.0f, ButtonContainer::kTopLeft));

  // Label and date share one row and one width, the date 40 lower and right-aligned. Both start
  // empty, and RefreshSlots fills them below.
  for (int32_t i = 0; i < kRowCount; ++i) {
    ButtonContainer& row = rows_[i];
    InitContainer(&row);
    TwoDee::UI::Button* owner = row.GetBackground();
    label_[i] = MakeText(owner, 0.0f, 0.0f, kLineFont, "", false, kLineWidth);
    date_[i] = MakeText(owner, 0.0f, 40.0f, kLineFont, "", true, kLineWidth);
    row.AddItem({label_[i], true});
    row.AddItem({date_[i], true});
    // All rows share one handler, which tells them apart by the event's sender.
    owner->GetClickedEvent().Subscribe(this, &ZindleSaveLoadMenuTask::OnSlotClicked);
    AddLayouts(row.Layout(601.0f, kFirstLineY + kLineStep * static_cast<float>(i), ButtonContainer::kTopLeft));
  }

  // The slots are requested before RefreshSlots asks for their state. Without a save manager the
  // lines are still filled, all as empty slots.
  if (SaveManagerService* saves = Saves()) saves->LoadAllZindleSlots(false);
  RefreshSlots();
  Relayout();

  const int32_t last = kRowCount - 1;
  SetNavigation(back_.GetBackground(), {rows_[last].GetBackground(), nullptr, nullptr, nullptr});
  SetNavigation(up_.GetBackground(), {nullptr, down_.GetBackground(), rows_[0].GetBackground(), nullptr});
  SetNavigation(down_.GetBackground(), {up_.GetBackground(), nullptr, rows_[last].GetBackground(), nullptr});
  // The first row gets no link up and the last none down: Update handles those presses by
  // scrolling, or by moving the focus to back.
  for (int32_t i = 0; i < kRowCount; ++i) {
    NavigationLinks links;
    links.up = i > 0 ? rows_[i - 1].GetBackground() : nullptr;
    links.down = i < last ? rows_[i + 1].GetBackground() : nullptr;
    SetNavigation(rows_[i].GetBackground(), links);
  }
  SetDefaultFocus(rows_[0].GetBackground());
  return 0;
}

void ZindleSaveLoadMenuTask::Stop() {
  for (ButtonContainer* container : {&back_, &up_, &down_}) container->Destroy();
  for (int32_t i = 0; i < kRowCount; ++i) {
    rows_[i].Destroy();
    // RefreshSlots tests these pointers for null, so clearing them keeps it from writing to texts
    // of destroyed rows.
    label_[i] = date_[i] = nullptr;
  }
  background_ = dottedLine_ = topCaret_ = title_ = nullptr;
  MenuTask::Stop();
}

// --- The lines ---

void ZindleSaveLoadMenuTask::RefreshSlots() {
  SaveManagerService* saves = Saves();
  for (int32_t i = 0; i < kRowCount; ++i) {
    const int32_t slot = firstVisible_ + i;
    // The row fields must change together with the texts, since ChooseRow acts on them. With
    // firstVisible_ at 7 the rows stand for slots 7, 8, 9 and 10.
    rowSlot_[i] = slot;
    int64_t saveTime = 0;
    const bool inUse = saves != nullptr && saves->GetZindleSlotState(slot, &saveTime);
    const bool damaged = saves != nullptr && saves->IsZindleSlotDamaged(slot);
    rowInUse_[i] = inUse ? 1 : 0;
    rowDamaged_[i] = damaged ? 1 : 0;
    const SlotLine line = FormatSlotLine(slot, inUse, saveTime, damaged);
    if (label_[i] != nullptr) label_[i]->SetText(line.label.c_str());
    if (date_[i] != nullptr) date_[i]->SetText(line.date.c_str());
    if (mode_ == kLoadMode && rows_[i].GetBackground() != nullptr) {
      rows_[i].GetBackground()->SetFocusedImageColor(inUse ? ZindleColours::kPaleYellow
                                                           : ZindleColours::kHalfPaleYellow);
    }
  }
  // A half-transparent bar on an arrow that cannot scroll further.
  if (TwoDee::UI::Button* up = up_.GetBackground()) {
    up->SetFocusedImageColor(firstVisible_ > lowestFirst_ ? ZindleColours::kPaleYellow : ZindleColours::kHalfPaleYellow);
  }
  if (TwoDee::UI::Button* down = down_.GetBackground()) {
    down->SetFocusedImageColor(firstVisible_ < kLastFirstSlot ? ZindleColours::kPaleYellow
                                                              : ZindleColours::kHalfPaleYellow);
  }
}

void ZindleSaveLoadMenuTask::ScrollUp() {
  // At the bound nothing is redrawn and no sound plays. In save mode the bound is 1, which keeps
  // the autosave out of the rows and so out of reach of a save.
  if (firstVisible_ <= lowestFirst_) return;
  --firstVisible_;
  RefreshSlots();
  PlaySelect();
}

void ZindleSaveLoadMenuTask::ScrollDown() {
  if (firstVisible_ >= kLastFirstSlot) return;
  ++firstVisible_;
  RefreshSlots();
  PlaySelect();
}

void ZindleSaveLoadMenuTask::OnScrollUp(const TwoDee::UI::ControlEventArgs&) { ScrollUp(); }
void ZindleSaveLoadMenuTask::OnScrollDown(const TwoDee::UI::ControlEventArgs&) { ScrollDown(); }

// --- Choices ---

void ZindleSaveLoadMenuTask::OnBackClicked(const TwoDee::UI::ControlEventArgs&) { Back(); }

void ZindleSaveLoadMenuTask::Back() {
  // Only an idle menu starts to leave, but the sound plays in any state.
  if (state_ == kIdle) Leave();
  PlaySelect();
}

void ZindleSaveLoadMenuTask::Leave() {
  // Leaves pending_ as it is: with nothing chosen it is -1, which OnFadeOutDone takes as going
  // back. IsFinished accepts kLeaving, so the state needs no reset after the fade.
  state_ = kLeaving;
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

void ZindleSaveLoadMenuTask::OnSlotClicked(const TwoDee::UI::ControlEventArgs& args) {
  for (int32_t i = 0; i < kRowCount; ++i) {
    // The null test matters because a row without a background would otherwise match a null
    // sender.
    if (args.sender != nullptr && args.sender == rows_[i].GetBackground()) ChooseRow(i);
  }
}

void ZindleSaveLoadMenuTask::ChooseRow(int32_t row) {
  if (row < 0 || row >= kRowCount) return;
  // An empty line returns before the sound. This test also precedes the damaged one, so the box
  // below appears only for a row reported as in use.
  if (mode_ == kLoadMode && rowInUse_[row] == 0) return;
  PlaySelect();
  if (mode_ == kLoadMode && rowDamaged_[row] != 0) {
    // Its file was refused: the earlier game is neither started nor loaded.
    MessageBoxTask::ShowStandard(kDamagedSaveText, 0.0f, 1, nullptr, nullptr, nullptr, 0);
    return;
  }
  // Set before the question opens, because the answer callbacks take no arguments and find the
  // slot here.
  pending_ = rowSlot_[row];
  if (mode_ == kLoadMode && IsGameRunning()) {
    // Keeps OnFadeInDone from clearing pending_ while the question is open.
    asking_ = true;
    MessageBoxTask::ShowStandard("MENU_SAVESLOT_LOAD_CONFIRM_LOSE_UNSAVED", 0.0f, 2,
                                 &ZindleSaveLoadMenuTask::OnLoadConfirmed, &ZindleSaveLoadMenuTask::OnLoadCancelled,
                                 nullptr, 1);
    return;
  }
  Confirm();
}

void ZindleSaveLoadMenuTask::Confirm() {
  // A second confirmation during a fade is dropped here.
  if (state_ != kIdle) return;
  // For a load this state lasts through the fade. IsFinished rejects kBusy, so the menu cannot
  // close before OnFadeOutDone has handed over the slot.
  state_ = kBusy;
  if (mode_ == kSaveMode) {
    if (SaveManagerService* saves = Saves()) saves->ConfirmOverwrite(pending_);
    pending_ = -1;
    state_ = kIdle;
    return;
  }
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

// Looks the menu up by name at the time of the answer, as the callbacks are static and hold no
// pointer to it. Gives null when the stack or the menu is gone, and the answer then does nothing.
ZindleSaveLoadMenuTask* ZindleSaveLoadMenuTask::FindOpen() {
  TaskStack* menus = MenuStack();
  return menus != nullptr ? dynamic_cast<ZindleSaveLoadMenuTask*>(menus->FindByName(kName)) : nullptr;
}

void ZindleSaveLoadMenuTask::OnLoadConfirmed() {
  if (ZindleSaveLoadMenuTask* menu = FindOpen()) {
    menu->asking_ = false;
    menu->Confirm();
  }
}

void ZindleSaveLoadMenuTask::OnLoadCancelled() {
  if (ZindleSaveLoadMenuTask* menu = FindOpen()) {
    menu->asking_ = false;
    menu->pending_ = -1;
  }
}

void ZindleSaveLoadMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  finished_ = 1;
  // In load mode the lowest slot is 0, so -1 stops here while the autosave, slot 0, goes on to
  // load.
  if (pending_ < lowestFirst_) return;  // back: nothing chosen
  // The load is requested before the game is started, so the request is already made when
  // StartZindleGame runs.
  if (SaveManagerService* saves = Saves()) saves->RequestZindleLoad(pending_);
  GameTaskHost* host = Host();
  if (host != nullptr && !host->IsZindleGameActive()) host->StartZindleGame();
  if (TaskStack* menus = MenuStack()) {
    // Resume makes the menu below close as well, instead of fading in again.
    if (auto* zindleMenu = dynamic_cast<ZindleMenuTask*>(menus->FindByName(ZindleMenuTask::kName))) zindleMenu->Resume();
  }
  // Last, because finished_ is already set and leaving kBusy is what makes IsFinished true.
  state_ = kIdle;
}

// --- Frame ---

int32_t ZindleSaveLoadMenuTask::Update(uint32_t ms) {
  // Runs before MenuTask::Update so that the focus is the one the press found. If a press down
  // first moved the focus from the third row to the last, the same press would scroll as well.
  if (IsInputEnabled() && GetContext() != nullptr) {
    const uint32_t pressed = GetMenuEnvironment().GetPressedButtons();
    TwoDee::UI::Control* focused = GetContext()->GetFocusedControl();
    if (TwoDee::UI::IsPadBitSet(pressed, TwoDee::UI::kPadUp) && focused == rows_[0].GetBackground()) {
      ScrollUp();
    } else if (TwoDee::UI::IsPadBitSet(pressed, TwoDee::UI::kPadDown) &&
               focused == rows_[kRowCount - 1].GetBackground()) {
      if (firstVisible_ < kLastFirstSlot) {
        ScrollDown();
      } else if (back_.GetBackground() != nullptr) {
        back_.GetBackground()->SetFocus(true);
      }
    }
  }
  if (const int32_t result = MenuTask::Update(ms); result != 0) return result;
  // The pad's back button leaves without the select sound that Back plays.
  if (IsInputEnabled() && IsBackPressed() && state_ == kIdle) Leave();
  return 0;
}

int32_t ZindleSaveLoadMenuTask::Activate() {
  // A menu that is loading or leaving must not fade in again. Otherwise finished_ is cleared, so
  // an earlier fade-out does not close the menu as it returns.
  if (!IsFadingOut() && state_ == kIdle) {
    finished_ = 0;
    StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  }
  return 0;
}

void ZindleSaveLoadMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  state_ = kIdle;
  // A row chosen while the menu came back from the last box is asked about
  // now: the answer still needs it.
  if (!asking_) pending_ = -1;
  SetInputEnabled(true);
}

// Turns focus on or off for the buttons along with the input. Containers without a background are
// skipped.
void ZindleSaveLoadMenuTask::SetInputEnabled(bool on) {
  for (ButtonContainer* container : {&up_, &down_, &back_}) {
    if (TwoDee::UI::Button* button = container->GetBackground()) button->SetFocusable(on);
  }
  for (ButtonContainer& row : rows_) {
    if (TwoDee::UI::Button* button = row.GetBackground()) button->SetFocusable(on);
  }
  MenuTask::SetInputEnabled(on);
}

}  // namespace UI

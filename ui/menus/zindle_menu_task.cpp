/*
 * Builds and runs the start menu of the Zindle game. Start lays out the rows, leaving out resume
 * and save when no game runs, and ties each row to a click handler. The handlers and the back
 * button all end in RunAction, which turns input off and starts the fade-out. What follows depends
 * on action_ and fadedOut_: OnFadeOutDone starts or stops the game, while Update pushes the next
 * menu and counts the frames until the menu closes. Activate resets that state each time the menu
 * is shown again, unless a fade-out is still running.
 */
#include "ui/menus/zindle_menu_task.h"

#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_stack.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/control.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/zindle_save_load_menu_task.h"

namespace UI {

namespace ZindleColours {
// The extern declarations in the header give these constants external linkage; without them a
// namespace-scope const would be private to this translation unit.
const qon::Colour kPaleYellow(254.0f / 255.0f, 254.0f / 255.0f, 169.0f / 255.0f, 1.0f);
const qon::Colour kHalfPaleYellow(254.0f / 255.0f, 254.0f / 255.0f, 169.0f / 255.0f, 0.5f);
const qon::Colour kDarkGrey(0.16f, 0.16f, 0.16f, 1.0f);
}  // namespace ZindleColours

namespace {

constexpr int32_t kRowMargin = 15;
constexpr float kArrowGap = 50.0f;  // between the arrow and the caption's left edge

// Looked up on every call and may be null; the helpers below then report no running game and no
// save manager.
GameTaskHost* Host() { return GetMenuEnvironment().host; }

bool IsGameRunning() {
  GameTaskHost* host = Host();
  return host != nullptr && host->IsZindleGameActive();
}

SaveManagerService* Saves() {
  GameTaskHost* host = Host();
  return host != nullptr ? host->GetSaveManager() : nullptr;
}

}  // namespace

ZindleMenuTask::ZindleMenuTask(TwoDee::SpriteBuffer* buffer) : MenuTask(kName, "ZindleMenu", nullptr, buffer, true) {}

ZindleMenuTask::~ZindleMenuTask() = default;

bool ZindleMenuTask::IsSaveBlocked() const {
  GameTaskHost* host = Host();
  return host != nullptr && host->IsZindleInCutScene();
}

// --- Start and stop ---

int32_t ZindleMenuTask::Start() {
  // Has to come before IsGameRunning is asked below, since a stopped game must not get resume and
  // save rows. The flag is cleared so that it serves one opening only.
  if (stopGameOnOpen_ != 0) {
    stopGameOnOpen_ = 0;
    if (GameTaskHost* host = Host()) host->StopZindleGame(false);
  }
  if (const int32_t result = MenuTask::Start(); result != 0) return result;
  AttachRoot(0.0f);

  background_ = MakeFullScreenBackground();

  logo_ = MakeImageButton(GetBundle(), background_, 719.0f, 178.0f, "logo", nullptr);
  logo_->SetDisabledImageColor(MenuColours::kTransparent);
  AddLayout(LayoutRecord::Of(logo_));

  const bool running = IsGameRunning();
  // y moves on only for rows that are built, so no gap is left: load sits at 510 without a running
  // game and at 630 with one.
  float y = kFirstRowY;
  BuildRow(kStartRow, "MENU_START", y, false);
  if (running) {
    BuildRow(kResumeRow, "MENU_RESUME", y += kRowStep, false);
    BuildRow(kSaveRow, "MENU_SAVE_GAME", y += kRowStep, IsSaveBlocked());
  }
  BuildRow(kLoadRow, "MENU_LOAD_GAME", y += kRowStep, false);
  BuildRow(kExitRow, "MENU_EXIT", y += kRowStep, false);

  Relayout();
  SetDefaultFocus(rows_[kResumeRow].IsLive() ? rows_[kResumeRow].GetBackground() : rows_[kStartRow].GetBackground());
  // OnStartClicked later asks for the state of slot 0, so the slots are requested as the menu
  // opens.
  if (SaveManagerService* saves = Saves()) saves->LoadAllZindleSlots(false);
  return 0;
}

// dim changes only the caption's colour; keeping the focus and clicks off the save row is the work
// of SetInputEnabled and OnSaveClicked.
void ZindleMenuTask::BuildRow(int32_t row, const char* textKey, float y, bool dim) {
  ButtonContainer& container = rows_[row];
  const qon::Colour& caption = dim ? ZindleColours::kHalfPaleYellow : ZindleColours::kPaleYellow;
  container.Init(background_, MenuColours::kTransparent, caption, caption, kRowMargin);
  TwoDee::UI::Button* owner = container.GetBackground();

  TwoDee::UI::Button* text = MakeSlotText(GetBundle(), owner, 0.0f, 0.0f, kRowFont, textKey, false, kReferenceWidth);
  text->SetTextColor(ZindleColours::kPaleYellow);
  text->SetTextAlignment(TwoDee::UI::kTextCentre | TwoDee::UI::kTextMiddle);
  const TwoDee::Text::SpriteFont* font = TwoDee::GetReadyFont(FindFont(kRowFont, 1.0f));
  // Sets the arrow's place: in a frame 1920 wide, a caption of 300 puts it at 960 - 150 - 50 =
  // 760. Without a ready font the width counts as 0 and the arrow lands at 910.
  const float textWidth = font != nullptr ? font->MeasureString(text->GetText().CStr()).x : 0.0f;
  container.AddItem({text, true});

  // Disabled without a disabled image, the arrow draws as a transparent quad:
  // it shows only on the focused row, whose items the container enables.
  const auto arrowX = static_cast<float>(static_cast<int32_t>(kReferenceWidth / 2.0f - textWidth / 2.0f - kArrowGap));
  TwoDee::UI::Button* arrow = MakeImageButton(GetBundle(), owner, arrowX, 0.0f, "arrow", nullptr);
  arrow->SetDisabledImageColor(MenuColours::kTransparent);
  container.AddItem({arrow, false});

  using Handler = void (ZindleMenuTask::*)(const TwoDee::UI::ControlEventArgs&);
  // Indexed by Row, so the order here must follow that enum.
  static constexpr Handler kHandlers[kRowCount] = {&ZindleMenuTask::OnStartClicked, &ZindleMenuTask::OnResumeClicked,
                                                   &ZindleMenuTask::OnSaveClicked, &ZindleMenuTask::OnLoadClicked,
                                                   &ZindleMenuTask::OnExitClicked};
  owner->GetClickedEvent().Subscribe(this, kHandlers[row]);
  AddLayouts(container.Layout(0.0f, y, ButtonContainer::kTopLeft));
}

void ZindleMenuTask::Stop() {
  for (ButtonContainer& row : rows_) row.Destroy();
  background_ = logo_ = nullptr;
  MenuTask::Stop();
}

// --- On top ---

int32_t ZindleMenuTask::Activate() {
  // A fade-out in progress (or the instant one of Resume over an invisible
  // menu) must run to its end.
  if (IsFadingOut()) return 0;
  if (GameTaskHost* host = Host()) host->SetPointerVisible(false, false);
  // A frame count left from the last fade-out would let IsFinished close the menu after a return
  // from the save and load menu.
  fadedOut_ = 0;
  framesAfterFadeOut_ = 0;
  // With a new game on its way the menu stays invisible instead of fading back in when the
  // question box closes.
  if (starting_ == 0) StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  return 0;
}

void ZindleMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  action_ = kNone;
  SetInputEnabled(true);
}

// Rows that were not built have a null background and are passed over. The save row asks about the
// cut-scene again on each call, so enabling input cannot bring it back into reach.
void ZindleMenuTask::SetInputEnabled(bool on) {
  for (int32_t row : {kStartRow, kResumeRow, kLoadRow, kExitRow}) {
    if (TwoDee::UI::Button* button = rows_[row].GetBackground()) button->SetFocusable(on);
  }
  if (TwoDee::UI::Button* save = rows_[kSaveRow].GetBackground()) save->SetFocusable(on && !IsSaveBlocked());
  MenuTask::SetInputEnabled(on);
}

// --- Rows ---

void ZindleMenuTask::OnStartClicked(const TwoDee::UI::ControlEventArgs&) {
  int64_t saveTime = 0;
  SaveManagerService* saves = Saves();
  // Slot 0 is the autosave. Without a save manager it counts as empty, and only a running game
  // then brings up the question.
  const bool autosaveHeld = saves != nullptr && saves->GetZindleSlotState(0, &saveTime);
  if (IsGameRunning() || autosaveHeld) {
    // action_ and starting_ are still untouched here, so a no needs no undoing; a yes goes on in
    // OnNewGameConfirmed.
    MessageBoxTask::ShowStandard("MENU_NEW_GAME_CONFIRM", 0.0f, 2, &ZindleMenuTask::OnNewGameConfirmed,
                                 &ZindleMenuTask::OnNewGameDeclined, nullptr, 1);
    return;
  }
  starting_ = 1;
  RunAction(kStart);
}

void ZindleMenuTask::OnResumeClicked(const TwoDee::UI::ControlEventArgs&) { RunAction(kResume); }

void ZindleMenuTask::OnSaveClicked(const TwoDee::UI::ControlEventArgs&) {
  if (!IsSaveBlocked()) RunAction(kSave);  // a click reaches it even without the focus
}

void ZindleMenuTask::OnLoadClicked(const TwoDee::UI::ControlEventArgs&) { RunAction(kLoad); }
void ZindleMenuTask::OnExitClicked(const TwoDee::UI::ControlEventArgs&) { RunAction(kExit); }

void ZindleMenuTask::OnNewGameConfirmed() {
  // The callback is static and gets no menu, so it looks the menu up on the stack and does nothing
  // if it is no longer there.
  const GameTask* root = GetMenuEnvironment().root;
  TaskStack* menus = root != nullptr ? root->GetMenuStack() : nullptr;
  auto* menu = menus != nullptr ? dynamic_cast<ZindleMenuTask*>(menus->FindByName(kName)) : nullptr;
  if (menu == nullptr) return;
  menu->starting_ = 1;
  menu->RunAction(kStart);
}

void ZindleMenuTask::RunAction(int32_t action) {
  if (action_ != kNone || action <= kNone || action > kExit) return;
  action_ = action;
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
  switch (action) {
    // Clearing action_ at once makes OnFadeOutDone leave the running game alone when the fade
    // ends.
    case kResume:
      action_ = kNone;
      break;
    case kSave:
    case kLoad:
      // Only handed over here; Update pushes it once the fade has ended and the task is ready.
      SetNextTask(new ZindleSaveLoadMenuTask(GetContext(), action == kSave ? ZindleSaveLoadMenuTask::kSaveMode
                                                                           : ZindleSaveLoadMenuTask::kLoadMode));
      action_ = kNone;
      break;
    default:
      break;  // start and exit act when the fade has ended
  }
}

void ZindleMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  // Set before the host is checked, so the menu can count down and close even without one.
  fadedOut_ = 1;
  GameTaskHost* host = Host();
  if (host == nullptr) return;
  if (host->IsZindleGameActive()) {
    if (action_ == kStart) {
      // A running game is stopped before the new one starts. Exit without a running game matches
      // no branch: the menu just closes.
      host->StopZindleGame(true);
      host->StartZindleGame();
      starting_ = 0;
    } else if (action_ == kExit) {
      host->StopZindleGame(true);
    }
  } else if (action_ == kStart) {
    host->StartZindleGame();
  }
}

// --- Frame ---

int32_t ZindleMenuTask::Update(uint32_t ms) {
  if (const int32_t result = MenuTask::Update(ms); result != 0) return result;
  if (fadedOut_ != 0 && IsNextTaskReady()) PushNextTask();
  if (IsInputEnabled() && IsBackPressed()) RunAction(IsGameRunning() ? kResume : kExit);
  // The update in which the fade ends already counts as 1, so IsFinished, which wants more than 5,
  // turns true on the sixth.
  if (fadedOut_ != 0) ++framesAfterFadeOut_;
  return 0;
}

}  // namespace UI

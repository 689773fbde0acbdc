/*
 * Turns a click on a room object into a stored action, a fade-out and then the action's effect.
 * Each button carries its action number as user tag, and OnAction keeps the choice in action_,
 * which blocks other choices until a fade-in completes. Sub-menus wait as the next task until
 * Update can push them after the fade; resume only makes IsFinished true. New game and quit go
 * through message boxes, whose static callbacks find the menu by g_active and call Confirm, and
 * OnFadeOutDone then does the work. Once confirmed_ is set, neither Activate nor OnFadeInDone
 * brings the room back.
 */
#include "ui/menus/main_menu_task.h"

#include <cmath>
#include <string>

#include "game/saves/game_options.h"
#include "game/saves/save_records.h"
#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_audio.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_factory.h"
#include "game/tasks/task_stack.h"
#include "twodee/image.h"
#include "twodee/random_float.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/control.h"
#include "ui/menus/bonus_menu_task.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/options_menu_task.h"
#include "ui/menus/save_load_menu_task.h"

namespace UI {
namespace {

// Set by Start and cleared by Stop; it does not own the menu.
MainMenuTask* g_active = nullptr;

// The new-game question over a damaged autosave names the file the autosave
// will be kept as ("{0}" in its words), which is not always the first such
// name. The words live as long as the box: one question is asked at a time.
const char* KeptAutosaveQuestion(SaveManagerService* saves) {
  // The returned pointer may point into this string, so the next call overwrites the text an
  // earlier caller got.
  static std::string words;
  constexpr const char* kKey = "MENU_NEW_GAME_AUTOSAVE_KEPT_CONFIRM";
  words = MenuTask::Translate(kKey);
  const size_t at = words.find("{0}");
  // A translation without the placeholder has nothing to fill in, so the key itself is returned,
  // as for the other questions.
  if (at == std::string::npos) return kKey;
  char name[256];
  if (saves->GetNameToKeepAside(0, name, sizeof(name))) {
    words.replace(at, 3, name);
  } else {
    // No name is free: the autosave will not replace it, and no name is shown.
    const size_t open = words.rfind(" (", at);
    const size_t end = words.find(')', at);
    // The whole bracket goes only when it opens right before the placeholder. In "Keep it ({0})?"
    // open is 7, at is 9 and end is 12, so 6 characters are erased and "Keep it?" remains.
    // Otherwise just the three characters of the placeholder go.
    if (open != std::string::npos && end != std::string::npos && open + 2 == at) {
      words.erase(open, end + 1 - open);
    } else {
      words.erase(at, 3);
    }
  }
  return words.c_str();
}

constexpr float kTvShortest = 0.05f, kTvLongest = 2.0f;  // seconds between two TV light changes
// Upper limit of the black TV picture's alpha: 0 leaves the area bright, 0.15 is the darkest it
// gets.
constexpr float kTvDarkest = 0.15f;
constexpr float kPi = 3.14159265358979f;

// The objects' focus sounds, by action.
const char* FocusSound(int32_t action) {
  switch (action) {
    case MainMenuTask::kNewGame:
    case MainMenuTask::kBonus:
      return "UI_Highlight_Door";
    case MainMenuTask::kOptions:
    case MainMenuTask::kQuit:
      return "UI_Highlight_Poster";
    case MainMenuTask::kResume:
      return "UI_Highlight_Achievements";
    case MainMenuTask::kLoad:
    case MainMenuTask::kSave:
      return "UI_Highlight_Computer";
    default:
      // The signs and the badge are tagged kNone and end up here, so they have no focus sound.
      return nullptr;
  }
}

ShellAudio* Audio() { return GetMenuEnvironment().GetAudio(); }
// Host and Root can both be null, and each caller tests for that; Audio is used without a test.
GameTaskHost* Host() { return GetMenuEnvironment().host; }
GameTask* Root() { return GetMenuEnvironment().root; }

}  // namespace

// Any nonzero flag is stored as 1. It picks the second name given to the base here and, in Start,
// whether resume, save and the save signs are made.
MainMenuTask::MainMenuTask(TwoDee::SpriteBuffer* buffer, int32_t pauseFlag)
    : MenuTask(kName, pauseFlag != 0 ? "PauseMenu" : "MainMenu", nullptr, buffer, true), pause_(pauseFlag != 0 ? 1 : 0) {}

MainMenuTask* MainMenuTask::GetActive() { return g_active; }

// Looks for the same task name that StartNewGame removes from the stack; the two must stay equal.
bool MainMenuTask::IsGameRunning() {
  const TaskStack* menus = GetMenuEnvironment().GetMenuStack();
  return menus != nullptr && menus->HasTaskNamed("VraskGameTask");
}

TwoDee::UI::RotatedButton* MainMenuTask::GetObject(int32_t action) const {
  // The range check keeps the index inside the 8 entries. A valid action still gives null when
  // this menu has no such object, such as kSave in the title menu.
  return action > kNone && action <= kResume ? objects_[action] : nullptr;
}

// --- Start and stop ---

int32_t MainMenuTask::Start() {
  // A refused start returns before g_active changes, so the menu that was active stays so.
  if (const int32_t refused = MenuTask::Start(); refused > 0) return refused;
  g_active = this;
  AttachRoot(0.0f);
  background_ = MakeFullScreenBackground();

  // In the table's order: children draw in creation order, the foreground last.
  CreateRoomButton(kNewGame, 361, 95, "new_game_glow", 0, 1, 1, 0, 0);
  CreateRoomButton(kBonus, 702, 120, "bonus_glow", 0, 1, 1, -30, 0);
  CreateRoomButton(kOptions, 863, 54, "options_glow", 30, 0.75f, 0.85f, -30, 0);
  CreateRoomButton(kQuit, 1037, 0, "quit_glow", 0, 0.6f, 1, 0, 0);
  if (pause_ != 0) {
    CreateRoomButton(kResume, 1276, 0, "resume_glow", 0, 1, 1, 0, 0);
    CreateRoomButton(kSave, 1522, 434, "save_glow", 0, 1, 1, 20, 20);
    // Both signs lie on the same spot; Activate shows exactly one of them, depending on whether
    // saving is allowed.
    saveText_ = CreateSign(1559, 514, "save_text");
    saveUnavailable_ = CreateSign(1559, 514, "save_disabled");
  }
  CreateRoomButton(kLoad, 1448, 263, "load_glow", 0, 1, 1, 0, 0);
  badge_ = CreateSign(802, 350, "new_overlay");
  tvLight_ = CreateImage(642, 125, "tv_light");
  // Alpha 0 is the bright state, and UpdateTvLight reads the alpha back to know which change comes
  // next.
  tvLight_->SetImageColor(0.0f, 0.0f, 0.0f, 0.0f);
  tvInterval_ = RandomFloat(kTvShortest, kTvLongest);
  tvWatch_.Restart();
  foreground_ = CreateImage(0, 500, "foreground");

  Relayout();
  SetNavigationRow();
  // The pause menu starts on resume. The title menu has no such object and starts on new game.
  SetDefaultFocus(objects_[kResume] != nullptr ? objects_[kResume] : objects_[kNewGame]);
  return 0;
}

TwoDee::UI::RotatedButton* MainMenuTask::CreateRoomButton(int32_t action, float x, float y, const char* glow,
                                                          float degrees, float widthFactor, float heightFactor,
                                                          float xOffset, float yOffset) {
  TwoDee::UI::RotatedButton* button = TwoDee::UI::RotatedButton::Create();
  button->SetParent(background_);
  button->SetFocusable(false);
  button->SetImageColor(0.0f, 0.0f, 0.0f, 0.0f);  // the room shows through
  const qon::ResourceHandle picture = FindSprite(glow);
  button->SetFocusedImage(picture);
  // Degrees become radians: the options poster's 30 gives about 0.524. Rotation, scale and offset
  // shape only the hit area; the layout below uses the picture's own size.
  button->SetHitRotation(qon::Rotation2(degrees * kPi / 180.0f));
  button->SetHitScale(qon::Vector2(widthFactor, heightFactor));
  button->SetHitOffset(qon::Vector2(xOffset, yOffset));
  // The click and focus handlers know the object by this tag alone.
  button->SetUserTag(action);
  // A button with kNone gets no click handler and no entry in objects_, which also keeps it out of
  // the navigation row and out of SetInputEnabled.
  if (action != kNone) {
    button->GetClickedEvent().Subscribe(this, &MainMenuTask::OnObjectClicked);
    objects_[action] = button;
  }
  button->GetFocusChangedEvent().Subscribe(this, &MainMenuTask::OnButtonFocusChanged);
  const qon::Vector2 size = ImageSize(picture);
  AddLayout(LayoutRecord::At(button, x, y, size.x, size.y));
  return button;
}

// Signs and the badge show without focus: their picture is also their image.
TwoDee::UI::Button* MainMenuTask::CreateSign(float x, float y, const char* sprite) {
  TwoDee::UI::RotatedButton* sign = CreateRoomButton(kNone, x, y, sprite, 0, 1, 1, 0, 0);
  // Undoes the transparent colour that CreateRoomButton sets, which would hide the sign.
  sign->SetImageColor(1.0f, 1.0f, 1.0f, 1.0f);
  sign->SetImage(sign->GetFocusedImage());
  return sign;
}

TwoDee::UI::Button* MainMenuTask::CreateImage(float x, float y, const char* sprite) {
  TwoDee::UI::Button* image = TwoDee::UI::Button::Create();
  image->SetParent(background_);
  image->SetFocusable(false);
  const qon::ResourceHandle picture = FindSprite(sprite);
  image->SetImage(picture);
  image->SetDisabledImage(picture);
  const qon::Vector2 size = ImageSize(picture);
  AddLayout(LayoutRecord::At(image, x, y, size.x, size.y));
  return image;
}

// One row: new game, bonus, options, quit, resume, load, save; only left and right.
void MainMenuTask::SetNavigationRow() {
  const int32_t row[] = {kNewGame, kBonus, kOptions, kQuit, kResume, kLoad, kSave};
  TwoDee::UI::Control* previous = nullptr;
  TwoDee::UI::Control* present[7] = {};
  int32_t count = 0;
  for (int32_t action : row) {
    // Missing objects are left out before linking, so neighbours join across the gap: in the title
    // menu the right link of quit is load.
    if (objects_[action] != nullptr) present[count++] = objects_[action];
  }
  for (int32_t i = 0; i < count; ++i) {
    NavigationLinks links;
    links.left = previous;
    // The ends of the row link to null, so the row does not wrap around.
    links.right = i + 1 < count ? present[i + 1] : nullptr;
    SetNavigation(present[i], links);
    previous = present[i];
  }
}

void MainMenuTask::Stop() {
  // The test keeps a menu that stops late from clearing the pointer of another one started since.
  if (g_active == this) g_active = nullptr;
  background_ = foreground_ = tvLight_ = saveText_ = saveUnavailable_ = badge_ = nullptr;
  for (TwoDee::UI::RotatedButton*& object : objects_) object = nullptr;
  MenuTask::Stop();
}

void MainMenuTask::ReloadBundle() {
  MenuTask::ReloadBundle();
  if (background_ != nullptr) background_->SetImage(FindSprite("background"));
  const struct {
    int32_t action;
    const char* glow;
  } glows[] = {{kNewGame, "new_game_glow"}, {kBonus, "bonus_glow"}, {kOptions, "options_glow"}, {kQuit, "quit_glow"},
               {kResume, "resume_glow"},    {kSave, "save_glow"},   {kLoad, "load_glow"}};
  for (const auto& g : glows) {
    // The null test covers resume and save, which the title menu lacks, and a reload while the
    // menu is not started.
    if (objects_[g.action] != nullptr) objects_[g.action]->SetFocusedImage(FindSprite(g.glow));
  }
  const struct {
    TwoDee::UI::Button* sign;
    const char* sprite;
  } signs[] = {{saveText_, "save_text"}, {saveUnavailable_, "save_disabled"}, {badge_, "new_overlay"}};
  for (const auto& s : signs) {
    if (s.sign == nullptr) continue;
    const qon::ResourceHandle picture = FindSprite(s.sprite);
    s.sign->SetImage(picture);
    // Signs need both pictures renewed, because CreateSign uses the focused picture as the plain
    // image too.
    s.sign->SetFocusedImage(picture);
  }
}

// --- On top ---

int32_t MainMenuTask::Activate() {
  if (IsFadingOut()) return 0;
  GameTaskHost* host = Host();
  if (host != nullptr) host->SetPointerVisible(false, false);
  SaveManagerService* saves = host != nullptr ? host->GetSaveManager() : nullptr;
  // Saving needs a save manager that is idle and a host that allows it. The answer is taken only
  // here, so a change while the menu is on top shows at the next activation.
  saveAllowed_ = saves != nullptr && saves->IsIdle() && host->IsSaveAllowed() ? 1 : 0;
  if (pause_ != 0) {
    if (saveText_ != nullptr) saveText_->SetVisible(saveAllowed_ != 0);
    if (saveUnavailable_ != nullptr) saveUnavailable_->SetVisible(saveAllowed_ == 0);
  }
  // After a confirmed new game or quit the room must stay dark, so there is no fade-in and
  // fadedOut_ keeps its value.
  if (confirmed_ == 0) {
    fadedOut_ = 0;
    StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  }
  ReapplyVolumes();
  if (GameTask* root = Root()) root->SetMenuTvSoundParameter(1.0f, 0.25f);
  TrackerService* trackers = host != nullptr ? host->GetTrackers() : nullptr;
  if (badge_ != nullptr) badge_->SetVisible(trackers != nullptr && trackers->HasNewArt());
  return 0;
}

void MainMenuTask::ReapplyVolumes() {
  GameTaskHost* host = Host();
  if (host == nullptr) return;
  const GameOptions& options = host->GetOptions();
  ShellAudio* audio = Audio();
  // A volume is sent only when it differs from the stored one, and storing it first keeps the next
  // activation from sending it again.
  if (options.GetMusicVolume() != audio->GetStoredMusicVolume()) {
    audio->StoreMusicVolume(options.GetMusicVolume());
    audio->SetMusicVolume(options.GetMusicVolume());
  }
  if (options.GetEffectsVolume() != audio->GetStoredSfxVolume()) {
    audio->StoreSfxVolume(options.GetEffectsVolume());
    audio->SetSfxVolume(options.GetEffectsVolume());
  }
}

void MainMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  // For a confirmed menu action_ must survive, because OnFadeOutDone reads it to choose between
  // new game and quit.
  if (confirmed_ == 0) {
    action_ = kNone;
    SetInputEnabled(true);
  }
  if (GameTaskHost* host = Host()) host->SetGameplayActive(true);
}

void MainMenuTask::SetInputEnabled(bool on) {
  for (int32_t action : {kNewGame, kBonus, kOptions, kQuit, kLoad, kResume}) {
    if (objects_[action] != nullptr) objects_[action]->SetFocusable(on);
  }
  // Save also needs saveAllowed_, which Activate sets before the fade-in that turns input on.
  if (objects_[kSave] != nullptr) objects_[kSave]->SetFocusable(on && saveAllowed_ != 0);
  MenuTask::SetInputEnabled(on);
}

void MainMenuTask::OnButtonFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  // The event also comes when focus is lost; only gaining it makes a sound.
  if (args.sender == nullptr || !args.sender->IsFocused()) return;
  if (const char* sound = FocusSound(args.sender->GetUserTag())) Audio()->PlaySfx(sound);
}

// --- Actions ---

void MainMenuTask::OnObjectClicked(const TwoDee::UI::ControlEventArgs& args) {
  if (args.sender != nullptr) OnAction(args.sender->GetUserTag());
}

::Task* MainMenuTask::MakeSubMenu(int32_t action) {
  switch (action) {
    case kBonus: return new BonusMenuTask(GetContext());
    case kOptions: return new OptionsMenuTask(GetContext());
    case kLoad: return new SaveLoadMenuTask(GetContext(), SaveLoadMenuTask::kLoad);
    case kSave: return new SaveLoadMenuTask(GetContext(), SaveLoadMenuTask::kSave);
    default: return nullptr;
  }
}

void MainMenuTask::OnAction(int32_t action) {
  // One action at a time: a second click during a fade or behind a question does nothing, and
  // neither does a number outside 1 to 7.
  if (action_ != kNone || action <= kNone || action > kResume) return;
  ::Task* next = nullptr;
  if (action == kBonus || action == kOptions || action == kLoad || action == kSave) {
    // The sub-menu is made before action_ is set. With the order reversed, a null result would
    // leave the action set and block all later choices.
    next = MakeSubMenu(action);
    if (next == nullptr) return;  // that menu does not exist
  }
  action_ = action;
  if (action == kQuit) {
    Audio()->PlaySfx("UI_Select_Options");
    AskQuit();  // input stays on: the box covers the room
    return;
  }
  if (action == kNewGame) {
    Audio()->PlaySfx("UI_Highlight_Door");
    const char* question = nullptr;
    // A running game gives the first question, else a readable autosave in slot 0 gives one of two
    // others. With neither, the commentary question comes at once.
    if (IsGameRunning()) {
      question = "MENU_NEW_GAME_CONFIRM";
    } else if (SaveManagerService* saves = Host() != nullptr ? Host()->GetSaveManager() : nullptr;
               saves != nullptr && saves->ReadGameSlotFile(0, nullptr)) {
      // A damaged autosave is not overwritten: the new game's first autosave
      // keeps it aside first, and the question says so.
      question = saves->IsSlotFileDamaged(0) ? KeptAutosaveQuestion(saves) : "MENU_NEW_GAME_AUTOSAVE_OVERWRITE_CONFIRM";
    }
    if (question != nullptr) {
      MessageBoxTask::ShowStandard(question, 0.0f, 2, &MainMenuTask::AskCommentary, nullptr, nullptr, 1);
    } else {
      AskCommentary();
    }
    return;
  }
  // Only bonus, options, load, save and resume get this far; new game and quit have returned and
  // fade out later, in Confirm.
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
  GameTask* root = Root();
  // Lowers the first value from the 1.0 that Activate sets to 0.25 while a sub-menu is open; the
  // next Activate sets it back.
  if (action != kResume && root != nullptr) root->SetMenuTvSoundParameter(0.25f, 0.25f);
  switch (action) {
    case kBonus:
      // The task is only stored here; Update pushes it once the fade-out is done.
      SetNextTask(next);
      Audio()->PlaySfx("UI_Highlight_Door");
      break;
    case kOptions:
      SetNextTask(next);
      Audio()->PlaySfx("UI_Select_Options");
      break;
    case kLoad:
    case kSave:
      SetNextTask(next);
      Audio()->PlaySfx("UI_Highlight_LoadGame_Select");
      break;
    case kResume:
      if (root != nullptr) root->StopMenuMusic(true);
      break;
    default:
      break;
  }
}

void MainMenuTask::AskQuit() {
  const char* question = IsGameRunning() ? "MENU_WARNING_QUIT_WITHOUT_SAVE" : "MENU_QUIT_CONFIRM";
  // Only a yes has a callback; the other handlers are null, so any other answer leaves confirmed_
  // at 0.
  MessageBoxTask::ShowStandard(question, 0.0f, 2, &MainMenuTask::OnQuitConfirmed, nullptr, nullptr, 1);
}

void MainMenuTask::AskCommentary() {
  MessageBoxTask::ShowStandard("MENU_USE_COMMENTARY_QUESTION_BODY", 0.0f, 2, &MainMenuTask::OnCommentaryYes,
                               &MainMenuTask::OnCommentaryNo, nullptr, 1);
}

void MainMenuTask::OnQuitConfirmed() {
  // The menu is looked up when the answer comes, not when the question is asked; if it has stopped
  // by then, nothing happens.
  if (MainMenuTask* menu = GetActive()) menu->Confirm();
}

void MainMenuTask::OnCommentaryYes() {
  if (MainMenuTask* menu = GetActive()) {
    // The choice is stored before Confirm starts the fade, so it is in place when OnFadeOutDone
    // starts the new game.
    menu->StoreCommentaryChoice(true);
    menu->Confirm();
  }
}

void MainMenuTask::OnCommentaryNo() {
  if (MainMenuTask* menu = GetActive()) {
    menu->StoreCommentaryChoice(false);
    menu->Confirm();
  }
}

void MainMenuTask::StoreCommentaryChoice(bool on) {
  GameTaskHost* host = Host();
  if (host == nullptr) return;
  // The choice goes to both the options and the live settings block, and then a settings write is
  // queued. Without a host nothing is stored.
  if (GameOptions* options = host->GetWritableOptions()) options->SetCommentary(on ? 1 : 0);
  if (SaveManagerService* saves = host->GetSaveManager()) {
    saves->ChangeLiveSettings([on](saves::SaveSettingsBlock& live) { live.commentary = on ? 1 : 0; });
    saves->QueueWriteSettings();
  }
}

// The question was answered yes: the room stays faded out until the action is done.
void MainMenuTask::Confirm() {
  if (GameTask* root = Root()) root->StopMenuMusic(true);
  // Nothing in this class sets it back to 0, so a confirmed menu does not return to normal use.
  confirmed_ = 1;
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

void MainMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  fadedOut_ = 1;
  // action_ still holds what was chosen before the question. The other actions need nothing here:
  // Update or IsFinished picks them up through fadedOut_.
  if (action_ == kNewGame) {
    StartNewGame();
  } else if (action_ == kQuit) {
    if (GameTaskHost* host = Host()) host->Quit();
  }
}

void MainMenuTask::StartNewGame() {
  GameTask* root = Root();
  TaskStack* menus = root != nullptr ? root->GetMenuStack() : nullptr;
  if (menus == nullptr) return;
  // The old game leaves the stack before its successor is made, so the name is free for the new
  // task.
  if (::Task* game = menus->FindByName("VraskGameTask")) menus->Remove(game);
  GameTaskHost* host = Host();
  SaveManagerService* saves = host != nullptr ? host->GetSaveManager() : nullptr;
  if (saves::SaveSlotInfo* running = saves != nullptr ? saves->GetRunningSlotInfo() : nullptr) {
    *running = saves::SaveSlotInfo();
    // The running slot's details are reset to their defaults, so nothing of the previous game
    // stays in them, and then marked valid.
    running->valid = 1;
  }
  if (TaskFactory* factory = root->GetFactory()) {
    // The factory may return null, in which case nothing is queued.
    if (::Task* game = factory->CreateClassicGameTask(root->GetMainSpriteBuffer())) menus->QueuePopTo(game);
  }
  if (host != nullptr) host->PrepareNewGame();
}

// --- Frame ---

int32_t MainMenuTask::Update(uint32_t ms) {
  MenuTask::Update(ms);
  UpdateTvLight(ms);
  // Both conditions are needed: without the first the sub-menu could appear over a room still
  // fading.
  if (fadedOut_ != 0 && IsNextTaskReady()) PushNextTask();
  // Testing for kNone matters because input stays on while the quit question is open; otherwise
  // back would resume the game behind the box. This path sets the action itself instead of calling
  // OnAction.
  if (pause_ != 0 && IsInputEnabled() && action_ == kNone && (IsBackPressed() || IsStartPressed())) {
    action_ = kResume;
    SetInputEnabled(false);
    StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
    if (GameTask* root = Root()) root->StopMenuMusic(true);
  }
  return 0;
}

// The TV area darkens and brightens at random moments.
void MainMenuTask::UpdateTvLight(uint32_t ms) {
  if (tvLight_ == nullptr) return;
  // The stopwatch is manual and moves only by the frame time given here: 16 ms adds 0.016 seconds.
  tvWatch_.Advance(static_cast<double>(ms) / 1000.0);
  if (tvWatch_.GetElapsedSeconds() < tvInterval_) return;
  tvInterval_ = RandomFloat(kTvShortest, kTvLongest);
  tvWatch_.Restart();
  // The exact comparison works because the bright state is set with a literal 0. Each expired
  // interval switches from bright to a random darkness or back.
  if (tvLight_->GetImageColor().a == 0.0f) {
    tvLight_->SetImageColor(0.0f, 0.0f, 0.0f, RandomFloat(0.0f, kTvDarkest));
  } else {
    tvLight_->SetImageColor(0.0f, 0.0f, 0.0f, 0.0f);
  }
}

}  // namespace UI

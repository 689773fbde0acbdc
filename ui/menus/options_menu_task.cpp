/*
 * Builds the options screen and takes one choice at a time from it to the next menu. Start makes
 * the picture, the buttons and their focus links; Activate fades the screen in, and OnFadeInDone
 * opens it for input. A click or a back press ends in RunAction, which records the choice in
 * action_, shuts input off and starts a fade. From there fadedOut_ decides when Update may push
 * the next menu, or when the finished screen may be popped after back; the credits are pushed
 * straight from OnFadeOutDone.
 */
#include "ui/menus/options_menu_task.h"

#include <numbers>

#include "game/screen/game_task.h"
#include "game/services/shell_audio.h"
#include "runtime/rotation2.h"
#include "twodee/image.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "ui/menus/controls_menu_task.h"
#include "ui/menus/credits_menu_link.h"
#include "ui/menus/how_to_play_menu_task.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/settings_menu_task.h"

namespace UI {
namespace {

constexpr float kTvVolume = 0.25f;  // the menu TV's sound while the options show
constexpr float kTvSeconds = 0.25f;

// The entries by action: sprite (the focused image), place, tilt and the hit band's height.
struct Entry {
  // Doubles as the index into buttons_ and as the button's user tag, so it must stay within 1 to
  // 5.
  int32_t action;
  const char* sprite;
  float x, y, degrees, heightFactor;
};
// In creation order: back first, then the list from the bottom up.
constexpr Entry kEntries[] = {
    {OptionsMenuTask::kBack, "back", 591, 696, 0, 1.0f},
    {OptionsMenuTask::kCredits, "credits", 898, 742, 15, 0.5f},
    {OptionsMenuTask::kSettings, "settings", 863, 640, 15, 0.5f},
    {OptionsMenuTask::kControls, "controls", 839, 539, 15, 0.5f},
    {OptionsMenuTask::kHowToPlay, "how_to_play", 774, 420, 15, 0.5f},
};

float DegreesToRadians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

ShellAudio* Audio() { return GetMenuEnvironment().GetAudio(); }
GameTask* Root() { return GetMenuEnvironment().root; }

}  // namespace

OptionsMenuTask::OptionsMenuTask(TwoDee::UI::Context* parentContext)
    : MenuTask(kName, "OptionsMenu", parentContext, nullptr, true) {}

OptionsMenuTask::~OptionsMenuTask() { ReleasePreparedMenus(); }

TwoDee::UI::RotatedButton* OptionsMenuTask::GetButton(int32_t action) const {
  return action > kNone && action <= kBack ? buttons_[action] : nullptr;
}

// --- Start and stop ---

int32_t OptionsMenuTask::Start() {
  const int32_t result = MenuTask::Start();
  // A positive result leaves before any control is made; zero and below go on to build the screen.
  if (result > 0) return result;
  AttachRoot(0.0f);
  background_ = MakeFullScreenBackground();
  // The background has to exist by now, because CreateButton makes each button its child.
  for (const Entry& entry : kEntries) {
    CreateButton(entry.action, entry.x, entry.y, entry.sprite, entry.degrees, entry.heightFactor);
  }
  Relayout();

  // Built now so that their bundles load while this screen shows.
  ReleasePreparedMenus();
  // The release just before keeps a repeated Start from overwriting pointers that still hold a
  // reference.
  preparedControls_ = new ControlsMenuTask(GetContext());
  preparedSettings_ = new SettingsMenuTask(GetContext());

  TwoDee::UI::RotatedButton* howToPlay = buttons_[kHowToPlay];
  TwoDee::UI::RotatedButton* controls = buttons_[kControls];
  TwoDee::UI::RotatedButton* settings = buttons_[kSettings];
  TwoDee::UI::RotatedButton* credits = buttons_[kCredits];
  TwoDee::UI::RotatedButton* back = buttons_[kBack];
  // Targets are in the order up, down, left, right; null leaves the focus where it is.
  SetNavigation(howToPlay, {nullptr, controls, back, nullptr});
  SetNavigation(controls, {howToPlay, settings, back, nullptr});
  SetNavigation(settings, {controls, credits, back, nullptr});
  SetNavigation(credits, {settings, nullptr, back, nullptr});
  // Right from back leads to settings, whichever entry the focus came from.
  SetNavigation(back, {nullptr, nullptr, nullptr, settings});
  SetDefaultFocus(howToPlay);
  return 0;
}

TwoDee::UI::RotatedButton* OptionsMenuTask::CreateButton(int32_t action, float x, float y, const char* sprite,
                                                         float degrees, float heightFactor) {
  TwoDee::UI::RotatedButton* button = TwoDee::UI::RotatedButton::Create();
  button->SetParent(background_);
  // Stays so until OnFadeInDone enables input, so the entry can't take focus during the first
  // fade-in.
  button->SetFocusable(false);
  button->SetImageColor(0.0f, 0.0f, 0.0f, 0.0f);  // only the focused picture shows
  const qon::ResourceHandle picture = FindSprite(sprite);
  button->SetFocusedImage(picture);
  button->SetHitRotation(qon::Rotation2(DegreesToRadians(degrees)));
  // With a factor of 0.5, a picture 100 high answers in a band 50 high.
  button->SetHitScale(qon::Vector2(1.0f, heightFactor));
  // OnButtonClicked reads the tag back to learn which action was chosen.
  button->SetUserTag(action);
  button->GetClickedEvent().Subscribe(this, &OptionsMenuTask::OnButtonClicked);
  button->GetFocusChangedEvent().Subscribe(this, &OptionsMenuTask::OnButtonFocusChanged);
  const qon::Vector2 size = ImageSize(picture);
  AddLayout(LayoutRecord::At(button, x, y, size.x, size.y));
  buttons_[action] = button;
  return button;
}

// Gives up this menu's own references. Clearing the pointers makes a second call harmless, as when
// Stop and then the destructor run it.
void OptionsMenuTask::ReleasePreparedMenus() {
  if (preparedControls_ != nullptr) preparedControls_->Release();
  if (preparedSettings_ != nullptr) preparedSettings_->Release();
  preparedControls_ = nullptr;
  preparedSettings_ = nullptr;
}

void OptionsMenuTask::Stop() {
  // Cleared first, so that ReloadBundle and SetInputEnabled skip the controls from here on.
  background_ = nullptr;
  for (TwoDee::UI::RotatedButton*& button : buttons_) button = nullptr;
  ReleasePreparedMenus();
  MenuTask::Stop();
}

void OptionsMenuTask::ReloadBundle() {
  MenuTask::ReloadBundle();
  // The control pointers are null before Start and after Stop, so a reload at such a time only
  // reaches the base.
  if (background_ != nullptr) background_->SetImage(FindSprite("background"));
  for (const Entry& entry : kEntries) {
    if (buttons_[entry.action] != nullptr) buttons_[entry.action]->SetFocusedImage(FindSprite(entry.sprite));
  }
  if (preparedSettings_ != nullptr) preparedSettings_->ReloadBundle();
  if (preparedControls_ != nullptr) preparedControls_->ReloadBundle();
}

// --- On top ---

int32_t OptionsMenuTask::Activate() {
  // A running fade-out keeps its course, and fadedOut_ keeps the value RunAction gave it.
  if (IsFadingOut()) return 0;
  fadedOut_ = 0;
  const TwoDee::UI::Control* root = GetRoot();
  // From nothing in half a second; back from the dim (0.5) in half a second too.
  const bool fromNothing = root == nullptr || root->GetOpacity() == 0.0f;
  StartFadeIn(nullptr, 1.0f, fromNothing ? kFadeSecondsPerUnit : kDimSecondsPerUnit);
  if (GameTask* root_task = Root()) root_task->SetMenuTvSoundParameter(kTvVolume, kTvSeconds);
  return 0;
}

void OptionsMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  // Cleared only now, so on a return to this screen RunAction refuses choices until the fade-in
  // has ended.
  action_ = kNone;
  SetInputEnabled(true);
}

void OptionsMenuTask::SetInputEnabled(bool on) {
  for (int32_t action = kHowToPlay; action <= kBack; ++action) {
    if (buttons_[action] != nullptr) buttons_[action]->SetFocusable(on);
  }
  MenuTask::SetInputEnabled(on);
}

void OptionsMenuTask::OnButtonFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  // Checking the sender's focus keeps the sound to the entry that gains it; losing focus is
  // silent.
  if (args.sender != nullptr && args.sender->IsFocused()) Audio()->PlaySfx("UI_Highlight_OptionsText");
}

// --- Actions ---

void OptionsMenuTask::OnButtonClicked(const TwoDee::UI::ControlEventArgs& args) {
  if (args.sender != nullptr) RunAction(args.sender->GetUserTag());
}

void OptionsMenuTask::RunAction(int32_t action) {
  // The first choice wins: after back, a call for controls returns here and action_ stays kBack.
  if (action_ != kNone || action <= kNone || action > kBack) return;
  action_ = action;
  Audio()->PlaySfx("UI_Select_Options");
  SetInputEnabled(false);
  switch (action) {
    case kHowToPlay:
      StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
      // fadedOut_ is still 0 here, so Update holds this menu back until OnFadeOutDone sets it.
      SetNextTask(new HowToPlayMenuTask(GetContext()));
      break;
    case kControls:
    case kSettings: {
      StartFadeOut(nullptr, kDimmedOpacity, kDimSecondsPerUnit);
      // This early 1 doesn't finish the options screen, since IsFinished also asks for kBack.
      fadedOut_ = 1;  // the next menu goes on as soon as its bundle is ready
      if (action == kControls) {
        // The held reference goes along with the pointer, so there is no Release; the new menu
        // then takes over the member.
        SetNextTask(preparedControls_);
        preparedControls_ = new ControlsMenuTask(GetContext());
      } else {
        SetNextTask(preparedSettings_);
        preparedSettings_ = new SettingsMenuTask(GetContext());
      }
      break;
    }
    case kCredits:
      // Activate raises the sound again if the screen comes back.
      if (GameTask* root = Root()) root->SetMenuTvSoundParameter(0.0f, kTvSeconds);
      StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
      break;
    default:  // back
      // No next task is set; once OnFadeOutDone sets fadedOut_, IsFinished turns true.
      StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
      break;
  }
}

void OptionsMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  fadedOut_ = 1;
  // For the other choices the flag is enough: Update pushes their menu, or IsFinished reports the
  // end.
  if (action_ != kCredits) return;
  if (::Task* credits = MakeCredits()) {
    SetNextTask(credits);
    PushNextTask();
  } else {
    // Opacity is 0 here, so Activate takes the fade from nothing and clears fadedOut_; action_
    // stays kCredits until that fade ends.
    Activate();  // no credits to show: the screen comes back
  }
}

::Task* OptionsMenuTask::MakeCredits() { return MakeCreditsMenu(GetContext()); }

// --- Frame ---

int32_t OptionsMenuTask::Update(uint32_t ms) {
  MenuTask::Update(ms);
  // Both conditions are needed: the fade may end before the next menu's bundle has loaded, and the
  // dimming choices set the flag at once.
  if (fadedOut_ != 0 && IsNextTaskReady()) PushNextTask();
  if (IsInputEnabled() && action_ == kNone && IsBackPressed()) RunAction(kBack);
  return 0;
}

}  // namespace UI

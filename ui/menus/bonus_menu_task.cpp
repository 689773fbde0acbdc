/*
 * Runs a menu of one background picture with three clickable hotspots and a badge. Start builds
 * the controls, and clicks and the back press all end in RunAction. action_ keeps a choice that
 * leaves the menu until OnFadeInDone clears it, so further choices are ignored meanwhile.
 * fadedOut_ works with it: Update pushes the queued viewer once the flag is set, and IsFinished
 * needs both the flag and kBack. Activate clears the flag and brightens the menu again.
 */
#include "ui/menus/bonus_menu_task.h"

#include "game/saves/game_options.h"
#include "game/saves/save_records.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_audio.h"
#include "game/services/shell_services.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "ui/menus/button_container.h"
#include "ui/menus/concept_art_menu_task.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"

namespace UI {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDimmed = 0.5f;  // the menu's opacity behind the viewer

ShellAudio* Audio() { return GetMenuEnvironment().GetAudio(); }
GameTaskHost* Host() { return GetMenuEnvironment().host; }

bool IsCommentaryOn() {
  GameTaskHost* host = Host();
  return host != nullptr && host->GetOptions().GetCommentary() != 0;
}

}  // namespace

BonusMenuTask::BonusMenuTask(TwoDee::UI::Context* context) : MenuTask(kName, "BonusMenu", context, nullptr, true) {}

int32_t BonusMenuTask::Start() {
  if (const int32_t result = MenuTask::Start(); result != 0) return result;
  AttachRoot(0.0f);
  backgroundOff_ = FindSprite("background_off");
  backgroundOn_ = FindSprite("background_on");

  background_ = TwoDee::UI::Button::Create();
  background_->SetParent(GetRoot());
  background_->SetFocusable(false);
  background_->SetImage(backgroundOff_);
  AddLayout(LayoutRecord::At(background_, 0.0f, 0.0f, kReferenceWidth, kReferenceHeight));

  back_ = MakeHotspot(&BonusMenuTask::OnBackClicked, 378, 521, "back", 0.0f, 1.0f);
  conceptArt_ = MakeHotspot(&BonusMenuTask::OnConceptArtClicked, 342, 29, "concept_art", 0.0f, 1.0f);
  // The badge gets no handler and is left out of the focus and input lists below, so it stays a
  // mere picture that cannot take focus.
  badge_ = MakeHotspot(nullptr, 542, 349, "new_overlay", 0.0f, 1.0f);
  stickyNote_ = MakeHotspot(&BonusMenuTask::OnStickyNoteClicked, 759, 526, "stickie_off", 15.0f, 0.5f);
  // The badge shows whenever it is visible, focused or not.
  badge_->SetImageColor(1.0f, 1.0f, 1.0f, 1.0f);
  badge_->SetImage(badge_->GetFocusedImage());
  for (TwoDee::UI::RotatedButton* hotspot : {back_, conceptArt_, stickyNote_}) {
    hotspot->GetFocusChangedEvent().Subscribe(this, &BonusMenuTask::OnHotspotFocusChanged);
  }

  stickieOff_ = FindSprite("stickie_off");
  stickieOn_ = FindSprite("stickie_on");
  // Has to follow the two lookups above: the note's picture is replaced by one of these handles,
  // which are null until then.
  SetCommentaryLook(IsCommentaryOn());
  Relayout();

  SetNavigation(back_, {conceptArt_, nullptr, nullptr, stickyNote_});
  SetNavigation(stickyNote_, {conceptArt_, nullptr, back_, nullptr});
  SetNavigation(conceptArt_, {nullptr, back_, nullptr, stickyNote_});
  SetDefaultFocus(conceptArt_);
  return 0;
}

// Not focusable until input is on, invisible while not focused: the sprite is
// the focused overlay. The hit area turns by the angle and its height scales.
TwoDee::UI::RotatedButton* BonusMenuTask::MakeHotspot(Handler handler, float x, float y, const char* sprite,
                                                      float degrees, float heightFactor) {
  TwoDee::UI::RotatedButton* hotspot = TwoDee::UI::RotatedButton::Create();
  hotspot->SetParent(background_);
  hotspot->SetFocusable(false);
  hotspot->SetImageColor(0.0f, 0.0f, 0.0f, 0.0f);
  // The sticky note passes 15 degrees, about 0.262 radians, and a height factor of 0.5; the other
  // hotspots pass 0 and 1, which leave their hit areas unturned and at full height.
  hotspot->SetHitRotation(qon::Rotation2(degrees * kPi / 180.0f));
  hotspot->SetHitScale(qon::Vector2(1.0f, heightFactor));
  const qon::ResourceHandle picture = FindSprite(sprite);
  hotspot->SetFocusedImage(picture);
  if (handler != nullptr) hotspot->GetClickedEvent().Subscribe(this, handler);
  const qon::Vector2 size = ImageSize(picture);
  AddLayout(LayoutRecord::At(hotspot, x, y, size.x, size.y));
  return hotspot;
}

void BonusMenuTask::SetCommentaryLook(bool on) {
  if (background_ != nullptr) background_->SetImage(on ? backgroundOn_ : backgroundOff_);
  if (stickyNote_ != nullptr) stickyNote_->SetFocusedImage(on ? stickieOn_ : stickieOff_);
}

void BonusMenuTask::ReleaseImages() {
  backgroundOff_ = backgroundOn_ = stickieOff_ = stickieOn_ = qon::ResourceHandle();
}

// Clears the control pointers before the base class stops, so that a later SetInputEnabled or
// SetCommentaryLook finds null and skips them.
void BonusMenuTask::Stop() {
  background_ = nullptr;
  conceptArt_ = stickyNote_ = back_ = badge_ = nullptr;
  ReleaseImages();
  MenuTask::Stop();
}

void BonusMenuTask::OnHotspotFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  // The event's sender is asked for its present state, so a hotspot that has just lost the focus
  // makes no sound.
  if (args.sender != nullptr && args.sender->IsFocused()) Audio()->PlaySfx("UI_Highlight_OptionsText");
}

// --- Actions ---

void BonusMenuTask::RunAction(int32_t action) {
  // Besides a choice still in progress, this drops values outside 1 to 3, kNone included.
  if (action_ != kNone || action < kConceptArt || action > kBack) return;
  action_ = action;
  Audio()->PlaySfx("UI_Select_Options");
  GameTaskHost* host = Host();
  SaveManagerService* saves = host != nullptr ? host->GetSaveManager() : nullptr;
  if (action == kCommentary) {
    // Without a host the commentary reads as off, so this gives true and only the pictures change.
    const bool on = !IsCommentaryOn();
    if (GameOptions* options = host != nullptr ? host->GetWritableOptions() : nullptr) options->SetCommentary(on ? 1 : 0);
    // The live settings get the same value as the options, so the write queued on leaving carries
    // the last choice. Nothing is written here, however often the note is clicked.
    if (saves != nullptr) saves->ChangeLiveSettings([on](saves::SaveSettingsBlock& live) { live.commentary = on ? 1 : 0; });
    SetCommentaryLook(on);
    action_ = kNone;  // in place: input stays on, nothing fades
    return;
  }
  SetInputEnabled(false);
  if (action == kConceptArt) {
    // Half a second from full opacity down to the dim the viewer opens over.
    StartFadeOut(nullptr, kDimmed, 1.0f);
    // Set at once rather than in OnFadeOutDone, so Update may push the viewer as soon as it is
    // ready. IsFinished stays false because action_ is kConceptArt, not kBack.
    fadedOut_ = 1;
    SetNextTask(new ConceptArtMenuTask(GetContext()));
    return;
  }
  // Back: the commentary choice is written once, as the menu is left.
  if (saves != nullptr) saves->QueueWriteSettings();
  // fadedOut_ is left to OnFadeOutDone here, which keeps IsFinished false until the menu has gone
  // dark.
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

// --- Fades and input ---

int32_t BonusMenuTask::Activate() {
  // A fade-out under way is left to finish; going on would clear fadedOut_ and start a fade the
  // other way.
  if (IsFadingOut()) return 0;
  fadedOut_ = 0;
  // From the viewer's dim it also takes half a second.
  const TwoDee::UI::Control* root = GetRoot();
  const bool fromDark = root == nullptr || root->GetOpacity() == 0.0f;
  StartFadeIn(nullptr, 1.0f, fromDark ? kFadeSecondsPerUnit : 1.0f);
  if (badge_ != nullptr) {
    GameTaskHost* host = Host();
    TrackerService* trackers = host != nullptr ? host->GetTrackers() : nullptr;
    // Asked again on each activation, so the badge is gone on the return from a viewer that
    // cleared the new-art flag. Without a tracker it stays hidden.
    badge_->SetVisible(trackers != nullptr && trackers->HasNewArt());
  }
  return 0;
}

void BonusMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  // Until this reset RunAction refuses every choice, so a menu back from the viewer would ignore
  // its hotspots.
  action_ = kNone;
  SetInputEnabled(true);
}

void BonusMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  fadedOut_ = 1;
}

void BonusMenuTask::SetInputEnabled(bool on) {
  for (TwoDee::UI::RotatedButton* hotspot : {conceptArt_, stickyNote_, back_}) {
    if (hotspot != nullptr) hotspot->SetFocusable(on);
  }
  MenuTask::SetInputEnabled(on);
}

// --- Frame ---

int32_t BonusMenuTask::Update(uint32_t ms) {
  if (const int32_t result = MenuTask::Update(ms); result != 0) return result;
  if (fadedOut_ != 0 && IsNextTaskReady()) PushNextTask();
  // The back button takes the same path as a click on the back hotspot, so the settings write and
  // the fade are shared.
  if (IsInputEnabled() && IsBackPressed() && action_ == kNone) RunAction(kBack);
  return 0;
}

}  // namespace UI

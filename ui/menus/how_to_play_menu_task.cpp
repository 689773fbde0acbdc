/*
 * Shows a stack of full-screen pictures, one visible at a time, and moves through them by hotspot
 * clicks or pad actions. Both inputs end in TurnPage or RunAction, so they share the page
 * clamping, the sound and the guard against leaving twice. Leaving takes two steps: RunAction
 * stores the action and starts a fade-out, and OnFadeOutDone sets the flag that IsFinished needs
 * besides the action. Page and input state together decide which arrow hotspots can take focus.
 */
#include "ui/menus/how_to_play_menu_task.h"

#include <algorithm>
#include <cstdio>

#include "game/services/shell_audio.h"
#include "twodee/image.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "ui/menus/button_container.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"

namespace UI {
namespace {

// Input actions that turn the page: left on the pad or a page action to the left, and to the right.
constexpr uint32_t kPreviousActions = (1u << 3) | (1u << 12) | (1u << 14);
constexpr uint32_t kNextActions = (1u << 1) | (1u << 13) | (1u << 15);

ShellAudio* Audio() { return GetMenuEnvironment().GetAudio(); }

}  // namespace

HowToPlayMenuTask::HowToPlayMenuTask(TwoDee::UI::Context* parentContext)
    : MenuTask(kName, "HowToPlayMenu", parentContext, nullptr, true) {}

int32_t HowToPlayMenuTask::Start() {
  const int32_t result = MenuTask::Start();
  // A positive result from the base ends the start here, before a root or a control exists.
  if (result > 0) return result;
  AttachRoot(0.0f);
  // The pages are made before the hotspots because children draw in creation order; the other way
  // round the pictures would cover the highlights.
  for (int32_t page = 0; page < kPageCount; ++page) {
    char name[16];
    std::snprintf(name, sizeof(name), "background_%d", static_cast<int>(page));
    TwoDee::UI::Button* picture = TwoDee::UI::Button::Create();
    picture->SetParent(GetRoot());
    picture->SetFocusable(false);
    picture->SetImage(FindSprite(name));
    AddLayout(LayoutRecord::At(picture, 0.0f, 0.0f, kReferenceWidth, kReferenceHeight));
    pages_[page] = picture;
  }
  back_ = MakeHotspot(295.0f, 927.0f, "back_highlight", &HowToPlayMenuTask::OnBackClicked);
  left_ = MakeHotspot(229.0f, 28.0f, "left_highlight", &HowToPlayMenuTask::OnLeftClicked);
  right_ = MakeHotspot(1414.0f, 28.0f, "right_highlight", &HowToPlayMenuTask::OnRightClicked);
  // This must follow the creation of all the controls: SetPage skips null pointers, so a control
  // made later would miss its visibility or focus state.
  SetPage(page_);
  Relayout();
  SetNavigation(back_, {});  // its own directional moves are blocked
  SetNavigation(left_, {nullptr, back_, nullptr, nullptr});
  SetNavigation(right_, {nullptr, back_, nullptr, nullptr});
  SetDefaultFocus(back_);
  return 0;
}

TwoDee::UI::Button* HowToPlayMenuTask::MakeHotspot(
    float x, float y, const char* sprite, void (HowToPlayMenuTask::*handler)(const TwoDee::UI::ControlEventArgs&)) {
  TwoDee::UI::Button* hotspot = TwoDee::UI::Button::Create();
  hotspot->SetParent(GetRoot());
  hotspot->SetFocusable(false);
  hotspot->SetImageColor(MenuColours::kTransparent);  // drawn only while focused
  const qon::ResourceHandle picture = FindSprite(sprite);
  hotspot->SetFocusedImage(picture);
  hotspot->GetClickedEvent().Subscribe(this, handler);
  // The hotspot takes the size of its highlight picture, so a new picture also changes the area
  // laid out for it.
  const qon::Vector2 size = ImageSize(picture);
  AddLayout(LayoutRecord::At(hotspot, x, y, size.x, size.y));
  return hotspot;
}

void HowToPlayMenuTask::Stop() {
  // The null tests in SetPage and SetInputEnabled depend on this clearing. page_ is kept, so a
  // later Start of the same task opens on the page last shown.
  for (TwoDee::UI::Button*& page : pages_) page = nullptr;
  back_ = left_ = right_ = nullptr;
  MenuTask::Stop();
}

// --- Pages ---

void HowToPlayMenuTask::SetPage(int32_t page) {
  // Turning past an end stays on the same page: from page 5 a step of 1 asks for 6 and gets 5,
  // from page 0 a step of -1 gets 0.
  page_ = std::clamp(page, 0, kPageCount - 1);
  for (int32_t i = 0; i < kPageCount; ++i) {
    if (pages_[i] != nullptr) pages_[i]->SetVisible(i == page_);
  }
  const bool input = IsInputEnabled();
  // An arrow that leads nowhere takes no focus: left on page 0, right on page 5. SetInputEnabled
  // repeats these two conditions, so change them together.
  if (left_ != nullptr) left_->SetFocusable(input && page_ > 0);
  if (right_ != nullptr) right_->SetFocusable(input && page_ < kPageCount - 1);
  Relayout();
}

// The sound plays also when the page cannot move.
void HowToPlayMenuTask::TurnPage(int32_t delta) {
  SetPage(page_ + delta);
  Audio()->PlaySfx("UI_Select_Options");
}

void HowToPlayMenuTask::OnLeftClicked(const TwoDee::UI::ControlEventArgs&) { TurnPage(-1); }
void HowToPlayMenuTask::OnRightClicked(const TwoDee::UI::ControlEventArgs&) { TurnPage(1); }
void HowToPlayMenuTask::OnBackClicked(const TwoDee::UI::ControlEventArgs&) { RunAction(1); }

// --- Leaving ---

void HowToPlayMenuTask::RunAction(int32_t action) {
  // Accepts only action 1, and only once: further calls are dropped until OnFadeInDone clears
  // action_.
  if (action_ != 0 || action != 1) return;
  action_ = action;
  Audio()->PlaySfx("UI_Select_Options");
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

// --- On top ---

int32_t HowToPlayMenuTask::Activate() {
  // A fade-out under way is left to finish; clearing fadedOut_ and fading in here would undo the
  // leaving.
  if (IsFadingOut()) return 0;
  fadedOut_ = 0;
  StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  return 0;
}

void HowToPlayMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  action_ = 0;
  SetInputEnabled(true);
}

void HowToPlayMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  // This alone does not finish the task: IsFinished also wants action_ to be 1, so only a fade-out
  // that follows back ends it.
  fadedOut_ = 1;
}

// A focus the framework could not restore yet (the hotspots were not
// focusable) is taken by the context's next update.
void HowToPlayMenuTask::SetInputEnabled(bool on) {
  MenuTask::SetInputEnabled(on);
  if (back_ != nullptr) back_->SetFocusable(on);
  if (left_ != nullptr) left_->SetFocusable(on && page_ > 0);
  if (right_ != nullptr) right_->SetFocusable(on && page_ < kPageCount - 1);
}

int32_t HowToPlayMenuTask::Update(uint32_t ms) {
  const int32_t result = MenuTask::Update(ms);
  if (result > 0) return result;
  if (!IsInputEnabled()) return 0;
  const uint32_t pressed = GetMenuEnvironment().GetPressedButtons();
  // At most one action runs per update. Back wins over the page actions, and previous wins over
  // next when both are pressed.
  if (IsBackPressed()) {
    RunAction(1);
  } else if ((pressed & kPreviousActions) != 0) {
    TurnPage(-1);
  } else if ((pressed & kNextActions) != 0) {
    TurnPage(1);
  }
  return 0;
}

}  // namespace UI

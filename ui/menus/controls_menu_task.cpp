/*
 * Builds three centred pictures with two arrows and a back button, and shows one picture at a
 * time. Start creates the controls, then SetPage alone decides which picture and which arrows are
 * visible. Clicks reach SetPage or RunAction through the button events, and Update feeds the back
 * key into RunAction. Leaving takes two steps: RunAction records the action and starts the fade,
 * and OnFadeOutDone sets the flag that completes IsFinished.
 */
#include "ui/menus/controls_menu_task.h"

#include <cmath>

#include "game/screen/game_task.h"
#include "game/services/shell_audio.h"
#include "game/tasks/task_stack.h"
#include "platform/thread.h"
#include "runtime/resource_manager.h"
#include "twodee/image.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/options_menu_task.h"

namespace UI {
namespace {

// The index is the page number, and padFirst_ opens entry 1.
const char* const kPageSprites[ControlsMenuTask::kPageCount] = {"background", "background_ps4", "background_zl"};
constexpr MenuTask::FontSpec kBackFont{2, 48, 0, 1};
constexpr int32_t kArrowMargin = 15;

ShellAudio* Audio() { return GetMenuEnvironment().GetAudio(); }

// Runs the manager the bundle loads through until no load is pending.
void WaitForLoads(const qon::ResourceHandle& bundle) {
  // The loop holds up the calling thread, so it has to run the manager's Update itself or the load
  // it waits for might never progress. It waits for everything pending in that manager, not just
  // this bundle.
  qon::ResourceManager* manager = bundle.GetManager();
  if (manager == nullptr) return;
  while (manager->IsLoading()) {
    manager->Update();
    platform::YieldThread();
  }
}

}  // namespace

ControlsMenuTask::ControlsMenuTask(TwoDee::UI::Context* parentContext)
    : MenuTask(kName, "ControlsMenu", parentContext, nullptr, true) {}

ControlsMenuTask::ControlsMenuTask(TwoDee::SpriteBuffer* buffer, bool padFirst)
    : MenuTask(kName, "ControlsMenu", nullptr, buffer, true), standalone_(1), padFirst_(padFirst ? 1 : 0) {}

// Stop makes the same three calls; these cover a menu destroyed without having been stopped.
ControlsMenuTask::~ControlsMenuTask() {
  back_.Destroy();
  left_.Destroy();
  right_.Destroy();
}

// --- Start and stop ---

int32_t ControlsMenuTask::Start() {
  // The standalone menu is pushed without the readiness check: its bundle is
  // loaded here. A bundle that cannot load leaves the pages empty (back still
  // works) rather than waiting for ever.
  if (!IsBundleReady() && !HasBundleFailed()) WaitForLoads(GetBundle());
  // A positive result ends Start before any control exists, which is one reason SetPage and
  // SetInputEnabled check for null.
  const int32_t result = MenuTask::Start();
  if (result > 0) return result;
  AttachRoot(0.0f);

  // Over the options screen the pages stand on an opaque panel of their own
  // (the options' entries share the context and would show beside them).
  if (standalone_ == 0) MakePanel("panel");

  for (int32_t page = 0; page < kPageCount; ++page) {
    TwoDee::UI::Button* picture = TwoDee::UI::Button::Create();
    picture->SetParent(GetRoot());
    picture->SetFocusable(false);
    const qon::ResourceHandle image = FindSprite(kPageSprites[page]);
    picture->SetImage(image);
    // A 1000 by 500 picture on the 1920 by 1080 frame lands at x (1920 - 1000) / 2 = 460 and y
    // (1080 - 500) / 2 = 290.
    const qon::Vector2 size = ImageSize(image);
    // Centred on the reference frame.
    AddLayout(LayoutRecord::At(picture, (kReferenceWidth - size.x) / 2.0f, (kReferenceHeight - size.y) / 2.0f, size.x,
                               size.y));
    pages_[page] = picture;
    // Only the number changes here; the page is shown by SetPage below.
    if (page == 1 && padFirst_ != 0) page_ = 1;
  }

  MakeArrow(&left_, "left_arrow_highlight", "left_arrow", false);
  MakeArrow(&right_, "right_arrow_highlight", "right_arrow", true);
  // Has to follow the loop and both MakeArrow calls, because SetPage passes over pictures and
  // arrows that are still null.
  SetPage(page_);

  back_.Init(GetRoot(), MenuColours::kMenuBlue, MenuColours::kMenuBlue, MenuColours::kMenuDarkBlue, kArrowMargin);
  TwoDee::UI::Button* arrow = MakeCentredImageButton(GetBundle(), back_.GetBackground(), 0.0f, 0.0f,
                                                     "back_arrow_highlight", "back_arrow", false);
  back_.AddItem({arrow, false});
  TwoDee::UI::Button* caption = MakeSlotText(GetBundle(), back_.GetBackground(), arrow->GetWidth() + 10.0f, 10.0f,
                                             kBackFont, "MENU_BACK", false, -1.0f);
  caption->SetTextColor(MenuColours::kMenuBlue);
  back_.AddItem({caption, true});
  back_.GetBackground()->GetClickedEvent().Subscribe(this, &ControlsMenuTask::OnBackClicked);
  back_.GetBackground()->GetFocusChangedEvent().Subscribe(this, &ControlsMenuTask::OnFocusChanged);
  AddLayouts(back_.Layout(250.0f, 822.0f, ButtonContainer::kTopLeft));

  // Comes after the last layout record is added, so that pictures, arrows and back button are all
  // placed.
  Relayout();

  TwoDee::UI::Control* back = back_.GetBackground();
  TwoDee::UI::Control* left = left_.GetBackground();
  TwoDee::UI::Control* right = right_.GetBackground();
  // The links name each other's backgrounds, so all three containers must be set up first.
  SetNavigation(back, {left, nullptr, left, right});
  SetNavigation(left, {nullptr, back, nullptr, right});
  SetNavigation(right, {nullptr, back, left, nullptr});
  SetDefaultFocus(back);
  return 0;
}

// The left arrow starts at x 195, while the right one is placed by its image's right edge at 1696:
// an image 100 wide starts at 1596. Both are centred on y 540, so a height of 100 gives 490.
// Truncation keeps the positions whole.
void ControlsMenuTask::MakeArrow(ButtonContainer* arrow, const char* focused, const char* plain, bool right) {
  arrow->Init(GetRoot(), MenuColours::kMenuBlue, MenuColours::kMenuBlue, MenuColours::kMenuDarkBlue, kArrowMargin);
  TwoDee::UI::Button* image =
      MakeCentredImageButton(GetBundle(), arrow->GetBackground(), 0.0f, 0.0f, focused, plain, false);
  arrow->AddItem({image, false});
  arrow->GetBackground()->GetClickedEvent().Subscribe(
      this, right ? &ControlsMenuTask::OnNext : &ControlsMenuTask::OnPrevious);
  arrow->GetBackground()->GetFocusChangedEvent().Subscribe(this, &ControlsMenuTask::OnFocusChanged);
  const float x = right ? 1696.0f - image->GetWidth() : 195.0f;
  const float y = std::trunc(540.0f - image->GetHeight() / 2.0f);
  AddLayouts(arrow->Layout(std::trunc(x), y, ButtonContainer::kTopLeft));
}

void ControlsMenuTask::Stop() {
  back_.Destroy();
  left_.Destroy();
  right_.Destroy();
  // The pictures are forgotten before the base class stops, so GetPageButton returns null
  // afterwards. page_ keeps its value.
  for (TwoDee::UI::Button*& page : pages_) page = nullptr;
  MenuTask::Stop();
}

// --- Pages ---

void ControlsMenuTask::SetPage(int32_t page) {
  // Out-of-range pages are dropped, which lets the arrow handlers pass page_ - 1 or page_ + 1
  // unchecked: from page 2, OnNext asks for 3 and page 2 stays.
  if (page < 0 || page >= kPageCount) return;
  page_ = page;
  for (int32_t i = 0; i < kPageCount; ++i) {
    if (pages_[i] != nullptr) pages_[i]->SetVisible(i == page);
  }
  if (left_.GetBackground() != nullptr) left_.GetBackground()->SetVisible(page > 0);
  if (right_.GetBackground() != nullptr) right_.GetBackground()->SetVisible(page < kPageCount - 1);
}

void ControlsMenuTask::OnPrevious(const TwoDee::UI::ControlEventArgs&) {
  SetPage(page_ - 1);
  // Plays even when SetPage ignored the request.
  Audio()->PlaySfx("UI_Select_Default");
}

void ControlsMenuTask::OnNext(const TwoDee::UI::ControlEventArgs&) {
  SetPage(page_ + 1);
  Audio()->PlaySfx("UI_Select_Default");
}

void ControlsMenuTask::OnFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  // Only a sender that now holds the focus sounds, so losing it is silent.
  if (args.sender != nullptr && args.sender->IsFocused()) Audio()->PlaySfx("UI_Highlight_Default");
}

// --- Leaving ---

void ControlsMenuTask::OnBackClicked(const TwoDee::UI::ControlEventArgs&) {
  // The click adds the sound here; the back key in Update calls RunAction directly and stays
  // silent.
  RunAction(1);
  Audio()->PlaySfx("UI_Select_Default");
}

void ControlsMenuTask::RunAction(int32_t action) {
  // The first back wins: until a fade-in clears action_, further calls cannot start the fade
  // again.
  if (action_ != 0 || action != 1) return;
  action_ = action;
  if (standalone_ == 0) {
    // The options menu fades back in while this one fades out.
    const GameTask* root = GetMenuEnvironment().root;
    TaskStack* menus = root != nullptr ? root->GetMenuStack() : nullptr;
    // With no root, menu stack or options menu to be found, this menu simply fades out.
    if (::Task* options = menus != nullptr ? menus->FindByName(OptionsMenuTask::kName) : nullptr) options->Activate();
  }
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

// --- On top ---

int32_t ControlsMenuTask::Activate() {
  // An activation during the fade-out is ignored, so it cannot undo leaving.
  if (IsFadingOut()) return 0;
  fadedOut_ = 0;
  StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  return 0;
}

void ControlsMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  // Clearing action_ lets RunAction accept back again, before input is switched on.
  action_ = 0;
  SetInputEnabled(true);
}

void ControlsMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  // IsFinished also needs action_ to be 1, so a fade-out without back does not end the menu.
  fadedOut_ = 1;
}

void ControlsMenuTask::SetInputEnabled(bool on) {
  for (ButtonContainer* container : {&back_, &left_, &right_}) {
    // The backgrounds are null before Start has built them.
    if (container->GetBackground() != nullptr) container->GetBackground()->SetFocusable(on);
  }
  MenuTask::SetInputEnabled(on);
}

int32_t ControlsMenuTask::Update(uint32_t ms) {
  MenuTask::Update(ms);
  // Input stays off from RunAction until a fade-in ends, so back is not read while leaving.
  if (IsInputEnabled() && IsBackPressed()) RunAction(1);
  return 0;
}

}  // namespace UI

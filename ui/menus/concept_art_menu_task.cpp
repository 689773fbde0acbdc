/*
 * Shows numbered pictures one at a time and lets the player page through the unlocked ones. Start
 * builds the controls and ends in ShowPage, the one place that changes the picture, its number and
 * the arrows together before Relayout fits the picture. Paging skips locked pages and wraps at
 * both ends. Activate fades the menu in and the end of that fade opens input; going back closes
 * input and fades out, so action_ and the input switch guard the time between.
 */
#include "ui/menus/concept_art_menu_task.h"

#include <algorithm>

#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_audio.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_stack.h"
#include "game/text/localization.h"
#include "runtime/format.h"
#include "runtime/hash_name.h"
#include "scene/bundle.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "twodee/image.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"

namespace UI {
namespace {

const MenuTask::FontSpec kCaptionFont{2, 48, 0, 1};
constexpr int32_t kMargin = 15;
constexpr float kPictureMargin = 50.0f;  // reference units kept free around the page
constexpr float kCounterWidth = 100.0f;

// The input actions that page: left and the two page-back actions, right and
// the two page-forward ones.
constexpr uint32_t kPreviousActions = (1u << 3) | (1u << 12) | (1u << 14);
constexpr uint32_t kNextActions = (1u << 1) | (1u << 13) | (1u << 15);

ShellAudio* Audio() { return GetMenuEnvironment().GetAudio(); }

TrackerService* Trackers() {
  GameTaskHost* host = GetMenuEnvironment().host;
  return host != nullptr ? host->GetTrackers() : nullptr;
}

}  // namespace

ConceptArtMenuTask::ConceptArtMenuTask(TwoDee::UI::Context* context)
    : MenuTask(kName, "ConceptArtMenu", context, nullptr, true) {}

// --- Pages ---

bool ConceptArtMenuTask::IsPageUnlocked(int32_t page) {
  // The range is tested first, so the tracker is asked only about pages 0 to kPageCount - 1.
  // Without a tracker service every page counts as locked.
  TrackerService* trackers = Trackers();
  return page >= 0 && page < kPageCount && trackers != nullptr && trackers->IsBonusItemUnlocked(page);
}

int32_t ConceptArtMenuTask::NextUnlockedPage(int32_t from) {
  // Searches upward, then wraps to 0 and stops short of the starting page: with pages 2 and 5
  // unlocked, 5 leads to 2. If no other page is unlocked the answer is -1 and ShowNextPage does
  // nothing.
  for (int32_t page = from + 1; page < kPageCount; ++page) {
    if (IsPageUnlocked(page)) return page;
  }
  for (int32_t page = 0; page < from && page < kPageCount; ++page) {
    if (IsPageUnlocked(page)) return page;
  }
  return -1;
}

int32_t ConceptArtMenuTask::PreviousUnlockedPage(int32_t from) {
  // The min makes a start beyond the last page begin at kPageCount - 1. The second loop wraps to
  // the end and comes down to from + 1.
  for (int32_t page = std::min(from, kPageCount) - 1; page >= 0; --page) {
    if (IsPageUnlocked(page)) return page;
  }
  for (int32_t page = kPageCount - 1; page > from && page >= 0; --page) {
    if (IsPageUnlocked(page)) return page;
  }
  return -1;
}

qon::FixedString<16> ConceptArtMenuTask::PageLabel(int32_t page) {
  // Pages count from 0, labels from 1 with at least three digits: page 0 gives 001, page 41 gives
  // 042 and page 99 gives 100.
  const int32_t number = page + 1;
  const char* zeros = number < 10 ? "00" : (number < 100 ? "0" : "");
  qon::FixedString<16> label;
  qon::Format(label, "{0}{1}", zeros, number);
  return label;
}

int32_t ConceptArtMenuTask::LastPage() {
  const RootIndexList* indexes = GetRootIndexList();
  if (indexes == nullptr) return 0;
  const Localization* localization = GetLocalization();
  // Walks down from the top, so the first bundle found belongs to the highest page. A page counts
  // under its plain name or its localised one. Page 0 is not looked up: it is the answer when
  // nothing else is found.
  for (int32_t page = kPageCount - 1; page > 0; --page) {
    qon::FixedString<50> name;
    qon::Format(name, "ConceptArt{0}", page);
    if (!indexes->FindBundleName(qon::HashName(name.CStr())).IsEmpty()) return page;
    if (localization == nullptr) continue;
    qon::String variant;
    localization->LocalizeName(variant, name.CStr());
    if (!indexes->FindBundleName(qon::HashName(variant.CStr())).IsEmpty()) return page;
  }
  return 0;
}

void ConceptArtMenuTask::ShowPage(int32_t page) {
  currentPage_ = page;
  if (pageCaption_ != nullptr) pageCaption_->SetText(PageLabel(page));
  const bool unlocked = IsPageUnlocked(page);
  qon::ResourceHandle image;
  if (unlocked) {
    qon::FixedString<50> name;
    qon::Format(name, "ConceptArt{0}", page);
    pageBundle_ = FindLanguageBundle(name.CStr(), false);
    const Bundle* bundle = GetReadyBundle(pageBundle_);
    if (bundle != nullptr) image = bundle->Find("ConceptArt");
  } else {
    image = FindSprite("lock");
  }
  // Set before Relayout, which reads it to choose between fitting a page and keeping the lock's
  // own size.
  shownUnlocked_ = unlocked ? 1 : 0;
  if (picture_ != nullptr) picture_->SetImage(image);
  // Start settles on a locked page just when no page is unlocked, so the arrows would lead nowhere
  // and are hidden.
  if (TwoDee::UI::Button* left = left_.GetBackground()) left->SetVisible(unlocked);
  if (TwoDee::UI::Button* right = right_.GetBackground()) right->SetVisible(unlocked);
  Relayout();
}

void ConceptArtMenuTask::ShowPreviousPage() {
  const int32_t page = PreviousUnlockedPage(currentPage_);
  if (page >= 0) ShowPage(page);
}

void ConceptArtMenuTask::ShowNextPage() {
  const int32_t page = NextUnlockedPage(currentPage_);
  if (page >= 0) ShowPage(page);
}

// --- Life ---

int32_t ConceptArtMenuTask::Start() {
  if (const int32_t result = MenuTask::Start(); result != 0) return result;
  currentPage_ = 0;
  // Opens on page 0 if it is unlocked, else on the first unlocked page. With none it stays at 0
  // and ShowPage puts up the lock.
  if (!IsPageUnlocked(0)) {
    const int32_t first = NextUnlockedPage(0);
    if (first >= 0) currentPage_ = first;
  }
  AttachRoot(0.0f);
  const qon::ResourceHandle& bundle = GetBundle();

  InitContainer(&back_);
  TwoDee::UI::Button* arrow =
      MakeImageButton(bundle, back_.GetBackground(), 0, 0, "back_arrow_highlight", "back_arrow");
  back_.AddItem({arrow, false});
  back_.AddItem({MakeCaption(back_.GetBackground(), arrow->GetWidth() + 10.0f, 10, "MENU_BACK", false, -1.0f), true});
  back_.GetBackground()->GetClickedEvent().Subscribe(this, &ConceptArtMenuTask::OnBackClicked);
  AddLayouts(back_.Layout(20, 950, ButtonContainer::kTopLeft));

  bar_ = MakeImageButton(bundle, GetRoot(), 1735, 990, "bar", nullptr);
  AddLayout(LayoutRecord::Of(bar_));
  pageCaption_ = MakeCaption(GetRoot(), 1735, 940, PageLabel(currentPage_).CStr(), true, kCounterWidth);
  AddLayout(LayoutRecord::CaptionOf(pageCaption_));
  // The total is the pages there are, not the pages the viewer could hold.
  totalCaption_ = MakeCaption(GetRoot(), 1735, 1011, PageLabel(LastPage()).CStr(), true, kCounterWidth);
  AddLayout(LayoutRecord::CaptionOf(totalCaption_));

  InitContainer(&left_);
  left_.AddItem({MakeImageButton(bundle, left_.GetBackground(), 0, 0, "left_arrow_highlight", "left_arrow"), false});
  left_.GetBackground()->GetClickedEvent().Subscribe(this, &ConceptArtMenuTask::OnLeftClicked);
  AddLayouts(left_.Layout(70, 477, ButtonContainer::kTopLeft));
  InitContainer(&right_);
  right_.AddItem({MakeImageButton(bundle, right_.GetBackground(), 0, 0, "right_arrow_highlight", "right_arrow"), false});
  right_.GetBackground()->GetClickedEvent().Subscribe(this, &ConceptArtMenuTask::OnRightClicked);
  AddLayouts(right_.Layout(1726, 485, ButtonContainer::kTopLeft));
  for (ButtonContainer* container : {&back_, &left_, &right_}) {
    container->GetBackground()->GetFocusChangedEvent().Subscribe(this, &ConceptArtMenuTask::OnContainerFocusChanged);
  }

  // Gets no layout record, since Relayout computes its rectangle from the image's size.
  picture_ = TwoDee::UI::Button::Create();
  picture_->SetParent(GetRoot());
  picture_->SetFocusable(false);
  // Has to wait until the caption, arrows and picture exist, because it updates all of them and
  // lays them out.
  ShowPage(currentPage_);

  SetNavigation(back_.GetBackground(), {});
  // Each arrow has one link, to Back, and Back has none. Left and right turn pages in Update
  // instead.
  SetNavigation(left_.GetBackground(), {nullptr, back_.GetBackground(), nullptr, nullptr});
  SetNavigation(right_.GetBackground(), {nullptr, back_.GetBackground(), nullptr, nullptr});
  SetDefaultFocus(back_.GetBackground());
  return 0;
}

void ConceptArtMenuTask::InitContainer(ButtonContainer* container) {
  // Needed before AddItem, because the items are created as children of the container's
  // background.
  container->Init(GetRoot(), MenuColours::kMenuBlue, MenuColours::kMenuBlue, MenuColours::kMenuDarkBlue, kMargin);
}

// A slot text in menu blue, centred in its width or left-aligned.
TwoDee::UI::Button* ConceptArtMenuTask::MakeCaption(TwoDee::UI::Control* parent, float x, float y, const char* text,
                                                    bool centre, float width) {
  TwoDee::UI::Button* caption = MakeSlotText(GetBundle(), parent, x, y, kCaptionFont, text, false, width);
  caption->SetTextColor(MenuColours::kMenuBlue);
  caption->SetTextAlignment((centre ? TwoDee::UI::kTextCentre : TwoDee::UI::kTextLeft) | TwoDee::UI::kTextMiddle);
  return caption;
}

void ConceptArtMenuTask::Stop() {
  back_.Destroy();
  left_.Destroy();
  right_.Destroy();
  pageCaption_ = totalCaption_ = bar_ = picture_ = nullptr;
  MenuTask::Stop();
}

void ConceptArtMenuTask::OnContainerFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  if (args.sender != nullptr && args.sender->IsFocused()) Audio()->PlaySfx("UI_Highlight_Poster");
}

// --- Layout ---

void ConceptArtMenuTask::Relayout() {
  MenuTask::Relayout();
  const TwoDee::Image* image = picture_ != nullptr ? TwoDee::GetReadyImage(picture_->GetImage()) : nullptr;
  const TwoDee::UI::Control* root = GetRoot();
  const TwoDee::UI::Button* left = left_.GetBackground();
  const TwoDee::UI::Button* right = right_.GetBackground();
  if (image == nullptr || root == nullptr || left == nullptr || right == nullptr) return;
  const float imageWidth = static_cast<float>(image->GetWidth());
  const float imageHeight = static_cast<float>(image->GetHeight());
  float width = imageWidth, height = imageHeight;  // the lock keeps its own size
  if (shownUnlocked_ != 0 && imageWidth > 0.0f && imageHeight > 0.0f) {
    const float margin = kPictureMargin * std::min(GetScaleX(), GetScaleY());
    const float room = right->GetX() - (left->GetX() + left->GetWidth()) - margin;
    const float tall = root->GetHeight() - margin;
    // The smaller ratio keeps the proportions and fits both ways: a 1000 by 500 picture with 1500
    // by 1000 free gets min(1.5, 2) = 1.5. The scale may enlarge, and it stops at 0 when the
    // margin leaves no space.
    float scale = std::max(0.0f, std::min(room / imageWidth, tall / imageHeight));
    // The page, centred, stays clear of the Back button in the lower left
    // corner: it ends above the button or begins right of it, whichever
    // leaves it larger.
    if (const TwoDee::UI::Button* back = back_.GetBackground()) {
      const float gap = margin / 2.0f;
      // Solves (root height + picture height * scale) / 2 = Back's top - gap for the scale. With a
      // root 1080 high, Back at 950, a gap of 25 and a picture 1000 high it is 770 / 1000 = 0.77,
      // and the picture ends at 925.
      const float above = (2.0f * (back->GetY() - gap) - root->GetHeight()) / imageHeight;
      // The same sum for the left edge: a root 1920 wide, Back ending at 300, a gap of 25 and a
      // picture 1000 wide give 1270 / 1000 = 1.27, so the picture begins at 325.
      const float beside = (root->GetWidth() - 2.0f * (back->GetX() + back->GetWidth() + gap)) / imageWidth;
      // Clearing Back one way is enough, hence the inner max. The outer min means this can shrink
      // the picture but not enlarge it.
      scale = std::min(scale, std::max(0.0f, std::max(above, beside)));
    }
    width = imageWidth * scale;
    height = imageHeight * scale;
  }
  picture_->SetRect((root->GetWidth() - width) / 2.0f, (root->GetHeight() - height) / 2.0f, width, height);
}

// --- Actions, fades and input ---

void ConceptArtMenuTask::RunAction(int32_t action) {
  // action_ keeps kBack until a later fade-in ends, so a second press during the fade-out is
  // ignored.
  if (action_ != kNone || action != kBack) return;
  action_ = action;
  Audio()->PlaySfx("UI_Select_Options");
  // The bonus menu starts to brighten while this fades.
  TaskStack* menus = GetMenuEnvironment().GetMenuStack();
  if (Task* bonus = menus != nullptr ? menus->FindByName("Bonus Menu") : nullptr) bonus->Activate();
  SetInputEnabled(false);
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

int32_t ConceptArtMenuTask::Activate() {
  // A fade-out under way is not turned round: the call changes nothing.
  if (IsFadingOut()) return 0;
  fadedOut_ = 0;
  StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  if (TrackerService* trackers = Trackers()) trackers->ClearNewArt();
  return 0;
}

void ConceptArtMenuTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  // Releases the guard set by RunAction, so Back works again once the menu is fully shown.
  action_ = kNone;
  SetInputEnabled(true);
}

void ConceptArtMenuTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  fadedOut_ = 1;
}

void ConceptArtMenuTask::SetInputEnabled(bool on) {
  for (ButtonContainer* container : {&back_, &left_, &right_}) {
    if (TwoDee::UI::Button* background = container->GetBackground()) background->SetFocusable(on);
  }
  MenuTask::SetInputEnabled(on);
}

int32_t ConceptArtMenuTask::Update(uint32_t ms) {
  if (const int32_t result = MenuTask::Update(ms); result != 0) return result;
  if (!IsInputEnabled()) return 0;
  const uint32_t pressed = GetMenuEnvironment().GetPressedButtons();
  // One action a frame: Back wins over paging, and previous wins over next when both are pressed.
  if (IsBackPressed()) {
    RunAction(kBack);
  } else if ((pressed & kPreviousActions) != 0) {
    ShowPreviousPage();
  } else if ((pressed & kNextActions) != 0) {
    ShowNextPage();
  }
  return 0;
}

}  // namespace UI

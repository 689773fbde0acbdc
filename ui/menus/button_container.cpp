/*
 * Groups several controls under one background button so that they highlight, enable and recolour
 * together. Init creates the background and hooks its focus event; items and decorations are then
 * registered, and Layout measures them, places the background and returns the records that
 * position the rest. From then on the focus handler drives the group's look, until Destroy takes
 * the tree down and empties the lists. The end of the file adds a separate focus handler that
 * plays a sound for slot rows.
 */
#include "ui/menus/button_container.h"

#include <algorithm>

#include "game/services/shell_audio.h"
#include "twodee/ui/button.h"
#include "twodee/ui/control.h"
#include "ui/menus/menu_environment.h"

namespace UI {

namespace MenuColours {
const qon::Colour kMenuBlue(0.0f, 120.0f / 255.0f, 240.0f / 255.0f, 1.0f);
const qon::Colour kMenuDarkBlue(0.0f, 29.0f / 255.0f, 58.0f / 255.0f, 1.0f);
const qon::Colour kSlotGreen(2.0f / 255.0f, 1.0f, 14.0f / 255.0f, 1.0f);
const qon::Colour kHalfSlotGreen(2.0f / 255.0f, 1.0f, 14.0f / 255.0f, 128.0f / 255.0f);
const qon::Colour kSlotGrey(0.16f, 0.16f, 0.16f, 1.0f);
const qon::Colour kTransparent(0.0f, 0.0f, 0.0f, 0.0f);
}  // namespace MenuColours

void ButtonContainer::Init(TwoDee::UI::Control* parent, const qon::Colour& focusedBackground,
                           const qon::Colour& caption, const qon::Colour& focusedCaption, int32_t margin) {
  // Destroy also empties both lists, so items and decorations have to be added after Init, not
  // before it.
  if (IsLive()) Destroy();
  background_ = TwoDee::UI::Button::Create();
  background_->SetParent(parent);
  background_->SetFocusable(false);
  background_->SetImageColor(MenuColours::kTransparent);
  background_->SetFocusedImageColor(focusedBackground);
  // The handler pointer doubles as the live flag that IsLive tests.
  focusHook_ = background_->GetFocusChangedEvent().Subscribe(this, &ButtonContainer::OnFocusChanged);
  captionColour_ = caption;
  focusedCaptionColour_ = focusedCaption;
  margin_ = margin;
}

void ButtonContainer::AddItem(const Item& item) { items_.PushBack(item); }

void ButtonContainer::AddDecoration(TwoDee::UI::Button* decoration) { decorations_.PushBack(decoration); }

qon::Array<MenuTask::LayoutRecord> ButtonContainer::Layout(float x, float y, int32_t anchor) {
  qon::Array<MenuTask::LayoutRecord> records;
  if (background_ == nullptr) return records;
  // Starting from zero means an empty container still gets a size of twice the margin, and an item
  // at a negative position never shifts the origin.
  float right = 0.0f, bottom = 0.0f;
  for (uint32_t i = 0; i < items_.Count(); ++i) {
    TwoDee::UI::Button* item = items_[i].control;
    right = std::max(right, item->GetX() + item->GetWidth());
    bottom = std::max(bottom, item->GetY() + item->GetHeight());
    // Disabled until the group first gains focus.
    item->SetEnabled(false);
    item->SetTextColor(captionColour_);
  }
  const float margin = static_cast<float>(margin_);
  const float width = right + 2.0f * margin;
  const float height = bottom + 2.0f * margin;
  float left = x, top = y;
  // With a 170 x 90 container at (500, 300), kBottomCentre gives left = 500 - 85 = 415 and top =
  // 300 - 90 = 210.
  switch (anchor) {
    case kTopRight: left = x - width; break;
    case kBottomLeft: top = y - height; break;
    case kBottomRight: left = x - width, top = y - height; break;
    case kBottomCentre: left = x - width / 2.0f, top = y - height; break;
    default: break;
  }
  background_->SetPosition(left, top);
  background_->SetSize(width, height);
  // Record order is fixed: the background, then decorations, then items, each in the order added.
  records.PushBack(MenuTask::LayoutRecord::At(background_, left, top, width, height));
  for (uint32_t i = 0; i < decorations_.Count(); ++i) {
    TwoDee::UI::Button* decoration = decorations_[i];
    // The control's rectangle must still hold the insets at this point. In a 120 x 60 container,
    // insets 4, 6, 8, 10 give a record at (4, 6) sized 108 x 44.
    const TwoDee::Rect& insets = decoration->GetRect();
    records.PushBack(MenuTask::LayoutRecord::At(decoration, insets.x, insets.y, width - insets.x - insets.width,
                                                height - insets.y - insets.height));
    decoration->SetEnabled(false);
  }
  for (uint32_t i = 0; i < items_.Count(); ++i) {
    TwoDee::UI::Button* item = items_[i].control;
    // The margin goes into the record only; the item's own position is left unchanged here.
    const float itemX = item->GetX() + margin, itemY = item->GetY() + margin;
    records.PushBack(items_[i].caption
                         ? MenuTask::LayoutRecord::CaptionAt(item, itemX, itemY, item->GetWidth(), item->GetHeight())
                         : MenuTask::LayoutRecord::At(item, itemX, itemY, item->GetWidth(), item->GetHeight()));
  }
  return records;
}

void ButtonContainer::OnFocusChanged(const TwoDee::UI::ControlEventArgs&) {
  // Focus is read from the background rather than the event, so one handler serves both gain and
  // loss.
  const bool focused = background_ != nullptr && background_->IsFocused();
  for (uint32_t i = 0; i < decorations_.Count(); ++i) decorations_[i]->SetEnabled(focused);
  for (uint32_t i = 0; i < items_.Count(); ++i) {
    items_[i].control->SetEnabled(focused);
    items_[i].control->SetTextColor(focused ? focusedCaptionColour_ : captionColour_);
  }
}

void ButtonContainer::SetDecorationsVisible(bool visible) {
  for (uint32_t i = 0; i < decorations_.Count(); ++i) decorations_[i]->SetVisible(visible);
}

void ButtonContainer::Destroy() {
  // The tree goes down before the pointers to its controls are dropped.
  if (IsLive() && background_ != nullptr) background_->DestroyTree();
  background_ = nullptr;
  items_.Clear();
  decorations_.Clear();
  focusHook_ = nullptr;
}

// --- The slot rows' sound ---

void PlaySlotHighlightSound(const TwoDee::UI::ControlEventArgs& args) {
  // The event also fires when focus is lost; the IsFocused test keeps that silent.
  if (args.sender != nullptr && args.sender->IsFocused()) GetMenuEnvironment().GetAudio()->PlaySfx("UI_Highlight_LoadGameText");
}

namespace {

struct SlotHighlightSound {
  void OnFocusChanged(const TwoDee::UI::ControlEventArgs& args) { PlaySlotHighlightSound(args); }
};

}  // namespace

void AttachSlotHighlightSound(TwoDee::UI::Control* control) {
  // Static because the subscription keeps using its address after this function returns; having no
  // state, one instance serves every control.
  static SlotHighlightSound sound;
  if (control != nullptr) control->GetFocusChangedEvent().Subscribe(&sound, &SlotHighlightSound::OnFocusChanged);
}

}  // namespace UI

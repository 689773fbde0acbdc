/*
 * Runs the inventory strip at the bottom of the overlay, together with the tab that opens it and
 * the classic verb bar variant of the same slots. Attach creates the child buttons and ends in
 * Build, which loads the sprites; the other methods use those children without null checks, so
 * Attach has to come first. Each frame Update picks the verb bar layout, the hidden state or the
 * sliding panel, and then steps the tab's fade. AssignItems turns the scroll row into list indexes
 * for the slots and sets the scroll limit that the layouts and Scroll rely on. Clicks and pad
 * presses on the tab and panel do not open or close anything directly: they leave requests with
 * the overlay, whose open flag Update reads.
 */
#include "ui/overlay/inventory_widget.h"

// Sections: the item button, attach and build, the frame, the tab, layout,
// the overlay's inventory step, queries, handlers.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "classic/host/classic_frame_snapshot.h"
#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "twodee/anchored_position.h"
#include "twodee/image.h"
#include "twodee/sprite_buffer.h"
#include "twodee/ui/context.h"
#include "twodee/ui/navigation.h"
#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/vrask_overlay.h"

namespace UI {

namespace {

// Tolerance for deciding that the tab's clamped opacity has reached 0 or 1.
constexpr float kEpsilon = 1.1920929e-7f;
// Time the tab stays fully shown before its fade-out starts; the fade itself takes another 750 ms
// in UpdateTab.
constexpr uint32_t kTabHoldMs = 2000;
// Indexed by the zero-based style_, so style value 1 of SetStyle picks the first colour.
const qon::Colour kSeamColours[3] = {{3.0f / 255.0f, 26.0f / 255.0f, 61.0f / 255.0f, 1.0f},
                                     {0.0f, 48.0f / 255.0f, 57.0f / 255.0f, 1.0f},
                                     {1.0f / 255.0f, 39.0f / 255.0f, 1.0f / 255.0f, 1.0f}};

// Both edges move by the same half unit, so the size is kept: x 10 and width 4 give 9.5 to 13.5.
// While the image is not ready, the flag decides between a plain quad in the given colour and
// drawing nothing.
void DrawStretched(TwoDee::SpriteBuffer* buffer, const qon::ResourceHandle& sprite, const TwoDee::Rect& r,
                   const qon::Colour& colour, bool flatWithoutImage) {
  if (const TwoDee::Image* image = ReadyImage(sprite)) {
    image->DrawInRect(buffer, r.x - 0.5f, r.y - 0.5f, r.x + r.width - 0.5f, r.y + r.height - 0.5f, 0.0f, colour);
  } else if (flatWithoutImage) {
    buffer->AddSprite(r.x - 0.5f, r.y - 0.5f, r.x + r.width - 0.5f, r.y + r.height - 0.5f, 0.0f, 0, 0, 1, 1, colour.r,
                      colour.g, colour.b, colour.a, qon::ResourceHandle());
  }
}

// Falls back to a scale of 1 without an overlay or host, so placing a child never multiplies its
// rectangle by 0.
float ScaleOf(const VraskOverlay* overlay) {
  OverlayHost* host = overlay != nullptr ? overlay->GetHost() : nullptr;
  return host != nullptr ? host->GetUiScale() : 1.0f;
}

}  // namespace

// --- The item button ---

InventoryUIItemButton* InventoryUIItemButton::Create(VraskOverlay* overlay) {
  auto* button = new InventoryUIItemButton();
  button->overlay_ = overlay;
  return button;
}

// Paints in layers: the base button, then the selection, then the item's icon on top. The order
// matters, because a selection drawn last would cover the icon.
void InventoryUIItemButton::OnDraw(TwoDee::SpriteBuffer* buffer) {
  if (buffer == nullptr) return;
  Button::OnDraw(buffer);
  if (selected_) {
    qon::Colour colour = GetImageColor();
    // The tint's own alpha is multiplied by the effective opacity, so the selection fades along
    // with the button.
    colour.a *= GetEffectiveOpacity();
    // Without its picture the selection is a flat quad of the tint.
    if (colour.a > 0.0f) DrawStretched(buffer, selectedImage_, GetAbsoluteRect(), colour, true);
  }
  // The entry is looked up by index on each draw because the overlay rebuilds its list; a kept
  // pointer could go stale. With no entry, icon_ is left as it was and no overlay is drawn here.
  const InventoryItem* item = overlay_ != nullptr ? overlay_->GetInventoryEntry(itemIndex_) : nullptr;
  if (item != nullptr) {
    const SpriteSet4& icons = FindOrAddIcons(item->itemKey);
    icon_ = icons.handles[lowRes_ ? SpriteSet4::kIconLowRes : SpriteSet4::kIcon];
    DrawOverlay(buffer);
  }
}

// --- Attach and build ---

void InventoryUIWidget::Attach(VraskOverlay* overlay, TwoDee::UI::Control* parent) {
  // Set before anything else because Build, called at the end, fetches its bundles and scale
  // through overlay_.
  overlay_ = overlay;
  scrollRow_ = 0;
  openTimer_.Clear();
  tabTimer_.Clear();
  SetVisible(false);
  SetParent(parent);
  GetPadEvent().Subscribe(this, &InventoryUIWidget::OnPanelPad);

  tabButton_ = OverlayUIButton::Create(overlay);
  // The tab and its seam are siblings of the panel, not children. Layout therefore gives them
  // rectangles in the parent's coordinates, and hiding the panel with SetVisible leaves the tab's
  // own flag alone.
  tabButton_->SetParent(parent);
  tabButton_->GetClickedEvent().Subscribe(this, &InventoryUIWidget::OnTabClicked);
  tabButton_->GetMouseEvent().Subscribe(this, &InventoryUIWidget::OnTabMouse);
  tabSeam_ = OverlayUIButton::Create(overlay);
  tabSeam_->SetParent(parent);
  tabOpenIcon_ = InventoryUIItemButton::Create(overlay);
  tabOpenIcon_->SetParent(tabButton_);
  tabOpenIcon_->SetFocusable(false);
  tabOpenIcon_->SetSelectable(false);
  tabCloseIcon_ = InventoryUIItemButton::Create(overlay);
  tabCloseIcon_->SetParent(tabButton_);
  tabCloseIcon_->SetFocusable(false);
  tabCloseIcon_->SetSelectable(false);

  pageUp_ = OverlayUIButton::Create(overlay);
  pageUp_->SetParent(this);
  pageUp_->GetClickedEvent().Subscribe(this, &InventoryUIWidget::OnPageButton);
  // The top row flag without the item flag makes a pad Up on this button close the panel instead
  // of scrolling; see OnPanelPad.
  pageUp_->SetRowFlags(kTopRow | kOtherRowFlag);
  pageDown_ = OverlayUIButton::Create(overlay);
  pageDown_->SetParent(this);
  pageDown_->GetClickedEvent().Subscribe(this, &InventoryUIWidget::OnPageButton);
  // Carries neither row flag that OnPanelPad tests, so pad Up and Down on this button are left
  // unhandled there.
  pageDown_->SetRowFlags(kOtherRowFlag);
  for (int i = 0; i < kSlots; ++i) {
    slotButtons_[i] = InventoryUIItemButton::Create(overlay);
    slotButtons_[i]->SetParent(this);
    // The rows follow the five-column layout: slots 0-4 are the top row, 5-9 the bottom one. The
    // flags stay the same in the 3 x 2 verb bar grid.
    slotButtons_[i]->SetRowFlags((i < 5 ? kTopRow : kBottomRow) | kItemSlot);
    // A click acts through the overlay's activate request.
    slotButtons_[i]->GetClickedEvent().Subscribe(this, &InventoryUIWidget::OnNothing);
  }
  classicUp_ = OverlayUIButton::Create(overlay);
  classicUp_->SetParent(this);
  classicUp_->SetRowFlags(kTopRow | kOtherRowFlag);
  classicUp_->GetClickedEvent().Subscribe(this, &InventoryUIWidget::OnNothing);
  classicDown_ = OverlayUIButton::Create(overlay);
  classicDown_->SetParent(this);
  classicDown_->SetRowFlags(kOtherRowFlag);
  classicDown_->GetClickedEvent().Subscribe(this, &InventoryUIWidget::OnNothing);
  options_ = OverlayUIButton::Create(overlay);
  options_->SetParent(this);
  options_->SetRowFlags(kTopRow | kOtherRowFlag);
  options_->GetClickedEvent().Subscribe(this, &InventoryUIWidget::OnOptionsClicked);
  Build();
}

// Needs the children from Attach. It loads all three styles at once, so a later style change needs
// no loading, just ApplySprites.
void InventoryUIWidget::Build() {
  const qon::ResourceHandle inventory = overlay_ != nullptr ? overlay_->GetInventoryBundle() : qon::ResourceHandle();
  const qon::ResourceHandle uncompressed =
      overlay_ != nullptr ? overlay_->GetInventoryUncompressedBundle() : qon::ResourceHandle();
  classicSlotBackground_ = FindSprite(inventory, "vexo_slot_background_Classic");
  for (int s = 0; s < 3; ++s) {
    char a[64], b[64];
    StyleSprites& set = styleSprites_[s];
    // The third style takes its tab and background from the uncompressed bundle, the other two
    // from the normal one. The open and close icons below come from the uncompressed bundle for
    // all styles.
    const qon::ResourceHandle& framed = s == 2 ? uncompressed : inventory;
    // Fills the zero-based style number into both names: s = 1 turns "vexo_inv_tab_%d" into
    // "vexo_inv_tab_1". The buffers a and b are reused by each call and hold 64 characters with
    // the terminator; snprintf would cut a longer name.
    auto load = [&](SpritePair& pair, const qon::ResourceHandle& bundle, const char* name, const char* low) {
      std::snprintf(a, sizeof(a), name, s);
      std::snprintf(b, sizeof(b), low, s);
      pair.Load(bundle, a, b);
    };
    load(set.tab, framed, "vexo_inv_tab_%d", "vexo_inv_tab_lowres_%d");
    load(set.background, framed, "vexo_inv_background_%d", "vexo_inv_background_lowres_%d");
    load(set.slotBackground, inventory, "vexo_slot_background_%d", "vexo_slot_background_lowres_%d");
    load(set.pageUp, inventory, "vexo_arrow_up_%d", "vexo_arrow_up_lowres_%d");
    load(set.pageDown, inventory, "vexo_arrow_down_%d", "vexo_arrow_down_lowres_%d");
    load(set.openIcon, uncompressed, "vexo_inv_icon_open_%d", "vexo_inv_icon_open_lowres_%d");
    load(set.closeIcon, uncompressed, "vexo_inv_icon_close_%d", "vexo_inv_icon_close_lowres_%d");
    load(set.options, inventory, "vexo_button_options_%d", "vexo_button_options_lowres_%d");
  }
  slotHighlight_.Load(inventory, "vexo_slot_highlight", "vexo_slot_highlight_lowres");
  openHoverIcon_.Load(inventory, "vexo_inv_icon_open_hover", "vexo_inv_icon_open_hover_lowres");
  closeHoverIcon_.Load(inventory, "vexo_inv_icon_close_hover", "vexo_inv_icon_close_hover_lowres");
  slotDisabled_ = FindSprite(inventory, "vexo_slot_disabled");
  slotSelected_ = FindSprite(inventory, "vexo_slot_selected");

  const qon::Colour clear(0.0f, 0.0f, 0.0f, 0.0f);
  // Focus on the tab draws no highlight of its own; UpdateTabHover shows it by switching the icons
  // to their selected pictures.
  tabButton_->SetFocusedImageColor(clear);
  tabButton_->SetFocusable(false);
  tabButton_->SetSelectable(false);
  tabButton_->SetUnfocusOnLeave(true);
  // The seam and the two icons lie over or beside the tab as mere pictures. With input off they do
  // not take the pointer from the tab button.
  tabSeam_->SetInputEnabled(false);
  tabSeam_->SetFocusable(false);
  tabSeam_->SetSelectable(false);
  tabSeam_->SetUnfocusOnLeave(true);
  tabOpenIcon_->SetInputEnabled(false);
  tabOpenIcon_->SetFocusable(false);
  tabOpenIcon_->SetSelectable(false);
  tabCloseIcon_->SetInputEnabled(false);
  tabCloseIcon_->SetUnfocusOnLeave(true);
  pageUp_->SetDisabledImage(slotDisabled_);
  // The user tag is the row step that OnPageButton hands to Scroll: -1 here, 1 for the page down
  // button.
  pageUp_->SetUserTag(-1);
  pageUp_->SetUnfocusOnLeave(true);
  pageDown_->SetDisabledImage(slotDisabled_);
  pageDown_->SetUserTag(1);
  pageDown_->SetUnfocusOnLeave(true);
  for (InventoryUIItemButton* slot : slotButtons_) {
    slot->SetDisabledImage(slotDisabled_);
    slot->SetSelectedImage(slotSelected_);
    slot->SetUnfocusOnLeave(true);
  }
  for (OverlayUIButton* arrow : {classicUp_, classicDown_}) {
    arrow->SetDisabledImage(slotDisabled_);
    // A tag of -1 means that the arrow stands for no verb yet; UpdateArrows replaces it with the
    // kind it finds.
    arrow->SetUserTag(-1);
    arrow->SetUnfocusOnLeave(true);
  }
  options_->SetIconScale(0.9f);
  options_->SetUnfocusOnLeave(true);
  // Must come before ApplySprites, which picks its sprites by style_. It also means that each
  // Build puts the widget back on style 1, whatever was chosen before.
  SetStyle(1);
  ApplySprites();
  Layout(0.0f);
  rebuildPending_ = false;
}

// --- The frame ---

bool InventoryUIWidget::IsRecording() const {
  // A missing overlay or host counts as not recording. The three mode tests below likewise answer
  // false without an overlay.
  OverlayHost* host = overlay_ != nullptr ? overlay_->GetHost() : nullptr;
  return host != nullptr && host->IsRecordingMode();
}

bool InventoryUIWidget::IsTouch() const {
  return overlay_ != nullptr && (overlay_->GetInputMode() & GameInputController::kTouchMode) != 0;
}

bool InventoryUIWidget::IsVerbBarMode() const {
  return overlay_ != nullptr && (overlay_->GetControlMode() & VraskOverlay::kVerbBarMode) != 0;
}

bool InventoryUIWidget::IsClassicArt() const {
  return overlay_ != nullptr && (overlay_->GetControlMode() & VraskOverlay::kClassicArt) != 0;
}

// Chooses one of three paths: verb bar, hidden, or sliding panel. The first two leave early, so
// the slide's timer is read in the last one alone.
void InventoryUIWidget::Update(uint32_t ms) {
  if (overlay_ == nullptr) return;
  if (IsVerbBarMode()) {
    if (ClassicUIWidget::IsVerbBarActive(overlay_)) {
      LayoutVerbBar();
      // The slide path may have left a partial opacity behind; the verb bar grid does not fade.
      SetOpacity(1.0f);
      UpdateTab(ms);
    } else {
      Hide();
    }
    return;
  }
  if (!overlay_->IsInteractionEnabled()) {
    Hide();
    return;
  }
  float t = 0.0f;
  // t is the open share of the panel, and GetFraction is used as the share of time left. With 50
  // of 150 ms gone it is 2/3: an opening panel stands at t = 1/3, a closing one at t = 2/3.
  if (overlay_->IsInventoryOpen()) {
    SetVisible(true);
    SetInputEnabled(true);
    t = 1.0f;
    if (openTimer_.IsActive()) {
      if (openTimer_.IsExpired()) {
        // Clearing the expired timer makes this branch run once per opening, and the tab is then
        // pinned at full opacity.
        openTimer_.Clear();
        SetTabState(kTabOpen);
      } else {
        t = 1.0f - openTimer_.GetFraction();
      }
    }
    // An open wheel dims the panel to a fixed 0.6, which also replaces the slide's fade.
    SetOpacity(overlay_->IsWheelOpen() ? 0.6f : t);
    // A pad has no pointer to find a control with, so focus is put back whenever nothing usable in
    // the panel holds it.
    if ((overlay_->GetInputMode() & GameInputController::kPadMode) != 0 && !HasFocusedControl()) FocusDefault();
    Layout(t);
  } else {
    if (openTimer_.IsActive()) {
      if (openTimer_.IsExpired()) {
        openTimer_.Clear();
        SetVisible(false);
        SetOpacity(1.0f);
        // The slide down has ended, so the tab starts its hold time here and fades out afterwards.
        SetTabState(kTabHolding);
      } else {
        t = openTimer_.GetFraction();
      }
    }
    Layout(t);
    SetOpacity(t);
  }
  // Runs after Layout, which may just have moved the tab out of its verb bar state.
  UpdateTab(ms);
}

void InventoryUIWidget::OnDraw(TwoDee::SpriteBuffer* buffer) {
  // The seam is switched off before the early returns, so it cannot linger from an earlier frame
  // when the panel is hidden or in the verb bar.
  tabSeam_->SetVisible(false);
  tabSeam_->SetOpacity(0.0f);
  if (buffer == nullptr || IsVerbBarMode() || !IsVisible()) return;
  const bool low = IsClassicArt();
  const float alpha = GetEffectiveOpacity();
  // No flat replacement is asked for: while the background is not ready the strip stays empty
  // behind its buttons.
  DrawStretched(buffer, styleSprites_[style_].background.Get(low), GetAbsoluteRect(), qon::Colour(1, 1, 1, alpha),
                false);
  // The seam has no fade of its own, so it waits until the tab is practically opaque.
  if (tabButton_->GetOpacity() > 0.999f) {
    tabSeam_->SetVisible(true);
    tabSeam_->SetOpacity(1.0f);
  }
}

// Update calls this each frame while interaction is off, so its steps have to bear repeating.
// Clearing the timer drops a running slide, which would otherwise go on from the middle later.
void InventoryUIWidget::Hide() {
  openTimer_.Clear();
  SetVisible(false);
  if (overlay_ != nullptr) {
    overlay_->AddTickFlags(VraskOverlay::kBusyThisTick);
    overlay_->SetInventoryOpen(false, false);
  }
  SetTabState(IsRecording() ? kTabRecording : kTabIdle);
  tabSeam_->SetVisible(false);
  tabSeam_->SetOpacity(0.0f);
}

// --- The tab ---

void InventoryUIWidget::EnterTabState(int32_t state) {
  // Any change of state ends a running hold; kTabHolding starts a fresh one below.
  tabTimer_.Clear();
  switch (state) {
    // Never stored as the new state: it becomes kTabIdle, with the opacity left as it is. This is
    // the way out of the verb bar state.
    case kTabBuilt:
      tabButton_->SetVisible(true);
      tabState_ = kTabIdle;
      return;
    case kTabOpen:
      tabButton_->SetVisible(true);
      tabButton_->SetOpacity(1.0f);
      tabButton_->Unfocus();
      break;
    case kTabHolding:
      tabButton_->SetVisible(true);
      tabTimer_.Start(kTabHoldMs);
      break;
    // The opacity is not touched, so UpdateTab raises it from its present value and a half-faded
    // tab does not jump.
    case kTabHover:
    case kTabNewItem:
      tabButton_->SetVisible(true);
      break;
    case kTabIdle:
      tabButton_->SetVisible(true);
      tabButton_->SetOpacity(0.0f);
      if (tabState_ == kTabNewItem) return;  // a new item's fade-in goes on
      break;
    // The verb bar and recording states end up here and hide the tab.
    default:
      tabButton_->SetVisible(false);
      break;
  }
  tabState_ = state;
}

void InventoryUIWidget::SetTabState(int32_t state) {
  // Recording overrides whatever state was asked for, before the guards below are applied.
  if (IsRecording()) state = kTabRecording;
  // Callers repeat their request each frame. Without this test a repeated state would be entered
  // again, clearing or restarting the hold timer.
  if (state == tabState_) return;
  // The verb-bar state is left only for 0, and 0 is honoured only there.
  if (state == kTabBuilt && tabState_ != kTabVerbBar) return;
  if (tabState_ == kTabVerbBar && state != kTabBuilt) return;
  EnterTabState(state);
}

// Steps the state machine by ms. A new item's tab fades in for 250 ms, holds for 2000 and fades
// out for 750, about 3 seconds in all. The touch cases call EnterTabState directly and so skip
// SetTabState's guards.
void InventoryUIWidget::UpdateTab(uint32_t ms) {
  if (overlay_ == nullptr) return;
  if (!overlay_->IsInteractionAllowed()) {
    SetTabState(IsRecording() ? kTabRecording : kTabIdle);
    return;
  }
  const bool touch = IsTouch();
  // Since those guards are skipped, the recording override has to be repeated here.
  const int32_t hover = IsRecording() ? kTabRecording : kTabHover;
  float o = tabButton_->GetOpacity();
  switch (tabState_) {
    case kTabBuilt:
      if (touch) EnterTabState(hover);
      break;
    case kTabOpen:
      tabButton_->SetOpacity(1.0f);
      break;
    case kTabHolding:
      if (touch) {
        EnterTabState(hover);
      } else if (tabTimer_.IsExpired()) {
        // A frame of 15 ms takes off 0.02. The clamp lets a long frame end at exactly 0, where the
        // tab turns idle.
        o = std::clamp(o - static_cast<float>(ms) / 750.0f, 0.0f, 1.0f);
        tabButton_->SetOpacity(o);
        if (std::fabs(o) <= kEpsilon) SetTabState(kTabIdle);
      }
      break;
    case kTabHover:
    case kTabNewItem:
      // A rate of 0.004 per ms goes from 0 to 1 in 250 ms.
      o = std::clamp(o + static_cast<float>(ms) * 0.004f, 0.0f, 1.0f);
      tabButton_->SetOpacity(o);
      // On touch the tab stays in this state at full opacity, as there is no pointer that could
      // bring it back by hovering.
      if (!touch && std::fabs(1.0f - o) <= kEpsilon) SetTabState(kTabHolding);
      break;
    case kTabIdle:
      if (touch) {
        EnterTabState(hover);
      } else {
        tabButton_->SetOpacity(0.0f);
      }
      break;
    // Nothing else in this switch leaves this state: once recording has stopped, the tab becomes
    // visible again but fully transparent.
    case kTabRecording:
      if (!IsRecording()) {
        tabTimer_.Clear();
        tabButton_->SetVisible(true);
        tabButton_->SetOpacity(0.0f);
        tabState_ = kTabIdle;
      }
      break;
    default:
      break;
  }
}

// With y growing downwards, a tab at 0, 0 of 142 x 104 has its apex at -20.8. Halfway across, at x
// = 71, the edge is at 41.6, so y from 41.6 to 104 lies inside.
bool InventoryUIWidget::IsInTabTriangle(const TwoDee::Rect& tab, float x, float y) {
  // Corners (x + w, y + h), (x, y + h), (x, y - 0.2h): left of the slanted edge, above the bottom.
  const float bottom = tab.y + tab.height;
  const float apex = tab.y - 0.2f * tab.height;
  // The width test also guards the division below.
  if (x < tab.x || y > bottom || tab.width <= 0.0f) return false;
  // The slanted edge runs from the apex (x, apex) to (x + w, bottom).
  const float edge = apex + (x - tab.x) / tab.width * (bottom - apex);
  return x <= tab.x + tab.width && y >= edge;
}

// Makes the tab focusable where the pointer allows it, reveals it on approach and asks to close
// the panel when the pointer leaves upwards.
void InventoryUIWidget::UpdateTabHover() {
  if (overlay_ == nullptr) return;
  const bool ok = overlay_->CanPlayerAct() && !IsVerbBarMode();
  // During a slide the tab moves under the pointer, so it takes no focus until the slide is over.
  if (IsOpenTimerRunning() || !ok) {
    tabButton_->SetFocusable(false);
    return;
  }
  float x = 0.0f, y = 0.0f;
  overlay_->GetCursorPosition(&x, &y);
  const uint32_t state = overlay_->GetControlMode() & VraskOverlay::kInteractionMask;
  const TwoDee::Rect tab = tabButton_->GetAbsoluteRect();
  if (overlay_->IsInventoryOpen() && state == VraskOverlay::kInventoryOpenMode) {
    const TwoDee::Rect panel = GetAbsoluteRect();
    if (panel.Contains(x, y)) {
      // Arms closing once the pointer has been inside the panel. Without it, a panel opened while
      // the pointer was still above would close at once.
      closeOnLeaveArmed_ = true;
    } else if (closeOnLeaveArmed_ && y < panel.y && !IsInTabTriangle(tab, x, y)) {
      // Leaving over the top edge closes the panel, except through the tab's triangle, where the
      // pointer may be on its way to click the tab. Leaving at the sides or the bottom does
      // nothing.
      overlay_->PostRequest(VraskOverlay::kRequestCloseInventory);
    }
    tabButton_->SetFocusable(true);
  } else if (!overlay_->IsInventoryOpen() && state != VraskOverlay::kWheelOpenMode) {
    if (tab.Contains(x, y)) {
      // The whole rectangle reveals the tab, but just the triangle makes it focusable. Repeating
      // this each frame turns kTabHolding back into kTabHover, so the hold time really counts from
      // when the pointer leaves.
      SetTabState(kTabHover);
      tabButton_->SetFocusable(IsInTabTriangle(tab, x, y));
    } else {
      tabButton_->SetFocusable(false);
    }
  }
  // The icons take no input themselves, so the tab's focus is copied to them to show their hover
  // pictures.
  tabOpenIcon_->SetSelected(tabButton_->IsFocused());
  tabCloseIcon_->SetSelected(tabButton_->IsFocused());
}

// --- Layout ---

void InventoryUIWidget::PlaceInGroup(TwoDee::UI::Control* child, float groupX, float groupY, float x, float y,
                                     float width, float height) {
  // Group origin and offset are added before scaling, so positions and sizes grow together.
  const float s = ScaleOf(overlay_);
  child->SetRect((groupX + x) * s, (groupY + y) * s, width * s, height * s);
}

// Places everything for an open share t from 0 to 1. Without a host there is no view or scale, and
// the old rectangles stay.
void InventoryUIWidget::Layout(float t) {
  OverlayHost* host = overlay_ != nullptr ? overlay_->GetHost() : nullptr;
  if (host == nullptr) return;
  // Called each frame, but it acts after the verb bar state alone, turning it into kTabIdle;
  // SetTabState ignores it otherwise.
  SetTabState(kTabBuilt);
  pageUp_->SetVisible(true);
  pageDown_->SetVisible(true);
  options_->SetVisible(true);
  const float s = host->GetUiScale();
  const OverlayRect view = host->GetViewRect();
  // At t = 1 the top edge is 241 units above the picture's bottom, with one unit hanging below it.
  // At t = 0 the height is 0 and the top lies one unit under the picture.
  const float h = kPanelHeight * t;
  // The panel's bottom edge lies one scaled unit below the picture's.
  SetRect(view.x, view.y + view.height + (1.0f - h) * s, view.width, h * s);
  const TwoDee::Rect panel = GetRect();
  tabOpenIcon_->SetRect(14.2f * s, 52.0f * s, 56.8f * s, 41.6f * s);
  tabCloseIcon_->SetRect(14.2f * s, 52.0f * s, 56.8f * s, 41.6f * s);
  tabOpenIcon_->SetVisible(t < 1.0f);
  tabCloseIcon_->SetVisible(t >= 1.0f);
  tabSeam_->SetRect(view.x + 4.0f * s, panel.y - 2.0f, 127.8f * s, 4.0f * s);
  // Off by default after each layout; OnDraw turns it on again when the panel is drawn with an
  // opaque tab.
  tabSeam_->SetVisible(false);
  tabSeam_->SetOpacity(0.0f);
  const float tabHeight = 104.0f * s;
  // The tab stands on the panel's top edge and moves with it. While the panel shows at all, the
  // tab reaches one unscaled unit into it, so no gap opens between them.
  tabButton_->SetRect(view.x, panel.y - tabHeight + (t != 0.0f ? 1.0f : 0.0f), 142.0f * s, tabHeight);
  // A closed panel needs its tab placed but not its buttons, which keep their last rectangles.
  if (t == 0.0f) return;

  PlaceInGroup(pageUp_, 20, 20, 0, 0, 60, 96);
  PlaceInGroup(pageDown_, 20, 20, 0, 106, 60, 96);
  for (OverlayUIButton* page : {pageUp_, pageDown_}) {
    page->SetIconScale(0.6f);
    page->SetIconAlignment(36);
    page->SetFocusable(true);
  }
  pageUp_->SetEnabled(scrollRow_ > 0);
  pageDown_->SetEnabled(scrollRow_ < maxScrollRow_);
  for (int i = 0; i < kSlots; ++i) {
    InventoryUIItemButton* slot = slotButtons_[i];
    // Undoes LayoutVerbBar, which hides slots 6-9 and makes the others unfocusable.
    slot->SetVisible(true);
    slot->SetFocusable(true);
    slot->SetIconScale(0.75f);
    // Slot 7 is column 2 of row 1: x = 100 + 292 = 392 and y = 20 + 106 = 126 before scaling.
    PlaceInGroup(slot, 100, 20, 146.0f * static_cast<float>(i % 5), 106.0f * static_cast<float>(i / 5), 136, 96);
  }
  PlaceInGroup(classicUp_, 1020, 20, 0, 0, 110, 96);
  PlaceInGroup(classicDown_, 1020, 20, 0, 106, 110, 96);
  classicUp_->SetIconScale(0.71f);
  classicDown_->SetIconScale(0.71f);
  options_->SetIconScale(0.75f);
  PlaceInGroup(options_, 1150, 20, 0, 0, 72, 72);
}

// Lays out the fixed 3 x 2 grid, without a slide. Focus is turned off on the controls placed here;
// Layout or UpdateArrows turns it on again.
void InventoryUIWidget::LayoutVerbBar() {
  OverlayHost* host = overlay_ != nullptr ? overlay_->GetHost() : nullptr;
  if (host == nullptr) return;
  SetTabState(IsRecording() ? kTabRecording : kTabVerbBar);
  options_->SetVisible(false);
  const float s = host->GetUiScale();
  const OverlayRect view = host->GetViewRect();
  SetRect(view.x, view.y + view.height - kVerbBarHeight * s, view.width, kVerbBarHeight * s);
  PlaceInGroup(pageUp_, 406, 28, 0, 0, 39, 76);
  PlaceInGroup(pageDown_, 406, 28, 0, 80, 39, 76);
  pageUp_->SetIconAlignment(12);
  pageDown_->SetIconAlignment(20);
  for (OverlayUIButton* page : {pageUp_, pageDown_}) {
    page->SetIconScale(0.56f);
    page->SetFocusable(false);
  }
  pageUp_->SetEnabled(scrollRow_ > 0);
  pageDown_->SetEnabled(scrollRow_ < maxScrollRow_);
  for (int i = 0; i < kSlots; ++i) {
    InventoryUIItemButton* slot = slotButtons_[i];
    // Six slots fill the grid; the remaining four are hidden, though AssignItems still gives them
    // indexes.
    if (i >= 6) {
      slot->SetVisible(false);
      continue;
    }
    slot->SetVisible(true);
    slot->SetFocusable(false);
    slot->SetIconScale(0.71f);
    // Slot 4 is column 1 of row 1: x = 450 + 112 = 562 and y = 28 + 80 = 108 before scaling.
    PlaceInGroup(slot, 450, 28, 112.0f * static_cast<float>(i % 3), 80.0f * static_cast<float>(i / 3), 106, 74);
  }
  PlaceInGroup(classicUp_, 808, 27, 0, 0, 85, 76);
  PlaceInGroup(classicDown_, 808, 27, 0, 81, 85, 76);
  for (OverlayUIButton* arrow : {classicUp_, classicDown_}) {
    arrow->SetIconScale(0.58f);
    arrow->SetFocusable(false);
  }
  // Everything is placed either way, but without the remastered art the panel stays hidden.
  SetVisible((overlay_->GetControlMode() & VraskOverlay::kRemasteredArt) != 0);
}

// --- The overlay's inventory step ---

void InventoryUIWidget::AssignItems(const qon::Array<InventoryItem>& entries) {
  const bool verbBar = IsVerbBarMode();
  const int32_t columns = verbBar ? 3 : 5;
  const int32_t n = static_cast<int32_t>(entries.Count());
  // The highest first row that still fills two rows, counting a partly filled last one. With 13
  // items in 5 columns, 13 / 5 - 2 is 0 and the remainder raises it to 1; 10 items give 0, and 3
  // items give -2, cut to 0 below.
  maxScrollRow_ = n / columns - 2;
  if (n > 2 * columns && n % columns != 0) maxScrollRow_ = n / columns - 1;
  if (maxScrollRow_ < 0) maxScrollRow_ = 0;
  // Items may have gone since the last frame, so the old row is pulled back into range.
  scrollRow_ = std::clamp(scrollRow_, 0, maxScrollRow_);
  if (verbBar) {
    // The classic inventory's own row offset of the current character (engine array 148).
    const vrask::ClassicFrameSnapshot* snapshot = VraskOverlay::Snapshot();
    // This row replaces the clamped one and is not limited to maxScrollRow_; the index test in the
    // loop turns slots outside the list into empty ones.
    scrollRow_ = snapshot != nullptr ? snapshot->inventoryScroll : 0;
  }
  bool focusLost = false;
  const bool low = IsClassicArt();
  for (int i = 0; i < kSlots; ++i) {
    InventoryUIItemButton* slot = slotButtons_[i];
    // Slot 7 with row 1 in five columns shows entry 12.
    const int32_t h = i + scrollRow_ * columns;
    if (h >= 0 && h < n) {
      slot->SetItemIndex(h);
      slot->SetSelectable(true);
      slot->SetEnabled(true);
      slot->SetUserTag(h);
      slot->SetSelected(!verbBar && selectedIndex_ == h);
      slot->SetLowRes(low);
    } else {
      // Remembered before the slot is disabled; the focus then moves after the loop, when slot 0
      // already has its new state.
      if (slot->IsFocused()) focusLost = true;
      slot->SetItemIndex(-1);
      slot->SetSelectable(false);
      slot->SetEnabled(false);
      slot->SetUserTag(-1);
      slot->SetSelected(false);
    }
  }
  if (focusLost) FocusDefault();
}

void InventoryUIWidget::UpdateArrows() {
  // Mirrors the engine's two arrow verbs. Without a snapshot both arrows lose their icon and are
  // disabled.
  const vrask::ClassicFrameSnapshot* snapshot = VraskOverlay::Snapshot();
  const bool low = IsClassicArt();
  const vrask::ClassicVerbEntry* records[2] = {snapshot != nullptr ? &snapshot->InventoryUpArrow() : nullptr,
                                               snapshot != nullptr ? &snapshot->InventoryDownArrow() : nullptr};
  OverlayUIButton* buttons[2] = {classicUp_, classicDown_};
  for (int i = 0; i < 2; ++i) {
    int32_t kind = -1;
    // An id or slot with all bits set marks an unused record and leaves kind at -1.
    if (records[i] != nullptr && records[i]->id != 0xFFFFFFFFu && records[i]->slot != 0xFFFFFFFFu) {
      if (records[i]->id == 103) kind = 1;
      if (records[i]->id == 104) kind = 2;
      if (records[i]->id == 105) kind = 3;
    }
    // The picture numbers do not run in the order of the kinds: kind 2 uses 693 and kind 3 uses
    // 692.
    const int32_t object = kind == 1 ? 691 : kind == 2 ? 693 : kind == 3 ? 692 : 0;
    buttons[i]->SetIcon(object != 0 ? FindOrAddIcons(object).handles[low ? SpriteSet4::kIconLowRes : SpriteSet4::kIcon]
                                    : qon::ResourceHandle());
    buttons[i]->SetUserTag(kind);
    buttons[i]->SetFocusable(kind != -1);
    buttons[i]->SetEnabled(kind != -1);
  }
}

void InventoryUIWidget::ApplySprites() {
  // Reads style, art and mode afresh on each call, so a change of any of them shows with the next
  // call.
  const bool low = IsClassicArt();
  const StyleSprites& set = styleSprites_[style_];
  // The classic background goes to the item slots and page buttons; the arrows and the options
  // button keep the style's own even in the verb bar.
  const qon::ResourceHandle& background = IsVerbBarMode() ? classicSlotBackground_ : set.slotBackground.Get(low);
  const qon::ResourceHandle& highlight = slotHighlight_.Get(low);
  tabButton_->SetImage(set.tab.Get(low));
  tabOpenIcon_->SetImage(set.openIcon.Get(low));
  tabOpenIcon_->SetSelectedImage(openHoverIcon_.Get(low));
  tabCloseIcon_->SetImage(set.closeIcon.Get(low));
  tabCloseIcon_->SetSelectedImage(closeHoverIcon_.Get(low));
  pageUp_->SetIcon(set.pageUp.Get(low));
  pageDown_->SetIcon(set.pageDown.Get(low));
  for (OverlayUIButton* page : {pageUp_, pageDown_}) {
    page->SetFocusedImage(highlight);
    page->SetImage(background);
  }
  for (InventoryUIItemButton* slot : slotButtons_) {
    slot->SetFocusedImage(highlight);
    slot->SetImage(background);
  }
  for (OverlayUIButton* arrow : {classicUp_, classicDown_}) {
    arrow->SetImage(set.slotBackground.Get(low));
    arrow->SetFocusedImage(highlight);
  }
  options_->SetIcon(set.options.Get(low));
  options_->SetImage(set.slotBackground.Get(low));
  options_->SetFocusedImage(highlight);
}

// --- Queries ---

int32_t InventoryUIWidget::GetHoveredItemIndex() const {
  // Focus stands for hovering here. The tag returned is the list index that AssignItems stored,
  // and empty slots are passed over.
  for (InventoryUIItemButton* slot : slotButtons_) {
    if (slot->IsFocused() && slot->GetItemIndex() >= 0) return slot->GetUserTag();
  }
  return -1;
}

int32_t InventoryUIWidget::GetHoveredArrow() const {
  if (classicUp_->IsFocused()) return 1;
  if (classicDown_->IsFocused()) return 2;
  return 0;
}

// A disabled button does not count even if it still has focus. When paging reaches the last row
// and disables the page down button, Update can thus give a pad user a new focus.
bool InventoryUIWidget::HasFocusedControl() const {
  if (GetHoveredItemIndex() != -1) return true;
  for (OverlayUIButton* button : {pageUp_, pageDown_, classicUp_, classicDown_}) {
    if (button->IsEnabled() && button->IsFocused()) return true;
  }
  return options_->IsFocused();
}

// Item slots and the classic arrows are deliberately left out of this test, so it can be true
// while one of them is focused.
bool InventoryUIWidget::NoButtonFocused() const {
  if (tabButton_->IsFocused() || options_->IsFocused()) return false;
  if (pageUp_->IsEnabled() && pageUp_->IsFocused()) return false;
  return !(pageDown_->IsEnabled() && pageDown_->IsFocused());
}

// Prefers the first slot; if that is empty or cannot take focus, as in the verb bar, the options
// button gets it.
void InventoryUIWidget::FocusDefault() {
  TwoDee::UI::Context* context = GetContext();
  if (context == nullptr) return;
  InventoryUIItemButton* first = slotButtons_[0];
  context->SetFocusedControl(first->IsEnabled() && first->IsFocusable() ? static_cast<TwoDee::UI::Control*>(first)
                                                                          : options_);
}

// Steps past either end have no effect. The slots show the new row after the next AssignItems.
void InventoryUIWidget::Scroll(int32_t rows) { scrollRow_ = std::clamp(scrollRow_ + rows, 0, maxScrollRow_); }

void InventoryUIWidget::SetStyle(int32_t style) {
  // A value outside 1-3 is ignored and the present style stays. The stored style is zero-based, so
  // GetStyle returns 0-2.
  if (style < 1 || style > 3) return;
  style_ = style - 1;
  tabSeam_->SetImageColor(kSeamColours[style_]);
}

void InventoryUIWidget::MoveCursorToFocus() {
  TwoDee::UI::Context* context = GetContext();
  TwoDee::UI::Control* focused = context != nullptr ? context->GetFocusedControl() : nullptr;
  if (focused == nullptr || overlay_ == nullptr) return;
  const TwoDee::Rect r = focused->GetAbsoluteRect();
  // Aims at the middle of the focused control, so the pointer lies on it and not on a neighbour.
  overlay_->SetCursor(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
}

void InventoryUIWidget::ClearSelection() {
  // Both parts are needed: the index keeps AssignItems from selecting the slot again, and the loop
  // clears the highlight without waiting for it.
  selectedIndex_ = -1;
  for (InventoryUIItemButton* slot : slotButtons_) slot->SetSelected(false);
}

void InventoryUIWidget::SetHeldItem(int32_t object, const qon::ResourceHandle& icon) {
  heldObject_ = object;
  heldIcon_ = icon;
}

// --- Handlers ---

void InventoryUIWidget::OnTabClicked(const TwoDee::UI::ControlEventArgs&) {
  if (overlay_ == nullptr) return;
  // The other requests of the frame are dropped.
  overlay_->ReplaceRequests(overlay_->IsInventoryOpen() ? VraskOverlay::kRequestCloseInventory
                                                        : VraskOverlay::kRequestOpenInventory);
}

void InventoryUIWidget::OnTabMouse(const TwoDee::UI::MouseEventArgs& args) {
  // Shares the click's path. Repeated events before the overlay acts ask for the same thing, since
  // the open flag has not changed in between.
  OnTabClicked(TwoDee::UI::ControlEventArgs{args.sender});
}

void InventoryUIWidget::OnPageButton(const TwoDee::UI::ControlEventArgs& args) {
  // The sender's tag is -1 or 1, set in Build, so one handler serves both buttons.
  if (args.sender != nullptr) Scroll(args.sender->GetUserTag());
}

void InventoryUIWidget::OnOptionsClicked(const TwoDee::UI::ControlEventArgs&) {
  InputControllerHost* host = overlay_ != nullptr ? overlay_->GetInputHost() : nullptr;
  if (host == nullptr) return;
  // Drops the frame's requests first, so the click goes to the input host without also opening or
  // closing the panel.
  overlay_->ReplaceRequests(0);
  host->SendBack(1);
}

// Scrolls at the edge rows before the focus would leave them. With the panel at row 2, two Up
// presses on a top slot scroll to row 0 and the third asks to close. The focused slot stays the
// same while the items move under it.
void InventoryUIWidget::OnPanelPad(TwoDee::UI::PadEventArgs& args) {
  TwoDee::UI::Context* context = GetContext();
  // A focused control that is not an overlay button gives null here and the press is left alone.
  auto* focused = dynamic_cast<OverlayUIButton*>(context != nullptr ? context->GetFocusedControl() : nullptr);
  if (focused == nullptr || overlay_ == nullptr) return;
  const uint32_t flags = focused->GetRowFlags();
  if (TwoDee::UI::IsPadBitSet(args.buttons, TwoDee::UI::kPadUp) && (flags & kTopRow) != 0) {
    if ((flags & kItemSlot) != 0 && scrollRow_ > 0) {
      Scroll(-1);
    } else {
      overlay_->PostRequest(VraskOverlay::kRequestCloseInventory);
    }
    // Set just where the press was used; other presses go on unhandled.
    args.handled = true;
  } else if (TwoDee::UI::IsPadBitSet(args.buttons, TwoDee::UI::kPadDown) && (flags & kBottomRow) != 0 &&
             (flags & kItemSlot) != 0 && scrollRow_ < maxScrollRow_) {
    Scroll(1);
    args.handled = true;
  }
}

}  // namespace UI

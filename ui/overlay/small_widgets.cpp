/*
 * Places and fills three small controls that the overlay shows on top of the game. Setup attaches
 * a widget to its parent, hidden, and ends with Build, which looks up the sprites. From then on
 * Update decides each frame whether the widget is visible and, if so, computes its image, text and
 * rectangle again from the overlay's current state. Input mode, art style and fonts can therefore
 * change between frames without any notification. Strings come through the overlay's host, and the
 * art style picks one sprite of each pair.
 */
#include "ui/overlay/small_widgets.h"

// Sections: the cancel hint, the art-unlock notice, the pause button.

#include <cstdio>

#include "game/input/game_input_controller.h"
#include "game/input/input_controller_host.h"
#include "scene/index.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/vrask_overlay.h"

namespace UI {

namespace {

const qon::Colour kClear(0.0f, 0.0f, 0.0f, 0.0f);

// Returns a default vector while the font is not ready or the text is null. Callers measure again
// on each visible frame, so a layout made before the font was ready corrects itself later.
qon::Vector2 Measure(const qon::ResourceHandle& font, const char* text) {
  const TwoDee::Text::SpriteFont* loaded = TwoDee::GetReadyFont(font);
  return loaded != nullptr && text != nullptr ? loaded->MeasureString(text) : qon::Vector2();
}

// Falls back to the key itself when there is no overlay or host, so the result can then point to
// the caller's own string.
const char* Lookup(VraskOverlay* overlay, const char* key) {
  OverlayHost* host = overlay != nullptr ? overlay->GetHost() : nullptr;
  return host != nullptr ? host->Lookup(key) : key;
}

}  // namespace

// --- The cancel hint ---

CancelUIWidget* CancelUIWidget::Create(VraskOverlay* overlay) {
  auto* widget = new CancelUIWidget();
  widget->overlay_ = overlay;
  return widget;
}

// Call it once per widget: each call creates another label and icon under this control and
// overwrites the pointers to the earlier ones. The children must exist before the first visible
// Update, which uses both without a check.
void CancelUIWidget::Setup(VraskOverlay* overlay, TwoDee::UI::Control* parent) {
  overlay_ = overlay;
  SetVisible(false);
  SetParent(parent);
  SetFocusable(false);
  SetSelectable(false);
  SetImageColor(kClear);
  label_ = OverlayUIButton::Create(overlay);
  label_->SetParent(this);
  label_->SetFocusable(false);
  label_->SetTextShadow(false);
  label_->SetLayoutText(true);
  label_->SetImageColor(kClear);
  label_->SetTextAlignment(36);
  label_->Layout().SetScaleFlags(false, false, false, false);
  hintIcon_ = OverlayUIButton::Create(overlay);
  hintIcon_->SetParent(this);
  hintIcon_->SetFocusable(false);
  hintIcon_->SetSelectable(false);
  hintIcon_->SetImageColor(kClear);
  Build();
}

// Only looks up sprites and sets fields, creating no controls, so it can run again without adding
// children.
void CancelUIWidget::Build() {
  const qon::ResourceHandle icons = Index::Find("Icons", false);
  mouseIcon_ = FindSprite(icons, "right_mouse");
  padIcon_ = FindSprite(icons, "button_b");
  layout_.anchor = 18;  // right, bottom
  rebuildPending_ = false;
}

// All conditions must hold together: the player may act, the overlay is neither busy nor in verb
// bar mode, the wheel and inventory are closed, an item is on the cursor, and the input is not
// touch. The null test has to stay first because everything after it uses the overlay.
bool CancelUIWidget::IsShown() {
  if (overlay_ == nullptr || !overlay_->CanPlayerAct() || !overlay_->IsInteractionAllowed()) return false;
  if ((overlay_->GetTickFlags() & VraskOverlay::kBusyThisTick) != 0) return false;
  if ((overlay_->GetControlMode() & VraskOverlay::kVerbBarMode) != 0) return false;
  if (overlay_->IsWheelOpen() || overlay_->IsInventoryOpen() || !overlay_->HasCursorItem()) return false;
  return (overlay_->GetInputMode() & GameInputController::kTouchMode) == 0;
}

// Uses overlay_ without its own null check, because IsShown has already returned false for a null
// overlay. While hidden, the old layout is simply left in place.
void CancelUIWidget::Update(uint32_t) {
  const bool shown = IsShown();
  if (shown) {
    const char* text = Lookup(overlay_, "MENU_CANCEL");
    const qon::ResourceHandle& font = overlay_->GetSentenceFont();
    const qon::Vector2 size = Measure(font, text);
    const float width = 1.6f * size.x, height = 1.2f * size.y;
    // The offsets count from the bottom right anchor. A text of 100 x 20 gives a box of 160 x 24
    // at (-160, -48): its right edge lies on the anchor and one box height stays free below it.
    layout_.rect = TwoDee::Rect(-width, -2.0f * height, width, height);
    SetRect(layout_.ToScreen(overlay_));
    const bool low = (overlay_->GetControlMode() & VraskOverlay::kClassicArt) != 0;
    icon_ = overlay_->GetSentenceBackground().Get(low);
    const bool pad = (overlay_->GetInputMode() & GameInputController::kPadMode) != 0;
    hintIcon_->SetIcon(pad ? padIcon_ : mouseIcon_);
    OverlayLayout& hint = hintIcon_->Layout();
    // The size is read again each frame because the mouse and pad sprites may differ. The offsets
    // below depend on it: a 50 x 50 icon goes to (-30, -10).
    hint.SetSizeFromSprite(hintIcon_->GetIcon());
    hint.rect.x = -0.6f * hint.rect.width;
    hint.rect.y = -0.2f * hint.rect.height;
    hintIcon_->SetRect(hint.Scaled(overlay_));  // sticks out over the top left corner
    label_->SetFont(font);
    label_->SetText(text);
    label_->Layout().rect = TwoDee::Rect(0.0f, 0.0f, width, height);
    label_->SetRect(label_->Layout().rect);
  }
  SetVisible(shown);
}

// --- The art-unlock notice ---

ArtUnlockUIWidget* ArtUnlockUIWidget::Create(VraskOverlay* overlay) {
  auto* widget = new ArtUnlockUIWidget();
  widget->overlay_ = overlay;
  return widget;
}

void ArtUnlockUIWidget::Setup(VraskOverlay* overlay, TwoDee::UI::Control* parent) {
  overlay_ = overlay;
  SetVisible(false);
  SetParent(parent);
  SetFocusable(false);
  SetSelectable(false);
  SetImageColor(kClear);
  layout_.anchor = 12;  // centre, top
  layout_.SetScaleFlags(false, false, true, true);
  label_ = OverlayUIButton::Create(overlay);
  label_->SetParent(this);
  label_->SetFocusable(false);
  label_->SetLayoutText(true);
  label_->SetImageColor(kClear);
  label_->SetTextColor(qon::Colour(0.96f, 0.91f, 0.42f, 1.0f));
  label_->SetTextAlignment(36);
  label_->Layout().anchor = 33;  // left, middle
  label_->Layout().SetScaleFlags(false, true, false, false);
  Build();
}

void ArtUnlockUIWidget::Build() {
  icon_ = FindSprite(Index::Find("Icons", false), "Art_Unlocked");
  layout_.SetSizeFromSprite(icon_);
  rebuildPending_ = false;
}

// Copies the text, so the caller's string need not outlive the call. An empty copy makes Update
// look up the default text. The notice becomes visible at the next Update, not here.
void ArtUnlockUIWidget::Show(uint32_t ms, const char* text) {
  text_ = text != nullptr ? text : "";
  showTimer_.Start(ms);
}

void ArtUnlockUIWidget::Update(uint32_t) {
  if (!showTimer_.IsActive()) {
    SetVisible(false);
    return;
  }
  // Clearing the timer ends the run, so later frames leave through the inactive branch above until
  // Show starts it again.
  if (showTimer_.IsExpired()) {
    showTimer_.Clear();
    SetVisible(false);
    return;
  }
  SetVisible(true);
  OverlayHost* host = overlay_ != nullptr ? overlay_->GetHost() : nullptr;
  const char* text = !text_.empty() ? text_.c_str() : Lookup(overlay_, "MENU_ART_UNLOCKED");
  const qon::ResourceHandle font = host != nullptr ? host->GetUiFont(0) : qon::ResourceHandle();
  const qon::Vector2 size = Measure(font, text);
  // Only the width of this rectangle is used; the position is set below and the rectangle computed
  // again.
  const TwoDee::Rect r = layout_.ToScreen(overlay_);
  // Centres icon and text as one group: a 60 wide icon with a 200 wide text gives 130, so the icon
  // starts 130 left of the centre.
  const float half = (size.x + r.width) / 2.0f;
  layout_.rect.x = -half;
  layout_.rect.y = 0.0f;
  SetRect(layout_.ToScreen(overlay_));
  label_->SetFont(font);
  label_->SetText(text);
  OverlayLayout& label = label_->Layout();
  label.rect = TwoDee::Rect(half + r.width, 0.0f, size.x, size.y);
  label_->SetRect(label.ToParent(overlay_, &layout_));
  // Fades in over the first half and out over the second.
  const float f = showTimer_.GetFraction();
  // The fraction is the time left, running from 1 to 0: 0.75 gives opacity 0.5, 0.5 gives the full
  // 1, and 0.25 gives 0.5 again.
  SetOpacity(f <= 0.5f ? 2.0f * f : 2.0f * (1.0f - f));
}

// --- The pause button ---

PauseBtnUIWidget* PauseBtnUIWidget::Create(VraskOverlay* overlay) {
  auto* widget = new PauseBtnUIWidget();
  widget->overlay_ = overlay;
  return widget;
}

void PauseBtnUIWidget::Setup(VraskOverlay* overlay, TwoDee::UI::Control* parent) {
  overlay_ = overlay;
  SetVisible(false);
  SetParent(parent);
  SetFocusable(false);
  SetSelectable(false);
  SetFocusedImageColor(qon::Colour(1.0f, 1.0f, 1.0f, 1.0f));
  SetUnfocusOnLeave(true);
  GetClickedEvent().Subscribe(this, &PauseBtnUIWidget::OnClicked);
  layout_.anchor = 10;  // right, top
  Build();
}

void PauseBtnUIWidget::Build() {
  const qon::ResourceHandle inventory = Index::Find("Inventory", false);
  // The loop index is the same zero-based index that style_ holds, so the arrays, this bound and
  // the range check in SetStyle must change together.
  for (int i = 0; i < 3; ++i) {
    char a[64], b[64];
    std::snprintf(a, sizeof(a), "vexo_slot_background_%d", i);
    std::snprintf(b, sizeof(b), "vexo_slot_background_lowres_%d", i);
    slotBackgrounds_[i].Load(inventory, a, b);
    std::snprintf(a, sizeof(a), "vexo_button_options_%d", i);
    std::snprintf(b, sizeof(b), "vexo_button_options_lowres_%d", i);
    optionsIcons_[i].Load(inventory, a, b);
  }
  highlight_.Load(inventory, "vexo_slot_highlight", "vexo_slot_highlight_lowres");
  pauseIcon_ = FindSprite(inventory, "button_pause_zindle");
  rebuildPending_ = false;
}

// Without an input host it returns before touching the requests. Otherwise the overlay's requests
// are replaced with 0 before the back action is sent.
void PauseBtnUIWidget::OnClicked(const TwoDee::UI::ControlEventArgs&) {
  InputControllerHost* host = overlay_ != nullptr ? overlay_->GetInputHost() : nullptr;
  if (host == nullptr) return;
  overlay_->ReplaceRequests(0);
  host->SendBack(1);
}

void PauseBtnUIWidget::Update(uint32_t) {
  if (overlay_ == nullptr) return;
  OverlayHost* host = overlay_->GetHost();
  InputControllerHost* input = overlay_->GetInputHost();
  const uint32_t mode = overlay_->GetControlMode();
  const bool zindle = input != nullptr && input->IsZindleGameActive();
  const bool touch = (overlay_->GetInputMode() & GameInputController::kTouchMode) != 0;
  // Accessibility mode asks for the button with any input; touch asks for it only in the zindle
  // game or the verb bar. The next line can still hide it: with interaction enabled an open
  // inventory does so, and with interaction disabled only the zindle game keeps it.
  bool shown = (host != nullptr && host->IsAccessibilityMode()) ||
               (touch && (zindle || (mode & VraskOverlay::kVerbBarMode) != 0));
  if (shown) shown = overlay_->IsInteractionEnabled() ? !overlay_->IsInventoryOpen() : zindle;
  if (!shown) {
    SetVisible(false);
    return;
  }
  SetVisible(true);
  float x = 0.0f, y = 0.0f;
  overlay_->GetCursorPosition(&x, &y);
  // This tests the rectangle set by the previous Update, since the new one is set at the end. A
  // button that has just moved therefore reacts to the cursor one update later.
  SetFocusable(GetAbsoluteRect().Contains(x, y));
  iconScale_ = 0.75f;
  const bool low = (mode & VraskOverlay::kClassicArt) != 0;
  if (zindle) {
    icon_ = pauseIcon_;
    SetImage(slotBackgrounds_[0].Get(low));
  } else {
    icon_ = optionsIcons_[style_].Get(low);
    SetImage(slotBackgrounds_[style_].Get(low));
  }
  SetFocusedImage(highlight_.Get(low));
  layout_.rect.SetSize(kSize, kSize);
  if (zindle) {
    // With kSize 72 this is (-72, 44.2) from the top right anchor, flush with the right edge and
    // lower down; the other branch gives (-73, 1), one unit in from both edges.
    layout_.rect.SetPosition(-kSize, 0.6f * kSize + 1.0f);
  } else {
    layout_.rect.SetPosition(-kSize - 1.0f, 1.0f);
  }
  SetRect(layout_.ToScreen(overlay_));
}

// Turns styles 1 to 3 into array indices 0 to 2. The range check keeps Update's array accesses
// within bounds.
void PauseBtnUIWidget::SetStyle(int32_t style) {
  if (style >= 1 && style <= 3) style_ = style - 1;
}

}  // namespace UI

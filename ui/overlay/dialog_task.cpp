/*
 * Shows the classic engine's dialogue choices as a list of text buttons with a bullet and two
 * scroll arrows. Start finds the icons and the font and builds the control tree; Update then reads
 * the frame snapshot, fills and stacks the lines, and hides the list when there are no choices.
 * Clicks and pad input do not change the list themselves: they post a verb slot to the classic
 * command ring, and Update shows whatever the snapshot holds afterwards. selectedIndex_ links the
 * two sides, and a null root_ means stopped, which the handlers check before they touch a control.
 */
#include "ui/overlay/dialog_task.h"

// Sections: start and stop, the frame, handlers.

#include <algorithm>
#include <cmath>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_command_ring.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/host_hooks.h"
#include "game/input/input_controller_host.h"
#include "platform/file.h"
#include "render/render_device.h"
#include "runtime/resource_manager.h"
#include "scene/font_directory.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "twodee/text/font_file.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/context.h"
#include "twodee/ui/navigation.h"
#include "twodee/virtual_resolution.h"
#include "ui/overlay/classic_verb_bar.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_sprites.h"
#include "ui/overlay/vrask_overlay.h"

namespace UI {

namespace {

constexpr float kPi = 3.14159265358979f;
// The lines wrap at this share of the display width: 1536 on a display 1920 wide.
constexpr float kWrapShare = 0.8f;
const qon::Colour kClear(0.0f, 0.0f, 0.0f, 0.0f);
const qon::Colour kWhite(1.0f, 1.0f, 1.0f, 1.0f);

TwoDee::UI::Button* IconButton(const qon::ResourceHandle& bundle, const char* sprite) {
  TwoDee::UI::Button* button = TwoDee::UI::Button::Create();
  button->SetImage(FindSprite(bundle, sprite));
  button->SetImageColor(kWhite);
  return button;
}

}  // namespace

Dialog::Dialog(VraskOverlay* overlay) : DialogTask("UI::Dialog"), overlay_(overlay) {}

// Stop also copes with a Start that failed or never ran, since it tests root_ and displayHandler_
// before using them.
Dialog::~Dialog() { Stop(); }

// --- Start and stop ---

bool Dialog::ChooseFont() {
  FontDirectory* fonts = GetFontDirectory();
  font_ = fonts != nullptr ? fonts->FindBestFont(0, 24, 3, false) : qon::ResourceHandle();
  // The directory may hand out a font that is not loaded yet, so it is loaded here before the
  // result is judged. Without a directory the handle stays null and the method reports failure.
  if (qon::ResourceManager* manager = font_.GetManager(); manager != nullptr && !font_.IsReady()) {
    manager->EnsureLoaded(font_);
  }
  return font_.IsReady();
}

void Dialog::ResetTextStyle() {
  OverlayHost* host = overlay_ != nullptr ? overlay_->GetHost() : nullptr;
  // Starting from a fresh layout drops the position, offset and wrap width that Update writes into
  // textStyle_ for the line it measures.
  textStyle_ = TwoDee::Text::TextLayout();
  textStyle_.hAlign = TwoDee::Text::kAlignStart;
  textStyle_.wrapWidth = kWrapShare * (host != nullptr ? host->GetDisplayRect().width : 0.0f);
  textStyle_.depth = 0.0f;
  textStyle_.colour = kWhite;
  textStyle_.shadow = false;
  textStyle_.captionColour = 1;  // the button's caption colour: the lines pulse through it
}

// Returns 0 on success and 1 on failure. The context, the icons and the font are checked before
// the first control is created, so a failed start leaves no half-built tree. missing_ names the
// file at fault, except when there is no UI context: then it keeps its old value.
int32_t Dialog::Start() {
  TwoDee::UI::Context* context = overlay_ != nullptr ? overlay_->GetUiContext() : nullptr;
  if (context == nullptr) return 1;
  iconsBundle_ = Index::Find("Icons", false);
  if (!iconsBundle_.IsReady()) {
    missing_ = FindBundleFile("Icons").CStr();
    return 1;
  }
  if (!ChooseFont()) {
    // The font's own file, or the directory that offers none for the dialogue.
    missing_ = font_.IsNull() ? FontDirectory::kFileName : font_.GetEntry()->key.name.CStr();
    // A font whose glyph sheet the system would not open for want of
    // descriptors is whole: the sheet is the file named, and the report then
    // says why.
    std::string sheet;
    if (!font_.IsNull() && TwoDee::Text::MakeFontSheetName(missing_.c_str(), sheet) &&
        platform::WasOpenRefusedForWantOfDescriptors(sheet.c_str())) {
      missing_ = sheet;
    }
    return 1;
  }
  missing_.clear();

  root_ = TwoDee::UI::Control::Create();
  // The tree stays hidden until Update has placed the lines, so the empty buttons are not seen.
  root_->SetVisible(false);
  root_->SetParent(context->GetRootControl());
  root_->GetPadEvent().Subscribe(this, &Dialog::OnPadInput);
  background_ = TwoDee::UI::Button::Create();
  background_->SetImageColor(0.0f, 0.0f, 0.0f, 0.8f);
  background_->SetParent(root_);
  background_->SetFocusable(false);
  ResetTextStyle();
  for (TwoDee::UI::Button*& button : choiceButtons_) {
    button = TwoDee::UI::Button::Create();
    button->SetPosition(0.0f, 0.0f);
    button->SetFont(font_);
    button->SetParent(root_);
    button->GetClickedEvent().Subscribe(this, &Dialog::OnChoiceClicked);
    button->GetFocusChangedEvent().Subscribe(this, &Dialog::OnControlFocusChanged);
    button->SetLayoutText(true);
    button->SetUseTextLayout(true);
    button->SetTextLayout(textStyle_);
    button->SetWidth(textStyle_.wrapWidth);
    // All four image states are clear, so a line shows as bare text whether it is focused,
    // disabled or both.
    button->SetImageColor(kClear);
    button->SetFocusedImageColor(kClear);
    button->SetDisabledImageColor(kClear);
    button->SetDisabledFocusedImageColor(kClear);
    button->SetTextColor(qon::Colour(0.8f, 0.8f, 0.9f, 0.7f));
    // -1 means no speech line is matched, the same value Update stores when its search finds none.
    button->SetUserTag(-1);
  }
  bullet_ = IconButton(iconsBundle_, "bullet_point");
  bullet_->SetParent(root_);
  bullet_->SetFocusable(false);
  bullet_->SetVisible(false);
  bullet_->SetRect(-kBulletSize, 32.0f, kBulletSize, kBulletSize);
  // The lines begin at x 0 and the bullet sits just left of them. An arrow placed 1.1 of its
  // widths before the bullet leaves a tenth of its width free between the two.
  const float arrowX = bullet_->GetX() - 1.1f * kArrowWidth;
  upArrow_ = IconButton(iconsBundle_, "up_arrow");
  downArrow_ = IconButton(iconsBundle_, "down_arrow");
  for (TwoDee::UI::Button* arrow : {upArrow_, downArrow_}) {
    arrow->SetParent(root_);
    arrow->SetVisible(false);
    arrow->GetFocusChangedEvent().Subscribe(this, &Dialog::OnControlFocusChanged);
    arrow->GetClickedEvent().Subscribe(this, &Dialog::OnArrowClicked);
  }
  upArrow_->SetRect(arrowX, 0.0f, kArrowWidth, kArrowHeight);
  downArrow_->SetRect(arrowX, kArrowHeight, kArrowWidth, kArrowHeight);
  if (OverlayHost* host = overlay_->GetHost()) displayHandler_ = host->AddDisplayHandler(&Dialog::DisplayChanged, this);
  return 0;
}

void Dialog::Stop() {
  // The tree's teardown unfocuses its controls: their handlers must already
  // see a stopped list.
  TwoDee::UI::Control* root = root_;
  root_ = nullptr;
  upArrow_ = downArrow_ = background_ = bullet_ = nullptr;
  for (TwoDee::UI::Button*& button : choiceButtons_) button = nullptr;
  if (root != nullptr) root->DestroyTree();
  if (displayHandler_ != nullptr && overlay_ != nullptr && overlay_->GetHost() != nullptr) {
    overlay_->GetHost()->RemoveDisplayHandler(displayHandler_);
  }
  // Cleared even when the host is already gone, because OnDisplayChanged takes a null handler to
  // mean that the dialogue is stopped.
  displayHandler_ = nullptr;
}

bool Dialog::IsShowing() { return root_ != nullptr && root_->IsVisible(); }

// The host's callback is a plain function with one pointer, so Start registers this one with the
// dialogue itself as that pointer.
void Dialog::DisplayChanged(void* dialog) { static_cast<Dialog*>(dialog)->OnDisplayChanged(); }

void Dialog::OnDisplayChanged() {
  if (displayHandler_ == nullptr || root_ == nullptr) return;
  ChooseFont();
  ResetTextStyle();
  for (TwoDee::UI::Button* button : choiceButtons_) {
    button->SetX(0.0f);
    button->SetFont(font_);
    button->SetTextLayout(textStyle_);
    // Update narrows the buttons to their text, so the new display's full wrap width has to be
    // given back here.
    button->SetWidth(textStyle_.wrapWidth);
  }
}

// --- The frame ---

int32_t Dialog::Update(uint32_t ms) {
  const vrask::ClassicFrameSnapshot* snapshot = VraskOverlay::Snapshot();
  if (root_ == nullptr || snapshot == nullptr || overlay_ == nullptr) return 0;
  OverlayHost* host = overlay_->GetHost();
  TwoDee::UI::Context* context = root_->GetContext();
  // The lines take the pad only while the classic game is on top.
  const bool onTop = host != nullptr && host->IsClassicGameOnTop();
  for (TwoDee::UI::Button* button : choiceButtons_) {
    button->SetEnabled(onTop);
    button->SetNavigationBlockMask(onTop ? 1 : 30);
    button->SetNavigationInputMask(onTop ? 1 : 14);
  }
  const int32_t n = snapshot->DialogChoiceCount();
  const uint32_t mode = overlay_->GetControlMode();
  // Both mode bits must be set to hide a list that has choices; classic art or the verb bar alone
  // still shows it.
  if (n <= 0 || ((mode & VraskOverlay::kClassicArt) != 0 && (mode & VraskOverlay::kVerbBarMode) != 0)) {
    root_->SetVisible(false);
    selectedIndex_ = -1;
    // showing_ makes this a single step at the end of a dialogue, so the pointer is not refreshed
    // in each frame without choices.
    if (showing_) {
      showing_ = false;
      if (host != nullptr) host->RefreshPointerVisibility();
    }
    return 0;
  }
  pulseClock_ += static_cast<float>(ms) / 1000.0f;
  if (pulseClock_ < 0.0f) pulseClock_ = 0.0f;
  while (pulseClock_ > kPulseSeconds) pulseClock_ -= kPulseSeconds;
  // Over one period the sine runs from 0 up to 1 and back, so p goes from 0.75 to 1 and returns to
  // 0.75. Both ends agree, and the pulse does not jump when the clock wraps.
  const float p = ((std::sin(kPi * pulseClock_ / kPulseSeconds) + 1.0f) * 0.5f) * 0.5f + 0.5f;
  const qon::Colour normal = ClassicUIWidget::CaptionColour(0, false);
  qon::Colour focused = ClassicUIWidget::CaptionColour(0, true);
  focused = qon::Colour(focused.r * p, focused.g * p, focused.b * p, 1.0f);

  if (host != nullptr) host->RefreshPointerVisibility();
  if (!showing_) {
    // Focus goes to the first line just once, when the list appears; doing it every frame would
    // undo the player's own moves.
    if (context != nullptr) context->SetFocusedControl(choiceButtons_[0]);
    showing_ = true;
  }
  const TwoDee::Text::SpriteFont* font = TwoDee::GetReadyFont(font_);
  float y = 0.0f, widest = 0.0f;
  // The engine may offer more choices than there are buttons. The rest come into view through the
  // scroll slots.
  const int32_t shown = std::min(n, static_cast<int32_t>(kLines));
  for (int32_t j = 0; j < shown; ++j) {
    TwoDee::UI::Button* button = choiceButtons_[j];
    const char* english = snapshot->DialogChoice(j).text;
    // The tag remembers which speech line the button shows, so the search and the new text are
    // needed only when the button is empty or its choice has changed. Without a host the English
    // text is set again each frame.
    if (button->GetText().IsEmpty() || host == nullptr || !host->IsSpeechLine(button->GetUserTag(), english)) {
      int32_t index = -1;
      const char* spoken = host != nullptr ? host->FindSpeechLine(english, &index) : nullptr;
      button->SetText(spoken != nullptr ? spoken : english);  // without a spoken line: English
      button->SetUserTag(index);
    }
    button->SetVisible(true);
    button->SetY(y);
    button->SetTextColor(normal);
    button->SetFocusedTextColor(focused);
    textStyle_.position = qon::Vector2(0.0f, 0.0f);
    textStyle_.offset = qon::Vector2(0.0f, 0.0f);
    textStyle_.wrapWidth = button->GetWidth();
    // While the font is not ready the height stays 0, and the lines share one y until a later
    // frame can measure them.
    float h = 0.0f;
    if (font != nullptr) {
      widest = std::max(widest, font->MeasureString(button->GetText().CStr()).x);
      h = TwoDee::Text::MeasureLayoutHeight(button->GetText().CStr(), *font, textStyle_);
    }
    button->SetHeight(h);
    y += kLineSpacing * h;
  }
  for (int32_t j = shown; j < kLines; ++j) choiceButtons_[j]->SetVisible(false);
  for (int32_t j = 0; j < shown; ++j) choiceButtons_[j]->SetWidth(std::min(textStyle_.wrapWidth, widest));

  const float W = static_cast<float>(Renderer::GetViewportWidth());
  const float H = static_cast<float>(Renderer::GetViewportHeight());
  // y now holds the height of the whole list, so the root is placed to end a tenth of the screen
  // above the bottom. With H = 1080 and y = 200 it starts at 1080 - (108 + 200) = 772 and ends at
  // 972.
  root_->SetPosition((TwoDee::IsWiderThan14x9() ? 0.1f : 0.12f) * W, H - (0.1f * H + y));
  // The background is a child of the root, so the negative x brings it back to the left edge of
  // the screen.
  background_->SetRect(-root_->GetX(), -15.0f, W + 2.0f, H - root_->GetY() + 2.0f);
  const bool room = host == nullptr || host->GetRemasteredRoom() != 255;
  root_->SetVisible(room);
  bullet_->SetVisible(room);
  const TwoDee::UI::Button* line = choiceButtons_[std::clamp(GetFocusedChoice(), 0, kLines - 1)];
  bullet_->SetRect(-kBulletSize, line->GetY() + (line->GetHeight() - kBulletSize) / 2.0f, kBulletSize, kBulletSize);

  scrollUpSlot_ = snapshot->dialogUpSlot;
  // An arrow about to be hidden must not keep the focus, so it goes back to the line selected
  // before. That index is still known, because focusing an arrow does not change selectedIndex_.
  if (scrollUpSlot_ == 0 && upArrow_->IsFocused() && selectedIndex_ >= 0 && selectedIndex_ < kLines && context) {
    context->SetFocusedControl(choiceButtons_[selectedIndex_]);
  }
  upArrow_->SetVisible(scrollUpSlot_ != 0);
  scrollDownSlot_ = snapshot->dialogDownSlot;
  if (scrollDownSlot_ == 0 && downArrow_->IsFocused() && selectedIndex_ >= 0 && selectedIndex_ < kLines && context) {
    context->SetFocusedControl(choiceButtons_[selectedIndex_]);
  }
  downArrow_->SetVisible(scrollDownSlot_ != 0);
  downArrow_->SetY(y - kArrowHeight);
  return 0;
}

int32_t Dialog::GetFocusedChoice() const {
  for (int32_t j = 0; j < kLines; ++j) {
    if (choiceButtons_[j] != nullptr && choiceButtons_[j]->IsVisibleInTree() && choiceButtons_[j]->IsFocused()) return j;
  }
  // Reached when no line has the focus, as when an arrow holds it. The bullet then stays at the
  // last selected line, and -1 counts as the first.
  return std::max(selectedIndex_, 0);
}

// --- Handlers ---

void Dialog::OnChoiceClicked(const TwoDee::UI::ControlEventArgs& args) {
  const vrask::ClassicFrameSnapshot* snapshot = VraskOverlay::Snapshot();
  if (root_ == nullptr || snapshot == nullptr) return;
  for (int32_t j = 0; j < kLines && j < snapshot->DialogChoiceCount(); ++j) {
    if (choiceButtons_[j] == args.sender) {
      // The slot comes from the snapshot at the time of the click, and the loop stops at its
      // choice count, so a button beyond the current choices posts nothing.
      vrask::ClassicCommandRing::Post(vrask::kCmdClickVerbSlot, snapshot->DialogChoice(j).slot, nullptr);
    }
  }
  // The click is the line's: the engine does not see it as a mouse click too.
  vrask::vraskState().host.latchedButtons &= ~3;
}

void Dialog::OnArrowClicked(const TwoDee::UI::ControlEventArgs& args) {
  if (root_ == nullptr) return;
  if (args.sender == upArrow_) {
    // The list scrolls up: the selected line moves one place down with it.
    if (scrollUpSlot_ != 0 && selectedIndex_ >= 0 && selectedIndex_ < kLines - 1) ++selectedIndex_;
    vrask::ClassicCommandRing::Post(vrask::kCmdClickVerbSlot, scrollUpSlot_, nullptr);
  } else if (args.sender == downArrow_) {
    // The mirror of the case above: the list moves up, so selection 2 becomes 1 to stay with the
    // same sentence, and 0 stays 0.
    if (scrollDownSlot_ != 0 && selectedIndex_ > 0) --selectedIndex_;
    vrask::ClassicCommandRing::Post(vrask::kCmdClickVerbSlot, scrollDownSlot_, nullptr);
  }
}

void Dialog::OnControlFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  if (root_ == nullptr || args.sender == nullptr) return;
  if (args.sender->IsFocused()) {
    if (args.sender == upArrow_ || args.sender == downArrow_) {
      static_cast<TwoDee::UI::Button*>(args.sender)->SetImageColor(kWhite);
    } else {
      selectedIndex_ = GetFocusedChoice();
    }
  } else {
    // Whichever control loses the focus, both arrows go to half opacity; an arrow turns fully
    // white again when it gains it.
    upArrow_->SetImageColor(qon::Colour(1.0f, 1.0f, 1.0f, 0.5f));
    downArrow_->SetImageColor(qon::Colour(1.0f, 1.0f, 1.0f, 0.5f));
  }
}

void Dialog::OnPadInput(TwoDee::UI::PadEventArgs& args) {
  if (root_ == nullptr) return;
  // Pad up scrolls only from the first line, and pad down only from the last. Elsewhere, or with
  // no slot to scroll to, the event is left unhandled. Here selectedIndex_ stays as it is: the
  // focus remains on the same button while the sentences move under it.
  if (choiceButtons_[0]->IsFocused() && TwoDee::UI::IsPadBitSet(args.buttons, TwoDee::UI::kPadUp) &&
      scrollUpSlot_ != 0) {
    vrask::ClassicCommandRing::Post(vrask::kCmdClickVerbSlot, scrollUpSlot_, nullptr);
    args.handled = true;
  } else if (choiceButtons_[kLines - 1]->IsFocused() && TwoDee::UI::IsPadBitSet(args.buttons, TwoDee::UI::kPadDown) &&
             scrollDownSlot_ != 0) {
    vrask::ClassicCommandRing::Post(vrask::kCmdClickVerbSlot, scrollDownSlot_, nullptr);
    args.handled = true;
  }
}

}  // namespace UI

/*
 * Shows a message box as a menu task: a text with a row of answers or, when there are none, a
 * notice that closes once its seconds run out. The static calls only fill in a request and pass it
 * to the root task. Start builds the controls or, lacking the bundle, font or context, settles on
 * a plain box that the least box's routines draw and read. An answer goes through Close, which
 * notes it and fades the box out; the end of that fade reaches Finish, which runs the answer's
 * callback. A plain box has no fades, so its Close calls Finish directly. The close callback waits
 * for Stop.
 */
#include "ui/menus/message_box_task.h"

#include <algorithm>

#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/screen/least_message_box.h"
#include "game/services/shell_audio.h"
#include "render/render_device.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "ui/menus/menu_button_makers.h"
#include "ui/menus/menu_environment.h"

namespace UI {
namespace {

const qon::Colour kImageColour(0.0f, 0.0f, 0.0f, 0.0f);  // an unfocused button draws no box
const qon::Colour kFocusedImageColour(0.0f, 120.0f / 255.0f, 240.0f / 255.0f, 1.0f);
const qon::Colour kTextColour(0.0f, 120.0f / 255.0f, 240.0f / 255.0f, 1.0f);
const qon::Colour kFocusedTextColour(0.0f, 29.0f / 255.0f, 58.0f / 255.0f, 1.0f);

// Places on the background, in reference units.
constexpr float kBackgroundX = 335.0f, kBackgroundY = 129.0f;
constexpr float kTextX = 625.0f, kTextY = 343.0f, kTextWidth = 978.0f;
constexpr float kButtonRowY = 623.0f;
constexpr float kButtonMargin = 30.0f;
constexpr int32_t kButtonGap = 45;
// Floor of the countdown: below zero is enough to close the box, so the remaining time need not
// sink further while the close is pending.
constexpr float kShortestSeconds = -0.5f;

// Can be null, so the static calls test it before use.
GameTask* Root() { return GetMenuEnvironment().root; }

}  // namespace

// --- Statics ---

::Task* MessageBoxTask::Show(const char* textKey, float seconds, const char* const* buttonKeys,
                             const MessageBoxCallback* callbacks, int32_t count, MessageBoxCallback onClose,
                             int32_t defaultButton) {
  MessageBoxRequest request;
  request.text = textKey;
  request.seconds = seconds;
  request.kind = MessageBoxRequest::kCustom;
  request.onClose = onClose;
  request.defaultButton = defaultButton;
  // The extra ones are dropped.
  for (int32_t i = 0; i < count && i < MessageBoxRequest::kMaxButtons; ++i) {
    // A null array is allowed: its buttons then get an empty key or no callback.
    request.buttonKeys[i] = buttonKeys != nullptr ? buttonKeys[i] : "";
    request.buttonCallbacks[i] = callbacks != nullptr ? callbacks[i] : nullptr;
    // Counted inside the loop, so the count cannot pass kMaxButtons however large the caller's
    // count is.
    request.buttonCount = i + 1;
  }
  GameTask* root = Root();
  return root != nullptr ? root->ShowMessageBox(request) : nullptr;
}

::Task* MessageBoxTask::ShowStandard(const char* textKey, float seconds, int32_t kind, MessageBoxCallback first,
                                     MessageBoxCallback second, MessageBoxCallback onClose, int32_t defaultButton) {
  // A kind outside this range yields null and no box is requested.
  if (kind < MessageBoxRequest::kNoButtons || kind > MessageBoxRequest::kYesNo) return nullptr;
  MessageBoxRequest request;
  request.text = textKey;
  request.seconds = seconds;
  request.kind = kind;
  request.first = first;
  request.second = second;
  request.onClose = onClose;
  request.defaultButton = defaultButton;
  GameTask* root = Root();
  return root != nullptr ? root->ShowMessageBox(request) : nullptr;
}

void MessageBoxTask::CloseOpen() {
  if (GameTask* root = Root()) root->CloseOpenMessageBox();
}

void MessageBoxTask::CloseIfMessageBox(const ::Task* box) {
  if (GameTask* root = Root()) root->CloseMessageBox(box);
}

// --- Life ---

MessageBoxTask::MessageBoxTask(TwoDee::SpriteBuffer* buffer, const MessageBoxRequest& request)
    : MenuTask(kName, kBundleName, buffer, DeferredBundle{}),
      onClose_(request.onClose),
      textKey_(request.text != nullptr ? request.text : ""),
      seconds_(request.seconds),
      defaultButton_(request.defaultButton),
      anyAnswer_(request.anyAnswer),
      alone_(request.alone) {
  // buttonTextCount_ is the number of answers offered, while buttonCount_ is the number of
  // controls built for them. A plain box has answers but no controls, so code shared with it must
  // use buttonTextCount_.
  buttonTextCount_ = request.ResolveButtons(buttonTexts_, callbacks_);
}

bool MessageBoxTask::WaitForBundle() {
  WaitForBundleLoad();
  return IsBundleReady();
}

int32_t MessageBoxTask::Start() {
  // The constructor deferred the bundle, so its load is waited for here. A failed load does not
  // stop the start; it only makes the box plain.
  const bool bundle = WaitForBundle();
  MenuTask::Start();
  AttachRoot(0.0f);
  // Without its picture or its font the box still has to be read and answered.
  plain_ = !bundle || FindFont(font_, 1.0f).IsNull() || GetContext() == nullptr;
  if (!plain_) BuildControls();
  Relayout();
  return 0;
}

void MessageBoxTask::BuildControls() {
  const qon::ResourceHandle picture = FindSprite("background");
  background_ = TwoDee::UI::Button::Create();
  background_->SetFocusable(false);
  background_->SetImage(picture);
  background_->SetParent(GetRoot());
  const qon::Vector2 size = ImageSize(picture);
  AddLayout(LayoutRecord::At(background_, kBackgroundX, kBackgroundY, size.x, size.y));

  text_ = CreateTextButton(background_, kTextX, kTextY, font_, textKey_, kTextWidth, 0.0f, 2, 0);
  AddLayout(LayoutRecord::CaptionOf(text_));

  // With no answer to give, a waiting caption takes the place of the button row.
  if (buttonTextCount_ == 0) {
    waitText_ = CreateTextButton(background_, kTextX, kButtonRowY, font_, "MENU_PLEASE_WAIT", 0.0f, 0.0f, 2, 2);
    AddLayout(LayoutRecord::CaptionOf(waitText_));
  }
  int32_t totalWidth = 0;
  for (int32_t i = 0; i < buttonTextCount_; ++i) {
    TwoDee::UI::Button* button =
        CreateTextButton(background_, kTextX, kButtonRowY, font_, buttonTexts_[i], 0.0f, kButtonMargin, 2, 2);
    // The tag is the answer's index: OnButtonClicked hands it to Close, and Finish uses it to pick
    // the callback.
    button->SetUserTag(i);
    button->GetClickedEvent().Subscribe(this, &MessageBoxTask::OnButtonClicked);
    button->GetFocusChangedEvent().Subscribe(this, &MessageBoxTask::OnButtonFocusChanged);
    buttons_[buttonCount_++] = button;
    // Widths are cut to whole units here and again when the row is placed, so the total agrees
    // with the steps between buttons.
    totalWidth += static_cast<int32_t>(button->GetWidth());
  }
  // One row centred on the background, 45 units between the buttons.
  int32_t x = (1023 - kButtonGap * buttonCount_ - totalWidth) / 2 + 121;
  // Placing has to wait until every width is known. Buttons 100 and 120 wide give x = (1023 - 90 -
  // 220) / 2 + 121 = 477 for the first and 477 + 100 + 45 = 622 for the second. Each layout record
  // is made after SetX, so that it takes the final place.
  for (int32_t i = 0; i < buttonCount_; ++i) {
    buttons_[i]->SetX(static_cast<float>(x));
    x += static_cast<int32_t>(buttons_[i]->GetWidth()) + kButtonGap;
    AddLayout(LayoutRecord::CaptionOf(buttons_[i]));
  }
  // An index out of range picks the nearest button: of two buttons, 5 gives the second and -1 the
  // first. The count is tested first because std::clamp needs a range that is not empty.
  if (buttonCount_ > 0) SetDefaultFocus(buttons_[std::clamp(defaultButton_, 0, buttonCount_ - 1)]);
}

// Anchor 0 puts x or y at the left or top edge, 1 at the right or bottom, 2 at the centre. A
// positive minimumWidth is taken as the width itself, whatever the text measures; otherwise the
// width is the measured text plus the margin. A text measuring 80 by 24 with margin 30, centred on
// 625, 623, becomes 110 by 54 at 570, 596.
TwoDee::UI::Button* MessageBoxTask::CreateTextButton(TwoDee::UI::Control* parent, float x, float y,
                                                     const FontSpec& font, const char* textKey, float minimumWidth,
                                                     float margin, int32_t hAnchor, int32_t vAnchor) {
  TwoDee::UI::Button* button = TwoDee::UI::Button::Create();
  button->SetParent(parent);
  // Answer buttons become focusable only when SetInputEnabled turns them on; the captions are not
  // in buttons_ and stay as they are.
  button->SetFocusable(false);
  button->SetImageColor(kImageColour);
  button->SetFocusedImageColor(kFocusedImageColour);
  button->SetTextColor(kTextColour);
  button->SetFocusedTextColor(kFocusedTextColour);
  button->SetTextAlignment(TwoDee::UI::kTextCentre | TwoDee::UI::kTextMiddle);
  // Translated before it is measured, so the size fits the text in the player's language.
  button->SetText(Translate(textKey));
  const qon::ResourceHandle fontHandle = FindFont(font, 1.0f);
  button->SetFont(fontHandle);
  qon::Vector2 measured;
  if (const TwoDee::Text::SpriteFont* sprites = TwoDee::GetReadyFont(fontHandle)) {
    measured = sprites->MeasureString(button->GetText().CStr());
  }
  const float width = minimumWidth > 0.0f ? minimumWidth : margin + measured.x;
  const float height = margin + measured.y;
  const float left = hAnchor == 1 ? x - width : (hAnchor == 2 ? x - width / 2.0f : x);
  const float top = vAnchor == 1 ? y - height : (vAnchor == 2 ? y - height / 2.0f : y);
  button->SetPosition(left, top);
  button->SetSize(width, height);
  return button;
}

void MessageBoxTask::Stop() {
  background_ = nullptr;
  text_ = nullptr;
  waitText_ = nullptr;
  // The pointers are only dropped here, not deleted; with the count at zero, loops over the
  // buttons find nothing.
  std::fill(buttons_, buttons_ + MessageBoxRequest::kMaxButtons, nullptr);
  buttonCount_ = 0;
  if (MessageBoxCallback onClose = onClose_) {
    // Cleared before the call, so that a Stop reached again, even from within the callback, does
    // not run it twice.
    onClose_ = nullptr;  // once
    onClose();
  }
  MenuTask::Stop();
}

int32_t MessageBoxTask::Activate() {
  // A box already fading out keeps that fade and its answer when it is activated again.
  if (!IsFadingOut()) {
    finished_ = 0;
    if (!plain_) StartFadeIn(nullptr, 1.0f, kFadeSecondsPerUnit);
  }
  return 0;
}

// --- Input ---

void MessageBoxTask::OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeInDone(args);
  // Close accepts an answer only while this is -1, so it is reset before input is turned on.
  chosen_ = -1;
  SetInputEnabled(true);
}

void MessageBoxTask::SetInputEnabled(bool on) {
  // The base call gives a control the focus when input comes on, so the buttons must be focusable
  // before it.
  for (int32_t i = 0; i < buttonCount_; ++i) buttons_[i]->SetFocusable(on);
  MenuTask::SetInputEnabled(on);
}

void MessageBoxTask::OnButtonFocusChanged(const TwoDee::UI::ControlEventArgs& args) {
  // Only the button that now holds the focus sounds, not the one that lost it.
  if (args.sender != nullptr && args.sender->IsFocused()) GetMenuEnvironment().GetAudio()->PlaySfx("UI_Highlight_Default");
}

void MessageBoxTask::OnButtonClicked(const TwoDee::UI::ControlEventArgs& args) {
  if (args.sender != nullptr) Close(args.sender->GetUserTag());
  // Every click sounds, also one after the choice was made.
  GetMenuEnvironment().GetAudio()->PlaySfx("UI_Select_Default");
}

void MessageBoxTask::Close(int32_t index) {
  // The first answer wins. Closing without one passes -1, which leaves chosen_ open, so Update
  // tests IsFadingOut before such a call and UpdatePlain tests finished_.
  if (chosen_ != -1) return;
  if (plain_) {
    chosen_ = index;
    Finish();
    return;
  }
  // Nothing is lost by returning: closeRequested_ stays set until Finish, and a spent countdown
  // stays below zero, so Update tries again next frame.
  if (!IsBundleReady()) return;
  chosen_ = index;
  SetInputEnabled(false);
  // This drops a fade-in still running without announcing it, so OnFadeInDone cannot reset the
  // choice just made.
  StartFadeOut(nullptr, 0.0f, kFadeSecondsPerUnit);
}

void MessageBoxTask::OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) {
  MenuTask::OnFadeOutDone(args);
  Finish();
}

void MessageBoxTask::Finish() {
  // An index of -1, from a timeout or a requested close, runs no answer callback.
  if (chosen_ >= 0 && chosen_ < buttonTextCount_ && callbacks_[chosen_] != nullptr) callbacks_[chosen_]();
  finished_ = 1;
  closeRequested_ = 0;
}

// --- Frame ---

int32_t MessageBoxTask::Update(uint32_t ms) {
  if (plain_) {
    UpdatePlain(ms);
    return 0;
  }
  MenuTask::Update(ms);
  if (buttonTextCount_ == 0) {
    // Time counts from the first update, during the fade-in too. One second at 16 ms a frame
    // leaves 0.008 after 62 frames and closes on the 63rd.
    seconds_ = std::max(kShortestSeconds, seconds_ - static_cast<float>(ms) / 1000.0f);
    if (seconds_ < 0.0f && !IsFadingOut()) Close(-1);
  }
  if (closeRequested_ != 0 && !IsFadingOut()) Close(-1);
  if (buttonCount_ == 0 || !IsInputEnabled() || IsFadingOut()) return 0;
  // A box with one answer takes Escape and a click anywhere as that answer
  // (its controls may not even be drawn: the fatal box of a folder without shaders).
  if (anyAnswer_) {
    const MenuButtons buttons = GetMenuEnvironment().host != nullptr ? GetMenuEnvironment().host->GetMenuButtons()
                                                                      : MenuButtons();
    if (buttons.back || buttons.click) {
      Close(0);
      GetMenuEnvironment().GetAudio()->PlaySfx("UI_Select_Default");
    }
    // Leaves out the Back test below, which would answer with the last button instead of the
    // first.
    return 0;
  }
  // Back answers with the last button, as the least box does: "No" on a
  // question, "OK" on a notice. Back goes back in every menu; a box it could
  // not answer would leave only Return, which on a question opened again by
  // Return loops.
  if (IsBackPressed()) {
    Close(buttonCount_ - 1);
    GetMenuEnvironment().GetAudio()->PlaySfx("UI_Select_Default");
  }
  return 0;
}

void MessageBoxTask::UpdatePlain(uint32_t ms) {
  // Without this, a box closed with -1 would go through Finish again on later frames.
  if (finished_ != 0) return;
  if (closeRequested_ != 0) {
    Close(-1);
    return;
  }
  if (buttonTextCount_ == 0) {
    seconds_ = std::max(kShortestSeconds, seconds_ - static_cast<float>(ms) / 1000.0f);
    if (seconds_ < 0.0f) Close(-1);
    return;
  }
  const int32_t choice = ReadLeastMessageBoxChoice(GetMenuEnvironment().host, buttonTextCount_, anyAnswer_);
  // A negative choice means that nothing was answered this frame.
  if (choice >= 0) Close(choice);
}

int32_t MessageBoxTask::Render(uint32_t ms) {
  TwoDee::SpriteBuffer* buffer = GetSpriteBuffer();
  if (plain_) {
    if (finished_ == 0) {
      DrawLeastMessageBox(GetMenuEnvironment().host, buffer, textKey_, buttonTexts_, buttonTextCount_, 1.0f);
    }
    return 0;
  }
  // The screen underneath darkens by up to a half as the box fades in.
  if (buffer != nullptr && GetRoot() != nullptr) {
    const float w = static_cast<float>(Renderer::GetViewportWidth());
    const float h = static_cast<float>(Renderer::GetViewportHeight());
    // Added before the menu's own drawing so that it lies under the box. At root opacity 0.5 its
    // alpha is 0.25. The viewport size is read each frame, so the shade follows a display change.
    buffer->AddSprite(0, 0, w, h, 0.0f, 0, 0, 1, 1, 0, 0, 0, GetRoot()->GetOpacity() * 0.5f, qon::ResourceHandle());
  }
  return MenuTask::Render(ms);
}

}  // namespace UI

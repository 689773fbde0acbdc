#pragma once
// UI::MessageBoxTask ("Message Box"): the modal message box of the whole
// program: a text over the darkened screen with zero to four buttons, each
// with its callback, an on-close callback, and for a box without buttons a
// "please wait" line and a close after its seconds. It is see-through and has
// a UI context of its own. Boxes are shown through the four statics, which
// hold the message-box lock (GameTask::ShowMessageBox).
//
// Life: queued -> fading in (input off) -> waiting (the default button
// focused; a box without buttons counts its seconds from its first update) ->
// fading out (a button, the time or a close request) -> finished (the chosen
// button's callback has run) -> popped (Stop runs the on-close callback once).
//
// A box whose bundle or font cannot be had draws and answers as the shell's
// least box does (game/screen/least_message_box.h), with the same callbacks.
// Main thread only, except the statics and RequestClose (under the lock).

#include <cstdint>

#include "game/tasks/message_box.h"
#include "ui/menus/menu_task.h"

namespace UI {

class MessageBoxTask : public MenuTask, public ::MessageBoxTask {
 public:
  static constexpr const char* kName = "Message Box";
  static constexpr const char* kBundleName = "MessageBox";
  static constexpr float kFadeSecondsPerUnit = 0.25f;

  // --- The four ways to a box (any thread; the box, or null) ---
  static ::Task* Show(const char* textKey, float seconds, const char* const* buttonKeys,
                      const MessageBoxCallback* callbacks, int32_t count, MessageBoxCallback onClose,
                      int32_t defaultButton);
  // kind 0: no buttons, 1: "MENU_OK", 2: "MENU_YES" and "MENU_NO"; any other shows nothing.
  static ::Task* ShowStandard(const char* textKey, float seconds, int32_t kind, MessageBoxCallback first,
                              MessageBoxCallback second, MessageBoxCallback onClose, int32_t defaultButton);
  static void CloseOpen();                          // the lowest box on the menu stack
  static void CloseIfMessageBox(const ::Task* box);  // only a box still on the stack or on its way there

  MessageBoxTask(TwoDee::SpriteBuffer* buffer, const MessageBoxRequest& request);

  // --- Task ---
  int32_t Update(uint32_t ms) override;
  int32_t Render(uint32_t ms) override;
  bool IsSeeThrough() override { return !alone_; }
  int32_t Activate() override;
  int32_t Start() override;  // waits for the bundle
  void Stop() override;      // the on-close callback, once
  bool IsFinished() override { return finished_ != 0; }

  // --- Menu ---
  void OnFadeInDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void OnFadeOutDone(const TwoDee::UI::ComponentEventArgs& args) override;
  void SetInputEnabled(bool on) override;
  bool DrawsBackdrop() override { return false; }
  bool CanShowWithoutBundle() const override { return true; }  // in its plain form

  void RequestClose() override { closeRequested_ = 1; }
  // Chooses a button (-1: none) and fades out; once, and only with the bundle ready.
  void Close(int32_t index);
  // A button under the background, its caption translated and measured.
  TwoDee::UI::Button* CreateTextButton(TwoDee::UI::Control* parent, float x, float y, const FontSpec& font,
                                       const char* textKey, float minimumWidth, float margin, int32_t hAnchor,
                                       int32_t vAnchor);

  int32_t GetChosen() const { return chosen_; }
  int32_t GetButtonCount() const { return buttonCount_; }
  TwoDee::UI::Button* GetButton(int32_t i) const { return i >= 0 && i < buttonCount_ ? buttons_[i] : nullptr; }
  TwoDee::UI::Button* GetBackground() const { return background_; }
  TwoDee::UI::Button* GetText() const { return text_; }
  TwoDee::UI::Button* GetWaitText() const { return waitText_; }
  const char* GetTextKey() const { return textKey_; }
  float GetSeconds() const { return seconds_; }
  bool IsPlain() const { return plain_; }  // drawn as the least box

 protected:
  ~MessageBoxTask() override = default;

 private:
  void OnButtonClicked(const TwoDee::UI::ControlEventArgs& args);
  void OnButtonFocusChanged(const TwoDee::UI::ControlEventArgs& args);
  bool WaitForBundle();  // false: no bundle will come
  void BuildControls();
  void UpdatePlain(uint32_t ms);
  void Finish();

  TwoDee::UI::Button* background_ = nullptr;
  TwoDee::UI::Button* text_ = nullptr;
  TwoDee::UI::Button* waitText_ = nullptr;
  const char* buttonTexts_[MessageBoxRequest::kMaxButtons] = {};
  int32_t buttonTextCount_ = 0;
  TwoDee::UI::Button* buttons_[MessageBoxRequest::kMaxButtons] = {};
  int32_t buttonCount_ = 0;
  MessageBoxCallback callbacks_[MessageBoxRequest::kMaxButtons] = {};
  MessageBoxCallback onClose_ = nullptr;
  const char* textKey_ = "";
  float seconds_ = 0.0f;
  int32_t chosen_ = -1;
  uint8_t finished_ = 0;
  uint8_t closeRequested_ = 0;
  FontSpec font_{0, 55, 0, 1};
  int32_t defaultButton_ = 0;
  bool anyAnswer_ = false;  // Escape and a click anywhere choose the first button too
  bool alone_ = false;      // hides the tasks under it
  bool plain_ = false;
};

}  // namespace UI

#include "ui/menus/menu_environment.h"

#include "game/input/game_input_controller.h"
#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_audio.h"
#include "game/tasks/task_stack.h"
#include "render/render_device.h"
#include "twodee/ui/ui_input.h"
#include "ui/menus/menu_task.h"

namespace UI {
namespace {

MenuEnvironment g_environment;

TwoDee::UI::InputSource* FrameInput() {
  return g_environment.controller != nullptr ? g_environment.controller->GetInputState() : g_environment.input;
}

// The frame's input with the menu keys held back while the top menu opens
// (GetPressedButtons says when), and given back in order once a menu takes
// input. What a frame does with them is decided once, at its first read:
// every read of a frame comes from the top menu's update, after the menu
// stack has pushed and popped what it had queued.
class MenuInput : public TwoDee::UI::InputSource {
 public:
  // Directions, accept, back and start. The page and tab actions are not
  // held: the settings pages take them with input on or off.
  static constexpr uint32_t kMenuKeys = 0x3Fu | (1u << 8);
  static constexpr uint32_t kRoom = 8;  // presses held at most; later ones are dropped

  uint32_t GetHeldButtons() const override {
    const TwoDee::UI::InputSource* input = FrameInput();
    return input != nullptr ? input->GetHeldButtons() : 0;
  }
  uint32_t GetPressedButtons() const override {
    const TwoDee::UI::InputSource* input = FrameInput();
    const uint32_t real = input != nullptr ? input->GetPressedButtons() : 0;
    TakeFrame(real);
    switch (mode_) {
      case kHold:
        return real & ~kMenuKeys;
      case kReplay:
        return (real & ~kMenuKeys) | replay_;
      default:
        return real;
    }
  }
  const TwoDee::UI::PointerEvent* PeekPointerEvent() const override {
    const TwoDee::UI::InputSource* input = FrameInput();
    return input != nullptr ? input->PeekPointerEvent() : nullptr;
  }
  const TwoDee::UI::PointerEvent* PeekSecondPointerEvent() const override {
    const TwoDee::UI::InputSource* input = FrameInput();
    return input != nullptr ? input->PeekSecondPointerEvent() : nullptr;
  }
  bool GetGesturePoint(int32_t index, TwoDee::UI::GesturePoint* out) const override {
    const TwoDee::UI::InputSource* input = FrameInput();
    return input != nullptr && input->GetGesturePoint(index, out);
  }
  void Reset() const {  // nothing held, nothing decided
    count_ = 0;
    decided_ = false;
    mode_ = kPass;
  }

 private:
  enum Mode { kPass, kHold, kReplay };

  // A menu opens while it fades in, and while its opener fades out towards
  // it or waits for it to load. A menu fading out to leave (back, or into
  // the game) opens nothing: a key pressed then is its own, and dropped.
  static bool IsOpening(const MenuTask& menu) {
    if (menu.IsInputEnabled()) return false;
    return menu.GetNextTask() != nullptr || (menu.GetFade() != nullptr && !menu.IsFadingOut());
  }

  void TakeFrame(uint32_t real) const {
    const GameTask* root = g_environment.root;
    if (root == nullptr) {
      Reset();
      return;
    }
    const uint32_t frame = root->GetUpdateCount();
    if (decided_ && frame == frame_) return;
    // Held keys wait only through frames with a menu on top.
    if (!decided_ || frame != frame_ + 1) count_ = 0;
    decided_ = true;
    frame_ = frame;
    mode_ = kPass;
    TaskStack* menus = g_environment.GetMenuStack();
    const auto* top = menus != nullptr ? dynamic_cast<const MenuTask*>(menus->GetTop()) : nullptr;
    if (top == nullptr) {
      count_ = 0;
      return;
    }
    const uint32_t keys = real & kMenuKeys;
    if (IsOpening(*top)) {
      Hold(keys);
      mode_ = kHold;
      return;
    }
    if (!top->IsInputEnabled() || count_ == 0) return;
    Hold(keys);  // after those held before it
    mode_ = kReplay;
    replay_ = held_[0];
    for (uint32_t i = 1; i < count_; ++i) held_[i - 1] = held_[i];
    --count_;
  }
  void Hold(uint32_t keys) const {
    if (keys != 0 && count_ < kRoom) held_[count_++] = keys;
  }

  mutable uint32_t held_[kRoom] = {};
  mutable uint32_t count_ = 0;
  mutable uint32_t frame_ = 0;
  mutable bool decided_ = false;
  mutable Mode mode_ = kPass;
  mutable uint32_t replay_ = 0;
};

MenuInput g_menuInput;

}  // namespace

uint32_t MenuEnvironment::GetInputMode() const {
  return controller != nullptr ? controller->GetInputMode() : inputMode;
}

TwoDee::UI::InputSource* MenuEnvironment::GetInput() const {
  // A copy that was never set reads its own input as it is.
  if (this != &g_environment) return controller != nullptr ? controller->GetInputState() : input;
  return FrameInput() != nullptr ? &g_menuInput : nullptr;
}

uint32_t MenuEnvironment::GetPressedButtons() const {
  const TwoDee::UI::InputSource* source = GetInput();
  return source != nullptr ? source->GetPressedButtons() : 0;
}

uint32_t MenuEnvironment::GetFramePressedButtons() const {
  const TwoDee::UI::InputSource* source = controller != nullptr ? controller->GetInputState() : input;
  return source != nullptr ? source->GetPressedButtons() : 0;
}

ShellAudio* MenuEnvironment::GetAudio() const {
  static SilentShellAudio silent;
  ShellAudio* audio = host != nullptr ? host->GetAudio() : nullptr;
  return audio != nullptr ? audio : &silent;
}

TaskStack* MenuEnvironment::GetMenuStack() const { return root != nullptr ? root->GetMenuStack() : nullptr; }

DisplayRect MenuEnvironment::GetDisplayRect() const {
  if (root != nullptr) return root->GetDisplayRect();
  DisplayRect display;
  display.width = static_cast<float>(Renderer::GetViewportWidth());
  display.height = static_cast<float>(Renderer::GetViewportHeight());
  return display;
}

const MenuEnvironment& GetMenuEnvironment() { return g_environment; }
void SetMenuEnvironment(const MenuEnvironment& environment) {
  g_environment = environment;
  g_menuInput.Reset();
}
void ClearMenuEnvironment() {
  g_environment = MenuEnvironment();
  g_menuInput.Reset();
}

}  // namespace UI

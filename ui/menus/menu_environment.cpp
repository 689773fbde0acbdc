#include "ui/menus/menu_environment.h"

#include "game/input/game_input_controller.h"
#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"
#include "game/services/shell_audio.h"
#include "render/render_device.h"
#include "twodee/ui/ui_input.h"

namespace UI {
namespace {

MenuEnvironment g_environment;

}  // namespace

uint32_t MenuEnvironment::GetInputMode() const {
  return controller != nullptr ? controller->GetInputMode() : inputMode;
}

TwoDee::UI::InputSource* MenuEnvironment::GetInput() const {
  return controller != nullptr ? controller->GetInputState() : input;
}

uint32_t MenuEnvironment::GetPressedButtons() const {
  const TwoDee::UI::InputSource* source = GetInput();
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
void SetMenuEnvironment(const MenuEnvironment& environment) { g_environment = environment; }
void ClearMenuEnvironment() { g_environment = MenuEnvironment(); }

}  // namespace UI

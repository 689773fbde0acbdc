#pragma once
// Test helper: a real task tree (menu stack and all) over a fake Game, whose
// factory makes this library's message boxes and soft pause, with the menus'
// environment pointed at it and a scripted frame input. Frames move only by
// the times the test gives.

#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/screen/game_task.h"
#include "game/screen/stand_in_tasks.h"
#include "game/tasks/task_stack.h"
#include "render/render_device.h"
#include "twodee/ui/scripted_input.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/soft_pause_menu_task.h"

namespace menus_testing {

class MenuFactory : public StandInTaskFactory {
 public:
  using StandInTaskFactory::StandInTaskFactory;
  Task* CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) override {
    return new UI::MessageBoxTask(buffer, request);
  }
  MenuTask* CreateSoftPauseMenu(TwoDee::SpriteBuffer* buffer) override { return new UI::SoftPauseMenuTask(buffer); }
};

struct MenuWorld {
  explicit MenuWorld(uint32_t width = 1920, uint32_t height = 1080) {
    Renderer::SetWindowedViewport({width, height, 4, 0});
    host.root = &root;
    root.BuildTaskTree(&host, &factory, nullptr);
    root.PushSplash("Splash");
    root.Update(5000);  // the stand-in splash is over: the menu stack is empty
    UI::MenuEnvironment environment;
    environment.host = &host;
    environment.root = &root;
    environment.input = &input;
    UI::SetMenuEnvironment(environment);
  }
  ~MenuWorld() { UI::ClearMenuEnvironment(); }

  TaskStack* Menus() const { return root.GetMenuStack(); }
  void Frames(uint32_t ms, int count) {
    for (int i = 0; i < count; ++i) root.Update(ms);
  }
  // One frame with the host's menu buttons set, then cleared again.
  void Press(bool accept, bool back) {
    host.buttons.accept = accept;
    host.buttons.back = back;
    root.Update(16);
    host.buttons = MenuButtons();
  }

  FakeGameHost host;
  GameTask root;
  MenuFactory factory{&host, &root};
  TwoDee::UI::Testing::ScriptedInput input;
};

}  // namespace menus_testing

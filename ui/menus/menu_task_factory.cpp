/*
 * Publishes the host, root task and input controller as the environment that menus read through
 * GetMenuEnvironment, then builds a new concrete menu for each create call. Nothing built here is
 * kept in the factory: the caller gets the bare pointer and must hand it on or release it.
 */
#include "ui/menus/menu_task_factory.h"

#include "game/input/game_input_controller.h"
#include "ui/menus/commentary.h"
#include "ui/menus/controls_menu_task.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/menu_environment.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/soft_pause_menu_task.h"
#include "ui/menus/splash_screen_task.h"
#include "ui/menus/zindle_menu_task.h"

namespace UI {

MenuTaskFactory::MenuTaskFactory(GameTaskHost* host, GameTask* root, GameInputController* input)
    : OverlayTaskFactory(host, root, input) {
  // A null host is tolerated by MenuTask: Start adds no display hook, and Translate gives back the
  // key itself.
  MenuEnvironment environment;
  environment.host = host;
  environment.root = root;
  environment.controller = input;
  SetMenuEnvironment(environment);
}

// Menus must be stopped before this, since MenuTask::Stop looks the host up in the environment to
// remove its display hook.
MenuTaskFactory::~MenuTaskFactory() { ClearMenuEnvironment(); }

Task* MenuTaskFactory::CreateSplash(TwoDee::SpriteBuffer* buffer, const char* bundleName, float seconds) {
  return new SplashScreenMenuTask(SplashScreenMenuTask::kName, buffer, bundleName, seconds);
}

::MenuTask* MenuTaskFactory::CreateMainMenu(TwoDee::SpriteBuffer* buffer, int32_t pauseMode) {
  return new MainMenuTask(buffer, pauseMode);
}

Task* MenuTaskFactory::CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) {
  return new MessageBoxTask(buffer, request);
}

::MenuTask* MenuTaskFactory::CreateSoftPauseMenu(TwoDee::SpriteBuffer* buffer) {
  return new SoftPauseMenuTask(buffer);
}

CommentaryTask* MenuTaskFactory::CreateCommentary() { return new Commentary(); }

// Creates nothing: the answer comes from MainMenuTask's own static lookup, not from a pointer
// remembered by CreateMainMenu.
Task* MenuTaskFactory::GetActiveMainMenu() { return MainMenuTask::GetActive(); }

::MenuTask* MenuTaskFactory::CreateZindleMenu(TwoDee::SpriteBuffer* buffer) { return new ZindleMenuTask(buffer); }

Task* MenuTaskFactory::CreateControlsMenu(TwoDee::SpriteBuffer* buffer, bool padFirst) {
  return new ControlsMenuTask(buffer, padFirst);
}

}  // namespace UI

#pragma once
// UI::MenuTaskFactory: the task factory of the program: the overlay's tasks
// (ui/overlay/overlay_task_factory.h) with the real splash, main and pause
// menu, message boxes, soft pause and developer commentary made here. While it
// lives it is the menus' environment (ui/menus/menu_environment.h).

#include "ui/overlay/overlay_task_factory.h"

class GameInputController;

namespace UI {

class MenuTaskFactory : public OverlayTaskFactory {
 public:
  MenuTaskFactory(GameTaskHost* host, GameTask* root, GameInputController* input);
  ~MenuTaskFactory() override;

  Task* CreateSplash(TwoDee::SpriteBuffer* buffer, const char* bundleName, float seconds) override;
  ::MenuTask* CreateMainMenu(TwoDee::SpriteBuffer* buffer, int32_t pauseMode) override;
  Task* CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) override;
  ::MenuTask* CreateSoftPauseMenu(TwoDee::SpriteBuffer* buffer) override;
  CommentaryTask* CreateCommentary() override;
  Task* GetActiveMainMenu() override;
  ::MenuTask* CreateZindleMenu(TwoDee::SpriteBuffer* buffer) override;
  Task* CreateControlsMenu(TwoDee::SpriteBuffer* buffer, bool padFirst) override;  // standalone
};

}  // namespace UI

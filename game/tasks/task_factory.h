#pragma once
// TaskFactory: how the game shell makes the tasks of the interface and the
// menus. The shell owns these hooks and calls nothing else to create a task;
// the program hands in the factory of the real interface, tests and early
// builds the stand-ins (game/screen/stand_in_tasks.h). Every task returned carries one
// reference for the caller; a null result means "none" and the shell goes on
// without that task.

#include <cstdint>

#include "game/tasks/message_box.h"

class CommentaryTask;
class DialogTask;
class GameplayOverlay;
class MenuTask;
class SpriteBufferRenderTask;
class Task;

namespace TwoDee {
class SpriteBuffer;
}

class TaskFactory {
 public:
  virtual ~TaskFactory() = default;

  virtual SpriteBufferRenderTask* CreateMenuRenderTask() = 0;  // "UI::Menu Render Task"
  virtual Task* CreateRenderTask() = 0;                        // "UI::RenderTask"
  virtual Task* CreateSplash(TwoDee::SpriteBuffer* buffer, const char* bundleName, float seconds) = 0;
  virtual GameplayOverlay* CreateOverlay() = 0;
  virtual DialogTask* CreateDialog(GameplayOverlay* overlay) = 0;
  virtual CommentaryTask* CreateCommentary() = 0;
  virtual MenuTask* CreateMainMenu(TwoDee::SpriteBuffer* buffer, int32_t pauseMode) = 0;  // "Main Menu"
  // "Zindle Menu": a menu that implements ZindleMenuTask.
  virtual MenuTask* CreateZindleMenu(TwoDee::SpriteBuffer* buffer) = 0;
  virtual Task* CreateControlsMenu(TwoDee::SpriteBuffer* buffer, bool modeBit) = 0;       // "Controls Menu"
  virtual Task* CreateClassicGameTask(TwoDee::SpriteBuffer* buffer) = 0;                  // "VraskGameTask"
  // "Soft Pause Menu": a menu that implements SoftPauseMenuTask.
  virtual MenuTask* CreateSoftPauseMenu(TwoDee::SpriteBuffer* buffer) = 0;
  virtual Task* CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) = 0;  // "Message Box"

  // The main or pause menu that has started and not stopped yet, or null.
  virtual Task* GetActiveMainMenu() = 0;
};

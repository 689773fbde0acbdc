#pragma once
// The least versions of the interface's tasks, used until the interface and the
// menus exist and in tests: enough for the shell to start, show the classic game
// and come back. They draw nothing but a dimmed screen under a message box,
// whose text and buttons' captions show on a panel in the interface font.
//   - splash: ends after its seconds;
//   - main menu: with pause mode 0 it starts a new game at its first update;
//     with pause mode 1 it closes on accept or back;
//   - message box: accept presses the first button, back the last; a box without
//     buttons closes after its seconds;
//   - classic game task: starts, pauses, resumes and stops the classic job, and
//     runs the overlay's frame logic (when there is an overlay) as its update;
//   - render tasks: a sprite buffer flushed every frame;
//   - controls, Zindle and soft-pause menus close when asked (accept or back);
//   - no overlay, dialogue list or commentary.

#include "game/tasks/task_factory.h"

class GameTask;
class GameTaskHost;

class StandInTaskFactory : public TaskFactory {
 public:
  StandInTaskFactory(GameTaskHost* host, GameTask* root) : host_(host), root_(root) {}

  SpriteBufferRenderTask* CreateMenuRenderTask() override;
  Task* CreateRenderTask() override;
  Task* CreateSplash(TwoDee::SpriteBuffer* buffer, const char* bundleName, float seconds) override;
  GameplayOverlay* CreateOverlay() override { return nullptr; }
  DialogTask* CreateDialog(GameplayOverlay*) override { return nullptr; }
  CommentaryTask* CreateCommentary() override { return nullptr; }
  MenuTask* CreateMainMenu(TwoDee::SpriteBuffer* buffer, int32_t pauseMode) override;
  MenuTask* CreateZindleMenu(TwoDee::SpriteBuffer* buffer) override;
  Task* CreateControlsMenu(TwoDee::SpriteBuffer* buffer, bool modeBit) override;
  Task* CreateClassicGameTask(TwoDee::SpriteBuffer* buffer) override;
  MenuTask* CreateSoftPauseMenu(TwoDee::SpriteBuffer* buffer) override;
  Task* CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) override;
  Task* GetActiveMainMenu() override { return activeMainMenu_; }

  void SetActiveMainMenu(Task* menu) { activeMainMenu_ = menu; }  // the menus' own Start and Stop
  GameTaskHost* GetHost() const { return host_; }
  GameTask* GetRoot() const { return root_; }

 private:
  GameTaskHost* host_;
  GameTask* root_;
  Task* activeMainMenu_ = nullptr;
};

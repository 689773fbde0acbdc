#pragma once
// UI::OverlayTaskFactory: the task factory of the program: the shell's least
// tasks (game/screen/stand_in_tasks.h), with the in-game overlay, the
// dialogue-choice list, the classic game task and the render task made here.

#include "game/screen/stand_in_tasks.h"
#include "ui/overlay/shell_classic_game_host.h"

class GameInputController;
class GameRenderingHost;

namespace UI {

class OverlayHost;

class OverlayTaskFactory : public StandInTaskFactory {
 public:
  OverlayTaskFactory(GameTaskHost* host, GameTask* root, GameInputController* input)
      : StandInTaskFactory(host, root), input_(input), classicGame_(host, root, input) {}

  // What the classic game task reads besides the host: the look (the
  // classic-shown flag) and the running game's record; both not owned.
  void SetClassicGame(GameRenderingHost* look, RunningGameRecord* record) {
    classicGame_.SetLook(look);
    classicGame_.SetRunningGame(record);
  }

  // What the overlay asks of the Game besides the input controller's host; not owned.
  void SetOverlayHost(OverlayHost* host) { overlayHost_ = host; }

  GameplayOverlay* CreateOverlay() override;                  // UI::VraskOverlay
  DialogTask* CreateDialog(GameplayOverlay* overlay) override;  // UI::Dialog in the overlay's control tree
  Task* CreateClassicGameTask(TwoDee::SpriteBuffer* buffer) override;  // UI::VraskGameTask
  Task* CreateRenderTask() override;                                   // UI::RenderTask

 private:
  GameInputController* input_;
  OverlayHost* overlayHost_ = nullptr;
  ShellClassicGameHost classicGame_;  // outlives every game task: the shell drops its tasks before its factory
};

}  // namespace UI

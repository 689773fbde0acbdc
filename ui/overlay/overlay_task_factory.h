#pragma once
// UI::OverlayTaskFactory: the task factory of the program: the shell's least
// tasks (stand_in_tasks.h), with the in-game overlay made here.

#include "game/stand_in_tasks.h"

class GameInputController;

namespace UI {

class OverlayTaskFactory : public StandInTaskFactory {
 public:
  OverlayTaskFactory(GameTaskHost* host, GameTask* root, GameInputController* input)
      : StandInTaskFactory(host, root), input_(input) {}

  GameplayOverlay* CreateOverlay() override;

 private:
  GameInputController* input_;
};

}  // namespace UI

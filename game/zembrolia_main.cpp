// zembrolia [--UIModeRecording] [--UIModeAccessibility] [--DisableFMODDSP]
// Plays the game in the data folder that is the working folder.
// The program file may reach the layers above the shell: it hands the Game
// the in-game overlay's task factory and the real input controller.
#include "game/game_input_controller.h"
#include "game/game_input_host.h"
#include "game/program_entry.h"
#include "ui/overlay/overlay_task_factory.h"

namespace {

std::unique_ptr<TaskFactory> MakeTasks(Game* game) {
  auto* input = dynamic_cast<GameInputController*>(game->Subsystems().input.get());
  return std::make_unique<UI::OverlayTaskFactory>(game, &game->GetTaskRootRef(), input);
}

}  // namespace

int main(int argc, char** argv) {
  ProgramSetup setup;
  setup.subsystems.input = MakeGameInput();
  setup.subsystems.makeTasks = &MakeTasks;
  return RunProgram(argc, argv, std::move(setup));
}

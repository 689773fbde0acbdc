/*
 * Passes each call on to the shell object that carries it out. Every pointer is checked at the
 * time of the call, so while an object is not set the call does nothing or returns false or null.
 * The pointers are borrowed and never deleted here, so the objects must live until the last call
 * made through this host.
 */
#include "ui/overlay/shell_classic_game_host.h"

#include "game/input/game_input_controller.h"
#include "game/input/input_state.h"
#include "game/screen/game_rendering_host.h"
#include "game/screen/game_task.h"
#include "game/screen/game_task_host.h"

namespace UI {

void ShellClassicGameHost::StartClassicFiber() {
  if (host_ != nullptr) host_->StartClassicFiber();
}

void ShellClassicGameHost::PauseClassicFiber() {
  if (host_ != nullptr) host_->PauseClassicFiber();
}

void ShellClassicGameHost::ResumeClassicFiber() {
  if (host_ != nullptr) host_->ResumeClassicFiber();
}

void ShellClassicGameHost::StopClassicFiber() {
  if (host_ != nullptr) host_->StopClassicFiber();
}

bool ShellClassicGameHost::IsClassicArtShown() { return look_ != nullptr && look_->IsClassicShown(); }

GameplayOverlay* ShellClassicGameHost::GetOverlay() { return root_ != nullptr ? root_->GetOverlay() : nullptr; }

TwoDee::UI::InputSource* ShellClassicGameHost::GetInput() {
  return input_ != nullptr ? input_->GetInputState() : nullptr;
}

}  // namespace UI

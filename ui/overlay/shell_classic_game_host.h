#pragma once
// UI::ShellClassicGameHost: the classic game task's host over the game shell's
// own interfaces: the fiber job through GameTaskHost, the look through
// GameRenderingHost, the overlay from the task root, the input controller's
// InputState and the running game's record of the save manager. Look and record may come later than the
// factory that owns this host (the shell makes them after it); until then
// the look reads as remastered and play time is kept nowhere.

#include "ui/overlay/classic_game_task_host.h"

class GameInputController;
class GameRenderingHost;
class GameTask;
class GameTaskHost;

namespace UI {

class ShellClassicGameHost : public ClassicGameTaskHost {
 public:
  ShellClassicGameHost(GameTaskHost* host, GameTask* root, GameInputController* input)
      : host_(host), root_(root), input_(input) {}

  void SetLook(GameRenderingHost* look) { look_ = look; }
  void SetRunningGame(RunningGameRecord* record) { record_ = record; }

  void StartClassicFiber() override;
  void PauseClassicFiber() override;
  void ResumeClassicFiber() override;
  void StopClassicFiber() override;
  bool IsClassicArtShown() override;
  RunningGameRecord* GetRunningGame() override { return record_; }
  GameplayOverlay* GetOverlay() override;
  TwoDee::UI::InputSource* GetInput() override;

 private:
  GameTaskHost* host_;
  GameTask* root_;
  GameInputController* input_;
  GameRenderingHost* look_ = nullptr;
  RunningGameRecord* record_ = nullptr;
};

}  // namespace UI

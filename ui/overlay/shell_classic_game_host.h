#pragma once
// UI::ShellClassicGameHost: the classic game task's host over the game shell's
// own interfaces: the fiber job through GameTaskHost, the look through
// GameRenderingHost, the overlay from the task root and the running game's
// record of the save manager. Look and record may come later than the
// factory that owns this host (the shell makes them after it); until then
// the look reads as remastered and play time is kept nowhere.

#include "ui/overlay/classic_game_task_host.h"

class GameRenderingHost;
class GameTask;
class GameTaskHost;

namespace UI {

class ShellClassicGameHost : public ClassicGameTaskHost {
 public:
  ShellClassicGameHost(GameTaskHost* host, GameTask* root) : host_(host), root_(root) {}

  void SetLook(GameRenderingHost* look) { look_ = look; }
  void SetRunningGame(RunningGameRecord* record) { record_ = record; }

  void StartClassicFiber() override;
  void PauseClassicFiber() override;
  void ResumeClassicFiber() override;
  void StopClassicFiber() override;
  bool IsClassicArtShown() override;
  RunningGameRecord* GetRunningGame() override { return record_; }
  GameplayOverlay* GetOverlay() override;

 private:
  GameTaskHost* host_;
  GameTask* root_;
  GameRenderingHost* look_ = nullptr;
  RunningGameRecord* record_ = nullptr;
};

}  // namespace UI

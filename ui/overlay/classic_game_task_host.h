#pragma once
// What the classic game task asks of the Game: the classic engine's fiber
// job, the look, the running game's record, the overlay and the input. The program's
// version reaches the Game; tests give their own. Main thread only.

#include <cstdint>

#include "game/services/shell_services.h"  // RunningGameRecord: the save manager's running game

class GameplayOverlay;

namespace TwoDee::UI {
class InputSource;
}

namespace UI {

class ClassicGameTaskHost {
 public:
  virtual ~ClassicGameTaskHost() = default;

  virtual void StartClassicFiber() = 0;   // nothing when the classic job already runs
  virtual void PauseClassicFiber() = 0;   // and music and effects (unless the credits play)
  virtual void ResumeClassicFiber() = 0;  // and music and effects
  virtual void StopClassicFiber() = 0;
  virtual bool IsClassicArtShown() = 0;   // the classic look is fully blended in
  virtual RunningGameRecord* GetRunningGame() = 0;  // null when the save manager keeps none
  virtual GameplayOverlay* GetOverlay() = 0;        // the task root's overlay, null when none
  virtual TwoDee::UI::InputSource* GetInput() = 0;  // the Game's InputState; null reads no input
};

}  // namespace UI

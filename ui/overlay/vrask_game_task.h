#pragma once
// UI::VraskGameTask ("VraskGameTask"): the task that stands for the classic
// game on the menu stack. It starts the classic engine's fiber job paused
// (the job first runs when the stack activates the task), pauses it while a
// menu or message box is on top and resumes it after, and per frame keeps the
// running game's play time and look and runs the overlay's frame logic.
// Because a stack updates only its top task, nothing of this runs while a
// menu is open above it.

#include <cstdint>

#include "game/tasks/task.h"

namespace TwoDee {
class SpriteBuffer;
namespace UI {
class Context;
}
}  // namespace TwoDee

namespace UI {

class ClassicGameTaskHost;

class VraskGameTask : public Task {
 public:
  static constexpr const char* kName = "VraskGameTask";

  // drawBuffer: where its screen draws (the Game's main sprite buffer, or the
  // menu render task's); not owned.
  VraskGameTask(TwoDee::SpriteBuffer* drawBuffer, ClassicGameTaskHost* host);

  int32_t Update(uint32_t ms) override;  // context, play time, look, overlay
  int32_t Render(uint32_t ms) override;  // the context's controls
  int32_t Activate() override;           // resumes the classic job
  int32_t Deactivate() override;         // pauses it
  int32_t Start() override;              // starts the job paused; again when the Game restarts the game
  void Stop() override;                  // stops the job

  TwoDee::UI::Context* GetUiContext() const { return uiContext_; }

 protected:
  ~VraskGameTask() override;

 private:
  TwoDee::SpriteBuffer* drawBuffer_;
  ClassicGameTaskHost* host_;
  TwoDee::UI::Context* uiContext_ = nullptr;  // from Start to Stop, over the Game's input
};

}  // namespace UI

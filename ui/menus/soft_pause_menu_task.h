#pragma once
// UI::SoftPauseMenuTask ("Soft Pause Menu"): an invisible, see-through menu
// that the Game pushes while it wants a soft pause and closes when it no
// longer does. On top of the menu stack it keeps the tasks below from
// updating while they are still drawn; only a pause longer than half a second
// counts as a pausing menu. Main thread only.

#include <cstdint>

#include "game/tasks/ui_task_interfaces.h"
#include "ui/menus/menu_task.h"

namespace UI {

class SoftPauseMenuTask : public MenuTask, public ::SoftPauseMenuTask {
 public:
  static constexpr const char* kName = "Soft Pause Menu";
  static constexpr float kLongPauseSeconds = 0.5f;

  explicit SoftPauseMenuTask(TwoDee::SpriteBuffer* buffer);

  int32_t Update(uint32_t ms) override;  // the base update, then the paused time
  bool IsSeeThrough() override { return true; }
  bool IsFinished() override { return finished_ != 0; }
  bool DrawsBackdrop() override { return false; }

  bool IsLongPause() override { return pausedSeconds_ > kLongPauseSeconds; }
  void RequestClose() override { finished_ = 1; }

 protected:
  ~SoftPauseMenuTask() override = default;

 private:
  uint8_t finished_ = 0;
  float pausedSeconds_ = 0.0f;
};

}  // namespace UI

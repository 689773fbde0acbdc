/*
 * Adds each update's milliseconds, as seconds, to the total that IsLongPause compares with its
 * half-second limit.
 */
#include "ui/menus/soft_pause_menu_task.h"

namespace UI {

SoftPauseMenuTask::SoftPauseMenuTask(TwoDee::SpriteBuffer* buffer) : MenuTask(kName, nullptr, nullptr, buffer, true) {}

int32_t SoftPauseMenuTask::Update(uint32_t ms) {
  MenuTask::Update(ms);
  pausedSeconds_ += static_cast<float>(ms) / 1000.0f;
  return 0;
}

}  // namespace UI

/*
 * Wraps a periodic timer and its callback in one heap object whose address is the opaque handle.
 * The timer thread reads that object on each tick, so it must live from before the start until
 * after the stop.
 */
#include "game/shell/multimedia_timer.h"

#include <cstdio>
#include <new>

#include "platform/periodic_timer.h"

namespace {

constexpr unsigned kTimerPeriodMs = 3;

struct MultimediaTimer {
  platform::PeriodicTimer timer;
  void (*callback)() = nullptr;
};

void MultimediaTimerCallback(void* data) {
  void (*callback)() = static_cast<MultimediaTimer*>(data)->callback;
  if (callback != nullptr) callback();
}

}  // namespace

void* StartMultimediaTimer(int, void (*callback)()) {
  MultimediaTimer* timer = new (std::nothrow) MultimediaTimer;
  if (timer == nullptr) {
    std::printf("StartMultimediaTimer: out of memory\n");
    return nullptr;
  }
  // Set before the start, since the first tick may come at once.
  timer->callback = callback;
  if (!timer->timer.Start(kTimerPeriodMs, &MultimediaTimerCallback, timer, "Sound Timer")) {
    std::printf("StartMultimediaTimer: the timer thread could not be started\n");
    delete timer;
    return nullptr;
  }
  return timer;
}

void StopMultimediaTimer(void* handle) {
  if (handle == nullptr) return;
  MultimediaTimer* timer = static_cast<MultimediaTimer*>(handle);
  // Must come before the delete, or a tick could read freed memory.
  timer->timer.Stop();
  delete timer;
}

#pragma once
// Runs the engine as the cooperative job "Vrask" the way the game shell does:
// a fiber manager on the calling thread, the job body engineMain, the engine's
// yields through qon::Job::Yield. Each Frame pumps the engine's 240 Hz timer by
// the given number of ticks (4 per 1/60 s frame) and gives the job one turn.
// Used by the headless runner and the engine's tests.

#include <cstdint>

#include "runtime/fiber_manager.h"

namespace vrask {

class VraskJobDriver {
 public:
  VraskJobDriver() = default;
  ~VraskJobDriver();
  VraskJobDriver(const VraskJobDriver&) = delete;
  VraskJobDriver& operator=(const VraskJobDriver&) = delete;

  // Creates the rings and the job; heapKb 0 lets the engine probe its heap.
  // Call from the thread that will run the frames, with the data folder as the
  // working folder.
  bool Start(int heapKb);
  void Frame(int ticks = 4);        // timer ticks while the timer is installed, then one job turn
  bool Finished() const;            // the job has ended (quit, fatal error or refused command line)
  void Stop();                      // sets the quit flag, opens the gate and runs the job to its end
  uint32_t Yields() const { return yields_; }  // times the engine yielded so far

 private:
  static void YieldJob();

  qon::FiberManager manager_;
  qon::JobHandle job_;
  uint32_t yields_ = 0;
};

}  // namespace vrask

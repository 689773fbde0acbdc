#pragma once
// A cooperative job: a function that runs on its own fiber, driven by the
// scheduling passes of the qon::FiberManager that made it, and the counted
// handle through which it is suspended, resumed, cancelled and waited for.
//
// States: 1 ready -> (2 suspend requested -> 3 suspended at the next pass -> 1
// on Resume) -> 5 done once its function returned. Cancel sets 4 at any time
// before 5; a cancel-requested job keeps being scheduled so that it can notice
// the request (through its handle) and return.

#include <cstdint>

#include "runtime/critical_section.h"
#include "runtime/event.h"
#include "runtime/intrusive_list.h"
#include "runtime/ref.h"
#include "runtime/string.h"

namespace platform {
struct Fiber;
}

namespace qon {

class FiberManager;
class JobHandle;

using JobEntry = int32_t (*)(void* data);

class Job : public RefCounted {
 public:
  enum State : uint32_t {
    kReady = 1,
    kSuspendRequested = 2,
    kSuspended = 3,
    kCancelRequested = 4,
    kDone = 5,
  };

  static JobHandle GetCurrent();  // the job running on this thread; null outside a pass
  static void Yield();            // to the next runnable job of the same manager, or back to its pass; nothing outside a job

  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

 private:
  friend class FiberManager;
  friend class JobHandle;

  Job(FiberManager* manager, const char* name, Heap* heap, JobEntry entry, void* data);
  ~Job() = default;

  static Job* GetCurrentRecord();           // the per-thread slot behind GetCurrent
  static void SetCurrentRecord(Job* job);
  uint32_t ReadState();
  static void RunBody(Job* job);         // the part of the fiber's life that every job shares
  static void FiberEntry(void* job);     // a job fiber's start routine; never returns

  volatile uint32_t state_ = kReady;
  CriticalSection lock_;                 // guards state_ and result_
  Event finished_;                       // reset when the job starts running, set when it ends
  String name_;
  JobEntry entry_;
  void* data_;
  int32_t result_ = 0;
  FiberManager* manager_;
  IntrusiveLink link_;                   // in the manager's job list
  platform::Fiber* fiber_ = nullptr;
};

class JobHandle : public Ref<Job> {
 public:
  using Ref<Job>::Ref;
  JobHandle() = default;
  JobHandle(const Ref<Job>& other) : Ref<Job>(other) {}  // NOLINT

  uint32_t GetState() const;  // a Job::State; 0 for a null handle
  bool IsDone() const;
  bool IsSuspended() const;
  int32_t GetResult() const;  // the function's result once done, else 0
  bool Suspend();             // ready -> suspend requested only
  bool Resume();              // suspend requested or suspended -> ready
  bool Cancel();              // -> cancel requested, unless already cancelling or done
  // Waits for the job's end on its finished event. Trap: only another thread
  // may wait without a limit; the thread that runs the passes would wait for itself.
  int32_t Wait(double seconds = kWaitForever);
  const char* GetName() const;  // "" for a null handle
  uint32_t GetNameHash() const;
};

}  // namespace qon

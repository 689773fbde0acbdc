#pragma once
// A thread of the program's own code, as a record of the thread manager, and
// the counted handle through which it is started, stopped and joined.
//
// State machine: created (0) -> Start -> running (1) -> RequestStop -> stop
// requested (4) -> the entry function returns -> finished (5). States 2 and 3
// (pause requested, paused) park a thread on its record's semaphore inside
// CheckPoint. Worker loops call Thread::CheckPoint once per round and end when
// it returns false. A worker that waits for work on a semaphore names it with
// WakeOnStop, so that a stop request wakes the wait and the loop reaches its
// CheckPoint (the manager's Deinitialize, also run at process exit, relies on it).

#include <atomic>
#include <cstdint>

#include "platform/thread.h"
#include "runtime/critical_section.h"
#include "runtime/ref.h"
#include "runtime/semaphore.h"

namespace qon {

class ThreadHandle;
class ThreadManager;

using ThreadEntry = int32_t (*)(void* data);  // returns the thread's exit code

class Thread : public RefCounted {
 public:
  enum State : uint32_t {
    kCreated = 0,
    kRunning = 1,
    kPauseRequested = 2,
    kPaused = 3,
    kStopRequested = 4,
    kFinished = 5,
  };
  // Levels, lowest first. The system sees them as niceness 19, 5, 0, -5, -20.
  enum Priority : uint32_t {
    kPriorityIdle = 0,
    kPriorityBelowNormal = 1,
    kPriorityNormal = 2,
    kPriorityAboveNormal = 3,
    kPriorityTimeCritical = 4,
  };
  static constexpr uint32_t kNameCapacity = 64;  // longer names are cut

  static ThreadHandle GetCurrent();     // the calling thread's handle, adopting the thread unnamed if needed
  static bool CheckPoint();             // parks while pause is requested, yields, then: true while running, false once a stop was requested
  static double Sleep(double seconds);  // returns the seconds actually slept
  static void YieldTimeSlice();

  static int32_t LevelToNice(uint32_t level);
  static uint32_t NiceToLevel(int32_t nice);

  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

 private:
  friend class ThreadHandle;
  friend class ThreadManager;
  friend struct ThreadSlotRelease;

  static void Run(void* record);  // the start routine on the new thread
  // The calling thread's record (null until adopted or started by the manager).
  // An adopted thread's slot holds one reference, dropped when the thread ends.
  static Thread* GetCurrentRecord();
  static void SetCurrentRecord(Thread* record, bool holdsReference);

  // Changed only under lock_, but CheckPoint reads it without the lock: every
  // access is atomic.
  std::atomic<uint32_t> state_{kCreated};
  Semaphore pauseSemaphore_;  // count 0, maximum 1: a paused thread waits here
  Semaphore* stopWake_ = nullptr;  // released by RequestStop: the semaphore the thread waits on for work
  CriticalSection lock_;      // guards state, priority and the OS thread
  char name_[kNameCapacity] = {};
  uint32_t id_ = 0;           // name hash, or the system thread id for an unnamed adopted thread
  uint32_t affinity_ = 0;
  uint32_t priority_ = kPriorityNormal;
  ThreadEntry entry_ = nullptr;
  void* data_ = nullptr;
  int32_t exitCode_ = 0;
  bool adopted_ = false;      // the manager did not start it
  bool inUse_ = false;
  uint32_t generation_ = 0;   // bumped on every allocation, so stale per-thread slots can tell
  platform::Thread osThread_;
  uint32_t osThreadId_ = 0;
};

class ThreadHandle : public Ref<Thread> {
 public:
  using Ref<Thread>::Ref;
  ThreadHandle() = default;
  ThreadHandle(const Ref<Thread>& other) : Ref<Thread>(other) {}  // NOLINT

  uint32_t GetState() const;            // a Thread::State; kCreated for a null handle
  bool Start();                         // only from kCreated; applies the stored priority and affinity
  bool SetPriority(uint32_t level);     // false when finished or the system refused; before Start only stores the level
  bool RequestStop();                   // from running, pause requested or paused; wakes a paused thread and releases the stop-wake semaphore
  void WakeOnStop(Semaphore* semaphore);  // the semaphore the thread waits on for work (null: none); must outlive the thread
  bool Join();                          // waits for the end; false on the calling thread's own handle, a thread never started, or an adopted thread
  int32_t GetExitCode() const;          // the entry function's result once finished, else 0
  const char* GetName() const;          // "" for a null handle
  uint32_t GetId() const;
  uint32_t GetPriority() const;
  uint32_t GetAffinity() const;
  uint32_t GetSystemThreadId() const;   // 0 before Start
};

}  // namespace qon

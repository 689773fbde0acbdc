#pragma once
// The table of every thread record of the program: the start-up thread,
// adopted as "Main", and the named worker threads. At most kMaxThreads records
// live at once; a record is reclaimed by ReleaseFinishedThreads once no handle
// refers to it.

#include <cstdint>

#include "runtime/critical_section.h"
#include "runtime/thread.h"

namespace qon {

class ThreadManager {
 public:
  static constexpr uint32_t kMaxThreads = 32;

  static ThreadManager& Instance();  // created on first use

  bool Initialize();    // Deinitialize first, then adopts the calling thread as "Main"
  static constexpr double kStopWaitSeconds = 5.0;

  // Asks worker threads still running to stop (with a warning) and joins those
  // that end within stopWaitSeconds; one that does not is left running on its
  // record (logged). Drops every other record.
  void Deinitialize(double stopWaitSeconds = kStopWaitSeconds);
  ThreadHandle CreateThread(const char* name, ThreadEntry entry, void* data);  // normal level, process affinity; not started
  ThreadHandle CreateThread(const char* name, uint32_t level, uint32_t affinity, ThreadEntry entry, void* data);  // null when the table is full
  void ReleaseFinishedThreads();  // reclaims every record that no handle refers to
  ThreadHandle GetCurrent();      // the calling thread's handle, adopting it unnamed when it has no record
  uint32_t GetLiveCount() const;
  bool IsInitialized() const { return initialized_; }

  ~ThreadManager();

 private:
  friend class Thread;

  ThreadManager() = default;
  ThreadManager(const ThreadManager&) = delete;
  ThreadManager& operator=(const ThreadManager&) = delete;

  Thread* AllocateRecord(const char* name, uint32_t level, uint32_t affinity, ThreadEntry entry, void* data,
                         bool adopted);  // under the lock; null when full
  void ReleaseRecord(Thread* record);    // under the lock
  Thread* Adopt(const char* name);       // the calling thread; null when the table is full

  Thread records_[kMaxThreads];
  uint32_t liveCount_ = 0;
  mutable CriticalSection lock_;
  bool initialized_ = false;
};

}  // namespace qon

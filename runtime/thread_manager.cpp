#include "runtime/thread_manager.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/thread.h"
#include "runtime/debug_log.h"
#include "runtime/hash_name.h"
#include "runtime/stopwatch.h"

namespace qon {

ThreadManager& ThreadManager::Instance() {
  static ThreadManager manager;
  return manager;
}

ThreadManager::~ThreadManager() { Deinitialize(); }

bool ThreadManager::Initialize() {
  Deinitialize();
  {
    ScopedLock lock(lock_);
    initialized_ = true;  // the live count is 0 here, or counts threads an earlier Deinitialize left running
  }
  if (Adopt("Main") == nullptr) {
    Deinitialize();
    return false;
  }
  return true;
}

void ThreadManager::Deinitialize(double stopWaitSeconds) {
  if (!initialized_) {
    return;
  }
  ReleaseFinishedThreads();

  // Worker threads still running would go on using records that are about to
  // be dropped: ask each to stop and wait for it. Not under the manager lock,
  // since an ending thread may still need the manager.
  Thread* running[kMaxThreads];
  uint32_t runningCount = 0;
  {
    ScopedLock lock(lock_);
    for (Thread& record : records_) {
      if (record.inUse_ && !record.adopted_) {
        DebugLog("[Core.Threading] Deinitializing thread manager while user thread '%s' (id %08X) is still running.",
                 record.name_, record.id_);
        running[runningCount++] = &record;
      }
    }
  }
  // All are asked first, so they wind down together. The wait is bounded: this
  // also runs at process exit (an exit() from anywhere, e.g. a display's error
  // handler), and a thread that does not answer must not hold the exit for ever.
  for (uint32_t i = 0; i < runningCount; ++i) {
    ThreadHandle(running[i]).RequestStop();
  }
  bool leftRunning[kMaxThreads] = {};
  Stopwatch waited;
  for (uint32_t i = 0; i < runningCount; ++i) {
    ThreadHandle handle(running[i]);
    for (;;) {
      const uint32_t state = handle.GetState();
      if (state == Thread::kFinished || state == Thread::kCreated) {
        handle.Join();  // returns at once: the entry function has returned
        break;
      }
      if (waited.GetElapsedSeconds() >= stopWaitSeconds) {
        DebugLog("[Core.Threading] User thread '%s' (id %08X) did not stop within %.1f s; it is left running.",
                 running[i]->name_, running[i]->id_, stopWaitSeconds);
        running[i]->osThread_.Detach();
        leftRunning[i] = true;
        break;
      }
      platform::SleepMilliseconds(1);
    }
  }

  {
    ScopedLock lock(lock_);
    for (Thread& record : records_) {
      bool keep = false;
      for (uint32_t i = 0; i < runningCount; ++i) {
        keep = keep || (leftRunning[i] && running[i] == &record);
      }
      if (record.inUse_ && !keep) {
        ReleaseRecord(&record);
      }
    }
    // A thread left running keeps its record (and counts) until it ends and
    // ReleaseFinishedThreads reclaims it.
  }
  Thread::SetCurrentRecord(nullptr, false);
  initialized_ = false;
}

ThreadHandle ThreadManager::CreateThread(const char* name, ThreadEntry entry, void* data) {
  return CreateThread(name, Thread::kPriorityNormal, platform::GetProcessAffinityMask(), entry, data);
}

ThreadHandle ThreadManager::CreateThread(const char* name, uint32_t level, uint32_t affinity, ThreadEntry entry,
                                         void* data) {
  if (entry == nullptr || level > Thread::kPriorityTimeCritical) {
    return ThreadHandle();
  }
  ScopedLock lock(lock_);
  return ThreadHandle(AllocateRecord(name, level, affinity, entry, data, false));
}

void ThreadManager::ReleaseFinishedThreads() {
  ScopedLock lock(lock_);
  for (Thread& record : records_) {
    if (record.inUse_ && record.GetReferenceCount() == 0) {
      ReleaseRecord(&record);
    }
  }
}

ThreadHandle ThreadManager::GetCurrent() {
  Thread* record = Thread::GetCurrentRecord();
  if (record == nullptr) {
    record = Adopt(nullptr);
  }
  return ThreadHandle(record);
}

uint32_t ThreadManager::GetLiveCount() const {
  ScopedLock lock(lock_);
  return liveCount_;
}

Thread* ThreadManager::AllocateRecord(const char* name, uint32_t level, uint32_t affinity, ThreadEntry entry,
                                      void* data, bool adopted) {
  if (liveCount_ >= kMaxThreads) {
    return nullptr;
  }
  for (Thread& record : records_) {
    // A record dropped by Deinitialize while handles still pointed at it waits
    // until they let go: reusing it would let a stale handle release a new thread.
    if (record.inUse_ || record.GetReferenceCount() != 0) {
      continue;
    }
    ScopedLock recordLock(record.lock_);
    record.osThread_.Reset();
    record.entry_ = entry;
    record.data_ = data;
    record.ResetReferenceCount();
    record.exitCode_ = 0;
    record.state_ = Thread::kCreated;
    // The name is copied: callers' texts need not outlive the thread.
    std::strncpy(record.name_, name != nullptr ? name : "", Thread::kNameCapacity - 1);
    record.name_[Thread::kNameCapacity - 1] = '\0';
    record.id_ = HashName(record.name_);
    record.priority_ = level;
    record.affinity_ = affinity;
    record.adopted_ = adopted;
    record.osThreadId_ = 0;
    record.stopWake_ = nullptr;
    ++record.generation_;
    if (!record.pauseSemaphore_.Create(0, 1)) {
      return nullptr;
    }
    record.inUse_ = true;
    ++liveCount_;
    return &record;
  }
  return nullptr;
}

void ThreadManager::ReleaseRecord(Thread* record) {
  ScopedLock recordLock(record->lock_);
  if (!record->adopted_) {
    record->osThread_.Reset();  // a finished thread is joined here; its system resources go with it
  }
  record->inUse_ = false;
  if (liveCount_ > 0) {
    --liveCount_;
  }
}

Thread* ThreadManager::Adopt(const char* name) {
  const uint32_t systemId = platform::GetCurrentThreadId();
  int32_t nice = 0;
  const uint32_t level = platform::GetThreadNice(systemId, &nice) ? Thread::NiceToLevel(nice) : Thread::kPriorityNormal;
  Thread* record;
  {
    ScopedLock lock(lock_);
    record = AllocateRecord(name != nullptr ? name : "unnamed", level, platform::GetProcessAffinityMask(), nullptr,
                            nullptr, true);
    if (record == nullptr) {
      return nullptr;
    }
    ScopedLock recordLock(record->lock_);
    record->state_ = Thread::kRunning;
    record->osThreadId_ = systemId;
    if (name == nullptr) {
      record->id_ = systemId;
    }
    record->AddReference();  // held by the thread's own slot
  }
  Thread::SetCurrentRecord(record, true);
  return record;
}

}  // namespace qon

#include "runtime/thread.h"

#include <cmath>

#include "platform/clock.h"
#include "runtime/stopwatch.h"
#include "runtime/thread_manager.h"

namespace qon {
namespace {

// Per-thread slot. For an adopted thread it owns a reference; when such a
// thread ends, its record is marked finished and the reference dropped, so the
// record can be reclaimed instead of staying in the table for ever.
struct CurrentThreadSlot {
  Thread* record = nullptr;
  uint32_t generation = 0;
  bool holdsReference = false;

  ~CurrentThreadSlot();
};

CurrentThreadSlot& Slot() {
  static thread_local CurrentThreadSlot slot;
  return slot;
}

}  // namespace

// Defined here because it touches the record's private fields.
struct ThreadSlotRelease {
  // The slot lets go of its record: the thread ended or the manager dropped it.
  static void Drop(Thread* record, uint32_t generation) {
    ScopedLock lock(record->lock_);
    if (record->generation_ != generation) {
      return;  // not this slot's record any more
    }
    if (record->inUse_) {
      record->state_ = Thread::kFinished;
    }
    record->ReleaseReference();  // a dropped record is reused only once nothing refers to it
  }
};

CurrentThreadSlot::~CurrentThreadSlot() {
  if (holdsReference && record != nullptr) {
    ThreadSlotRelease::Drop(record, generation);
  }
}

Thread* Thread::GetCurrentRecord() { return Slot().record; }

void Thread::SetCurrentRecord(Thread* record, bool holdsReference) {
  CurrentThreadSlot& slot = Slot();
  if (slot.holdsReference && slot.record != nullptr && slot.record != record) {
    ThreadSlotRelease::Drop(slot.record, slot.generation);
  }
  slot.record = record;
  slot.generation = record != nullptr ? record->generation_ : 0;
  slot.holdsReference = record != nullptr && holdsReference;
}

int32_t Thread::LevelToNice(uint32_t level) {
  static constexpr int32_t kNice[] = {19, 5, 0, -5, -20};
  return level < 5 ? kNice[level] : 0;
}

uint32_t Thread::NiceToLevel(int32_t nice) {
  if (nice >= 15) return kPriorityIdle;
  if (nice > 0) return kPriorityBelowNormal;
  if (nice == 0) return kPriorityNormal;
  if (nice > -15) return kPriorityAboveNormal;
  return kPriorityTimeCritical;
}

void Thread::Run(void* opaque) {
  Thread* record = static_cast<Thread*>(opaque);
  platform::SetCurrentThreadName(record->name_);
  SetCurrentRecord(record, false);
  const int32_t exitCode = record->entry_(record->data_);
  {
    ScopedLock lock(record->lock_);
    record->exitCode_ = exitCode;
    record->state_ = kFinished;
  }
  SetCurrentRecord(nullptr, false);
  record->ReleaseReference();  // the running thread's reference; the record may be reclaimed from here on
}

ThreadHandle Thread::GetCurrent() { return ThreadManager::Instance().GetCurrent(); }

bool Thread::CheckPoint() {
  Thread* self = GetCurrentRecord();
  if (self == nullptr) {
    YieldTimeSlice();
    return true;  // a thread outside the manager has nobody to stop it
  }
  self->lock_.Enter();
  while (self->state_ == kPauseRequested) {
    self->state_ = kPaused;
    self->lock_.Leave();
    self->pauseSemaphore_.Wait();
    self->lock_.Enter();
  }
  self->lock_.Leave();
  YieldTimeSlice();
  return self->state_.load() == kRunning;
}

double Thread::Sleep(double seconds) {
  Stopwatch watch;
  double milliseconds = std::isnan(seconds) || seconds < 0.0 ? 0.0 : std::trunc(seconds * 1000.0);
  if (milliseconds > 4294967295.0) {
    milliseconds = 4294967295.0;
  }
  if (milliseconds > 0.0) {
    platform::SleepMilliseconds(static_cast<uint32_t>(milliseconds));
  } else {
    platform::YieldThread();
  }
  return watch.GetElapsedSeconds();
}

void Thread::YieldTimeSlice() { platform::YieldThread(); }

uint32_t ThreadHandle::GetState() const {
  Thread* record = Get();
  if (record == nullptr) return Thread::kCreated;
  ScopedLock lock(record->lock_);
  return record->state_;
}

bool ThreadHandle::Start() {
  Thread* record = Get();
  if (record == nullptr) return false;
  ScopedLock lock(record->lock_);
  if (record->state_ != Thread::kCreated || record->entry_ == nullptr) {
    return false;
  }
  record->AddReference();  // held by the running thread until its entry function returns
  if (!record->osThread_.Start(&Thread::Run, record, Thread::LevelToNice(record->priority_), record->affinity_)) {
    record->ReleaseReference();
    return false;
  }
  record->state_ = Thread::kRunning;
  record->osThreadId_ = record->osThread_.GetId();
  return true;
}

bool ThreadHandle::SetPriority(uint32_t level) {
  Thread* record = Get();
  if (record == nullptr || level > Thread::kPriorityTimeCritical) return false;
  ScopedLock lock(record->lock_);
  if (record->state_ == Thread::kFinished) {
    return false;
  }
  if (record->state_ == Thread::kCreated) {
    record->priority_ = level;
    return true;
  }
  if (!platform::SetThreadNice(record->osThreadId_, Thread::LevelToNice(level))) {
    return false;
  }
  record->priority_ = level;
  return true;
}

bool ThreadHandle::RequestStop() {
  Thread* record = Get();
  if (record == nullptr) return false;
  ScopedLock lock(record->lock_);
  const uint32_t state = record->state_;
  if (state != Thread::kRunning && state != Thread::kPauseRequested && state != Thread::kPaused) {
    return false;
  }
  record->state_ = Thread::kStopRequested;
  if (state == Thread::kPaused) {
    record->pauseSemaphore_.Release();
  }
  if (record->stopWake_ != nullptr) {
    record->stopWake_->Release();  // a full semaphore wakes the thread anyway
  }
  return true;
}

void ThreadHandle::WakeOnStop(Semaphore* semaphore) {
  Thread* record = Get();
  if (record == nullptr) return;
  ScopedLock lock(record->lock_);
  record->stopWake_ = semaphore;
}

bool ThreadHandle::Join() {
  Thread* record = Get();
  if (record == nullptr || record == Thread::GetCurrentRecord() || record->adopted_) {
    return false;
  }
  {
    ScopedLock lock(record->lock_);
    if (record->state_ == Thread::kCreated) {
      return false;
    }
  }
  // Not under the record's lock: the ending thread takes it for its last step.
  return record->osThread_.Join();
}

int32_t ThreadHandle::GetExitCode() const {
  Thread* record = Get();
  if (record == nullptr) return 0;
  ScopedLock lock(record->lock_);
  return record->state_ == Thread::kFinished ? record->exitCode_ : 0;
}

const char* ThreadHandle::GetName() const { return Get() != nullptr ? Get()->name_ : ""; }
uint32_t ThreadHandle::GetId() const { return Get() != nullptr ? Get()->id_ : 0; }
uint32_t ThreadHandle::GetAffinity() const { return Get() != nullptr ? Get()->affinity_ : 0; }
uint32_t ThreadHandle::GetSystemThreadId() const { return Get() != nullptr ? Get()->osThreadId_ : 0; }

uint32_t ThreadHandle::GetPriority() const {
  Thread* record = Get();
  if (record == nullptr) return Thread::kPriorityNormal;
  ScopedLock lock(record->lock_);
  return record->priority_;
}

}  // namespace qon

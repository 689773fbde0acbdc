/*
 * Runs a job's function on its fiber and carries out the state changes requested through handles.
 * FiberEntry calls RunBody, which waits out an early suspend request, runs the function, publishes
 * the result and signals the finished event; control then goes back through the manager. State and
 * result are accessed under the job's lock, since handles may be used from other threads.
 */
#include "runtime/job.h"

#include "platform/fiber.h"
#include "runtime/fiber_manager.h"

namespace qon {
namespace {

// The job running on this thread. Saved and restored around nested passes.
thread_local Job* t_currentJob = nullptr;

}  // namespace

Job* Job::GetCurrentRecord() { return t_currentJob; }

void Job::SetCurrentRecord(Job* job) { t_currentJob = job; }

Job::Job(FiberManager* manager, const char* name, Heap* heap, JobEntry entry, void* data)
    : name_(name, heap), entry_(entry), data_(data), manager_(manager) {}

uint32_t Job::ReadState() {
  ScopedLock lock(lock_);
  return state_;
}

JobHandle Job::GetCurrent() { return JobHandle(t_currentJob); }

void Job::Yield() {
  Job* current = t_currentJob;
  if (current != nullptr) {
    // False marks a job that still has work to do; FiberEntry passes true for one that has
    // finished.
    current->manager_->PassControl(current, false);
  }
}

void Job::RunBody(Job* job) {
  job->finished_.Reset();
  // A suspend requested before the first run holds the function back; the state is read afresh
  // each time control returns.
  while (job->ReadState() == kSuspendRequested) {
    Yield();
  }
  if (job->ReadState() == kReady) {  // a job cancelled before it first ran skips its function
    // Called without the lock, so handles can still change the state while the function runs.
    const int32_t result = job->entry_(job->data_);
    ScopedLock lock(job->lock_);
    job->result_ = result;
  }
  {
    ScopedLock lock(job->lock_);
    job->state_ = kDone;
  }
  // Set last, so a waiter that wakes up already sees kDone and the stored result.
  job->finished_.Set();
}

void Job::FiberEntry(void* opaque) {
  Job* job = static_cast<Job*>(opaque);
  RunBody(job);
  job->manager_->PassControl(job, true);  // control never comes back to a finished job's fiber
}

uint32_t JobHandle::GetState() const { return Get() != nullptr ? Get()->ReadState() : 0; }

bool JobHandle::IsDone() const { return GetState() == Job::kDone; }

bool JobHandle::IsSuspended() const { return GetState() == Job::kSuspended; }

int32_t JobHandle::GetResult() const {
  Job* job = Get();
  if (job == nullptr) return 0;
  ScopedLock lock(job->lock_);
  return job->state_ == Job::kDone ? job->result_ : 0;
}

bool JobHandle::Suspend() {
  Job* job = Get();
  if (job == nullptr) return false;
  ScopedLock lock(job->lock_);
  if (job->state_ != Job::kReady) return false;
  job->state_ = Job::kSuspendRequested;
  return true;
}

bool JobHandle::Resume() {
  Job* job = Get();
  if (job == nullptr) return false;
  ScopedLock lock(job->lock_);
  // Resuming from kSuspendRequested withdraws the request before it takes effect; a cancel request
  // cannot be undone this way.
  if (job->state_ != Job::kSuspendRequested && job->state_ != Job::kSuspended) return false;
  job->state_ = Job::kReady;
  return true;
}

bool JobHandle::Cancel() {
  Job* job = Get();
  if (job == nullptr) return false;
  ScopedLock lock(job->lock_);
  if (job->state_ == Job::kCancelRequested || job->state_ == Job::kDone) return false;
  job->state_ = Job::kCancelRequested;
  return true;
}

int32_t JobHandle::Wait(double seconds) { return Get() != nullptr ? Get()->finished_.Wait(seconds) : kWaitFailed; }

const char* JobHandle::GetName() const { return Get() != nullptr ? Get()->name_.CStr() : ""; }

uint32_t JobHandle::GetNameHash() const { return Get() != nullptr ? Get()->name_.GetHash() : 0; }

}  // namespace qon

#include "runtime/fiber_manager.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "platform/fiber.h"
#include "runtime/debug_log.h"
#include "runtime/memory_manager.h"

namespace qon {

// Job is not standard-layout (it has a base with data), so offsetof is only
// conditionally supported; both compilers we build with support it for a
// plain data member, which is all the list needs.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
FiberManager::FiberManager() : jobs_(static_cast<uint32_t>(offsetof(Job, link_))) {}
#pragma GCC diagnostic pop

FiberManager::~FiberManager() {
  Shutdown();
  // Records that handles still referred to at Shutdown go with the manager.
  for (Job* job = jobs_.First<Job>(); job != nullptr; job = jobs_.First<Job>()) {
    jobs_.Unlink(job);
    DestroyJob(job);
  }
  pool_.Shutdown();
}

bool FiberManager::Initialize() {
  return Initialize(MemoryManager::Instance().GetGlobalHeap(), "<unnamed>", kDefaultStackSize);
}

bool FiberManager::Initialize(Heap* heap, const char* name, uint32_t stackSize) {
  Shutdown();
  heap_ = heap;
  name_ = name;
  stackSize_ = std::max<uint32_t>(stackSize, static_cast<uint32_t>(platform::kMinimumFiberStackSize));
  // Records kept alive by handles past the last Shutdown still live in the pool.
  const bool ok = (jobs_.IsEmpty() ? pool_.Initialize(heap_, kInitialJobRecords, sizeof(Job),
                                                      static_cast<uint32_t>(std::max<size_t>(8, alignof(Job))))
                                   : pool_.IsInitialized());
  if (ok) {
    void* block = pool_.Allocate();
    if (block != nullptr) {
      scheduler_ = new (block) Job(this, "Main", heap_, &FiberManager::Pass, this);
      scheduler_->AddReference();  // held by the manager
      initialized_ = scheduler_->finished_.Create();
    }
  }
  if (!initialized_) {
    initialized_ = true;  // let Shutdown undo the partial work
    Shutdown();
    return false;
  }
  return true;
}

JobHandle FiberManager::CreateJob(const char* name, JobEntry entry, void* data) {
  if (!initialized_ || entry == nullptr) {
    return JobHandle();
  }
  void* block = pool_.Allocate();
  if (block == nullptr) {
    return JobHandle();
  }
  Job* job = new (block) Job(this, name, heap_, entry, data);
  if (!job->finished_.Create()) {
    job->~Job();
    pool_.Free(block);
    return JobHandle();
  }
  job->fiber_ = platform::CreateFiber(stackSize_, &Job::FiberEntry, job);
  if (job->fiber_ == nullptr) {
    job->~Job();
    pool_.Free(block);
    return JobHandle();
  }
  jobs_.Append(job);
  return JobHandle(job);
}

bool FiberManager::RunOnce() {
  if (!initialized_ || inPass_ || jobs_.IsEmpty()) {
    return false;
  }
  // A pass may start inside a job of another manager (nested passes): that
  // job's fiber then stands for this pass, and it is the current job again
  // once the pass is over.
  Job* const outerJob = Job::GetCurrentRecord();
  platform::Fiber* here = platform::GetCurrentFiber();
  platform::Fiber* converted = nullptr;
  if (here == nullptr) {
    here = converted = platform::ConvertThreadToFiber(this);
    if (here == nullptr) {
      return false;
    }
  }
  inPass_ = true;
  scheduler_->fiber_ = here;
  {
    ScopedLock lock(scheduler_->lock_);
    scheduler_->state_ = Job::kReady;
  }
  Job::SetCurrentRecord(scheduler_);
  Job::RunBody(scheduler_);
  Job::SetCurrentRecord(outerJob);
  scheduler_->fiber_ = nullptr;
  inPass_ = false;
  if (converted != nullptr) {
    platform::ConvertFiberToThread();
  }
  ScopedLock lock(scheduler_->lock_);
  return scheduler_->result_ > 0;
}

void FiberManager::RunUntilIdle() {
  while (!jobs_.IsEmpty() && RunOnce()) {
  }
}

int32_t FiberManager::Pass(void* opaque) {
  FiberManager* manager = static_cast<FiberManager*>(opaque);
  manager->cursor_ = nullptr;
  Job::Yield();  // every runnable job runs once; the last one's yield comes back here

  int32_t unfinished = 0;
  Job* job = manager->jobs_.First<Job>();
  while (job != nullptr) {
    Job* next = manager->jobs_.Next<Job>(job);
    uint32_t state;
    {
      ScopedLock lock(job->lock_);
      if (job->state_ == Job::kSuspendRequested) {
        job->state_ = Job::kSuspended;
      }
      state = job->state_;
    }
    if (state != Job::kDone) {
      ++unfinished;
    } else if (job->GetReferenceCount() == 0) {
      manager->jobs_.Unlink(job);
      manager->DestroyJob(job);
    }
    job = next;
  }
  return unfinished;
}

void FiberManager::PassControl(Job* from, bool leaving) {
  // The cursor steps from the job last given control, so a job appended during
  // the pass is still reached in the same pass.
  Job* next = scheduler_;
  Job* candidate = cursor_ == nullptr ? jobs_.First<Job>() : jobs_.Next<Job>(cursor_);
  while (candidate != nullptr) {
    const uint32_t state = AtomicLoad(&candidate->state_);
    if (state == Job::kReady || state == Job::kCancelRequested) {
      next = candidate;
      cursor_ = candidate;
      break;
    }
    cursor_ = candidate;
    candidate = jobs_.Next<Job>(candidate);
  }
  Job::SetCurrentRecord(next);
  if (leaving) {
    platform::ExitToFiber(next->fiber_);
  }
  if (next != from) {
    platform::SwitchToFiber(next->fiber_);
  }
}

void FiberManager::DestroyJob(Job* job) {
  platform::DeleteFiber(job->fiber_);
  job->~Job();
  pool_.Free(job);
}

bool FiberManager::ReleaseAllJobs() {
  bool all = true;
  Job* job = jobs_.First<Job>();
  while (job != nullptr) {
    Job* next = jobs_.Next<Job>(job);
    if (job->GetReferenceCount() == 0) {
      jobs_.Unlink(job);
      DestroyJob(job);
    } else {
      // A handle still points here: freeing the record would leave it
      // writing into a dead block. It stays until the handle is gone.
      DebugLog("[Core.Fibers] Fiber manager '%s' shut down while job '%s' is still referenced.", name_.CStr(),
               job->name_.CStr());
      all = false;
    }
    job = next;
  }
  return all;
}

void FiberManager::Shutdown() {
  if (!initialized_ || inPass_) {
    return;  // from inside its own pass it would free the stack it runs on
  }
  if (scheduler_ != nullptr) {
    for (Job* job = jobs_.First<Job>(); job != nullptr; job = jobs_.Next<Job>(job)) {
      ScopedLock lock(job->lock_);
      if (job->state_ != Job::kDone) {
        job->state_ = Job::kCancelRequested;
      }
    }
    RunUntilIdle();
  }
  const bool allReleased = ReleaseAllJobs();
  if (scheduler_ != nullptr) {
    scheduler_->~Job();
    pool_.Free(scheduler_);
    scheduler_ = nullptr;
  }
  if (allReleased) {
    pool_.Shutdown();
  }
  cursor_ = nullptr;
  name_.Clear();
  name_.Reserve(0);
  initialized_ = false;
}

}  // namespace qon

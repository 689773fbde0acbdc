#pragma once
// Cooperative scheduler of jobs on fibers. The thread that owns a manager runs
// one scheduling pass per RunOnce (normally once a frame): every ready or
// cancel-requested job gets control once, in list order, until it yields or
// returns; then control comes back to the caller.
//
// Job records come from a block pool: the first 32 are reserved up front (one
// of them is the pass's own "Main" record) and the pool grows by chunks of 255.
// Each job has its own mapped stack (at least platform::kMinimumFiberStackSize).
//
// Passes may nest: a job of one manager may run a pass of another manager on
// the same thread; the calling job is current again when that pass returns.
//
// Threads: a manager belongs to the thread that creates jobs on it and runs its
// passes. Only job handles (state changes, Wait) may be used from other threads.

#include <cstdint>

#include "runtime/block_pool.h"
#include "runtime/intrusive_list.h"
#include "runtime/job.h"
#include "runtime/string.h"

namespace qon {

class Heap;

class FiberManager {
 public:
  static constexpr uint32_t kInitialJobRecords = 32;
  static constexpr uint32_t kDefaultStackSize = 256 * 1024;

  FiberManager();
  ~FiberManager();
  FiberManager(const FiberManager&) = delete;
  FiberManager& operator=(const FiberManager&) = delete;

  bool Initialize();  // the "Global" heap, "<unnamed>", kDefaultStackSize
  bool Initialize(Heap* heap, const char* name, uint32_t stackSize);  // Shutdown first; stack sizes below the minimum are raised to it
  JobHandle CreateJob(const char* name, JobEntry entry, void* data);  // appended ready; null when no record or fiber can be made
  bool RunOnce();       // one pass; false at once with no jobs (or from inside its own pass); afterwards true while unfinished jobs remain
  void RunUntilIdle();  // passes until none reports an unfinished job. Trap: never returns while a job stays suspended
  void Shutdown();      // cancels unfinished jobs, runs them to the end, releases the records

  bool IsInitialized() const { return initialized_; }
  const char* GetName() const { return name_.CStr(); }
  uint32_t GetStackSize() const { return stackSize_; }
  uint32_t GetJobCount() const { return jobs_.Count(); }          // jobs in the list, done ones included
  uint32_t GetPoolCapacity() const { return pool_.GetCapacity(); }  // job records reserved

 private:
  friend class Job;

  void PassControl(Job* from, bool leaving);  // picks the next runnable job (or the pass) and switches to it
  static int32_t Pass(void* manager);         // the "Main" record's function: one round of the list, then reclaim
  void DestroyJob(Job* job);                  // fiber deleted, record destroyed and returned to the pool
  bool ReleaseAllJobs();                      // false when a record is still referenced and had to stay

  Heap* heap_ = nullptr;
  BlockPool pool_;
  IntrusiveList jobs_;
  Job* cursor_ = nullptr;     // the job most recently given control in this pass; null before the first
  Job* scheduler_ = nullptr;  // the "Main" record that stands for the pass; never in the list
  String name_;
  uint32_t stackSize_ = kDefaultStackSize;
  bool initialized_ = false;
  bool inPass_ = false;
};

}  // namespace qon

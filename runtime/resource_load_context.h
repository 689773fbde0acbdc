#pragma once
// qon::ResourceLoadContext: what a resource loader receives. It knows the
// load's priority and its loader job. Read turns a stream read into an
// asynchronous read on which the job yields, or into a plain blocking read
// when the load runs synchronously (no job).
//
// The lock serialises SetPriority and Cancel (main thread, under the manager's
// lock) against the job's Read issuing or retiring its request.

#include <cstdint>
#include <string>

#include "runtime/critical_section.h"
#include "runtime/fiber_manager.h"
#include "runtime/io/async_read_ref.h"
#include "runtime/io/stream.h"

namespace qon {

class ResourceLoadContext {
 public:
  static constexpr uint32_t kSynchronous = 0xFFFFFFFFu;

  ResourceLoadContext(uint32_t priority, const JobHandle& job);
  ~ResourceLoadContext();
  ResourceLoadContext(const ResourceLoadContext&) = delete;
  ResourceLoadContext& operator=(const ResourceLoadContext&) = delete;

  bool HasJob() const { return job_.IsValid(); }
  bool IsCancelled();                          // the job is cancel-requested or done
  uint32_t GetPriority();
  uint32_t AdjustPriority(int32_t offset);     // priority + offset; a positive offset saturates at 0xFFFFFFFF
  bool SetPriority(uint32_t priority);         // moves the read in flight too; false (unchanged) when it refuses
  bool Cancel();                               // cancels the read in flight and asks the job to stop

  // Reads size bytes at the stream's position. Inside a job the read goes through
  // the asynchronous service while the job yields; returns the bytes read, 0 when
  // the load was cancelled. A short count means failure to the loader.
  uint32_t Read(IStream* stream, void* buffer, uint32_t size, int32_t priorityOffset, void* userData,
                AsyncCompletion completion);

  // A loader whose file is there but cannot be used (cut short, malformed)
  // says which file and why; the manager keeps the first such fault of its
  // loads for the program to report. A cancelled load reports nothing: its
  // reads came up short because it was stopped. The first report stands.
  void ReportFault(const char* file, const char* why);
  bool HasFault() const { return !faultFile_.empty(); }
  const std::string& GetFaultFile() const { return faultFile_; }
  const std::string& GetFaultReason() const { return faultWhy_; }

 private:
  uint32_t priority_;
  AsyncReadRef read_;  // the read in flight; empty when none
  JobHandle job_;      // empty for a synchronous load
  CriticalSection lock_;
  std::string faultFile_, faultWhy_;  // empty: no fault reported
};

}  // namespace qon

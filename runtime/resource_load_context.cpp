#include "runtime/resource_load_context.h"

namespace qon {

namespace {

constexpr uint32_t kJobSuspendRequested = 2;
constexpr uint32_t kJobSuspended = 3;
constexpr uint32_t kJobCancelRequested = 4;
constexpr uint32_t kJobDone = 5;

}  // namespace

ResourceLoadContext::ResourceLoadContext(uint32_t priority, const JobHandle& job) : priority_(priority), job_(job) {}

ResourceLoadContext::~ResourceLoadContext() {
  job_.Reset();
  read_.Reset();
}

void ResourceLoadContext::ReportFault(const char* file, const char* why) {
  if (HasFault() || file == nullptr || file[0] == 0 || IsCancelled()) return;
  faultFile_ = file;
  faultWhy_ = why != nullptr ? why : "";
}

bool ResourceLoadContext::IsCancelled() {
  if (!job_.IsValid()) {
    return false;
  }
  const uint32_t state = job_.GetState();
  return state == kJobCancelRequested || state == kJobDone;
}

uint32_t ResourceLoadContext::GetPriority() {
  ScopedLock guard(lock_);
  return priority_;
}

uint32_t ResourceLoadContext::AdjustPriority(int32_t offset) {
  ScopedLock guard(lock_);
  if (offset >= 0) {
    const uint64_t sum = static_cast<uint64_t>(priority_) + static_cast<uint32_t>(offset);
    return sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
  }
  return priority_ + static_cast<uint32_t>(offset);  // wraps as a 32-bit sum
}

bool ResourceLoadContext::SetPriority(uint32_t priority) {
  ScopedLock guard(lock_);
  if (read_.IsNull()) {
    priority_ = priority;
    return true;
  }
  // The read was issued at an offset from the context's priority; keep that offset.
  const uint32_t old = priority_;
  const uint32_t current = read_.GetPriority();
  const uint32_t distance = current > old ? current - old : old - current;
  priority_ = priority;
  if (!read_.SetPriority(AdjustPriority(-static_cast<int32_t>(distance)))) {
    priority_ = old;
    return false;
  }
  return true;
}

bool ResourceLoadContext::Cancel() {
  if (!job_.IsValid() || IsCancelled()) {
    return false;
  }
  ScopedLock guard(lock_);
  if (!read_.IsNull()) {
    read_.Cancel();
  }
  return job_.Cancel();
}

uint32_t ResourceLoadContext::Read(IStream* stream, void* buffer, uint32_t size, int32_t priorityOffset,
                                   void* userData, AsyncCompletion completion) {
  if (!job_.IsValid()) {
    return stream->Read(buffer, size);
  }
  for (uint32_t state = job_.GetState(); state == kJobSuspendRequested || state == kJobSuspended;
       state = job_.GetState()) {
    Job::Yield();
  }
  if (IsCancelled()) {
    return 0;
  }
  const uint32_t position = stream->Tell();
  const uint32_t priority = AdjustPriority(priorityOffset);
  {
    ScopedLock guard(lock_);
    read_ = stream->ReadAsync(buffer, size, position, priority, userData, completion);
  }
  while (read_.IsPending()) {
    Job::Yield();
  }
  // A cancelled request stops being pending while the worker may still be moving
  // its current chunk into the buffer; the worker holds the stream's lock for
  // the whole transfer, so taking it once waits for that chunk to land.
  stream->Lock();
  stream->Unlock();
  ScopedLock guard(lock_);
  const uint32_t transferred = read_.BytesTransferred();
  read_.Reset();
  return transferred;
}

}  // namespace qon

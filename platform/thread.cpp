/*
 * Wraps pthreads, with Linux calls for ids, niceness and affinity. Start hands a record on its own
 * stack to Run and returns only after Run has tried to apply the settings and published the
 * thread's id. From then on started_ and joined_ tell what is still owed to the pthread handle:
 * Join collects it once, Detach gives it up, and Reset does whichever fits before making the
 * object startable again.
 */
#include "platform/thread.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>

namespace platform {

bool SetAffinityOf(pthread_t thread, uint32_t mask);

// Handed to the new thread on the creator's stack; the creator waits until the
// thread has copied it and published its id, so the record may die afterwards.
struct Thread::Launch {
  Thread* owner;
  ThreadEntry entry;
  void* data;
  int32_t nice;
  uint32_t affinity;
  std::mutex mutex;
  std::condition_variable ready;
  bool published = false;
};

void* Thread::Run(void* opaque) {
  Launch* launch = static_cast<Launch*>(opaque);
  const ThreadEntry entry = launch->entry;
  void* const data = launch->data;
  const uint32_t id = GetCurrentThreadId();
  // Best effort: a refused niceness or affinity leaves the inherited one.
  SetThreadNice(id, launch->nice);
  if (launch->affinity != 0) {
    SetAffinityOf(pthread_self(), launch->affinity);
  }
  {
    // Notifying under the lock matters: the creator cannot leave its wait, and destroy the
    // condition variable with its stack frame, until this block releases the mutex.
    std::lock_guard<std::mutex> lock(launch->mutex);
    launch->owner->id_.store(id);
    launch->published = true;
    launch->ready.notify_one();
  }
  entry(data);
  return nullptr;
}

Thread::~Thread() { Reset(); }

bool Thread::Start(ThreadEntry entry, void* data, int32_t nice, uint32_t affinity) {
  if (started_ || entry == nullptr) {
    return false;
  }
  Launch launch{this, entry, data, nice, affinity, {}, {}, false};
  if (pthread_create(&thread_, nullptr, &Thread::Run, &launch) != 0) {
    return false;
  }
  started_ = true;
  joined_ = false;
  std::unique_lock<std::mutex> lock(launch.mutex);
  // The predicate covers a notification sent before this wait began as well as a spurious wake-up.
  // The entry may already be running when Start returns.
  launch.ready.wait(lock, [&] { return launch.published; });
  return true;
}

bool Thread::Join() {
  if (!started_ || pthread_equal(thread_, pthread_self())) {
    return false;
  }
  // A second joiner blocks here until the first has finished, then finds joined_ set and returns
  // true. Joining one pthread handle twice is undefined.
  std::lock_guard<std::mutex> lock(joinMutex_);
  if (!joined_) {
    if (pthread_join(thread_, nullptr) != 0) {
      return false;
    }
    joined_ = true;
  }
  return true;
}

void Thread::Reset() {
  if (started_ && !pthread_equal(thread_, pthread_self())) {
    Join();
  } else if (started_) {
    pthread_detach(thread_);  // a thread resetting its own record cannot join itself
  }
  started_ = false;
  joined_ = false;
  id_.store(0);
}

// A Join in progress holds joinMutex_, so Detach waits for it and then leaves the collected handle
// alone. id_ is not cleared, so GetId still gives the old id until Reset or another Start.
void Thread::Detach() {
  {
    std::lock_guard<std::mutex> lock(joinMutex_);
    if (started_ && !joined_) {
      pthread_detach(thread_);
    }
  }
  started_ = false;
  joined_ = false;
}

bool Thread::SetAffinity(uint32_t mask) { return started_ && SetAffinityOf(thread_, mask); }

bool SetAffinityOf(pthread_t thread, uint32_t mask) {
  if (mask == 0) {
    return false;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int cpu = 0; cpu < 32; ++cpu) {
    // Mask 5 selects processors 0 and 2. The unsigned 1u keeps the shift to bit 31 well defined.
    if (mask & (1u << cpu)) {
      CPU_SET(cpu, &set);
    }
  }
  return pthread_setaffinity_np(thread, sizeof(set), &set) == 0;
}

uint32_t GetCurrentThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

void SetCurrentThreadName(const char* name) {
  char shortName[16];
  std::strncpy(shortName, name != nullptr ? name : "", sizeof(shortName) - 1);
  // strncpy adds no terminator when the name fills the space, and pthread_setname_np refuses names
  // longer than 15 characters.
  shortName[sizeof(shortName) - 1] = '\0';
  pthread_setname_np(pthread_self(), shortName);
}

bool SetThreadNice(uint32_t threadId, int32_t nice) {
  // To setpriority 0 means the caller, so the id of an unstarted thread would change the wrong
  // one.
  if (threadId == 0) {
    return false;
  }
  return setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0;
}

bool GetThreadNice(uint32_t threadId, int32_t* nice) {
  if (threadId == 0) {
    return false;
  }
  errno = 0;  // -1 is also a valid niceness
  const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
  if (value == -1 && errno != 0) {
    return false;
  }
  *nice = value;
  return true;
}

uint32_t GetProcessAffinityMask() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) != 0) {
    return 1;
  }
  uint32_t mask = 0;
  for (int cpu = 0; cpu < 32; ++cpu) {
    if (CPU_ISSET(cpu, &set)) {
      mask |= 1u << cpu;
    }
  }
  // The result is never 0, even when the allowed processors all lie above 31.
  return mask != 0 ? mask : 1;
}

void YieldThread() { sched_yield(); }

}  // namespace platform

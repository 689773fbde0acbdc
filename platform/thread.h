#pragma once
// Operating-system threads: start, join, names, scheduling niceness and CPU
// affinity. Priority and affinity are best effort: the calls report whether the
// system accepted them and nothing else depends on it.

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform {

using ThreadEntry = void (*)(void* data);

class Thread {
 public:
  Thread() = default;
  ~Thread();  // joins a thread that was started and not joined yet
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // The new thread takes the niceness and the affinity (processors 0-31; 0 keeps
  // the inherited set) before it calls the entry. False when already started or
  // the system refused; returns once the thread has its id.
  bool Start(ThreadEntry entry, void* data, int32_t nice = 0, uint32_t affinity = 0);
  bool Join();                                // waits for the end; true once ended (also on every later call); false when never started or called from the thread itself
  void Reset();                               // joins if needed, then back to "never started"
  void Detach();                              // lets a thread that is still running go: nobody joins it, and Reset no longer waits
  bool IsStarted() const { return started_; }
  uint32_t GetId() const { return id_.load(); }  // kernel thread id; 0 before Start
  bool SetAffinity(uint32_t mask);               // processors 0-31; false when refused or not started

 private:
  struct Launch;
  static void* Run(void* launch);

  pthread_t thread_{};
  std::atomic<uint32_t> id_{0};
  bool started_ = false;
  bool joined_ = false;
  std::mutex joinMutex_;  // serialises joiners: only the first one calls pthread_join
};

uint32_t GetCurrentThreadId();                        // kernel thread id of the caller
void SetCurrentThreadName(const char* name);          // cut to the 15 characters the system keeps
bool SetThreadNice(uint32_t threadId, int32_t nice);  // -20 (most favoured) .. 19; false when refused
bool GetThreadNice(uint32_t threadId, int32_t* nice);
uint32_t GetProcessAffinityMask();                    // processors 0-31 the process may use; 1 when unknown
void YieldThread();                                   // gives up the rest of the time slice

}  // namespace platform

#pragma once
// qon::AsyncIO: moves data between streams and memory on a worker thread, so
// that loaders running in cooperative jobs can yield while their data arrives.
//
// - The worker ("Async IO") serves pending requests by priority (larger first,
//   then queue order), in chunks of kChunkSize bytes, holding the stream's lock
//   for the whole positioning and transfer. After each chunk a request whose
//   priority fell below the watermark (the most urgent priority waiting) stops,
//   so that an urgent request waits at most one chunk.
// - A stream that is busy is skipped; when every waiting stream is busy the
//   worker backs off from 1.3 ms to about 30 ms.
// - The dispatcher ("Async IO Callback Dispatcher") runs completion functions
//   of finished, failed and cancelled requests, one after another.
// - Priority kAsyncImmediate transfers at once on the calling thread; such a
//   request is never queued and never calls its completion function.
// - Cancelling a request, or cancelling the requests of a stream, returns only
//   once the worker no longer moves bytes of it: the caller may then free the
//   buffer or close the stream.
// - A short read ends "done" with BytesTransferred telling how much arrived; a
//   write that comes up short ends "failed".
//
// Lock order: a stream's lock before the service lock. The service lock is never
// held while a stream is read or written.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "runtime/block_pool.h"
#include "runtime/critical_section.h"
#include "runtime/io/async_read_ref.h"
#include "runtime/semaphore.h"
#include "runtime/thread.h"

namespace qon {

class Heap;
class IStream;

class AsyncIO {
 public:
  static constexpr uint32_t kChunkSize = 0x40000;       // bytes per Read/Write call of the worker
  static constexpr uint32_t kReservedRequests = 256;    // the pool grows by 255 when they are all in use
  static constexpr int32_t kSemaphoreMaximum = 200;
  static constexpr double kBackOffBaseSeconds = 0.0013;
  static constexpr double kBackOffFactor = 1.3;
  static constexpr uint32_t kBackOffSteps = 13;         // 1.3^13 ms ~ 30.3 ms, below 35 ms

  static AsyncIO& Instance();  // never destroyed: streams may close during static destruction

  bool Initialize(Heap* heap);  // Start with the worker above normal, the dispatcher below normal
  bool Start(Heap* heap, uint32_t workerPriority, uint32_t dispatcherPriority, uint32_t workerAffinity,
             uint32_t dispatcherAffinity);  // shuts down first; false (and stopped) on any failure
  void Shutdown();                          // stops and joins both threads; pending requests are cancelled
  bool IsRunning() const { return running_; }

  // An empty handle when the service is not running or no request block can be had.
  AsyncReadRef QueueRead(IStream* stream, void* buffer, uint32_t size, uint32_t offset, uint32_t priority,
                         void* userData, AsyncCompletion completion);
  AsyncReadRef QueueWrite(IStream* stream, const void* buffer, uint32_t size, uint32_t offset,
                          uint32_t priority, void* userData, AsyncCompletion completion);

  bool CancelRequest(AsyncRequest* request);           // pending -> cancelled; waits out a transfer in progress
  void CancelStreamRequests(IStream* stream);          // every request of the stream; waits out its transfer
  bool SetRequestPriority(AsyncRequest* request, uint32_t priority);  // true
  void ReleaseCompletedRequests();                     // finished requests no handle holds go back to the pool

  uint32_t GetWatermark() const;          // the priority the worker is serving
  uint32_t GetLiveRequestCount() const;   // requests taken from the pool and not yet returned

 private:
  AsyncIO() = default;
  ~AsyncIO() = default;

  AsyncReadRef Queue(int32_t kind, IStream* stream, uint8_t* buffer, uint32_t size, uint32_t offset,
                     uint32_t priority, void* userData, AsyncCompletion completion);
  void TransferNow(AsyncRequest* request);
  bool Refresh();                             // under the lock
  void CancelQueued();                        // under the lock: every request still waiting in the queue
  AsyncRequest* TakeRequest(uint32_t* busy, uint32_t* queued, uint32_t* failed);  // under the lock; the stream comes locked
  void Transfer(AsyncRequest* request);
  void EndTransfer();
  void WaitForTransfer(const AsyncRequest* request, const IStream* stream);
  void DispatchCompletions();
  void WorkerLoop();
  void DispatcherLoop();
  static int32_t WorkerEntry(void* self);
  static int32_t DispatcherEntry(void* self);

  // The pending queue and the completion list share the request's queue links.
  struct List {
    AsyncRequest* head = nullptr;
    AsyncRequest* tail = nullptr;
  };
  static void PushBack(List& list, AsyncRequest* request);
  static void Unlink(List& list, AsyncRequest* request);
  static AsyncRequest* SortQueue(AsyncRequest* head);

  Heap* heap_ = nullptr;
  BlockPool pool_;
  AsyncRequest* allHead_ = nullptr;  // every request taken from the pool
  CriticalSection lock_;
  ThreadHandle worker_;
  Semaphore workerSemaphore_;
  List queue_;
  volatile uint32_t watermark_ = 0;
  ThreadHandle dispatcher_;
  Semaphore dispatcherSemaphore_;
  List completions_;
  uint32_t nextSequence_ = 1;
  bool running_ = false;
  bool workerGone_ = false;  // the worker answered a stop that Shutdown did not send
  bool poolUp_ = false;

  // The request whose bytes the worker is moving, so that a cancel can wait for it.
  std::mutex transferMutex_;
  std::condition_variable transferEnded_;
  const AsyncRequest* transferring_ = nullptr;
  const IStream* transferringStream_ = nullptr;
};

}  // namespace qon

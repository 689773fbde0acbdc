/*
 * Queues read and write requests for a worker thread, which takes them by priority, transfers them
 * in chunks and passes ended ones to a second thread that calls their completion functions. Queue
 * puts a record in the pending queue; WorkerLoop repeats Refresh, TakeRequest and Transfer;
 * Refresh moves ended records to the completion list, which DispatchCompletions empties. The
 * atomic state of a request ties these steps together: a cancel only changes the state, and the
 * worker acts on the change. lock_ guards the lists, and a reference count keeps a record alive
 * until ReleaseCompletedRequests finds it at zero. Requests are refused unless Start has run since
 * the last Shutdown.
 */
#include "runtime/io/async_io.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/thread.h"
#include "runtime/atomics.h"
#include "runtime/debug_log.h"
#include "runtime/io/stream.h"
#include "runtime/memory_manager.h"
#include "runtime/thread_manager.h"

namespace qon {

namespace {

thread_local bool tIsWorker = false;  // set on the "Async IO" thread

// Both kinds keep a request queued and open to cancelling, but TakeRequest picks only kPending.
bool IsPendingState(int32_t state) { return state == AsyncRequest::kPending || state == AsyncRequest::kPendingAlt; }

// Ends a pending request; a state set meanwhile by a cancel is kept.
void FinishRequest(AsyncRequest* request, int32_t state) {
  AtomicCompareExchange(&request->state, static_cast<int32_t>(AsyncRequest::kPending), state);
}

// Works without a lock: if another thread changes the word between load and exchange, the exchange
// returns the newer value and the test runs again. With 5 seen, 9 stored meanwhile and value 7,
// the loop ends and 9 stays.
void RaiseTo(volatile uint32_t* word, uint32_t value) {
  uint32_t seen = AtomicLoad(word);
  while (seen < value) {
    const uint32_t previous = AtomicCompareExchange(word, seen, value);
    if (previous == seen) {
      return;
    }
    seen = previous;
  }
}

// Retries like RaiseTo and leaves a word that is already at or below value untouched.
void LowerTo(volatile uint32_t* word, uint32_t value) {
  uint32_t seen = AtomicLoad(word);
  while (seen > value) {
    const uint32_t previous = AtomicCompareExchange(word, seen, value);
    if (previous == seen) {
      return;
    }
    seen = previous;
  }
}

// Queue order: pending before the other pending kind, then higher priority,
// then lower sequence number.
bool ServedBefore(const AsyncRequest* a, const AsyncRequest* b) {
  const int32_t rankA = a->state == AsyncRequest::kPending ? 0 : 1;
  const int32_t rankB = b->state == AsyncRequest::kPending ? 0 : 1;
  if (rankA != rankB) {
    return rankA < rankB;
  }
  if (a->priority != b->priority) {
    return a->priority > b->priority;
  }
  // Queue hands out sequence numbers under lock_, so of two requests with priority 7 the one
  // queued first wins.
  return a->sequence < b->sequence;
}

}  // namespace

AsyncIO& AsyncIO::Instance() {
  // The memory and thread managers come first so that they outlive the service.
  MemoryManager::Instance();
  ThreadManager::Instance();
  // Placement new into static storage registers no destructor for process exit, so late callers
  // still find a constructed object.
  alignas(AsyncIO) static unsigned char storage[sizeof(AsyncIO)];
  static AsyncIO* instance = new (storage) AsyncIO();
  return *instance;
}

bool AsyncIO::Initialize(Heap* heap) {
  const uint32_t affinity = platform::GetProcessAffinityMask();
  return Start(heap, Thread::kPriorityAboveNormal, Thread::kPriorityBelowNormal, affinity, affinity);
}

bool AsyncIO::Start(Heap* heap, uint32_t workerPriority, uint32_t dispatcherPriority, uint32_t workerAffinity,
                    uint32_t dispatcherAffinity) {
  // Ends an earlier run, also one whose threads the thread manager stopped, before the shared
  // state below is reset.
  Shutdown();
  {
    ScopedLock hold(lock_);
    AtomicExchange(&watermark_, 0u);
    nextSequence_ = 1;
    heap_ = heap;
    // Set before the threads exist: Shutdown returns at once while this is false, so it could not
    // clean up after a failed step below.
    running_ = true;
    workerGone_ = false;
  }
  bool ok = workerSemaphore_.Create(0, kSemaphoreMaximum) && dispatcherSemaphore_.Create(0, kSemaphoreMaximum);
  if (ok) {
    worker_ = ThreadManager::Instance().CreateThread("Async IO", workerPriority, workerAffinity, &WorkerEntry, this);
    dispatcher_ = ThreadManager::Instance().CreateThread("Async IO Callback Dispatcher", dispatcherPriority,
                                                         dispatcherAffinity, &DispatcherEntry, this);
    ok = worker_.IsValid() && dispatcher_.IsValid();
  }
  if (ok) {
    // A stop request from anyone (also the thread manager at process exit)
    // wakes the threads' waits, so they answer it.
    worker_.WakeOnStop(&workerSemaphore_);
    dispatcher_.WakeOnStop(&dispatcherSemaphore_);
  }
  // The pool is still up when handles outlived the last Shutdown; it is then kept, with their
  // records in it.
  if (ok && !poolUp_) {
    ok = pool_.Initialize(heap, kReservedRequests, sizeof(AsyncRequest), alignof(AsyncRequest));
    poolUp_ = ok;
  }
  // Started last, because both loops wait on their semaphores as soon as they run out of work, and
  // a stop must already be able to wake them.
  ok = ok && worker_.Start() && dispatcher_.Start();
  if (!ok) {
    Shutdown();
  }
  return ok;
}

void AsyncIO::Shutdown() {
  if (!running_) {
    return;
  }
  {
    // Nothing new is taken from here on; what still waits is cancelled and
    // reported to its completion function by the last rounds of the threads.
    ScopedLock hold(lock_);
    running_ = false;
    CancelQueued();
  }
  // A stop request releases the thread's semaphore (WakeOnStop). Threads the
  // thread manager has already stopped are only let go.
  if (worker_.IsValid()) {
    if (worker_.RequestStop()) {
      worker_.Join();
    }
    worker_.Reset();
  }
  if (dispatcher_.IsValid()) {
    if (dispatcher_.RequestStop()) {
      dispatcher_.Join();
    }
    dispatcher_.Reset();
  }
  ScopedLock hold(lock_);
  Refresh();  // a worker that never ran leaves its queue: drop it now
  // What is still listed here had no dispatcher round to report it. The completion functions are
  // not called; only the list's references are given up.
  for (AsyncRequest* r = completions_.head; r != nullptr;) {
    AsyncRequest* next = r->queueNext;
    r->ReleaseReference();
    r = next;
  }
  completions_ = List{};
  queue_ = List{};
  // Enters lock_ again while this scope holds it, so lock_ has to allow nested entry by its owner.
  ReleaseCompletedRequests();
  if (allHead_ == nullptr) {
    pool_.Shutdown();
    poolUp_ = false;
  } else {
    // Handles still hold requests: their records stay valid until a later
    // ReleaseCompletedRequests returns them.
    DebugLog("[Core.IO] Async IO stopped while %u requests are still referenced.", GetLiveRequestCount());
  }
}

AsyncReadRef AsyncIO::QueueRead(IStream* stream, void* buffer, uint32_t size, uint32_t offset, uint32_t priority,
                                void* userData, AsyncCompletion completion) {
  return Queue(AsyncRequest::kRead, stream, static_cast<uint8_t*>(buffer), size, offset, priority, userData,
               completion);
}

AsyncReadRef AsyncIO::QueueWrite(IStream* stream, const void* buffer, uint32_t size, uint32_t offset,
                                 uint32_t priority, void* userData, AsyncCompletion completion) {
  // The worker only reads from a write request's buffer.
  return Queue(AsyncRequest::kWrite, stream, static_cast<uint8_t*>(const_cast<void*>(buffer)), size, offset,
               priority, userData, completion);
}

// Fills in the record under lock_, then either leaves it to the worker or, for kAsyncImmediate,
// transfers it before returning. Only the pointers to the stream and the buffer are stored, so
// both must stay valid until the request has ended and its transfer is over.
AsyncReadRef AsyncIO::Queue(int32_t kind, IStream* stream, uint8_t* buffer, uint32_t size, uint32_t offset,
                            uint32_t priority, void* userData, AsyncCompletion completion) {
  AsyncReadRef handle;
  AsyncRequest* request = nullptr;
  bool queued = false;
  {
    ScopedLock hold(lock_);
    // Once the worker has gone an immediate request is still accepted, because the calling thread
    // moves the bytes itself.
    if (!running_ || stream == nullptr || (workerGone_ && priority != kAsyncImmediate)) {
      return handle;
    }
    void* block = pool_.Allocate();
    if (block == nullptr) {
      return handle;
    }
    request = new (block) AsyncRequest();
    request->priority = priority;
    request->kind = kind;
    request->state = AsyncRequest::kPending;
    request->stream = stream;
    request->buffer = buffer;
    request->size = size;
    request->startOffset = offset;
    // The two offsets start equal; their difference is the number of bytes moved so far.
    request->currentOffset = offset;
    request->sequence = nextSequence_++;
    request->userData = userData;
    request->completion = completion;
    request->allPrevious = nullptr;
    request->allNext = allHead_;
    if (allHead_ != nullptr) {
      allHead_->allPrevious = request;
    }
    allHead_ = request;
    request->queuePrevious = nullptr;
    request->queueNext = nullptr;
    // Made before lock_ is released: the record is already in the allHead_ list, and with a count
    // of 0 a ReleaseCompletedRequests on another thread would free it.
    handle = AsyncReadRef(request, this);
    if (priority != kAsyncImmediate) {
      request->AddReference();  // held by the pending queue
      PushBack(queue_, request);
      // A transfer in progress notices this at its next chunk boundary: while a request of
      // priority 1 runs, queueing one of priority 9 makes 1 < 9 true in Transfer.
      RaiseTo(&watermark_, priority);
      queued = true;
    }
  }
  if (queued) {
    workerSemaphore_.Release();
  } else {
    // Outside the service lock: the worker may hold this stream's lock and
    // want the service lock before it lets go.
    TransferNow(request);
  }
  return handle;
}

// Changes states only. The records stay linked until the next Refresh, which is why this walk can
// follow queueNext directly.
void AsyncIO::CancelQueued() {
  for (AsyncRequest* r = queue_.head; r != nullptr; r = r->queueNext) {
    if (IsPendingState(AtomicLoad(&r->state))) {
      AtomicExchange(&r->state, static_cast<int32_t>(AsyncRequest::kCancelled));
    }
  }
}

// Waits for the stream's lock, moves the whole size in one call and puts the stream's position
// back. A failed seek, there or back, ends the request as failed even if bytes were moved.
void AsyncIO::TransferNow(AsyncRequest* request) {
  IStream* stream = request->stream;
  stream->Lock();
  const uint32_t remembered = stream->Tell();
  bool ok = stream->Seek(request->startOffset, SeekOrigin::Begin) == request->startOffset;
  bool shortWrite = false;
  if (ok) {
    const uint32_t moved = request->kind == AsyncRequest::kRead ? stream->Read(request->buffer, request->size)
                                                                 : stream->Write(request->buffer, request->size);
    AtomicAdd(&request->currentOffset, moved);
    shortWrite = request->kind == AsyncRequest::kWrite && moved < request->size;
    ok = stream->Seek(remembered, SeekOrigin::Begin) == remembered;
  }
  stream->Unlock();
  FinishRequest(request, ok && !shortWrite ? AsyncRequest::kDone : AsyncRequest::kFailed);
}

// Tries the exchange from each pending state, so a request that has already ended keeps its state
// and the result is false. If the worker is moving this request, the new state makes Transfer
// leave its loop after the current chunk.
bool AsyncIO::CancelRequest(AsyncRequest* request) {
  bool cancelled;
  {
    ScopedLock hold(lock_);
    cancelled = AtomicCompareExchange(&request->state, static_cast<int32_t>(AsyncRequest::kPending),
                                      static_cast<int32_t>(AsyncRequest::kCancelled)) == AsyncRequest::kPending ||
                AtomicCompareExchange(&request->state, static_cast<int32_t>(AsyncRequest::kPendingAlt),
                                      static_cast<int32_t>(AsyncRequest::kCancelled)) == AsyncRequest::kPendingAlt;
  }
  if (cancelled) {
    workerSemaphore_.Release();  // the worker unlinks it and hands it to the dispatcher
  }
  // Needed even when nothing was cancelled: Transfer sets the end state before it unlocks the
  // stream and calls EndTransfer.
  WaitForTransfer(request, nullptr);
  return cancelled;
}

void AsyncIO::CancelStreamRequests(IStream* stream) {
  bool any = false;
  {
    ScopedLock hold(lock_);
    for (AsyncRequest* r = queue_.head; r != nullptr; r = r->queueNext) {
      if (r->stream == stream && IsPendingState(AtomicLoad(&r->state))) {
        AtomicExchange(&r->state, static_cast<int32_t>(AsyncRequest::kCancelled));
        any = true;
      }
    }
  }
  if (any) {
    // One release is enough for many requests, since a single Refresh removes all that are no
    // longer pending.
    workerSemaphore_.Release();
  }
  WaitForTransfer(nullptr, stream);
}

// Callers pass one pointer and leave the other null. While the worker moves request B, a wait for
// request A returns at once, but a wait for B's stream lasts until EndTransfer.
void AsyncIO::WaitForTransfer(const AsyncRequest* request, const IStream* stream) {
  if (tIsWorker) {
    return;  // the worker itself never waits for its own transfer
  }
  std::unique_lock<std::mutex> hold(transferMutex_);
  transferEnded_.wait(hold, [&] {
    return transferring_ == nullptr || (request != nullptr && transferring_ != request) ||
           (stream != nullptr && transferringStream_ != stream);
  });
}

// Stores the value and leaves the queue order alone; the next Refresh sorts by it. Raising a
// pending request also raises the watermark, so a less urgent transfer makes way after its current
// chunk. Lowering leaves the watermark to Refresh.
bool AsyncIO::SetRequestPriority(AsyncRequest* request, uint32_t priority) {
  ScopedLock hold(lock_);
  AtomicExchange(&request->priority, priority);
  if (IsPendingState(AtomicLoad(&request->state))) {
    RaiseTo(&watermark_, priority);
  }
  return true;
}

// Goes by the reference count and not by the state: 0 means that no handle, pending queue or
// completion list holds the record. The next pointer is read first because the record is destroyed
// inside the loop.
void AsyncIO::ReleaseCompletedRequests() {
  ScopedLock hold(lock_);
  for (AsyncRequest* r = allHead_; r != nullptr;) {
    AsyncRequest* next = r->allNext;
    if (r->GetReferenceCount() == 0) {
      if (r->allPrevious != nullptr) {
        r->allPrevious->allNext = r->allNext;
      } else {
        allHead_ = r->allNext;
      }
      if (r->allNext != nullptr) {
        r->allNext->allPrevious = r->allPrevious;
      }
      r->~AsyncRequest();
      pool_.Free(r);
    }
    r = next;
  }
}

bool AsyncReadRef::Cancel() {
  return request_.IsValid() && service_ != nullptr && service_->CancelRequest(request_.Get());
}

bool AsyncReadRef::SetPriority(uint32_t priority) {
  return request_.IsValid() && service_ != nullptr && service_->SetRequestPriority(request_.Get(), priority);
}

uint32_t AsyncIO::GetWatermark() const { return AtomicLoad(&watermark_); }

uint32_t AsyncIO::GetLiveRequestCount() const {
  uint32_t count = 0;
  for (const AsyncRequest* r = allHead_; r != nullptr; r = r->allNext) {
    ++count;
  }
  return count;
}

void AsyncIO::PushBack(List& list, AsyncRequest* request) {
  request->queueNext = nullptr;
  request->queuePrevious = list.tail;
  if (list.tail != nullptr) {
    list.tail->queueNext = request;
  } else {
    list.head = request;
  }
  list.tail = request;
}

// The request must be in this very list. One that is in no list has null links, and unlinking it
// would set both head and tail to null.
void AsyncIO::Unlink(List& list, AsyncRequest* request) {
  if (request->queuePrevious != nullptr) {
    request->queuePrevious->queueNext = request->queueNext;
  } else {
    list.head = request->queueNext;
  }
  if (request->queueNext != nullptr) {
    request->queueNext->queuePrevious = request->queuePrevious;
  } else {
    list.tail = request->queuePrevious;
  }
  request->queuePrevious = nullptr;
  request->queueNext = nullptr;
}

// Stable bottom-up merge sort over the queue links (runs of 1, 2, 4, ...).
AsyncRequest* AsyncIO::SortQueue(AsyncRequest* head) {
  if (head == nullptr) {
    return nullptr;
  }
  // Each pass merges neighbouring runs of width records and doubles the width until one merge
  // covers the list. Priorities 1, 9, 7 become 9, 1, 7 after the first pass (two merges) and 9, 7,
  // 1 after the second (one merge), which ends the sort.
  for (uint32_t width = 1;; width *= 2) {
    AsyncRequest* p = head;
    AsyncRequest* tail = nullptr;
    head = nullptr;
    uint32_t merges = 0;
    while (p != nullptr) {
      ++merges;
      AsyncRequest* q = p;
      uint32_t leftSize = 0;
      while (leftSize < width && q != nullptr) {
        ++leftSize;
        q = q->queueNext;
      }
      uint32_t rightSize = width;
      while (leftSize > 0 || (rightSize > 0 && q != nullptr)) {
        AsyncRequest* taken;
        if (leftSize == 0) {
          taken = q;
          q = q->queueNext;
          --rightSize;
        } else if (rightSize == 0 || q == nullptr || !ServedBefore(q, p)) {
          taken = p;  // ties keep the left run first: the sort is stable
          p = p->queueNext;
          --leftSize;
        } else {
          taken = q;
          q = q->queueNext;
          --rightSize;
        }
        if (tail != nullptr) {
          tail->queueNext = taken;
        } else {
          head = taken;
        }
        tail = taken;
      }
      p = q;
    }
    // The record taken last may still point into the old order, so the chain is closed before the
    // next pass walks it.
    tail->queueNext = nullptr;
    if (merges <= 1) {
      break;
    }
  }
  // The merges kept only queueNext up to date; Unlink also needs correct back links.
  AsyncRequest* previous = nullptr;
  for (AsyncRequest* r = head; r != nullptr; r = r->queueNext) {
    r->queuePrevious = previous;
    previous = r;
  }
  return head;
}

// Takes ended requests out of the queue, sorts the rest so that new arrivals and changed
// priorities count, and tells whether a pending request leads the queue. The worker runs it
// between transfers, Shutdown after the worker has gone.
bool AsyncIO::Refresh() {
  bool handedOver = false;
  for (AsyncRequest* r = queue_.head; r != nullptr;) {
    // Read before the record moves: Unlink clears the links and PushBack reuses them for the
    // completion list.
    AsyncRequest* next = r->queueNext;
    if (!IsPendingState(AtomicLoad(&r->state))) {
      Unlink(queue_, r);
      if (r->completion != nullptr) {
        PushBack(completions_, r);  // the queue's reference moves with it
        handedOver = true;
      } else {
        r->ReleaseReference();
      }
    }
    r = next;
  }
  if (handedOver) {
    // One release covers the batch, because DispatchCompletions takes the whole list at once.
    dispatcherSemaphore_.Release();
  }
  queue_.head = SortQueue(queue_.head);
  queue_.tail = queue_.head;
  while (queue_.tail != nullptr && queue_.tail->queueNext != nullptr) {
    queue_.tail = queue_.tail->queueNext;
  }
  if (queue_.head != nullptr && IsPendingState(AtomicLoad(&queue_.head->state))) {
    // When the request of priority 9 is served and one of priority 1 leads, the watermark drops
    // from 9 to 1. Left at 9 it would stop that transfer after each chunk.
    LowerTo(&watermark_, AtomicLoad(&queue_.head->priority));
    return true;
  }
  return false;
}

// Walks on after a match so that queued becomes the full queue length, which WorkerLoop compares
// with busy. The chosen request stays in the queue, and its stream stays locked until Transfer
// unlocks it.
AsyncRequest* AsyncIO::TakeRequest(uint32_t* busy, uint32_t* queued, uint32_t* failed) {
  *busy = 0;
  *failed = 0;
  *queued = 0;
  AsyncRequest* taken = nullptr;
  for (AsyncRequest* r = queue_.head; r != nullptr; r = r->queueNext) {
    ++*queued;
    if (taken != nullptr || AtomicLoad(&r->state) != AsyncRequest::kPending) {
      continue;
    }
    // Must not block: lock_ is held here, and the thread that owns the stream's lock may itself be
    // waiting for lock_.
    const int32_t answer = r->stream->TryLock();
    if (answer == IStream::kLockTaken) {
      taken = r;
    } else if (answer == IStream::kLockBusy) {
      ++*busy;
    } else {
      FinishRequest(r, AsyncRequest::kFailed);
      ++*failed;
    }
  }
  if (taken != nullptr) {
    // Marked under the service lock, together with the state check above, so a
    // cancel either sees the transfer or finds the request no longer pending.
    std::lock_guard<std::mutex> hold(transferMutex_);
    transferring_ = taken;
    transferringStream_ = taken->stream;
  }
  return taken;
}

void AsyncIO::EndTransfer() {
  {
    std::lock_guard<std::mutex> hold(transferMutex_);
    transferring_ = nullptr;
    transferringStream_ = nullptr;
  }
  transferEnded_.notify_all();
}

// A request stopped early stays pending and queued with its currentOffset, so a later round seeks
// to where this one ended: after one full chunk from offset 0, to 262144.
void AsyncIO::Transfer(AsyncRequest* request) {
  IStream* stream = request->stream;  // locked by TakeRequest
  const AsyncRequest* head = nullptr;
  {
    ScopedLock hold(lock_);
    head = queue_.head;
  }
  const uint32_t end = request->startOffset + request->size;
  uint32_t current = AtomicLoad(&request->currentOffset);
  if (stream->Seek(current, SeekOrigin::Begin) != current) {
    FinishRequest(request, AsyncRequest::kFailed);
  } else {
    for (;;) {
      // The last chunk is whatever remains. A request of size 0 makes one call for 0 bytes, finds
      // current equal to end and finishes as done.
      const uint32_t chunk = std::min(end - current, kChunkSize);
      uint8_t* at = request->buffer + (current - request->startOffset);
      const uint32_t moved = request->kind == AsyncRequest::kRead ? stream->Read(at, chunk) : stream->Write(at, chunk);
      current = AtomicAdd(&request->currentOffset, moved);
      if (moved < chunk) {
        FinishRequest(request, request->kind == AsyncRequest::kRead ? AsyncRequest::kDone : AsyncRequest::kFailed);
      } else if (current == end) {
        FinishRequest(request, AsyncRequest::kDone);
      }
      // An equal priority carries on; only a strictly higher watermark interrupts the transfer.
      if (AtomicLoad(&request->state) != AsyncRequest::kPending ||
          AtomicLoad(&request->priority) < AtomicLoad(&watermark_)) {
        break;
      }
      ScopedLock hold(lock_);
      if (queue_.head != head) {
        break;
      }
    }
  }
  // Unlocked before EndTransfer wakes the waiters: a woken caller may destroy the stream, so the
  // worker must be finished with it by then.
  stream->Unlock();
  EndTransfer();
}

// Each pass serves requests until none is pending or none can be taken, then sleeps. lock_ is
// released around Transfer so that other threads can queue and cancel meanwhile. A semaphore
// release that arrives during a pass is kept in its count, so the next wait returns at once, at
// worst for a pass with nothing to do.
void AsyncIO::WorkerLoop() {
  tIsWorker = true;
  uint32_t busyPasses = 0;
  while (Thread::CheckPoint()) {
    bool allBusy = false;
    uint32_t busy = 0;
    uint32_t queued = 0;
    lock_.Enter();
    bool found = Refresh();
    while (found) {
      uint32_t failed = 0;
      AsyncRequest* request = TakeRequest(&busy, &queued, &failed);
      if (request == nullptr && failed != 0) {
        // Requests failed during the scan: drop them and look again, so that
        // a pass only ends all-busy when every waiting stream is busy.
        found = Refresh();
        continue;
      }
      if (request == nullptr) {
        allBusy = true;
        break;
      }
      lock_.Leave();
      Transfer(request);
      lock_.Enter();
      found = Refresh();
    }
    lock_.Leave();
    // Counts passes in a row that ended with all queued requests blocked, such as 2 busy of 2
    // queued; another outcome resets it to 0.
    busyPasses = allBusy && busy == queued && busy != 0 ? busyPasses + 1 : 0;
    if (busyPasses > 0) {
      // Gives 1.3 ms after the first such pass and 1.69 ms after the second; the exponent stops
      // growing at 13. The wait is bounded so that the locks are tried again even if no new
      // request wakes the worker.
      const double wait = std::pow(kBackOffFactor, std::min(busyPasses, kBackOffSteps)) * 0.001;
      workerSemaphore_.Wait(wait);
    } else {
      workerSemaphore_.Wait();
    }
  }
  // Stopped from outside (the thread manager's Deinitialize) the service is
  // still "running", but nothing will serve it any more: what waits is
  // cancelled and nothing new is queued until the next Start.
  ScopedLock hold(lock_);
  // Set in the same lock scope as the final cancel: Queue tests it under lock_, so no request can
  // slip in behind the last Refresh.
  workerGone_ = true;
  CancelQueued();
  Refresh();
}

// Detaches the whole list under lock_ and calls the completion functions without it, so that they
// may queue or cancel requests themselves.
void AsyncIO::DispatchCompletions() {
  AsyncRequest* first;
  {
    ScopedLock hold(lock_);
    first = completions_.head;
    completions_ = List{};
  }
  for (AsyncRequest* r = first; r != nullptr;) {
    AsyncRequest* next = r->queueNext;
    r->queuePrevious = nullptr;
    r->queueNext = nullptr;
    // The handle takes its own reference before the list's is released. The count thus never
    // touches 0 before the call, and ReleaseCompletedRequests on another thread cannot free the
    // record.
    AsyncReadRef handle(r, this);
    r->ReleaseReference();  // the list's reference
    r->completion(&handle);
    handle.Reset();
    r = next;
  }
}

// Dispatches before it waits. A batch handed over between the two steps has already released the
// semaphore, so the wait returns at once.
void AsyncIO::DispatcherLoop() {
  while (Thread::CheckPoint()) {
    DispatchCompletions();
    dispatcherSemaphore_.Wait();
  }
  DispatchCompletions();  // what the worker's last round handed over
}

int32_t AsyncIO::WorkerEntry(void* self) {
  static_cast<AsyncIO*>(self)->WorkerLoop();
  return 0;
}

int32_t AsyncIO::DispatcherEntry(void* self) {
  static_cast<AsyncIO*>(self)->DispatcherLoop();
  return 0;
}

}  // namespace qon

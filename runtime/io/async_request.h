#pragma once
// The record of one asynchronous transfer, taken from the I/O service's block
// pool. Handles read state, priority and current offset without the service
// lock, so those words are only touched through the interlocked helpers.

#include <cstdint>

#include "runtime/ref.h"

namespace qon {

class AsyncReadRef;
class IStream;

// Called on the completion dispatcher thread when a queued request has finished,
// failed or was cancelled; the handle tells which. Keep it short.
using AsyncCompletion = void (*)(AsyncReadRef* request);

constexpr uint32_t kAsyncImmediate = 0xFFFFFFFFu;  // transfer now, on the calling thread

struct AsyncRequest : RefCounted {  // the count (first word) is held by handles and lists
  enum Kind : int32_t { kRead = 1, kWrite = 2 };
  enum State : int32_t {
    kPending = 1,
    kDone = 2,       // transferred; a short read is still done (BytesTransferred says how much)
    kFailed = 3,     // a seek missed, the stream could not be locked, or a write came up short
    kCancelled = 4,
    kPendingAlt = 5, // treated as pending by the sort and by cancel; never set here
  };

  volatile uint32_t priority;    // larger is more urgent
  int32_t kind;
  volatile int32_t state;
  IStream* stream;
  uint8_t* buffer;
  uint32_t size;                 // bytes to transfer
  uint32_t startOffset;          // stream position where the transfer begins
  volatile uint32_t currentOffset;  // startOffset + bytes transferred so far
  uint32_t sequence;             // queue order among equal priorities
  void* userData;
  AsyncCompletion completion;
  AsyncRequest* allPrevious;     // list of every request taken from the pool
  AsyncRequest* allNext;
  AsyncRequest* queuePrevious;   // pending queue or completion list (never both)
  AsyncRequest* queueNext;
};

}  // namespace qon

#pragma once
// qon::AsyncReadRef: the counted handle of one asynchronous request, returned by
// every stream's ReadAsync/WriteAsync. Two words: the request (counted, its
// first word is the reference count) and the service that owns it. Releasing
// the last handle frees nothing at once; the service returns finished,
// unreferenced requests to its pool in ReleaseCompletedRequests.
//
// Trap: a handle must not outlive the service's Shutdown.

#include <cstdint>

#include "runtime/io/async_request.h"
#include "runtime/ref.h"

namespace qon {

class AsyncIO;

class AsyncReadRef {
 public:
  AsyncReadRef() = default;
  AsyncReadRef(AsyncRequest* request, AsyncIO* service) : request_(request), service_(service) {}

  bool Cancel();                          // a request still waiting or in transfer becomes cancelled;
                                          // returns once the worker no longer writes into its buffer
  bool SetPriority(uint32_t priority);    // moves the request; false for an empty handle
  bool IsPending() const;                 // the request is in a pending state
  uint32_t GetPriority() const;           // 0 for an empty handle
  uint32_t BytesTransferred() const;      // bytes moved so far
  int32_t GetState() const;               // an AsyncRequest::State; 0 for an empty handle
  void* GetRequestData() const;           // the user data given when the request was made
  bool IsNull() const { return !request_.IsValid(); }
  void Reset();                           // clears both words, then releases the old request
  AsyncRequest* GetRequest() const { return request_.Get(); }
  AsyncIO* GetService() const { return service_; }

 private:
  Ref<AsyncRequest> request_;
  AsyncIO* service_ = nullptr;
};

}  // namespace qon

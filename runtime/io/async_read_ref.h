#pragma once
// qon::AsyncReadRef: the counted handle of one asynchronous request, returned by
// every stream's ReadAsync/WriteAsync. Two words: the request (its first word is
// the reference count) and the service that owns it. Releasing the last handle
// frees nothing at once; the service returns finished, unreferenced requests to
// its pool in ReleaseCompletedRequests.

#include <cstdint>

#include "runtime/atomics.h"
#include "runtime/io/async_request.h"

namespace qon {

class AsyncIO;

class AsyncReadRef {
 public:
  AsyncReadRef() = default;
  AsyncReadRef(AsyncRequest* request, AsyncIO* service) : request_(request), service_(service) { AddReference(); }
  AsyncReadRef(const AsyncReadRef& other) : request_(other.request_), service_(other.service_) { AddReference(); }
  AsyncReadRef(AsyncReadRef&& other) noexcept : request_(other.request_), service_(other.service_) {
    other.request_ = nullptr;
    other.service_ = nullptr;
  }
  AsyncReadRef& operator=(const AsyncReadRef& other);
  AsyncReadRef& operator=(AsyncReadRef&& other) noexcept;
  ~AsyncReadRef() { ReleaseReference(request_); }

  bool Cancel();                          // a request still waiting or in transfer becomes cancelled
  bool SetPriority(uint32_t priority);    // moves the request; false for an empty handle
  bool IsPending() const;                 // the request is in a pending state
  uint32_t GetPriority() const;           // 0 for an empty handle
  uint32_t BytesTransferred() const;      // bytes moved so far
  int32_t GetState() const;               // an AsyncRequest::State; 0 for an empty handle
  void* GetRequestData() const;           // the user data given when the request was made
  bool IsNull() const { return request_ == nullptr; }
  void Reset();                           // clears both words, then releases the old request
  AsyncRequest* GetRequest() const { return request_; }
  AsyncIO* GetService() const { return service_; }

 private:
  void AddReference() {
    if (request_ != nullptr) {
      AtomicIncrement(&request_->references);
    }
  }
  static void ReleaseReference(AsyncRequest* request) {
    if (request != nullptr) {
      AtomicDecrement(&request->references);
    }
  }

  AsyncRequest* request_ = nullptr;
  AsyncIO* service_ = nullptr;
};

}  // namespace qon

/*
 * Answers queries on a request by atomic loads of its changing words; an empty handle yields
 * false, 0 or null.
 */
#include "runtime/io/async_read_ref.h"

#include <utility>

#include "runtime/atomics.h"

namespace qon {

void AsyncReadRef::Reset() {
  Ref<AsyncRequest> old = std::move(request_);
  service_ = nullptr;
  // Both members are already cleared here, so the release cannot leave this handle naming the old
  // request.
  old.Reset();
}

bool AsyncReadRef::IsPending() const {
  if (!request_.IsValid()) {
    return false;
  }
  const int32_t state = AtomicLoad(&request_->state);
  return state == AsyncRequest::kPending || state == AsyncRequest::kPendingAlt;
}

uint32_t AsyncReadRef::GetPriority() const { return request_.IsValid() ? AtomicLoad(&request_->priority) : 0; }

uint32_t AsyncReadRef::BytesTransferred() const {
  // With startOffset 100 and currentOffset 356, 256 bytes have moved.
  return request_.IsValid() ? AtomicLoad(&request_->currentOffset) - request_->startOffset : 0;
}

int32_t AsyncReadRef::GetState() const { return request_.IsValid() ? AtomicLoad(&request_->state) : 0; }

void* AsyncReadRef::GetRequestData() const { return request_.IsValid() ? request_->userData : nullptr; }

}  // namespace qon

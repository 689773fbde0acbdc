#include "runtime/io/async_read_ref.h"

namespace qon {

AsyncReadRef& AsyncReadRef::operator=(const AsyncReadRef& other) {
  AsyncRequest* old = request_;
  request_ = other.request_;
  service_ = other.service_;
  AddReference();  // before the release, so that self-assignment keeps the count
  ReleaseReference(old);
  return *this;
}

AsyncReadRef& AsyncReadRef::operator=(AsyncReadRef&& other) noexcept {
  if (this != &other) {
    AsyncRequest* old = request_;
    request_ = other.request_;
    service_ = other.service_;
    other.request_ = nullptr;
    other.service_ = nullptr;
    ReleaseReference(old);
  }
  return *this;
}

void AsyncReadRef::Reset() {
  AsyncRequest* old = request_;
  request_ = nullptr;
  service_ = nullptr;
  ReleaseReference(old);
}

bool AsyncReadRef::IsPending() const {
  if (request_ == nullptr) {
    return false;
  }
  const int32_t state = AtomicLoad(&request_->state);
  return state == AsyncRequest::kPending || state == AsyncRequest::kPendingAlt;
}

uint32_t AsyncReadRef::GetPriority() const {
  return request_ != nullptr ? AtomicLoad(&request_->priority) : 0;
}

uint32_t AsyncReadRef::BytesTransferred() const {
  return request_ != nullptr ? AtomicLoad(&request_->currentOffset) - request_->startOffset : 0;
}

int32_t AsyncReadRef::GetState() const {
  return request_ != nullptr ? AtomicLoad(&request_->state) : 0;
}

void* AsyncReadRef::GetRequestData() const {
  return request_ != nullptr ? request_->userData : nullptr;
}

}  // namespace qon

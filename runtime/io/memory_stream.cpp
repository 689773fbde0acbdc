/*
 * Presents one block of memory as a seekable stream whose position is shared by everyone who uses
 * it. Open attaches a block and DoClose detaches it; in between, reads and writes copy at the
 * current position and move it on. Asynchronous calls are handed to AsyncIO with the stream as
 * their target. The lock must be recursive, because Write calls SetSize while holding it.
 */
#include "runtime/io/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "runtime/io/async_io.h"
#include "runtime/type_descriptor.h"
#include "runtime/memory_manager.h"

namespace qon {

MemoryStream::MemoryStream(char* buffer, uint32_t length, bool owns) { Open(buffer, length, owns, false); }

// During destruction this call resolves to this class's DoClose, not to an override in a derived
// class.
MemoryStream::~MemoryStream() { DoClose(); }

void MemoryStream::Open(char* buffer, uint32_t length, bool owns) { Open(buffer, length, owns, false); }

void MemoryStream::Open(char* buffer, uint32_t length, bool owns, bool writable) {
  // Releases the old block before the fields are overwritten; a block the stream already owns must
  // therefore not be passed in again.
  DoClose();
  ScopedLock hold(lock_);
  data_ = buffer;
  position_ = 0;
  size_ = length;
  capacity_ = length;
  attribute_ = 1;
  writable_ = writable;
  owns_ = owns;
  open_ = true;
}

TypeDescriptor& MemoryStream::StaticTypeDescriptor() {
  static TypeDescriptor descriptor("MemoryStream", "qon", sizeof(MemoryStream), kStreamTypeFlags);
  return descriptor;
}

TypeDescriptor& MemoryStream::GetTypeDescriptor() const { return StaticTypeDescriptor(); }

uint32_t MemoryStream::Read(void* buffer, uint32_t count) {
  ScopedLock hold(lock_);
  // The subtraction cannot wrap, since position_ never passes size_: with size 5 and position 3, a
  // request for 8 gives 2.
  const uint32_t n = std::min(count, size_ - position_);
  if (n != 0) {
    std::memcpy(buffer, data_ + position_, n);
    position_ += n;
  }
  return n;
}

uint32_t MemoryStream::Write(const void* buffer, uint32_t count) {
  if (!writable_) {
    return 0;
  }
  ScopedLock hold(lock_);
  // The sum is 64-bit so that it cannot wrap. With capacity 100, size 20 and position 20, a write
  // of 100 wants 120; the size becomes 100 and 80 bytes are copied.
  if (static_cast<uint64_t>(position_) + count > size_) {
    SetSize(static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(position_) + count, capacity_)));
  }
  const uint32_t n = std::min(count, size_ - position_);
  if (n != 0) {
    std::memcpy(data_ + position_, buffer, n);
    position_ += n;
  }
  return n;
}

uint32_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  ScopedLock hold(lock_);
  const std::optional<int64_t> resolved = SeekTarget(offset, origin, position_, size_);
  if (!resolved) {
    return position_;
  }
  const int64_t target = *resolved;
  // Clamped while still 64-bit; narrowing first could turn a far-off target into a valid position.
  position_ = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, size_));
  return position_;
}

AsyncReadRef MemoryStream::ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                     void* userData, AsyncCompletion completion) {
  return AsyncIO::Instance().QueueRead(this, buffer, count, offset, priority, userData, completion);
}

AsyncReadRef MemoryStream::WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                      void* userData, AsyncCompletion completion) {
  return AsyncIO::Instance().QueueWrite(this, buffer, count, offset, priority, userData, completion);
}

uint32_t MemoryStream::Tell() {
  ScopedLock hold(lock_);
  return position_;
}

uint32_t MemoryStream::SetPosition(uint32_t position) {
  ScopedLock hold(lock_);
  position_ = std::min(position, size_);
  return position_;
}

uint32_t MemoryStream::GetSize() {
  ScopedLock hold(lock_);
  return size_;
}

uint32_t MemoryStream::SetSize(uint32_t size) {
  ScopedLock hold(lock_);
  if (writable_) {
    // Growing only exposes what the buffer already holds; nothing is cleared.
    size_ = std::min(size, capacity_);
    position_ = std::min(position_, size_);  // keeps position <= size
  }
  return size_;
}

int32_t MemoryStream::GetAttribute() {
  ScopedLock hold(lock_);
  return attribute_;
}

void MemoryStream::SetAttribute(int32_t attribute) {
  ScopedLock hold(lock_);
  attribute_ = attribute;
}

void MemoryStream::DoClose() {
  if (!open_) {
    return;
  }
  // Queued requests are cancelled first; taking the lock then waits for a
  // transfer the worker has in progress, so the buffer is not freed under it.
  AsyncIO::Instance().CancelStreamRequests(this);
  ScopedLock hold(lock_);
  if (owns_ && data_ != nullptr) {
    MemoryManager::Instance().Free(data_);
  }
  // With size and capacity at 0, a later Read or Write returns 0 without touching the null
  // pointer.
  data_ = nullptr;
  position_ = 0;
  size_ = 0;
  capacity_ = 0;
  owns_ = false;
  open_ = false;
}

}  // namespace qon

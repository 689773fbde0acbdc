/*
 * Presents one stored member's byte range of the shared archive stream as a stream of its own,
 * with positions counted from the member's start. Read holds the archive stream's lock across its
 * seek and read, since other members move the same stream. After Detach, reads deliver nothing and
 * seeks leave the position alone.
 */
#include "runtime/io/packed_file_stream.h"

#include <algorithm>

#include "runtime/io/async_io.h"

#include "runtime/type_descriptor.h"

namespace qon {

TypeDescriptor& PackedFileStream::StaticTypeDescriptor() {
  static TypeDescriptor descriptor("PackedFileStream", "qon", sizeof(PackedFileStream), kStreamTypeFlags);
  return descriptor;
}

TypeDescriptor& PackedFileStream::GetTypeDescriptor() const { return StaticTypeDescriptor(); }

PackedFileStream::PackedFileStream(IStream* archiveStream, uint32_t memberStart, uint32_t memberSize)
    : archiveStream_(archiveStream), start_(memberStart), size_(memberSize) {}

PackedFileStream::~PackedFileStream() {
  // Requests queued on this stream must not outlive it.
  AsyncIO::Instance().CancelStreamRequests(this);
}

AsyncReadRef PackedFileStream::ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                         void* userData, AsyncCompletion completion) {
  // Queued on this stream, not on the archive stream, so that the offset stays member-relative.
  return AsyncIO::Instance().QueueRead(this, buffer, count, offset, priority, userData, completion);
}

AsyncReadRef PackedFileStream::WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                          void* userData, AsyncCompletion completion) {
  return AsyncIO::Instance().QueueWrite(this, buffer, count, offset, priority, userData, completion);
}

void PackedFileStream::Detach() {
  // Requests go first, so that none is left to reach the archive stream once its owner deletes it.
  AsyncIO::Instance().CancelStreamRequests(this);
  archiveStream_ = nullptr;
}

uint32_t PackedFileStream::Read(void* buffer, uint32_t count) {
  IStream* archive = archiveStream_;
  if (archive == nullptr) {
    return 0;
  }
  archive->Lock();
  // The min keeps the unsigned subtraction from wrapping. With size 100 and position 90, a read of
  // 200 is cut to 10.
  const uint32_t available = size_ - std::min(position_, size_);
  const uint32_t wanted = std::min(count, available);
  uint32_t got = 0;
  // The seek can land short when the archive file shrank after it was mounted; reading
  // from there would deliver another member's bytes, so that is a read of nothing.
  const uint64_t target = uint64_t{start_} + position_;
  if (wanted > 0 && archive->Seek(static_cast<int64_t>(target), SeekOrigin::Begin) == target) {
    got = archive->Read(buffer, wanted);
  }
  // Moves by what arrived, so a short or refused read leaves the position at the first byte not
  // delivered.
  position_ += got;
  archive->Unlock();
  return got;
}

uint32_t PackedFileStream::Seek(int64_t offset, SeekOrigin origin) {
  if (!CanSeek()) {
    return position_;
  }
  // A target without a value counts as 0. The clamp then keeps the position within 0 to size_:
  // from 100, a step of -500 gives -400 and ends at 0.
  int64_t target = SeekTarget(offset, origin, position_, size_).value_or(0);
  position_ = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, size_));
  return position_;
}

uint32_t PackedFileStream::SetPosition(uint32_t position) {
  if (CanSeek()) {
    // A position past the end becomes the end, where the next read delivers nothing.
    position_ = std::min(position, size_);
  }
  return position_;
}

bool PackedFileStream::CanRead() const { return archiveStream_ != nullptr && archiveStream_->CanRead(); }
bool PackedFileStream::CanSeek() const { return archiveStream_ != nullptr && archiveStream_->CanSeek(); }
int32_t PackedFileStream::GetAttribute() { return archiveStream_ != nullptr ? archiveStream_->GetAttribute() : 1; }

void PackedFileStream::Flush() {
  if (archiveStream_ != nullptr) archiveStream_->Flush();
}

// This is the archive stream's own lock, so holding it also holds up reads of other stored
// members.
void PackedFileStream::Lock() {
  if (archiveStream_ != nullptr) archiveStream_->Lock();
}

int32_t PackedFileStream::TryLock() {
  return archiveStream_ != nullptr ? archiveStream_->TryLock() : static_cast<int32_t>(kLockUnsupported);
}

void PackedFileStream::Unlock() {
  if (archiveStream_ != nullptr) archiveStream_->Unlock();
}

}  // namespace qon

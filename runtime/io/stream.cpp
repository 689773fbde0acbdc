/*
 * Closes or merely forgets a held stream according to its ownership flag, and turns a seek request
 * into a 64-bit target that the caller must still clamp.
 */
#include "runtime/io/stream.h"

namespace qon {

bool ScopedStream::Attach(IStream* stream, bool borrowed) {
  // Attaching the held stream again must not close it, since it stays in use; only the borrowed
  // flag may change.
  if (stream_ != nullptr && !borrowed_ && stream_ != stream) {
    stream_->Close();
  }
  stream_ = stream;
  borrowed_ = borrowed;
  return true;
}

void ScopedStream::Release() {
  if (stream_ != nullptr && !borrowed_) {
    stream_->Close();
  }
  stream_ = nullptr;
  borrowed_ = false;
}

uint32_t ScopedStream::Seek(int64_t offset, SeekOrigin origin) {
  return stream_ != nullptr ? stream_->Seek(offset, origin) : 0;
}

std::optional<int64_t> SeekTarget(int64_t offset, SeekOrigin origin, uint32_t position, uint32_t size) {
  switch (origin) {
    case SeekOrigin::Begin:
      return offset;
    case SeekOrigin::Current:
      return static_cast<int64_t>(position) + offset;
    case SeekOrigin::End:
      return static_cast<int64_t>(size) + offset;
  }
  return std::nullopt;
}

}  // namespace qon

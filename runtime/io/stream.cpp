#include "runtime/io/stream.h"

namespace qon {

bool ScopedStream::Attach(IStream* stream, bool borrowed) {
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

}  // namespace qon

/*
 * Serves reads of any offset and size out of a window of whole blocks. Open sizes the window and
 * obtains the handle, Read copies from the window and calls Fill whenever the offset lies outside
 * it, and Close gives the handle back. windowStart_ and windowBytes_ tell which file bytes the
 * window holds; zero windowBytes_ forces a refill.
 */
#include "audio/backend/block_file.h"

#include <algorithm>
#include <cstring>

namespace mixer {

Result BlockFile::Open(const FileCallbacks& callbacks, const char* name, uint32_t alignment, uint32_t windowBytes) {
  Close();
  if (!callbacks.open || !callbacks.read || !callbacks.seek || !name) return Result::kInvalidParam;
  callbacks_ = callbacks;
  alignment_ = alignment == 0 ? 1 : alignment;
  // At least one block, rounded up: 5000 bytes at an alignment of 2048 give 3 blocks, 6144 bytes.
  const uint32_t blocks = std::max<uint32_t>(1, (windowBytes + alignment_ - 1) / alignment_);
  window_.assign(static_cast<size_t>(blocks) * alignment_, 0);
  windowBytes_ = 0;
  uint32_t size = 0;
  void* handle = nullptr;
  const int code = callbacks_.open(name, &size, &handle);
  if (code != kFileOk || !handle) return code == kFileNotFound ? Result::kFileNotFound : Result::kFileBad;
  handle_ = handle;
  size_ = size;
  return Result::kOk;
}

void BlockFile::Close() {
  if (handle_ && callbacks_.close) callbacks_.close(handle_);
  handle_ = nullptr;
  size_ = 0;
  windowBytes_ = 0;
}

bool BlockFile::Fill(uint64_t blockStart) {
  // Emptied first, so a failed seek or read leaves no old bytes marked as valid.
  windowBytes_ = 0;
  if (callbacks_.seek(handle_, static_cast<uint32_t>(blockStart)) != kFileOk) return false;
  const uint64_t remaining = size_ - blockStart;
  const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(window_.size(), remaining));
  const uint32_t request = (want + alignment_ - 1) / alignment_ * alignment_;  // whole blocks
  uint32_t got = 0;
  const int code = callbacks_.read(handle_, window_.data(), std::min<uint32_t>(request, static_cast<uint32_t>(window_.size())), &got);
  // End of file is no error here: the last block may come back short.
  if (code != kFileOk && code != kFileEof) return false;
  windowStart_ = blockStart;
  windowBytes_ = std::min<uint32_t>(got, static_cast<uint32_t>(window_.size()));
  return true;
}

bool BlockFile::Read(uint64_t offset, void* buffer, uint32_t count) {
  if (!handle_) return false;
  if (offset > size_ || count > size_ - offset) return false;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    if (offset < windowStart_ || offset >= windowStart_ + windowBytes_) {
      // Offset 5000 at alignment 2048 fills from 4096 and is then found 904 bytes into the window.
      if (!Fill(offset / alignment_ * alignment_)) return false;
      if (offset >= windowStart_ + windowBytes_) return false;  // the file gave less than it claimed
    }
    const uint32_t at = static_cast<uint32_t>(offset - windowStart_);
    const uint32_t n = std::min(count, windowBytes_ - at);
    std::memcpy(out, window_.data() + at, n);
    out += n;
    offset += n;
    count -= n;
  }
  return true;
}

}  // namespace mixer

#pragma once
// A file opened through the mixer's file callbacks and read in aligned blocks:
// every read the callbacks see starts at a multiple of the block alignment and
// asks for a whole number of blocks (the last block of the file may come back
// short). A window of blocks is kept, so small reads cost no call.
// One owner at a time: streams read theirs under their own decode lock.

#include <cstdint>
#include <vector>

#include "audio/backend/mixer_types.h"

namespace mixer {

class BlockFile {
 public:
  BlockFile() = default;
  ~BlockFile() { Close(); }
  BlockFile(const BlockFile&) = delete;
  BlockFile& operator=(const BlockFile&) = delete;

  // kOk, kFileNotFound or kFileBad. windowBytes is rounded up to whole blocks.
  Result Open(const FileCallbacks& callbacks, const char* name, uint32_t alignment, uint32_t windowBytes);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  uint32_t Size() const { return size_; }
  // Copies count bytes from offset; false when they are not all in the file or a read fails.
  bool Read(uint64_t offset, void* buffer, uint32_t count);

 private:
  bool Fill(uint64_t blockStart);

  FileCallbacks callbacks_;
  void* handle_ = nullptr;
  uint32_t size_ = 0;
  uint32_t alignment_ = 2048;
  std::vector<uint8_t> window_;
  uint64_t windowStart_ = 0;
  uint32_t windowBytes_ = 0;  // valid bytes in the window
};

}  // namespace mixer

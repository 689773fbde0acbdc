#pragma once
// The stream over one stored member of a packed archive: a byte range of the
// archive's shared stream. It owns nothing; every read takes the archive
// stream's lock for its seek and transfer together, so members of one archive
// can be read from several threads at once.
//
// The archive detaches its member streams when it closes: a detached stream
// reads nothing and reports itself closed.

#include <cstdint>

#include "runtime/io/stream.h"

namespace qon {

class PackedFileStream final : public IStream {
 public:
  PackedFileStream(IStream* archiveStream, uint32_t memberStart, uint32_t memberSize);
  ~PackedFileStream() override;  // cancels its queued requests; the archive stream is not owned

  static TypeDescriptor& StaticTypeDescriptor();  // "PackedFileStream" in "qon"
  TypeDescriptor& GetTypeDescriptor() const override;
  uint32_t Read(void* buffer, uint32_t count) override;  // short at the member's end or when the archive read is short
  uint32_t Write(const void*, uint32_t) override { return 0; }
  uint32_t Seek(int64_t offset, SeekOrigin origin) override;  // moves only this stream's position
  AsyncReadRef ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority, void* userData,
                         AsyncCompletion completion) override;  // offset is relative to the member
  AsyncReadRef WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority, void* userData,
                          AsyncCompletion completion) override;
  bool CanRead() const override;
  bool CanWrite() const override { return false; }
  bool CanSeek() const override;
  uint32_t Tell() override { return position_; }
  uint32_t SetPosition(uint32_t position) override;
  uint32_t GetSize() override { return size_; }
  uint32_t SetSize(uint32_t) override { return 0; }
  int32_t GetAttribute() override;
  void SetAttribute(int32_t) override {}
  void Flush() override;
  void Lock() override;
  int32_t TryLock() override;
  void Unlock() override;
  void Close() override {}
  bool IsOpen() const override { return archiveStream_ != nullptr; }

  // The archive is closing: waits out a queued transfer in progress, then drops
  // the archive stream. Called under the archive's lock.
  void Detach();

 private:
  IStream* archiveStream_;
  uint32_t position_ = 0;  // relative to the member
  uint32_t start_;         // absolute offset in the archive file
  uint32_t size_;
};

}  // namespace qon

#pragma once
// Streams over one zlib stream (zlib header, deflate data, Adler-32 trailer).
//
// CompressedStreamBase holds the zlib state and two one-block buffers and runs
// in read mode (inflate) or write mode (deflate). CompressedStream<Inner> adds
// the inner stream it reads from or writes to, held by value; the packed
// archive reads its compressed members through CompressedStream<FileStream>
// over a byte range of the archive file.
//
// Read mode: a read never passes the size given at open. Damaged zlib data,
// an early end of the zlib stream or of the inner stream all end a read short;
// every later read returns what is still buffered, then 0. Cannot seek.
// Write mode: Flush (or Close) finishes the zlib stream; nothing may be written
// after it.

#include <zlib.h>

#include <cstdint>

#include "runtime/critical_section.h"
#include "runtime/io/stream.h"

namespace qon {

class Heap;

class CompressedStreamBase : public IStream {
 public:
  enum Mode : int32_t { kModeRead = 1, kModeWrite = 2 };

  static constexpr uint32_t kDefaultBlockSize = 0x10000;

  ~CompressedStreamBase() override;

  // Sets the stream up; size is the uncompressed size in read mode (ignored in
  // write mode). Returns whether the stream is open (write mode fails when
  // zlib cannot start; both fail when the buffers cannot be had).
  bool Init(int32_t mode, uint32_t blockSize, uint32_t size, Heap* heap);

  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  uint32_t Seek(int64_t offset, SeekOrigin origin) override;  // does not move; the position
  AsyncReadRef ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority, void* userData,
                         AsyncCompletion completion) override;
  AsyncReadRef WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority, void* userData,
                          AsyncCompletion completion) override;
  bool CanRead() const override { return mode_ == kModeRead; }
  bool CanWrite() const override { return mode_ == kModeWrite; }
  bool CanSeek() const override { return false; }
  uint32_t Tell() override;
  uint32_t SetPosition(uint32_t position) override;  // does not move; the position
  uint32_t GetSize() override;
  uint32_t SetSize(uint32_t size) override;          // changes nothing; the size
  int32_t GetAttribute() override { return GetInnerStream().GetAttribute(); }
  void SetAttribute(int32_t attribute) override { GetInnerStream().SetAttribute(attribute); }
  void Flush() override;
  void Lock() override { lock_.Enter(); }
  int32_t TryLock() override { return lock_.TryEnter() ? kLockTaken : kLockBusy; }
  void Unlock() override { lock_.Leave(); }
  void Close() override { DoClose(); }
  bool IsOpen() const override { return open_; }

  virtual void DoClose();  // finishes a write, closes the inner stream, ends zlib, frees the buffers; idempotent
  virtual IStream& GetInnerStream() = 0;
  virtual const IStream& GetInnerStream() const = 0;

 protected:
  CompressedStreamBase() = default;
  void CloseBase();              // the base's part of DoClose
  void CancelPendingRequests();  // waits out a transfer in progress; first step of every close

 private:
  uint8_t* AllocateBlock();
  void FreeBlock(uint8_t* block);
  void SetUpZlib();
  bool Refill();     // reads the next block of input into A; false at the end of the inner stream
  bool FinishDeflate();
  bool WriteBlock(uint32_t bytes);

  z_stream zlib_{};
  uint8_t* blockA_ = nullptr;  // read: compressed input; write: unused
  uint8_t* consumedA_ = nullptr;
  uint8_t* fillA_ = nullptr;
  uint8_t* blockB_ = nullptr;  // read: inflated output; write: deflated output
  uint8_t* currentB_ = nullptr;
  uint8_t* endB_ = nullptr;
  Heap* heap_ = nullptr;  // the buffers' and zlib's memory; null: the global allocator
  uint32_t blockSize_ = 0;
  uint32_t position_ = 0;
  uint32_t size_ = 0;
  int32_t mode_ = 0;
  CriticalSection lock_;
  bool zlibReady_ = false;
  bool ended_ = false;          // read: the zlib stream ended or failed; write: finished
  bool outputPending_ = false;  // read: the last inflate filled B, so zlib may hold more output
  bool open_ = false;
};

template <typename Inner>
class CompressedStream final : public CompressedStreamBase {
 public:
  // A read-mode stream over [start, start + storedSize) of the file at path,
  // inflating to `size` bytes. Null only when the object cannot be made; the
  // stream is left closed when the file could not be opened.
  template <typename PathT>
  static CompressedStream* Create(const PathT& path, uint32_t start, uint32_t storedSize, uint32_t blockSize,
                                  uint32_t size, Heap* heap) {
    auto* stream = new CompressedStream();
    const bool innerOpen = stream->inner_.OpenRange(path, start, storedSize);
    if (stream->Init(kModeRead, blockSize, size, heap) && !innerOpen) {
      stream->CloseBase();
    }
    return stream;
  }

  CompressedStream() = default;
  ~CompressedStream() override { DoClose(); }

  TypeDescriptor& GetTypeDescriptor() const override;
  void DoClose() override {
    if (IsOpen()) {
      CancelPendingRequests();  // before the inner stream goes: the worker may be reading it
      Flush();
      inner_.DoClose();
    }
    CloseBase();
  }
  IStream& GetInnerStream() override { return inner_; }
  const IStream& GetInnerStream() const override { return inner_; }
  Inner& GetInner() { return inner_; }  // for setting up a write-mode stream

 private:
  Inner inner_;
};

}  // namespace qon

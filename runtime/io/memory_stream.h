#pragma once
// qon::MemoryStream: a caller's buffer as a stream. It never grows: its capacity
// is the buffer it was given. position <= size <= capacity always holds.
// A stream that owns its buffer frees it once, when it closes, through the heap
// that owns the address.

#include <cstdint>

#include "runtime/critical_section.h"
#include "runtime/io/stream.h"

namespace qon {

class MemoryStream : public IStream {
 public:
  MemoryStream() = default;
  MemoryStream(char* buffer, uint32_t length, bool owns);  // read-only, size = capacity = length
  ~MemoryStream() override;

  void Open(char* buffer, uint32_t length, bool owns);                 // closes first; read-only
  void Open(char* buffer, uint32_t length, bool owns, bool writable);  // closes first

  static TypeDescriptor& StaticTypeDescriptor();  // "MemoryStream" in "qon"
  TypeDescriptor& GetTypeDescriptor() const override;
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;  // grows the size up to the capacity; short past it
  uint32_t Seek(int64_t offset, SeekOrigin origin) override;    // an unknown origin keeps the position
  AsyncReadRef ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority, void* userData,
                         AsyncCompletion completion) override;
  AsyncReadRef WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                          void* userData, AsyncCompletion completion) override;
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return writable_; }
  bool CanSeek() const override { return true; }
  uint32_t Tell() override;
  uint32_t SetPosition(uint32_t position) override;  // clamped to the size
  uint32_t GetSize() override;
  uint32_t SetSize(uint32_t size) override;          // writable only; clamped to the capacity
  int32_t GetAttribute() override;
  void SetAttribute(int32_t attribute) override;
  void Flush() override {}
  void Lock() override { lock_.Enter(); }
  int32_t TryLock() override { return lock_.TryEnter() ? kLockTaken : kLockBusy; }
  void Unlock() override { lock_.Leave(); }
  void Close() override { DoClose(); }
  bool IsOpen() const override { return open_; }
  virtual void DoClose();  // cancels queued requests, waits for a transfer in progress, frees an owned buffer

  const char* GetData() const { return data_; }
  uint32_t GetCapacity() const { return capacity_; }

 private:
  char* data_ = nullptr;
  uint32_t position_ = 0;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  int32_t attribute_ = 0;
  CriticalSection lock_;
  bool writable_ = false;
  bool owns_ = false;
  bool open_ = false;
};

}  // namespace qon

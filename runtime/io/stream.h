#pragma once
// qon::IStream: the one byte-stream interface of the runtime. Files on disk,
// archive members, compressed members and memory buffers are all reached
// through it, and the asynchronous I/O service moves data through it.
//
// Rules every stream keeps:
// - Positions, sizes and counts are unsigned 32-bit; seek offsets signed 64-bit.
// - Read/Write move the position by what they transferred. A short count is the
//   only end-of-data (or failure) signal; reads never pass the stream's size.
// - Seek clamps its target into [0, size] and returns the resulting position.
// - ReadAsync/WriteAsync queue a transfer at an explicit stream offset with the
//   asynchronous I/O service and return its handle at once; the service, not
//   the caller, positions the stream. Priority kAsyncImmediate transfers at
//   once on the calling thread.
// - The stream lock is recursive. The asynchronous worker holds it for the whole
//   positioning and transfer of a request; a caller that seeks and then reads a
//   stream the worker may also use takes Lock() around the pair.
// - Close releases what the stream holds. Only IsOpen, Close and the destructor
//   may be called on a closed stream.

#include <cstdint>
#include <optional>

#include "runtime/io/async_read_ref.h"

namespace qon {

class TypeDescriptor;  // the class record every stream kind returns

// Class flags of every stream type's descriptor.
constexpr uint32_t kStreamTypeFlags = 0x10002004u;

enum class SeekOrigin : uint32_t {
  Begin = 1,    // offset from position 0
  Current = 2,  // offset from the current position
  End = 3,      // offset from the size
};

// The unclamped target of a seek; nullopt for an origin outside 1..3, whose
// meaning each stream kind decides (memory streams stay, file streams go to 0).
std::optional<int64_t> SeekTarget(int64_t offset, SeekOrigin origin, uint32_t position, uint32_t size);

class IStream {
 public:
  enum LockAnswer : int32_t {
    kLockUnsupported = 0,  // the stream cannot be locked
    kLockTaken = 1,        // the caller holds the lock and must Unlock
    kLockBusy = 2,         // another thread holds it
  };

  virtual TypeDescriptor& GetTypeDescriptor() const = 0;
  virtual ~IStream() = default;

  virtual uint32_t Read(void* buffer, uint32_t count) = 0;         // bytes read; short at the end
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;  // bytes written; short when it did not fit
  virtual uint32_t Seek(int64_t offset, SeekOrigin origin) = 0;    // clamped; returns the new position
  virtual AsyncReadRef ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                 void* userData, AsyncCompletion completion) = 0;
  virtual AsyncReadRef WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                  void* userData, AsyncCompletion completion) = 0;
  virtual bool CanRead() const = 0;
  virtual bool CanWrite() const = 0;
  virtual bool CanSeek() const = 0;
  virtual uint32_t Tell() = 0;
  virtual uint32_t SetPosition(uint32_t position) = 0;  // Seek(position, Begin)
  virtual uint32_t GetSize() = 0;
  virtual uint32_t SetSize(uint32_t size) = 0;          // returns the resulting size
  virtual int32_t GetAttribute() = 0;                   // 1 from open: values need no byte swap
  virtual void SetAttribute(int32_t attribute) = 0;
  virtual void Flush() = 0;
  virtual void Lock() = 0;                              // blocking, recursive
  virtual int32_t TryLock() = 0;                        // a LockAnswer; never blocks
  virtual void Unlock() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;

 protected:
  IStream() = default;
  IStream(const IStream&) = default;
  IStream& operator=(const IStream&) = default;
};

// Holds a stream that is read through another object. An owned stream is
// closed (not deleted) when it is replaced or released; a borrowed one is only
// forgotten.
class ScopedStream {
 public:
  ScopedStream() = default;
  ~ScopedStream() { Release(); }
  ScopedStream(const ScopedStream&) = delete;
  ScopedStream& operator=(const ScopedStream&) = delete;

  bool Attach(IStream* stream, bool borrowed);      // closes a held owned stream first; true
  void Release();                                   // closes an owned stream; forgets either
  uint32_t Seek(int64_t offset, SeekOrigin origin); // forwards; 0 when nothing is held
  IStream* Get() const { return stream_; }
  bool IsBorrowed() const { return borrowed_; }

 private:
  IStream* stream_ = nullptr;
  bool borrowed_ = false;
};

}  // namespace qon

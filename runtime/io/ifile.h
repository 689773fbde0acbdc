#pragma once
// qon::impl::IFile: one open file as the file system hands it out, under
// qon::FileStream. RegularFile is a loose file on disk; the packed archive's
// member files implement it too. An IFile has no lock of its own: its owner
// (the file stream) locks around every use.

#include <cstddef>
#include <cstdint>

#include "runtime/io/stream.h"

namespace qon {

class Heap;
class Path;

// How an open treats an existing or missing file.
enum OpenMode : int32_t {
  OpenExisting = 1,  // the file must exist
  CreateAlways = 2,  // created, or an existing file truncated to 0 bytes
  OpenAlways = 3,    // opened, created empty when missing
};

// What the opener may do with the file.
enum FileAccess : int32_t {
  AccessRead = 1,
  AccessWrite = 2,
  AccessReadWrite = 3,
};

namespace impl {

class IFile {
 public:
  // File objects live on the heaps in every build: `new (heap) RegularFile`
  // takes the block from that heap (the calling thread's current heap when
  // null, as plain `new` does), and `delete` returns it to the heap that owns
  // it. Whoever holds an IFile may therefore delete it without knowing its kind.
  // An exhausted heap makes the new-expression yield null.
  static void* operator new(size_t size) noexcept;
  static void* operator new(size_t size, Heap* heap) noexcept;
  static void operator delete(void* p);
  static void operator delete(void* p, Heap* heap);

  virtual uint32_t Read(void* buffer, uint32_t count) = 0;         // bytes read; short at the end
  virtual uint32_t Write(const void* buffer, uint32_t count) = 0;  // bytes written; short on failure
  virtual uint32_t Seek(int64_t offset, SeekOrigin origin) = 0;    // returns the new position
  virtual bool CanRead() const = 0;
  virtual bool CanWrite() const = 0;
  virtual bool CanSeek() const = 0;
  virtual uint32_t Tell() = 0;
  virtual uint32_t SetPosition(uint32_t position) = 0;  // Seek(position, Begin)
  virtual uint32_t GetSize() = 0;
  virtual uint32_t SetSize(uint32_t size) = 0;          // returns the resulting size
  virtual const Path& GetPath() const = 0;
  virtual int32_t GetOpenMode() const = 0;
  virtual int32_t GetAccess() const = 0;
  virtual void Flush() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual ~IFile() = default;

 protected:
  IFile() = default;
  IFile(const IFile&) = default;
  IFile& operator=(const IFile&) = default;
};

}  // namespace impl
}  // namespace qon

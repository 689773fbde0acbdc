#pragma once
// qon::FileStream: the stream over one file of the file system (a loose file or
// an archive member). It adds a recursive lock and a cached size, clips reads to
// that size, and can present a byte range of a file as a stream of its own.

#include <cstdint>

#include "runtime/critical_section.h"
#include "runtime/io/ifile.h"
#include "runtime/io/stream.h"

namespace qon {

class Path;

class FileStream : public IStream {
 public:
  FileStream() = default;
  FileStream(const Path& path, int32_t openMode);  // access: read for OpenExisting, else write
  FileStream(const Path& path, int32_t openMode, int32_t access);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Each open closes the stream first and returns whether the file opened.
  bool Open(const Path& path, int32_t openMode);
  bool Open(const Path& path, int32_t openMode, int32_t access);
  bool OpenRange(const Path& path, uint64_t start, uint32_t length);  // read-only; length 0 = to the end

  static TypeDescriptor& StaticTypeDescriptor();  // "FileStream" in "qon"
  TypeDescriptor& GetTypeDescriptor() const override;
  uint32_t Read(void* buffer, uint32_t count) override;         // never past the cached size
  uint32_t Write(const void* buffer, uint32_t count) override;  // refreshes the cached size
  uint32_t Seek(int64_t offset, SeekOrigin origin) override;    // clamped to [0, size]
  AsyncReadRef ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority, void* userData,
                         AsyncCompletion completion) override;
  AsyncReadRef WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                          void* userData, AsyncCompletion completion) override;
  bool CanRead() const override { return file_ != nullptr && file_->CanRead(); }
  bool CanWrite() const override { return file_ != nullptr && file_->CanWrite(); }
  bool CanSeek() const override { return file_ != nullptr && file_->CanSeek(); }
  uint32_t Tell() override;
  uint32_t SetPosition(uint32_t position) override { return Seek(position, SeekOrigin::Begin); }
  uint32_t GetSize() override;
  uint32_t SetSize(uint32_t size) override;  // whole, writable files only; returns the size
  int32_t GetAttribute() override;
  void SetAttribute(int32_t attribute) override;
  void Flush() override;
  void Lock() override { lock_.Enter(); }
  int32_t TryLock() override { return lock_.TryEnter() ? kLockTaken : kLockBusy; }
  void Unlock() override { lock_.Leave(); }
  void Close() override { DoClose(); }
  bool IsOpen() const override { return open_; }
  virtual void DoClose();  // cancels queued requests, waits for a transfer in progress, closes the file

  impl::IFile* GetFile() const { return file_; }

 private:
  bool OpenFile(const Path& path, int32_t openMode, int32_t access, uint64_t start, uint32_t length, bool range);
  uint32_t TellLocked();

  impl::IFile* file_ = nullptr;
  int32_t attribute_ = 0;
  uint64_t rangeStart_ = 0;
  uint32_t size_ = 0;
  CriticalSection lock_;
  bool range_ = false;
  bool open_ = false;
};

}  // namespace qon

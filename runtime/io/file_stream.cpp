/*
 * Maps stream calls onto one file obtained from the FileSystem. The Open variants and the
 * constructors that take a path end in OpenFile, which fixes the window (rangeStart_, size_) that
 * Read, Seek and Tell then work in. Stream positions count from rangeStart_, while the file's own
 * count from its first byte; TellLocked and Seek convert between them. Asynchronous transfers are
 * queued under this stream's address, which is why DoClose cancels them before it deletes the
 * file.
 */
#include "runtime/io/file_stream.h"

#include <algorithm>

#include "runtime/io/async_io.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/type_descriptor.h"

namespace qon {

FileStream::FileStream(const Path& path, int32_t openMode) { Open(path, openMode); }

FileStream::FileStream(const Path& path, int32_t openMode, int32_t access) { Open(path, openMode, access); }

// In a destructor this virtual call runs this class's DoClose, not an override in a derived class.
FileStream::~FileStream() { DoClose(); }

bool FileStream::Open(const Path& path, int32_t openMode) {
  return OpenFile(path, openMode, openMode == OpenExisting ? AccessRead : AccessWrite, 0, 0, false);
}

bool FileStream::Open(const Path& path, int32_t openMode, int32_t access) {
  return OpenFile(path, openMode, access, 0, 0, false);
}

bool FileStream::OpenRange(const Path& path, uint64_t start, uint32_t length) {
  return OpenFile(path, OpenExisting, AccessRead, start, length, true);
}

bool FileStream::OpenFile(const Path& path, int32_t openMode, int32_t access, uint64_t start, uint32_t length,
                          bool range) {
  // Resets the window and open_, so a failed open below returns false and leaves an empty stream.
  DoClose();
  impl::IFile* file = FileSystem::Instance().OpenFile(path, openMode, access);
  ScopedLock hold(lock_);
  if (file != nullptr) {
    file_ = file;
    attribute_ = 1;
    const uint32_t fileSize = file->GetSize();
    // Clamping the start keeps the subtraction below from wrapping. With a 120-byte file, start
    // 100 and length 50 leave rest 20 and size 20; start 500 becomes 120 and gives size 0.
    rangeStart_ = std::min<uint64_t>(start, fileSize);
    const uint32_t rest = fileSize - static_cast<uint32_t>(rangeStart_);
    size_ = length == 0 ? rest : std::min(length, rest);
    range_ = range;
    if (range) {
      file->Seek(static_cast<int64_t>(rangeStart_), SeekOrigin::Begin);
    } else if (openMode == OpenAlways) {
      file->Seek(0, SeekOrigin::End);  // writes append
    }
    open_ = true;
  }
  return open_;
}

TypeDescriptor& FileStream::StaticTypeDescriptor() {
  static TypeDescriptor descriptor("FileStream", "qon", sizeof(FileStream), kStreamTypeFlags);
  return descriptor;
}

TypeDescriptor& FileStream::GetTypeDescriptor() const { return StaticTypeDescriptor(); }

// Call with lock_ held and file_ set. A file position before the window counts as 0.
uint32_t FileStream::TellLocked() {
  const uint32_t position = file_->Tell();
  return position > rangeStart_ ? static_cast<uint32_t>(position - rangeStart_) : 0;
}

uint32_t FileStream::Read(void* buffer, uint32_t count) {
  if (!CanRead()) {
    return 0;
  }
  ScopedLock hold(lock_);
  const uint32_t position = TellLocked();
  // The file itself knows nothing of the window's end, so the count is cut here; at or past the
  // end it becomes 0.
  const uint32_t remaining = size_ > position ? size_ - position : 0;
  return file_->Read(buffer, std::min(count, remaining));
}

uint32_t FileStream::Write(const void* buffer, uint32_t count) {
  if (!CanWrite()) {
    return 0;
  }
  ScopedLock hold(lock_);
  const uint32_t written = file_->Write(buffer, count);
  size_ = file_->GetSize();
  return written;
}

uint32_t FileStream::Seek(int64_t offset, SeekOrigin origin) {
  ScopedLock hold(lock_);
  if (file_ == nullptr) {
    return 0;
  }
  if (file_->CanSeek()) {
    // An origin SeekTarget cannot resolve gives 0, the start of the window. The clamp then holds
    // other targets inside it: in a 10-byte stream, 5 from the end would be 15 and becomes 10.
    int64_t target = SeekTarget(offset, origin, TellLocked(), size_).value_or(0);
    target = std::clamp<int64_t>(target, 0, size_);
    file_->Seek(static_cast<int64_t>(rangeStart_) + target, SeekOrigin::Begin);
  }
  return TellLocked();
}

AsyncReadRef FileStream::ReadAsync(void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                   void* userData, AsyncCompletion completion) {
  return AsyncIO::Instance().QueueRead(this, buffer, count, offset, priority, userData, completion);
}

AsyncReadRef FileStream::WriteAsync(const void* buffer, uint32_t count, uint32_t offset, uint32_t priority,
                                    void* userData, AsyncCompletion completion) {
  return AsyncIO::Instance().QueueWrite(this, buffer, count, offset, priority, userData, completion);
}

uint32_t FileStream::Tell() {
  ScopedLock hold(lock_);
  return file_ != nullptr ? TellLocked() : 0;
}

uint32_t FileStream::GetSize() {
  ScopedLock hold(lock_);
  return size_;
}

uint32_t FileStream::SetSize(uint32_t size) {
  // A range is left alone because size_ describes its window, not the whole file.
  if (CanWrite() && !range_) {
    ScopedLock hold(lock_);
    size_ = file_->SetSize(size);
  }
  ScopedLock hold(lock_);
  return size_;
}

int32_t FileStream::GetAttribute() {
  ScopedLock hold(lock_);
  return attribute_;
}

void FileStream::SetAttribute(int32_t attribute) {
  ScopedLock hold(lock_);
  attribute_ = attribute;
}

void FileStream::Flush() {
  if (CanWrite()) {
    ScopedLock hold(lock_);
    file_->Flush();
  }
}

void FileStream::DoClose() {
  // A stream with nothing open returns before it reaches AsyncIO, so closing twice is harmless.
  if (!open_ && file_ == nullptr) {
    return;
  }
  // Queued requests are cancelled before the lock is taken, so closing waits
  // only for a transfer the worker already has in progress.
  AsyncIO::Instance().CancelStreamRequests(this);
  ScopedLock hold(lock_);
  if (file_ != nullptr) {
    if (file_->CanWrite()) {
      file_->Flush();
    }
    file_->Close();
    delete file_;
    file_ = nullptr;
  }
  size_ = 0;
  rangeStart_ = 0;
  range_ = false;
  open_ = false;
}

}  // namespace qon

/*
 * Opens loose disk files and moves their bytes at an explicit offset. Create checks the absolute
 * path, the mode and the access, opens the system file, and only then allocates the object that
 * takes it over, so a returned file is already open. Read and Write transfer at position_ and
 * advance it by the bytes moved. After Close, open_ is false and transfers yield 0.
 */
#include "runtime/io/regular_file.h"

#include <algorithm>

#include "runtime/memory_manager.h"

namespace qon::impl {

void* IFile::operator new(size_t size) noexcept { return operator new(size, nullptr); }

// Being noexcept matters: a new expression then tests the result and skips the constructor on
// null, which lets Create report a failed allocation as null.
void* IFile::operator new(size_t size, Heap* heap) noexcept {
  MemoryManager& memory = MemoryManager::Instance();
  return Allocate(size, heap != nullptr ? heap : memory.GetCurrentHeap(), memory.GetCurrentOptions());
}

void IFile::operator delete(void* p) { MemoryManager::Instance().Free(p); }

void IFile::operator delete(void* p, Heap*) { MemoryManager::Instance().Free(p); }

RegularFile* RegularFile::Create(const Path& path, int32_t openMode, int32_t access, Heap* heap) {
  const Path absolute(path, true);
  if (absolute.IsRefused() || absolute.GetLength() == 0) {
    return nullptr;
  }
  platform::FileCreation creation;
  switch (openMode) {
    case OpenExisting:
      creation = platform::FileCreation::kOpenExisting;
      break;
    case CreateAlways:
      creation = platform::FileCreation::kCreateAlways;
      break;
    case OpenAlways:
      creation = platform::FileCreation::kOpenAlways;
      break;
    default:
      return nullptr;
  }
  // Has to come before the open: an unknown value would pass both inequality tests there and ask
  // for reading and writing.
  if (access != AccessRead && access != AccessWrite && access != AccessReadWrite) {
    return nullptr;
  }
  platform::File opened;
  if (!opened.Open(absolute.GetText(), access != AccessWrite, access != AccessRead, creation)) {
    return nullptr;
  }
  RegularFile* file = new (heap) RegularFile();
  if (file == nullptr) {
    return nullptr;
  }
  file->file_.Adopt(opened);
  file->path_ = path;
  file->openMode_ = openMode;
  file->access_ = access;
  file->position_ = 0;
  file->open_ = true;
  return file;
}

void RegularFile::Destroy(IFile* file) { delete file; }

RegularFile::~RegularFile() { Close(); }

uint32_t RegularFile::Read(void* buffer, uint32_t count) {
  if (!open_ || !CanRead()) {
    return 0;
  }
  const uint32_t got = static_cast<uint32_t>(file_.ReadAt(position_, buffer, count));
  position_ += got;
  return got;
}

uint32_t RegularFile::Write(const void* buffer, uint32_t count) {
  if (!open_ || !CanWrite()) {
    return 0;
  }
  // Positions are 32-bit: nothing is written past 4 GB - 1.
  const uint32_t room = 0xFFFFFFFFu - position_;
  // At position 0xFFFFFFF0 the room is 15, so a request for 100 bytes is cut to 15 and position_
  // cannot wrap round to the file's start.
  const uint32_t put = static_cast<uint32_t>(file_.WriteAt(position_, buffer, std::min(count, room)));
  position_ += put;
  return put;
}

uint32_t RegularFile::Seek(int64_t offset, SeekOrigin origin) {
  // The size is a query to the system: only a seek from the end needs it.
  const uint32_t size = origin == SeekOrigin::End ? GetSize() : 0;
  int64_t target = SeekTarget(offset, origin, Tell(), size).value_or(0);
  // From position 4, an offset of -10 gives -6 and lands on 0; an invalid origin also ends at 0.
  target = std::clamp<int64_t>(target, 0, 0xFFFFFFFF);
  if (open_) {
    position_ = static_cast<uint32_t>(target);
  }
  return position_;
}

uint32_t RegularFile::Tell() { return open_ ? position_ : 0xFFFFFFFFu; }

uint32_t RegularFile::GetSize() {
  uint64_t size = 0;
  return open_ && file_.GetSize(&size) ? static_cast<uint32_t>(size) : 0;
}

uint32_t RegularFile::SetSize(uint32_t size) {
  if (open_ && CanWrite()) {
    file_.Truncate(size);  // the position stays where it was, as when the file pointer is moved back
  }
  // The size is asked for again, so a truncation that did not happen shows up as the old size.
  return GetSize();
}

void RegularFile::Flush() {
  if (open_ && CanWrite()) {
    file_.Flush();
  }
}

void RegularFile::Close() {
  if (open_) {
    file_.Close();
    path_.Clear();
    open_ = false;
  }
}

}  // namespace qon::impl

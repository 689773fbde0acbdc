#pragma once
// qon::impl::RegularFile: a loose file on disk. It keeps its own position and
// moves data with positioned transfers, so the system's file offset is never
// shared state; a position may lie past the end of the file (a write there
// leaves a gap of zeros). No lock: the owning file stream locks around it.

#include <cstdint>

#include "platform/file.h"
#include "runtime/io/ifile.h"
#include "runtime/io/path.h"

namespace qon {

class Heap;

namespace impl {

class RegularFile : public IFile {
 public:
  // Opens the absolute form of path; null when the path is refused or the
  // system refuses the open. Invalid open modes or access values fail.
  static RegularFile* Create(const Path& path, int32_t openMode, int32_t access, Heap* heap);
  static void Destroy(IFile* file);  // deletes a file made by Create (or any IFile)

  ~RegularFile() override;

  uint32_t Read(void* buffer, uint32_t count) override;         // 0 without read access
  uint32_t Write(const void* buffer, uint32_t count) override;  // 0 without write access
  uint32_t Seek(int64_t offset, SeekOrigin origin) override;    // no clamp to the size
  bool CanRead() const override { return access_ == AccessRead || access_ == AccessReadWrite; }
  bool CanWrite() const override { return access_ == AccessWrite || access_ == AccessReadWrite; }
  bool CanSeek() const override { return true; }
  uint32_t Tell() override;                                     // 0xFFFFFFFF when closed
  uint32_t SetPosition(uint32_t position) override { return Seek(position, SeekOrigin::Begin); }
  uint32_t GetSize() override;                                  // low 32 bits
  uint32_t SetSize(uint32_t size) override;                     // needs write access; returns GetSize
  const Path& GetPath() const override { return path_; }
  int32_t GetOpenMode() const override { return openMode_; }
  int32_t GetAccess() const override { return access_; }
  void Flush() override;
  void Close() override;
  bool IsOpen() const override { return open_; }

 private:
  RegularFile() = default;

  platform::File file_;
  uint32_t position_ = 0;
  Path path_;  // as the opener gave it, not made absolute
  int32_t openMode_ = 0;
  int32_t access_ = 0;
  bool open_ = false;
};

}  // namespace impl
}  // namespace qon

#pragma once
// qon::impl::PackedFile: the file object of one open archive member, as the
// file system hands it to a FileStream. Read-only; forwards to the member
// stream (a PackedFileStream for a stored member, a CompressedStream for a
// compressed one), which it owns.

#include <cstdint>

#include "runtime/io/ifile.h"
#include "runtime/io/path.h"

namespace qon {

class IStream;
class PackedArchive;

namespace impl {

class PackedFile final : public IFile {
 public:
  PackedFile(PackedArchive* archive, IStream* memberStream, const Path& path);  // takes the stream
  ~PackedFile() override;  // closes

  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* buffer, uint32_t count) override;
  uint32_t Seek(int64_t offset, SeekOrigin origin) override;
  bool CanRead() const override;
  bool CanWrite() const override;
  bool CanSeek() const override;
  uint32_t Tell() override;
  uint32_t SetPosition(uint32_t position) override { return Seek(position, SeekOrigin::Begin); }
  uint32_t GetSize() override;
  uint32_t SetSize(uint32_t) override { return GetSize(); }  // members never change size
  const Path& GetPath() const override { return path_; }
  int32_t GetOpenMode() const override { return OpenExisting; }
  int32_t GetAccess() const override;
  void Flush() override;
  void Close() override;
  bool IsOpen() const override { return open_; }

  IStream* GetMemberStream() const { return stream_; }
  // The archive is closing: drop the link to it and stop the member stream, so
  // that nothing reaches the archive's freed stream. Called under the archive's lock.
  void Orphan();

 private:
  PackedArchive* archive_;
  IStream* stream_;  // owned; null once closed
  Path path_;
  bool open_ = true;
};

}  // namespace impl
}  // namespace qon

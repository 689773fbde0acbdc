/*
 * Passes the file calls on to the member stream it owns and answers 0 or false once that stream is
 * gone. If the file closes first, Close takes it off the archive's list and deletes the stream. If
 * the archive closes first, Orphan stops the stream but leaves it for Close to delete.
 */
#include "runtime/io/packed_file.h"

#include "runtime/io/packed_archive.h"
#include "runtime/io/packed_file_stream.h"
#include "runtime/io/stream.h"

namespace qon::impl {

PackedFile::PackedFile(PackedArchive* archive, IStream* memberStream, const Path& path)
    : archive_(archive), stream_(memberStream), path_(path) {}

PackedFile::~PackedFile() { Close(); }

uint32_t PackedFile::Read(void* buffer, uint32_t count) { return stream_ != nullptr ? stream_->Read(buffer, count) : 0; }
uint32_t PackedFile::Write(const void* buffer, uint32_t count) {
  return stream_ != nullptr ? stream_->Write(buffer, count) : 0;
}
uint32_t PackedFile::Seek(int64_t offset, SeekOrigin origin) {
  return stream_ != nullptr ? stream_->Seek(offset, origin) : 0;
}
bool PackedFile::CanRead() const { return stream_ != nullptr && stream_->CanRead(); }
bool PackedFile::CanWrite() const { return stream_ != nullptr && stream_->CanWrite(); }
bool PackedFile::CanSeek() const { return stream_ != nullptr && stream_->CanSeek(); }
uint32_t PackedFile::Tell() { return stream_ != nullptr ? stream_->Tell() : 0; }
uint32_t PackedFile::GetSize() { return stream_ != nullptr ? stream_->GetSize() : 0; }
void PackedFile::Flush() {
  if (stream_ != nullptr) stream_->Flush();
}

// Asks the stream each time, so the result drops to 0 after Close.
int32_t PackedFile::GetAccess() const {
  const bool read = CanRead();
  const bool write = CanWrite();
  return read && write ? AccessReadWrite : read ? AccessRead : write ? AccessWrite : 0;
}

void PackedFile::Orphan() {
  // With the link gone, a later Close skips ForgetMember and so never touches the archive.
  archive_ = nullptr;
  if (stream_ != nullptr) {
    if (auto* stored = dynamic_cast<PackedFileStream*>(stream_)) {
      stored->Detach();  // its archive stream is about to be deleted
    } else {
      stream_->Close();  // a compressed member's own file handle
    }
  }
}

void PackedFile::Close() {
  // The destructor calls Close again after an explicit one.
  if (!open_) {
    return;
  }
  if (archive_ != nullptr) {
    // Comes before the stream is deleted, so that an archive closing later no longer has this file
    // to orphan.
    archive_->ForgetMember(this);
    archive_ = nullptr;
  }
  if (stream_ != nullptr) {
    stream_->Close();
    delete stream_;
    stream_ = nullptr;
  }
  path_.Clear();
  open_ = false;
}

}  // namespace qon::impl

#pragma once
// qon::PackedArchive: the reader of one mounted packed archive ("KAPQ"; layout
// in runtime/io/packed_archive_format.h). Members are found by the name hash of
// their canonical path with a binary search over the hash table loaded at
// mount; no names are kept. Stored members are read straight from the shared
// archive stream (PackedFileStream); compressed members through their own
// CompressedStream<FileStream> over the member's byte range.
//
// Open checks the header and the two tables (they must lie inside the file
// and read whole); a refused archive leaves a message in GetOpenError and in
// the debug log. Members are checked when they are opened, each on its own: a
// member that starts past the end of the file is refused (null, with a debug
// message); one whose range runs past the end delivers the bytes that are
// there and reads short. A hash table out of order is searched as it stands,
// by lower bound: a member may then be reported missing, never found as
// another. Nothing is read outside the file or outside the member.
//
// Closing the archive orphans the member files still open from it: they stay
// valid objects for their owners to close, but read nothing and never touch
// the archive again.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/critical_section.h"
#include "runtime/io/ifile.h"
#include "runtime/io/packed_archive_format.h"
#include "runtime/io/packed_file.h"
#include "runtime/io/path.h"

namespace qon {

class Heap;
class IStream;

class PackedArchive {
 public:
  static constexpr uint32_t kCompressedBlockSize = 0x10000;

  PackedArchive() = default;
  ~PackedArchive();  // closes
  PackedArchive(const PackedArchive&) = delete;
  PackedArchive& operator=(const PackedArchive&) = delete;

  // Takes ownership of `stream` whatever the outcome. False (archive closed) for
  // a file that is not a well-formed archive; GetOpenError says why.
  bool Open(IStream* stream, const Path& archivePath, Heap* heap);
  void Close();  // orphans open members, frees the tables, closes and deletes the stream
  bool IsOpen() const { return open_; }

  bool Contains(const Path& path);                                         // locked
  const packed::Entry* Find(const Path& path) const;                       // caller holds the lock
  impl::PackedFile* OpenMember(const Path& path, int32_t openMode, int32_t access);  // read-only; null when absent
  void ForgetMember(impl::PackedFile* file);                               // locked; every occurrence

  uint32_t GetMemberCount() const { return count_; }
  const Path& GetArchivePath() const { return archivePath_; }
  const char* GetOpenError() const { return openError_.c_str(); }
  // Where the members' stored bytes end, by the tables, and the file's size at
  // mount.
  uint64_t GetDataEnd() const { return dataEnd_; }
  uint64_t GetFileSize() const { return fileSize_; }
  // Whether the parts lie as the writer lays them: the tables and the data
  // area one after the other, the members back to back from the start of the
  // data area, ending within 4 GiB. Only then does a data end past the file's
  // end mean the file was cut short; otherwise the tables are damaged.
  bool AreMembersBackToBack() const { return backToBack_; }

 private:
  bool ReadDirectory();
  bool Refuse(const char* what, uint64_t value);  // records the reason; false

  std::vector<impl::PackedFile*> openMembers_;
  Path archivePath_;
  packed::Header header_;
  std::vector<uint32_t> hashes_;
  std::vector<packed::Entry> entries_;
  uint32_t count_ = 0;
  uint64_t fileSize_ = 0;      // of the archive file at mount
  uint64_t dataEnd_ = 0;
  bool backToBack_ = false;
  IStream* stream_ = nullptr;  // owned
  Heap* heap_ = nullptr;
  CriticalSection lock_;
  bool open_ = false;
  std::string openError_;
};

}  // namespace qon

#pragma once
// qon::FileSystem: the process-wide entry point for opening files. A name is
// served by a loose file on disk when one exists, otherwise by a member of the
// packed archive mounted at the root; writes always go to loose files. Loose
// files win over archive members of the same name, so single files can be
// replaced without rebuilding the archive.
//
// Paths that are refused (absolute data names, names that climb out with "..",
// names cut at the length limit) open nothing and exist nowhere.

#include <cstdint>
#include <string>

#include "runtime/array.h"
#include "runtime/critical_section.h"
#include "runtime/io/ifile.h"
#include "runtime/io/path.h"

namespace qon {

class Heap;
class PackedArchive;

struct MountEntry {
  PackedArchive* archive;  // owned
  Path mountPoint;
};

class FileSystem {
 public:
  static FileSystem& Instance();  // never destroyed: streams may close during static destruction
  static const Path& RootMountPoint();  // "/", which normalises to the empty path

  void Initialize(Heap* heap, bool looseFileCheck);  // shuts down first
  void Shutdown();                                   // destroys every mount
  bool IsUp() const { return up_; }

  // Null for a missing file (OpenExisting, neither loose nor packed), a refused
  // path, a bad open mode or a failed system open. The caller owns the file.
  impl::IFile* OpenFile(const Path& path, int32_t openMode, int32_t access);
  bool Exists(const Path& path);
  // Where a name would be served from: a loose file on disk, or a member of
  // the archive mounted at the root. A refused path is neither.
  bool IsLooseFile(const Path& path) const { return !path.IsRefused() && ExistsLoose(path); }
  bool IsArchiveMember(const Path& path);
  // False: missing, taken, or bad archive; why (optional) then says which,
  // for a bad archive with the archive's own reason.
  bool Mount(const Path& archivePath, const Path& mountPoint, std::string* why = nullptr);
  bool Unmount(const Path& mountPoint);                         // false when not mounted there
  // How the archive mounted there fits its file. kCutShort: its members lie
  // back to back as written and run `missing` bytes past the end of the file;
  // kTablesPastEnd: its tables place members past the end without being laid
  // out so (overwritten entries): the file has its bytes, its tables are
  // damaged. kWhole also when nothing is mounted there.
  enum class ArchiveFit { kWhole, kCutShort, kTablesPastEnd };
  ArchiveFit GetArchiveFit(const Path& mountPoint, uint64_t* missing = nullptr);
  bool IsMounted(const Path& mountPoint);

  Heap* GetHeap() const { return heap_; }

 private:
  FileSystem() = default;
  ~FileSystem() = default;

  bool ExistsLoose(const Path& path) const;
  bool ExistsInArchives(const Path& path, const Path& mountPoint);
  impl::IFile* OpenPackedFile(const Path& path, const Path& mountPoint);
  MountEntry* FindMount(const Path& path);

  Heap* heap_ = nullptr;
  Array<MountEntry> mounts_;  // in mount order
  bool looseFileCheck_ = false;
  CriticalSection lock_;
  bool up_ = false;
};

}  // namespace qon

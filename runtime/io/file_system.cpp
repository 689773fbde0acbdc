/*
 * Decides where a file name is served from and keeps the table of mounted archives. OpenFile and
 * Exists refuse bad names first, then look on disk, then in the archive whose mount point covers
 * the name. Mount builds an archive over a FileStream, which itself comes back through OpenFile,
 * so lock_ is entered again by the thread that holds it and must stay recursive. Private helpers
 * take no lock and rely on their callers for it where they read mounts_.
 */
#include "runtime/io/file_system.h"

#include <new>

#include "platform/file.h"
#include "runtime/io/async_io.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/packed_archive.h"
#include "runtime/io/packed_file.h"
#include "runtime/io/regular_file.h"

namespace qon {

FileSystem& FileSystem::Instance() {
  // The I/O service is made first so that it outlives every stream the file
  // system hands out; neither is ever destroyed.
  AsyncIO::Instance();
  // Placement into static storage means no destructor is registered for exit.
  alignas(FileSystem) static unsigned char storage[sizeof(FileSystem)];
  static FileSystem* instance = new (storage) FileSystem();
  return *instance;
}

const Path& FileSystem::RootMountPoint() {
  static const Path* root = new Path("/");
  return *root;
}

void FileSystem::Initialize(Heap* heap, bool looseFileCheck) {
  // Drops mounts from an earlier run before the heap is replaced.
  Shutdown();
  ScopedLock hold(lock_);
  heap_ = heap;
  looseFileCheck_ = looseFileCheck;
  up_ = true;
}

void FileSystem::Shutdown() {
  ScopedLock hold(lock_);
  if (!up_) {
    return;
  }
  for (MountEntry& entry : mounts_) {
    delete entry.archive;
  }
  mounts_.FreeStorage();
  up_ = false;
}

bool FileSystem::ExistsLoose(const Path& path) const {
  // The absolute form is tested for refusal and emptiness in its own right before the disk is
  // asked.
  const Path absolute(path, true);
  return !absolute.IsRefused() && absolute.GetLength() != 0 && platform::FileExists(absolute.GetText());
}

impl::IFile* FileSystem::OpenFile(const Path& path, int32_t openMode, int32_t access) {
  ScopedLock hold(lock_);
  if (path.IsRefused()) {
    return nullptr;
  }
  switch (openMode) {
    case OpenExisting:
      // This lookup does not depend on looseFileCheck_; that flag affects Exists alone.
      if (ExistsLoose(path)) {
        return impl::RegularFile::Create(path, OpenExisting, access, heap_);
      }
      if (ExistsInArchives(path, RootMountPoint())) {
        return OpenPackedFile(path, RootMountPoint());  // members are read-only whatever was asked
      }
      return nullptr;
    case CreateAlways:
    case OpenAlways:
      // Archives are not consulted here, so creating a file under a member's name makes a loose
      // file that hides the member from later opens.
      return impl::RegularFile::Create(path, openMode, access, heap_);
    default:
      return nullptr;
  }
}

bool FileSystem::Exists(const Path& path) {
  ScopedLock hold(lock_);
  if (path.IsRefused()) {
    return false;
  }
  if (looseFileCheck_ && ExistsLoose(path)) {
    return true;
  }
  return ExistsInArchives(path, RootMountPoint());
}

bool FileSystem::IsArchiveMember(const Path& path) {
  ScopedLock hold(lock_);
  return !path.IsRefused() && ExistsInArchives(path, RootMountPoint());
}

// Returns the first entry, in mount order, at or above the path. Mount refuses a point that is
// already covered, so a deeper mount can only come before a shallower one: "extra" and then the
// root works, the reverse order does not. Callers that need an exact mount point compare again.
MountEntry* FileSystem::FindMount(const Path& path) {
  for (MountEntry& entry : mounts_) {
    if (entry.mountPoint == path || entry.mountPoint.IsPrefixOf(path)) {
      return &entry;
    }
  }
  return nullptr;
}

bool FileSystem::ExistsInArchives(const Path& path, const Path& mountPoint) {
  Path lookup(mountPoint);
  lookup.Append(path.GetText());
  MountEntry* entry = FindMount(lookup);
  // The mount is found by the joined path, but the archive is asked for the path without the mount
  // point.
  return entry != nullptr && entry->archive->Contains(path);
}

impl::IFile* FileSystem::OpenPackedFile(const Path& path, const Path& mountPoint) {
  Path lookup(mountPoint);
  lookup.Append(path.GetText());
  MountEntry* entry = FindMount(lookup);
  return entry != nullptr ? entry->archive->OpenMember(path, OpenExisting, AccessRead) : nullptr;
}

bool FileSystem::Mount(const Path& archivePath, const Path& mountPoint, std::string* why) {
  ScopedLock hold(lock_);
  // Writes the reason for a failure; why is left untouched when the mount succeeds.
  const auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  if (!Exists(archivePath)) return refuse("the file is missing");
  if (FindMount(mountPoint) != nullptr) return refuse("an archive is mounted there already");
  FileStream* stream = new (std::nothrow) FileStream(archivePath, OpenExisting, AccessRead);
  if (stream == nullptr) return refuse("no memory for its stream");
  if (!stream->IsOpen()) {
    delete stream;
    return refuse("the file cannot be opened");
  }
  PackedArchive* archive = new (std::nothrow) PackedArchive();
  if (archive == nullptr) {
    // Until archive->Open is called the stream belongs to this function, so the early exits delete
    // it themselves.
    delete stream;
    return refuse("no memory for the archive");
  }
  if (!archive->Open(stream, archivePath, heap_)) {  // the archive owns the stream from here
    // The text is copied before the archive that supplied it is deleted.
    const std::string reason = std::string("not a packed archive: ") + archive->GetOpenError();
    delete archive;
    return refuse(reason.c_str());
  }
  mounts_.PushBack(MountEntry{archive, mountPoint});
  return true;
}

FileSystem::ArchiveFit FileSystem::GetArchiveFit(const Path& mountPoint, uint64_t* missing) {
  ScopedLock hold(lock_);
  if (missing != nullptr) *missing = 0;
  for (uint32_t i = 0; i < mounts_.Count(); ++i) {
    // Compares exactly instead of using FindMount, which could answer with a mount above this one.
    if (mounts_[i].mountPoint != mountPoint) continue;
    const PackedArchive& archive = *mounts_[i].archive;
    if (archive.GetDataEnd() <= archive.GetFileSize()) return ArchiveFit::kWhole;
    if (!archive.AreMembersBackToBack()) return ArchiveFit::kTablesPastEnd;
    // Cannot wrap, since the data end was found above to lie past the file size. With 500 bytes of
    // members of which 380 are present, the result is 120.
    if (missing != nullptr) *missing = archive.GetDataEnd() - archive.GetFileSize();
    return ArchiveFit::kCutShort;
  }
  return ArchiveFit::kWhole;
}

bool FileSystem::Unmount(const Path& mountPoint) {
  ScopedLock hold(lock_);
  MountEntry* found = FindMount(mountPoint);
  // FindMount may return a covering mount, such as the root for "extra"; that one must not be
  // removed.
  if (found == nullptr || found->mountPoint != mountPoint) {
    return false;
  }
  for (uint32_t i = 0; i < mounts_.Count(); ++i) {
    if (mounts_[i].mountPoint == mountPoint) {
      mounts_[i].archive->Close();
      delete mounts_[i].archive;
      mounts_.Erase(i);  // later entries move down
      return true;
    }
  }
  return false;
}

bool FileSystem::IsMounted(const Path& mountPoint) {
  ScopedLock hold(lock_);
  MountEntry* found = FindMount(mountPoint);
  return found != nullptr && found->mountPoint == mountPoint;
}

}  // namespace qon

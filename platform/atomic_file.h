#pragma once
// Replacing a file in one step, so that a reader (or a crash) never sees a
// half-written file: the bytes go into a temporary file in the same folder,
// which is flushed to the device, renamed over the name, and the folder is
// flushed so that the rename itself lasts. On any failure the old file stays
// as it was and the temporary file is removed. Every file the program keeps
// for the user (saves, settings) is written through here.

#include <cstdint>
#include <string>

namespace platform {

// False when any step up to the rename failed (errno tells which); the old file
// is untouched then. Once the rename has happened the name holds the whole new
// text and the write counts as done: a failed flush of the folder after it
// only puts its lasting through a crash in doubt, and saying the write failed
// would tell the player the old file was kept when it was not.
bool WriteFileAtomically(const char* name, const void* data, uint64_t size);

// The steps of a replacement, in order. Tests make one of them fail.
enum class AtomicWriteStep : int32_t {
  kNone = 0,
  kCreateTemporary,
  kWrite,
  kFlush,
  kClose,
  kRename,
  kFlushFolder,
};

// Every later write fails at that step (errno EIO) until kNone is set again.
void SetAtomicWriteFaultForTesting(AtomicWriteStep step);

// The fault for a scope: a test whose assertion ends it early leaves no later
// write of the process failing.
class ScopedAtomicWriteFaultForTesting {
 public:
  explicit ScopedAtomicWriteFaultForTesting(AtomicWriteStep step) { SetAtomicWriteFaultForTesting(step); }
  ~ScopedAtomicWriteFaultForTesting() { SetAtomicWriteFaultForTesting(AtomicWriteStep::kNone); }
  ScopedAtomicWriteFaultForTesting(const ScopedAtomicWriteFaultForTesting&) = delete;
  ScopedAtomicWriteFaultForTesting& operator=(const ScopedAtomicWriteFaultForTesting&) = delete;
};

// A write that was killed before its rename leaves its temporary file,
// "<name>.tmp-<pid>-<n>", behind. This removes, in `folder`, the regular files
// of that form that belong to this user and whose process is gone; files of a
// live process (this one included) and every other name stay. Returns how many
// were removed.
int32_t RemoveStaleTemporaryFiles(const char* folder);

// Keeps a file the program refuses out of the way of the write that would
// replace it: renames `name` to "<name>.refused", or "<name>.refused-2",
// "-3", ... when that is taken, never replacing a file. The name it got goes
// to keptAs. False (errno set) when it could not be moved; nothing changed then.
bool KeepFileAside(const char* name, std::string* keptAs);

// The name KeepFileAside would give `name` now: the first of those names
// under which nothing lies ("" when every one is taken). What a question
// names before the file is moved.
std::string NameToKeepAside(const char* name);

// Undoes KeepFileAside when the write it made way for did not happen: renames
// keptAs back to name, never replacing a file. False (errno set) when it could
// not be moved; the file stays under keptAs then.
bool PutKeptFileBack(const char* keptAs, const char* name);

}  // namespace platform

#pragma once
// Files over POSIX descriptors. Every transfer is positioned (pread/pwrite), so
// a file object keeps its own position and two users of one file never move
// each other's offset. Names are UTF-8 as Linux takes them; no name is changed here.

#include <cstdint>

namespace platform {

enum class FileCreation : int32_t {
  kOpenExisting,  // fails when the file is missing
  kCreateAlways,  // creates, or truncates an existing file to 0 bytes
  kOpenAlways,    // opens, creating an empty file when missing
};

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Closes first; false when it failed, errno telling why. Only a regular file
  // opens: a folder (EISDIR), a named pipe, a device or a socket (EINVAL) is
  // refused at once, never waited for; a missing name gives ENOENT.
  bool Open(const char* name, bool read, bool write, FileCreation creation);
  void Close();
  void Adopt(File& other);  // closes this file, then takes over other's open file (other ends closed)
  bool IsOpen() const { return descriptor_ >= 0; }

  // Both loop until the whole count moved, the end of the file was met or the
  // system refused; the result is what actually moved (short on end or error).
  uint64_t ReadAt(uint64_t offset, void* buffer, uint64_t count) const;
  uint64_t WriteAt(uint64_t offset, const void* buffer, uint64_t count) const;

  bool GetSize(uint64_t* size) const;  // false on a closed file or a failed query
  // The size Open saw (it checks the file with the same query): one system call
  // fewer for a reader that opens a file and reads it whole at once.
  uint64_t GetSizeAtOpen() const { return sizeAtOpen_; }
  bool Truncate(uint64_t size) const;  // sets the file's length (grows with zeros)
  bool Flush() const;                  // data through to the device

 private:
  int descriptor_ = -1;
  uint64_t sizeAtOpen_ = 0;
};

bool FileExists(const char* name);                        // any kind of entry under that name
bool CreateDirectory(const char* name, uint32_t mode);    // true when created or already a folder
bool CreateDirectories(const char* name, uint32_t mode);  // every missing folder along the name

// An open the system refused for want of file descriptors (the process's
// EMFILE or the system's ENFILE): the file may be whole, and opens again once
// other files are closed.
bool IsDescriptorShortage(int error);
// The words a player is told for such a refusal, after the file's name.
inline constexpr const char* kNoDescriptorsWords = "the file could not be opened: too many files are open";
// Whether the last open of `name` was refused for want of file descriptors.
// The name matches the one opened whole or as its last parts ("fonts/a.ftx"
// matches "/data/fonts/a.ftx"), so a data name finds the file it was read
// from. A later open of the same name that succeeds clears it, so a file
// refused once and damaged later is called damaged. The last few are kept.
bool WasOpenRefusedForWantOfDescriptors(const char* name);
// Whether an open of `name` that just failed with `error` failed for want of
// descriptors, now or at an earlier open of it whose refusal is told late.
bool FailedForWantOfDescriptors(const char* name, int error);
// For an opener that opens on behalf of another name (an archive's member
// read through a file of its own): the member's open was refused so, or went
// well.
void RememberOpenRefusedForWantOfDescriptors(const char* name);
void ForgetOpenRefusal(const char* name);
void ForgetDescriptorRefusalsForTesting();

// Every later File::Open fails with this errno until 0 is set again. For tests
// of what a caller does when the system cannot open anything (EMFILE): taking
// the process's real descriptors away also starves the test's other threads
// and the sanitizers' own checks.
void SetFileOpenFaultForTesting(int error);
int GetFileOpenFaultForTesting();  // the errno set above; 0 when none (other openers honour it too)

}  // namespace platform

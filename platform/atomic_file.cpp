#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/file.h"

namespace platform {

namespace {

std::atomic<int32_t> g_fault{0};

// True when a test asked this step to fail; errno then reads as an I/O error.
bool injected(AtomicWriteStep step) {
  if (g_fault.load(std::memory_order_relaxed) != static_cast<int32_t>(step)) return false;
  errno = EIO;
  return true;
}

std::string folderOf(const std::string& name) {
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

bool writeAll(int descriptor, const uint8_t* bytes, uint64_t size) {
  if (injected(AtomicWriteStep::kWrite)) return false;
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size > (1u << 30) ? (1u << 30) : static_cast<size_t>(size));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<uint64_t>(written);
  }
  return true;
}

bool flushFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool flushed = !injected(AtomicWriteStep::kFlushFolder) && ::fsync(descriptor) == 0;
  ::close(descriptor);
  return flushed;
}

constexpr const char* kTemporaryMark = ".tmp-";
constexpr int kMaxKeptNames = 1000;

// Digits up to `end` (at least one), as a number that fits an int.
bool parseNumber(const char* text, const char* end, int64_t* out) {
  if (text == end) return false;
  int64_t value = 0;
  for (const char* p = text; p != end; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > INT32_MAX) return false;
  }
  *out = value;
  return true;
}

// The writer's process id of "<name>.tmp-<pid>-<n>", or 0 for any other name.
pid_t temporaryFileOwner(const char* entry) {
  const char* mark = std::strstr(entry, kTemporaryMark);
  if (mark == nullptr || mark == entry) return 0;
  // The last mark counts: a name may hold the mark itself.
  for (const char* next = std::strstr(mark + 1, kTemporaryMark); next != nullptr;
       next = std::strstr(next + 1, kTemporaryMark)) {
    mark = next;
  }
  const char* pid = mark + std::strlen(kTemporaryMark);
  const char* dash = std::strchr(pid, '-');
  int64_t owner = 0, counter = 0;
  if (dash == nullptr || !parseNumber(pid, dash, &owner) || !parseNumber(dash + 1, dash + std::strlen(dash), &counter)) {
    return 0;
  }
  return static_cast<pid_t>(owner);
}

// A rename that fails with EEXIST rather than replace a file; file systems
// without that kind of rename get a hard link and an unlink, which never
// replace a file either.
bool moveWithoutReplacing(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from, to) != 0) return false;
  if (::unlink(from) != 0) {
    const int saved = errno;
    ::unlink(to);
    errno = saved;
    return false;
  }
  return true;
}

bool processIsGone(pid_t pid) {
  if (pid <= 0 || pid == ::getpid()) return false;
  // EPERM: a live process of someone else.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int32_t RemoveStaleTemporaryFiles(const char* folder) {
  if (folder == nullptr || *folder == 0) return 0;
  DIR* entries = ::opendir(folder);
  if (entries == nullptr) return 0;
  const int descriptor = ::dirfd(entries);
  int32_t removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    const pid_t owner = temporaryFileOwner(entry->d_name);
    if (owner == 0 || !processIsGone(owner)) continue;
    struct stat info {};
    if (::fstatat(descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    if (::unlinkat(descriptor, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(entries);
  return removed;
}

namespace {
std::string keptName(const char* name, int n) {
  std::string kept = std::string(name) + ".refused";
  if (n > 1) kept += "-" + std::to_string(n);
  return kept;
}
}  // namespace

bool KeepFileAside(const char* name, std::string* keptAs) {
  if (name == nullptr || *name == 0) {
    errno = EINVAL;
    return false;
  }
  for (int n = 1; n <= kMaxKeptNames; ++n) {
    const std::string kept = keptName(name, n);
    if (!moveWithoutReplacing(name, kept.c_str())) {
      if (errno == EEXIST) continue;  // that name is taken: the next one
      return false;
    }
    flushFolder(folderOf(name));
    if (keptAs != nullptr) *keptAs = kept;
    return true;
  }
  errno = EEXIST;
  return false;
}

std::string NameToKeepAside(const char* name) {
  if (name == nullptr || *name == 0) return std::string();
  for (int n = 1; n <= kMaxKeptNames; ++n) {
    std::string kept = keptName(name, n);
    struct stat info {};
    // A dangling link or a folder takes the name as much as a file does.
    if (::lstat(kept.c_str(), &info) != 0 && errno == ENOENT) return kept;
  }
  return std::string();
}

bool PutKeptFileBack(const char* keptAs, const char* name) {
  if (keptAs == nullptr || *keptAs == 0 || name == nullptr || *name == 0) {
    errno = EINVAL;
    return false;
  }
  if (!moveWithoutReplacing(keptAs, name)) return false;
  flushFolder(folderOf(name));
  return true;
}

void SetAtomicWriteFaultForTesting(AtomicWriteStep step) {
  g_fault.store(static_cast<int32_t>(step), std::memory_order_relaxed);
}

bool WriteFileAtomically(const char* name, const void* data, uint64_t size) {
  if (!name || !*name || (!data && size > 0)) {
    errno = EINVAL;
    return false;
  }
  static std::atomic<uint32_t> counter{0};
  const std::string target = name;
  // In the same folder: a rename only replaces atomically within one file system.
  const std::string temporary = target + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  if (injected(AtomicWriteStep::kCreateTemporary)) return false;
  // A test that takes every open away takes this one too.
  if (const int fault = GetFileOpenFaultForTesting(); fault != 0) {
    errno = fault;
    return false;
  }
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  bool ok = writeAll(descriptor, static_cast<const uint8_t*>(data), size) && !injected(AtomicWriteStep::kFlush) &&
            ::fsync(descriptor) == 0;
  int saved = errno;
  if ((::close(descriptor) != 0 || injected(AtomicWriteStep::kClose)) && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && (injected(AtomicWriteStep::kRename) || ::rename(temporary.c_str(), target.c_str()) != 0)) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temporary.c_str());
    errno = saved;
    return false;
  }
  flushFolder(folderOf(target));  // best effort: the new file is in place whatever it says
  return true;
}

}  // namespace platform

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

}  // namespace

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
  return flushFolder(folderOf(target));
}

}  // namespace platform

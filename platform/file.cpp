#include "platform/file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<int> g_openFault{0};

// The names of the last opens refused for want of descriptors; a name that
// opens again is emptied out. Failure reports look here, so a refusal that is
// told later (from another thread, after other opens) still finds its cause.
constexpr size_t kRefusalsKept = 32;
std::mutex g_refusalLock;
std::atomic<size_t> g_refusalsHeld{0};  // read without the lock: opens skip the forget while none is held
std::string g_refusals[kRefusalsKept];
size_t g_refusalCount = 0;  // names held
size_t g_refusalNext = 0;   // the slot the next new name takes

void RememberRefusal(const char* name, int error) {
  if (!IsDescriptorShortage(error)) return;
  const int saved = errno;  // the caller still reads the open's own
  std::lock_guard<std::mutex> lock(g_refusalLock);
  for (size_t i = 0; i < g_refusalCount; ++i) {
    if (g_refusals[i] == name) {
      errno = saved;
      return;
    }
  }
  g_refusals[g_refusalNext] = name;
  errno = saved;
  g_refusalNext = (g_refusalNext + 1) % kRefusalsKept;
  if (g_refusalCount < kRefusalsKept) ++g_refusalCount;
  g_refusalsHeld.store(g_refusalCount);
}

// A name that opened: a refusal it had is over. The slot is emptied, not
// taken out, so the order of the others stays.
void ForgetRefusal(const char* name) {
  if (g_refusalsHeld.load() == 0) return;
  const int saved = errno;
  std::lock_guard<std::mutex> lock(g_refusalLock);
  for (size_t i = 0; i < g_refusalCount; ++i) {
    if (g_refusals[i] == name) g_refusals[i].clear();
  }
  errno = saved;
}

// Whether `opened` is `name`, or ends in "/" + name (a leading "./" of name is
// no part of it).
bool NamesTheSameFile(const std::string& opened, const char* name) {
  while (name[0] == '.' && name[1] == '/') name += 2;
  const size_t length = std::strlen(name);
  if (length == 0 || opened.size() < length) return false;
  if (opened.compare(opened.size() - length, length, name) != 0) return false;
  return opened.size() == length || opened[opened.size() - length - 1] == '/';
}

// pread/pwrite take a signed offset; larger offsets cannot be addressed.
constexpr uint64_t kMaxOffset = static_cast<uint64_t>(INT64_MAX);

}  // namespace

bool File::Open(const char* name, bool read, bool write, FileCreation creation) {
  Close();
  if (name == nullptr || name[0] == '\0' || (!read && !write)) {
    return false;
  }
  int flags = O_CLOEXEC;
  flags |= read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  switch (creation) {
    case FileCreation::kOpenExisting:
      break;
    case FileCreation::kCreateAlways:
      flags |= O_CREAT | O_TRUNC;
      break;
    case FileCreation::kOpenAlways:
      flags |= O_CREAT;
      break;
    default:
      return false;
  }
  // O_TRUNC needs write access; a read-only create-always open is refused as the
  // system would refuse it, rather than truncating behind the caller's back.
  if ((flags & O_TRUNC) != 0 && !write) {
    return false;
  }
  if (const int fault = g_openFault.load(std::memory_order_relaxed); fault != 0) {
    RememberRefusal(name, fault);
    errno = fault;
    return false;
  }
  // Without O_NONBLOCK the open of a named pipe waits for its other end, for
  // good when there is none; nothing but a regular file is taken below.
  int fd;
  do {
    fd = ::open(name, flags | O_NONBLOCK, 0644);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    RememberRefusal(name, errno);
    // A write-only open of a named pipe no one reads, a device with no driver
    // or a socket: something is there, but it is no file.
    if (errno == ENXIO) errno = EINVAL;
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int why = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = why;
    return false;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  descriptor_ = fd;
  sizeAtOpen_ = static_cast<uint64_t>(info.st_size);
  ForgetRefusal(name);
  return true;
}

void File::Close() {
  if (descriptor_ >= 0) {
    ::close(descriptor_);
    descriptor_ = -1;
  }
  sizeAtOpen_ = 0;
}

void File::Adopt(File& other) {
  if (&other != this) {
    Close();
    descriptor_ = other.descriptor_;
    sizeAtOpen_ = other.sizeAtOpen_;
    other.descriptor_ = -1;
    other.sizeAtOpen_ = 0;
  }
}

uint64_t File::ReadAt(uint64_t offset, void* buffer, uint64_t count) const {
  if (descriptor_ < 0 || buffer == nullptr) {
    return 0;
  }
  uint64_t done = 0;
  while (done < count && offset + done < kMaxOffset) {
    const ssize_t got = ::pread(descriptor_, static_cast<char*>(buffer) + done, count - done,
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;  // end of file or an error: the caller sees the short count
    }
    done += static_cast<uint64_t>(got);
  }
  return done;
}

uint64_t File::WriteAt(uint64_t offset, const void* buffer, uint64_t count) const {
  if (descriptor_ < 0 || buffer == nullptr) {
    return 0;
  }
  uint64_t done = 0;
  while (done < count && offset + done < kMaxOffset) {
    const ssize_t put = ::pwrite(descriptor_, static_cast<const char*>(buffer) + done, count - done,
                                 static_cast<off_t>(offset + done));
    if (put < 0 && errno == EINTR) {
      continue;
    }
    if (put <= 0) {
      break;  // disk full or an error: the caller sees the short count
    }
    done += static_cast<uint64_t>(put);
  }
  return done;
}

bool File::GetSize(uint64_t* size) const {
  struct stat info {};
  if (descriptor_ < 0 || ::fstat(descriptor_, &info) != 0) {
    return false;
  }
  *size = static_cast<uint64_t>(info.st_size);
  return true;
}

bool File::Truncate(uint64_t size) const {
  if (descriptor_ < 0 || size > kMaxOffset) {
    return false;
  }
  int result;
  do {
    result = ::ftruncate(descriptor_, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool File::Flush() const {
  return descriptor_ >= 0 && ::fsync(descriptor_) == 0;
}

bool FileExists(const char* name) {
  return name != nullptr && name[0] != '\0' && ::access(name, F_OK) == 0;
}

bool CreateDirectory(const char* name, uint32_t mode) {
  if (name == nullptr || name[0] == '\0') {
    return false;
  }
  if (::mkdir(name, static_cast<mode_t>(mode)) == 0) {
    return true;
  }
  struct stat info {};
  return errno == EEXIST && ::stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

bool CreateDirectories(const char* name, uint32_t mode) {
  if (name == nullptr || name[0] == '\0') {
    return false;
  }
  std::string partial(name);
  // Create each ancestor in turn; a '/' at position 0 is the file-system root.
  for (size_t slash = partial.find('/', 1); slash != std::string::npos; slash = partial.find('/', slash + 1)) {
    partial[slash] = '\0';
    if (!CreateDirectory(partial.c_str(), mode)) {
      return false;
    }
    partial[slash] = '/';
  }
  if (partial.back() == '/') {
    return true;
  }
  return CreateDirectory(partial.c_str(), mode);
}

bool IsDescriptorShortage(int error) { return error == EMFILE || error == ENFILE; }

bool WasOpenRefusedForWantOfDescriptors(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  std::lock_guard<std::mutex> lock(g_refusalLock);
  for (size_t i = 0; i < g_refusalCount; ++i) {
    if (NamesTheSameFile(g_refusals[i], name)) return true;
  }
  return false;
}

bool FailedForWantOfDescriptors(const char* name, int error) {
  return IsDescriptorShortage(error) || WasOpenRefusedForWantOfDescriptors(name);
}

void RememberOpenRefusedForWantOfDescriptors(const char* name) {
  if (name != nullptr && name[0] != '\0') RememberRefusal(name, EMFILE);
}

void ForgetOpenRefusal(const char* name) {
  if (name != nullptr) ForgetRefusal(name);
}

void ForgetDescriptorRefusalsForTesting() {
  g_refusalsHeld.store(0);
  std::lock_guard<std::mutex> lock(g_refusalLock);
  for (std::string& name : g_refusals) name.clear();
  g_refusalCount = 0;
  g_refusalNext = 0;
}

int GetFileOpenFaultForTesting() { return g_openFault.load(std::memory_order_relaxed); }

void SetFileOpenFaultForTesting(int error) { g_openFault.store(error, std::memory_order_relaxed); }

}  // namespace platform

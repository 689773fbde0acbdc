#include "tools/classic/slot_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file.h"

namespace slot_file {

bool ReadSlotFile(const std::string& path, std::vector<char>* bytes, std::string* why) {
  std::string unread;
  platform::File file;
  if (!file.Open(path.c_str(), true, false, platform::FileCreation::kOpenExisting)) {
    const int error = errno;
    unread = error == ENOENT || error == ENOTDIR ? "the file is missing"
             : error == EISDIR || error == EINVAL ? "it is not a file (a folder, a named pipe or a device)"
                                                  : std::string("it cannot be opened: ") + std::strerror(error);
  } else {
    const uint64_t count = std::min<uint64_t>(file.GetSizeAtOpen(), bytes->size());
    if (file.ReadAt(0, bytes->data(), count) == count) return true;
    unread = "reading it fell short";
  }
  std::fill(bytes->begin(), bytes->end(), 0);
  if (why != nullptr) *why = unread;
  return false;
}

}  // namespace slot_file

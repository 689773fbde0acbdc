#include "platform/user_folder.h"

#include <cstdlib>
#include <string>

#include "platform/file.h"

namespace platform {

namespace {

constexpr uint32_t kPrivateFolderMode = 0700;
constexpr char kProgramFolder[] = "/Fallowmere/Zembrolia";

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

bool BuildUserFolder(const char* dataHome, const char* home, char* buffer, size_t capacity) {
  if (buffer == nullptr || capacity == 0) {
    return false;
  }
  buffer[0] = '\0';
  std::string folder;
  if (dataHome != nullptr && dataHome[0] == '/') {
    folder = dataHome;
  } else if (home != nullptr && home[0] == '/') {
    folder = home;
    folder += "/.local/share";
  } else {
    return false;
  }
  while (folder.size() > 1 && folder.back() == '/') {
    folder.pop_back();
  }
  if (folder == "/") {
    folder.clear();  // avoid a leading "//" below
  }
  // A root that already names the program's folder (a data home pointed
  // straight at it) is used as it is, not nested a second time.
  if (!EndsWith(folder, kProgramFolder)) {
    folder += kProgramFolder;
  }
  if (folder.size() >= capacity || !CreateDirectories(folder.c_str(), kPrivateFolderMode)) {
    return false;
  }
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = '\0';
  return true;
}

bool GetUserFolder(char* buffer, size_t capacity) {
  return BuildUserFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), buffer, capacity);
}

}  // namespace platform

/*
 * Loads a file's raw bytes and cuts a path at its last slash.
 */
#include "tools/classic/source_files.h"

#include <fstream>
#include <sstream>

namespace source_files {

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream buffer;
  buffer << file.rdbuf();
  // An empty file sets failbit on buffer only, so it still counts as read.
  if (file.bad()) return false;
  *bytes = buffer.str();
  return true;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace source_files

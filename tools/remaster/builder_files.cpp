/*
 * Reads sources byte for byte in binary mode, and hands built files to the platform's atomic
 * writer once their parent folders have been made.
 */
#include "tools/remaster/builder_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/atomic_file.h"

bool ReadWholeFile(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteBuiltFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path target(path);
  std::error_code ignored;  // a folder that cannot be made fails the write below
  // A bare file name has no parent path, so there is no folder to make.
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  return platform::WriteFileAtomically(path.c_str(), bytes.data(), bytes.size());
}

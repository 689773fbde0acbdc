#pragma once
// Test fixtures shared by the I/O tests: a private per-user folder and a
// scratch working folder, so that no test touches the real home or data.

#include <string>

namespace qon {

// The per-user folder every I/O test sees (set up before the first test runs;
// its name has upper-case letters so that case changes show).
const std::string& TestUserFolder();

// Makes a fresh empty folder, enters it as the working folder and leaves it
// (and removes it) on destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Name() const { return name_; }
  void WriteFile(const char* relative, const std::string& bytes) const;  // creates folders on the way
  std::string ReadFile(const char* relative) const;                       // "" when missing

 private:
  std::string name_;
  std::string previous_;
};

}  // namespace qon

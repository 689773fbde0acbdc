// Fixture support for the I/O tests (compiled into the test program only).
#include "runtime/io/io_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/file.h"

namespace qon {

namespace {

// mkdtemp fills in the six X characters inside the string's own buffer, so pattern itself holds
// the created name on return.
std::string MakeTemporaryFolder(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) {
    std::abort();
  }
  return pattern;
}

// Points $XDG_DATA_HOME at a private folder before any test can ask for the
// per-user root (which is computed once per process).
struct UserFolderSetup {
  UserFolderSetup() {
    // Only the parent folder exists at this point. The destructor cuts the last part off again, so
    // for /tmp/zem_io_home_ab12cd/Data Home it removes /tmp/zem_io_home_ab12cd.
    home = MakeTemporaryFolder("zem_io_home_") + "/Data Home";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    folder = home + "/Fallowmere/Zembrolia";
  }
  ~UserFolderSetup() { std::system(("rm -rf '" + home.substr(0, home.rfind('/')) + "'").c_str()); }
  std::string home;
  std::string folder;
};

UserFolderSetup& Setup() {
  static UserFolderSetup setup;
  return setup;
}

// Initialized along with the program's globals, which forces Setup() to run early; the comma
// expression drops its result and stores true.
[[maybe_unused]] const bool kSetUpEarly = (Setup(), true);

}  // namespace

const std::string& TestUserFolder() { return Setup().folder; }

ScratchFolder::ScratchFolder() {
  char here[4096];
  previous_ = getcwd(here, sizeof(here)) != nullptr ? here : "/";
  name_ = MakeTemporaryFolder("zem_io_data_");
  if (chdir(name_.c_str()) != 0) {
    std::abort();
  }
}

ScratchFolder::~ScratchFolder() {
  // Steps out before the removal, so the process is not left in a deleted working folder.
  if (chdir(previous_.c_str()) != 0) {
    std::abort();
  }
  std::system(("rm -rf '" + name_ + "'").c_str());
}

void ScratchFolder::WriteFile(const char* relative, const std::string& bytes) const {
  const std::string full = name_ + "/" + relative;
  // For a/b.txt the cut at the last slash gives name_/a; for b.txt it gives name_ itself.
  platform::CreateDirectories(full.substr(0, full.rfind('/')).c_str(), 0700);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ScratchFolder::ReadFile(const char* relative) const {
  std::ifstream in(name_ + "/" + relative, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace qon

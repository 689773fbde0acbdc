#include "platform/atomic_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zem_atomic_XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const char* name) const { return folder_ + "/" + name; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int Entries() const {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder_)) n += entry.exists() ? 1 : 0;
    return n;
  }
  std::string folder_;
};

TEST_F(AtomicFileTest, WritesAndReplacesLeavingNoTemporaryFile) {
  const std::string path = Path("savegame.003");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "first", 5));
  EXPECT_EQ(Read(path), "first");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "second, longer", 14));
  EXPECT_EQ(Read(path), "second, longer");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "", 0));
  EXPECT_EQ(Read(path), "");
  EXPECT_EQ(Entries(), 1);
}

TEST_F(AtomicFileTest, AFailedReplaceKeepsWhatWasThere) {
  // A folder in the way of the rename: the write fails after the temporary file was made.
  const std::string path = Path("blocked");
  fs::create_directory(path);
  std::ofstream(path + "/inside") << "kept";
  EXPECT_FALSE(WriteFileAtomically(path.c_str(), "new", 3));
  EXPECT_EQ(Read(path + "/inside"), "kept");
  EXPECT_EQ(Entries(), 1) << "the temporary file is gone";
  EXPECT_FALSE(WriteFileAtomically(Path("missing/folder/file").c_str(), "x", 1));
  EXPECT_FALSE(WriteFileAtomically(nullptr, "x", 1));
}

TEST_F(AtomicFileTest, EachFailingStepKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const std::string path = Path("Settings.ini");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "old text", 8));
  const AtomicWriteStep beforeTheRename[] = {AtomicWriteStep::kCreateTemporary, AtomicWriteStep::kWrite,
                                             AtomicWriteStep::kFlush, AtomicWriteStep::kClose,
                                             AtomicWriteStep::kRename};
  for (AtomicWriteStep step : beforeTheRename) {
    SetAtomicWriteFaultForTesting(step);
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(path.c_str(), "new, longer text", 16)) << static_cast<int>(step);
    EXPECT_EQ(errno, EIO) << static_cast<int>(step);
    SetAtomicWriteFaultForTesting(AtomicWriteStep::kNone);
    EXPECT_EQ(Read(path), "old text") << static_cast<int>(step);
    EXPECT_EQ(Entries(), 1) << static_cast<int>(step);
  }
  // The folder's flush comes after the rename: the whole new text is there, the
  // failure is still reported.
  SetAtomicWriteFaultForTesting(AtomicWriteStep::kFlushFolder);
  EXPECT_FALSE(WriteFileAtomically(path.c_str(), "new, longer text", 16));
  SetAtomicWriteFaultForTesting(AtomicWriteStep::kNone);
  EXPECT_EQ(Read(path), "new, longer text");
  EXPECT_EQ(Entries(), 1);
}

}  // namespace
}  // namespace platform

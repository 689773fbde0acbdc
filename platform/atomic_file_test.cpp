#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
  // The folder's flush comes after the rename: the whole new text is there, so
  // the write is done.
  SetAtomicWriteFaultForTesting(AtomicWriteStep::kFlushFolder);
  EXPECT_TRUE(WriteFileAtomically(path.c_str(), "new, longer text", 16));
  SetAtomicWriteFaultForTesting(AtomicWriteStep::kNone);
  EXPECT_EQ(Read(path), "new, longer text");
  EXPECT_EQ(Entries(), 1);
}

// A process that ended at once: its id is no live process's (for the moment
// the test needs it).
pid_t GoneProcessId() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

// A write killed before its rename leaves its temporary file; the next start
// removes it and the file it was to replace is as it was.
TEST_F(AtomicFileTest, AWriteKilledMidwayLeavesATemporaryFileTheNextStartRemoves) {
  const std::string path = Path("savegame.003");
  ASSERT_TRUE(WriteFileAtomically(path.c_str(), "the old save", 12));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file-size limit's signal ends the writer in the middle of its write.
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::vector<uint8_t> bytes(65536, 0x5A);
    WriteFileAtomically(path.c_str(), bytes.data(), bytes.size());
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the writer was not killed mid-write";
  // The writer's temporary file: the name, its process and its own count.
  std::string left;
  for (const auto& entry : fs::directory_iterator(folder_)) {
    const std::string name = entry.path().string();
    if (name.rfind(path + ".tmp-" + std::to_string(child) + "-", 0) == 0) left = name;
  }
  ASSERT_FALSE(left.empty()) << "the killed write left no temporary file";

  EXPECT_EQ(RemoveStaleTemporaryFiles(folder_.c_str()), 1);
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(Read(path), "the old save");
  EXPECT_EQ(Entries(), 1);
}

TEST_F(AtomicFileTest, OnlyTheTemporaryFilesOfGoneProcessesAreRemoved) {
  const std::string gone = std::to_string(GoneProcessId());
  const std::string self = std::to_string(getpid());
  const std::string parent = std::to_string(getppid());
  struct Case {
    std::string name;
    bool removed;
  };
  const Case cases[] = {
      {"global.gsv.tmp-" + gone + "-0", true},
      {"savegame.003.tmp-" + gone + "-17", true},
      {"Settings.ini.tmp-" + gone + "-2", true},
      {"a.tmp-1.tmp-" + gone + "-3", true},            // the last mark counts
      {"global.gsv.tmp-" + self + "-0", false},         // this process writes it now
      {"global.gsv.tmp-" + parent + "-0", false},       // a live process
      {".tmp-" + gone + "-0", false},                   // no name before the mark
      {"global.gsv.tmp-" + gone, false},
      {"global.gsv.tmp-" + gone + "-", false},
      {"global.gsv.tmp-" + gone + "-1x", false},
      {"global.gsv.tmp-x" + gone + "-1", false},
      {"global.gsv.tmp-0-1", false},
      {"global.gsv", false},
      {"notes.txt", false},
  };
  for (const Case& c : cases) std::ofstream(Path(c.name.c_str())) << "x";
  // Not regular files: a folder and a link with the form of a stale name.
  const std::string folder = "folder.tmp-" + gone + "-0", link = "link.tmp-" + gone + "-0";
  fs::create_directory(Path(folder.c_str()));
  fs::create_symlink(Path("notes.txt"), Path(link.c_str()));

  EXPECT_EQ(RemoveStaleTemporaryFiles(folder_.c_str()), 4);
  for (const Case& c : cases) EXPECT_EQ(!fs::exists(Path(c.name.c_str())), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(Path(folder.c_str())));
  EXPECT_TRUE(fs::is_symlink(Path(link.c_str())));
  EXPECT_EQ(RemoveStaleTemporaryFiles(Path("missing").c_str()), 0);
  EXPECT_EQ(RemoveStaleTemporaryFiles(nullptr), 0);
}

TEST_F(AtomicFileTest, AFileKeptAsideNeverReplacesAnother) {
  const std::string path = Path("global.gsv");
  std::string kept;
  std::ofstream(path) << "newer version";
  ASSERT_TRUE(KeepFileAside(path.c_str(), &kept));
  EXPECT_EQ(kept, path + ".refused");
  std::ofstream(path) << "damaged";
  ASSERT_TRUE(KeepFileAside(path.c_str(), &kept));
  EXPECT_EQ(kept, path + ".refused-2");
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(Read(path + ".refused"), "newer version");
  EXPECT_EQ(Read(path + ".refused-2"), "damaged");
  errno = 0;
  EXPECT_FALSE(KeepFileAside(path.c_str(), &kept)) << "nothing to keep";
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(Entries(), 2);
}

// The name a file would be kept under is told before it moves, and it is the
// one the move then gives (a dangling link takes a name too).
TEST_F(AtomicFileTest, TheNameToKeepAsideIsTheOneTheFileGets) {
  const std::string path = Path("savegame.000");
  EXPECT_EQ(NameToKeepAside(path.c_str()), path + ".refused");
  std::ofstream(path + ".refused") << "kept earlier";
  fs::create_symlink(Path("nowhere"), path + ".refused-2");
  EXPECT_EQ(NameToKeepAside(path.c_str()), path + ".refused-3");
  std::ofstream(path) << "damaged";
  std::string kept;
  ASSERT_TRUE(KeepFileAside(path.c_str(), &kept));
  EXPECT_EQ(kept, path + ".refused-3");
  EXPECT_EQ(NameToKeepAside(""), "");
}

// A kept file goes back under its name when the write it made way for failed,
// but never over a file that took the name meanwhile.
TEST_F(AtomicFileTest, AKeptFileGoesBackOnlyToAFreeName) {
  const std::string path = Path("savegame.006");
  std::string kept;
  std::ofstream(path) << "damaged";
  ASSERT_TRUE(KeepFileAside(path.c_str(), &kept));
  ASSERT_TRUE(PutKeptFileBack(kept.c_str(), path.c_str()));
  EXPECT_EQ(Read(path), "damaged");
  EXPECT_FALSE(fs::exists(kept));
  ASSERT_TRUE(KeepFileAside(path.c_str(), &kept));
  std::ofstream(path) << "written meanwhile";
  errno = 0;
  EXPECT_FALSE(PutKeptFileBack(kept.c_str(), path.c_str()));
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read(path), "written meanwhile");
  EXPECT_EQ(Read(kept), "damaged");
}

}  // namespace
}  // namespace platform

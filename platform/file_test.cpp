#include "platform/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/child_run_for_tests.h"

namespace platform {
namespace {

class FileTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zem_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
  std::string Name(const char* leaf) const { return folder_ + "/" + leaf; }

  std::string folder_;
};

TEST_F(FileTest, OpenModesCreateTruncateAndRefuseMissing) {
  File file;
  EXPECT_FALSE(file.Open(Name("missing").c_str(), true, false, FileCreation::kOpenExisting));
  EXPECT_FALSE(file.IsOpen());

  ASSERT_TRUE(file.Open(Name("a").c_str(), true, true, FileCreation::kOpenAlways));
  EXPECT_EQ(file.WriteAt(0, "0123456789", 10), 10u);
  uint64_t size = 0;
  ASSERT_TRUE(file.GetSize(&size));
  EXPECT_EQ(size, 10u);

  ASSERT_TRUE(file.Open(Name("a").c_str(), true, true, FileCreation::kOpenAlways));  // keeps the bytes
  ASSERT_TRUE(file.GetSize(&size));
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(file.GetSizeAtOpen(), 10u);
  File adopted;
  adopted.Adopt(file);
  EXPECT_EQ(adopted.GetSizeAtOpen(), 10u);
  EXPECT_EQ(file.GetSizeAtOpen(), 0u);
  adopted.Close();
  EXPECT_EQ(adopted.GetSizeAtOpen(), 0u);

  ASSERT_TRUE(file.Open(Name("a").c_str(), false, true, FileCreation::kCreateAlways));  // truncates
  ASSERT_TRUE(file.GetSize(&size));
  EXPECT_EQ(size, 0u);

  EXPECT_FALSE(file.Open(folder_.c_str(), true, false, FileCreation::kOpenExisting));  // a folder
}

// Only a regular file opens. A folder, a named pipe (whose open would wait for
// the other end for good) or a device is refused at once, and errno tells
// what is there as the header says, unlike a missing name (ENOENT, or ENOTDIR
// through a file). Each open runs in a child that an alarm ends should the
// open wait; the child's status is the errno it saw.
TEST_F(FileTest, OnlyARegularFileOpensAndNothingElseWaits) {
  ASSERT_EQ(mkdir(Name("folder").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo(Name("pipe").c_str(), 0600), 0);
  File plain;
  ASSERT_TRUE(plain.Open(Name("plain").c_str(), false, true, FileCreation::kCreateAlways));
  plain.Close();
  constexpr int kOpened = 255;
  const struct {
    const char* what;
    std::string name;
    bool read, write;
    FileCreation creation;
    int error;
  } cases[] = {
      {"a folder", Name("folder"), true, false, FileCreation::kOpenExisting, EISDIR},
      {"a folder, to write", Name("folder"), false, true, FileCreation::kOpenAlways, EISDIR},
      {"a named pipe, to read", Name("pipe"), true, false, FileCreation::kOpenExisting, EINVAL},
      {"a named pipe, to read and write", Name("pipe"), true, true, FileCreation::kOpenExisting, EINVAL},
      {"a named pipe, to write", Name("pipe"), false, true, FileCreation::kOpenAlways, EINVAL},
      {"a named pipe, to replace", Name("pipe"), false, true, FileCreation::kCreateAlways, EINVAL},
      {"a device", "/dev/null", true, false, FileCreation::kOpenExisting, EINVAL},
      {"a missing name", Name("missing"), true, false, FileCreation::kOpenExisting, ENOENT},
      {"a name through a file", Name("plain") + "/savegame.001", true, false, FileCreation::kOpenExisting, ENOTDIR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const child_run::ChildRun run = child_run::RunInChild([&c](std::ostream&) {
      File file;
      errno = 0;
      return file.Open(c.name.c_str(), c.read, c.write, c.creation) ? kOpened : errno;
    });
    if (run.status == -1) {
      ADD_FAILURE() << "the open waited";
      continue;
    }
    EXPECT_NE(run.status, kOpened) << "it opened";
    EXPECT_EQ(run.status, c.error) << std::strerror(run.status);
  }
}

TEST_F(FileTest, PositionedTransfersReportShortCountsAtTheEnd) {
  File file;
  ASSERT_TRUE(file.Open(Name("b").c_str(), true, true, FileCreation::kCreateAlways));
  ASSERT_EQ(file.WriteAt(0, "abcdefgh", 8), 8u);
  char buffer[16] = {};
  EXPECT_EQ(file.ReadAt(5, buffer, 10), 3u);
  EXPECT_EQ(std::string(buffer, 3), "fgh");
  EXPECT_EQ(file.ReadAt(8, buffer, 4), 0u);
  EXPECT_EQ(file.ReadAt(100, buffer, 4), 0u);

  ASSERT_TRUE(file.Truncate(4));
  EXPECT_EQ(file.ReadAt(0, buffer, 16), 4u);
  EXPECT_TRUE(file.Flush());

  File closed;
  uint64_t size = 7;
  EXPECT_EQ(closed.ReadAt(0, buffer, 4), 0u);
  EXPECT_EQ(closed.WriteAt(0, buffer, 4), 0u);
  EXPECT_FALSE(closed.GetSize(&size));
  EXPECT_EQ(size, 7u);
}

TEST_F(FileTest, WriteOnReadOnlyFileIsShort) {
  File file;
  ASSERT_TRUE(file.Open(Name("c").c_str(), true, true, FileCreation::kCreateAlways));
  file.Close();
  ASSERT_TRUE(file.Open(Name("c").c_str(), true, false, FileCreation::kOpenExisting));
  EXPECT_EQ(file.WriteAt(0, "xy", 2), 0u);
}

TEST_F(FileTest, CreateDirectoriesMakesEveryMissingLevel) {
  const std::string deep = Name("x/y/z");
  EXPECT_TRUE(CreateDirectories(deep.c_str(), 0700));
  EXPECT_TRUE(FileExists(deep.c_str()));
  EXPECT_TRUE(CreateDirectories(deep.c_str(), 0700));  // already there
  File file;
  ASSERT_TRUE(file.Open(Name("plain").c_str(), false, true, FileCreation::kCreateAlways));
  EXPECT_FALSE(CreateDirectory(Name("plain").c_str(), 0700));  // a file is in the way
}

// An open refused for want of descriptors is remembered by the file's name, so
// that a failure reported later can say why; one refused for another reason
// (a missing file) is not, and a data name finds the absolute name opened.
// Run in a child: it takes every descriptor the process may have.
TEST_F(FileTest, AnOpenRefusedForWantOfDescriptorsIsRememberedByName) {
  File made;
  ASSERT_TRUE(made.Open(Name("fonts_a.ftx").c_str(), false, true, FileCreation::kCreateAlways));
  made.Close();
  const std::string whole = Name("fonts_a.ftx");
  const std::string missing = Name("gone.bundle");
  const child_run::ChildRun run = child_run::RunInChild([&](std::ostream& report) {
    ForgetDescriptorRefusalsForTesting();
    File file;
    if (file.Open(missing.c_str(), true, false, FileCreation::kOpenExisting)) return 1;
    const rlimit few{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &few) != 0) return 2;
    int last = -1, before = -1;
    for (int taken = dup(0); taken >= 0; taken = dup(0)) {
      before = last;
      last = taken;
    }
    const bool opened = file.Open(whole.c_str(), true, false, FileCreation::kOpenExisting);
    const int error = errno;
    const bool refused[] = {WasOpenRefusedForWantOfDescriptors(whole.c_str()),
                            WasOpenRefusedForWantOfDescriptors("fonts_a.ftx"),
                            WasOpenRefusedForWantOfDescriptors("./fonts_a.ftx"),
                            WasOpenRefusedForWantOfDescriptors("s_a.ftx"),
                            WasOpenRefusedForWantOfDescriptors(missing.c_str()),
                            WasOpenRefusedForWantOfDescriptors("")};
    // Two descriptors are freed before anything is written to the report: the
    // undefined-behaviour sanitizer checks a stream's type through a pipe of
    // its own, and with no descriptor left it takes the stream for no object.
    if (before < 0 || close(last) != 0 || close(before) != 0) return 5;
    if (opened) return 3;
    report << (error == EMFILE ? "EMFILE" : std::strerror(error)) << "\n";
    for (const bool r : refused) report << r;
    report << "\n";
    // Once descriptors are free again, the file opens: the refusal is over.
    if (!file.Open(whole.c_str(), true, false, FileCreation::kOpenExisting)) return 4;
    report << WasOpenRefusedForWantOfDescriptors("fonts_a.ftx") << "\n";
    return 0;
  });
  ASSERT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(run.report, "EMFILE\n111000\n0\n")
      << "whole name, last part, ./ form; not a part of a name, not the missing file; forgotten once opened";
}

// An opener on behalf of another name (an archive's member) says so itself.
TEST(FileDescriptorShortage, AMemberRefusedIsRememberedUntilItOpens) {
  ForgetDescriptorRefusalsForTesting();
  RememberOpenRefusedForWantOfDescriptors("rooms/hall.room");
  EXPECT_TRUE(WasOpenRefusedForWantOfDescriptors("rooms/hall.room"));
  EXPECT_FALSE(WasOpenRefusedForWantOfDescriptors("rooms/garden.room"));
  ForgetOpenRefusal("rooms/hall.room");
  EXPECT_FALSE(WasOpenRefusedForWantOfDescriptors("rooms/hall.room"));
  RememberOpenRefusedForWantOfDescriptors("rooms/hall.room");
  EXPECT_TRUE(WasOpenRefusedForWantOfDescriptors("rooms/hall.room")) << "a forgotten name is remembered again";
  ForgetDescriptorRefusalsForTesting();
}

TEST(FileDescriptorShortage, OnlyTheProcesssAndTheSystemsLimitsCount) {
  EXPECT_TRUE(IsDescriptorShortage(EMFILE));
  EXPECT_TRUE(IsDescriptorShortage(ENFILE));
  for (const int other : {0, ENOENT, EACCES, EIO, ENOMEM, EISDIR}) EXPECT_FALSE(IsDescriptorShortage(other)) << other;
}

}  // namespace
}  // namespace platform

#include "platform/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

}  // namespace
}  // namespace platform

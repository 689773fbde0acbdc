/*
 * Runs BuildUserFolder against a real temporary home that the fixture creates before each test and
 * removes after it. A table of roots checks the returned text first and then the folder on disk,
 * its type and its mode. The second test covers refusals and the empty buffer they must leave.
 */
#include "platform/user_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

class UserFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place and so leaves the actual folder
    // name in it.
    char pattern[] = "/tmp/zem_home_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + home_ + "'").c_str()); }

  std::string home_;
};

TEST_F(UserFolderTest, ChoosesDataHomeOrHomeAndCreatesPrivateFolder) {
  struct Case {
    std::string dataHome;  // "-" = unset
    std::string expected;  // relative to home_
  };
  const Case cases[] = {
      {"-", "/.local/share/Fallowmere/Zembrolia"},
      {"", "/.local/share/Fallowmere/Zembrolia"},          // empty counts as unset
      {"relative/dir", "/.local/share/Fallowmere/Zembrolia"},  // relative is ignored
      {"@/Data Home/", "/Data Home/Fallowmere/Zembrolia"},  // '@' = home_; case and blanks kept
      {"@/x/Fallowmere/Zembrolia", "/x/Fallowmere/Zembrolia"},    // already the program's folder
      {"@/x/Fallowmere/Zembrolia/", "/x/Fallowmere/Zembrolia"},
      {"@/x/fallowmere/zembrolia", "/x/fallowmere/zembrolia/Fallowmere/Zembrolia"},  // case counts
      {"@/x/Zembrolia", "/x/Zembrolia/Fallowmere/Zembrolia"},
  };
  // The cases share one home_: the first creates the default folder and the next two find it
  // there, so an existing folder must also succeed.
  for (const Case& c : cases) {
    std::string dataHome = c.dataHome;
    if (!dataHome.empty() && dataHome[0] == '@') {
      dataHome = home_ + dataHome.substr(1);
    }
    char buffer[256] = "junk";
    // Only "-" becomes null; "" is passed on as an empty string, which keeps unset and empty
    // apart.
    ASSERT_TRUE(BuildUserFolder(c.dataHome == "-" ? nullptr : dataHome.c_str(), home_.c_str(), buffer,
                                sizeof(buffer)))
        << c.dataHome;
    EXPECT_EQ(std::string(buffer), home_ + c.expected);
    struct stat info {};
    ASSERT_EQ(stat(buffer, &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The mask drops the file type bits and leaves the permissions, which must be the owner's
    // alone.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
}

TEST_F(UserFolderTest, FailsWithoutHomeOrWhenTooLong) {
  char buffer[256] = "junk";
  EXPECT_FALSE(BuildUserFolder(nullptr, nullptr, buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "");
  EXPECT_FALSE(BuildUserFolder(nullptr, "not/absolute", buffer, sizeof(buffer)));
  // The temporary home alone has 20 characters, so 16 bytes can never hold the result. The length
  // is tested before any folder is created.
  char small[16];
  EXPECT_FALSE(BuildUserFolder(nullptr, home_.c_str(), small, sizeof(small)));
  EXPECT_STREQ(small, "");
}

}  // namespace
}  // namespace platform

/*
 * Checks the rules of path names through Path and the free functions beside it, with tables of
 * inputs where one rule has several cases. A refused path can still hold text, so refusal is
 * tested by its flag and not by an empty string. The user folder test compares with
 * TestUserFolder(), which must be in effect before the first root lookup, because the root is
 * computed once per process.
 */
#include "runtime/io/path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "runtime/fixed_string.h"
#include "runtime/hash_name.h"
#include "runtime/io/io_test_support.h"

namespace qon {
namespace {

TEST(PathTest, NormalisesSpellings) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"\\Data\\UI\\Font.PNG", "data/ui/font.png"},
      {"//a", "/a"},  // one leading separator only
      {"a/b/", "a/b"},
      {"/", ""},
      {"\\", ""},
      {"Sounds", "sounds"},
      {"MiXeD/Dir\\File.Ext", "mixed/dir/file.ext"},
      {"a//b", "a//b"},
      {"\xC3\x84rger.TXT", "\xC3\x84rger.txt"},  // bytes above 127 are left alone
  };
  for (const Case& c : cases) {
    FixedString<255> out;
    NormalizePath(out, c.in);
    EXPECT_STREQ(out.CStr(), c.out) << c.in;
  }
  // An empty input returns before out is touched, unlike "/" in the table, which normalises to
  // length 0 and so empties out.
  FixedString<255> unchanged;
  unchanged.Assign("keep");
  NormalizePath(unchanged, "");
  EXPECT_STREQ(unchanged.CStr(), "keep");
}

TEST(PathTest, RefusesAbsoluteAndClimbingDataNames) {
  struct Case {
    const char* text;
    bool refused;
  };
  const Case cases[] = {
      {"data/ui/font.png", false},
      {"/data/ui/font.png", false},  // one leading separator is dropped: still relative
      {"\\classic\\en\\quorbant.000", false},
      {"a/..b/c..", false},          // dots inside a name are fine
      {"./a", false},
      {"//etc/passwd", true},        // absolute after normalising
      {"..", true},
      {"../secret", true},
      {"a/../../b", true},
      {"a\\..\\b", true},
      {"a/..", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Path(c.text).IsRefused(), c.refused) << c.text;
  }
  // Append checks the added piece alone, before joining: "../../x" has a ".." part, so the path is
  // refused whatever folder it already names.
  Path appended("saves");
  appended.Append("../../x");
  EXPECT_TRUE(appended.IsRefused());
}

TEST(PathTest, RefusesTextCutAtTheLimit) {
  const std::string longest(Path::kMaxLength, 'a');
  EXPECT_FALSE(Path(longest.c_str()).IsRefused());
  const std::string tooLong(Path::kMaxLength + 1, 'a');
  EXPECT_TRUE(Path(tooLong.c_str()).IsRefused());
  // 253 characters are in place; the separator and "bc" would make 253 + 1 + 2 = 256, one over the
  // limit. The flag is set, yet the joined text is still filled up to 255.
  Path nearlyFull(longest.substr(2).c_str());
  nearlyFull.Append("bc");  // "/" plus two characters do not fit
  EXPECT_TRUE(nearlyFull.IsRefused());
  EXPECT_EQ(nearlyFull.GetLength(), Path::kMaxLength);
}

TEST(PathTest, EqualityFollowsTheNameHash) {
  EXPECT_TRUE(Path("Sounds") == Path("sounds"));
  EXPECT_FALSE(Path("Sounds") != Path("sounds"));
  EXPECT_TRUE(Path("a\\b") == Path("A/B"));
  EXPECT_TRUE(Path("a") != Path("b"));
  // Ordering compares hashes and is not alphabetical, so the expected value is computed from
  // HashName.
  EXPECT_EQ(Path("a") < Path("b"), HashName("a") < HashName("b"));
}

TEST(PathTest, AppendPrefixAndExtension) {
  Path empty;
  empty.Append("X");
  EXPECT_STREQ(empty.GetText(), "x");
  Path a("a");
  a.Append("\\X\\");
  EXPECT_STREQ(a.GetText(), "a/x");

  EXPECT_TRUE(Path("ui").IsPrefixOf(Path("ui/font.png")));
  EXPECT_TRUE(Path("ui").IsPrefixOf(Path("uix")));  // characters only, no '/' boundary
  EXPECT_FALSE(Path("ui").IsPrefixOf(Path("ui")));
  EXPECT_TRUE(Path("").IsPrefixOf(Path("a")));

  struct Case {
    const char* text;
    const char* extension;  // null = none
  };
  // The scan starts at the second last character, so "ends." never sees its final dot, while ".x"
  // finds the one at index 0.
  const Case cases[] = {{"file.png", "png"}, {"a.b/c.TXT", "txt"}, {"noext", nullptr}, {"ends.", nullptr},
                        {"", nullptr},       {".x", "x"}};
  for (const Case& c : cases) {
    // The path needs a name of its own: GetExtension returns a pointer into its text, which would
    // dangle once a temporary is destroyed.
    const Path path(c.text);
    const char* got = path.GetExtension();
    if (c.extension == nullptr) {
      EXPECT_EQ(got, nullptr) << c.text;
    } else {
      ASSERT_NE(got, nullptr) << c.text;
      EXPECT_STREQ(got, c.extension) << c.text;
    }
  }
}

TEST(PathTest, UserFolderRootIsKeptVerbatim) {
  const std::string root = GetBaseFolderRoot(Path::kUserFolder);
  ASSERT_EQ(root, TestUserFolder());  // mixed case, leading '/'
  EXPECT_STREQ(GetBaseFolderRoot(Path::kNoBase), "");
  EXPECT_STREQ(GetBaseFolderRoot(7), "");

  const Path save("SaveGame.001", Path::kUserFolder, 0);
  const Path absolute(save, true);
  EXPECT_TRUE(absolute.IsRooted());
  EXPECT_EQ(std::string(absolute.GetText()), root + "/savegame.001");
  EXPECT_FALSE(absolute.IsRefused());

  Path folder(Path::kUserFolder, 0);
  folder.SetToBaseFolder();
  EXPECT_EQ(std::string(folder.GetText()), root);
  folder.Append("Settings.ini");
  EXPECT_EQ(std::string(folder.GetText()), root + "/settings.ini");

  // The save storage hands over the full per-user name, rooted.
  const std::string full = root + "/Global.gsv";
  const Path rooted(full.c_str(), Path::kUserFolder, 1);
  EXPECT_EQ(std::string(rooted.GetText()), root + "/global.gsv");
  EXPECT_FALSE(rooted.IsRefused());
  // An already rooted path is copied as it stands, so the root is not put in front a second time.
  EXPECT_EQ(std::string(Path(rooted, true).GetText()), root + "/global.gsv");
  EXPECT_EQ(std::string(Path(rooted).GetText()), root + "/global.gsv");

  // User files stay inside the user folder.
  EXPECT_TRUE(Path("/etc/passwd", Path::kUserFolder, 1).IsRefused());
  // The root matches and is stripped, leaving "/../escape"; its leading separator is dropped and
  // the ".." part then refuses it.
  EXPECT_TRUE(Path((root + "/../escape").c_str(), Path::kUserFolder, 1).IsRefused());
  EXPECT_TRUE(Path((root + "x/file").c_str(), Path::kUserFolder, 1).IsRefused());  // a sibling folder
  EXPECT_TRUE(Path(Path("../x", Path::kUserFolder, 0), true).IsRefused());
}

TEST(PathTest, WideCopyFollowsTheText) {
  // Four UTF-8 bytes become three UTF-16 units: C3 A9 turns into 00E9.
  Path path("Ab\xC3\xA9");  // "Abé"
  const char16_t expected[] = u"ab\u00E9";
  EXPECT_EQ(std::u16string(path.WideText()), std::u16string(expected));
  path.Clear();
  EXPECT_EQ(path.WideText()[0], u'\0');
  EXPECT_EQ(path.GetLength(), 0);
}

}  // namespace
}  // namespace qon

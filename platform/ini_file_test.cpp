/*
 * Checks the INI document on text held in memory, by lookups and by comparing the serialized
 * result, and on real files saved and loaded in a temporary folder made for each IniFileTest test.
 * Tables of cases drive much of it, with the input streamed into the failure message to tell which
 * case broke. The write fault is set outside the document, so it has to be cleared before later
 * saves.
 */
#include "platform/ini_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/atomic_file.h"

namespace platform {
namespace {

IniDocument Parsed(const std::string& text) {
  IniDocument document;
  document.Parse(text.data(), text.size());
  return document;
}

struct LookupCase {
  const char* text;
  const char* section;
  const char* key;
  const char* expected;  // null: not found
};

TEST(IniDocumentTest, FindsValuesByNameWithoutRegardToCase) {
  // A width under another heading, or ahead of the first one, must not be found. Where "[display"
  // is left unclosed, that line is no section, so width has none to belong to.
  const LookupCase cases[] = {
      {"[display]\nwindow_x=12\n", "display", "window_x", "12"},
      {"[Display]\nWINDOW_X = 12 \n", "DISPLAY", "window_x", "12"},
      {"\t[ display ]\r\n  window_x\t=\t-7\r\n", "display", "window_x", "-7"},
      {"\xEF\xBB\xBF[display]\nwidth=1\n", "display", "width", "1"},
      {"[display]\nwidth=1\nwidth=2\n", "display", "width", "1"},
      {"[display]\nwidth=\n", "display", "width", ""},
      {"[display]\nwidth=a=b\n", "display", "width", "a=b"},
      {"[other]\nwidth=1\n[display]\nheight=2\n", "display", "width", nullptr},
      {"width=1\n[display]\n", "display", "width", nullptr},
      {"[display]\n;width=1\n#width=1\n=3\n", "display", "width", nullptr},
      {"[display\nwidth=1\n", "display", "width", nullptr},
      {"[display]\nwidth=1", "display", "width", "1"},
      {"", "display", "width", nullptr},
  };
  for (const LookupCase& c : cases) {
    const IniDocument document = Parsed(c.text);
    const char* found = document.Find(c.section, c.key);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.text;
    } else {
      ASSERT_NE(found, nullptr) << c.text;
      EXPECT_STREQ(found, c.expected) << c.text;
    }
  }
}

TEST(IniDocumentTest, AZeroByteInsideALineStaysInsideThatLine) {
  // The count is given because a plain C string would end at the zero byte: 10 bytes for the
  // heading, 13 for the width line with its zero, 9 for the height line.
  const std::string text("[display]\nwidth=1\0junk\nheight=2\n", 32);
  const IniDocument document = Parsed(text);
  ASSERT_NE(document.Find("display", "height"), nullptr);
  EXPECT_STREQ(document.Find("display", "height"), "2");
  EXPECT_EQ(document.Serialize(), text);
}

struct SetCase {
  const char* before;
  const char* after;
};

TEST(IniDocumentTest, WritingChangesOnlyTheValuesLine) {
  // Each case sets window_x in display to 640. A replaced line takes the spelling given to Set and
  // loses any carriage return it had.
  const SetCase cases[] = {
      // Replaced in place, every other line kept.
      {"; settings\n[Display]\nWindow_X=1\nother=keep me\n\n[audio]\nvolume=3\n",
       "; settings\n[Display]\nwindow_x=640\nother=keep me\n\n[audio]\nvolume=3\n"},
      // Added after the section's last key, ahead of the blank line.
      {"[display]\nwidth=1\n\n[audio]\nvolume=3\n", "[display]\nwidth=1\nwindow_x=640\n\n[audio]\nvolume=3\n"},
      // A new section at the end; the other lines keep their Windows line ends.
      {"[audio]\r\nvolume=3\r\n", "[audio]\r\nvolume=3\r\n[display]\nwindow_x=640\n"},
      {"[display]\r\nwindow_x=1\r\n", "[display]\r\nwindow_x=640\n"},
      {"", "[display]\nwindow_x=640\n"},
  };
  for (const SetCase& c : cases) {
    IniDocument document = Parsed(c.before);
    ASSERT_TRUE(document.Set("display", "window_x", "640"));
    EXPECT_EQ(document.Serialize(), c.after) << c.before;
  }
}

TEST(IniDocumentTest, WritingWhatWasReadGivesTheSameText) {
  const char* const texts[] = {"a\r\r\nb", "\n\n", "[x]\r\n k = v \r\n;c\r", "no end", ""};
  for (const char* text : texts) {
    // The first pass may add a final line end ("no end" becomes "no end\n"), so the second result
    // is compared with the first, not with the source text.
    const std::string once = Parsed(text).Serialize();
    EXPECT_EQ(Parsed(once).Serialize(), once) << text;
  }
}

TEST(IniDocumentTest, RefusesWhatCannotBeReadBack) {
  IniDocument document = Parsed("[display]\nwidth=1\n");
  // Written as given, "a=b" with the value "1" would read back as the key "a" holding "b=1", and "
  // width" would lose its blank. The null is in the value column, which the failure message leaves
  // out.
  const char* const refused[][3] = {
      {"display", "width", "1\n[other]"}, {"display", "a=b", "1"},  {"disp]lay", "width", "1"},
      {"display", "", "1"},               {"", "width", "1"},       {"display", " width", "1"},
      {"display", ";width", "1"},         {"display\r", "width", "1"}, {"display", "width", nullptr},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(document.Set(r[0], r[1], r[2])) << r[0] << "/" << r[1];
  }
  EXPECT_EQ(document.Serialize(), "[display]\nwidth=1\n");
}

class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zem_ini_XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    // Also covers a test that an ASSERT ended before its own reset.
    SetAtomicWriteFaultForTesting(AtomicWriteStep::kNone);
    std::filesystem::remove_all(folder_);
  }
  std::string folder_;
};

TEST_F(IniFileTest, SavesAndLoadsAndRefusesWhatIsNotAFile) {
  const std::string path = folder_ + "/Settings.ini";
  IniDocument document;
  EXPECT_FALSE(document.Load(path.c_str()));
  ASSERT_TRUE(document.Set("display", "fullscreen", "0"));
  ASSERT_TRUE(document.Save(path.c_str()));
  IniDocument again;
  ASSERT_TRUE(again.Load(path.c_str()));
  ASSERT_NE(again.Find("DISPLAY", "FULLSCREEN"), nullptr);
  EXPECT_STREQ(again.Find("display", "fullscreen"), "0");

  EXPECT_FALSE(again.Load(folder_.c_str())) << "a folder";
  // The earlier load left two lines here, so 0 shows that a failed load empties the document.
  EXPECT_EQ(again.GetLineCount(), 0u);
  const std::string big = folder_ + "/big.ini";
  // The comma expression creates an empty file, then yields its path. Growing it to one byte over
  // the limit makes size alone the reason for refusal.
  std::filesystem::resize_file((std::ofstream(big), big), IniDocument::kMaxFileBytes + 1);
  EXPECT_FALSE(again.Load(big.c_str())) << "too large";
}

TEST_F(IniFileTest, AFailedSaveKeepsTheOldFile) {
  const std::string path = folder_ + "/Settings.ini";
  IniDocument document;
  document.Set("display", "window_width", "800");
  ASSERT_TRUE(document.Save(path.c_str()));
  document.Set("display", "window_width", "1024");
  SetAtomicWriteFaultForTesting(AtomicWriteStep::kWrite);
  EXPECT_FALSE(document.Save(path.c_str()));
  SetAtomicWriteFaultForTesting(AtomicWriteStep::kNone);
  // A fresh document shows what is on disk, as the first one still holds 1024 in memory.
  IniDocument read;
  ASSERT_TRUE(read.Load(path.c_str()));
  EXPECT_STREQ(read.Find("display", "window_width"), "800");
}

}  // namespace
}  // namespace platform

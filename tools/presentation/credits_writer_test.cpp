// The credits source: options and names read into the record, and the lines
// the parser refuses, each naming its line.
#include "tools/presentation/credits_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using presentation_tools::CreditsSource;
using presentation_tools::ParseCreditsSource;

// Most values here differ from the struct defaults, so a match shows that the option was read:
// align=top must give 0 where an untouched section holds 1, and next=0.5 replaces -1.
TEST(CreditsSource, ReadsStatementsAndOptions) {
  CreditsSource credits;
  std::string error;
  // A failed parse stops the test here, because the checks below index into the lists it fills.
  ASSERT_TRUE(ParseCreditsSource(
      "# comment\nfont 2 30 1\ncolour 0x80ff0000\ncolour ffffffff\nimage MainMenu\n"
      "section align=top delay=1.5 hold=2 next=0.5 scroll=1 fadein=cut:0.25 fadeout=linear:3\n"
      "line \"Two words\" font=1 colour=1 align=right top=4 bottom=-2\n"
      "pair - Right gap=12 leftfont=3 leftcolour=2 leftv=bottom rightv=centre\n"
      "picture 0 logo width=10 height=20 kind=7\n",
      &credits, &error))
      << error;
  ASSERT_EQ(credits.fonts.size(), 1u);
  EXPECT_EQ(credits.fonts[0].face, 2u);
  EXPECT_EQ(credits.fonts[0].style, 1u);
  // The 0x prefix is optional and both spellings are read as hex. Order matters, as entries name
  // colours by index.
  EXPECT_EQ(credits.colours, (std::vector<uint32_t>{0x80FF0000u, 0xFFFFFFFFu}));
  EXPECT_EQ(credits.images, (std::vector<std::string>{"MainMenu"}));
  ASSERT_EQ(credits.sections.size(), 1u);
  const presentation_tools::CreditsSectionSource& s = credits.sections[0];
  EXPECT_EQ(s.verticalAlign, 0u);
  EXPECT_FLOAT_EQ(s.startDelay, 1.5f);
  EXPECT_FLOAT_EQ(s.nextTime, 0.5f);
  EXPECT_EQ(s.scrolling, 1u);
  EXPECT_EQ(s.fadeInMode, 0u);
  EXPECT_FLOAT_EQ(s.fadeInTime, 0.25f);
  EXPECT_EQ(s.fadeOutMode, 1u);
  ASSERT_EQ(s.entries.size(), 3u);
  // The quotes keep the blank inside one word and are not stored.
  EXPECT_EQ(s.entries[0].line, "Two words");
  EXPECT_EQ(s.entries[0].align, 2u);
  EXPECT_FLOAT_EQ(s.entries[0].bottomMargin, -2.0f);
  // A lone "-" clears the flag instead of being stored as text.
  EXPECT_FALSE(s.entries[1].hasLeft);
  EXPECT_TRUE(s.entries[1].hasRight);
  EXPECT_EQ(s.entries[1].leftVerticalAlign, 2u);
  EXPECT_EQ(s.entries[1].rightVerticalAlign, 1u);
  // kind=7 replaces only the stored kind number; the sprite and size are still read as a
  // picture's.
  EXPECT_EQ(s.entries[2].kind, 7u);
  EXPECT_EQ(s.entries[2].sprite, "logo");
  EXPECT_EQ(s.entries[2].height, 20);
}

TEST(CreditsSource, RefusesWhatItCannotRead) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"line A\n", "line 1: line before any section"},
      {"section\nfont 1 2\n", "line 2: expected font"},
      {"colour red\n", "line 1: expected colour"},
      {"image\n", "line 1: expected image"},
      {"section align=middle\n", "line 1: bad section option align=middle"},
      {"section fadein=linear\n", "line 1: bad section option"},
      {"section hold\n", "line 1: bad section option hold"},
      {"section\npair A\n", "line 2: expected pair"},
      {"section\npicture x logo\n", "line 2: expected picture"},
      {"section\nline A size=3\n", "line 2: bad line option size=3"},
      {"section\nline \"open\n", "line 2"},
      {"sections\n", "line 1: unknown statement sections"},
  };
  for (const auto& c : cases) {
    // All cases share the same checks, so the trace tells which source failed.
    SCOPED_TRACE(c.source);
    CreditsSource credits;
    std::string error;
    EXPECT_FALSE(ParseCreditsSource(c.source, &credits, &error));
    // A substring is enough, so a message may say more than the table holds.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace

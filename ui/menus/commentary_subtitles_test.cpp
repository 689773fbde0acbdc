// The commentary's subtitle pages with the test font: every printable byte and
// the space advance 10, so a wrap width of 100 holds two four-letter words a
// line and one of 110 four two-letter words. Lines exclude the blanks they
// break at, so the characters counted per line leave those blanks out.
#include "ui/menus/commentary_subtitles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "twodee/text/sprite_font.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_test_world.h"

namespace {

using TwoDee::Testing::TestWorld;

class SubtitlePages : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.Ready());
    const std::vector<uint8_t> file = TwoDee::Testing::TestFontFile();
    font_.reset(TwoDee::Text::SpriteFont::Create(TestWorld::Texture(80, 40, Renderer::kFormatR8), file.data(),
                                                 file.size()));
    ASSERT_NE(font_, nullptr);
  }
  std::string Fit(const char* text, float progress, float wrap) const {
    TwoDee::Text::TextLayout layout;
    layout.wrapWidth = wrap;
    return UI::FitSubtitle(text, progress, *font_, layout);
  }

  TestWorld world_;
  std::unique_ptr<TwoDee::Text::SpriteFont> font_;
};

// The page follows the characters spoken: the text's length times the
// progress against the running count of each line's characters.
TEST_F(SubtitlePages, PagesOfTwoLinesFollowThePlayback) {
  // Five lines of nine characters (sums 9, 18, 27, 36, 45), 49 in all.
  const char* five = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj";
  // Four lines (sums 9, 18, 27, 36), 39 in all.
  const char* four = "aaaa bbbb cccc dddd eeee ffff gggg hhhh";
  const struct {
    const char* text;
    float progress;
    const char* page;
  } cases[] = {
      {five, 0.0f, "aaaa bbbb cccc dddd"},
      {five, 0.36f, "aaaa bbbb cccc dddd"},  // character 17
      {five, 0.37f, "eeee ffff gggg hhhh"},  // 18: the third line begins
      {five, 0.72f, "eeee ffff gggg hhhh"},  // 35
      {five, 0.74f, "iiii jjjj"},            // 36: the last page, one line
      {five, 1.0f, "iiii jjjj"},
      {four, 0.45f, "aaaa bbbb cccc dddd"},  // 17
      {four, 0.47f, "eeee ffff gggg hhhh"},  // 18
      // Past the last line's count (the blanks between lines are counted in
      // the text's length only) the last page stays whole, never its last
      // line alone.
      {four, 0.95f, "eeee ffff gggg hhhh"},
      {four, 1.0f, "eeee ffff gggg hhhh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.progress));
    EXPECT_EQ(Fit(c.text, c.progress, 100.0f), c.page);
  }
}

TEST_F(SubtitlePages, ATextOfTwoLinesOrFewerShowsWhole) {
  for (const char* text : {"", "aaaa", "aaaa bbbb cccc dddd", "aaaa bbbb  cccc dddd "}) {
    for (float progress : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(Fit(text, progress, 100.0f), text) << text << " " << progress;
  }
  EXPECT_EQ(UI::FitSubtitle(nullptr, 0.5f, *font_, TwoDee::Text::TextLayout()), "");
}

// A last page of a lone word takes words from the page before, which keeps
// at least four; without enough words there nothing moves.
TEST_F(SubtitlePages, ALoneLastWordTakesWordsFromThePageBefore) {
  // Lines of four words: aa-dd, ee-hh, ii-ll, mm-pp, then qq alone. The page
  // before keeps five words (ii-ll and mm); nn-qq are wrapped again.
  const char* text = "aa bb cc dd ee ff gg hh ii jj kk ll mm nn oo pp qq";  // 50 characters
  const struct {
    float progress;
    const char* page;
  } cases[] = {
      {0.0f, "aa bb cc dd ee ff gg hh"},
      {0.5f, "ii jj kk ll mm "},  // sums 11, 22, 33, 36, 47: character 25
      {0.8f, "nn oo pp qq"},      // 40
      {1.0f, "nn oo pp qq"},
  };
  for (const auto& c : cases) EXPECT_EQ(Fit(text, c.progress, 110.0f), c.page) << c.progress;

  // Lines of two words: the page before holds four; keeping four leaves none to move.
  const char* tooFew = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii";
  EXPECT_EQ(Fit(tooFew, 1.0f, 100.0f), "iiii");
}

TEST(SubtitleWords, CountWordsAndSkipWord) {
  const struct {
    const char* text;
    int32_t words;
    const char* afterFirst;  // SkipWord from the first byte
  } cases[] = {
      {"", 0, ""},
      {"one", 1, ""},
      {"one two", 2, "two"},
      {"  lead", 1, "lead"},  // from a blank: no word to pass, only the blanks
      {"a \t b", 2, "b"},
      {"caf\xC3\xA9 au", 2, "au"},  // bytes above 127 are part of a word
  };
  for (const auto& c : cases) {
    const std::string text = c.text;
    EXPECT_EQ(UI::CountWords(text.c_str(), text.c_str() + text.size()), c.words) << c.text;
    EXPECT_STREQ(UI::SkipWord(text.c_str()), c.afterFirst) << c.text;
  }
  const std::string text = "one two three";
  EXPECT_EQ(UI::CountWords(text.c_str(), text.c_str() + 5), 2) << "a word counts when it starts before the end";
}

}  // namespace

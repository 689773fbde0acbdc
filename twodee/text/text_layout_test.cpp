// Line wrapping and laid-out drawing with the test font: every printable
// byte and the blanks advance 10 (the space, tab and byte 200 included), so
// widths can be read off the text; lines are 20 high.
#include "twodee/text/text_layout.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_test_world.h"

namespace TwoDee::Text {
namespace {

using Testing::TestWorld;

// Offsets stand in for LineRecord's pointers, so an expected line can be written as plain numbers.
// The float is compared exactly, which works because the test widths are whole multiples of 10.
struct Line {
  size_t begin, end;  // offsets into the text
  float leftover;
  bool operator==(const Line& o) const { return begin == o.begin && end == o.end && leftover == o.leftover; }
};

// Lets gtest print both lists of lines in a readable form when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << "[" << line.begin << ", " << line.end << ") leftover " << line.leftover;
}

// The members are destroyed in reverse order, so the buffer and the font go before the world that
// supplied the font's texture. Keep world_ declared first.
class TextLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference font_
    // without a check of their own.
    ASSERT_TRUE(world_.Ready());
    const std::vector<uint8_t> file = Testing::TestFontFile();
    font_.reset(SpriteFont::Create(TestWorld::Texture(80, 40, Renderer::kFormatR8), file.data(), file.size()));
    ASSERT_NE(font_, nullptr);
  }

  // Tops of the drawn quads, in draw order.
  std::vector<float> Tops() const {
    std::vector<float> tops;
    for (uint32_t i = 0; i < buffer_.GetCount(); ++i) tops.push_back(buffer_.GetRecord(i).corners[kTopLeft].y);
    return tops;
  }
  // Left edges of the drawn quads, in draw order. With the shadow on, each line adds its shadow
  // quads before its text quads, so tests that compare whole lists switch the shadow off.
  std::vector<float> Lefts() const {
    std::vector<float> lefts;
    for (uint32_t i = 0; i < buffer_.GetCount(); ++i) lefts.push_back(buffer_.GetRecord(i).corners[kTopLeft].x);
    return lefts;
  }

  TestWorld world_;
  std::unique_ptr<SpriteFont> font_;
  SpriteBuffer buffer_{256, 0, false, false};
};

// Each row gives offsets and leftover per line. In "ab cd" at width 30, "ab" leaves 10; the gap of
// 10 plus 20 for "cd" does not fit, so the line ends as [0, 2) and "cd" starts the next at 3,
// again leaving 10. In "abcdef" at the same width nothing is ever taken: the empty line keeps its
// initial leftover of 0, and a word of 60 against 30 stops the layout.
TEST_F(TextLayoutTest, WrapLinesBreaksAtBlanksAndLineFeeds) {
  const struct {
    const char* what;
    std::string text;
    float wrap;
    std::vector<Line> lines;
    bool tooWide;
  } cases[] = {
      {"one line", "ab cd", 100, {{0, 5, 50}}, false},
      {"the second word does not fit", "ab cd", 30, {{0, 2, 10}, {3, 5, 10}}, false},
      {"an opening line feed gives an empty first line", "\nab", 100, {{0, 0, 100}, {1, 3, 80}}, false},
      {"two line feeds give an empty line between", "ab\n\ncd", 100, {{0, 2, 80}, {3, 3, 100}, {4, 6, 80}}, false},
      {"blanks before a line feed are in no line", "ab   \ncd", 100, {{0, 2, 80}, {6, 8, 80}}, false},
      {"blanks that open the text belong to the first word", "  ab cd", 100, {{0, 7, 30}}, false},
      {"blanks where a line breaks are in no line", "ab  cd", 40, {{0, 2, 20}, {4, 6, 20}}, false},
      {"a too-wide first word leaves an empty line", "abcdef", 30, {{0, 0, 0}}, true},
      {"a too-wide later word keeps the lines before", "ab abcdef", 40, {{0, 2, 20}}, true},
      {"133 counts as a blank before a line feed", "ab  \x85\ncd", 100, {{0, 2, 80}, {6, 8, 80}}, false},
      {"151 too", "ab \x97\ncd", 100, {{0, 2, 80}, {5, 7, 80}}, false},
      {"a word ends only at a blank", "ab\x97\ncd", 100, {{0, 3, 70}, {4, 6, 80}}, false},
      {"but 133 elsewhere is part of a word", "ab\x85 cd", 100, {{0, 6, 40}}, false},
      {"a wrap width of 0 gives one empty line", "ab", 0, {{0, 0, 0}}, true},
      {"an empty text gives nothing", "", 100, {}, false},
      {"a tab is a blank", "a\tb c", 30, {{0, 3, 0}, {4, 5, 20}}, false},
      {"bytes above 127 are not blanks", "a\xC8" "b c", 30, {{0, 3, 0}, {4, 5, 20}}, false},
      {"a word that exactly fills the line fits", "abc", 30, {{0, 3, 0}}, false},
      // The end of the text is a word of its own: the blanks before it are its
      // gap and are taken when they fit.
      {"blanks that end the text", "ab  ", 100, {{0, 4, 60}}, false},
  };
  for (const auto& c : cases) {
    TextLayout layout;
    layout.wrapWidth = c.wrap;
    // Made anew for each case, because WrapLines appends; the index check below relies on
    // numbering and array position both starting at 0.
    qon::Array<LineRecord> lines;
    EXPECT_EQ(WrapLines(lines, c.text.c_str(), *font_, layout), c.tooWide) << c.what;
    std::vector<Line> got;
    for (const LineRecord& line : lines) {
      // The records point into c.text, so subtracting the same c_str() pointer gives offsets. The
      // string must not change between the layout and this step.
      got.push_back({static_cast<size_t>(line.begin - c.text.c_str()), static_cast<size_t>(line.end - c.text.c_str()),
                     line.leftover});
      EXPECT_EQ(line.index, got.size() - 1) << c.what;
    }
    EXPECT_EQ(got, c.lines) << c.what;
  }
}

TEST_F(TextLayoutTest, WrapLinesScalesWidthsAndStartsAtPositionPlusOffset) {
  TextLayout layout;
  layout.wrapWidth = 50;
  layout.scale = {2, 1};
  layout.position = {5, 7};
  layout.offset = {100, 200};
  qon::Array<LineRecord> lines;
  EXPECT_FALSE(WrapLines(lines, "ab cd", *font_, layout));
  // At scale 2, "ab" takes 40 of the 50 and leaves 10, while "cd" needs 20 for its gap and 40 for
  // itself, so it moves to a second line.
  ASSERT_EQ(lines.Count(), 2u) << "20-wide words are 40 wide at scale 2";
  EXPECT_EQ(lines[0].leftover, 10.0f);
  EXPECT_EQ(lines[1].x, 105.0f);
  EXPECT_EQ(lines[1].y, 207.0f) << "every line carries the block origin";
  layout.wrapWidth = std::numeric_limits<float>::quiet_NaN();
  // WrapLines does not empty the array, so without this the two earlier lines would be counted
  // below.
  lines.Clear();
  // Comparisons with NaN are false, so "ab" does not fit and an empty line is emitted; the width
  // check after it then ends the layout.
  EXPECT_TRUE(WrapLines(lines, "ab cd", *font_, layout)) << "a width that is not a number stops at once";
  EXPECT_EQ(lines.Count(), 1u);
}

TEST_F(TextLayoutTest, CentringShiftsEachLineByHalfItsOwnLeftover) {
  TextLayout layout;
  layout.wrapWidth = 50;
  layout.hAlign = kAlignCentre;
  layout.shadow = false;
  // "ab" leaves 30 of the 50. "abcd" needs a gap of 10 plus 40, which is more than 30, so it gets
  // its own line and leaves 10. Centring moves the lines by 15 and 5, end alignment by 30 and 10.
  DrawLayout(&buffer_, "ab abcd", *font_, layout);
  EXPECT_EQ(Lefts(), (std::vector<float>{15, 25, 5, 15, 25, 35}));  // leftovers 30 and 10
  // Drawing appends to the buffer, so the centred quads must go before the second layout is
  // compared.
  buffer_.Clear();
  layout.hAlign = kAlignEnd;
  DrawLayout(&buffer_, "ab abcd", *font_, layout);
  EXPECT_EQ(Lefts(), (std::vector<float>{30, 40, 10, 20, 30, 40}));
}

// Each line holds one glyph, so there is one top per line. Without spacing the block is 20 + 20 =
// 40 high: a box of 100 adds (100 - 40) / 2 = 30, and middle alignment subtracts 20. With a
// spacing of 4 it is 44 high, so bottom alignment starts at 100 - 44 = 56 and the second line
// follows 24 lower, at 80.
TEST_F(TextLayoutTest, TheBlockIsPlacedByBoxHeightVerticalAlignmentAndLineSpacing) {
  const struct {
    const char* what;
    float boxHeight;
    uint32_t vAlign;
    float lineSpacing;
    std::vector<float> tops;  // of the two lines' glyphs
  } cases[] = {
      {"top", 0, kAlignTop, 0, {100, 120}},
      {"line spacing", 0, kAlignTop, 4, {100, 124}},
      {"centred in a box of 100: 30 below the position", 100, kAlignTop, 0, {130, 150}},
      {"middle: half the block above", 0, kAlignMiddle, 0, {80, 100}},
      {"bottom: the whole block above", 0, kAlignBottom, 4, {56, 80}},
  };
  for (const auto& c : cases) {
    TextLayout layout;
    layout.position = {0, 100};
    layout.wrapWidth = 100;
    layout.boxHeight = c.boxHeight;
    layout.vAlign = c.vAlign;
    layout.lineSpacing = c.lineSpacing;
    layout.shadow = false;
    buffer_.Clear();
    DrawLayout(&buffer_, "a\nb", *font_, layout);
    EXPECT_EQ(Tops(), c.tops) << c.what;
  }
}

TEST_F(TextLayoutTest, TheShadowIsDrawnFirstAtTheSameDepthAndSpansFollowTheLineNumber) {
  TextLayout layout;
  layout.position = {10, 10};
  layout.wrapWidth = 100;
  layout.depth = 0.25f;
  layout.shadowOffset = {2, 3};
  layout.shadowColour = {0, 0, 0, 0.5f};
  layout.spans.PushBack({qon::Colour(1, 0, 0, 1), 1, 0});  // line 1 on: red
  DrawLayout(&buffer_, "a\nb", *font_, layout);
  ASSERT_EQ(buffer_.GetCount(), 4u);
  const SpriteRecord& shadow = buffer_.GetRecord(0);
  const SpriteRecord& text = buffer_.GetRecord(1);
  EXPECT_EQ(shadow.corners[kTopLeft].x, 12.0f);
  EXPECT_EQ(shadow.corners[kTopLeft].y, 13.0f);
  EXPECT_EQ(shadow.colours[0].a, 0.5f);
  EXPECT_EQ(text.corners[kTopLeft].x, 10.0f);
  EXPECT_EQ(shadow.depth, text.depth);
  EXPECT_EQ(text.depth, 0.25f);
  EXPECT_EQ(text.colours[0].g, 1.0f) << "line 0 keeps the layout's colour";
  // The shadow colour is black and the span is red, so a red value of 0 shows that the shadow pass
  // was given no spans.
  EXPECT_EQ(buffer_.GetRecord(2).colours[0].r, 0.0f) << "the shadow ignores the spans";
  EXPECT_EQ(buffer_.GetRecord(3).colours[0].g, 0.0f) << "line 1 is red";
}

TEST_F(TextLayoutTest, MeasureLayoutHeightAndDrawText) {
  TextLayout layout;
  layout.wrapWidth = 100;
  layout.scale = {1, 1.5f};
  layout.lineSpacing = 4;
  EXPECT_EQ(MeasureLayoutHeight("a\nb\nc", *font_, layout), 98.0f);  // (4 + 30) x 2 + 30
  // No lines must return early: the formula subtracts 1 from an unsigned count, which would wrap
  // round at 0.
  EXPECT_EQ(MeasureLayoutHeight("", *font_, layout), 0.0f);

  // DrawText is a default layout with the position as its offset.
  DrawText(&buffer_, "ab cd", *font_, {7, 9}, kAlignCentre, 30, qon::Colour(0, 1, 0, 1), 0.5f, false);
  // Wrapped at 30, each word has a line to itself and leaves 10, so centring adds 5 to the x of 7
  // and the second glyph follows 10 further on.
  EXPECT_EQ(Lefts(), (std::vector<float>{12, 22, 12, 22}));
  EXPECT_EQ(Tops(), (std::vector<float>{9, 9, 29, 29}));
  EXPECT_EQ(buffer_.GetRecord(0).colours[0].r, 0.0f);
  const TextLayout copy = layout;
  EXPECT_EQ(copy.spans.Count(), layout.spans.Count());
}

}  // namespace
}  // namespace TwoDee::Text

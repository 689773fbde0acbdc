// Sprite fonts on the recording GL layer: measuring, the quads DrawRun adds
// (rounding, line feeds, substitutions, flips, colour spans), and the loader
// with its glyph sheet through the resource manager.
#include "twodee/text/sprite_font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/ftx_file.h"
#include "twodee/sprite_buffer.h"
#include "twodee/surface_sheet.h"
#include "twodee/text/font_format.h"
#include "twodee/text/test_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/twodee_test_world.h"

namespace TwoDee::Text {
namespace {

using Testing::TestWorld;

// Gives each test the small test font over a blank sheet, and a sprite buffer whose records can be
// read back. world_ is declared first and so destroyed last, after the buffer, the font and the
// sheet handle.
class SpriteFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.Ready());
    // The sheet's size matters although its pixels do not: texture coordinates are pixel edges
    // divided by 80 and 40.
    sheet_ = TestWorld::Texture(Testing::kTestSheetWidth, Testing::kTestSheetHeight, Renderer::kFormatR8);
    const std::vector<uint8_t> file = Testing::TestFontFile();
    font_.reset(SpriteFont::Create(sheet_, file.data(), file.size()));
    ASSERT_NE(font_, nullptr);
  }

  // Draws and returns the buffer's records' (left, top, right, bottom).
  std::vector<std::vector<float>> Quads(const std::string& text, qon::Vector2 position, qon::Vector2 scale = {1, 1},
                                        uint32_t flips = 0) {
    // The buffer is shared by calls within a test, so old records have to go before the new ones
    // are counted.
    buffer_.Clear();
    font_->DrawRun(&buffer_, text.data(), static_cast<uint32_t>(text.size()), position, scale, 0, white_, flips,
                   nullptr, 0);
    std::vector<std::vector<float>> quads;
    for (uint32_t i = 0; i < buffer_.GetCount(); ++i) {
      const SpriteRecord& r = buffer_.GetRecord(i);
      // DrawRun passes plain left, top, right and bottom edges, so two opposite corners describe
      // the whole quad.
      quads.push_back({r.corners[kTopLeft].x, r.corners[kTopLeft].y, r.corners[kBottomRight].x,
                       r.corners[kBottomRight].y});
    }
    return quads;
  }

  TestWorld world_;
  qon::ResourceHandle sheet_;
  std::unique_ptr<SpriteFont> font_;
  SpriteBuffer buffer_{64, 0, false, false};
  const qon::Colour white_{1, 1, 1, 1};
};

TEST_F(SpriteFontTest, TheFontTakesItsMetricsAndGlyphRectanglesFromTheFile) {
  EXPECT_EQ(font_->GetGlyphCount(), 4u);
  // The highest code in the test font is 126, so the table has 127 entries.
  EXPECT_EQ(font_->GetCharCount(), 127u);
  EXPECT_EQ(font_->GetLineHeight(), 20.0f);
  EXPECT_EQ(font_->GetMetrics(3).width, 6.0f);
  EXPECT_EQ(font_->GetMetrics(3).advance, 7.0f);
  const TextureRect& quote = font_->GetSheet()->GetFrame(3);
  // Glyph 3 covers x 60 to 70 and y 0 to 20 of the 80 x 40 sheet.
  EXPECT_FLOAT_EQ(quote.u0, 60.0f / 80.0f);
  EXPECT_FLOAT_EQ(quote.v1, 20.0f / 40.0f);
  EXPECT_EQ(font_->GetGlyphIndex(1), font_->GetGlyphIndex(' ')) << "code 1 draws as a space";
  EXPECT_EQ(font_->GetGlyphIndex(200), 0u) << "codes past the table use glyph 0";
  // The table sends 'x' to glyph 99 while the font has 4, so the lookup succeeds and the usability
  // test is what rejects it.
  EXPECT_FALSE(font_->IsUsable(font_->GetGlyphIndex('x')));
}

TEST_F(SpriteFontTest, MeasureRunSumsAdvancesPerLine) {
  const struct {
    const char* text;
    float width, height;
  } cases[] = {
      {"", 0, 20},
      {"ab\ncde", 30, 40},   // the wider line, two lines
      {"abcd\ne", 40, 40},
      {"a\n\n", 10, 60},
      {"a\"b", 27, 20},      // '"' advances 7
      {"axa", 20, 20},       // 'x' has no usable glyph: no advance
      {"a`", 20, 20},        // measured as itself: '`' uses the letter glyph
  };
  // Letters advance 10, so "ab" and "cde" measure 20 and 30 and the wider one counts. The two line
  // feeds of "a\n\n" make three lines, 3 x 20 = 60 high. The backtick measures 10 as a letter,
  // though DrawRun would advance 7 for it.
  for (const auto& c : cases) {
    const qon::Vector2 size = font_->MeasureString(c.text);
    EXPECT_EQ(size.x, c.width) << c.text;
    EXPECT_EQ(size.y, c.height) << c.text;
  }
  // The first two bytes are "ab"; the line feed and the wider second line lie past the length.
  EXPECT_EQ(font_->MeasureRun("ab\ncde", 2).x, 20.0f) << "only the given length";
}

TEST_F(SpriteFontTest, DrawRunRoundsThePenAndTheLineTop) {
  const struct {
    const char* what;
    std::string text;
    qon::Vector2 position, scale;
    std::vector<std::vector<float>> quads;
  } cases[] = {
      {"y -2.5 rounds away from zero", "a", {0, -2.5f}, {1, 1}, {{0, -3, 8, 17}}},
      {"y 2.5 rounds away from zero", "a", {0, 2.5f}, {1, 1}, {{0, 3, 8, 23}}},
      {"y 2.4 rounds down", "a", {0, 2.4f}, {1, 1}, {{0, 2, 8, 22}}},
      {"x truncates toward zero", "aa", {10.7f, 0}, {1, 1}, {{10, 0, 18, 20}, {20, 0, 28, 20}}},
      {"negative x truncates toward zero", "a", {-3.7f, 0}, {1, 1}, {{-3, 0, 6, 20}}},  // (-2.5 truncated) + 8
      // right = (pen + 0.5 truncated) + width x scale.x; pen moves by advance x scale.x.
      {"scaled", "aa", {10, 0}, {1.5f, 2}, {{10, 0, 22, 40}, {25, 0, 37, 40}}},
      {"a fractional pen rounds the right edge", "aa", {0, 0}, {0.75f, 1}, {{0, 0, 6, 20}, {7.5f, 0, 14, 20}}},
      // A line feed goes back to position.x as given and down to (bottom + 0.5) truncated.
      {"line feed", "a\na", {10.7f, 0.6f}, {1, 1.25f}, {{10, 1, 18, 26}, {10.7f, 26, 19, 51}}},
      {"'x' is skipped without advancing", "axa", {0, 0}, {1, 1}, {{0, 0, 8, 20}, {10, 0, 18, 20}}},
      {"spaces and 160 advance and draw nothing", "a \xA0" "a", {0, 0}, {1, 1}, {{0, 0, 8, 20}, {30, 0, 38, 20}}},
  };
  // Comparing whole lists also checks the number of quads, so an extra one for a space or for 'x'
  // would fail. In the scaled case the pen goes from 10 to 10 + 10 x 1.5 = 25 and the right edges
  // are 10 + 12 = 22 and 25 + 12 = 37. For x -3.7 the pen is -3 and the right edge -2 + 8 = 6, so
  // that quad is 9 wide.
  for (const auto& c : cases) EXPECT_EQ(Quads(c.text, c.position, c.scale), c.quads) << c.what;
}

TEST_F(SpriteFontTest, BacktickDrawsTheQuoteGlyphAndCodeOneAdvancesLikeASpace) {
  Quads("`", {0, 0});
  ASSERT_EQ(buffer_.GetCount(), 1u);
  EXPECT_FLOAT_EQ(buffer_.GetRecord(0).u0, 60.0f / 80.0f) << "the '\"' glyph's frame";
  EXPECT_FLOAT_EQ(buffer_.GetRecord(0).corners[kBottomRight].x, 6) << "and its width";
  const auto withSpace = Quads(" a", {0, 0});
  const auto withOne = Quads(std::string("\x01") + "a", {0, 0});
  // DrawRun adds a sprite for code 1 but none for a real space, so the two lists may differ in
  // length. Only the final 'a' is compared, which shows that both advanced the pen alike.
  EXPECT_EQ(withOne.back(), withSpace.back());
}

TEST_F(SpriteFontTest, FlipFlagsSwapTheTextureCoordinates) {
  // The letters' frame: x 40 to 50 of 80 and y 0 to 20 of 40.
  const float u0 = 40.0f / 80.0f, u1 = 50.0f / 80.0f, v0 = 0.0f, v1 = 0.5f;
  const struct {
    uint32_t flags;
    float u0, v0, u1, v1;
  } cases[] = {
      {0, u0, v0, u1, v1},
      {kFlipVertical, u0, v1, u1, v0},
      {kFlipHorizontal, u1, v0, u0, v1},
      {kFlipVertical | kFlipHorizontal, u1, v1, u0, v0},
  };
  for (const auto& c : cases) {
    buffer_.Clear();
    font_->DrawString(&buffer_, "a", {0, 0}, 0, white_, c.flags);
    ASSERT_EQ(buffer_.GetCount(), 1u);
    const SpriteRecord& r = buffer_.GetRecord(0);
    EXPECT_FLOAT_EQ(r.u0, c.u0) << c.flags;
    EXPECT_FLOAT_EQ(r.v0, c.v0) << c.flags;
    EXPECT_FLOAT_EQ(r.u1, c.u1) << c.flags;
    EXPECT_FLOAT_EQ(r.v1, c.v1) << c.flags;
  }
}

TEST_F(SpriteFontTest, ColourSpansTakeOverFromTheirLineAndColumnAndTheLastOneWins) {
  const qon::Colour red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1);
  const struct {
    const char* what;
    std::vector<ColourSpan> spans;
    uint32_t key;
    std::vector<char> colours;  // per drawn glyph: w white, r red, g green, b blue
  } cases[] = {
      {"from column 3 of line 0", {{red, 0, 3}}, 0, {'w', 'w', 'w', 'r', 'r'}},
      {"a span of an earlier line covers every column", {{red, 0, 3}}, 1, {'r', 'r', 'r', 'r', 'r'}},
      {"a span of a later line does not apply", {{red, 2, 0}}, 1, {'w', 'w', 'w', 'w', 'w'}},
      {"the last started span in array order wins", {{red, 0, 1}, {green, 0, 2}, {blue, 0, 4}}, 0,
       {'w', 'r', 'g', 'g', 'b'}},
      {"order, not column, decides", {{green, 0, 2}, {red, 0, 1}}, 0, {'w', 'r', 'r', 'r', 'r'}},
  };
  // White has to be tested first, because red also has r equal to 1.
  const auto letter = [&](const qon::Colour& c) {
    if (c.r == 1 && c.g == 1) return 'w';
    return c.r == 1 ? 'r' : c.g == 1 ? 'g' : 'b';
  };
  for (const auto& c : cases) {
    qon::Array<ColourSpan> spans;
    // DrawRun searches the spans from the end of the array, so they must go in exactly in the
    // order the case lists them.
    for (const ColourSpan& span : c.spans) spans.PushBack(span);
    buffer_.Clear();
    // The five letters take one byte each and all have a usable glyph, so record i belongs to
    // column i. With spans at columns 1, 2 and 4, column 3 finds the one at 4 not started and
    // takes the one at 2, green.
    font_->DrawRun(&buffer_, "abcde", 5, {0, 0}, {1, 1}, 0, white_, 0, &spans, c.key);
    std::vector<char> got;
    for (uint32_t i = 0; i < buffer_.GetCount(); ++i) got.push_back(letter(buffer_.GetRecord(i).colours[0]));
    EXPECT_EQ(got, c.colours) << c.what;
  }
}

// The tables' texts are UTF-8, the credits' Latin-1: a font with the
// accented letters draws both. Glyph 4 is 'é' (0xE9), glyph 5 'Ã' (0xC3).
TEST_F(SpriteFontTest, Utf8SequencesDrawTheirLatin1GlyphAndOtherBytesDrawThemselves) {
  Assets::FontSpec spec = Testing::TestFontSpec();
  // Code 0xE9 stretches the table to 234 entries. The gaps between the mapped codes hold glyph 0,
  // which is why a lone 0xA9 draws the fallback.
  spec.glyphs.push_back({{0xE9}, 60, 20, 70, 40, 5, 6});
  spec.glyphs.push_back({{0xC3}, 20, 20, 30, 40, 7, 9});
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Assets::EncodeFont(spec, file, error)) << error;
  // Replaces the font made in SetUp and deletes it; the sheet is reused, with the new glyphs in
  // its lower half.
  font_.reset(SpriteFont::Create(sheet_, file.data(), file.size()));
  ASSERT_NE(font_, nullptr);
  // The left texture edge identifies the glyph. The quote glyph shares 60/80 and the space 20/80,
  // but no case draws a quote and spaces add no quad.
  const float e = 60.0f / 80.0f, a = 20.0f / 80.0f, letter = 40.0f / 80.0f, fallback = 0.0f;
  const struct {
    const char* what;
    std::string text;
    std::vector<float> u0s;  // the drawn glyphs' left texture edges
    float width;             // MeasureString
  } cases[] = {
      {"UTF-8 e acute", "\xC3\xA9", {e}, 6},
      {"Latin-1 e acute", "\xE9", {e}, 6},
      {"between letters", "a\xC3\xA9" "b", {letter, e, letter}, 26},
      {"a lead without its continuation is itself", "\xC3(", {a, letter}, 19},
      {"a lead cut by the end is itself", "a\xC3", {letter, a}, 19},
      {"the right single quote is an apostrophe", "\xE2\x80\x99", {letter}, 10},
      {"a character past Latin-1 is a space", "\xE2\x82\xAC" "a", {letter}, 20},
      {"a stray continuation byte is itself (no glyph: glyph 0)", "\xA9", {fallback}, 10},
      {"an overlong line feed is a space", "\xE0\x80\x8A" "a", {letter}, 20},
      {"a two-byte overlong letter is a space", "\xC1\xA1" "a", {letter}, 20},
  };
  for (const auto& c : cases) {
    buffer_.Clear();
    font_->DrawString(&buffer_, c.text.c_str(), {0, 0}, 0, white_);
    std::vector<float> u0s;
    for (uint32_t i = 0; i < buffer_.GetCount(); ++i) u0s.push_back(buffer_.GetRecord(i).u0);
    EXPECT_EQ(u0s, c.u0s) << c.what;
    // The width catches what the quads cannot. If the overlong line feed were taken as a real one,
    // the 'a' would still be drawn but the widest line would be 10, not 20.
    EXPECT_EQ(font_->MeasureString(c.text.c_str()).x, c.width) << c.what;
  }
  // A span's column counts bytes: the 'b' after the two bytes of 'é' starts at 3.
  qon::Array<ColourSpan> spans;
  spans.PushBack({qon::Colour(1, 0, 0, 1), 0, 3});
  buffer_.Clear();
  // The literal is split because 'b' is a hexadecimal digit and would otherwise be read as part of
  // the \xA9 escape.
  font_->DrawRun(&buffer_, "a\xC3\xA9" "b", 4, {0, 0}, {1, 1}, 0, white_, 0, &spans, 0);
  ASSERT_EQ(buffer_.GetCount(), 3u);
  EXPECT_EQ(buffer_.GetRecord(1).colours[0].g, 1.0f) << "the 'é' keeps white";
  // Counted in characters, 'b' would be at column 2, before the span starts, and would stay white.
  // Green tells the colours apart: 1 in white, 0 in red.
  EXPECT_EQ(buffer_.GetRecord(2).colours[0].g, 0.0f) << "the 'b' is red";
}

TEST_F(SpriteFontTest, DrawingIntoNoBufferDoesNothing) {
  font_->DrawRun(nullptr, "abc", 3, {0, 0}, {1, 1}, 0, white_, 0, nullptr, 0);
  font_->DrawString(&buffer_, "", {0, 0}, 0, white_);
  // Covers both calls above: the one without a buffer must not crash, and the empty string must
  // add nothing.
  EXPECT_EQ(buffer_.GetCount(), 0u);
  font_->DrawStringRange(&buffer_, "abc", 2, {0, 0}, 0, white_);
  // A length of 2 stops before the 'c', although the string goes on.
  EXPECT_EQ(buffer_.GetCount(), 2u);
}

// Font files and their FTX sheets written into the scratch folder and loaded
// by key through the resource manager.
class SpriteFontLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ready()); }

  // Writes a font under key and, unless withSheet is false, a white sheet beside it. A failed
  // ASSERT_TRUE returns from this helper only; the calling test goes on.
  void WriteFont(const std::string& key, const std::vector<uint8_t>& file, bool withSheet = true) {
    world_.WriteFile(key, file);
    if (!withSheet) return;
    std::vector<uint8_t> ftx;
    std::string error;
    // 80 x 40 matches the sheet size that the test font's rectangles are laid out for.
    ASSERT_TRUE(Assets::EncodeFtx(Assets::AssetImage::Solid(80, 40, 0xFFFFFFFF), 1, ftx, error)) << error;
    // Follows the loader's naming rule, up to and including the last '.'. Without a '.', npos + 1
    // wraps to 0 and the name would be just "ftx", so the key without an extension is written with
    // no sheet.
    world_.WriteFile(key.substr(0, key.rfind('.') + 1) + "ftx", ftx);
  }
  SpriteFont* Load(const std::string& key) {
    qon::ResourceHandle handle = GetFont(key.c_str());
    // The result is not checked here because some tests expect loading to fail; GetReadyFont then
    // returns null.
    world_.Manager().EnsureLoaded(handle);
    // The caller gets a bare pointer, so the handle is kept until the test ends.
    handles_.push_back(handle);
    return GetReadyFont(handle);
  }

  TestWorld world_;
  std::vector<qon::ResourceHandle> handles_;
};

TEST_F(SpriteFontLoadTest, AFontLoadsByKeyWithTheSheetNamedAfterIt) {
  WriteFont("fonts/body.font", Testing::TestFontFile());
  SpriteFont* font = Load("fonts/body.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetGlyphCount(), 4u);
  const auto* sheet = static_cast<Renderer::RNativeSurface*>(font->GetSheet()->GetSurface().GetIfReady());
  // GetIfReady may return null, so this check has to come before the format is read.
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetFormat(), static_cast<uint32_t>(Renderer::kFormatR8)) << "the FTX sheet";
  EXPECT_EQ(font->GetSheet()->GetSurface().GetEntry()->key.name.GetHash(),
            qon::String("fonts/body.ftx").GetHash());
  // Glyph 1 starts at pixel 20 of a sheet 80 wide.
  EXPECT_FLOAT_EQ(font->GetSheet()->GetFrame(1).u0, 20.0f / 80.0f) << "frames are divided by the sheet's size";
}

TEST_F(SpriteFontLoadTest, BrokenFontsAndSheetsLeaveTheFontNotReady) {
  std::vector<uint8_t> version4 = Testing::TestFontFile();
  qon::StoreLE32(version4.data(), 4);
  WriteFont("fonts/version4.font", version4);
  std::vector<uint8_t> cut = Testing::TestFontFile();
  // One byte less leaves the last 16-byte glyph record incomplete.
  cut.resize(cut.size() - 1);
  WriteFont("fonts/cut.font", cut);
  WriteFont("fonts/nosheet.font", Testing::TestFontFile(), false);
  WriteFont("fonts/badsheet.font", Testing::TestFontFile(), false);
  world_.WriteFile("fonts/badsheet.ftx", {'F', 'T', 'X', '1', 0, 0});
  WriteFont("fonts/noextension", Testing::TestFontFile(), false);
  // The keys fail at different steps of the loader: the missing file at opening, the one without a
  // '.' at naming the sheet, nosheet and badsheet at loading it, and version4 and cut, whose
  // sheets are good, at parsing.
  for (const char* key : {"fonts/version4.font", "fonts/cut.font", "fonts/nosheet.font", "fonts/badsheet.font",
                          "fonts/noextension", "fonts/missing.font"}) {
    EXPECT_EQ(Load(key), nullptr) << key;
  }
}

TEST_F(SpriteFontLoadTest, UnusualTablesLoadWithoutReachingPastThem) {
  // A last code of 65,535: 65,536 entries, not a count that wraps to none.
  Assets::FontSpec wide = Testing::TestFontSpec();
  // The count is the last code plus one, and 65536 does not fit in 16 bits.
  wide.glyphs[0].codes.push_back(65535);
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(Assets::EncodeFont(wide, bytes, error));
  WriteFont("fonts/wide.font", bytes);
  SpriteFont* font = Load("fonts/wide.font");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetCharCount(), 65536u);

  // A table that stops before the space: code 1 and the space both draw glyph 0.
  bytes.assign(Text::kFontHeaderSize, 0);
  qon::StoreLE32(&bytes[0], Text::kFontVersion);
  // Two glyphs, so that index 1 in the table below is a usable one.
  qon::StoreLE32(&bytes[4], 2);
  qon::StoreLE16(&bytes[8], 10);  // last code 10: 11 entries
  // Each of the 11 entries names glyph 1, low byte first, code 1 included.
  for (int c = 0; c <= 10; ++c) bytes.insert(bytes.end(), {1, 0});
  bytes.resize(bytes.size() + 2 * Text::kFontGlyphRecordSize, 0);
  WriteFont("fonts/short.font", bytes);
  font = Load("fonts/short.font");
  ASSERT_NE(font, nullptr);
  // The file gives code 1 glyph 1, so the 0 shows that the constructor replaced the entry with the
  // space's fallback. Code 5 keeps its glyph 1, so only that entry changed.
  EXPECT_EQ(font->GetGlyphIndex(1), 0u);
  EXPECT_EQ(font->GetGlyphIndex(' '), 0u);
  EXPECT_EQ(font->GetGlyphIndex(5), 1u);
}

}  // namespace
}  // namespace TwoDee::Text

/*
 * Checks the glyph renderer against small charsets built in memory, so that each expected pixel,
 * mask bit and position can be worked out by hand. Run sets up the heap, the resource types, the
 * screens, an empty text mask and charset 1, then calls the body inside an engine job and returns
 * how it ended. The tests then read the buffers and the GlyphText that drawChar has changed. They
 * cover normal drawing, skipped characters, text put into the background, damaged blocks, header
 * fields and bad charset numbers.
 */
#include "classic/graphics/glyphs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/virtual_screens.h"
#include "runtime/byte_order.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;
using Bytes = std::vector<uint8_t>;

constexpr int kA = 65;
constexpr int kB = 66;

// Charset 1: 2 bits a pixel; 'A' is 3 x 2 with offsets (+1, -1) and pixel
// values 1 0 2 / 3 0 1; '@' has a glyph too; 'B' has none.
Bytes charset(uint8_t depth = 2) {
  // A 33-byte header and 256 offsets of 4 bytes, all zero, so a character has no glyph until
  // addGlyph gives it one.
  Bytes block(33 + 4 * 256);
  std::memcpy(block.data(), "CHAR", 4);
  block[29] = depth;
  const auto addGlyph = [&](int c, Bytes glyph) {
    // The offset has to be stored before the glyph is appended, while the block's size is still
    // the glyph's start. For 'A' that is 33 + 1024 = 1057, stored as 1057 - 29 = 1028.
    qon::StoreLE32(block.data() + 33 + 4 * c, static_cast<uint32_t>(block.size() - 29));
    block.insert(block.end(), glyph.begin(), glyph.end());
  };
  // 0x4B is 01 00 10 11 and 0x10 begins 00 01, which gives the six pixel values 1 0 2 3 0 1. The
  // offset byte 0xFF reads as -1.
  addGlyph(kA, {3, 2, 1, 0xFF, 0x4B, 0x10});
  addGlyph(64, {3, 2, 0, 0, 0xFF, 0xFF});
  // The length is written last, when both glyphs are in, and big-endian, while the offsets in the
  // table are little-endian.
  qon::StoreBE32(block.data() + 4, static_cast<uint32_t>(block.size()));
  return block;
}

class GlyphsTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }

  static EngineExit Run(const Bytes& charsetBytes, const std::function<void()>& body) {
    return runEngineJob([&] {
      initHeap(1024);
      registerResourceType(kResBuffer, fmt::kTagNONE, 10, "buffer", false);
      // With a count of 3, charset numbers 1 and 2 are accepted; the last test relies on this.
      registerResourceType(kResCharset, fmt::kTagNONE, 3, "charset", false);
      vraskState().room.height = 128;
      initVirtualScreens(16, 144);
      std::memset(allocGlob(kResBuffer, kZPlaneBuffer, 128 * 40 + 200), 0, 128 * 40 + 200);
      std::memcpy(allocGlob(kResCharset, 1, static_cast<int32_t>(charsetBytes.size())), charsetBytes.data(),
                  charsetBytes.size());
      body();
    });
  }

  static GlyphText Text(int x, int y) {
    GlyphText t;
    t.x = x;
    t.y = y;
    t.colour = 200;
    // drawChar replaces entry 1 with colour 200, so a 1 on the screen would show that the
    // replacement did not happen.
    t.colours[1] = 1;
    t.colours[2] = 50;
    t.colours[3] = 60;
    return t;
  }

  static uint8_t* Main() { return getGlob(kResBuffer, kMainBuffer); }
  static uint8_t* Back() { return getGlob(kResBuffer, kBackBuffer); }
  static uint8_t* Mask() { return getGlob(kResBuffer, kZPlaneBuffer); }
};

TEST_F(GlyphsTest, GlyphIsDrawnWithTheTextColourAndMaskedOnTheMainScreen) {
  const EngineExit exit = Run(charset(), [] {
    GlyphText t = Text(10, 40);
    drawChar(t, kA);
    // Drawn at x 11, y 39: main-screen row 23.
    const uint8_t expected[2][4] = {{200, 0, 50, 0}, {60, 0, 200, 0}};
    for (int r = 0; r < 2; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(Main()[(23 + r) * 320 + 11 + c], expected[r][c]) << r << "," << c;
    }
    // Pixels are set at columns 11 and 13, bits 0x10 and 0x04 of the byte for columns 8 to 15. The
    // second row has its transparent pixel in the same place and so gives the same byte.
    EXPECT_EQ(Mask()[23 * 40 + 1], 0x14);
    EXPECT_EQ(Mask()[24 * 40 + 1], 0x14);
    // The start 10, the x offset 1 and the width 3 add up to 14, while y returns to the line's 40
    // although the glyph was drawn at 39.
    EXPECT_EQ(t.x, 14);
    EXPECT_EQ(t.y, 40);
    EXPECT_FALSE(t.firstCharOfMessage);
    EXPECT_EQ(t.left, 11);
    EXPECT_EQ(t.top, 39);
    EXPECT_EQ(t.right, 14);
    EXPECT_EQ(t.bottom, 41);
    EXPECT_TRUE(virtualScreens().textMaskActive);
    EXPECT_TRUE(textMaskHits(8, 23, 16, 24));
    EXPECT_FALSE(textMaskHits(0, 23, 8, 24)) << "the text starts at column 11";
    // The next character follows and grows the rectangle.
    t.ignoreXOffset = true;
    drawChar(t, kA);
    EXPECT_EQ(Main()[23 * 320 + 14], 200);
    EXPECT_EQ(t.x, 17);
    EXPECT_FALSE(t.ignoreXOffset);
    EXPECT_EQ(t.left, 11);
    EXPECT_EQ(t.right, 17);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(GlyphsTest, SkippedCharactersAdvanceButDrawNothing) {
  struct Case {
    const char* name;
    int x, rightLimit, c;
    int expectedX;
  };
  // Both glyphs that do not fit still move x: 10 + 1 + 3 = 14 and -2 + 1 + 3 = 2. The others leave
  // x alone. Code 300 is reduced to its low byte, 44, which has no glyph in this charset.
  const Case cases[] = {
      {"wider than the room left", 10, 12, kA, 14},
      {"left of the picture", -2, 319, kA, 2},
      {"the at sign", 10, 319, 64, 10},
      {"no glyph", 10, 319, kB, 10},
      {"code past the table", 10, 319, 300, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWholeEngine();
    const EngineExit exit = Run(charset(), [&] {
      GlyphText t = Text(c.x, 40);
      t.rightLimit = c.rightLimit;
      drawChar(t, c.c);
      EXPECT_EQ(t.x, c.expectedX);
      EXPECT_EQ(t.y, 40);
      // A skipped character does not count as the message's first, so the rectangle will start at
      // the first one really drawn.
      EXPECT_TRUE(t.firstCharOfMessage);
      for (int i = 0; i < 128 * 320; ++i) ASSERT_EQ(Main()[i], 0) << i;
      EXPECT_FALSE(virtualScreens().textMaskActive);
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
}

TEST_F(GlyphsTest, TextIntoTheBackgroundAndOtherScreens) {
  const EngineExit exit = Run(charset(), [] {
    GlyphText t = Text(10, 40);
    t.drawToBackBuffer = true;
    t.noTextMask = true;
    drawChar(t, kA);
    EXPECT_EQ(Back()[23 * 320 + 11], 200);
    EXPECT_EQ(Back()[23 * 320 + 12], kBackBufferFill);
    EXPECT_EQ(Main()[23 * 320 + 12], kBackBufferFill);  // the whole glyph box is copied up
    EXPECT_EQ(Mask()[23 * 40 + 1], 0);
    EXPECT_FALSE(virtualScreens().textMaskActive);

    GlyphText top = Text(0, 5);
    // Asks for the back buffer on the text area, where drawChar has to drop the request and draw
    // into that area's own buffer, at row 5 - 1 = 4 and column 0 + 1.
    top.drawToBackBuffer = true;
    drawChar(top, kA);
    EXPECT_FALSE(top.drawToBackBuffer);
    EXPECT_EQ(getGlob(kResBuffer, kTextBuffer)[4 * 320 + 1], 200);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(GlyphsTest, DamagedCharsetsDrawNothing) {
  struct Case {
    const char* name;
    std::function<void(Bytes*)> damage;
  };
  // The last two cases shorten only the stated length; the bytes themselves stay in memory. Taking
  // off 7 removes the 6 bytes of the '@' glyph and the last pixel byte of 'A'. A table cut to 10
  // entries ends before entry 65.
  const Case cases[] = {
      {"depth 9", [](Bytes* b) { (*b)[29] = 9; }},
      {"depth 0", [](Bytes* b) { (*b)[29] = 0; }},
      {"glyph offset past the block", [](Bytes* b) { qon::StoreLE32(b->data() + 33 + 4 * kA, 100000); }},
      {"pixels past the block", [](Bytes* b) { qon::StoreBE32(b->data() + 4, static_cast<uint32_t>(b->size() - 7)); }},
      {"table cut short", [](Bytes* b) { qon::StoreBE32(b->data() + 4, 33 + 4 * 10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetWholeEngine();
    Bytes bytes = charset();
    c.damage(&bytes);
    const EngineExit exit = Run(bytes, [] {
      GlyphText t = Text(10, 40);
      drawChar(t, kA);
      // A glyph that is refused does not advance x, unlike one that merely does not fit.
      EXPECT_EQ(t.x, 10);
      for (int i = 0; i < 128 * 320; ++i) ASSERT_EQ(Main()[i], 0) << i;
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
}

TEST_F(GlyphsTest, HeaderColoursAndLineHeightComeFromTheirOffsets) {
  // Written byte by byte: colours for pixel values 1-15 at 14-28, depth 1 at
  // 29, line height 11 at 30, then the glyph table at 33 whose offsets count
  // from 29. 'A' is 2 x 1 with both pixels set (one byte, 0xC0).
  Bytes block(33 + 4 * 256 + 5);
  std::memcpy(block.data(), "CHAR", 4);
  qon::StoreBE32(block.data() + 4, static_cast<uint32_t>(block.size()));
  for (int i = 0; i < 15; ++i) block[14 + static_cast<size_t>(i)] = static_cast<uint8_t>(0x20 + i);
  block[29] = 1;
  block[30] = 11;
  qon::StoreLE32(block.data() + 33 + 4 * kA, 33 + 4 * 256 - 29);
  const uint8_t glyph[5] = {2, 1, 0, 0, 0xC0};
  std::memcpy(block.data() + 33 + 4 * 256, glyph, 5);
  const EngineExit exit = Run(block, [] {
    loadCharset(1);
    // The colour for pixel value v is header byte 13 + v, so value 1 gets 0x20 and value 15 gets
    // 0x2E.
    for (int v = 1; v <= 15; ++v) EXPECT_EQ(scriptState().charsetColours[1][v], 0x20 + v - 1) << v;
    EXPECT_EQ(charsetFontHeight(1), 11);
    // xOffset starts at -1 so that the 0 expected below proves it was written.
    int width = 0, xOffset = -1;
    ASSERT_TRUE(glyphMetrics(1, kA, &width, &xOffset));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(xOffset, 0);
    GlyphText t = Text(10, 40);
    drawChar(t, kA);
    EXPECT_EQ(Main()[(40 - 16) * 320 + 10], 200);  // the text colour replaces value 1
    EXPECT_EQ(Main()[(40 - 16) * 320 + 11], 200);
    EXPECT_EQ(t.x, 12);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(GlyphsTest, BadCharsetNumberIsFatal) {
  // These are the numbers just outside the valid range of 1 to 2 on either side.
  for (int number : {0, 3}) {
    resetWholeEngine();
    const EngineExit exit = Run(charset(), [number] {
      GlyphText t = Text(10, 40);
      t.charset = number;
      drawChar(t, kA);
    });
    EXPECT_TRUE(exit.fatal) << number;
    EXPECT_NE(exit.message.find("Printing with bad charset " + std::to_string(number)), std::string::npos) << exit.message;
  }
}

}  // namespace
}  // namespace vrask

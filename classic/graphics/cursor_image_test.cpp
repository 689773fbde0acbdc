/*
 * Checks the cursor from its run-length code to the bitmap the host receives. The tests run their
 * bodies as engine jobs, fill a source array, a screen buffer or a hand-built room with known
 * pixels, call a cursor command and compare the stored data or the host's cursor state. A fatal
 * stop comes back as an EngineExit, so the error cases can be checked by their message.
 */
#include "classic/graphics/cursor_image.h"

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
#include "classic/engine/vrask_state.h"
#include "classic/graphics/cursor_ops.h"
#include "classic/graphics/strip_codecs.h"
#include "runtime/byte_order.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_screen.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;
using Bytes = std::vector<uint8_t>;

class CursorTest : public ::testing::Test {
 protected:
  // The engine state is shared by the whole process, so it is reset at both ends to keep one
  // test's cursor out of the next.
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }

  // The heap and the buffer type are set up before the body, because the screens' pixels are kept
  // in kResBuffer blocks. A failed ASSERT inside the body returns from that lambda only; the test
  // then goes on to check the exit.
  static EngineExit Run(const std::function<void()>& body) {
    return runEngineJob([&] {
      initHeap(1024);
      registerResourceType(kResBuffer, fmt::kTagNONE, 10, "buffer", false);
      body();
    });
  }

  static const ClassicScreenState& Host() { return vraskState().screen; }
  // Steps by the width the host was given, so x must stay below cursorWidth or the next row is
  // read.
  static uint8_t HostPixel(int x, int y) { return Host().cursorPixels[y * Host().cursorWidth + x]; }
};

// Encodes one row given as a 320-stride source and returns the cursor data it made.
Bytes encodeRow(const Bytes& row) {
  // The encoder steps 320 bytes per row, so the short row is padded to a full one; it may hold at
  // most 320 pixels.
  std::vector<uint8_t> source(kClassicWidth, 0);
  std::memcpy(source.data(), row.data(), row.size());
  encodeCursor(source.data(), static_cast<int>(row.size()), 1);
  const uint8_t* data = cursorState().data;
  // The count in the first two bytes leaves itself out, hence the 2 added; older bytes behind the
  // row are not returned.
  return Bytes(data, data + 2 + (data[0] | data[1] << 8));
}

TEST_F(CursorTest, EncoderMakesRunsOfThreeOrMoreAndLiteralStretchesOtherwise) {
  struct Case {
    Bytes row;
    Bytes expected;
  };
  // A control byte is 2 * (n - 1), plus 1 for a run. Sixteen pixels of 44 give 2 * 15 + 1 = 31 and
  // one colour byte, so the count is 2. The pair 2, 2 is too short for a run and joins its
  // neighbours: four literals give control byte 6.
  const Case cases[] = {
      {Bytes(16, 44), {2, 0, 31, 44}},
      {{1, 2, 2, 3}, {5, 0, 6, 1, 2, 2, 3}},  // the count covers the control byte too
      {{5, 5, 5, 1, 2, 7, 7, 7, 7}, {7, 0, 5, 5, 2, 1, 2, 7, 7}},
      {{9, 9, 4, 4, 4}, {5, 0, 2, 9, 9, 5, 4}},
  };
  const EngineExit exit = Run([&] {
    for (const Case& c : cases) EXPECT_EQ(encodeRow(c.row), c.expected);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CursorTest, TooWideOrTooLargeImagesStopTheEngine) {
  struct Case {
    int width;
    int height;
    const char* message;
  };
  // Alternating pixels: every row is one literal stretch of width + 1 bytes plus its count.
  const Case cases[] = {{48, 1, "Cursor Too Wide"}, {40, 24, "Cursor Image too large"}, {40, 23, ""}};
  // A row of 40 takes 2 + 1 + 40 = 43 bytes, so 24 rows need 1,032 and pass the limit of 1,024,
  // while 23 rows need 989 and fit.
  static uint8_t source[kClassicWidth * kClassicHeight];
  for (int i = 0; i < kClassicWidth * kClassicHeight; ++i) source[i] = static_cast<uint8_t>(i & 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width * 1000 + c.height);
    const EngineExit exit = Run([&] { encodeCursor(source, c.width, c.height); });
    // An empty message marks the case that must succeed.
    EXPECT_EQ(exit.fatal, c.message[0] != 0);
    if (exit.fatal) {
      EXPECT_NE(exit.message.find(c.message), std::string::npos) << exit.message;
    }
  }
}

TEST_F(CursorTest, CrosshairLosesItsOutlineWhenColourZeroTurnsClear) {
  const EngineExit exit = Run([] {
    // initCursor stores the crosshair as ordinary cursor data, which is why the colour change
    // further down can edit it.
    initCursor();
    ASSERT_EQ(Host().cursorWidth, 16);
    ASSERT_EQ(Host().cursorHeight, 16);
    EXPECT_EQ(Host().cursorHotspotX, 8);
    EXPECT_EQ(Host().cursorHotspotY, 7);
    EXPECT_EQ(HostPixel(0, 7), kCursorTransparent);
    for (int x = 1; x < 16; ++x) EXPECT_EQ(HostPixel(x, 7), 15);
    EXPECT_EQ(HostPixel(1, 6), 0);
    EXPECT_EQ(HostPixel(8, 6), 15);
    EXPECT_EQ(HostPixel(7, 3), 0);
    EXPECT_EQ(HostPixel(8, 3), 15);
    EXPECT_EQ(HostPixel(9, 12), 0);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(HostPixel(x, 0), kCursorTransparent);

    setCursorTransparentColour(0);
    EXPECT_EQ(cursorState().imageState, 4);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // The cross alone remains: row 7 from x = 1, and column 8 from y = 1 to 13.
        const bool line = (y == 7 && x >= 1) || (x == 8 && y >= 1 && y <= 13);
        EXPECT_EQ(HostPixel(x, y), line ? 15 : kCursorTransparent) << x << "," << y;
      }
    }
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CursorTest, ScreenRectangleBecomesTheCursorAndOutsideTheBufferIsClear) {
  const EngineExit exit = Run([] {
    initVirtualScreens(16, 144);
    uint8_t* pixels = getGlob(kResBuffer, kMainBuffer);
    for (int y = 0; y < 128; ++y) {
      for (int x = 0; x < kClassicWidth; ++x) pixels[y * kClassicWidth + x] = static_cast<uint8_t>(x + y);
    }
    pixels[20 * kClassicWidth + 317] = 1;  // shows as clear on the host, as 255 does
    setCursorFromScreen(314, 36, 8, 3);     // screen rows 20-22, buffer columns 314-321
    EXPECT_EQ(cursorState().imageState, 3);
    ASSERT_EQ(Host().cursorWidth, 8);
    ASSERT_EQ(Host().cursorHeight, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 8; ++x) {
        // Columns 320 and 321 lie past the end of the buffer's row. Elsewhere the sum is cut to a
        // byte: column 314 in row 20 gives 334 - 256 = 78.
        const int column = 314 + x;
        const uint8_t expected = column >= kClassicWidth            ? kCursorTransparent
                                 : (x == 3 && y == 0)               ? kCursorTransparent
                                                                    : static_cast<uint8_t>(column + 20 + y);
        EXPECT_EQ(HostPixel(x, y), expected) << x << "," << y;
      }
    }
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CursorTest, TallCursorKeepsToTheHostBitmap) {
  const EngineExit exit = Run([] {
    initVirtualScreens(0, 200);
    // A single colour codes to 4 bytes a row, 440 for 110 rows, so the data fits and only the host
    // bitmap sets the limit.
    std::memset(getGlob(kResBuffer, kMainBuffer), 7, kClassicWidth * 200);
    setCursorFromScreen(0, 0, 40, 110);  // 4,400 pixels: the rows past 4,096 are left out
    EXPECT_EQ(Host().cursorWidth, 40);
    EXPECT_EQ(Host().cursorHeight, 102);
    EXPECT_EQ(HostPixel(39, 101), 7);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CursorTest, DefaultCursorAroundTheOptionsScreenRestoresTheExactPicture) {
  const EngineExit exit = Run([] {
    initVirtualScreens(0, 200);
    uint8_t* pixels = getGlob(kResBuffer, kMainBuffer);
    // The values run from 2 to 14, clear of 1 and 255, so every pixel is visible and takes part in
    // the comparison.
    for (int i = 0; i < kClassicWidth * 200; ++i) pixels[i] = static_cast<uint8_t>(i % 13 + 2);
    setCursorFromScreen(3, 5, 24, 10);
    setCursorHotspot(4, 6);
    // setCursorHotspot does not upload by itself; without this call the host would not yet have
    // the hotspot (4, 6).
    uploadCursor();
    const int width = Host().cursorWidth;
    const int height = Host().cursorHeight;
    // Copied, because the crosshair is about to overwrite the host's array.
    const Bytes picture(Host().cursorPixels, Host().cursorPixels + 24 * 10);
    useDefaultCursor();
    EXPECT_EQ(Host().cursorWidth, 16);
    EXPECT_EQ(Host().cursorHotspotX, 8);
    EXPECT_EQ(HostPixel(8, 7), 15);
    restoreCursor();
    EXPECT_EQ(Host().cursorWidth, width);
    EXPECT_EQ(Host().cursorHeight, height);
    EXPECT_EQ(Host().cursorHotspotX, 4);
    EXPECT_EQ(Host().cursorHotspotY, 6);
    EXPECT_EQ(Bytes(Host().cursorPixels, Host().cursorPixels + 24 * 10), picture);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

Bytes block(const char* tag, const Bytes& contents) {
  Bytes out(8);
  std::memcpy(out.data(), tag, 4);
  // The big-endian size counts the 8 header bytes as well as the contents.
  qon::StoreBE32(out.data() + 4, static_cast<uint32_t>(contents.size() + 8));
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A header chunk whose u16 fields sit at the given offsets from the chunk start.
Bytes header(const char* tag, int size, std::initializer_list<std::pair<int, int>> fields) {
  Bytes contents(static_cast<size_t>(size - 8));
  // The contents start after the 8-byte chunk header, so offset 8 is their first byte; an offset
  // must lie between 8 and size - 2.
  for (const auto& [offset, value] : fields) qon::StoreLE16(contents.data() + offset - 8, static_cast<uint16_t>(value));
  return block(tag, contents);
}

// Room 2 with object 5 (16 x 8, an already coded picture) and object 7
// (16 x 8, two raw strips of colours 40 and 41), listed as 2 objects.
void loadCursorRoom() {
  Bytes coded;
  for (int row = 0; row < 8; ++row) {
    const Bytes line = {2, 0, 31, static_cast<uint8_t>(60 + row)};
    coded.insert(coded.end(), line.begin(), line.end());
  }
  Bytes bomp(10, 0);  // 18 bytes into the block: 8 of header, 10 of fields
  bomp.insert(bomp.end(), coded.begin(), coded.end());
  Bytes strip0 = {kMethodRaw};
  Bytes strip1 = {kMethodRaw};
  strip0.insert(strip0.end(), 64, 40);
  strip1.insert(strip1.end(), 64, 41);
  Bytes smap(8);
  // Strip offsets count from the chunk's start: 8 bytes of header and 8 of table put the first
  // strip at 16, and its 65 bytes put the second at 81.
  qon::StoreLE32(smap.data(), 16);
  qon::StoreLE32(smap.data() + 4, 16 + static_cast<uint32_t>(strip0.size()));
  smap = join({smap, strip0, strip1});
  // Each object has two blocks tied together by the number at offset 8: OBCD gives width and
  // height at 14 and 16, OBIM the hotspot at 26 and 28. The 2 in RMHD is the object count that
  // limits the search.
  const Bytes room = block(
      "ROOM", join({header("RMHD", 14, {{12, 2}}),
                    block("OBCD", header("CDHD", 26, {{8, 5}, {14, 16}, {16, 8}})),
                    block("OBCD", header("CDHD", 26, {{8, 7}, {14, 16}, {16, 8}})),
                    block("OBIM", join({header("IMHD", 30, {{8, 5}, {26, 3}, {28, 4}}),
                                        block("IM01", block("BOMP", bomp))})),
                    block("OBIM", join({header("IMHD", 30, {{8, 7}, {26, 1}, {28, 2}}),
                                        block("IM01", block("SMAP", smap))}))}));
  registerResourceType(kResRoom, fmt::kTagROOM, 10, "room", true);
  vraskState().data.maxs[fmt::kMaxsRoomObjects] = 10;
  uint8_t* glob = allocGlob(kResRoom, 2, static_cast<int32_t>(room.size()));
  std::memcpy(glob, room.data(), room.size());
}

TEST_F(CursorTest, ObjectImagesBecomeTheCursorCodedOrDrawn) {
  const EngineExit exit = Run([] {
    initVirtualScreens(0, 144);
    // Both buffers get the same colour, because the drawn cursor is removed by copying the back
    // buffer over it.
    std::memset(getGlob(kResBuffer, kBackBuffer), 9, kClassicWidth * 144);
    std::memset(getGlob(kResBuffer, kMainBuffer), 9, kClassicWidth * 144);
    loadCursorRoom();
    // Object 5 has a BOMP block, whose rows are copied without any drawing.
    setCursorFromObject(5, 2);
    EXPECT_EQ(cursorState().imageState, 3);
    ASSERT_EQ(Host().cursorWidth, 16);
    ASSERT_EQ(Host().cursorHeight, 8);
    EXPECT_EQ(Host().cursorHotspotX, 3);
    EXPECT_EQ(Host().cursorHotspotY, 4);
    for (int y = 0; y < 8; ++y) EXPECT_EQ(HostPixel(15, y), 60 + y);

    // Object 7 has strips only, so it is drawn on the main screen and encoded from there.
    setCursorFromObject(7, 2);
    EXPECT_EQ(Host().cursorHotspotX, 1);
    for (int y = 0; y < 8; ++y) {
      EXPECT_EQ(HostPixel(0, y), 40);
      EXPECT_EQ(HostPixel(15, y), 41);
    }
    EXPECT_EQ(getGlob(kResBuffer, kMainBuffer)[3 * kClassicWidth + 3], 9);  // the screen under it is back
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(CursorTest, MissingObjectImagesStopTheEngineWithTheirNames) {
  const EngineExit exit = Run([] {
    initVirtualScreens(0, 144);
    loadCursorRoom();
    // The two code blocks name objects 5 and 7, so the search uses up its count of 2 without a
    // match.
    setCursorFromObject(6, 2);
  });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("Object 6 code not found in room 2"), std::string::npos) << exit.message;
}

}  // namespace
}  // namespace vrask

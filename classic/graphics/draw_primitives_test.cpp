/*
 * Checks the drawing primitives by running them inside an engine job and reading the screen
 * buffers back byte by byte. Run builds a small engine with a heap, a buffer type, a 640 x 128
 * room and three screen areas, then calls the test body and returns how the job ended. Most
 * expectations are sets of verb-area pixels, compared whole, so a stray pixel fails as surely as a
 * lacking one. Engine state is global, which is why it is reset around each test and between table
 * cases.
 */
#include "classic/graphics/draw_primitives.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/screen_ops.h"
#include "classic/graphics/virtual_screens.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;

// Screens: text area rows 0-15, main screen 16-143, verb area 144-199.
class DrawPrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }

  // The order matters: the heap and the buffer type have to exist before initVirtualScreens, and
  // the room size is set ahead of it too. A fatal error in the body does not end the test program;
  // it comes back in the EngineExit for the caller to check.
  static EngineExit Run(const std::function<void()>& body) {
    return runEngineJob([&] {
      initHeap(1024);
      registerResourceType(kResBuffer, fmt::kTagNONE, 10, "buffer", false);
      vraskState().room.widthPixels = 640;
      vraskState().room.height = 128;
      initVirtualScreens(16, 144);
      body();
    });
  }

  static uint8_t* Verb() { return getGlob(kResBuffer, kVerbBuffer); }
  static uint8_t* Main() { return getGlob(kResBuffer, kMainBuffer); }
  static uint8_t* Back() { return getGlob(kResBuffer, kBackBuffer); }

  // The (column, row) of every verb-area pixel with the colour.
  static std::set<std::pair<int, int>> VerbPixels(uint8_t colour) {
    std::set<std::pair<int, int>> found;
    for (int row = 0; row < 56; ++row) {
      for (int col = 0; col < 320; ++col) {
        if (Verb()[row * 320 + col] == colour) found.insert({col, row});
      }
    }
    return found;
  }

  // All four edges are inclusive, unlike the exclusive right and bottom that the drawing code uses
  // internally.
  static std::set<std::pair<int, int>> Rect(int left, int top, int right, int bottom) {
    std::set<std::pair<int, int>> r;
    for (int row = top; row <= bottom; ++row) {
      for (int col = left; col <= right; ++col) r.insert({col, row});
    }
    return r;
  }
};

TEST_F(DrawPrimitivesTest, BoxIsOrderedAndClippedToThePictureAndItsScreen) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    int left, top, right, bottom;  // verb-area pixels filled; left -1: none
  };
  // Expected rows count from the verb area's topline: y 150 is row 150 - 144 = 6, and y 260 is cut
  // to the last row, 55. In the last case the first y, 200, lies on no screen, so nothing is drawn
  // although the second corner is visible.
  const Case cases[] = {
      {"inside", 10, 150, 20, 160, 10, 6, 20, 16},
      {"corners swapped", 20, 160, 10, 150, 10, 6, 20, 16},
      {"wider than the picture", -5, 150, 400, 151, 0, 6, 319, 7},
      {"below the picture", 0, 190, 3, 260, 0, 46, 3, 55},
      {"second corner above the screen", 0, 150, 3, 100, 0, 0, 3, 6},
      {"left of the picture", -30, 150, -2, 152, -1, 0, 0, 0},
      {"right of the picture", 320, 150, 330, 151, -1, 0, 0, 0},
      {"first corner on no screen", 0, 200, 5, 150, -1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp ran only once for the whole table, so each case needs its own reset or it would see
    // the pixels of the case before.
    resetWholeEngine();
    const EngineExit exit = Run([&] {
      fillScreenRect(c.x1, c.y1, c.x2, c.y2, 9);
      const std::set<std::pair<int, int>> expected = c.left < 0 ? std::set<std::pair<int, int>>() : Rect(c.left, c.top, c.right, c.bottom);
      EXPECT_EQ(VerbPixels(9), expected);
      const VirtScreen& vs = virtualScreens().screens[kVerbScreen];
      if (c.left >= 0) {
        // Dirty rows are kept per strip of 8 columns, and bdirty is exclusive, hence the + 1. A
        // box ending at column 319 is looked up in strip 39.
        EXPECT_EQ(vs.tdirty[c.left / 8], c.top);
        EXPECT_EQ(vs.bdirty[c.right / 8], c.bottom + 1);
      }
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
  }
}

TEST_F(DrawPrimitivesTest, BoxOfColourMinusOneCopiesTheBackgroundOnTheMainScreenOnly) {
  const EngineExit exit = Run([] {
    setVisibleStrips(200);  // xstart 40
    ASSERT_EQ(virtualScreens().screens[kMainScreen].xstart, 40);
    // Screen position (5, 18) is row 18 - 16 = 2 and buffer column 40 + 5. Only this byte of the
    // back buffer is changed, so its neighbour must arrive as kBackBufferFill, and column 7,
    // outside the box, must stay 0.
    Back()[2 * 320 + 40 + 5] = 77;
    drawBox(5, 18, 6, 19, -1);
    EXPECT_EQ(Main()[2 * 320 + 40 + 5], 77);
    EXPECT_EQ(Main()[2 * 320 + 40 + 6], kBackBufferFill);
    EXPECT_EQ(Main()[2 * 320 + 40 + 7], 0);
    // The verb area cannot be copied from the background, so this call ends the job with the fatal
    // error checked below.
    drawBox(0, 150, 4, 151, -1);
  });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("Can only copy background to main window"), std::string::npos) << exit.message;
}

TEST_F(DrawPrimitivesTest, PixelsGoToBothBuffersAndLinesStepLikeTheAccumulators) {
  const EngineExit exit = Run([] {
    setVisibleStrips(200);
    EXPECT_EQ(putPixel(3, 17, 5), 0);
    EXPECT_EQ(Main()[320 + 40 + 3], 5);
    EXPECT_EQ(Back()[320 + 40 + 3], 5);
    EXPECT_EQ(putPixel(320, 17, 5), -1);
    EXPECT_EQ(putPixel(3, -1, 5), -1);
    EXPECT_EQ(putPixel(3, 200, 5), -1);

    drawLine(0, 150, 4, 152, 6);
    EXPECT_EQ(VerbPixels(6), (std::set<std::pair<int, int>>{{0, 6}, {1, 6}, {2, 7}, {3, 7}, {4, 8}}));
    // A line that leaves the picture writes only the pixels inside it.
    drawLine(316, 150, 330, 150, 7);
    EXPECT_EQ(VerbPixels(7), Rect(316, 6, 319, 6));
    drawRectOutline(10, 160, -3, -2, 8);  // x2 13, y2 162
    std::set<std::pair<int, int>> outline = Rect(10, 16, 13, 18);
    // The outline is the 4 x 3 block from (10,16) to (13,18) without its two inner pixels.
    outline.erase({11, 17});
    outline.erase({12, 17});
    EXPECT_EQ(VerbPixels(8), outline);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(DrawPrimitivesTest, RestoringARectangleCopiesTheBackgroundAndClearsItsTextMask) {
  const EngineExit exit = Run([] {
    // A room number other than 0 is needed, or the rectangle would be filled with colour 3 instead
    // of copied.
    vraskState().currentRoom = 1;
    uint8_t* mask = allocGlob(kResBuffer, kZPlaneBuffer, 128 * 40 + 200);
    std::memset(mask, 0xFF, 128 * 40 + 200);
    setVisibleStrips(200);  // first strip 5
    virtualScreens().textMaskActive = true;
    // Main is filled with 1 so that restored pixels differ from untouched ones. The right and
    // bottom edges are exclusive: y 20 to 22 restores rows 4 and 5 only.
    std::memset(Main(), 1, 128 * 320);
    restoreBackgroundRect(8, 20, 16, 22, 0, 3);
    EXPECT_EQ(Main()[4 * 320 + 40 + 8], kBackBufferFill);
    EXPECT_EQ(Main()[5 * 320 + 40 + 15], kBackBufferFill);
    EXPECT_EQ(Main()[5 * 320 + 40 + 16], 1);
    EXPECT_EQ(Main()[6 * 320 + 40 + 8], 1);
    EXPECT_EQ(Main()[3 * 320 + 40 + 8], 1);
    // Rows 4 and 5 of the mask from absolute strip 6 over 8/4 + 2 bytes.
    for (int row = 3; row <= 6; ++row) {
      for (int strip = 5; strip <= 11; ++strip) {
        const bool cleared = (row == 4 || row == 5) && strip >= 6 && strip < 10;
        EXPECT_EQ(mask[row * 40 + strip], cleared ? 0 : 0xFF) << row << "," << strip;
      }
    }
    // Usage bits are indexed by room strip: (xstart 40 + column 8) / 8 = 6.
    EXPECT_TRUE(gfxUsageBits()[6] & kUsageObject);
    // No back buffer: the text state's background colour fills it.
    restoreBackgroundRect(0, 150, 2, 151, 0, 4);
    EXPECT_EQ(VerbPixels(4), Rect(0, 6, 1, 6));
    // Empty rectangles do nothing.
    restoreBackgroundRect(5, 150, 5, 160, 0, 4);
    restoreBackgroundRect(5, 160, 9, 150, 0, 4);
    EXPECT_EQ(VerbPixels(4).size(), 2u);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

}  // namespace
}  // namespace vrask

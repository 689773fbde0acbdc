#include "classic/host/classic_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"

namespace vrask {
namespace {

class ClassicScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { resetVraskState(); }
  ClassicScreenState& screen() { return vraskState().screen; }
};

TEST_F(ClassicScreenTest, PaletteEntriesBecomeRgb565) {
  struct Case {
    uint8_t r, g, b;
    uint16_t expected;
  };
  const Case cases[] = {{255, 255, 255, 0xFFFF}, {8, 4, 8, 0x0821}, {0, 0, 0, 0}, {7, 3, 7, 0},
                        {255, 0, 0, 0xF800},     {0, 255, 0, 0x07E0}, {0, 0, 255, 0x001F}};
  for (const Case& c : cases) {
    EXPECT_EQ(rgbToRgb565(c.r, c.g, c.b), c.expected) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
  const uint8_t rgb[] = {255, 255, 255, 8, 4, 8};
  screen().classicScreen[0] = 10;
  screen().classicScreen[1] = 11;
  setPaletteRange(10, 2, rgb);
  EXPECT_EQ(screen().classicPalette[10], 0xFFFF);
  EXPECT_EQ(screen().classicPalette[11], 0x0821);
  EXPECT_EQ(screen().classicFrame[0], 0xFFFF);  // the frame is converted at once
  EXPECT_EQ(screen().classicFrame[1], 0x0821);
  EXPECT_TRUE(paletteChangedFlag());
  EXPECT_FALSE(paletteChangedFlag());
  EXPECT_EQ(paletteIndexToRgba(11), 0xFF080408u);  // bytes from the lowest: red 8, green 4, blue 8, 255
}

TEST_F(ClassicScreenTest, CursorLeftOfTheScreenIsDrawnInPartWithTransparency) {
  screen().classicPalette[5] = 0x1234;
  screen().classicPalette[6] = 0x5678;
  // 4 x 2 cursor: column 2 of row 0 is transparent.
  const uint8_t pixels[] = {5, 5, 1, 6, 6, 6, 6, 6};
  setClassicCursorImage(3, 0, 4, 2, pixels);
  setClassicCursorEnabled(true);
  hostSetMousePos(1, 0);  // the hotspot lies right of the mouse: columns 0 and 1 fall off
  convertClassicFrame();
  const uint16_t* frame = screen().classicFrame;
  EXPECT_EQ(frame[0], 0);        // cursor column 2 is transparent
  EXPECT_EQ(frame[1], 0x5678);   // cursor column 3
  EXPECT_EQ(frame[320], 0x5678);
  EXPECT_EQ(frame[2], 0);
  hostSetClassicCursorVisible(0);
  convertClassicFrame();
  EXPECT_EQ(frame[1], 0);
}

TEST_F(ClassicScreenTest, OversizedCursorIsRefused) {
  std::vector<uint8_t> pixels(65 * 64, 5);
  setClassicCursorImage(0, 0, 65, 64, pixels.data());
  setClassicCursorEnabled(true);
  convertClassicFrame();  // must not read past the cursor image
  EXPECT_EQ(screen().cursorWidth, 0);
}

TEST_F(ClassicScreenTest, RectangleCopiesAreCutAtTheScreenEdges) {
  std::vector<uint8_t> source(10 * 10);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i);
  copyToClassicScreen(source.data(), 10, 10, 10, 315, 195);
  EXPECT_EQ(screen().classicScreen[195 * 320 + 315], 0);
  EXPECT_EQ(screen().classicScreen[199 * 320 + 319], 44);
  copyToClassicScreen(source.data(), 10, 10, 10, -2, -3);
  EXPECT_EQ(screen().classicScreen[0], 32);  // row 3, column 2 of the source
  std::vector<uint8_t> back(100, 0xEE);
  copyFromClassicScreen(back.data(), 10, 10, 10, 315, 195);
  EXPECT_EQ(back[0], 0);
  EXPECT_EQ(back[44], 44);
  EXPECT_EQ(back[5], 0xEE);  // outside the screen: left alone
}

}  // namespace
}  // namespace vrask

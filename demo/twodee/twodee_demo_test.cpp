// Runs zem_twodee_demo for a fixed number of frames (fixed time steps and a
// fixed random seed) and checks its screenshot at points chosen from the
// demo's layout: the background, the bundle page's three parts, the badge
// decoded by the texture cache, the paragraph's white, gold and shadow
// pixels, and light where the particle emitters are.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "demo/twodee/twodee_demo_layout.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/png_file.h"

namespace TwoDeeDemo {
namespace {

class TwoDeeDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the demo needs X";
    char pattern[] = "/tmp/zem-twodee-demo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    const std::string shot = folder_ + "/shot.png";
    const std::string command =
        std::string("'") + ZEM_TWODEE_DEMO + "' --frames 40 --size 1280x720 --screenshot '" + shot + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    ASSERT_TRUE(Assets::DecodePng(png, image_, error)) << error;
    ASSERT_EQ(image_.width, 1280u);
    ASSERT_EQ(image_.height, 720u);
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  const uint8_t* At(int x, int y) const { return &image_.rgba[(static_cast<size_t>(y) * image_.width + x) * 4]; }
  void ExpectColour(int x, int y, int r, int g, int b, int tolerance, const char* what) const {
    const uint8_t* p = At(x, y);
    EXPECT_NEAR(p[0], r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p[1], g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p[2], b, tolerance) << what << " at " << x << "," << y;
  }
  // How many pixels of the box are within tolerance of the colour.
  int Count(int x0, int y0, int x1, int y1, int r, int g, int b, int tolerance) const {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = At(x, y);
        count += std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
      }
    }
    return count;
  }
  double MeanChannel(int x0, int y0, int x1, int y1, int channel) const {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += At(x, y)[channel];
    return sum / ((x1 - x0) * (y1 - y0));
  }

  std::string folder_;
  Assets::AssetImage image_;
};

TEST_F(TwoDeeDemoTest, TheScreenshotShowsTheSceneWhereItsLayoutPutsIt) {
  const int bg[3] = {kBackground[0], kBackground[1], kBackground[2]};
  ExpectColour(4, 4, bg[0], bg[1], bg[2], 2, "background");
  ExpectColour(1270, 710, bg[0], bg[1], bg[2], 2, "background");

  // The banner page at (740, 110), six pixels per texel: bricks, gem, leaves.
  ExpectColour(749, 119, 0xE0, 0x70, 0x40, 6, "brick tile");
  ExpectColour(749, 145, 0x3A, 0x2A, 0x20, 6, "brick mortar");
  ExpectColour(887, 161, 0x30, 0x70, 0xE0, 6, "gem, from the second texture");
  ExpectColour(839, 113, bg[0], bg[1], bg[2], 6, "the gem's transparent corner");
  ExpectColour(971, 149, 0x60, 0xC0, 0x40, 6, "leaf tile");

  // The badge, three pixels per texel, bobbing: its purple face between the Z's bars.
  ExpectColour(1135, 151, 0x60, 0x20, 0x80, 24, "badge from the texture cache");

  // The paragraph: white text with black shadows on line 0, gold on line 1, none white there.
  const int left = static_cast<int>(kParagraphLeft), right = static_cast<int>(kParagraphLeft + kParagraphWidth);
  const int line0 = static_cast<int>(kParagraphTop), line1 = line0 + 30 + 4;
  EXPECT_GT(Count(left, line0, right, line0 + 30, 255, 255, 255, 8), 200) << "white glyph pixels on line 0";
  EXPECT_GT(Count(left, line0, right, line0 + 33, 0, 0, 0, 12), 100) << "shadow pixels";
  EXPECT_GT(Count(left, line1, right, line1 + 30, 255, 199, 64, 10), 200) << "gold glyph pixels on line 1";
  EXPECT_EQ(Count(left, line1, right, line1 + 30, 255, 255, 255, 8), 0) << "the span recolours all of line 1";

  // Light where the emitters are: smoke above (950, 620), the fountain above (330, 660).
  EXPECT_GT(MeanChannel(920, 560, 980, 625, 0), bg[0] + 25.0) << "smoke";
  EXPECT_GT(MeanChannel(300, 560, 360, 655, 2), bg[2] + 25.0) << "fountain";
  EXPECT_LT(MeanChannel(560, 450, 700, 560, 0), bg[0] + 3.0) << "and dark between them";
}

// The controls panel driven by input events queued through --event.
class TwoDeeDemoPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the demo needs X";
    char pattern[] = "/tmp/zem-twodee-panel-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  // Runs the demo for `frames` frames with the events and returns its last frame.
  Assets::AssetImage Run(int frames, const std::vector<std::string>& events) {
    const std::string shot = folder_ + "/shot" + std::to_string(runs_++) + ".png";
    std::string command = std::string("'") + ZEM_TWODEE_DEMO + "' --frames " + std::to_string(frames) +
                          " --size 1280x720 --screenshot '" + shot + "'";
    for (const std::string& e : events) command += " --event " + e;
    Assets::AssetImage image;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(shot, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    EXPECT_TRUE(Assets::DecodePng(png, image, error)) << error;
    return image;
  }
  static const uint8_t* At(const Assets::AssetImage& image, int x, int y) {
    return &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  }
  // A cell's top-left corner, where the gem picture is transparent: the focus overlay shows there alone.
  static int CellCornerRed(const Assets::AssetImage& image, int cell) {
    const int x = static_cast<int>(kPanelLeft + kCellLeft + (cell % 3) * (kCellWidth + kCellGap)) + 3;
    const int y = static_cast<int>(kPanelTop + kCellTop + (cell / 3) * (kCellHeight + kCellGap)) + 3;
    return At(image, x, y)[0];
  }
  // The gold knob, lightened while the slider has the focus; the panel around it is dark.
  static bool IsKnobColour(const Assets::AssetImage& image, int x, int y) {
    const uint8_t* p = At(image, x, y);
    return p[0] > 240 && p[1] > 190 && p[2] >= 56;
  }

  std::string folder_;
  int runs_ = 0;
};

constexpr int kSliderY = static_cast<int>(kPanelTop + kSliderTop + kSliderHeight / 2);
constexpr int kKnobTop = static_cast<int>(kPanelTop + kSliderTop + (kSliderHeight - kKnobHeight) / 2) + 2;
constexpr int kTrackLeft = static_cast<int>(kPanelLeft + kSliderLeft);

TEST_F(TwoDeeDemoPanelTest, TheFirstButtonHasTheFocusAtStartAndAnArrowKeyMovesIt) {
  const Assets::AssetImage start = Run(40, {});
  ASSERT_EQ(start.width, 1280u);
  EXPECT_GT(CellCornerRed(start, 0), 100) << "the focus overlay on the first button";
  EXPECT_LT(CellCornerRed(start, 1), 40);
  const Assets::AssetImage moved = Run(44, {"41:key:right"});
  ASSERT_EQ(moved.width, 1280u);
  EXPECT_LT(CellCornerRed(moved, 0), 40);
  EXPECT_GT(CellCornerRed(moved, 1), 100) << "the focus moved right";
}

TEST_F(TwoDeeDemoPanelTest, DraggingTheKnobChangesTheValueText) {
  const int knobX = kTrackLeft + static_cast<int>(kSliderWidth * kSliderStart / 100);
  const Assets::AssetImage before = Run(50, {});
  ASSERT_EQ(before.width, 1280u);
  EXPECT_TRUE(IsKnobColour(before, knobX, kKnobTop));
  const std::string at = std::to_string(kSliderY);
  const Assets::AssetImage after = Run(50, {"41:move:" + std::to_string(knobX) + "," + at,
                                            "42:down:" + std::to_string(knobX) + "," + at,
                                            "44:move:" + std::to_string(kTrackLeft + 40) + "," + at,
                                            "46:up:" + std::to_string(kTrackLeft + 40) + "," + at});
  ASSERT_EQ(after.width, 1280u);
  // 40 of 180 pixels: value 20, the knob there and not at 50 any more.
  EXPECT_FALSE(IsKnobColour(after, knobX, kKnobTop));
  EXPECT_TRUE(IsKnobColour(after, kTrackLeft + static_cast<int>(kSliderWidth * 0.2f), kKnobTop));
  int changed = 0;
  const int labelLeft = static_cast<int>(kPanelLeft + kLabelLeft), labelTop = static_cast<int>(kPanelTop + kLabelTop);
  for (int y = labelTop; y < labelTop + static_cast<int>(kLabelHeight); ++y)
    for (int x = labelLeft; x < labelLeft + static_cast<int>(kLabelWidth); ++x)
      changed += std::abs(At(before, x, y)[0] - At(after, x, y)[0]) > 60;
  EXPECT_GT(changed, 20) << "the value text was redrawn " << changed;
}

TEST_F(TwoDeeDemoPanelTest, CloseFadesThePanelOutAndRemovesIt) {
  const int x = static_cast<int>(kPanelLeft + kCloseLeft + kCloseWidth / 2);
  const int y = static_cast<int>(kPanelTop + kCloseTop + kCloseHeight / 2);
  const std::string at = std::to_string(x) + "," + std::to_string(y);
  const Assets::AssetImage closed = Run(80, {"41:move:" + at, "42:down:" + at, "43:up:" + at});
  ASSERT_EQ(closed.width, 1280u);
  for (const auto& [px, py] : {std::pair{x, y}, std::pair{static_cast<int>(kPanelLeft) + 3, static_cast<int>(kPanelTop) + 3}}) {
    const uint8_t* p = At(closed, px, py);
    EXPECT_NEAR(p[0], kBackground[0], 2) << px << "," << py;
    EXPECT_NEAR(p[2], kBackground[2], 2) << px << "," << py;
  }
}

}  // namespace
}  // namespace TwoDeeDemo

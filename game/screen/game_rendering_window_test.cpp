// Frame composition in a real 1280 x 720 window (Xvfb with Mesa in the test
// run): the back buffer is read before it would be presented.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/screen/classic_picture_scene.h"
#include "game/screen/game_task.h"
#include "game/screen/rendering_window_for_tests.h"
#include "game/screen/stand_in_tasks.h"
#include "game/view/loading_figure_picture.h"
#include "game/view/loading_indicator.h"

namespace {

using Rgb = WindowRgb;

// A classic picture in which no pixel is black and neighbours differ.
uint16_t PatternPixel(int x, int y) {
  const int r = 1 + (x * 7 + y) % 31;
  const int g = 1 + (y * 3 + x * 5) % 63;
  const int b = 1 + (x + y * 11) % 31;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

Rgb Widen565(uint16_t p) {
  return Rgb{((p >> 11) * 255 + 15) / 31, (((p >> 5) & 63) * 255 + 31) / 63, ((p & 31) * 255 + 15) / 31};
}

class CompositionWindowTest : public RenderingWindowTest {
 protected:
  CompositionWindowTest() : RenderingWindowTest(ZEM_ASSET_DIR) {}

  void SetUp() override {
    RenderingWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    rendering_->CreateScene(qon::ResourceHandle(), nullptr);
    host_.classicRunning = true;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) picture_[y * 320 + x] = PatternPixel(x, y);
    }
    ASSERT_TRUE(rendering_->UploadClassicPicture(picture_.data()));
  }

  static bool Near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
  }
  static bool IsBlack(Rgb a) { return a.r == 0 && a.g == 0 && a.b == 0; }

  std::vector<uint16_t> picture_ = std::vector<uint16_t>(320 * 200);
};

TEST_F(CompositionWindowTest, TheClassicLookShowsThePublishedFramePillarboxedBetweenBlackBands) {
  host_.ShowClassicLook();
  RenderAndRead();
  // Classic pixels are 3 screen pixels wide and 3.6 high in the 960 x 720 scissor at x 160.
  int wrong = 0;
  std::string first;
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool inside = x >= 160 && x < 160 + 960;
      const Rgb expected = inside ? Widen565(picture_[static_cast<int>((y + 0.5f) / 3.6f) * 320 + (x - 160) / 3])
                                  : Rgb{0, 0, 0};
      if (!Near(At(x, y), expected) && wrong++ == 0) {
        first = std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(At(x, y).r) + "/" +
                std::to_string(At(x, y).g) + "/" + std::to_string(At(x, y).b);
      }
    }
  }
  EXPECT_EQ(wrong, 0) << "first difference at " << first;
  EXPECT_TRUE(rendering_->IsComposed());
  EXPECT_EQ(host_.drawAfterObjectsBroadcasts, 0);  // no handler draws under the classic picture
  EXPECT_FLOAT_EQ(host_.playArea[0], 160.0f);
  EXPECT_FLOAT_EQ(host_.playArea[2], 960.0f);
  EXPECT_FLOAT_EQ(host_.classicRect[3], 200.0f);
}

TEST_F(CompositionWindowTest, ASolidSceneFillsTheLetterboxedFrameOfTheRemasteredLook) {
  host_.ShowRemasteredLook();
  const Rgb colour{51, 153, 102};
  rendering_->SetScene(std::make_unique<SolidScene>(colour));
  RenderAndRead();
  // The scissor rectangle (0, 15, 1280, 691) counts rows from the bottom; it
  // clips the frame (14.4 to 705.6) to whole rows.
  int wrong = 0;
  for (int glRow = 0; glRow < H; ++glRow) {
    const bool inside = glRow >= 15 && glRow < 15 + 691;
    for (int x = 0; x < W; x += 7) {
      const Rgb got = At(x, H - 1 - glRow);
      if (inside ? !Near(got, colour) : !IsBlack(got)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(host_.drawAfterObjectsBroadcasts, 1);
  EXPECT_FLOAT_EQ(host_.playArea[1], 15.0f);
  EXPECT_NEAR(host_.playArea[3], 691.2f, 1e-3);
  EXPECT_FLOAT_EQ(host_.classicRect[3], 144.0f);
  EXPECT_NEAR(host_.layoutScale, 691.2f / 671.04f, 1e-5);
}

TEST_F(CompositionWindowTest, AnActiveWholeScreenTransitionBlackensEverything) {
  host_.ShowRemasteredLook();
  rendering_->SetScene(std::make_unique<SolidScene>(Rgb{255, 255, 255}));
  host_.transition.activeCount = 1;
  host_.transition.kind = ClassicTransitionRecord::kAllBlack;
  RenderAndRead();
  int lit = 0;
  for (int y = 0; y < H; y += 3) {
    for (int x = 0; x < W; x += 3) lit += IsBlack(At(x, y)) ? 0 : 1;
  }
  EXPECT_EQ(lit, 0);
}

TEST_F(CompositionWindowTest, AClassicShakeMovesThePictureDownOverABlackBandOnlyWhileTheGameRuns) {
  host_.ShowClassicLook();
  host_.shake = 2;  // 2 x 3.654822 = 7.3 screen rows
  const struct {
    bool unpaused;
    int blackRows;
  } cases[] = {{true, 7}, {false, 0}};
  for (const auto& c : cases) {
    host_.unpaused = c.unpaused;
    RenderAndRead();
    for (int y = 0; y < 12; ++y) {
      const bool black = IsBlack(At(500, y)) && IsBlack(At(161, y)) && IsBlack(At(1118, y));
      EXPECT_EQ(black, y < c.blackRows) << "row " << y << (c.unpaused ? " running" : " paused");
    }
  }
}

}  // namespace

namespace {

TEST_F(CompositionWindowTest, WithTheVerbBarTheRoomTakesTheTopRowsAndTheClassicVerbAreaShowsBelow) {
  host_.ShowRemasteredLook();
  host_.options.SetInterfaceFlagA(1);  // the classic verb bar under the remastered room: 200 rows, 4:3
  // Room rows and verb-area rows of the classic picture in two flat colours (the
  // picture under the room is filtered, so flat areas keep their colour exactly).
  const uint16_t roomRows = 0x001F, verbRows = 0xFFE0;
  for (int i = 0; i < 320 * 200; ++i) picture_[i] = i < 320 * 144 ? roomRows : verbRows;
  ASSERT_TRUE(rendering_->UploadClassicPicture(picture_.data()));
  const Rgb colour{200, 40, 90};
  rendering_->SetScene(std::make_unique<SolidScene>(colour));
  RenderAndRead();
  // The room fills frame rows 0..709.2 of 985, that is screen rows 0..518.4 of the
  // 720-row frame; the verb area (classic rows 144 to 199) shows beneath it.
  int wrong = 0;
  // The last rows are filtered with the texture's zero rows below the picture.
  for (int y = 0; y < H - 4; y += 2) {
    if (y >= 516 && y <= 522) continue;  // where the room's edge meets the filtered picture
    for (int x = 160; x < 1120; x += 5) {
      if (!Near(At(x, y), y < 518 ? colour : Widen565(verbRows))) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(IsBlack(At(100, 300)));  // pillarboxed
  EXPECT_FLOAT_EQ(host_.classicRect[3], 200.0f);
}

}  // namespace

namespace {

// The menus draw after the transition mask, in viewport pixels: a message box
// dims the whole screen even while a mask is active.
TEST_F(CompositionWindowTest, MenusAfterATransitionMaskStillDrawInViewportPixels) {
  GameTask root;
  StandInTaskFactory factory(&host_, &root);
  host_.root = &root;
  root.BuildTaskTree(&host_, &factory, rendering_.get());
  root.PushSplash("English.Splash");
  root.Update(5000);
  MessageBoxRequest request;
  ASSERT_NE(root.ShowMessageBox(request), nullptr);
  root.Update(16);  // the box arrives and queues its dimming quad
  ASSERT_TRUE(root.IsMessageBoxOpen());
  host_.ShowClassicLook();
  host_.transition.activeCount = 1;
  host_.transition.singleBox = 1;  // a small box in the top-left corner: x 0..0.05, y 0..0.05
  host_.transition.values[6] = 0.05f;
  host_.transition.values[11] = 0.05f;
  RenderAndRead();
  for (const auto& [x, y] : {std::pair{200, 600}, std::pair{1000, 100}, std::pair{640, 360}}) {
    const Rgb full = Widen565(picture_[static_cast<int>((y + 0.5f) / 3.6f) * 320 + (x - 160) / 3]);
    const Rgb got = At(x, y);
    EXPECT_NEAR(got.r, full.r / 2, 2) << x << "," << y;
    EXPECT_NEAR(got.g, full.g / 2, 2) << x << "," << y;
    EXPECT_NEAR(got.b, full.b / 2, 2) << x << "," << y;
  }
  EXPECT_TRUE(IsBlack(At(10, 10)));  // under the mask
  host_.root = nullptr;
}

TEST_F(CompositionWindowTest, TheLoadingFrameShowsTheFigureFadingInAtTheCentre) {
  rendering_->CreateLoadingIndicator();
  LoadingIndicator* indicator = rendering_->GetLoadingIndicator();
  ASSERT_NE(indicator, nullptr);
  const Rgb body{kLoadingFigureBody[0], kLoadingFigureBody[1], kLoadingFigureBody[2]};
  // At 1.2 s frame 2 is drawn opaque; its box starts at (613, 294) on 1280 x
  // 720, one picture pixel 1.5 x 1.8 screen pixels. Its trunk (picture pixel
  // (16, 30) of the frame) lands at (637, 348).
  indicator->Advance(1.2f);
  rendering_->RenderLoadingFrame();
  pixels_ = WindowForTests::ReadPixels();
  EXPECT_TRUE(Near(At(637, 348), body)) << At(637, 348).r << "/" << At(637, 348).g << "/" << At(637, 348).b;
  EXPECT_TRUE(IsBlack(At(614, 295)));  // the frame's transparent corner
  EXPECT_TRUE(IsBlack(At(600, 300)));  // outside the box
  EXPECT_TRUE(IsBlack(At(10, 10)));
  // At 0.5 s frame 1 is half transparent over the cleared screen.
  indicator->ResetTime();
  indicator->Advance(0.5f);
  rendering_->RenderLoadingFrame();
  pixels_ = WindowForTests::ReadPixels();
  const Rgb half = At(637, 348);
  EXPECT_NEAR(half.r, body.r / 2, 2);
  EXPECT_NEAR(half.g, body.g / 2, 2);
  EXPECT_NEAR(half.b, body.b / 2, 2);
  // Time 0: nothing shows.
  indicator->ResetTime();
  rendering_->RenderLoadingFrame();
  pixels_ = WindowForTests::ReadPixels();
  EXPECT_TRUE(IsBlack(At(637, 348)));
  // A display change builds the texture again; the figure still draws.
  indicator->Refresh();
  indicator->Advance(1.2f);
  rendering_->RenderLoadingFrame();
  pixels_ = WindowForTests::ReadPixels();
  EXPECT_TRUE(Near(At(637, 348), body));
}

}  // namespace

// Classic talk texts over the remastered picture, composed in a real 1280 x 720
// window (Xvfb with Mesa in the test run) with the demo's font: where a text
// lands, how a squeezed one widens, and when nothing shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "game/screen/rendering_window_for_tests.h"
#include "game/view/talk_text.h"
#include "twodee/text/sprite_font.h"

namespace {

// The demo's one font, which the least font directory gives for every face.
constexpr const char* kDemoFontName = "fonts/demo.font";
constexpr int W = WindowForTests::kWidth;
constexpr int H = WindowForTests::kHeight;
// The remastered room: one dark blue.
constexpr WindowRgb kBackground{0, 0, 96};

// Pixels that are not the room's blue, by their extent (screen pixels, y down).
struct Extent {
  int left = W, top = H, right = -1, bottom = -1;  // right and bottom inclusive
  int count = 0;
  bool Empty() const { return count == 0; }
  double CentreX() const { return (left + right + 1) / 2.0; }
};

class TalkTextWindowTest : public RenderingWindowTest {
 protected:
  TalkTextWindowTest() : RenderingWindowTest(ZEM_DEMO_DATA_DIR) {}

  void SetUp() override {
    RenderingWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    font_ = TwoDee::GetFont(kDemoFontName);
    ASSERT_TRUE(manager_->EnsureLoaded(font_)) << "the demo's font";
    for (auto& font : host_.fonts) font = TwoDee::GetReadyFont(font_);
    ASSERT_NE(host_.fonts[0], nullptr);
    rendering_->SetScene(std::make_unique<SolidScene>(kBackground));
    host_.classicRunning = true;
    host_.currentRoom = 1;
    host_.ShowRemasteredLook();
    vrask::ClassicFrameSnapshot::Reset();
  }

  void TearDown() override {
    vrask::ClassicFrameSnapshot::DestroyAll();
    font_.Reset();
    RenderingWindowTest::TearDown();
  }

  // A talk text of the latest snapshot: white unless given.
  void Say(const char* text, int x, int y, bool centred, int charset = 1, uint32_t rgba = 0xFFFFFFFF) {
    vrask::ClassicTalkText entry;
    std::strncpy(entry.text, text, sizeof(entry.text) - 1);
    entry.x = static_cast<int16_t>(x);
    entry.y = static_cast<int16_t>(y);
    entry.centred = centred ? 1 : 0;
    entry.charset = static_cast<uint8_t>(charset);
    entry.rgba = rgba;
    vrask::ClassicFrameSnapshot::Latest().talkTexts.PushBack(entry);
  }

  // One frame; the extent of what differs from the room's blue inside the frame.
  Extent Render() {
    RenderAndRead();
    Extent e;
    for (int y = 15; y < H - 15; ++y) {
      for (int x = 0; x < W; ++x) {
        const WindowRgb p = At(x, y);
        if (p.r == kBackground.r && p.g == kBackground.g && p.b == kBackground.b) continue;
        e.left = std::min(e.left, x), e.right = std::max(e.right, x);
        e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
        ++e.count;
      }
    }
    return e;
  }

  qon::ResourceHandle font_;
};

TEST_F(TalkTextWindowTest, ACentredTextAtTheMiddleOfAShortRoomIsCentredOnTheView) {
  // The room's 144 rows fill 1280 x 691.2 from row 14.4: classic (160, 50) is (640, 254.4).
  Say("Hello there", 160, 50, true);
  const Extent e = Render();
  ASSERT_FALSE(e.Empty());
  EXPECT_NEAR(e.CentreX(), 640.0, 3.0) << e.left << ".." << e.right;
  EXPECT_GE(e.top, 254);
  EXPECT_LT(e.bottom, 254 + 10);
  // The whole text on one line: 11 glyphs of 6 advance, the last 5 wide.
  EXPECT_NEAR(e.right + 1 - e.left, 65, 2);
}

TEST_F(TalkTextWindowTest, ALongWordAtTheRightEdgeWidensLeftwardsUntilItFits) {
  // x 310 is 1240: 40 pixels are left before the edge, the word needs 12 x 6.
  Say("Unbelievably so", 310, 20, false);
  const Extent e = Render();
  ASSERT_FALSE(e.Empty());
  EXPECT_LT(e.left, 1240 - 30) << "moved left as it grew";
  EXPECT_LE(e.right, 1279);
  EXPECT_GE(e.right + 1 - e.left, 71) << "the long word whole on its line";
  EXPECT_GT(e.bottom - e.top, 10) << "the second word wraps below";
}

TEST_F(TalkTextWindowTest, PureBlackTextIsLaidOutButInvisible) {
  Say("In the dark", 160, 50, true, 1, 0xFF000000);
  EXPECT_TRUE(Render().Empty());
  Say("Almost black", 160, 90, true, 1, 0xFF010000);
  EXPECT_FALSE(Render().Empty()) << "only exact black is hidden";
}

TEST_F(TalkTextWindowTest, NothingIsDrawnOnceTheClassicPictureFullyShows) {
  const std::vector<uint16_t> black(320 * 200, 0);
  ASSERT_TRUE(rendering_->UploadClassicPicture(black.data()));
  host_.ShowClassicLook();
  Render();
  const std::vector<uint8_t> without = pixels_;
  Say("Hello there", 160, 50, true, 5);
  Render();
  EXPECT_TRUE(pixels_ == without);
}

TEST_F(TalkTextWindowTest, WithoutItsIconThePromptDrawsItsTextAloneAboveTheBottomCentre) {
  host_.promptAlpha = 1.0f;
  // The least localization answers with the key itself: a prompt without brackets, drawn whole.
  const Extent e = Render();
  ASSERT_FALSE(e.Empty());
  EXPECT_NEAR(e.CentreX(), 640.0, 3.0);
  EXPECT_GE(e.top, 520) << "200 of 720 virtual lines above the bottom";
  EXPECT_LT(e.bottom, 520 + 10);
  EXPECT_NEAR(e.right + 1 - e.left, 17 * 6 - 1, 2) << "MENU_HOLD_TO_SKIP";
}

TEST(PromptSplit, TheButtonBetweenBracketsIsLeftOutAndATextWithoutThemIsKeptWhole) {
  const struct {
    const char* text;
    const char* left;
    const char* right;
  } cases[] = {
      {"Hold [B] to skip", "Hold ", " to skip"},
      {"[B] skips", "", " skips"},
      {"Hold to skip", "Hold to skip", ""},
      {"Hold [B to skip", "Hold [B to skip", ""},
      {"Hold ]B[ to skip", "Hold ]B[ to skip", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const PromptParts parts = SplitPrompt(c.text);
    EXPECT_EQ(std::string(parts.left, parts.leftLength), c.left) << c.text;
    EXPECT_STREQ(parts.right, c.right) << c.text;
  }
}

}  // namespace

namespace {

TEST_F(TalkTextWindowTest, ACentredTextOnTheLeftEdgeIsSqueezedToNothingAndStillWidensIntoView) {
  // Its anchor lies on the limits' edge: no width at all is left to it.
  Say("Edge words", 0, 50, true);
  const Extent e = Render();
  ASSERT_FALSE(e.Empty());
  EXPECT_GE(e.left, 0);
  EXPECT_LT(e.right, 200);
}

}  // namespace

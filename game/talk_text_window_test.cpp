// Classic talk texts over the remastered picture, composed in a real 1280 x 720
// window (Xvfb with Mesa in the test run) with the demo's font: where a text
// lands, how a squeezed one widens, and when nothing shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "game/fake_game_hosts_for_tests.h"
#include "game/game_rendering.h"
#include "game/game_scene.h"
#include "game/least_shell_services.h"
#include "game/talk_text.h"
#include "game/window_for_tests.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"

namespace {

constexpr int W = WindowForTests::kWidth;
constexpr int H = WindowForTests::kHeight;
constexpr uint8_t kBackground[3] = {0, 0, 96};

// The remastered room: one dark blue.
class BlueScene : public GameScene {
 public:
  BlueScene() : buffer_(1, 0, false, true) {}
  void SetupProjection(float, float, float) override {}
  void Draw(EffectObject*) override {
    buffer_.AddSprite(0, 0, kFrameWidth, kFrameHeight, 1.0f, 0, 0, 1, 1, kBackground[0] / 255.0f,
                      kBackground[1] / 255.0f, kBackground[2] / 255.0f, 1.0f, Renderer::GetWhiteTexture());
    buffer_.Flush(Renderer::GetDefaultEffect(false, false));
  }
  void Update() override {}
  void AdvanceActors(uint32_t, uint32_t) override {}
  int32_t GetCameraMargin() override { return 10; }

 private:
  TwoDee::SpriteBuffer buffer_;
};

// Pixels that are not the room's blue, by their extent (screen pixels, y down).
struct Extent {
  int left = W, top = H, right = -1, bottom = -1;  // right and bottom inclusive
  int count = 0;
  bool Empty() const { return count == 0; }
  double CentreX() const { return (left + right + 1) / 2.0; }
};

class TalkTextWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_WINDOW();
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    previous_ = previous;
    ASSERT_EQ(chdir(ZEM_DEMO_DATA_DIR), 0) << ZEM_DEMO_DATA_DIR;
    changedDirectory_ = true;
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    Renderer::SetGlApi(nullptr);
    Renderer::ResetRenderState();
    Renderer::ResetDevice();
    manager_ = std::make_unique<qon::ResourceManager>(nullptr);
    rendering_ = std::make_unique<GameRendering>();
    ASSERT_TRUE(rendering_->Init(&host_, manager_.get()));
    ASSERT_TRUE(Renderer::LoadDefaultResources());
    font_ = TwoDee::GetFont(LeastFontDirectory::kFontName);
    ASSERT_TRUE(manager_->EnsureLoaded(font_)) << "the demo's font";
    for (auto& font : host_.fonts) font = TwoDee::GetReadyFont(font_);
    ASSERT_NE(host_.fonts[0], nullptr);
    rendering_->SetScene(std::make_unique<BlueScene>());
    host_.classicRunning = true;
    host_.currentRoom = 1;
    host_.ShowRemasteredLook();
    vrask::ClassicFrameSnapshot::Reset();
  }

  void TearDown() override {
    vrask::ClassicFrameSnapshot::DestroyAll();
    font_.Reset();
    if (rendering_) rendering_->Shutdown();
    rendering_.reset();
    if (manager_) {
      Renderer::ReleaseRenderResources();
      TwoDee::ReleaseResourceManager();
      manager_->Update();
      manager_->Shutdown();
      manager_.reset();
      Renderer::ResetRenderState();
      Renderer::ResetDevice();
    }
    if (changedDirectory_) {
      qon::FileSystem::Instance().Shutdown();
      ASSERT_EQ(chdir(previous_.c_str()), 0);
    }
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
    rendering_->RenderFrame(1.0f / 60.0f);
    pixels_ = WindowForTests::ReadPixels();
    Extent e;
    for (int y = 15; y < H - 15; ++y) {
      for (int x = 0; x < W; ++x) {
        const uint8_t* p = &pixels_[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
        if (p[0] == kBackground[0] && p[1] == kBackground[1] && p[2] == kBackground[2]) continue;
        e.left = std::min(e.left, x), e.right = std::max(e.right, x);
        e.top = std::min(e.top, y), e.bottom = std::max(e.bottom, y);
        ++e.count;
      }
    }
    return e;
  }

  FakeGameHost host_;
  std::unique_ptr<qon::ResourceManager> manager_;
  std::unique_ptr<GameRendering> rendering_;
  qon::ResourceHandle font_;
  std::vector<uint8_t> pixels_;
  std::string previous_;
  bool changedDirectory_ = false;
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

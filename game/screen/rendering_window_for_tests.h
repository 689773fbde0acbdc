#pragma once
// Test helper: a GameRendering over the shared test window (see
// window_for_tests.h), run from a data folder, with the renderer's default
// resources; frames are drawn and read back before they would be presented.

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/screen/game_rendering.h"
#include "game/services/game_scene.h"
#include "game/view/window_for_tests.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "twodee/sprite_buffer.h"
#include "twodee/twodee_resources.h"

struct WindowRgb {
  int r, g, b;
};

// A scene that fills the whole frame with one colour.
class SolidScene : public GameScene {
 public:
  explicit SolidScene(WindowRgb colour) : colour_(colour), buffer_(1, 0, false, true) {}
  void SetupProjection(float, float, float) override {}
  void Draw(EffectObject*) override {
    buffer_.AddSprite(0, 0, kFrameWidth, kFrameHeight, 1.0f, 0, 0, 1, 1, colour_.r / 255.0f, colour_.g / 255.0f,
                      colour_.b / 255.0f, 1.0f, Renderer::GetWhiteTexture());
    buffer_.Flush(Renderer::GetDefaultEffect(false, false));
  }
  void Update() override {}
  void AdvanceActors(uint32_t, uint32_t) override {}
  int32_t GetCameraMargin() override { return 10; }

 private:
  WindowRgb colour_;
  TwoDee::SpriteBuffer buffer_;
};

// A fixture deriving from this calls RenderingWindowTest::SetUp() first and
// returns when it skipped or failed; its TearDown ends with this TearDown.
class RenderingWindowTest : public ::testing::Test {
 protected:
  static constexpr int W = WindowForTests::kWidth;
  static constexpr int H = WindowForTests::kHeight;

  explicit RenderingWindowTest(const char* dataFolder) : dataFolder_(dataFolder) {}

  void SetUp() override {
    ZEM_REQUIRE_WINDOW();
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    previous_ = previous;
    ASSERT_EQ(chdir(dataFolder_), 0) << dataFolder_;
    changedDirectory_ = true;
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    Renderer::SetGlApi(nullptr);
    Renderer::ResetRenderState();
    Renderer::ResetDevice();
    manager_ = std::make_unique<qon::ResourceManager>(nullptr);
    rendering_ = std::make_unique<GameRendering>();
    ASSERT_TRUE(rendering_->Init(&host_, manager_.get()));
    ASSERT_TRUE(Renderer::LoadDefaultResources());
    ASSERT_EQ(Renderer::GetViewportWidth(), static_cast<uint32_t>(W));
    ASSERT_EQ(Renderer::GetViewportHeight(), static_cast<uint32_t>(H));
  }

  void TearDown() override {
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

  // Draws one frame and keeps its pixels.
  void RenderAndRead() {
    rendering_->RenderFrame(1.0f / 60.0f);
    pixels_ = WindowForTests::ReadPixels();
  }
  // The kept frame's pixel at (x, y) from the top-left corner.
  WindowRgb At(int x, int y) const {
    const size_t i = (size_t(H - 1 - y) * W + x) * 4;
    return WindowRgb{pixels_[i], pixels_[i + 1], pixels_[i + 2]};
  }

  FakeGameHost host_;
  std::unique_ptr<qon::ResourceManager> manager_;
  std::unique_ptr<GameRendering> rendering_;
  std::vector<uint8_t> pixels_;

 private:
  const char* dataFolder_;
  std::string previous_;
  bool changedDirectory_ = false;
};

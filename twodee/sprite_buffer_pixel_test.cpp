// The sprite batch drawing on a real GL context (Xvfb with Mesa in the test
// run), read back pixel by pixel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "render/gl_test_context.h"
#include "render/pixel_format.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "render/render_state.h"
#include "render/rnative_surface.h"
#include "runtime/io/file_system.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "twodee/sprite_buffer.h"

namespace TwoDee {
namespace {

constexpr uint32_t kSide = 64;

class SpriteBufferPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    previous_ = previous;
    ASSERT_EQ(chdir(ZEM_ASSET_DIR), 0);
    changedDirectory_ = true;
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
    Renderer::SetGlApi(nullptr);
    Renderer::ResetRenderState();
    Renderer::ResetDevice();
    manager_ = std::make_unique<qon::ResourceManager>(nullptr);
    ASSERT_TRUE(Renderer::Init(manager_.get()));
    ASSERT_TRUE(Renderer::LoadDefaultResources());
    ASSERT_TRUE(Renderer::GetWhiteTexture().IsReady());
    Renderer::SetWindowedViewport({kSide, kSide, 4, 0});
    // Draw into a texture of our own: a hidden window's pixels need not exist.
    target_ = std::make_unique<Renderer::RNativeSurface>(Renderer::SurfaceDesc{kSide, kSide, Renderer::kFormatRgba8, 0});
    framebuffer_ = Renderer::Gl().GenFramebuffer();
    Renderer::Gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    Renderer::Gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                        target_->GetTextureRecord()->glName, 0);
    Renderer::SetRenderState(Renderer::kStateDepthTest, 0);
    Renderer::SetClearColor(0, 0, 0, 1);
    Renderer::ApplyRenderState(true);
    Renderer::Clear();
  }
  void TearDown() override {
    if (framebuffer_) {
      Renderer::BindBackBuffer();
      Renderer::Gl().DeleteFramebuffer(framebuffer_);
      EXPECT_EQ(Renderer::Gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    target_.reset();
    if (manager_) {
      Renderer::ReleaseRenderResources();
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

  // GL rows count from the bottom; (x, y) here is in sprite pixels, y down.
  std::vector<int> Pixel(int x, int y) {
    uint8_t rgba[4] = {};
    Renderer::Gl().ReadPixels(x, static_cast<GLint>(kSide) - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
  }

  std::unique_ptr<qon::ResourceManager> manager_;
  std::unique_ptr<Renderer::RNativeSurface> target_;
  GLuint framebuffer_ = 0;
  std::string previous_;
  bool changedDirectory_ = false;
};

void ExpectRgbNear(const std::vector<int>& got, int r, int g, int b, const char* what) {
  EXPECT_NEAR(got[0], r, 2) << what;
  EXPECT_NEAR(got[1], g, 2) << what;
  EXPECT_NEAR(got[2], b, 2) << what;
}

TEST_F(SpriteBufferPixelTest, QuadsLandWhereTheirCornersSayInTheirColours) {
  // A one-channel texture with red 128: white at half alpha, blended over black.
  const std::vector<uint8_t> halfRed(4 * 4, 128);
  qon::ResourceHandle glyphs =
      Renderer::CreateSurfaceResource(4, 4, 1, Renderer::kFormatR8, halfRed.data(), halfRed.size());
  ASSERT_TRUE(glyphs.IsReady());
  {
    SpriteBuffer buffer(4, 0, false, true);
    // Red over the top-left quadrant through the white texture.
    ASSERT_TRUE(buffer.AddSprite(0, 0, 32, 32, 0, 0, 0, 1, 1, 1, 0, 0, 1, qon::ResourceHandle()));
    // Green over the right half through the half-alpha glyph texture.
    ASSERT_TRUE(buffer.AddSprite(32, 0, 64, 64, 0, 0, 0, 1, 1, 0, 1, 0, 1, glyphs));
    // A blue bar 16 wide and 8 high turned a quarter about its top-left
    // (8, 40): it then stands 8 wide and 16 high over x 0..8, y 40..56.
    ASSERT_TRUE(buffer.AddRotatedSprite(8, 40, 24, 48, 3.14159265f / 2, 8, 40, 0, 0, 0, 1, 1, 0, 0, 1, 1,
                                        Renderer::GetWhiteTexture()));
    buffer.Flush(Renderer::GetDefaultEffect(false, true));
    EXPECT_EQ(buffer.GetCount(), 0u);
  }
  ExpectRgbNear(Pixel(10, 10), 255, 0, 0, "red quadrant");
  ExpectRgbNear(Pixel(31, 31), 255, 0, 0, "red quadrant's last pixel");
  ExpectRgbNear(Pixel(10, 34), 0, 0, 0, "below the red quadrant");
  ExpectRgbNear(Pixel(40, 10), 0, 128, 0, "half-alpha green, top");
  ExpectRgbNear(Pixel(60, 60), 0, 128, 0, "half-alpha green, bottom");
  ExpectRgbNear(Pixel(4, 44), 0, 0, 255, "rotated bar");
  ExpectRgbNear(Pixel(12, 44), 0, 0, 0, "right of the rotated bar");
  ExpectRgbNear(Pixel(4, 54), 0, 0, 255, "rotated bar, lower end");
  ExpectRgbNear(Pixel(4, 60), 0, 0, 0, "below the rotated bar");
}

TEST_F(SpriteBufferPixelTest, BackToFrontSortPutsTheNearestQuadOnTop) {
  SpriteBuffer buffer(4, SpriteBuffer::kSortBackToFront, false, true);
  // Added front first; the sort draws the greater depth first, so the small
  // red quad (depth 0.1) ends on top of the big green one (depth 0.9).
  buffer.AddSprite(16, 16, 48, 48, 0.1f, 0, 0, 1, 1, 1, 0, 0, 1, qon::ResourceHandle());
  buffer.AddSprite(0, 0, 64, 64, 0.9f, 0, 0, 1, 1, 0, 1, 0, 1, qon::ResourceHandle());
  buffer.Flush(qon::ResourceHandle());
  ExpectRgbNear(Pixel(32, 32), 255, 0, 0, "front quad");
  ExpectRgbNear(Pixel(4, 4), 0, 255, 0, "back quad");
}

}  // namespace
}  // namespace TwoDee

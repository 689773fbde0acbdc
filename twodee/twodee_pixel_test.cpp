// Fonts, bundle pages and particles drawn on a real GL context (Xvfb with
// Mesa in the test run) and read back pixel by pixel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/random.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/bundle_writer.h"
#include "tools/assets/ftx_file.h"
#include "tools/assets/png_file.h"
#include "tools/assets/sprite_font_writer.h"
#include "twodee/bundle.h"
#include "twodee/image.h"
#include "twodee/particles/particle_system_free_motion.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/twodee_test_world.h"

namespace TwoDee {
namespace {

using Testing::PixelTarget;
using Testing::TestWorld;

// Holds what a drawing test needs for its whole run: the world with its files and manager, the
// target that is read back, and the handles of loaded resources.
class TwoDeePixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_GL();
    world_ = std::make_unique<TestWorld>(true);
    ASSERT_TRUE(world_->Ready());
  }
  // The target and the handles are released while the world still exists, since the handles come
  // from its manager. gtest also calls this after a failed SetUp, when the pointers may still be
  // null; reset() accepts that.
  void TearDown() override {
    target_.reset();
    handles_.clear();
    world_.reset();
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on, without the file.
  void WritePng(const std::string& name, const Assets::AssetImage& image) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(image, png, error)) << error;
    world_->WriteFile(name, png);
  }
  // Loads the resource and keeps a copy of the handle until TearDown, so a test can pass the
  // returned temporary straight to a GetReady function and go on using the object it gets.
  qon::ResourceHandle Loaded(qon::ResourceHandle handle) {
    world_->Manager().EnsureLoaded(handle);
    handles_.push_back(handle);
    return handle;
  }

  std::unique_ptr<TestWorld> world_;
  std::unique_ptr<PixelTarget> target_;
  std::vector<qon::ResourceHandle> handles_;
};

// The glyph "F" is 4 x 4 texels; drawn at scale 4 each texel is a 4 x 4 block,
// so a 16 x 16 quad at (x, y) shows the texel (i, j) at (x + 4i + 2, y + 4j + 2).
TEST_F(TwoDeePixelTest, AFontDrawsItsGlyphsAtTheirRectanglesMirroredAndFlipped) {
  // The sheet is white with alpha 0 throughout, and the loop raises alpha where the glyph has a
  // '#'. The shape therefore lies in the alpha channel alone.
  Assets::AssetImage sheet = Assets::AssetImage::Solid(8, 4, 0xFFFFFF00);
  const char* glyph[4] = {"###.", "#...", "##..", "#..."};
  // Four bytes per texel in rows of 8, with alpha last: texel (0, 1) has its alpha at (1 * 8 + 0)
  // * 4 + 3 = 35.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (glyph[y][x] == '#') sheet.rgba[(y * 8 + x) * 4 + 3] = 0xFF;
  std::vector<uint8_t> ftx, font;
  std::string error;
  ASSERT_TRUE(Assets::EncodeFtx(sheet, 1, ftx, error)) << error;
  Assets::FontSpec spec;
  spec.sheetFile = "unused.png";
  spec.lineHeight = 4;
  spec.glyphs = {{{32}, 4, 0, 8, 4, 0, 5}, {{'F'}, 0, 0, 4, 4, 4, 5}};
  ASSERT_TRUE(Assets::EncodeFont(spec, font, error)) << error;
  world_->WriteFile("fonts/pixel.ftx", ftx);
  world_->WriteFile("fonts/pixel.font", font);
  const Text::SpriteFont* loaded = GetReadyFont(Loaded(GetFont("fonts/pixel.font")));
  ASSERT_NE(loaded, nullptr);

  // Made before the flush, which names no target of its own, so that the quads land here.
  target_ = std::make_unique<PixelTarget>(64, 64);
  {
    SpriteBuffer buffer(8, 0, false, true);
    const qon::Colour white(1, 1, 1, 1);
    const qon::Vector2 scale(4, 4);
    loaded->DrawRun(&buffer, "F", 1, {8, 8}, scale, 0, white, 0, nullptr, 0);
    loaded->DrawRun(&buffer, "F", 1, {36, 8}, scale, 0, white, Text::kFlipHorizontal, nullptr, 0);
    loaded->DrawRun(&buffer, "F", 1, {8, 36}, scale, 0, white, Text::kFlipVertical, nullptr, 0);
    // Flipping mirrors each glyph within its own quad but does not reverse the run: the space
    // still comes first and pushes the "F" to the right.
    loaded->DrawRun(&buffer, " F", 2, {16, 36}, scale, 0, white, Text::kFlipVertical | Text::kFlipHorizontal,
                    nullptr, 0);
    // DrawRun only fills the buffer; the quads must be flushed before pixels are read back.
    buffer.Flush(Renderer::GetDefaultEffect(false, true));
  }
  const auto shape = [&](int x, int y) {
    std::vector<std::string> rows;
    for (int j = 0; j < 4; ++j) {
      std::string row;
      // Samples the middle of each 4 x 4 block, away from its edges. For a quad at x = 8 the
      // columns read are 10, 14, 18 and 22.
      for (int i = 0; i < 4; ++i) row += target_->Pixel(x + 4 * i + 2, y + 4 * j + 2)[0] > 128 ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  };
  using Rows = std::vector<std::string>;
  EXPECT_EQ(shape(8, 8), (Rows{"###.", "#...", "##..", "#..."})) << "as drawn in the sheet";
  EXPECT_EQ(shape(36, 8), (Rows{".###", "...#", "..##", "...#"})) << "mirrored left to right";
  EXPECT_EQ(shape(8, 36), (Rows{"#...", "##..", "#...", "###."})) << "upside down";
  // After the space (advance 5 x 4) the glyph starts at 16 + 20 = 36.
  EXPECT_EQ(shape(36, 36), (Rows{"...#", "..##", "...#", ".###"})) << "both";
  // The quad's edges: x from 8 to 24 (exclusive), y from 8 to 24.
  EXPECT_GT(target_->Pixel(8, 8)[0], 200);
  EXPECT_LT(target_->Pixel(7, 8)[0], 10);
  EXPECT_GT(target_->Pixel(8, 23)[0], 200);
  EXPECT_LT(target_->Pixel(8, 24)[0], 10);
}

TEST_F(TwoDeePixelTest, ABundlePageDrawsItsTwoPartsSideBySide) {
  WritePng("textures/red.png", Assets::AssetImage::Solid(20, 16, 0xFF0000FF));
  WritePng("textures/green.png", Assets::AssetImage::Solid(24, 16, 0x00FF00FF));
  Assets::BundleSpec spec;
  // The page is 32 wide: 20 from the red picture and 12 from the green one. The green picture is
  // 24 wide, so just its left half is used.
  spec.pages = {{32, 16, {{0, 0, "textures/red.png", {0, 0, 20, 16}}, {20, 0, "textures/green.png", {0, 0, 12, 16}}}}};
  std::vector<uint8_t> bytes;
  Assets::EncodeBundle(spec, bytes);
  world_->WriteFile("ui/page.bundle", bytes);
  const Bundle* bundle = GetReadyBundle(Loaded(GetBundle("ui/page.bundle")));
  ASSERT_NE(bundle, nullptr);

  target_ = std::make_unique<PixelTarget>(64, 64);
  {
    SpriteBuffer buffer(8, 0, false, true);
    // The target rectangle is 32 x 32, so the width keeps its size while the height doubles, and
    // the seam stays 20 pixels from the left edge.
    GetReadyImage(bundle->GetPage(0))->DrawInRect(&buffer, 10, 10, 42, 42, 0, qon::Colour(1, 1, 1, 1));
    buffer.Flush(Renderer::GetDefaultEffect(false, true));
  }
  // Stretched to 32 x 32: red over x 10..30, green over 30..42, both over y 10..42.
  const struct {
    // The first four points lie inside, with x = 29 and x = 31 on either side of the seam; the
    // last four lie just outside the left, right, bottom and top edges and must stay black.
    int x, y, r, g;
  } points[] = {{11, 11, 255, 0}, {29, 40, 255, 0}, {31, 11, 0, 255}, {41, 40, 0, 255},
                {9, 20, 0, 0},    {43, 20, 0, 0},   {20, 43, 0, 0},   {20, 9, 0, 0}};
  for (const auto& p : points) {
    const std::vector<int> pixel = target_->Pixel(p.x, p.y);
    EXPECT_NEAR(pixel[0], p.r, 3) << p.x << "," << p.y;
    EXPECT_NEAR(pixel[1], p.g, 3) << p.x << "," << p.y;
  }
}

TEST_F(TwoDeePixelTest, AdditiveParticlesBrightenOnlyTheEmittersArea) {
  // Fixes the random sequence, so that the particles fall in the same places on each run.
  qon::Random::Seed(5);
  Particles::ParticleSystemFreeMotion system(1, 20, 0, 5);
  system.SetTexture(Renderer::GetWhiteTexture());
  system.emitterPosition = {48, 48};
  system.boxOffset = {-4, -4};
  system.boxSize = {8, 8};
  // With no speed, and with equal start, middle and end values, a particle's place, size and
  // colour do not depend on its age, so the covered area can be worked out in advance.
  system.speed = 0;
  system.sizeStart = system.sizeMid = system.sizeEnd = {8, 8};
  system.colourStart = system.colourMid = system.colourEnd = {0.25f, 0.25f, 0.25f, 1};
  system.Advance(0.2f);
  ASSERT_TRUE(system.started);

  target_ = std::make_unique<PixelTarget>(96, 96);
  // A grey ground shows that colour is added: plain drawing of the same 0.25 grey would leave it
  // unchanged.
  Renderer::SetClearColor(0.25f, 0.25f, 0.25f, 1);
  Renderer::Clear();
  system.Draw();
  // Particles lie within 44..52 and are 8 wide: nothing outside 40..56 changes.
  const int grey = target_->Pixel(5, 5)[0];
  EXPECT_NEAR(grey, 64, 2);
  // One particle adds about 0.25 * 255 = 64, so a rise of more than 100 takes at least two
  // overlapping ones. The next check, at 50, is met by one.
  EXPECT_GT(target_->Pixel(48, 48)[0], grey + 100) << "overlapping particles add up";
  EXPECT_GT(target_->Pixel(45, 51)[1], grey + 50);
  for (const auto& [x, y] : {std::pair{38, 48}, std::pair{58, 48}, std::pair{48, 38}, std::pair{48, 58},
                             std::pair{90, 90}, std::pair{20, 70}})
    EXPECT_EQ(target_->Pixel(x, y)[0], grey) << x << "," << y;
}

}  // namespace
}  // namespace TwoDee

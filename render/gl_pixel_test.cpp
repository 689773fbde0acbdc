// Pixel read-back tests on a real GL context (Xvfb with Mesa in the test run).
#include <gtest/gtest.h>
#include <squish.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "render/effect_parameter_ids.h"
#include "render/effect_program.h"
#include "render/gl_test_context.h"
#include "render/imaging/dxt_reader.h"
#include "render/imaging/png_reader.h"
#include "render/pixel_format.h"
#include "render/render_device.h"
#include "render/render_state.h"
#include "render/rnative_surface.h"
#include "render/vertex_stream.h"
#include "tools/assets/dxt_file.h"
#include "tools/assets/png_file.h"

namespace Renderer {
namespace {

// A file that cannot be opened is recorded as a failure without stopping the test, and the result
// is then empty. Binary mode keeps the bytes unchanged on each platform.
std::vector<uint8_t> ReadAsset(const std::string& name) {
  std::ifstream in(std::string(ZEM_ASSET_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Side in pixels of the render target, the viewport and the quad, which keeps the three in step.
constexpr uint32_t kSide = 64;

// Each test draws into a render-target surface of its own: the pixels of a
// hidden window are not guaranteed to exist.
class GlPixelTest : public ::testing::Test {
 protected:
  // The context check comes first because it may skip or fail, and either one returns from here
  // before a GL call is made. The framebuffer stays bound afterwards, so clears, draws and
  // ReadPixels in the test body work on target_.
  void SetUp() override {
    ZEM_REQUIRE_GL();
    // Puts the real layer back in case an earlier test installed another one.
    SetGlApi(nullptr);
    ResetRenderState();
    ResetDevice();
    ASSERT_TRUE(InitDevice());
    SetWindowedViewport({kSide, kSide, 4, 0});
    target_ = std::make_unique<RNativeSurface>(SurfaceDesc{kSide, kSide, kFormatRgba8, 0});
    framebuffer_ = Gl().GenFramebuffer();
    Gl().BindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    Gl().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                              target_->GetTextureRecord()->glName, 0);
    // The framebuffer has a colour attachment and no depth buffer, so depth testing has nothing to
    // compare with.
    SetRenderState(kStateDepthTest, 0);
    ApplyRenderState(true);
  }
  // Also runs after a skipped SetUp. The framebuffer goes before the texture attached to it, and
  // the error check comes last so that it covers the test body and the releases.
  void TearDown() override {
    // Zero means SetUp stopped before making the framebuffer.
    if (framebuffer_) {
      BindBackBuffer();
      Gl().DeleteFramebuffer(framebuffer_);
    }
    target_.reset();
    EXPECT_EQ(Gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // GL counts y from the bottom row. One RGBA pixel is four bytes, so pack alignment cannot add
  // padding.
  std::vector<uint8_t> Pixel(int x, int y) {
    std::vector<uint8_t> rgba(4);
    Gl().ReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  // Draws the surface over the whole target through the effect, with the
  // sprite batch's colour decoding for four-byte formats.
  void DrawQuad(EffectProgram& effect, RNativeSurface& surface) {
    static const VertexElement kElements[] = {{2, 0, 0}, {3, 2, 0}, {1, 3, 0}, kVertexElementEnd};
    VertexLayout layout;
    layout.SetDescription(VertexDeclarationDesc(kElements));
    RNativeVertexStream stream(layout.Description(), 6, true);
    uint8_t* bytes = nullptr;
    // A failing ASSERT here leaves this helper alone; the calling test carries on to its pixel
    // check.
    ASSERT_TRUE(stream.Lock(&bytes));
    const float s = static_cast<float>(kSide);
    // Two triangles sharing the diagonal from (64, 0) to (0, 64) cover the whole square.
    const float corners[6][2] = {{0, 0}, {s, 0}, {0, s}, {0, s}, {s, 0}, {s, s}};
    for (int i = 0; i < 6; ++i) {
      // Nine floats, 36 bytes: x, y, 0, four ones, then the corner scaled to 0..1 as texture
      // coordinates. Corner (64, 0) gets (1, 0), and the sixth vertex starts at byte 180.
      const float vertex[9] = {corners[i][0], corners[i][1], 0, 1, 1, 1, 1, corners[i][0] / s, corners[i][1] / s};
      std::memcpy(bytes + i * sizeof(vertex), vertex, sizeof(vertex));
    }
    stream.Unlock();
    ASSERT_TRUE(effect.Begin());
    surface.Bind(0);
    // Read by rows, a sample (x, y, z, w) gives red x - y + w, green y + w, blue w - x - y and
    // alpha z. The offsets remove a bias of 128/255 in x and y: it cancels in red, counts once in
    // green and twice in blue. With x and y both at 128/255 all three colours equal w, a grey.
    const float colourMap[16] = {1, -1, 0, 1, 0, 1, 0, 1, -1, -1, 0, 1, 0, 0, 1, 0};
    const float colourOffset[4] = {0, -128.0f / 255.0f, 256.0f / 255.0f, 0};
    effect.SetValue(ParameterIds().colorMap, colourMap);
    effect.SetValue(ParameterIds().colorOffset, colourOffset);
    effect.CommitParameters();
    MakeVertexLayoutCurrent(&layout);
    BindVertexBuffer(&stream);
    DrawTriangles(0, 2);
    // The stream and layout are locals, so both are detached before they go out of scope.
    UnbindVertexBuffer();
    MakeVertexLayoutCurrent(nullptr);
    surface.Unbind();
    effect.End();
  }

  // Held by pointer because it can be built only once the device is up and must be released inside
  // TearDown.
  std::unique_ptr<RNativeSurface> target_;
  GLuint framebuffer_ = 0;
};

// The size check is fatal so the loop cannot index past the shorter vector. The tolerance is in
// steps of one byte value.
void ExpectNear(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want, int tolerance,
                const std::string& what) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tolerance) << what << " byte " << i;
}

// The test passes no colour, so this pins the clear colour the device has after its reset and
// initialisation.
TEST_F(GlPixelTest, ClearReadsBackPureBlue) {
  Clear();
  EXPECT_EQ(Pixel(10, 10), (std::vector<uint8_t>{0, 0, 255, 255}));
}

// Decode and load failures are recorded but do not stop the caller, which still gets a surface.
std::unique_ptr<RNativeSurface> SurfaceFromPng(const std::vector<uint8_t>& file) {
  Imaging::PngReader reader;
  EXPECT_TRUE(reader.Decode(file.data(), file.size()));
  auto surface = std::make_unique<RNativeSurface>();
  EXPECT_TRUE(surface->GetTextureRecord()->LoadFromReader(reader));
  return surface;
}

TEST_F(GlPixelTest, DefaultTexturesDrawThroughTheSpriteEffect) {
  const std::vector<uint8_t> effectFile = ReadAsset("shaders/sprite2d.fx.gl");
  EffectProgram effect;
  ASSERT_TRUE(effect.Build(effectFile.data(), effectFile.size()));
  struct Case {
    const char* name;
    std::vector<uint8_t> rgb;
  };
  const Case cases[] = {{"textures/white4x4.png", {255, 255, 255}}, {"textures/black4x4.png", {0, 0, 0}}};
  for (const Case& c : cases) {
    // Starting from blue makes a quad that never got drawn fail against both white and black.
    Clear();
    auto surface = SurfaceFromPng(ReadAsset(c.name));
    DrawQuad(effect, *surface);
    std::vector<uint8_t> pixel = Pixel(32, 32);
    // Only colour is compared; alpha is dropped.
    pixel.resize(3);
    ExpectNear(pixel, c.rgb, 1, c.name);
  }
}

TEST_F(GlPixelTest, RedPngReadsBackRedThroughTheColourConversion) {
  std::vector<uint8_t> file;
  std::string error;
  // 0xFF0000FF is opaque red whether its bytes are taken as RGBA or ABGR.
  ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(4, 4, 0xFF0000FF), file, error));
  const std::vector<uint8_t> effectFile = ReadAsset("shaders/sprite2d_point.fx.gl");
  EffectProgram effect;
  ASSERT_TRUE(effect.Build(effectFile.data(), effectFile.size()));
  Clear();
  auto surface = SurfaceFromPng(file);
  DrawQuad(effect, *surface);
  std::vector<uint8_t> pixel = Pixel(5, 50);
  pixel.resize(3);
  // Red, unlike the white and black cases, has unequal channels, so swapped colour terms show up
  // here.
  ExpectNear(pixel, {255, 0, 0}, 2, "red");
}

TEST_F(GlPixelTest, Rgb565DynamicSurfaceKeepsTheTopLeftOfALargerPicture) {
  RNativeDynamicSurface surface(4, 2, kFormatRgb565);
  // 6 x 3 picture: pure red, green and blue columns repeating.
  const uint16_t colours[3] = {0xF800, 0x07E0, 0x001F};
  // The last row is white, a value the expected result does not contain, so a wrongly chosen row
  // is visible.
  std::vector<uint16_t> picture(6 * 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 6; ++x) picture[y * 6 + x] = y == 2 ? 0xFFFF : colours[x % 3];
  // Source rows are 6 pixels apart although the surface is 4 wide. Stepping by 4 would start the
  // second row at picture[4], which is green instead of red.
  ASSERT_TRUE(surface.UpdatePixels(picture.data(), 6, 3));
  std::vector<uint8_t> rgba(4 * 2 * 4);
  Gl().BindTexture(GL_TEXTURE_2D, surface.GetTextureRecord()->glName);
  Gl().GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  Gl().BindTexture(GL_TEXTURE_2D, 0);
  // Columns 0 to 3 of the source: red, green, blue, and red again because 3 % 3 is 0. Full 5- and
  // 6-bit channels expand to exactly 255.
  const std::vector<uint8_t> row = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 255};
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin(), rgba.begin() + 16), row);
  EXPECT_EQ(std::vector<uint8_t>(rgba.begin() + 16, rgba.end()), row) << "the third source row is cropped away";
}

// The sizes cover whole blocks (8 x 8), sides that are no multiple of four (6 x 6) and a
// non-square picture (12 x 20).
TEST_F(GlPixelTest, DxtTextureMatchesTheReferenceDecodeOfTheSameBlocks) {
  for (const auto& [width, height] : {std::pair<uint32_t, uint32_t>{8, 8}, {6, 6}, {12, 20}}) {
    Assets::AssetImage image;
    image.width = width;
    image.height = height;
    // The gradients stay within a byte even at 12 x 20: the extremes are 220, 228, 46 and 216, so
    // no channel wraps.
    for (uint32_t y = 0; y < height; ++y)
      for (uint32_t x = 0; x < width; ++x)
        image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(x * 20), static_cast<uint8_t>(y * 12),
                                             static_cast<uint8_t>(255 - x * y), static_cast<uint8_t>(128 + x * 8)});
    for (Assets::DxtKind kind : {Assets::DxtKind::Dxt1, Assets::DxtKind::Dxt5}) {
      const Assets::DxtOptions options{kind, true, false};
      std::vector<uint8_t> file;
      std::string error;
      ASSERT_TRUE(Assets::EncodeDxt(image, options, file, error));
      Imaging::DxtReader reader;
      ASSERT_TRUE(reader.Decode(file.data(), file.size()));
      TextureRecord texture;
      ASSERT_TRUE(texture.SetData(reader.GetWidth(), reader.GetHeight(), reader.GetLevelCount(), reader.GetFormat(),
                                  kTextureStatic, reader.GetDecodedData(), reader.GetDecodedSize()));
      // Checked right after the upload, so a rejected size is reported with its dimensions.
      EXPECT_EQ(Gl().GetError(), static_cast<GLenum>(GL_NO_ERROR)) << width << "x" << height;
      std::vector<uint8_t> fromGl(size_t{width} * height * 4);
      Gl().BindTexture(GL_TEXTURE_2D, texture.glName);
      Gl().PixelStorei(GL_PACK_ALIGNMENT, 1);
      Gl().GetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, fromGl.data());
      Gl().BindTexture(GL_TEXTURE_2D, 0);
      // The file holds the layout's blocks (a 6-pixel side has one); GL was given
      // them padded: pixels past the last block show that block again.
      const int flags = kind == Assets::DxtKind::Dxt5 ? squish::kDxt5 : squish::kDxt1;
      const uint32_t blockBytes = kind == Assets::DxtKind::Dxt5 ? 16 : 8;
      const uint32_t blocksX = CompressedBlocks(width), blocksY = CompressedBlocks(height);
      std::vector<uint8_t> reference(fromGl.size());
      for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
          // In the 6 x 6 case x = 5 falls in block 1, which is clamped to 0; x % 4 = 1 then picks
          // column 1 of that block.
          const uint32_t bx = std::min(x / 4, blocksX - 1), by = std::min(y / 4, blocksY - 1);
          uint8_t block[16 * 4];
          // Blocks are stored row by row. The block is decoded again for each pixel, which is
          // affordable at these sizes.
          squish::Decompress(block, reader.GetDecodedData() + (size_t{by} * blocksX + bx) * blockBytes, flags);
          std::memcpy(&reference[(size_t{y} * width + x) * 4], &block[((y % 4) * 4 + x % 4) * 4], 4);
        }
      }
      // GL and squish may round interpolated colours differently, hence the small tolerance.
      ExpectNear(fromGl, reference, 2, std::to_string(width) + "x" + std::to_string(height));
    }
  }
}

}  // namespace
}  // namespace Renderer

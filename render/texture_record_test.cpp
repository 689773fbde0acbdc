#include "render/texture_record.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "render/pixel_format.h"
#include "render/recording_gl_scope.h"
#include "render/rnative_surface.h"

namespace Renderer {
namespace {

using Call = RecordingGlApi;

TEST(TextureRecord, CompressedLevelsUploadTheBlockCountGlRequires) {
  // Sides that are not multiples of 4 round their block count up: GL rejects
  // an image size that does not cover every pixel.
  struct Case {
    uint32_t format, width, height;
    int bytes;
  };
  const Case cases[] = {
      {kFormatDxt1, 8, 8, 32}, {kFormatDxt1, 6, 6, 32}, {kFormatDxt1, 2, 2, 8},
      {kFormatDxt1, 5, 9, 48}, {kFormatDxt5, 8, 8, 64}, {kFormatDxt5, 1, 1, 16},
  };
  for (const Case& c : cases) {
    RecordingGlScope scope;
    std::vector<uint8_t> blocks(static_cast<size_t>(c.bytes));
    TextureRecord record;
    ASSERT_TRUE(record.SetData(c.width, c.height, 1, c.format, kTextureStatic, blocks.data(), blocks.size()));
    const GLenum internal = UploadFormatFor(c.format).internalFormat;
    EXPECT_EQ(scope.gl.Count(Call::Text("CompressedTexImage2D", GL_TEXTURE_2D, 0, internal, c.width, c.height, c.bytes)),
              1u)
        << c.width << "x" << c.height;
  }
}

// A level whose side is not a multiple of 4 holds fewer blocks than GL needs:
// the upload repeats the last block of each row and the last row of blocks.
TEST(TextureRecord, CompressedLevelsArePaddedToWholeBlocksForGl) {
  RecordingGlScope scope;
  // DXT1 12 x 12 with 3 levels: 3 x 3 blocks, then 6 x 6 and 3 x 3 with one block each.
  std::vector<uint8_t> data(72 + 8 + 8);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 8);  // block number in every byte
  TextureRecord record;
  ASSERT_TRUE(record.SetData(12, 12, 3, kFormatDxt1, kTextureStatic, data.data(), data.size()));
  ASSERT_EQ(scope.gl.uploads.size(), 3u);
  auto blocksOf = [](const std::vector<uint8_t>& bytes) {
    std::vector<int> blocks;
    for (size_t i = 0; i < bytes.size(); i += 8) blocks.push_back(bytes[i]);
    return blocks;
  };
  EXPECT_EQ(blocksOf(scope.gl.uploads[0]), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(blocksOf(scope.gl.uploads[1]), (std::vector<int>{9, 9, 9, 9}));  // 6 x 6: 2 x 2 for GL
  EXPECT_EQ(blocksOf(scope.gl.uploads[2]), (std::vector<int>{10}));
  EXPECT_EQ(scope.gl.Count(Call::Text("CompressedTexImage2D", GL_TEXTURE_2D, 1,
                                      UploadFormatFor(kFormatDxt1).internalFormat, 6, 6, 32)),
            1u);

  // 5 x 9: one block across, two down in the buffer; GL takes 2 x 3.
  scope.gl.uploads.clear();
  const std::vector<uint8_t> tall = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
  ASSERT_TRUE(record.SetData(5, 9, 1, kFormatDxt1, kTextureStatic, tall.data(), tall.size()));
  ASSERT_EQ(scope.gl.uploads.size(), 1u);
  EXPECT_EQ(blocksOf(scope.gl.uploads[0]), (std::vector<int>{0, 0, 1, 1, 1, 1}));
  // One byte short of the layout is refused before GL sees anything.
  scope.gl.uploads.clear();
  EXPECT_FALSE(record.SetData(5, 9, 1, kFormatDxt1, kTextureStatic, tall.data(), tall.size() - 1));
  EXPECT_TRUE(scope.gl.uploads.empty());
}

TEST(TextureRecord, MipChainUploadsEveryLevelFromConsecutiveBytes) {
  RecordingGlScope scope;
  // DXT5 256x256 with 9 levels: 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 16 + 16 bytes.
  std::vector<uint8_t> data(87408);
  TextureRecord record;
  ASSERT_TRUE(record.SetData(256, 256, 9, kFormatDxt5, kTextureStatic, data.data(), data.size()));
  const std::vector<size_t> sizes = {65536, 16384, 4096, 1024, 256, 64, 16, 16, 16};
  ASSERT_EQ(scope.gl.uploads.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(scope.gl.uploads[i].size(), sizes[i]) << "level " << i;
  EXPECT_EQ(scope.gl.Count(Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 8)), 1u);
  EXPECT_TRUE(record.HasMipmaps());
}

TEST(TextureRecord, RefusesPixelsShorterThanTheLevelChain) {
  RecordingGlScope scope;
  std::vector<uint8_t> data(87407);
  TextureRecord record;
  EXPECT_FALSE(record.SetData(256, 256, 9, kFormatDxt5, kTextureStatic, data.data(), data.size()));
  EXPECT_TRUE(scope.gl.uploads.empty());
  std::vector<uint8_t> rgba(4 * 4 * 4 - 1);
  EXPECT_FALSE(record.SetData(4, 4, 1, kFormatRgba8, kTextureStatic, rgba.data(), rgba.size()));
  EXPECT_TRUE(scope.gl.uploads.empty());
}

TEST(TextureRecord, UploadsSetUnpackAlignmentFirstAndUseTheFormatTable) {
  struct Case {
    uint32_t format;
    GLint internal;
    GLenum format_, type;
  };
  const Case cases[] = {
      {kFormatRgb565, GL_RGBA, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
      {kFormatRgba4444, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
      {kFormatRgb888, GL_RGBA, GL_RGB, GL_UNSIGNED_BYTE},
      {kFormatPngRgba, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE},
      {kFormatR8, GL_R8, GL_RED, GL_UNSIGNED_BYTE},
      {kFormatRg8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
  };
  for (const Case& c : cases) {
    RecordingGlScope scope;
    std::vector<uint8_t> pixels(3 * 3 * 4);
    TextureRecord record;
    ASSERT_TRUE(record.SetData(3, 3, 1, c.format, kTextureStatic, pixels.data(), pixels.size()));
    const std::vector<std::string> expected = {
        Call::Text("GenTexture", 1),
        Call::Text("BindTexture", GL_TEXTURE_2D, 1),
        Call::Text("PixelStorei", GL_UNPACK_ALIGNMENT, 1),
        Call::Text("TexImage2D", GL_TEXTURE_2D, 0, c.internal, 3, 3, c.format_, c.type, 1),
        Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0),
        Call::Text("BindTexture", GL_TEXTURE_2D, 0),
    };
    EXPECT_EQ(scope.gl.calls, expected) << "format " << c.format;
  }
}

TEST(TextureRecord, FormatsWithoutAnUploadLeaveTheTextureWithoutAnImage) {
  for (uint32_t format : {8u, 9u, 11u}) {
    RecordingGlScope scope;
    std::vector<uint8_t> pixels(64);
    TextureRecord record;
    EXPECT_TRUE(record.SetData(4, 4, 1, format, kTextureStatic, pixels.data(), pixels.size()));
    EXPECT_NE(record.glName, 0u);
    EXPECT_TRUE(scope.gl.uploads.empty()) << format;
  }
}

TEST(TextureRecord, UpdatePixelsCropsALargerPictureToTheTopLeft) {
  RecordingGlScope scope;
  RNativeDynamicSurface surface(512, 256, kFormatRgb565);
  std::vector<uint16_t> picture(640 * 400);
  std::iota(picture.begin(), picture.end(), uint16_t{0});
  scope.gl.Reset();
  ASSERT_TRUE(surface.UpdatePixels(picture.data(), 640, 400));
  ASSERT_EQ(scope.gl.uploads.size(), 1u);
  const std::vector<uint8_t>& upload = scope.gl.uploads[0];
  ASSERT_EQ(upload.size(), 512u * 256u * 2u);
  for (uint32_t y : {0u, 1u, 255u})
    for (uint32_t x : {0u, 511u}) {
      const uint16_t got = static_cast<uint16_t>(upload[(y * 512 + x) * 2] | (upload[(y * 512 + x) * 2 + 1] << 8));
      EXPECT_EQ(got, picture[y * 640 + x]) << x << "," << y;
    }
}

TEST(TextureRecord, UpdatePixelsPadsASmallerPictureWithZeros) {
  RecordingGlScope scope;
  RNativeDynamicSurface surface(4, 4, kFormatR8);
  const std::vector<uint8_t> picture(2 * 2, 0xAB);
  scope.gl.Reset();
  ASSERT_TRUE(surface.UpdatePixels(picture.data(), 2, 2));
  const std::vector<uint8_t> expected = {0xAB, 0xAB, 0, 0, 0xAB, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(scope.gl.uploads.at(0), expected);
}

TEST(TextureRecord, BlockCompressedDynamicSurfaceRefusesANewSize) {
  RecordingGlScope scope;
  RNativeDynamicSurface surface(8, 8, kFormatDxt1);
  std::vector<uint8_t> blocks(256);
  EXPECT_FALSE(surface.UpdatePixels(blocks.data(), 16, 16));
  EXPECT_TRUE(scope.gl.uploads.empty());
}

TEST(TextureRecord, BindingAnEmptySurfaceDisablesTexturing) {
  RecordingGlScope scope;
  RNativeSurface surface;
  surface.Bind(3);
  EXPECT_EQ(scope.gl.calls, (std::vector<std::string>{Call::Text("ActiveTexture", GL_TEXTURE0),
                                                       Call::Text("BindTexture", GL_TEXTURE_2D, 0),
                                                       Call::Text("Disable", GL_TEXTURE_2D)}));
}

TEST(TextureRecord, ZeroSizeDeletesTheTexture) {
  RecordingGlScope scope;
  std::vector<uint8_t> pixels(64);
  TextureRecord record;
  record.SetData(4, 4, 1, kFormatRgba8, kTextureStatic, pixels.data(), pixels.size());
  record.SetData(0, 4, 1, kFormatRgba8, kTextureStatic, pixels.data(), pixels.size());
  EXPECT_EQ(record.glName, 0u);
  EXPECT_EQ(scope.gl.Count(Call::Text("DeleteTexture", 1)), 1u);
}

}  // namespace
}  // namespace Renderer

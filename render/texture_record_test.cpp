/*
 * Checks what a texture record sends to GL by letting it run against a recorder. The recorder
 * keeps the calls as text, for exact comparison of arguments and order, and the uploaded bytes
 * separately. Each test opens its own recording scope before it creates a record or surface, so
 * the record is destroyed first and its final delete still finds the recorder. Sizes are chosen
 * around the points where the layout in the buffer and the layout GL wants differ.
 */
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
    // Size GL wants, with each side rounded up to whole blocks: 5 x 9 in DXT1 is 2 x 3 blocks of 8
    // bytes, 48; 1 x 1 in DXT5 is still one block of 16.
    int bytes;
  };
  const Case cases[] = {
      {kFormatDxt1, 8, 8, 32}, {kFormatDxt1, 6, 6, 32}, {kFormatDxt1, 2, 2, 8},
      {kFormatDxt1, 5, 9, 48}, {kFormatDxt5, 8, 8, 64}, {kFormatDxt5, 1, 1, 16},
  };
  for (const Case& c : cases) {
    RecordingGlScope scope;
    // Sized for GL, which can be more than the record needs: 6 x 6 DXT1 reads 8 of these 32 bytes.
    // A buffer that is too long is accepted.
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
  // One byte per 8-byte block is enough to identify it, because the data above repeats the block
  // number through the block.
  auto blocksOf = [](const std::vector<uint8_t>& bytes) {
    std::vector<int> blocks;
    for (size_t i = 0; i < bytes.size(); i += 8) blocks.push_back(bytes[i]);
    return blocks;
  };
  // 12 is a multiple of 4, so level 0 goes out unchanged. Level 1 then has to start at block 9,
  // which shows that reading moves on by the buffer's size and not by the padded one.
  EXPECT_EQ(blocksOf(scope.gl.uploads[0]), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(blocksOf(scope.gl.uploads[1]), (std::vector<int>{9, 9, 9, 9}));  // 6 x 6: 2 x 2 for GL
  EXPECT_EQ(blocksOf(scope.gl.uploads[2]), (std::vector<int>{10}));
  EXPECT_EQ(scope.gl.Count(Call::Text("CompressedTexImage2D", GL_TEXTURE_2D, 1,
                                      UploadFormatFor(kFormatDxt1).internalFormat, 6, 6, 32)),
            1u);

  // 5 x 9: one block across, two down in the buffer; GL takes 2 x 3.
  scope.gl.uploads.clear();
  // The buffer counts 5 / 4 = 1 block across and 9 / 4 = 2 down, 16 bytes. Each block is doubled
  // to fill its row, giving 0 0 and 1 1, and the last row is repeated as 1 1 for the third.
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
  // The buffer is exactly as long as the chain. The last three levels, 4 x 4, 2 x 2 and 1 x 1,
  // each still take one whole 16-byte block.
  ASSERT_TRUE(record.SetData(256, 256, 9, kFormatDxt5, kTextureStatic, data.data(), data.size()));
  const std::vector<size_t> sizes = {65536, 16384, 4096, 1024, 256, 64, 16, 16, 16};
  ASSERT_EQ(scope.gl.uploads.size(), sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) EXPECT_EQ(scope.gl.uploads[i].size(), sizes[i]) << "level " << i;
  EXPECT_EQ(scope.gl.Count(Call::Text("TexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 8)), 1u);
  EXPECT_TRUE(record.HasMipmaps());
}

TEST(TextureRecord, RefusesPixelsShorterThanTheLevelChain) {
  RecordingGlScope scope;
  // One byte short of the 87408 the chain needs. The first eight levels would fit, but the length
  // is checked before the first upload, so none is sent.
  std::vector<uint8_t> data(87407);
  TextureRecord record;
  EXPECT_FALSE(record.SetData(256, 256, 9, kFormatDxt5, kTextureStatic, data.data(), data.size()));
  EXPECT_TRUE(scope.gl.uploads.empty());
  std::vector<uint8_t> rgba(4 * 4 * 4 - 1);
  EXPECT_FALSE(record.SetData(4, 4, 1, kFormatRgba8, kTextureStatic, rgba.data(), rgba.size()));
  EXPECT_TRUE(scope.gl.uploads.empty());
}

// A DXT colour block: two 5:6:5 endpoints and one index for all 16 texels.
std::vector<uint8_t> ColourBlock(uint16_t c0, uint16_t c1, uint8_t index) {
  // Repeats the two-bit index for the four texels of a row: index 2 gives 0xAA and index 3 gives
  // 0xFF. The index must be 0 to 3, or its bits would run into the neighbouring texel's.
  const uint8_t indices = static_cast<uint8_t>(index | (index << 2) | (index << 4) | (index << 6));
  return {static_cast<uint8_t>(c0), static_cast<uint8_t>(c0 >> 8), static_cast<uint8_t>(c1),
          static_cast<uint8_t>(c1 >> 8), indices, indices, indices, indices};
}

// What covers a target opaquely needs no clear under it: a static picture is
// opaque when every texel of every level reads full alpha through the sprite
// effects, which take it from the stored third channel (blue).
TEST(TextureRecord, APictureIsOpaqueWhenEveryTexelOfEveryLevelHasFullAlpha) {
  constexpr uint16_t kBlueFull = 0x841F, kBlueLess = 0x841E;  // blue 31 and 30
  // DXT5's colour block always has four entries: endpoint 0 below endpoint 1
  // does not make the fourth transparent. Its alpha block holds luma.
  std::vector<uint8_t> dxt5Full(8, 0);
  // The second endpoint becomes 0x8C1F, above 0x841F but still with blue 31. In DXT1 this order
  // would make index 3 transparent; in DXT5 it is a blend of two full ends.
  for (uint8_t b : ColourBlock(kBlueFull, kBlueFull | 0x0800, 3)) dxt5Full.push_back(b);
  std::vector<uint8_t> dxt5Mixed(8, 0xFF);
  // Index 2 mixes two parts of blue 31 with one part of blue 30 and so falls below full. The 0xFF
  // alpha block does not help, just as the zero one above does no harm.
  for (uint8_t b : ColourBlock(kBlueFull, kBlueLess, 2)) dxt5Mixed.push_back(b);
  struct Case {
    const char* what;
    uint32_t format, width, height, levels, kind;
    std::vector<uint8_t> pixels;
    bool opaque;
  };
  std::vector<uint8_t> rgba(4 * 4 * 4, 0x40);
  for (size_t i = 2; i < rgba.size(); i += 4) rgba[i] = 255;
  std::vector<uint8_t> rgbaOneLess = rgba;
  // The blue byte of texel 9, one step below full, at offset 38.
  rgbaOneLess[4 * 9 + 2] = 254;
  std::vector<uint8_t> chain = rgba;  // 4x4, then 2x2 with one texel below full
  chain.insert(chain.end(), rgba.begin(), rgba.begin() + 16);
  // Skips the 64 bytes of level 0 and one texel of level 1, then takes its blue byte, so the first
  // level alone would still pass.
  chain[64 + 4 + 2] = 0;
  // For DXT1 the endpoint order picks the mode: 0x841F before 0x001F gives four colours, the
  // reverse gives three plus a transparent entry. The pair 0x841F and 0x841E shows that the
  // entries in use count, not the endpoints: index 0 is opaque, index 2 is not. The 565 bytes are
  // little-endian, so 0xFE, 0xFF is 0xFFFE with blue 30.
  const Case cases[] = {
      {"RGBA, all full", kFormatRgba8, 4, 4, 1, kTextureStatic, rgba, true},
      {"PNG RGBA, one texel below", kFormatPngRgba, 4, 4, 1, kTextureStatic, rgbaOneLess, false},
      {"a second level below", kFormatRgba8b, 4, 4, 2, kTextureStatic, chain, false},
      {"dynamic", kFormatRgba8, 4, 4, 1, kTextureDynamic, rgba, false},
      {"565, blue 31", kFormatRgb565, 2, 1, 1, kTextureStatic, {0x1F, 0x84, 0xFF, 0xFF}, true},
      {"565, blue 30", kFormatRgb565, 2, 1, 1, kTextureStatic, {0x1F, 0x84, 0xFE, 0xFF}, false},
      {"DXT1, 4 colours", kFormatDxt1, 4, 4, 1, kTextureStatic, ColourBlock(kBlueFull, 0x001F, 2), true},
      {"DXT1, 4 colours, one end below", kFormatDxt1, 4, 4, 1, kTextureStatic, ColourBlock(kBlueFull, kBlueLess, 2),
       false},
      {"DXT1, 4 colours, only the full end", kFormatDxt1, 4, 4, 1, kTextureStatic, ColourBlock(kBlueFull, kBlueLess, 0),
       true},
      {"DXT1, 3 colours, transparent entry", kFormatDxt1, 4, 4, 1, kTextureStatic, ColourBlock(0x001F, kBlueFull, 3),
       false},
      {"DXT1, 3 colours, middle entry", kFormatDxt1, 4, 4, 1, kTextureStatic, ColourBlock(0x001F, kBlueFull, 2), true},
      {"DXT5, fourth entry between full ends", kFormatDxt5, 4, 4, 1, kTextureStatic, dxt5Full, true},
      {"DXT5, between a full and a lower end", kFormatDxt5, 4, 4, 1, kTextureStatic, dxt5Mixed, false},
      {"one channel", kFormatR8, 2, 2, 1, kTextureStatic, {255, 255, 255, 255}, false},
  };
  for (const Case& c : cases) {
    RecordingGlScope scope;
    TextureRecord record;
    ASSERT_TRUE(record.SetData(c.width, c.height, c.levels, c.format, c.kind, c.pixels.data(), c.pixels.size()))
        << c.what;
    EXPECT_EQ(record.opaque, c.opaque) << c.what;
  }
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
    // Room for four bytes per pixel, the widest format in the table; the narrower ones read just
    // the start.
    std::vector<uint8_t> pixels(3 * 3 * 4);
    TextureRecord record;
    ASSERT_TRUE(record.SetData(3, 3, 1, c.format, kTextureStatic, pixels.data(), pixels.size()));
    // The whole call list is compared, so an extra call or a changed order fails too. The
    // alignment has to come before the image: a 3-pixel row is 9 bytes in RGB888 and 3 in R8,
    // neither a multiple of 4.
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
  // For these codes SetData skips both the length check and the upload, yet still makes a GL name
  // and reports success.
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
  // Values wrap at 65536, but neighbouring rows still differ: row 1 must start with 640, while
  // copying with the record's own pitch would put 512 there.
  std::iota(picture.begin(), picture.end(), uint16_t{0});
  // Forgets what constructing the surface recorded, so the upload counted below belongs to the
  // update.
  scope.gl.Reset();
  ASSERT_TRUE(surface.UpdatePixels(picture.data(), 640, 400));
  ASSERT_EQ(scope.gl.uploads.size(), 1u);
  const std::vector<uint8_t>& upload = scope.gl.uploads[0];
  ASSERT_EQ(upload.size(), 512u * 256u * 2u);
  // The first, second and last row at both edges: a wrong source pitch shows from row 1 on, a
  // wrong crop width at x = 511.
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
  // Four bytes per row: two copied and two zero, then two rows of zeros below the picture.
  const std::vector<uint8_t> expected = {0xAB, 0xAB, 0, 0, 0xAB, 0xAB, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(scope.gl.uploads.at(0), expected);
}

TEST(TextureRecord, BlockCompressedDynamicSurfaceRefusesANewSize) {
  RecordingGlScope scope;
  RNativeDynamicSurface surface(8, 8, kFormatDxt1);
  // A 16 x 16 DXT1 picture takes 128 bytes, so the buffer is long enough and the refusal comes
  // from the changed size. The recorder is not reset here, so the empty list covers construction
  // as well.
  std::vector<uint8_t> blocks(256);
  EXPECT_FALSE(surface.UpdatePixels(blocks.data(), 16, 16));
  EXPECT_TRUE(scope.gl.uploads.empty());
}

TEST(TextureRecord, BindingAnEmptySurfaceDisablesTexturing) {
  RecordingGlScope scope;
  RNativeSurface surface;
  // The expected calls name unit 0 although 3 is passed, and no other call may appear.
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
  // One zero side is enough. The valid pixels are ignored, and the name made by the first call is
  // deleted and cleared, so the destructor has nothing left to delete.
  record.SetData(0, 4, 1, kFormatRgba8, kTextureStatic, pixels.data(), pixels.size());
  EXPECT_EQ(record.glName, 0u);
  EXPECT_EQ(scope.gl.Count(Call::Text("DeleteTexture", 1)), 1u);
}

}  // namespace
}  // namespace Renderer

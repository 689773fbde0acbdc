/*
 * Exercises the picture readers from the choice by file name through decoding to closing a stream.
 * Helpers build input in two ways: by hand, byte by byte, so that headers can be wrong on purpose,
 * and through the asset encoders or libpng, so that readers and writers are checked against each
 * other. Most tests pass such a file to Decode, then compare the size, format, pitch and rows with
 * values worked out independently. The refusal tests also check that a failed Decode leaves no
 * width and no rows, and the last test goes through SetStream and Close instead.
 */
#include "render/imaging/image_reader.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/imaging/deflate_for_tests.h"
#include "render/imaging/dxt_reader.h"
#include "render/imaging/ftx_reader.h"
#include "render/imaging/png_reader.h"
#include "render/pixel_format.h"
#include "runtime/byte_order.h"
#include "runtime/io/memory_stream.h"
#include "tools/assets/dxt_file.h"
#include "tools/assets/ftx_file.h"
#include "tools/assets/png_file.h"

namespace Renderer::Imaging {
namespace {

// A negative level count leaves the field out and gives the 12-byte header; zero or more writes
// it. The marker in header is not adjusted to match, so the caller must begin it with 'M' exactly
// when levels is not negative.
std::vector<uint8_t> DxtFile(const char header[4], uint32_t width, uint32_t height, int32_t levels,
                             const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> file(levels >= 0 ? 16 : 12);
  std::memcpy(file.data(), header, 4);
  qon::StoreLE32(&file[4], width);
  qon::StoreLE32(&file[8], height);
  if (levels >= 0) qon::StoreLE32(&file[12], static_cast<uint32_t>(levels));
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

// Bytes 1, 2 and 12 to 15 stay zero, which the reader accepts because it does not check them. The
// decoded size is written as given, even if it contradicts the sides or the payload.
std::vector<uint8_t> FtxFile(char kind, uint32_t width, uint32_t height, uint32_t decodedSize,
                             const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> file(16);
  file[0] = 'F';
  file[3] = static_cast<uint8_t>(kind);
  qon::StoreLE16(&file[4], static_cast<uint16_t>(width));
  qon::StoreLE16(&file[6], static_cast<uint16_t>(height));
  qon::StoreLE32(&file[8], decodedSize);
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

std::vector<uint8_t> EncodePng(const Assets::AssetImage& image) {
  std::vector<uint8_t> out;
  std::string error;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_TRUE(Assets::EncodePng(image, out, error)) << error;
  return out;
}

// A PNG in any of libpng's simplified formats (grey, 16-bit linear, colour-mapped).
std::vector<uint8_t> EncodePngAs(uint32_t format, uint32_t width, uint32_t height, const void* pixels,
                                 const void* colourMap = nullptr, uint32_t colours = 0) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = format;
  png.colormap_entries = colours;
  png_alloc_size_t size = 0;
  // With a null buffer libpng only reports the size needed; the second call writes into a buffer
  // of that size. The zero before pixels keeps 16-bit input at 16 bits, and the zero after it
  // means rows without padding.
  EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels, 0, colourMap)) << png.message;
  std::vector<uint8_t> out(size);
  EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels, 0, colourMap)) << png.message;
  out.resize(size);
  return out;
}

// A PNG written row by row through libpng's own writer, at any depth, colour
// type and interlace; row(y, bytes) fills one packed row.
template <typename RowFn>
std::vector<uint8_t> WritePngRows(uint32_t width, uint32_t height, int depth, int colourType, int interlace, RowFn row) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng hands over the output in pieces, and the callback appends each to the vector passed as
  // its I/O pointer. The vector must therefore outlive the write struct.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        bytes->insert(bytes->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, depth, colourType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_write_info(png, info);
  // The row size is known only once the header fields are set: 16 one-bit pixels make 2 bytes.
  std::vector<uint8_t> bytes(png_get_rowbytes(png, info));
  // Adam7 needs seven passes, a plain picture one. libpng picks the pixels of each pass itself, so
  // every pass must supply all the rows again, and row must give the same bytes each time for the
  // same y.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (uint32_t y = 0; y < height; ++y) {
      row(y, bytes.data());
      png_write_row(png, bytes.data());
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The factory compares the whole extension and its case, whereas CanRead looks only at the first
// three letters. That is why "a.pngx" gets no reader here although a PngReader says it can read
// such a name.
TEST(ImageReaderFactory, ChoosesByExactExtension) {
  struct Case {
    const char* name;
    const char* extension;  // null: no reader
  };
  // "png" has no dot, and in "dir.png/file" the dot belongs to a directory; FileExtension returns
  // an empty string for both.
  const Case cases[] = {{"textures/a.png", "png"}, {"a.dxt", "dxt"}, {"fonts/f.ftx", "ftx"},
                        {"a.pngx", nullptr},       {"a.PNG", nullptr}, {"png", nullptr},
                        {"dir.png/file", nullptr}};
  for (const Case& c : cases) {
    std::unique_ptr<ImageReader> reader(CreateImageReader(c.name));
    if (!c.extension) {
      EXPECT_EQ(reader, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(reader, nullptr) << c.name;
    EXPECT_STREQ(reader->Extension(), c.extension);
    EXPECT_TRUE(reader->CanRead(c.name));
  }
  EXPECT_TRUE(PngReader().CanRead("x.pngx")) << "CanRead compares only the first three letters";
}

TEST(DxtReader, MipChainOf256SquareDxt5DecodesEveryLevel) {
  // 8 + 65536 + 16384 + 4096 + 1024 + 256 + 64 + 16 + 16 + 16 bytes.
  EXPECT_EQ(DxtReader::DecodedSizeFor(kFormatDxt5, 256, 256, 9), 87416u);
  // The stream carries only the levels, 87416 less the 8 spare bytes.
  const std::vector<uint8_t> blocks(87408, 0x11);
  DxtReader reader;
  // Both calls build identical files, so the pointer from one and the size from the other agree.
  // The temporaries last until Decode has returned, and the reader keeps its own inflated copy.
  ASSERT_TRUE(reader.Decode(DxtFile("MXT5", 256, 256, 9, Deflate(blocks)).data(),
                            DxtFile("MXT5", 256, 256, 9, Deflate(blocks)).size()));
  EXPECT_EQ(reader.GetFormat(), static_cast<uint32_t>(kFormatDxt5));
  EXPECT_EQ(reader.GetDecodedSize(), 87416u);
  EXPECT_EQ(reader.GetLevelCount(), 9u);
  // Level 0 has 64 x 64 blocks of 16 bytes, 65536 in all, spread over 256 rows.
  EXPECT_EQ(reader.GetPitch(), 256u);
  EXPECT_TRUE(reader.IsReady());
}

TEST(DxtReader, HeaderVariants) {
  // Decoded sizes worked out by hand: 8 spare bytes plus, per level, its blocks
  // (1 along a side of 4 or less, else side / 4 rounded down) x 8 bytes (DXT1,
  // with or without alpha) or x 16 (DXT5).
  struct Case {
    const char* header;
    int32_t levels;  // -1: no level field
    uint32_t width, height;
    uint32_t format, pitch, levelCount, decodedSize;
  };
  // The pitch is the bytes of level 0 divided by the height, rounded up. For 6 x 10 DXT5 that is
  // 32 / 10, so 4; for 6 x 6 DXT1 it is 8 / 6, so 2; for 12 x 12 DXT1 it is 72 / 12, so 6.
  const Case cases[] = {
      {"DXT1", -1, 64, 32, kFormatDxt1, 32, 1, 8 + 16 * 8 * 8},  // data at offset 12, one level
      {"DX1A", -1, 8, 8, kFormatDxt1Alpha, 4, 1, 8 + 4 * 8},     // "X1A" in bytes 1-3 without the level field
      {"X1A ", -1, 8, 8, kFormatDxt1, 4, 1, 8 + 4 * 8},          // anything else is plain DXT1
      {"MX1A", 4, 8, 8, kFormatDxt1Alpha, 4, 4, 8 + 32 + 8 + 8 + 8},
      {"MX1A", 3, 12, 12, kFormatDxt1Alpha, 6, 3, 8 + 9 * 8 + 8 + 8},  // 12, 6 (one block), 3
      {"ZXT5", -1, 16, 4, kFormatDxt5, 16, 1, 8 + 4 * 16},
      {"DXT1", -1, 6, 6, kFormatDxt1, 2, 1, 8 + 8},              // one 8-byte block, over 6 rows
      {"DXT5", -1, 6, 10, kFormatDxt5, 4, 1, 8 + 2 * 16},        // 1 x 2 blocks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<uint8_t> blocks(c.decodedSize - 8, 0x42);
    const std::vector<uint8_t> file = DxtFile(c.header, c.width, c.height, c.levels, Deflate(blocks));
    DxtReader reader;
    ASSERT_TRUE(reader.Decode(file.data(), file.size()));
    EXPECT_EQ(reader.GetDecodedSize(), c.decodedSize);
    EXPECT_EQ(DxtReader::DecodedSizeFor(c.format, c.width, c.height, c.levelCount), c.decodedSize);
    EXPECT_EQ(reader.GetFormat(), c.format);
    EXPECT_EQ(reader.GetPitch(), c.pitch);
    EXPECT_EQ(reader.GetLevelCount(), c.levelCount);
    // Rows are counted in pixels, not in rows of blocks, so there are as many as the height even
    // where the rounded pitch runs past level 0.
    for (uint32_t row = 0; row < c.height; ++row) ASSERT_NE(reader.NextRow(), nullptr);
    EXPECT_EQ(reader.NextRow(), nullptr) << "no rows past the height";
    // One block more than the layout holds is refused.
    const std::vector<uint8_t> tooMany(c.decodedSize - 8 + 8, 0x42);
    const std::vector<uint8_t> longer = DxtFile(c.header, c.width, c.height, c.levels, Deflate(tooMany));
    // The same reader is used again: Decode starts by releasing the picture whose rows were just
    // read. The sides are unchanged, so only the surplus in the stream can cause the refusal.
    EXPECT_FALSE(reader.Decode(longer.data(), longer.size()));
  }
}

TEST(DxtReader, ReadsTheBuildersFileAndGzipStreams) {
  const Assets::AssetImage image = Assets::AssetImage::Solid(20, 12, 0x80402010);
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Assets::EncodeDxt(image, {Assets::DxtKind::Dxt1, true, false}, file, error)) << error;
  DxtReader reader;
  ASSERT_TRUE(reader.Decode(file.data(), file.size()));
  // The longer side sets the chain: 20, 10, 5, 2, 1.
  EXPECT_EQ(reader.GetLevelCount(), 5u);
  // The builder's block bytes come without the spare bytes, hence the 8 added here.
  EXPECT_EQ(reader.GetDecodedSize(), 8u + Assets::CompressDxtLevels(image, {Assets::DxtKind::Dxt1, true, false}).size());

  // Worked out by hand: levels 20 x 12, 10 x 6, 5 x 3, 2 x 1 and 1 x 1 hold
  // 5 x 3, 2 x 1, 1, 1 and 1 blocks, 20 in all, of 8 bytes (DXT1, with or
  // without alpha) or 16 (DXT5), plus the 8 spare bytes.
  struct Case {
    Assets::DxtKind kind;
    uint32_t format, decodedSize;
  };
  for (const Case& c : {Case{Assets::DxtKind::Dxt1, kFormatDxt1, 8 + 20 * 8},
                        Case{Assets::DxtKind::Dxt1Alpha, kFormatDxt1Alpha, 8 + 20 * 8},
                        Case{Assets::DxtKind::Dxt5, kFormatDxt5, 8 + 20 * 16}}) {
    ASSERT_TRUE(Assets::EncodeDxt(image, {c.kind, true, false}, file, error)) << error;
    DxtReader built;
    ASSERT_TRUE(built.Decode(file.data(), file.size())) << c.format;
    EXPECT_EQ(built.GetFormat(), c.format);
    EXPECT_EQ(built.GetDecodedSize(), c.decodedSize) << c.format;
    EXPECT_EQ(DxtReader::DecodedSizeFor(c.format, 20, 12, 5), c.decodedSize) << c.format;
  }

  // The same blocks in a gzip wrapper.
  const std::vector<uint8_t> blocks(64 * 64, 7);
  z_stream z{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own; 15
  // is the largest window.
  ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::vector<uint8_t> gz(deflateBound(&z, blocks.size()) + 32);
  z.next_in = const_cast<Bytef*>(blocks.data());
  z.avail_in = static_cast<uInt>(blocks.size());
  z.next_out = gz.data();
  z.avail_out = static_cast<uInt>(gz.size());
  // Finishing in one call works only if the output buffer holds the whole stream, so anything but
  // Z_STREAM_END means it was too small or the call failed.
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  gz.resize(z.total_out);
  deflateEnd(&z);
  const std::vector<uint8_t> gzFile = DxtFile("DXT5", 64, 64, -1, gz);
  EXPECT_TRUE(reader.Decode(gzFile.data(), gzFile.size()));
}

TEST(FtxReader, ChannelsPitchAndRows) {
  std::vector<uint8_t> pixels(64 * 32 * 2);
  // The values wrap after 255, so row 0 starts with 0 and row 1, at offset 128, with 128. Reading
  // the second row can thus tell a right pitch from one that is off.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Assets::EncodeFtxRaw(64, 32, 2, pixels, file, error)) << error;
  FtxReader reader;
  ASSERT_TRUE(reader.Decode(file.data(), file.size()));
  EXPECT_EQ(reader.GetFormat(), static_cast<uint32_t>(kFormatRg8));
  EXPECT_EQ(reader.GetPitch(), 128u);
  reader.NextRow();
  EXPECT_EQ(reader.NextRow()[0], pixels[128]);

  // Any kind other than '2' means one byte per pixel. The declared 6 bytes equal 3 x 2 x 1, the
  // smallest size the header check lets through.
  const std::vector<uint8_t> oneChannel = FtxFile('1', 3, 2, 6, Deflate({1, 2, 3, 4, 5, 6}));
  ASSERT_TRUE(reader.Decode(oneChannel.data(), oneChannel.size()));
  EXPECT_EQ(reader.GetFormat(), static_cast<uint32_t>(kFormatR8));
  EXPECT_EQ(reader.GetPitch(), 3u);
}

TEST(PngReader, ConvertsPixelsToTheSpriteColourConvention) {
  struct Case {
    uint32_t rgba;
    uint8_t co, cg, a, y;
  };
  // The expected bytes agree with Y = R/4 + G/2 + B/4, Co = 128 + (R - B)/2 and Cg = 128 + G/2 -
  // (R + B)/4, stored in the order Co, Cg, A, Y. For red, Y is 63.75 and is stored as 64, and Cg
  // is 64.25, also 64. For green, Cg comes to 255.5 and must stay at 255.
  const Case cases[] = {
      {0xFF0000FF, 255, 64, 255, 64},    // red
      {0xFFFFFFFF, 128, 128, 255, 255},  // white
      {0x000000FF, 128, 128, 255, 0},    // black
      {0x00FF0080, 128, 255, 128, 128},  // half-transparent green: Cg clamps
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> file = EncodePng(Assets::AssetImage::Solid(2, 2, c.rgba));
    PngReader reader;
    ASSERT_TRUE(reader.Decode(file.data(), file.size()));
    // Alpha is the lowest byte of the colour. An opaque picture is expected to report the RGB
    // code, yet its rows still have four bytes per pixel, as the pitch of 8 for 2 pixels shows.
    EXPECT_EQ(reader.GetFormat(), static_cast<uint32_t>((c.rgba & 0xFF) == 0xFF ? kFormatPngRgb : kFormatPngRgba));
    EXPECT_EQ(reader.GetPitch(), 8u);
    const uint8_t* row = reader.NextRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(row, row + 4), (std::vector<uint8_t>{c.co, c.cg, c.a, c.y})) << std::hex << c.rgba;
  }
}

TEST(PngReader, ExpandsGreyPaletteAndSixteenBitPictures) {
  const uint8_t grey[4] = {255, 255, 255, 255};
  // Four opaque red pixels of four 16-bit channels. Only 0 and 0xFFFF occur, the ends of the
  // range, which a conversion between linear and sRGB values leaves where they are.
  const uint16_t wide[4 * 4] = {0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF};
  // Each pixel uses entry 1, the red one. Entry 0 is black, so a reader that ignored the indices
  // would not produce red.
  const uint8_t indices[4] = {1, 1, 1, 1};
  const uint8_t palette[2 * 3] = {0, 0, 0, 255, 0, 0};
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"grey", EncodePngAs(PNG_FORMAT_GRAY, 2, 2, grey)},
      {"16-bit", EncodePngAs(PNG_FORMAT_LINEAR_RGB_ALPHA, 2, 2, wide)},
      {"palette", EncodePngAs(PNG_FORMAT_RGB_COLORMAP, 2, 2, indices, palette, 2)},
  };
  const uint8_t white[4] = {128, 128, 255, 255};
  const uint8_t red[4] = {255, 64, 255, 64};
  for (const Case& c : cases) {
    PngReader reader;
    ASSERT_TRUE(reader.Decode(c.file.data(), c.file.size())) << c.name;
    EXPECT_EQ(reader.GetWidth(), 2u);
    const uint8_t* expect = std::string(c.name) == "grey" ? white : red;
    for (int row = 0; row < 2; ++row) {
      const uint8_t* p = reader.NextRow();
      ASSERT_NE(p, nullptr) << c.name;
      // Bytes 4 to 7 are the second pixel of the row, so a wrong number of bytes per pixel would
      // show up here.
      EXPECT_EQ(std::vector<uint8_t>(p + 4, p + 8), std::vector<uint8_t>(expect, expect + 4)) << c.name;
    }
    EXPECT_EQ(reader.NextRow(), nullptr);
  }
}

TEST(PngReader, ExpandsOneBitAndInterlacedPictures) {
  // 16 x 3, one bit per pixel: row y has its pixels x lit where (x + y) % 3 == 0.
  auto bits = [](uint32_t y, uint8_t* bytes) {
    // The writer passes the same buffer for each row, and the loop only sets bits, so the old ones
    // must be cleared first.
    bytes[0] = bytes[1] = 0;
    for (uint32_t x = 0; x < 16; ++x) {
      // PNG stores the leftmost pixel in the highest bit. In row 0 the pixels 0, 3, 6, 9, 12 and
      // 15 are lit, which gives the bytes 0x92 and 0x49.
      if ((x + y) % 3 == 0) bytes[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  };
  const uint8_t white[4] = {128, 128, 255, 255};
  const uint8_t black[4] = {128, 128, 255, 0};
  // Both files describe the same picture, so the same expectations apply. The pattern shifts by
  // one pixel per row, so passes put together in the wrong places would not match it.
  for (int interlace : {PNG_INTERLACE_NONE, PNG_INTERLACE_ADAM7}) {
    const std::vector<uint8_t> file = WritePngRows(16, 3, 1, PNG_COLOR_TYPE_GRAY, interlace, bits);
    PngReader reader;
    ASSERT_TRUE(reader.Decode(file.data(), file.size())) << interlace;
    EXPECT_EQ(reader.GetFormat(), static_cast<uint32_t>(kFormatPngRgb));
    for (uint32_t y = 0; y < 3; ++y) {
      const uint8_t* row = reader.NextRow();
      ASSERT_NE(row, nullptr);
      for (uint32_t x = 0; x < 16; ++x) {
        const uint8_t* expect = (x + y) % 3 == 0 ? white : black;
        EXPECT_EQ(std::vector<uint8_t>(row + 4 * x, row + 4 * x + 4), std::vector<uint8_t>(expect, expect + 4))
            << "interlace " << interlace << " at " << x << ", " << y;
      }
    }
    EXPECT_EQ(reader.NextRow(), nullptr);
  }
}

// A one-bit picture of 16,384 x 16,384 packs into some 33 KB, a size its
// packed pixels (32 MiB) could come from; widened to RGB its rows would take
// 768 MiB. It is refused before they are allocated.
TEST(PngReader, RefusesAPictureWhoseWidenedRowsExceedTheBound) {
  const uint32_t side = ImageReader::kMaxSide;
  const std::vector<uint8_t> file =
      WritePngRows(side, side, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, [](uint32_t, uint8_t* bytes) {
        // One row is 16384 / 8 = 2048 bytes, which is the size of the buffer WritePngRows passes.
        std::memset(bytes, 0, ImageReader::kMaxSide / 8);
      });
  ASSERT_LT(file.size(), 64u * 1024);
  // Guards the test itself: if the bound were raised above the 768 MiB of widened rows, the
  // refusal below would no longer be about the bound.
  ASSERT_GT(uint64_t{side} * side * 3, PngReader::kMaxDecodedBytes);
  PngReader reader;
  EXPECT_FALSE(reader.Decode(file.data(), file.size()));
  EXPECT_EQ(reader.GetWidth(), 0u);
  EXPECT_EQ(reader.NextRow(), nullptr);
}

// Corrupt, truncated and hostile files: every reader refuses them and stays empty.
// The allocation bound never refuses a real picture, however well it packs.
TEST(PngReader, ALargeSolidPictureInAFewKilobytesDecodes) {
  const std::vector<uint8_t> file = EncodePng(Assets::AssetImage::Solid(1024, 1024, 0x10203040));
  // The limit works out at 20971 bytes for 4 MiB of pixels, so this file lies well beyond the
  // packing ratio of ordinary pictures.
  ASSERT_LT(file.size(), 1024u * 1024 * 4 / 200);  // packs far beyond 200:1
  PngReader reader;
  ASSERT_TRUE(reader.Decode(file.data(), file.size()));
  EXPECT_EQ(reader.GetWidth(), 1024u);
  EXPECT_EQ(reader.GetHeight(), 1024u);
  const uint8_t* row = nullptr;
  uint32_t rows = 0;
  while ((row = reader.NextRow()) != nullptr) ++rows;
  EXPECT_EQ(rows, 1024u);
}

// Each bad file differs from a valid one in a chosen way, so that the cases reach different
// checks. After every refusal the reader must look as if it had never decoded anything.
TEST(ImageReaders, RefuseCorruptInput) {
  const std::vector<uint8_t> goodPng = EncodePng(Assets::AssetImage::Solid(16, 16, 0x10203040));
  std::vector<uint8_t> truncatedPng(goodPng.begin(), goodPng.begin() + static_cast<std::ptrdiff_t>(goodPng.size() / 2));
  std::vector<uint8_t> badCrcPng = goodPng;
  // IHDR data starts at byte 16, after the 8-byte signature, the chunk length and the chunk type.
  // Byte 20 is the first byte of the height.
  badCrcPng[20] ^= 0xFF;  // inside IHDR: its CRC no longer matches
  std::vector<uint8_t> badDataPng = goodPng;
  // The signature takes 8 bytes, the IHDR chunk 25, and the next chunk's length and type 8, so
  // byte 45 lies inside that chunk's data. The last 16 bytes stay: the 12 of the IEND chunk and
  // the CRC before it.
  for (size_t i = 45; i < badDataPng.size() - 16; ++i) badDataPng[i] = 0xA5;
  std::vector<uint8_t> hugePng = EncodePng(Assets::AssetImage::Solid(1, 1, 0xFFFFFFFF));
  qon::StoreBE32(&hugePng[16], 0x7FFFFFFF);  // width past any limit (CRC fixed below)
  // A chunk's CRC covers its type and data, here 4 + 13 bytes from offset 12, and is stored right
  // after them at 29. It has to match, or the file would be refused for its checksum and the width
  // never tested.
  qon::StoreBE32(&hugePng[29], static_cast<uint32_t>(crc32(0, &hugePng[12], 17)));
  // 16,384 x 16,384 declared by a file of a few dozen bytes: refused before its
  // rows are allocated.
  std::vector<uint8_t> boastingPng = EncodePng(Assets::AssetImage::Solid(1, 1, 0xFFFFFFFF));
  qon::StoreBE32(&boastingPng[16], ImageReader::kMaxSide);
  qon::StoreBE32(&boastingPng[20], ImageReader::kMaxSide);
  qon::StoreBE32(&boastingPng[29], static_cast<uint32_t>(crc32(0, &boastingPng[12], 17)));

  const std::vector<uint8_t> blocks(8 * 8, 3);
  const std::vector<uint8_t> packed = Deflate(blocks);
  std::vector<uint8_t> badZlib = packed;
  // The two-byte zlib header stays intact, so the stream is recognised and the damage is met only
  // in the data behind it.
  for (size_t i = 2; i < badZlib.size(); ++i) badZlib[i] ^= 0x5C;
  // Six bytes remove the four-byte checksum and the last two bytes of the compressed data.
  std::vector<uint8_t> cutZlib(packed.begin(), packed.end() - 6);

  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  const std::vector<Case> png = {
      {"empty", {}},
      {"signature only", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
      {"truncated", truncatedPng},
      {"bad header CRC", badCrcPng},
      {"garbage pixel data", badDataPng},
      {"hostile width", hugePng},
      {"16384 x 16384 in a small file", boastingPng},
  };
  // The payload inflates to 64 bytes. An 8 x 8 DXT1 picture needs 32 and a 32 x 32 one 512, so it
  // is too long for the first and too short for the second. The short header is 12 bytes with the
  // 'M' marker, which calls for 16. Zero and oversized sides or level counts make DecodedSizeFor
  // return 0.
  const std::vector<Case> dxt = {
      {"empty", {}},
      {"short header", {'M', 'X', 'T', '5', 8, 0, 0, 0, 8, 0, 0, 0}},
      {"bad zlib", DxtFile("DXT1", 16, 16, -1, badZlib)},
      {"truncated zlib", DxtFile("DXT1", 16, 16, -1, cutZlib)},
      {"more data than the header says", DxtFile("DXT1", 8, 8, -1, packed)},
      {"less data than the header says", DxtFile("DXT1", 32, 32, -1, packed)},
      {"zero width", DxtFile("DXT1", 0, 16, -1, packed)},
      {"overflowing sides", DxtFile("DXT5", 0xFFFFFFFF, 0xFFFFFFFF, -1, packed)},
      {"zero levels", DxtFile("MXT1", 16, 16, 0, packed)},
      {"absurd level count", DxtFile("MXT1", 16, 16, 0x7FFFFFFF, packed)},
  };
  // For 8 x 8 with two channels the rows need 128 bytes, more than the 64 declared. The sizes 65
  // and 0xFFFFFFF0 do cover the 64 row bytes, so their refusal has to come from the later checks
  // against the stream.
  const std::vector<Case> ftx = {
      {"empty", {}},
      {"short header", {'F', 'T', 'X', '2', 4, 0, 4, 0}},
      {"bad zlib", FtxFile('1', 8, 8, 64, badZlib)},
      {"truncated zlib", FtxFile('1', 8, 8, 64, cutZlib)},
      {"decoded size smaller than the rows", FtxFile('2', 8, 8, 64, packed)},
      {"decoded size larger than the stream", FtxFile('1', 8, 8, 65, packed)},
      {"zero height", FtxFile('1', 8, 0, 64, packed)},
      {"hostile decoded size", FtxFile('1', 8, 8, 0xFFFFFFF0, packed)},
  };
  // One reader goes through all the cases of its kind, so each refusal must also leave it fit for
  // the next Decode.
  auto check = [](ImageReader& reader, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      EXPECT_FALSE(reader.Decode(c.file.data(), c.file.size())) << reader.Extension() << ": " << c.name;
      EXPECT_EQ(reader.NextRow(), nullptr) << c.name;
      EXPECT_EQ(reader.GetWidth(), 0u) << c.name;
    }
  };
  PngReader pngReader;
  DxtReader dxtReader;
  FtxReader ftxReader;
  check(pngReader, png);
  check(dxtReader, dxt);
  check(ftxReader, ftx);
}

}  // namespace
}  // namespace Renderer::Imaging

namespace Renderer::Imaging {
namespace {

TEST(ImageReaderStreams, DecodesFromAMemoryStreamAndCloses) {
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Assets::EncodeDxt(Assets::AssetImage::Solid(8, 8, 0xFFFFFFFF), {Assets::DxtKind::Dxt5, true, true},
                                file, error));
  auto* stream = new qon::MemoryStream(reinterpret_cast<char*>(file.data()), static_cast<uint32_t>(file.size()), false);
  DxtReader reader;
  ASSERT_TRUE(reader.SetStream(stream));  // the reader owns the stream and deletes it on Close
  // The levels are 8, 4, 2 and 1 pixels wide.
  EXPECT_EQ(reader.GetLevelCount(), 4u);
  EXPECT_TRUE(reader.Close());
  EXPECT_FALSE(reader.Close()) << "nothing left to close";
  EXPECT_EQ(reader.NextRow(), nullptr);

  std::vector<uint8_t> truncated(file.begin(), file.end() - 3);
  qon::MemoryStream borrowed(reinterpret_cast<char*>(truncated.data()), static_cast<uint32_t>(truncated.size()), false);
  // The borrowed stream is a local object, so ownership must be given up before Close, which would
  // otherwise delete it. The setting is a property of the reader and is not reset by Close.
  reader.SetOwnsStream(false);
  EXPECT_FALSE(reader.SetStream(&borrowed));
  // A failed decode leaves the stream attached, so Close still has something to let go and returns
  // true.
  EXPECT_TRUE(reader.Close());
}

}  // namespace
}  // namespace Renderer::Imaging

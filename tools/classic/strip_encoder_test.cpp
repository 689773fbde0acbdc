/*
 * Checks the strip encoders by running their output through the engine's decoders and comparing
 * the result with the input, so both sides must agree on the format. makePicture builds pixels
 * from a formula, and decodeWithEngine unpacks one strip at the left edge of a wide buffer. The
 * PictureFiles tests write files into the fixture's folder and read them back, first through
 * ReadIndexedPicture alone, then through the source parser, whose finished room chunk is walked
 * block by block with child. Refused input is recognised by a piece of its message.
 */
#include "tools/classic/strip_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/graphics/strip_codecs.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_data_builder.h"
#include "tools/classic/classic_source.h"
#include "tools/classic/classic_test_data.h"

namespace classic_builder {
namespace {

using Bytes = std::vector<uint8_t>;

// Pixels are pushed row by row, the order IndexedPicture needs. colour is a plain function
// pointer, so the lambdas passed in cannot capture anything.
IndexedPicture makePicture(int width, int height, uint8_t (*colour)(int x, int y)) {
  IndexedPicture picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) picture.pixels.push_back(colour(x, y));
  }
  return picture;
}

// Decodes strip s with the engine's decoder into a 320-stride buffer.
Bytes decodeWithEngine(const Bytes& strip, int height) {
  Bytes buffer(static_cast<size_t>(height) * vrask::kBufferPitch, 0);
  bool transparent = false;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
  EXPECT_EQ(vrask::decodeStrip(strip.data(), strip.size(), buffer.data(), height, 255, &transparent),
            vrask::StripStatus::kDone);
  return buffer;
}

TEST(StripEncoder, StripsDecodeBackToThePictureWithTheNarrowestLiteral) {
  struct Case {
    const char* name;
    uint8_t (*colour)(int x, int y);
    uint8_t method;
  };
  // The method shows the literal width: colours up to 15 fit 4 bits, up to 31 take 5 (+1) and up
  // to 255 take 8 (+4). The wrapping case needs no literal at all, since 0 to 255 and back are
  // single steps, yet its width still follows the largest colour.
  const Case cases[] = {
      {"one colour", [](int, int) -> uint8_t { return 7; }, vrask::kMethodCodeBRows},
      {"steps up and down", [](int x, int y) -> uint8_t { return static_cast<uint8_t>(10 + (x + y) % 5 - (x % 2)); },
       vrask::kMethodCodeBRows},
      {"wrapping steps", [](int x, int) -> uint8_t { return static_cast<uint8_t>(x % 2 ? 255 : 0); },
       vrask::kMethodCodeBRows + 4},
      {"noise", [](int x, int y) -> uint8_t { return static_cast<uint8_t>((x * 73 + y * 151) ^ (x * y)); },
       vrask::kMethodCodeBRows + 4},
      {"five bits", [](int x, int y) -> uint8_t { return static_cast<uint8_t>((x * 7 + y * 3) % 32); },
       vrask::kMethodCodeBRows + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const IndexedPicture picture = makePicture(24, 30, c.colour);
    // 24 columns make three strips, so start columns 8 and 16 are tested besides 0.
    for (int s = 0; s < 3; ++s) {
      const Bytes strip = EncodeStrip(picture, s * 8);
      EXPECT_EQ(strip[0], c.method);
      const Bytes decoded = decodeWithEngine(strip, picture.height);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < 8; ++x) {
          ASSERT_EQ(decoded[y * vrask::kBufferPitch + x], picture.pixels[y * 24 + s * 8 + x]) << s << " " << x << " " << y;
        }
      }
    }
  }
  // A flat strip costs one bit a pixel.
  EXPECT_EQ(EncodeStrip(makePicture(8, 144, [](int, int) -> uint8_t { return 3; }), 0).size(), 2u + 144);
}

TEST(StripEncoder, MaskStripsDecodeBackIncludingLongRuns) {
  // The 200 equal bytes exceed one run's 127. The others cover literals only, a mix of runs and
  // literals in which the pair of 9s stays literal, and a single byte.
  const std::vector<Bytes> masks = {
      Bytes(200, 0xFF),
      Bytes{1, 2, 3, 4, 5},
      Bytes{0, 0, 0, 9, 9, 1, 0x80, 0x80, 0x80, 0x80, 7},
      Bytes(1, 0x42),
  };
  // 255 bytes without a run pass the literal limit twice, giving packets of 127, 127 and 1.
  Bytes alternating;
  for (int i = 0; i < 255; ++i) alternating.push_back(static_cast<uint8_t>(i % 2 ? 0xF0 : 0x0F));
  std::vector<Bytes> all = masks;
  all.push_back(alternating);
  for (const Bytes& mask : all) {
    const Bytes encoded = EncodeMaskStrip(mask);
    // 0xAA occurs in none of the masks, so a row the decoder leaves unwritten fails the comparison
    // below.
    Bytes plane(mask.size() * vrask::kMaskPitch, 0xAA);
    EXPECT_EQ(vrask::decodeZPlaneStrip(encoded.data(), encoded.size(), plane.data(), static_cast<int>(mask.size()), false),
              vrask::StripStatus::kDone);
    for (size_t row = 0; row < mask.size(); ++row) ASSERT_EQ(plane[row * vrask::kMaskPitch], mask[row]) << row;
  }
  EXPECT_EQ(EncodeMaskStrip(Bytes(200, 0xFF)), (Bytes{0xFF, 0xFF, 0xC9, 0xFF}));  // runs of 127 and 73
}

class PictureFiles : public ::testing::Test {
 protected:
  // Header and pixels are joined unchecked, which lets a test write a file whose pixel count
  // contradicts its header.
  void Write(const std::string& name, const std::string& header, const Bytes& pixels) {
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    folder_.WriteFile(name, bytes);
  }
  ScopedDataFolder folder_;
};

TEST_F(PictureFiles, ReadsBinaryIndexedPicturesAndRefusesOthers) {
  // The '#' line between the magic and the size must be skipped. Each pixel equals its index, so
  // pixels[9] is row 1, column 1.
  Write("good.pgm", "P5\n# made by hand\n8 2\n255\n", Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
  IndexedPicture picture;
  std::string error;
  ASSERT_TRUE(ReadIndexedPicture(folder_.path() + "/good.pgm", &picture, &error)) << error;
  EXPECT_EQ(picture.width, 8);
  EXPECT_EQ(picture.height, 2);
  EXPECT_EQ(picture.pixels[9], 9);

  struct Bad {
    const char* header;
    size_t pixels;
  };
  // In order: wrong magic, wrong maximum, 15 of 16 pixels, a header that ends after the width, a
  // zero width, and sides above the 99999 limit.
  const Bad bads[] = {{"P6\n8 2\n255\n", 48}, {"P5\n8 2\n65535\n", 32}, {"P5\n8 2\n255\n", 15}, {"P5\n8\n", 0},
                      {"P5\n0 2\n255\n", 0}, {"P5\n99999999 99999999\n255\n", 4}};
  for (const Bad& bad : bads) {
    SCOPED_TRACE(bad.header);
    Write("bad.pgm", bad.header, Bytes(bad.pixels, 1));
    EXPECT_FALSE(ReadIndexedPicture(folder_.path() + "/bad.pgm", &picture, &error));
    EXPECT_NE(error.find("bad.pgm"), std::string::npos) << error;
  }
}

// The children of a block, by tag.
const uint8_t* child(const Bytes& bytes, size_t start, size_t end, const char* tag) {
  // Lengths include the 8-byte header, so adding one lands on the next sibling. start is 0 for
  // bare contents and 8 for a block that still has its own header.
  for (size_t at = start; at + 8 <= end; at += qon::LoadBE32(bytes.data() + at + 4)) {
    if (std::memcmp(bytes.data() + at, tag, 4) == 0) return bytes.data() + at;
    // A shorter length would step into the middle of this header, and 0 would loop forever.
    if (qon::LoadBE32(bytes.data() + at + 4) < 8) break;
  }
  return nullptr;
}

TEST_F(PictureFiles, RoomImageLinesBuildTheRoomPictureChunk) {
  Bytes pixels(16 * 4);
  // Each pixel holds its own index, so the bottom right one, row 3 and column 15, is 3 * 16 + 15 =
  // 63.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
  Write("hall.pgm", "P5 16 4 255\n", pixels);
  Bytes mask(16 * 4, 0);
  mask[1] = 1;  // row 0, column 1: bit 6 of strip 0's first mask byte
  Write("hall-mask.pgm", "P5 16 4 255\n", mask);
  const std::string text = std::string(StandardTestSource()) +
                           "room 4 name=hall disk=1 width=16 height=4\n"
                           "room-image 4 file=hall.pgm zplane=hall-mask.pgm\n"
                           "room-image 1 fill=9\n";
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource(text, folder_.path(), &source, &error)) << error;
  for (const SourceRoom& room : source.rooms) {
    // Room 4 is built from files and room 1 from a fill, so both forms go through the same checks.
    if (room.number != 4 && room.number != 1) continue;
    ASSERT_FALSE(room.chunks.empty());
    const auto& [tag, rmim] = room.chunks.back();
    EXPECT_EQ(tag, vrask::format::kTagRMIM);
    const uint8_t* header = child(rmim, 0, rmim.size(), "RMIH");
    ASSERT_NE(header, nullptr);
    // This 16-bit field must match the number of masks given: one for room 4, none for room 1.
    EXPECT_EQ(qon::LoadLE16(header + 8), room.number == 4 ? 1 : 0);
    const uint8_t* im00 = child(rmim, 0, rmim.size(), "IM00");
    ASSERT_NE(im00, nullptr);
    // The copy keeps the IM00 header, so its children are searched from byte 8.
    const Bytes image(im00, im00 + qon::LoadBE32(im00 + 4));
    const uint8_t* smapBlock = child(image, 8, image.size(), "SMAP");
    ASSERT_NE(smapBlock, nullptr);
    const int strips = room.width / 8;
    // Taking the last strip tests the offset table beyond its first entry. In room 4 that is entry
    // 1, at byte 8 + 4 = 12 of the SMAP block, and the offset found there counts from the block's
    // start.
    const uint8_t* strip = smapBlock + qon::LoadLE32(smapBlock + 8 + 4 * (strips - 1));
    const Bytes decoded =
        decodeWithEngine(Bytes(strip, smapBlock + qon::LoadBE32(smapBlock + 4)), room.height);
    EXPECT_EQ(decoded[3 * vrask::kBufferPitch + 7], room.number == 4 ? 63 : 9);
    const uint8_t* zp = child(image, 8, image.size(), "ZP01");
    EXPECT_EQ(zp != nullptr, room.number == 4);
    if (zp) {
      Bytes plane(4 * vrask::kMaskPitch, 0);
      const uint8_t* maskStrip = zp + qon::LoadLE16(zp + 8);
      vrask::decodeZPlaneStrip(maskStrip, zp + qon::LoadBE32(zp + 4) - maskStrip, plane.data(), 4, false);
      EXPECT_EQ(plane[0], 0x40);
      EXPECT_EQ(plane[vrask::kMaskPitch], 0);
    }
  }
  // The parsed rooms must also pass the full build, not only the parser.
  ClassicData data;
  EXPECT_TRUE(BuildClassicData(source, &data, &error)) << error;

  // Each entry is added to the standard source by itself. hall.pgm is 16 x 4, which is why room 1
  // refuses it, and missing.pgm is never written.
  const struct {
    const char* line;
    const char* message;
  } refused[] = {
      {"room-image 9 fill=1", "before the room is declared"},
      {"room-image 1 fill=1\nroom-image 1 fill=2", "has a room-image already"},
      {"room-image 1 file=hall.pgm", "the room is 320 x 144"},
      {"room-image 1", "exactly one of"},
      {"room-image 1 fill=300", "colour 0-255"},
      {"room-image 1 fill=1 zplane=missing.pgm", "cannot read"},
      {"room-image 1 fill=1 shade=3", "unknown room-image field"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.line);
    ClassicSource other;
    EXPECT_FALSE(ParseClassicSource(std::string(StandardTestSource()) + r.line + "\n", folder_.path(), &other, &error));
    EXPECT_NE(error.find(r.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace classic_builder

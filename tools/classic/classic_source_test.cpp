#include "tools/classic/classic_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classic/graphics/strip_codecs.h"
#include "runtime/byte_order.h"

namespace classic_builder {
namespace {

using Bytes = std::vector<uint8_t>;

const char* kRoom = "room 1 name=first disk=1 width=320 height=144\n";

// A child block of a chunk's contents, or empty.
Bytes child(const Bytes& contents, const char* tag) {
  for (size_t at = 0; at + 8 <= contents.size();) {
    const uint32_t length = qon::LoadBE32(contents.data() + at + 4);
    if (length < 8 || length > contents.size() - at) break;
    if (std::string(reinterpret_cast<const char*>(contents.data() + at), 4) == tag) {
      return Bytes(contents.begin() + static_cast<long>(at), contents.begin() + static_cast<long>(at + length));
    }
    at += length;
  }
  return {};
}

TEST(ClassicSourceObjects, ObjectImageFillBecomesTheStateOnePicture) {
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource(std::string(kRoom) + "room-object 100 room=1 x=96 y=112 width=16 height=8 image-fill=7\n",
                                 "", &source, &error))
      << error;
  Bytes obim;
  for (const auto& chunk : source.rooms[0].chunks) {
    if (chunk.first == qon::MakeTag('O', 'B', 'I', 'M')) obim = chunk.second;
  }
  ASSERT_FALSE(obim.empty());
  const Bytes header = child(obim, "IMHD");
  ASSERT_GE(header.size(), 24u);
  EXPECT_EQ(qon::LoadLE16(header.data() + 8), 100);
  EXPECT_EQ(qon::LoadLE16(header.data() + 20), 16);
  EXPECT_EQ(qon::LoadLE16(header.data() + 22), 8);
  const Bytes im01 = child(obim, "IM01");
  ASSERT_FALSE(im01.empty());
  const Bytes smap = child(Bytes(im01.begin() + 8, im01.end()), "SMAP");
  ASSERT_GE(smap.size(), 16u);
  for (int k = 0; k < 2; ++k) {
    const uint32_t offset = qon::LoadLE32(smap.data() + 8 + 4 * k);
    ASSERT_LT(offset, smap.size());
    Bytes pixels(8 * vrask::kBufferPitch, 0);
    bool transparent = false;
    EXPECT_EQ(vrask::decodeStrip(smap.data() + offset, smap.size() - offset, pixels.data(), 8, 255, &transparent),
              vrask::StripStatus::kDone);
    EXPECT_EQ(pixels[0], 7);
    EXPECT_EQ(pixels[7 * vrask::kBufferPitch + 7], 7);
  }
}

TEST(ClassicSourceObjects, RefusesObjectImagesThatDoNotFit) {
  const char* lines[] = {
      "room-object 100 room=1 x=96 y=112 width=12 height=8 image-fill=7",
      "room-object 100 room=1 x=96 y=112 width=16 height=8 image-fill=7 image-fill=8",
      "room-object 100 room=1 x=96 y=112 width=16 height=8 image-fill=300",
      "room-object 100 room=1 x=96 y=112 width=16 height=8 image=no-such-picture.pgm",
  };
  for (const char* line : lines) {
    ClassicSource source;
    std::string error;
    EXPECT_FALSE(ParseClassicSource(std::string(kRoom) + line + "\n", "", &source, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

}  // namespace
}  // namespace classic_builder

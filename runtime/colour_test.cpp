#include "runtime/colour.h"

#include <gtest/gtest.h>

#include "runtime/byte_swap.h"

namespace qon {
namespace {

TEST(Colour, UnpacksBothByteOrders) {
  const Colour rgba = Colour::FromRGBA(0x80FF3300u);  // r 0x00, g 0x33, b 0xFF, a 0x80
  EXPECT_FLOAT_EQ(rgba.r, 0.0f);
  EXPECT_FLOAT_EQ(rgba.g, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(rgba.b, 1.0f);
  EXPECT_FLOAT_EQ(rgba.a, 0x80 / 255.0f);

  const Colour argb = Colour::FromARGB(0x80FF3300u);  // a 0x80, r 0xFF, g 0x33, b 0x00
  EXPECT_FLOAT_EQ(argb.r, 1.0f);
  EXPECT_FLOAT_EQ(argb.g, 0x33 / 255.0f);
  EXPECT_FLOAT_EQ(argb.b, 0.0f);
  EXPECT_FLOAT_EQ(argb.a, 0x80 / 255.0f);
}

TEST(Colour, LerpAndSetWhite) {
  Colour c(0.0f, 0.5f, 1.0f, 0.0f);
  const Colour mid = Colour::Lerp(0.5f, c, Colour(1.0f, 1.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(mid.r, 0.5f);
  EXPECT_FLOAT_EQ(mid.g, 0.75f);
  EXPECT_FLOAT_EQ(mid.b, 0.5f);
  EXPECT_FLOAT_EQ(mid.a, 0.5f);
  c.SetWhite();
  EXPECT_EQ(c.r + c.g + c.b + c.a, 4.0f);
}

TEST(PackRGB565, TruncatesEachChannel) {
  struct Case {
    uint32_t rgb;
    uint16_t packed;
  };
  const Case cases[] = {
      {0x00FFFFFFu, 0xFFFF}, {0x00808080u, 0x8410}, {0x00000000u, 0x0000},
      {0x00FF0000u, 0xF800}, {0x0000FF00u, 0x07E0}, {0x000000FFu, 0x001F},
      {0xFF070307u, 0x0000},  // the top byte is ignored; low bits drop without rounding
  };
  for (const Case& c : cases) EXPECT_EQ(PackRGB565(c.rgb), c.packed) << std::hex << c.rgb;
}

TEST(ByteSwap, ReversesByteOrder) {
  EXPECT_EQ(ByteSwap16(0x1234), 0x3412);
  EXPECT_EQ(ByteSwap32(0x12345678u), 0x78563412u);
  EXPECT_EQ(ByteSwap32(0xFF000001u), 0x010000FFu);
}

}  // namespace
}  // namespace qon

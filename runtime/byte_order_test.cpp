/*
 * Checks the loads against hand-written byte patterns, then the stores by inspecting bytes or
 * loading the value back, mostly at an offset of one or three.
 */
#include "runtime/byte_order.h"

#include <gtest/gtest.h>

namespace qon {
namespace {

TEST(ByteOrder, ReadsBothOrdersAtOddAddresses) {
  // The leading 0xEE shifts the data by one and would show up in a result read from the wrong
  // offset.
  const uint8_t bytes[] = {0xEE, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
  EXPECT_EQ(LoadLE16(bytes + 1), 0x3412);
  EXPECT_EQ(LoadBE16(bytes + 1), 0x1234);
  EXPECT_EQ(LoadLE32(bytes + 1), 0x78563412u);
  EXPECT_EQ(LoadBE32(bytes + 1), 0x12345678u);
  EXPECT_EQ(LoadLE64(bytes + 1), 0xF0DEBC9A78563412ull);
}

TEST(ByteOrder, StoresRoundTrip) {
  uint8_t bytes[9] = {};
  StoreBE32(bytes + 1, 0x11223344u);
  EXPECT_EQ(bytes[1], 0x11);
  EXPECT_EQ(bytes[4], 0x44);
  StoreLE32(bytes + 1, 0x11223344u);
  EXPECT_EQ(bytes[1], 0x44);
  StoreLE64(bytes + 1, 0x0102030405060708ull);
  EXPECT_EQ(LoadLE64(bytes + 1), 0x0102030405060708ull);
  StoreBE16(bytes, 0xABCD);
  EXPECT_EQ(LoadBE16(bytes), 0xABCD);
  StoreLEFloat(bytes + 3, 1.5f);
  // Exact equality is right here, because the bits are only moved and never computed with.
  EXPECT_EQ(LoadLEFloat(bytes + 3), 1.5f);
}

TEST(ByteOrder, TagsCompareAsLittleEndianWords) {
  const uint8_t file[] = {'R', 'O', 'O', 'M'};
  EXPECT_EQ(LoadLE32(file), MakeTag('R', 'O', 'O', 'M'));
}

}  // namespace
}  // namespace qon

#include "scene/table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/byte_order.h"

namespace {

void Put(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  qon::StoreLE32(bytes.data() + at, value);
}

// Two columns of width 20 in one row, laid out by hand: the second value
// takes its low 12 bits from the top of word 0 and its high 8 bits from word 1.
std::vector<uint8_t> TwentyTwentyTable() {
  std::vector<uint8_t> b(88, 0);
  Put(b, 0, 7);                 // header0
  Put(b, 4, 2);  Put(b, 8, 20);   // columns at 28
  Put(b, 12, 1); Put(b, 16, 52);  // row starts at 68
  Put(b, 20, 2); Put(b, 24, 48);  // data words at 72
  Put(b, 28, 52); Put(b, 32, 0); Put(b, 36, 0); Put(b, 40, 0); Put(b, 44, 20);  // "a" at 80
  Put(b, 48, 36); Put(b, 52, 0); Put(b, 56, 5); Put(b, 60, 9); Put(b, 64, 20);  // "b" at 84, base 5, kept 9
  Put(b, 68, 0);
  Put(b, 72, 0x345ABCDE);
  Put(b, 76, 0x00000012);
  b[80] = 'a';
  b[84] = 'b';
  return b;
}

TEST(TableTest, DecodesAValueThatStraddlesTwoWords) {
  const std::vector<uint8_t> bytes = TwentyTwentyTable();
  std::string error;
  auto table = Table::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "twenty.table", &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->GetHeader0(), 7u);
  EXPECT_EQ(table->GetColumn(1).name, "b");
  EXPECT_EQ(table->GetColumn(1).kept, 9u);
  EXPECT_EQ(table->GetDecodedRow(), -1);
  EXPECT_EQ(table->GetValue(0, 0), 0xABCDE);
  EXPECT_EQ(table->GetValue(0, 1), 0x12345 + 5);
  EXPECT_EQ(table->FindRow(0xABCDE), 0);
  EXPECT_EQ(table->FindRow(0xABCDF), -1);
}

TEST(TableTest, RefusesCorruptFiles) {
  const std::vector<uint8_t> good = TwentyTwentyTable();
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  auto patched = [&](uint32_t at, uint32_t value) {
    std::vector<uint8_t> b = good;
    Put(b, at, value);
    return b;
  };
  std::vector<uint8_t> shortHeader(good.begin(), good.begin() + 20);
  std::vector<uint8_t> unterminated = good;
  unterminated[81] = 'x';
  unterminated[82] = 'y';
  unterminated[83] = 'z';
  for (size_t i = 84; i < 88; ++i) unterminated[i] = 'q';
  const Case cases[] = {
      {"short header", shortHeader, "Table.header"},
      {"columns past the end", patched(8, 1000), "Table.columns"},
      {"count overflow", patched(4, 0x40000000), "Table.columns"},
      {"width 32", patched(44, 32), "width 32 is above 31"},
      {"row past the data", patched(68, 3), "row 0 starts past"},
      {"packed part past the data", patched(68, 1), "packed values run past"},
      {"name unterminated", unterminated, "does not end"},
      {"data past the end", patched(20, 5), "Table.data"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Table::FromBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "bad.table", &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find("bad.table"), std::string::npos) << c.name;
  }
}

// Three columns without names: the key (8 bits), a string and a word block
// (1 bit), laid out by hand. Row 0 (key 5) takes data words 0-4: the packed
// values, "ab", then the block: N = 2, a program count of 1 and the program
// "true" (word 12).
std::vector<uint8_t> StringAndBlockTable() {
  std::vector<uint8_t> b(112, 0);
  Put(b, 4, 3);  Put(b, 8, 20);   // columns at 28
  Put(b, 12, 1); Put(b, 16, 72);  // row starts at 88
  Put(b, 20, 5); Put(b, 24, 68);  // data words at 92
  Put(b, 28 + 16, 8);                      // key, width 8
  Put(b, 48 + 4, 1);                       // string, width 0
  Put(b, 68 + 4, 2); Put(b, 68 + 16, 1);   // word block, width 1
  Put(b, 88, 0);
  Put(b, 92, 0x105);       // key 5, block value 1
  b[96] = 'a';
  b[97] = 'b';
  Put(b, 100, 2);          // N
  Put(b, 104, 1);          // program count
  Put(b, 108, 12);         // true
  return b;
}

TEST(TableTest, ReadsAStringAndAWordBlockCell) {
  const std::vector<uint8_t> bytes = StringAndBlockTable();
  std::string error;
  auto table = Table::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "cells.table", &error);
  ASSERT_TRUE(table) << error;
  EXPECT_EQ(table->GetValue(0, 0), 5);
  EXPECT_STREQ(table->GetText(0, 1), "ab");
  uint32_t count = 0;
  const uint32_t* words = nullptr;
  ASSERT_TRUE(table->GetBlob(0, 2, &count, &words));
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(words[0], 12u);
}

TEST(TableTest, RefusesCellsThatRunPastTheData) {
  const std::vector<uint8_t> good = StringAndBlockTable();
  auto patched = [&](uint32_t at, uint32_t value) {
    std::vector<uint8_t> b = good;
    Put(b, at, value);
    return b;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  const Case cases[] = {
      {"string past the data", patched(20, 1), "string of column 1 runs past"},
      {"block starts past the data", patched(20, 2), "block of column 2 starts past"},
      {"block ends one word past the data", patched(100, 3), "of 3 words does not fit"},
      {"block of no words", patched(100, 0), "of 0 words does not fit"},
      {"program count fills the whole block", patched(104, 2), "counts 2 words in a block of 2"},
      {"program needs more words than it counts", patched(108, 0), "block of column 2:"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Table::FromBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "bad.table", &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace

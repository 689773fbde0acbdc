/*
 * Runs CSV text through WriteTableFromCsv and reads the bytes back with Table, so that writer and
 * reader are checked against each other. Build does both steps for the round trips, while Put
 * patches words in a valid file to provoke the reader's refusals. Other tests print a table with
 * DumpTable and feed the writer bad sources. Refusals are matched by a fragment of their message,
 * so rewording one can fail a test here.
 */
#include "tools/remaster/table_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "scene/table.h"

namespace {

// The offset is in bytes, not words. A buffer that ends before at + 4 is grown first, and resize
// fills the new bytes with zero.
void Put(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) {
  if (bytes.size() < at + 4) bytes.resize(at + 4);
  qon::StoreLE32(bytes.data() + at, value);
}

// Uses EXPECT because the ASSERT macros cannot stand in a function that returns a value. A failure
// is recorded and the function still returns, possibly with a null table.
std::unique_ptr<Table> Build(const std::string& csv) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(WriteTableFromCsv(csv, &bytes, &error)) << error;
  auto table = Table::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "test.table", &error);
  EXPECT_TRUE(table) << error;
  return table;
}

// The rows are given out of key order, so the row numbers below are those after sorting: -20 is
// row 0, 7 is row 1 and 300 is row 2.
TEST(TableWriterTest, RoundTripsStringsBlocksAndKeysThroughTheWriter) {
  auto table = Build(
      "# objects\n"
      "id,name:string,look:condition,use:condition,same,verb\n"
      "300,\"key, brass\",state 12,,4,-3\n"
      "-20,abcd,,and true (script 5),4,7\n"
      "7,,true,var 3,4,100000\n");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->GetRowCount(), 3u);
  // Sorted by key.
  EXPECT_EQ(table->FindRow(-20), 0);
  EXPECT_EQ(table->FindRow(7), 1);
  EXPECT_EQ(table->FindRow(300), 2);
  EXPECT_EQ(table->FindRow(8), -1);
  EXPECT_STREQ(table->GetText(2, 1), "key, brass");
  EXPECT_STREQ(table->GetText(0, 1), "abcd");  // four characters: the terminator takes a second word
  EXPECT_STREQ(table->GetText(1, 1), "");
  EXPECT_EQ(table->GetValue(2, 5), -3);
  EXPECT_EQ(table->GetValue(1, 5), 100000);
  // A column whose values are all equal has width 0 and decodes as its base.
  EXPECT_EQ(table->GetColumn(4).width, 0u);
  EXPECT_EQ(table->GetValue(0, 4), 4);

  uint32_t count = 0;
  const uint32_t* words = nullptr;
  EXPECT_FALSE(table->GetBlob(0, 2, &count, &words));  // empty cell
  // The second block moved up into the first block's place.
  ASSERT_TRUE(table->GetBlob(0, 3, &count, &words));
  // An operator comes before its operands: 0 is "and", 12 is "true", and 8 with the operand 5 is
  // "script 5". In the next block 12 is the operand of "state" (7), so a word's meaning depends on
  // its place.
  EXPECT_EQ(std::vector<uint32_t>(words, words + count), (std::vector<uint32_t>{0, 12, 8, 5}));
  ASSERT_TRUE(table->GetBlob(2, 2, &count, &words));
  EXPECT_EQ(std::vector<uint32_t>(words, words + count), (std::vector<uint32_t>{7, 12}));
  EXPECT_FALSE(table->GetBlob(2, 3, &count, &words));
  // Out-of-range requests answer "nothing".
  EXPECT_EQ(table->GetValue(3, 0), 0);
  EXPECT_EQ(table->GetValue(0, 6), 0);
  EXPECT_FALSE(table->GetBlob(0, 1, &count, &words));
  EXPECT_EQ(table->GetText(0, 0), nullptr);
}

// The outer keys lie 2000000000 apart, which still fits in 31 bits. Rows sort as signed numbers;
// compared unsigned, -1000000000 would come last.
TEST(TableWriterTest, FindRowFindsKeysOfBothSigns) {
  auto table = Build("id\n1000000000\n-1000000000\n5\n");
  ASSERT_TRUE(table);
  EXPECT_EQ(table->FindRow(-1000000000), 0);
  EXPECT_EQ(table->FindRow(5), 1);
  EXPECT_EQ(table->FindRow(1000000000), 2);
  EXPECT_EQ(table->FindRow(0), -1);
  EXPECT_EQ(Build("id\n")->FindRow(0), -1);
}

TEST(TableWriterTest, RefusesRowsWhoseCellsLeaveTheData) {
  // One string column and one condition column; the row's words are patched.
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(WriteTableFromCsv("id,name:string,c:condition\n1,ab,state 3\n", &bytes, &error)) << error;
  ASSERT_TRUE(Table::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "t", &error)) << error;
  // Data words: [packed] [ "ab\0\0" ] [N=3] [count=2] [7] [3]
  const uint32_t dataField = 24;
  // The word at byte 24 gives the distance to the data from that word itself, not from the start
  // of the file.
  const uint32_t data = dataField + qon::LoadLE32(bytes.data() + dataField);
  ASSERT_EQ(qon::LoadLE32(bytes.data() + 20), 6u);
  struct Case {
    const char* name;
    uint32_t word;
    uint32_t value;
    const char* message;
  };
  // A block's N counts the words after it, the count word included: N = 3 covers count, 7 and 3. A
  // program of 3 words would need N = 4.
  const Case cases[] = {
      {"string runs to the end", 1, 0x61616161, "string of column 1 runs past"},
      {"block longer than the data", 2, 9, "does not fit the data"},
      {"empty block", 2, 0, "does not fit the data"},
      {"program longer than its block", 3, 3, "counts 3 words in a block of 3"},
      {"program cut short", 4, 0, "condition program"},  // "and" needs two operands
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = bytes;
    Put(b, data + 4 * c.word, c.value);
    if (c.word == 1) {  // leave no terminator in the rest of the data either
      // Words 2 to 5 held the condition's block, whose small numbers contain zero bytes that would
      // end the string.
      for (uint32_t w = 2; w < 6; ++w) Put(b, data + 4 * w, 0x61616161);
    }
    EXPECT_FALSE(Table::FromBytes(b.data(), static_cast<uint32_t>(b.size()), "t", &error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST(TableWriterTest, RefusesBadSources) {
  struct Case {
    const char* csv;
    const char* message;
  };
  const Case cases[] = {
      {"", "no header line"},
      {"id:words\n", "unknown kind"},
      {"name:string\n", "must be an int column"},
      {"id,x\n1\n", "1 cells for 2 columns"},
      {"id\n1\n1\n", "key 1 is also on line 2"},
      {"id\nseven\n", "not a 32-bit integer"},
      {"id,c:condition\n1,maybe\n", "not a condition"},
      {"id,v\n1,-2147483648\n2,2147483647\n", "spans more than 31 bits"},
      {"id,s:string\n1,\"open\n", "quoted cell does not end"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(WriteTableFromCsv(c.csv, &bytes, &error)) << c.csv;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.csv << ": " << error;
  }
}

TEST(TableWriterTest, DumpPrintsTheTableAsTheReaderSeesIt) {
  std::vector<uint8_t> bytes;
  std::string error, text;
  ASSERT_TRUE(WriteTableFromCsv("id,name:string,use:condition\n5,\"say \"\"hi\"\"\",holds 300 has 2\n2,x,\n", &bytes, &error));
  ASSERT_TRUE(DumpTable(bytes, "t", &text, &error)) << error;
  EXPECT_EQ(text, "id,name:string,use:condition\n2,\"x\",\n5,\"say \"\"hi\"\"\",(holds 300 (has 2))\n");
}

}  // namespace

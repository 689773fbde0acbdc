/*
 * Builds a small valid hint table, then overwrites one word at a time and expects a refusal whose
 * message names the field at fault. A file cut inside the header must be refused too.
 */
#include "scene/hint_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "scene/blob_load.h"

namespace {

void Put(std::vector<uint8_t>& bytes, uint32_t at, uint32_t value) { qon::StoreLE32(bytes.data() + at, value); }

// One entry with one group of two offset words, the second pointing backwards.
std::vector<uint8_t> HintTable() {
  // Each offset counts from its own word: the 4 at byte 4 leads to 8, the 40 at 24 to 64, and the
  // -52 at 52 back to 0.
  std::vector<uint8_t> b(68, 0);
  Put(b, 0, 1); Put(b, 4, 4);                     // entry at 8
  Put(b, 20, 1); Put(b, 24, 40);                  // entry's array: 1 at 64
  Put(b, 28, 1); Put(b, 32, 4);                   // one group at 36
  Put(b, 40, 2); Put(b, 44, 4);                   // two offset words at 48
  Put(b, 48, 16);                                 // -> 64
  Put(b, 52, static_cast<uint32_t>(-52));         // -> 0
  return b;
}

TEST(HintTableTest, AcceptsTheLayoutAndRefusesWhatLeavesTheBlock) {
  std::string error;
  const std::vector<uint8_t> good = HintTable();
  EXPECT_TRUE(blob::ValidateBytes(good.data(), static_cast<uint32_t>(good.size()), "hints.bin", kHintTableHeader, &error))
      << error;
  struct Case {
    const char* name;
    uint32_t at;
    uint32_t value;
    const char* field;
  };
  // Three entries would end at 8 + 3 * 28 = 92, past the 68 bytes; 24 + 400 lies outside as well,
  // and 52 - 60 = -8 is before the start.
  const Case cases[] = {
      {"entries past the end", 0, 3, "HintTableData.entries"},
      {"array offset outside", 24, 400, "HintEntry.array"},
      {"groups past the end", 28, 0x10000000, "HintEntry.groups"},
      {"offset word outside", 52, static_cast<uint32_t>(-60), "HintOffsetWord"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    Put(bad, c.at, c.value);
    EXPECT_FALSE(blob::ValidateBytes(bad.data(), static_cast<uint32_t>(bad.size()), "hints.bin", kHintTableHeader, &error))
        << c.name;
    EXPECT_NE(error.find(c.field), std::string::npos) << c.name << ": " << error;
  }
  std::vector<uint8_t> cut(good.begin(), good.begin() + 6);
  EXPECT_FALSE(blob::ValidateBytes(cut.data(), 6, "hints.bin", kHintTableHeader, &error));
}

}  // namespace

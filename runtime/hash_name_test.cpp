#include "runtime/hash_name.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace {

// zlib's CRC-32 with the initial value 0 and no final inversion, over bytes
// that were already case-folded: what the name hash must equal.
uint32_t ReferenceHash(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> folded(bytes);
  for (auto& b : folded) b &= 0xDF;
  if (folded.empty()) return 0;  // zlib answers a null buffer with its initial value
  return static_cast<uint32_t>(crc32(0xFFFFFFFFul, folded.data(), static_cast<uInt>(folded.size()))) ^ 0xFFFFFFFFu;
}

TEST(HashName, KnownValuesAndFolds) {
  EXPECT_EQ(qon::HashName("abc"), 0x5CC2DA5Au);
  EXPECT_EQ(qon::HashName("ABC"), 0x5CC2DA5Au);
  EXPECT_EQ(qon::HashName("Abc"), 0x5CC2DA5Au);
  EXPECT_EQ(qon::HashNameBytes("abc", 3), 0x5CC2DA5Au);
  EXPECT_EQ(qon::HashName(nullptr), 0u);
  EXPECT_EQ(qon::HashName(""), 0u);
  EXPECT_EQ(qon::HashNameBytes("", 0), 0u);
  // Bit 5 is folded away for every byte, not only letters.
  EXPECT_EQ(qon::HashName("0"), qon::HashName("\x10"));
}

TEST(HashName, BackslashHashesAsSlashOnlyInText) {
  EXPECT_EQ(qon::HashName("a\\b"), qon::HashName("a/b"));
  EXPECT_EQ(qon::HashName("Sprites/Icon"), qon::HashName("SPRITES\\ICON"));
  // Long enough to take the sixteen-byte path, with backslashes at every offset.
  EXPECT_EQ(qon::HashName("a\\b\\c\\\\d\\eeeeeee\\fff\\\\\\\\\\g"), qon::HashName("a/b/c//d/eeeeeee/fff/////g"));
  EXPECT_NE(qon::HashNameBytes("a\\b", 3), qon::HashNameBytes("a/b", 3));
  // '|' folds onto the backslash byte but is not a separator.
  EXPECT_NE(qon::HashName("a|b"), qon::HashName("a/b"));
  EXPECT_EQ(qon::HashName("a|b"), qon::HashNameBytes("a\\b", 3));
}

TEST(HashName, MatchesZlibOnRandomInput) {
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    const size_t length = random() % 200;
    std::vector<uint8_t> bytes(length);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    // Misaligned starts too: the word loads must work at any address.
    const size_t offset = random() % 8;
    std::vector<uint8_t> shifted(offset, 0xAA);
    shifted.insert(shifted.end(), bytes.begin(), bytes.end());
    ASSERT_EQ(qon::HashNameBytes(shifted.data() + offset, length), ReferenceHash(bytes)) << "length " << length;

    // As zero-terminated text: no NULs, backslash becomes slash first.
    std::string text;
    std::vector<uint8_t> expected;
    for (uint8_t b : bytes) {
      if (b == 0) b = (random() % 2) ? '\\' : 'x';
      text.push_back(static_cast<char>(b));
      expected.push_back(b == '\\' ? '/' : b);
    }
    ASSERT_EQ(qon::HashName(text.c_str()), ReferenceHash(expected)) << "length " << length;
  }
}

}  // namespace

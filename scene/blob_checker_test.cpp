// The blob convention on hand-made bytes: offsets relative to their own field
// (forwards and backwards), arrays, texts, and the corrupt blocks the
// validation must refuse without reading outside them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "scene/blob_load.h"
#include "scene/blob_ref.h"
#include "scene/blob_schema.h"

namespace {

// A small format: header {+0 text name; +4 count, +8 offset of items; +12 an
// unread offset}; item {+0 u32 key; +4 count, +8 offset of words}.
constexpr blob::FieldSpec kItemFields[] = {{blob::Field::kWords, 4, "Item.words"}};
constexpr blob::RecordSpec kItem = blob::MakeRecord("Item", 12, kItemFields);
constexpr blob::FieldSpec kHeaderFields[] = {
    {blob::Field::kText, 0, "Header.name"},
    {blob::Field::kArray, 4, "Header.items", &kItem},
    {blob::Field::kUnread, 12, "Header.spare"},
};
constexpr blob::RecordSpec kHeader = blob::MakeRecord("Header", 16, kHeaderFields);

struct Bytes {
  std::vector<uint8_t> data;
  explicit Bytes(size_t n) : data(n, 0) {}
  void Put(size_t at, uint32_t value) { qon::StoreLE32(data.data() + at, value); }
  void Put(size_t at, int32_t value) { Put(at, static_cast<uint32_t>(value)); }
};

// Hand-computed: header at 0, the item at 16, its two words at 36 and 40,
// the name at 48.
Bytes Fixture() {
  Bytes b(56);
  b.Put(0, 48);        // name: 0 + 48 = 48
  b.Put(4, 1u);        // one item
  b.Put(8, 8);         // items: 8 + 8 = 16
  b.Put(16, 0xCAFEu);  // item key
  b.Put(20, 2u);       // two words
  b.Put(24, 12);       // words: 24 + 12 = 36
  b.Put(36, 111u);
  b.Put(40, 222u);
  std::memcpy(b.data.data() + 48, "hall", 5);
  return b;
}

TEST(BlobCheckerTest, ReadsAHandComputedBlock) {
  Bytes b = Fixture();
  std::string error;
  ASSERT_TRUE(blob::ValidateBytes(b.data.data(), 56, "fixture", kHeader, &error)) << error;
  const blob::Ref header(b.data.data(), 56, 0);
  EXPECT_STREQ(header.Text(0), "hall");
  ASSERT_EQ(header.Count(4), 1u);
  const blob::Ref item = header.Element(4, 12, 0);
  EXPECT_EQ(item.Position(), 16u);
  EXPECT_EQ(item.U32(0), 0xCAFEu);
  EXPECT_EQ(item.Word(4, 0), 111u);
  EXPECT_EQ(item.Word(4, 1), 222u);
  EXPECT_EQ(header.Text(12), nullptr);
}

TEST(BlobCheckerTest, ABackwardOffsetResolvesBelowItsField) {
  // Header at 0, the item's one word at 16, the item at 20: its words offset
  // at 28 holds -12 and designates byte 16.
  Bytes b(32);
  b.Put(4, 1u);
  b.Put(8, 12);   // items: 8 + 12 = 20
  b.Put(16, 77u);
  b.Put(20, 5u);  // key
  b.Put(24, 1u);  // one word
  b.Put(28, -12);
  std::string error;
  ASSERT_TRUE(blob::ValidateBytes(b.data.data(), 32, "back", kHeader, &error)) << error;
  const blob::Ref item = blob::Ref(b.data.data(), 32, 0).Element(4, 12, 0);
  EXPECT_EQ(item.Position(), 20u);
  EXPECT_EQ(item.Target(8), b.data.data() + 16);
  EXPECT_EQ(item.Word(4, 0), 77u);
  b.Put(28, -32);  // 28 - 32 = -4: before the block
  EXPECT_FALSE(blob::ValidateBytes(b.data.data(), 32, "back", kHeader, &error));
  EXPECT_NE(error.find("Item.words"), std::string::npos) << error;
}

TEST(BlobCheckerTest, EqualOffsetsInDifferentFieldsPointAtDifferentTargets) {
  Bytes b(32);
  b.Put(8, 8);   // 8 + 8 = 16
  b.Put(12, 8);  // 12 + 8 = 20
  const blob::Ref ref(b.data.data(), 32, 0);
  EXPECT_EQ(ref.Follow(8).Position(), 16u);
  EXPECT_EQ(ref.Follow(12).Position(), 20u);
}

TEST(BlobCheckerTest, AnArrayWithoutOffsetIsEmptyWhateverItsCount) {
  Bytes b(16);
  b.Put(4, 1000u);  // a count, but offset 0
  std::string error;
  ASSERT_TRUE(blob::ValidateBytes(b.data.data(), 16, "empty", kHeader, &error)) << error;
  EXPECT_EQ(blob::Ref(b.data.data(), 16, 0).Count(4), 0u);
}

struct CorruptCase {
  const char* name;
  size_t size;
  std::vector<std::pair<size_t, uint32_t>> words;
  std::vector<std::pair<size_t, uint8_t>> bytes;
  const char* field;  // expected in the message
};

TEST(BlobCheckerTest, RefusesCorruptBlocksNamingFileAndField) {
  const CorruptCase cases[] = {
      {"short header", 12, {}, {}, "Header at byte 0"},
      {"empty block", 0, {}, {}, "Header at byte 0"},
      {"name past the end", 24, {{0, 24}}, {}, "Header.name"},
      {"name before the start", 24, {{0, 0xFFFFFFF0u}}, {}, "Header.name"},
      {"unterminated name", 24, {{0, 16}, {16, 0x41414141u}, {20, 0x41414141u}}, {}, "Header.name"},
      {"items past the end", 40, {{4, 2u}, {8, 20}}, {}, "Header.items"},
      {"count overflow", 40, {{4, 0x40000000u}, {8, 8}}, {}, "Header.items"},
      {"count wraps 32 bits", 40, {{4, 0x15555556u}, {8, 8}}, {}, "Header.items"},
      {"offset wraps backwards", 40, {{4, 1u}, {8, 0x80000000u}}, {}, "Header.items"},
      {"words past the end", 40, {{4, 1u}, {8, 8}, {20, 3u}, {24, 12}}, {}, "Item.words"},
      {"spare outside", 40, {{12, 28}}, {}, "Header.spare"},
  };
  for (const CorruptCase& c : cases) {
    Bytes b(c.size);
    for (const auto& [at, value] : c.words) b.Put(at, value);
    for (const auto& [at, value] : c.bytes) b.data[at] = value;
    // A copy of exactly the size, so ASan sees any read past it.
    std::vector<uint8_t> exact(b.data.begin(), b.data.end());
    std::string error;
    EXPECT_FALSE(blob::ValidateBytes(exact.empty() ? nullptr : exact.data(), static_cast<uint32_t>(c.size),
                                     "bad.blob", kHeader, &error))
        << c.name;
    EXPECT_EQ(error.rfind("bad.blob: ", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << c.name << ": " << error;
  }
}

// The bounds at the block's last bytes: a record, an offset's target, a text
// and an unread offset each may reach the last byte and not one past it.
TEST(BlobCheckerTest, EachCheckTakesTheLastByteAndNotOnePast) {
  Bytes b(24);
  b.data[23] = 0;  // a text of nothing in the last byte
  blob::Checker checker(b.data.data(), 24, "edge");
  EXPECT_TRUE(checker.Fits(20, 4));
  EXPECT_FALSE(checker.Fits(21, 4));
  EXPECT_FALSE(checker.Fits(24, 1));
  EXPECT_TRUE(checker.Fits(24, 0));
  const struct {
    const char* name;
    int32_t offset;  // stored at byte 0, read from there
    bool (*check)(blob::Checker&);
    bool valid;
  } cases[] = {
      {"record to the end", 20, [](blob::Checker& c) { return c.Record(20, 4, "R"); }, true},
      {"record one past", 21, [](blob::Checker& c) { return c.Record(21, 4, "R"); }, false},
      {"text in the last byte", 23, [](blob::Checker& c) { return c.Text(0, "T"); }, true},
      {"text at the end", 24, [](blob::Checker& c) { return c.Text(0, "T"); }, false},
      {"unread offset at the last byte", 23, [](blob::Checker& c) { return c.UnreadOffset(0, "U"); }, true},
      {"unread offset at the end", 24, [](blob::Checker& c) { return c.UnreadOffset(0, "U"); }, false},
  };
  for (const auto& c : cases) {
    b.Put(0, c.offset);
    blob::Checker fresh(b.data.data(), 24, "edge");
    EXPECT_EQ(c.check(fresh), c.valid) << c.name << ": " << fresh.Error();
  }
}

// Many arrays over the same bytes: each fits, together they are more than the
// block holds; refused before the walk can turn quadratic.
TEST(BlobCheckerTest, RefusesArraysThatReuseTheSameBytes) {
  static constexpr blob::FieldSpec kManyFields[] = {{blob::Field::kArray, 0, "Outer.items", &kItem}};
  static constexpr blob::RecordSpec kOuter = blob::MakeRecord("Outer", 8, kManyFields);
  // 8 items, each 12 bytes, at 8..104; every item's words array covers 96 bytes from 8.
  Bytes b(104);
  b.Put(0, 8u);
  b.Put(4, 4);
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t item = 8 + 12 * i;
    b.Put(item + 4, 24u);
    b.Put(item + 8, static_cast<int32_t>(8 - (item + 8)));
  }
  std::string error;
  EXPECT_FALSE(blob::ValidateBytes(b.data.data(), 104, "shared", kOuter, &error));
  EXPECT_NE(error.find("more bytes than the block holds"), std::string::npos) << error;
}

TEST(BlobCheckerTest, ManyTextsInOneLongTextStayValid) {
  // Texts may share bytes (a suffix of another text): each start ends at the one zero.
  constexpr uint32_t kTexts = 64;
  Bytes b(kTexts * 4 + 200 + 1);
  for (uint32_t i = 0; i < kTexts; ++i) b.Put(i * 4, static_cast<int32_t>(kTexts * 4 + i - i * 4));
  std::memset(b.data.data() + kTexts * 4, 'a', 200);
  blob::Checker checker(b.data.data(), static_cast<uint32_t>(b.data.size()), "texts");
  for (uint32_t i = 0; i < kTexts; ++i) ASSERT_TRUE(checker.Text(i * 4, "text")) << checker.Error();
  b.data.back() = 'a';
  blob::Checker unterminated(b.data.data(), static_cast<uint32_t>(b.data.size()), "texts");
  EXPECT_FALSE(unterminated.Text(0, "text"));
}

}  // namespace

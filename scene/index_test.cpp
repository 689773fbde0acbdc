// The root index: a hand-computed file beside a written one, the
// first-non-empty rules of the root index list, the bundle-name map and the
// files the validation refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "runtime/resource_manager.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_load.h"
#include "scene/index.h"
#include "scene/index_format.h"
#include "scene/presentation_index.h"
#include "tools/remaster/index_source.h"
#include "twodee/twodee_test_world.h"

namespace {

// Binary mode keeps bytes that look like line ends unchanged on every platform. The temporary
// stream closes at the end of the statement, so the file is complete before a test loads it.
void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Hand-computed: 13 room records at 32..292, only room 12's filled (at 272):
// its name at 292; two bundle-name records with one hash at 308, their names
// at 324 and 332.
std::vector<uint8_t> HandIndex() {
  // Whatever is not put below stays zero, and zero has a meaning: a room name of 0 is no such
  // room, a costume count of 0 is no costumes, and a table size of 0 is no table. The last name
  // ends at byte 338, so the file closes on one spare zero.
  std::vector<uint8_t> b(340, 0);
  // An offset counts from the field that holds it, not from the start of the file. Moving a field
  // or its target therefore changes the stored number.
  auto put = [&b](uint32_t at, uint32_t v) { qon::StoreLE32(b.data() + at, v); };
  put(0, 13);
  put(4, 28);         // rooms: 4 + 28 = 32
  put(16, 2);
  put(20, 288);       // bundle names: 20 + 288 = 308
  put(272 + 4, 16);   // room 12's name: 276 + 16 = 292
  // 14 characters and the terminator fill bytes 292 to 306. Byte 307 stays zero, so the bundle
  // records begin at 308, a multiple of four.
  std::memcpy(b.data() + 292, "rooms/a12.room", 15);
  // The two spellings differ in case only, and HashName gives one value for both. That makes the
  // two records duplicates.
  put(308, qon::HashName("Icons"));
  put(312, 12);       // 312 + 12 = 324
  put(316, qon::HashName("icons"));
  put(320, 12);       // 320 + 12 = 332
  std::memcpy(b.data() + 324, "first", 6);
  std::memcpy(b.data() + 332, "second", 7);
  return b;
}

class IndexTest : public ::testing::Test {
 protected:
  // Runs before each test body, so the index type is registered with this test's own manager
  // before a list is built on it.
  void SetUp() override { RegisterIndexResourceType(&world_.Manager()); }
  // Goes through the remaster tool's parser and writer, so a test using it covers writing and
  // reading together. HandIndex does not depend on the writer. When parsing fails the assertion
  // returns with the parser's message before a file is written.
  void WriteSource(const std::string& name, const std::string& text) {
    IndexSource source;
    std::string error;
    ASSERT_TRUE(ParseIndexSource(text, &source, &error)) << error;
    WriteFile(name, WriteIndex(source));
  }
  TwoDee::Testing::TestWorld world_;
};

TEST_F(IndexTest, TheHandComputedIndexReadsAsWritten) {
  WriteFile("a.index", HandIndex());
  RootIndexList list(&world_.Manager(), {"a.index"});
  ASSERT_TRUE(list.IsLoaded());
  EXPECT_STREQ(list.GetRoomName(12).CStr(), "rooms/a12.room");
  // Three ways to have no room: 11 is within the 13 records but has no name, 13 is one past the
  // last record, and 0 is an unfilled record. Each gives an empty name.
  EXPECT_TRUE(list.GetRoomName(11).IsEmpty());
  EXPECT_TRUE(list.GetRoomName(13).IsEmpty());
  EXPECT_TRUE(list.GetRoomName(0).IsEmpty());
  EXPECT_TRUE(list.GetCostumeName(1).IsEmpty());
  EXPECT_EQ(list.GetRoomRequests(500).Count(), 0u);
  // One hash twice: the later name stays.
  const Index* index = GetReadyIndex(world_.Manager().GetByClass(IndexType().GetName(), qon::String("a.index")));
  ASSERT_NE(index, nullptr);
  // The count is of distinct hashes, so two records under one hash count once.
  EXPECT_EQ(index->GetBundleNameCount(), 1u);
  EXPECT_STREQ(index->FindBundleName(qon::HashName("ICONS")).CStr(), "second");
  EXPECT_TRUE(index->FindBundleName(qon::HashName("Menu")).IsEmpty());
  EXPECT_EQ(index->GetTable(), nullptr);
}

TEST_F(IndexTest, TwoRootIndexesNamingOneRoom) {
  WriteFile("a.index", HandIndex());
  // Request lines belong to the room line above them, so both requests go to room 12 and room 4
  // has none. The table line gives N = 2 and then its four cells.
  WriteSource("b.index", R"(
room 12 rooms/b12.room purge
request room 3 5 state 7
request costume 2 0
room 4 rooms/b4.room
costume 2 costumes/ego.costume
table 2 1 2 3 4
)");
  RootIndexList list(&world_.Manager(), {"a.index", "b.index"});
  ASSERT_TRUE(list.IsLoaded());
  EXPECT_STREQ(list.GetRoomName(12).CStr(), "rooms/a12.room");  // the first index in list order
  // The first index has a record for room 4 too, among its 13, but without a name. An unnamed
  // record does not end the search.
  EXPECT_STREQ(list.GetRoomName(4).CStr(), "rooms/b4.room");
  EXPECT_STREQ(list.GetCostumeName(2).CStr(), "costumes/ego.costume");
  // The first index has no requests for room 12: the second one's come back.
  const qon::Array<PreloadRequest>& requests = list.GetRoomRequests(12);
  ASSERT_EQ(requests.Count(), 2u);
  EXPECT_EQ(requests[0].kind, 0u);
  EXPECT_EQ(requests[0].id, 3u);
  EXPECT_EQ(requests[0].priorityOffset, 5u);
  // The condition "state 7" takes two words, the operator and its operand. The costume request has
  // no condition and so no words.
  ASSERT_EQ(requests[0].condition.Count(), 2u);
  EXPECT_EQ(requests[0].condition[0], 7u);  // "state"
  EXPECT_EQ(requests[1].kind, 1u);
  EXPECT_EQ(requests[1].condition.Count(), 0u);
  // The first index names room 12 without the flag; that does not end the search.
  EXPECT_TRUE(list.IsRoomPurging(12));
  EXPECT_FALSE(list.IsRoomPurging(4));
  const Index* b = GetReadyIndex(world_.Manager().GetByClass(IndexType().GetName(), qon::String("b.index")));
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->GetTableSize(), 2);
  // Cell 3 is row 1, column 1 of the 2 x 2 table (1 * 2 + 1), the last value in the source line.
  EXPECT_EQ(b->GetTable()[3], 4u);
}

TEST_F(IndexTest, AListWithAMissingOrEmptyRootIsNotLoaded) {
  WriteFile("a.index", HandIndex());
  // One root that fails to load is enough to make the whole list count as not loaded, though the
  // other one is good.
  EXPECT_FALSE(RootIndexList(&world_.Manager(), {"a.index", "absent.index"}).IsLoaded());
  EXPECT_FALSE(RootIndexList(&world_.Manager(), {"a.index", ""}).IsLoaded());
  // A list that is not fully loaded still answers from the roots that did load, even when the
  // absent one comes first.
  RootIndexList partial(&world_.Manager(), {"absent.index", "a.index"});
  EXPECT_STREQ(partial.GetRoomName(12).CStr(), "rooms/a12.room");
}

TEST_F(IndexTest, BundlesAreFoundThroughTheFirstIndexThatNamesThem) {
  WriteSource("c.index", "bundle Icons ui/icons.bundle\nbundle Menu ui/menu.bundle\n");
  RootIndexList list(&world_.Manager(), {"c.index"});
  ASSERT_TRUE(list.IsLoaded());
  const Index* index = GetReadyIndex(world_.Manager().GetByClass(IndexType().GetName(), qon::String("c.index")));
  ASSERT_NE(index, nullptr);
  EXPECT_STREQ(index->FindBundleName(qon::HashName("menu")).CStr(), "ui/menu.bundle");
  // An unknown hash gives a null handle, not an error.
  EXPECT_TRUE(list.FindBundle(qon::HashName("Unknown")).IsNull());
}

// A message about a bundle names its file: the one the program's root index
// gives, else the root index itself, which lacks it.
TEST_F(IndexTest, ABundlesFileIsTheOneTheRootIndexNames) {
  WriteSource("c.index", "bundle Icons ui/icons.bundle\n");
  EXPECT_STREQ(FindBundleFile("Icons").CStr(), kRootIndexName) << "no root index list yet";
  // Creation succeeds although the first root is absent, and the lookups below are answered from
  // the second. FindBundleFile takes no list argument: it uses the program-wide one made here, so
  // the check without a list has to come first.
  ASSERT_TRUE(CreateRootIndexList(&world_.Manager(), {qon::String("absent.index"), qon::String("c.index")}));
  EXPECT_STREQ(FindBundleFile("ICONS").CStr(), "ui/icons.bundle");
  EXPECT_STREQ(FindBundleFile("Cursors").CStr(), kRootIndexName);
  // The list is program-wide but built on this test's manager, so it must go before the fixture
  // does. It would also be visible to later tests.
  DestroyRootIndexList();
}

TEST(IndexFormatTest, RefusesDamagedFiles) {
  // Each damage function changes a fresh hand-made index, and field is text the message must
  // contain. 16 rooms would end at 32 + 16 * 20 = 352, past byte 340. The overflowing count times
  // 8 bytes is 0x100000008, which wraps to 8 in 32 bits and would look like a single record. The
  // 16 'x' bytes run from 324 to the very end, leaving no terminator.
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>& b);
    const char* field;
  } cases[] = {
      {"short header", [](std::vector<uint8_t>& b) { b.resize(31); }, "Index at byte 0"},
      {"rooms past the end", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data(), 16); }, "Index.rooms"},
      {"count overflow", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 16, 0x20000001u); }, "Index.bundleNames"},
      {"unterminated name",
       [](std::vector<uint8_t>& b) { std::memset(b.data() + 324, 'x', 16); }, "BundleNameRecord.name"},
      {"table larger than the file",
       [](std::vector<uint8_t>& b) {
         // The offset is good (28 + 4 = 32), but 100 x 100 cells of two bytes need 20,000 bytes.
         qon::StoreLE32(b.data() + 24, 100);
         qon::StoreLE32(b.data() + 28, 4);
       },
       "Index.table"},
      {"table size without offset", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 24, 2); }, "Index.table"},
      {"table cut by the end of the file",
       [](std::vector<uint8_t>& b) {
         // 2 x 2 cells (8 bytes) from byte 334: the last two lie past the end.
         qon::StoreLE32(b.data() + 24, 2);
         // Three of the four cells end exactly at byte 340, so checking only where the table
         // starts would not catch this.
         qon::StoreLE32(b.data() + 28, 334 - 28);
       },
       "Index.table"},
      {"request condition past its count",
       [](std::vector<uint8_t>& b) {
         // Room 12 gets one request whose two words are "and" "true": "and" needs two.
         b.resize(380, 0);
         // Room 12's request count is at 284 and its offset at 288. The request record goes at
         // 340, the old end of the file, and its condition words follow at 360.
         qon::StoreLE32(b.data() + 272 + 12, 1);
         qon::StoreLE32(b.data() + 272 + 16, 340 - (272 + 16));
         qon::StoreLE32(b.data() + 340 + 12, 2);
         qon::StoreLE32(b.data() + 340 + 16, 360 - (340 + 16));
         // "and" would take "true" and then a third word at byte 368. The file goes on to byte
         // 380, so it is the word count that is overrun, not the file.
         qon::StoreLE32(b.data() + 360, 0);
         qon::StoreLE32(b.data() + 364, 12);
       },
       "RequestRecord.condition"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = HandIndex();
    c.damage(bytes);
    // A heap block of exactly the file's size: a read one byte too far leaves the allocation,
    // where a memory checker can see it. A vector may have spare capacity that hides it.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    std::string error;
    EXPECT_FALSE(blob::ValidateBytes(exact.get(), static_cast<uint32_t>(bytes.size()), "root.vrask.xml",
                                     index_file::ValidateIndex, &error))
        << c.name;
    // A match at position 0 means the message starts with the resource name.
    EXPECT_EQ(error.rfind("root.vrask.xml: ", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << c.name << ": " << error;
  }
  // The undamaged bytes pass, which shows that each refusal above comes from its damage alone.
  std::vector<uint8_t> intact = HandIndex();
  std::string error;
  EXPECT_TRUE(blob::ValidateBytes(intact.data(), static_cast<uint32_t>(intact.size()), "root.vrask.xml",
                                  index_file::ValidateIndex, &error))
      << error;
}

TEST(IndexFormatTest, WithoutATableItsOffsetIsNotRead) {
  // N <= 0: nothing follows the offset, wherever it points.
  const struct {
    int32_t n;
    int32_t offset;  // from the field at byte 28
  } cases[] = {{0, 340 - 28}, {0, 341 - 28}, {-1, 340 - 28}, {0, -1000}, {-5, 0x7FFFFFFF}};
  // The offsets aim at the end of the file (28 + 312 = 340), one byte past it, far before its
  // start, and so high that adding 28 overflows a signed 32-bit number. None may matter while N is
  // zero or negative.
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = HandIndex();
    qon::StoreLE32(bytes.data() + 24, static_cast<uint32_t>(c.n));
    qon::StoreLE32(bytes.data() + 28, static_cast<uint32_t>(c.offset));
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
    std::memcpy(exact.get(), bytes.data(), bytes.size());
    std::string error;
    EXPECT_TRUE(blob::ValidateBytes(exact.get(), static_cast<uint32_t>(bytes.size()), "root.vrask.xml",
                                    index_file::ValidateIndex, &error))
        << c.n << " " << c.offset << ": " << error;
  }
}

}  // namespace

// The blob writer's output read back through the readers' validation and
// accessors.
#include <gtest/gtest.h>

#include <string>

#include "scene/blob_load.h"
#include "scene/blob_ref.h"
#include "tools/remaster/blob_writer.h"

namespace {

// The leaf's second word, at 4, is plain data and has no field entry.
constexpr blob::FieldSpec kLeafFields[] = {{blob::Field::kText, 0, "Leaf.name"}};
constexpr blob::RecordSpec kLeaf = blob::MakeRecord("Leaf", 8, kLeafFields);
// Arrays, words and bytes take 8 bytes each, a count and an offset, while a record reference takes
// 4; that puts the fields at 0, 8, 16, 24 and 28 in a root of 32 bytes.
constexpr blob::FieldSpec kRootFields[] = {
    {blob::Field::kArray, 0, "Root.leaves", &kLeaf},
    {blob::Field::kWords, 8, "Root.words"},
    {blob::Field::kBytes, 16, "Root.payload"},
    {blob::Field::kRecord, 24, "Root.single", &kLeaf},
    {blob::Field::kRecord, 28, "Root.none", &kLeaf},
};
constexpr blob::RecordSpec kRoot = blob::MakeRecord("Root", 32, kRootFields);

TEST(BlobWriterTest, WritesWhatTheReadersAccept) {
  blob::Writer w;
  const uint32_t root = w.Record(32);
  const uint32_t leaves = w.Array(root + 0, 3, 8);
  // The three lengths cover a short text, a zero byte alone, and 19 bytes with the zero, which
  // need padding before the next record.
  const char* names[] = {"a", "", "long enough to pad"};
  for (uint32_t i = 0; i < 3; ++i) {
    w.Text(leaves + 8 * i, names[i]);
    w.U32(leaves + 8 * i + 4, 100 + i);
  }
  w.Words(root + 8, {1, 0xFFFFFFFFu, 3});
  w.Bytes(root + 16, {9, 8, 7});
  const uint32_t single = w.Follow(root + 24, 8);
  w.Text(single, "one");
  // The last text fills exactly 4 bytes with its zero, so no padding is pending.
  EXPECT_EQ(w.Size() % 4, 0u);

  std::vector<uint8_t> bytes = w.Take();
  std::string error;
  ASSERT_TRUE(blob::ValidateBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "w", kRoot, &error)) << error;
  const blob::Ref r(bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
  ASSERT_EQ(r.Count(0), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(r.Element(0, 8, i).Text(0), names[i]);
    EXPECT_EQ(r.Element(0, 8, i).U32(4), 100 + i);
  }
  ASSERT_EQ(r.Count(8), 3u);
  EXPECT_EQ(r.Word(8, 1), 0xFFFFFFFFu);
  ASSERT_EQ(r.Count(16), 3u);
  // The payload's offset sits behind its count, at 16 + 4.
  EXPECT_EQ(r.Target(20)[2], 7);
  EXPECT_STREQ(r.Follow(24).Text(0), "one");
  // This field was never written, and its zero offset reads back as null.
  EXPECT_TRUE(r.Follow(28).IsNull());
}

TEST(BlobWriterTest, AnEmptyArrayHasNoOffset) {
  blob::Writer w;
  const uint32_t root = w.Record(32);
  EXPECT_EQ(w.Array(root, 0, 8), 0u);
  // The size is still the root's own, so nothing was appended.
  EXPECT_EQ(w.Size(), 32u);
  std::string error;
  EXPECT_TRUE(blob::ValidateBytes(w.Data().data(), w.Size(), "w", kRoot, &error)) << error;
}

}  // namespace

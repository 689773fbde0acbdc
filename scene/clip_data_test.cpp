/*
 * Builds clip files from a short text source with the presentation tools, then reads them back
 * through ClipData. The tests cover the sorted record list, the refusal of blocks damaged one word
 * or one cut at a time, and loading through the resource manager. They find words to inspect or
 * damage by following the file's offsets, which count from the position of the offset word itself.
 */
#include "scene/clip_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "runtime/resource_manager.h"
#include "scene/scene_test_support.h"
#include "tools/presentation/clip_data_writer.h"

namespace {

std::vector<uint8_t> Built(const char* source) {
  presentation_tools::ClipDataSource clip;
  std::string error;
  EXPECT_TRUE(presentation_tools::ParseClipDataSource(source, &clip, &error)) << error;
  return presentation_tools::WriteClipData(clip);
}

// The letters a to e stand for the five arrays in header order. The two a records lie apart and 7
// occurs in both c and d, so array order and key order differ.
const char kSource[] =
    "# every kind, keys out of order\n"
    "top parts=2 entries=1 items=2\n"
    "a 30\n"
    "b -5 lists=2 entries=3 groups=1 items=2\n"
    "c 7\n"
    "d 7 parts=1 entries=2 items=1\n"
    "e 0\n"
    "a -100\n";

TEST(ClipData, RecordsOfAllArraysAreSortedByTheirFirstWord) {
  const std::vector<uint8_t> bytes = Built(kSource);
  std::string error;
  std::unique_ptr<ClipData> clip = ClipData::FromBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), "ui.clip", &error);
  ASSERT_NE(clip, nullptr) << error;
  std::vector<int32_t> keys;
  for (uint32_t i = 0; i < clip->GetRecordCount(); ++i) keys.push_back(clip->GetRecordKey(i));
  // Six keys for seven source records: the top record is not listed.
  EXPECT_EQ(keys, (std::vector<int32_t>{-100, -5, 0, 7, 7, 30}));
  // Equal keys keep array order: the 32-byte record (array c) before the 20-byte one (array d).
  const uint32_t cFirst = qon::LoadLE32(bytes.data() + 68 + 4) + 68 + 4;
  // Index 3 is the first of the two 7s, after -100, -5 and 0.
  EXPECT_EQ(clip->GetRecordPosition(3), cFirst);
}

TEST(ClipData, CorruptFilesAreRefused) {
  const std::vector<uint8_t> good = Built(kSource);
  // Changes one word in a fresh copy, so the cases do not affect each other.
  auto with = [&](uint32_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    qon::StoreLE32(bytes.data() + at, value);
    return bytes;
  };
  // The 28-byte record's list array, its first list's entries.
  const uint32_t record28 = qon::LoadLE32(good.data() + 60 + 4) + 60 + 4;
  // The record's list array has its count at +12 and its offset at +16. The result is the position
  // of the first list, whose first word is its entry count, so a case can overwrite that with
  // 5000.
  const uint32_t lists = qon::LoadLE32(good.data() + record28 + 16) + record28 + 16;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The offsets are signed: 0xFFFFFF00 is -256, which from byte 44 points 212 bytes before the
  // block. The first case is one byte short of the 96-byte header.
  const Case cases[] = {
      {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 95)},
      {"array offset past the end", with(56, 0x7FFFFFF0u)},
      {"array count past the end", with(52, 0x10000000u)},
      {"top record offset backwards out of the block", with(44, 0xFFFFFF00u)},
      {"nested list count past the end", with(lists, 5000)},
      {"unread offset outside the block", with(92, 0x40000000u)},
      {"cut in its last record", std::vector<uint8_t>(good.begin(), good.end() - 4)},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(ClipData::FromBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "ui.clip", &error), nullptr)
        << c.what;
    // The message must carry the file name given to FromBytes, so that a refused file can be
    // identified.
    EXPECT_NE(error.find("ui.clip"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(ClipData, LoadsAsAResource) {
  scene_test::DataFolder folder;
  folder.Write("ui/menu.clip", Built(kSource));
  // Forty bytes cannot hold the header, so this file exists but fails validation, while none.clip
  // below is not written at all.
  folder.Write("ui/cut.clip", std::vector<uint8_t>(40, 0));
  qon::ResourceManager manager(nullptr);
  manager.RegisterType("clipdata", "FlashUI::ClipData", &LoadClipDataResource, &FreeClipDataResource);
  qon::ResourceHandle good = manager.GetByClass("FlashUI::ClipData", qon::String("ui/menu.clip"));
  ASSERT_TRUE(manager.EnsureLoaded(good));
  EXPECT_EQ(static_cast<ClipData*>(good.Get())->GetRecordCount(), 6u);
  EXPECT_FALSE(manager.EnsureLoaded(manager.GetByClass("FlashUI::ClipData", qon::String("ui/cut.clip"))));
  EXPECT_FALSE(manager.EnsureLoaded(manager.GetByClass("FlashUI::ClipData", qon::String("ui/none.clip"))));
  good.Reset();
  manager.Shutdown();
}

}  // namespace

/*
 * Exercises the writer in memory: names go through CanonicalName, refused members are checked by
 * message and count, and built archives are read back with the format's own loaders and zlib. The
 * layout test looks members up by hash, because their order in the archive does not follow the
 * order of adding.
 */
#include "tools/packer/packed_archive_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "runtime/hash_name.h"
#include "runtime/io/packed_archive_format.h"

namespace packer {
namespace {

namespace pk = qon::packed;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(PackedArchiveWriter, CanonicalNames) {
  struct Case {
    const char* in;
    const char* out;  // "" = refused
  } cases[] = {
      {"UI/Font.png", "ui/font.png"},
      {"ui\\sub\\A.TXT", "ui/sub/a.txt"},
      {"/lead//doubled/./trail/", "lead/doubled/trail"},
      {"a/../b", ""},
      {"..", ""},
      {"", ""},
      {"///", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackedArchiveWriter::CanonicalName(c.in), c.out) << c.in;
  }
}

TEST(PackedArchiveWriter, RefusesTwoNamesWithOneHash) {
  PackedArchiveWriter writer;
  std::string error;
  ASSERT_TRUE(writer.AddMember("ui/font.png", Bytes("one"), Storage::kStored, &error));
  // Both spellings canonicalise to one name, which reaches the equal-hash refusal without needing
  // two different names that collide.
  EXPECT_FALSE(writer.AddMember("UI\\FONT.PNG", Bytes("two"), Storage::kStored, &error));
  EXPECT_NE(error.find("ui/font.png"), std::string::npos);
  EXPECT_FALSE(writer.AddMember("../x", Bytes("x"), Storage::kStored, &error));
  // The count shows that neither refused call left a member behind.
  EXPECT_EQ(writer.GetMemberCount(), 1u);
}

TEST(PackedArchiveWriter, LaysOutSortedTablesAndMembers) {
  PackedArchiveWriter writer;
  std::string error;
  const std::string text(5000, 'z');
  ASSERT_TRUE(writer.AddMember("b.txt", Bytes("stored bytes"), Storage::kStored, &error));
  ASSERT_TRUE(writer.AddMember("a/packed.txt", Bytes(text), Storage::kCompressed, &error));
  ASSERT_TRUE(writer.AddMember("c.bin", Bytes("tiny"), Storage::kAuto, &error));  // zlib would grow it
  std::vector<uint8_t> archive;
  ASSERT_TRUE(writer.Build(&archive, &error)) << error;

  const pk::Header header = pk::LoadHeader(archive.data());
  EXPECT_EQ(header.magic, pk::kMagic);
  // Comparing raw characters pins the byte order in the archive, which the numeric comparison of
  // the loaded magic does not show.
  EXPECT_EQ(std::string(archive.begin(), archive.begin() + 4), "KAPQ");
  EXPECT_EQ(header.version, 1.0f);
  // Three members at 4 bytes per hash record; the entry table below has three at 20 bytes. The
  // loop steps by the same sizes.
  EXPECT_EQ(header.hashTableBytes, 12u);
  EXPECT_EQ(header.entryTableBytes, 60u);
  EXPECT_EQ(header.memberCount, 3u);
  EXPECT_EQ(header.dataOffset, pk::kHeaderSize + 3 * (pk::kHashRecordSize + pk::kEntrySize));

  uint32_t previous = 0;
  int found = 0;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t hash = qon::LoadLE32(archive.data() + header.hashTableOffset + 4 * i);
    EXPECT_GE(hash, previous);
    previous = hash;
    const pk::Entry entry = pk::LoadEntry(archive.data() + header.entryTableOffset + 20 * i);
    const uint8_t* data = archive.data() + header.dataOffset + entry.offset;
    // An ASSERT, so that an entry reaching past the archive ends the test before its bytes are
    // read.
    ASSERT_LE(header.dataOffset + entry.offset + entry.storedSize, archive.size());
    if (hash == qon::HashName("a/packed.txt")) {
      ++found;
      ASSERT_TRUE(entry.IsCompressed());
      EXPECT_EQ(entry.unpackedSize, text.size());
      std::vector<uint8_t> out(entry.unpackedSize);
      // Goes in as the room available and comes back as the length zlib produced.
      uLongf outSize = out.size();
      ASSERT_EQ(uncompress(out.data(), &outSize, data, entry.storedSize), Z_OK);
      EXPECT_EQ(std::string(out.begin(), out.end()), text);
    } else if (hash == qon::HashName("b.txt") || hash == qon::HashName("c.bin")) {
      ++found;
      EXPECT_FALSE(entry.IsCompressed());
      // A stored member has equal sizes; for "tiny" this also shows that kAuto fell back to
      // storing.
      EXPECT_EQ(entry.storedSize, entry.unpackedSize);
      const std::string stored(data, data + entry.storedSize);
      EXPECT_TRUE(stored == "stored bytes" || stored == "tiny") << stored;
    }
  }
  // A hash matching none of the three names is skipped without a failure inside the loop, so this
  // count is what catches it.
  EXPECT_EQ(found, 3);
}

TEST(PackedArchiveWriter, EmptyArchiveIsJustAHeader) {
  PackedArchiveWriter writer;
  std::vector<uint8_t> archive;
  std::string error;
  ASSERT_TRUE(writer.Build(&archive, &error));
  // With no members both tables take no bytes, and the data area starts and ends right after the
  // header.
  EXPECT_EQ(archive.size(), pk::kHeaderSize);
}

}  // namespace
}  // namespace packer

/*
 * Tests how FileSystem chooses between loose files and members of a mounted archive, and how it
 * reports archives it refuses or finds damaged. BuildArchive makes a small archive in memory, and
 * the fixture writes one to a scratch folder without mounting it, so a test controls when the
 * mount happens. ReadAll then reads a name through a FileStream, which makes the winning source
 * visible as text. The damage tests cut or overwrite the bytes of a built archive before they
 * write it out.
 */
#include "runtime/io/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "runtime/io/file_stream.h"
#include "runtime/io/io_test_support.h"
#include "runtime/io/packed_archive_format.h"
#include "runtime/memory_manager.h"

namespace qon {
namespace {

// A packed archive of stored members, laid out header, hashes, entries, data.
std::string BuildArchive(std::vector<std::pair<std::string, std::string>> members) {
  // Sorting by name hash fixes one order for the hash table, the entries and the data, so index i
  // means the same member in each. The vector is a copy, so the caller's order is not disturbed.
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
    return packed::MemberNameHash(a.first.c_str()) < packed::MemberNameHash(b.first.c_str());
  });
  const uint32_t count = static_cast<uint32_t>(members.size());
  packed::Header header;
  header.magic = packed::kMagic;
  header.version = packed::kVersion;
  header.hashTableOffset = packed::kHeaderSize;
  header.hashTableBytes = count * packed::kHashRecordSize;
  header.entryTableOffset = header.hashTableOffset + header.hashTableBytes;
  header.entryTableBytes = count * packed::kEntrySize;
  header.memberCount = count;
  header.dataOffset = header.entryTableOffset + header.entryTableBytes;
  // Reserves zeroed room for the header and both tables; member data is appended after it.
  std::string bytes(header.dataOffset, '\0');
  packed::StoreHeader(header, reinterpret_cast<uint8_t*>(bytes.data()));
  uint32_t offset = 0;
  for (uint32_t i = 0; i < count; ++i) {
    StoreLE32(reinterpret_cast<uint8_t*>(bytes.data()) + header.hashTableOffset + i * 4,
              packed::MemberNameHash(members[i].first.c_str()));
    packed::Entry entry;
    // Offsets count from the start of the data area, not of the file. Members of 300 and 200
    // bytes, in that order, get 0 and 300.
    entry.offset = offset;
    entry.storedSize = static_cast<uint32_t>(members[i].second.size());
    // Equal sizes describe a member whose bytes are kept as they are.
    entry.unpackedSize = entry.storedSize;
    packed::StoreEntry(entry, reinterpret_cast<uint8_t*>(bytes.data()) + header.entryTableOffset + i * packed::kEntrySize);
    offset += entry.storedSize;
  }
  // Must follow the sorted order used for the offsets above, or entries would point at another
  // member's bytes.
  for (const auto& member : members) {
    bytes += member.second;
  }
  return bytes;
}

std::string ReadAll(const char* name) {
  FileStream stream(Path(name), OpenExisting);
  std::string out(stream.GetSize(), '\0');
  // Trims the result to the bytes that arrived, so a short read is not padded with zeros.
  out.resize(stream.Read(out.data(), static_cast<uint32_t>(out.size())));
  // The marker tells a failed open from an empty file, as both have size 0.
  return stream.IsOpen() ? out : "<not open>";
}

class FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    FileSystem::Instance().Initialize(MemoryManager::Instance().GetGlobalHeap(), true);
    data_.WriteFile("quorb.ant", BuildArchive({{"ui/x.png", "packed x"}, {"ui/y.png", "packed y"}}));
  }
  // Also destroys a mount the test left in place, before the scratch folder goes.
  void TearDown() override { FileSystem::Instance().Shutdown(); }

  FileSystem& files_ = FileSystem::Instance();
  ScratchFolder data_;
};

TEST_F(FileSystemTest, LooseFilesWinOverArchiveMembers) {
  ASSERT_TRUE(files_.Mount(Path("quorb.ant"), FileSystem::RootMountPoint()));
  data_.WriteFile("ui/x.png", "loose x");
  EXPECT_EQ(ReadAll("UI/X.png"), "loose x");
  EXPECT_EQ(ReadAll("ui/y.png"), "packed y");
  EXPECT_TRUE(files_.Exists(Path("ui\\Y.PNG")));
  EXPECT_FALSE(files_.Exists(Path("ui/z.png")));
  EXPECT_EQ(ReadAll("ui/z.png"), "<not open>");

  // Write access is requested on purpose, to show that the request is ignored and the open still
  // succeeds.
  impl::IFile* member = files_.OpenFile(Path("ui/y.png"), OpenExisting, AccessReadWrite);
  ASSERT_NE(member, nullptr);
  EXPECT_FALSE(member->CanWrite());  // members are read-only whatever was asked
  EXPECT_EQ(member->GetOpenMode(), OpenExisting);
  delete member;
}

// Where a name is served from, as a message naming the file a player has asks.
TEST_F(FileSystemTest, SaysWhetherANameIsALooseFileOrAnArchiveMember) {
  ASSERT_TRUE(files_.Mount(Path("quorb.ant"), FileSystem::RootMountPoint()));
  data_.WriteFile("ui/x.png", "loose x");
  data_.WriteFile("fonts/a.font", "loose");
  // The two answers are independent: a name may be both, either one or neither. The last case ends
  // in the name of a real member but climbs out of the data folder, so it is neither.
  const struct {
    const char* name;
    bool loose, member;
  } cases[] = {
      {"ui/x.png", true, true},       {"UI/Y.png", false, true}, {"fonts/a.font", true, false},
      {"fonts/b.font", false, false}, {"../ui/y.png", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(files_.IsLooseFile(Path(c.name)), c.loose) << c.name;
    EXPECT_EQ(files_.IsArchiveMember(Path(c.name)), c.member) << c.name;
  }
}

TEST_F(FileSystemTest, WritesGoToLooseFilesEvenOverMembers) {
  ASSERT_TRUE(files_.Mount(Path("quorb.ant"), FileSystem::RootMountPoint()));
  data_.WriteFile("ui/other.txt", "");  // the folder exists on disk
  {
    // The inner scope closes the writer, and so flushes it, before the file is read back.
    FileStream writer(Path("ui/y.png"), CreateAlways);
    ASSERT_TRUE(writer.IsOpen());
    EXPECT_EQ(writer.Write("new", 3), 3u);
  }
  EXPECT_EQ(data_.ReadFile("ui/y.png"), "new");
  // The archive still holds "packed y" under this name; the new loose file hides it.
  EXPECT_EQ(ReadAll("ui/y.png"), "new");
}

TEST_F(FileSystemTest, MountPointsAreExclusive) {
  data_.WriteFile("other.ant", BuildArchive({{"a", "1"}}));
  data_.WriteFile("broken.ant", "KAPQ but not an archive at all, and long enough for a header");
  EXPECT_FALSE(files_.Mount(Path("missing.ant"), FileSystem::RootMountPoint()));
  EXPECT_FALSE(files_.Mount(Path("broken.ant"), FileSystem::RootMountPoint()));
  // A failed mount must leave no entry behind, or the next one would find the place taken.
  EXPECT_FALSE(files_.IsMounted(FileSystem::RootMountPoint()));

  ASSERT_TRUE(files_.Mount(Path("quorb.ant"), FileSystem::RootMountPoint()));
  EXPECT_TRUE(files_.IsMounted(FileSystem::RootMountPoint()));
  EXPECT_FALSE(files_.Mount(Path("other.ant"), FileSystem::RootMountPoint()));
  EXPECT_FALSE(files_.Mount(Path("other.ant"), Path("extra")));  // the root answers for every name
  // The lookup for "extra" finds the root mount, which must survive because its mount point
  // differs.
  EXPECT_FALSE(files_.Unmount(Path("extra")));

  EXPECT_TRUE(files_.Unmount(FileSystem::RootMountPoint()));
  EXPECT_FALSE(files_.Unmount(FileSystem::RootMountPoint()));
  // The name existed in the archive alone, so it disappears with the mount.
  EXPECT_FALSE(files_.Exists(Path("ui/x.png")));
}

// A refused mount says why, so that the program can tell the player which
// file failed and how.
TEST_F(FileSystemTest, ARefusedMountSaysWhy) {
  data_.WriteFile("broken.ant", "KAPQ but not an archive at all, and long enough for a header");
  data_.WriteFile("other.ant", BuildArchive({{"a", "1"}}));
  const struct {
    const char* archive;
    const char* why;
    bool rootTaken;
  } cases[] = {
      {"missing.ant", "the file is missing", false},
      {"broken.ant", "not a packed archive: ", false},
      {"other.ant", "an archive is mounted there already", true},
  };
  // The case that takes the root has to come last. Its mount stays in place, and with it
  // "broken.ant" would be refused for the taken mount point before its content was looked at.
  for (const auto& c : cases) {
    if (c.rootTaken) {
      ASSERT_TRUE(files_.Mount(Path("quorb.ant"), FileSystem::RootMountPoint()));
    }
    std::string why;
    EXPECT_FALSE(files_.Mount(Path(c.archive), FileSystem::RootMountPoint(), &why)) << c.archive;
    // rfind with position 0 can match at the start alone, so this is a prefix test; the archive's
    // own reason may follow the colon.
    EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.archive << ": " << why;
  }
}

// An archive whose tables are whole but whose members' bytes are cut off
// mounts (its intact members stay readable) and says how much it lacks.
TEST_F(FileSystemTest, AnArchiveCutShortSaysHowManyBytesItLacks) {
  const std::string whole = BuildArchive({{"a", std::string(300, 'a')}, {"b", std::string(200, 'b')}});
  // Both members are longer than 120 bytes, so whichever the hash order puts last loses its tail
  // and the other stays whole.
  data_.WriteFile("cut.ant", whole.substr(0, whole.size() - 120));
  // Starts at a value that is no expected answer, so the 0 below proves the call wrote it.
  uint64_t missing = 7;
  EXPECT_EQ(files_.GetArchiveFit(FileSystem::RootMountPoint(), &missing), FileSystem::ArchiveFit::kWhole)
      << "nothing is mounted";
  EXPECT_EQ(missing, 0u);
  ASSERT_TRUE(files_.Mount(Path("quorb.ant"), FileSystem::RootMountPoint()));
  EXPECT_EQ(files_.GetArchiveFit(FileSystem::RootMountPoint(), &missing), FileSystem::ArchiveFit::kWhole);
  EXPECT_EQ(missing, 0u);
  ASSERT_TRUE(files_.Unmount(FileSystem::RootMountPoint()));
  ASSERT_TRUE(files_.Mount(Path("cut.ant"), FileSystem::RootMountPoint()));
  EXPECT_EQ(files_.GetArchiveFit(FileSystem::RootMountPoint(), &missing), FileSystem::ArchiveFit::kCutShort);
  EXPECT_EQ(missing, 120u);
}

// An archive of its full size whose tables were overwritten may place a
// member past its end: its bytes are all there, its tables are damaged (it
// is not called cut short). Each field overwritten with 0x5A5A.
TEST_F(FileSystemTest, AnArchiveWhoseTablesPlaceAMemberPastItsEndIsNotCutShort) {
  // The data comes to 500 bytes, so 0x5A5A (23130) in one of these fields places a member far past
  // the end of the file.
  const std::string whole = BuildArchive({{"a", std::string(300, 'a')}, {"b", std::string(200, 'b')}});
  // The place of the entry table is read from the built header, so the cases follow the layout
  // without repeating its arithmetic.
  const uint32_t entries = LoadLE32(reinterpret_cast<const uint8_t*>(whole.data()) + packed::kHeaderEntryTableOffsetAt);
  const struct {
    const char* what;
    uint32_t at;  // the field's place in the file
  } cases[] = {
      {"the first entry's offset", entries + packed::kEntryOffsetAt},
      {"the first entry's stored size", entries + packed::kEntryStoredSizeAt},
      {"the header's data offset", packed::kHeaderDataOffsetAt},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one field is damaged at a time.
    std::string bytes = whole;
    StoreLE32(reinterpret_cast<uint8_t*>(bytes.data()) + c.at, 0x5A5A);
    data_.WriteFile("damaged.ant", bytes);
    // The mount itself succeeds; the damage shows in the fit, not in a refusal.
    ASSERT_TRUE(files_.Mount(Path("damaged.ant"), FileSystem::RootMountPoint())) << c.what;
    uint64_t missing = 7;
    EXPECT_EQ(files_.GetArchiveFit(FileSystem::RootMountPoint(), &missing), FileSystem::ArchiveFit::kTablesPastEnd)
        << c.what;
    EXPECT_EQ(missing, 0u) << c.what;
    // Frees the root for the next case, which rewrites the same file.
    ASSERT_TRUE(files_.Unmount(FileSystem::RootMountPoint()));
  }
}

TEST_F(FileSystemTest, RefusedNamesAreNotLookedUpInArchives) {
  ASSERT_TRUE(files_.Mount(Path("quorb.ant"), FileSystem::RootMountPoint()));
  // Both names would lead to the member "ui/x.png" if the steps out of the folder were simply
  // dropped.
  EXPECT_FALSE(files_.Exists(Path("../ui/x.png")));
  EXPECT_EQ(files_.OpenFile(Path("ui/../../ui/x.png"), OpenExisting, AccessRead), nullptr);
}

}  // namespace
}  // namespace qon

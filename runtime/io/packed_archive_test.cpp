/*
 * Builds small archives in memory, writes each to a file in a temporary directory, mounts it and
 * reads its members back. BuildArchive yields a well-formed image; the damage tests then overwrite
 * single fields, bytes or the tail of it before OpenArchive mounts the result. The fixture holds
 * the one PackedArchive of a test and moves the whole process into the temporary directory, so
 * tests of this fixture cannot run side by side in one process. Files returned by OpenMember
 * belong to the test, which deletes them, before or after the archive closes.
 */
#include "runtime/io/packed_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/hash_name.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/packed_archive_format.h"
#include "runtime/io/packed_file.h"

namespace qon {
namespace {

namespace pk = packed;

struct Member {
  // Hashed as given, so it has to carry no separator at either end.
  std::string name;
  // The unpacked contents, whether or not the member is compressed.
  std::string bytes;
  bool compress = false;
};

// A small archive builder of the tests' own, so that every field can be bent.
std::vector<uint8_t> BuildArchive(std::vector<Member> members) {
  // The reader searches the hash table by unsigned order, so the members are sorted by hash before
  // anything is laid out. The data area follows the same order, which means the order in the
  // caller's list says nothing about which member ends the file.
  std::sort(members.begin(), members.end(),
            [](const Member& a, const Member& b) { return HashName(a.name.c_str()) < HashName(b.name.c_str()); });
  const uint32_t count = static_cast<uint32_t>(members.size());
  pk::Header header;
  header.magic = pk::kMagic;
  header.version = pk::kVersion;
  // The parts follow each other without gaps. Three members give the hash table at 40, the entry
  // table at 40 + 12 = 52 and the data area at 52 + 60 = 112.
  header.hashTableOffset = pk::kHeaderSize;
  header.entryTableOffset = pk::kHeaderSize + 4 * count;
  header.dataOffset = header.entryTableOffset + 20 * count;
  header.memberCount = count;
  header.hashTableBytes = 4 * count;
  header.entryTableBytes = 20 * count;
  // Sized to the end of the tables only; member bytes are appended, so the vector's end always
  // marks where the next member starts.
  std::vector<uint8_t> out(header.dataOffset);
  pk::StoreHeader(header, out.data());
  for (uint32_t i = 0; i < count; ++i) {
    std::string stored = members[i].bytes;
    if (members[i].compress) {
      // compress2 takes the capacity in size and replaces it with the length written. Without the
      // resize below, the unused tail of the worst-case buffer would count as stored bytes.
      uLongf size = compressBound(stored.size());
      std::string packed(size, '\0');
      compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(stored.data()),
                stored.size(), 9);
      packed.resize(size);
      stored = packed;
    }
    // The pointer is taken afresh in each round because the insert at the end of the loop may move
    // the vector's storage.
    StoreLE32(out.data() + header.hashTableOffset + 4 * i, HashName(members[i].name.c_str()));
    pk::Entry entry;
    // Has to be computed before the member is appended. Members of 5 and 4 bytes get the offsets 0
    // and 5.
    entry.offset = static_cast<uint32_t>(out.size() - header.dataOffset);
    entry.storedSize = static_cast<uint32_t>(stored.size());
    entry.unpackedSize = static_cast<uint32_t>(members[i].bytes.size());
    entry.flags = members[i].compress ? pk::kEntryFlagCompressed : 0;
    pk::StoreEntry(entry, out.data() + header.entryTableOffset + 20 * i);
    out.insert(out.end(), stored.begin(), stored.end());
  }
  return out;
}

// Repeatable filler: the same seed gives the same text. The upper half of the generator's state
// picks the character, since the low bits of such a generator repeat after a short period. With 14
// different characters the text shrinks under deflate to roughly half its size, so large patterns
// still leave a long compressed stream to read or cut.
std::string Pattern(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>("abcdefgh0123 \n"[(seed >> 16) % 14]);
  }
  return s;
}

class PackedArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X's in place.
    char templ[] = "/tmp/zem_packed_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    // Kept before the directory changes, as TearDown has to return there.
    oldDir_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The archive closes before its file is deleted. The directory is left before it is removed,
    // and dir_ is an absolute path, so the removal works from the old directory.
    archive_.Close();
    ASSERT_EQ(chdir(oldDir_.c_str()), 0);
    std::system(("rm -rf " + dir_).c_str());
  }

  // Replaces a file of the same name, which lets one test mount several images in turn. A failed
  // assertion here returns from this helper only; the caller goes on.
  void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // Tests call this again without closing in between, so they rely on Open replacing whatever was
  // mounted before. The stream is not deleted here on failure, since Open owns it either way.
  bool OpenArchive(const std::vector<uint8_t>& bytes) {
    WriteFile("test.ant", bytes);
    auto* stream = new FileStream(Path("test.ant"), OpenExisting);
    return archive_.Open(stream, Path("test.ant"), nullptr);
  }

  // Reads until the first short read, so it measures what a damaged member really delivers. A
  // length that is a multiple of chunk takes one more read, which returns 0: 100 bytes in chunks
  // of 50 need three. The chunk must be above zero, or the loop never ends.
  template <typename Readable>  // a stream or a file
  std::string ReadAll(Readable* stream, uint32_t chunk) {
    std::string out;
    std::vector<char> buffer(chunk);
    for (;;) {
      const uint32_t got = stream->Read(buffer.data(), chunk);
      out.append(buffer.data(), got);
      if (got < chunk) return out;
    }
  }

  std::string dir_;
  std::string oldDir_;
  PackedArchive archive_;
};

TEST_F(PackedArchiveTest, FindsMembersByTheHashOfTheirCanonicalName) {
  ASSERT_TRUE(OpenArchive(BuildArchive({{"ui/font.png", "font"}, {"a.txt", "a"}, {"b/c.txt", "c"}})));
  EXPECT_EQ(archive_.GetMemberCount(), 3u);
  // Lookup ignores case and accepts either separator, as the hash folds both.
  EXPECT_TRUE(archive_.Contains(Path("UI/Font.png")));
  EXPECT_TRUE(archive_.Contains(Path("b\\c.txt")));
  EXPECT_FALSE(archive_.Contains(Path("ui/font.jpg")));
  EXPECT_EQ(archive_.OpenMember(Path("missing"), OpenExisting, AccessRead), nullptr);
}

TEST_F(PackedArchiveTest, StoredMemberBehavesAsABoundedReadOnlyFile) {
  const std::string bytes = Pattern(100, 1);
  // The other two members give a read that strays outside m.bin foreign bytes to return.
  ASSERT_TRUE(OpenArchive(BuildArchive({{"before", "xxxx"}, {"m.bin", bytes}, {"zafter", "yyyy"}})));
  impl::PackedFile* file = archive_.OpenMember(Path("m.bin"), OpenExisting, AccessRead);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetSize(), 100u);
  EXPECT_EQ(file->Seek(0, SeekOrigin::End), 100u);
  // From 100, a step of -500 aims at -400 and is clamped to the start.
  EXPECT_EQ(file->Seek(-500, SeekOrigin::Current), 0u);
  EXPECT_EQ(file->Seek(90, SeekOrigin::Begin), 90u);
  char buffer[200];
  // Asking for 200 bytes at position 90 of 100 delivers the 10 that are left; the next read, at
  // the end, delivers none.
  EXPECT_EQ(file->Read(buffer, 200), 10u);
  EXPECT_EQ(std::string(buffer, 10), bytes.substr(90));
  EXPECT_EQ(file->Read(buffer, 200), 0u);
  EXPECT_EQ(file->Write("x", 1), 0u);
  // The file answers SetSize with its unchanged size, while the member stream under it answers 0.
  EXPECT_EQ(file->SetSize(5), 100u);
  EXPECT_EQ(file->GetOpenMode(), OpenExisting);
  EXPECT_EQ(file->GetAccess(), AccessRead);
  EXPECT_EQ(file->GetMemberStream()->SetSize(5), 0u);
  delete file;
}

TEST_F(PackedArchiveTest, CompressedMemberReadsTheSameInOneCallAndInSmallReads) {
  const std::string bytes = Pattern(200000, 7);
  ASSERT_TRUE(OpenArchive(BuildArchive({{"big.txt", bytes, true}, {"small", "s"}})));

  // Both handles on the same member are open at once. Reading the first to its end must not affect
  // the second, so each needs its own unpacking state.
  impl::PackedFile* whole = archive_.OpenMember(Path("big.txt"), OpenExisting, AccessRead);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->GetSize(), 200000u);  // known before anything is read
  std::string once(200000, '\0');
  EXPECT_EQ(whole->Read(once.data(), 200000), 200000u);
  EXPECT_EQ(once, bytes);
  EXPECT_EQ(whole->Read(once.data(), 10), 0u);  // past the end of the zlib stream

  impl::PackedFile* pieces = archive_.OpenMember(Path("big.txt"), OpenExisting, AccessRead);
  ASSERT_NE(pieces, nullptr);
  std::string small;
  char chunk[10];
  for (uint32_t got; (got = pieces->Read(chunk, 10)) > 0;) {
    small.append(chunk, got);
    // Tell counts unpacked bytes, not the compressed bytes consumed.
    ASSERT_EQ(pieces->Tell(), small.size());
  }
  EXPECT_EQ(small, bytes);
  // A seek that cannot be carried out returns the current position, here the end, rather than the
  // requested 0.
  EXPECT_EQ(pieces->Seek(0, SeekOrigin::Begin), 200000u);  // cannot rewind
  EXPECT_FALSE(pieces->CanSeek());
  EXPECT_EQ(pieces->Write("x", 1), 0u);
  delete whole;
  delete pieces;
}

TEST_F(PackedArchiveTest, DamagedCompressedMemberReadsShort) {
  const std::string bytes = Pattern(50000, 3);
  std::vector<uint8_t> archive = BuildArchive({{"z", bytes, true}});
  const pk::Header header = pk::LoadHeader(archive.data());
  // The only member starts at data offset 0, so byte 200 lies well behind the two-byte zlib header
  // and well before the end of the stream. The member still opens, because its contents are not
  // looked at until they are read.
  archive[header.dataOffset + 200] ^= 0x55;  // inside the deflate data
  ASSERT_TRUE(OpenArchive(archive));
  impl::PackedFile* file = archive_.OpenMember(Path("z"), OpenExisting, AccessRead);
  ASSERT_NE(file, nullptr);
  std::string out(50000, '\0');
  const uint32_t got = file->Read(out.data(), 50000);
  EXPECT_LT(got, 50000u);
  // The error has to stick: a further read must not resume behind the damaged spot.
  EXPECT_EQ(file->Read(out.data(), 50000), 0u);
  delete file;
}

// Three threads run against one archive. The two stored members share the archive stream, so a
// seek by one thread between another's seek and read would deliver wrong bytes. Opening and
// deleting a file in every round also changes the archive's list of open members from several
// threads.
TEST_F(PackedArchiveTest, TwoThreadsReadMembersAtOnce) {
  const std::string a = Pattern(300000, 11);
  const std::string b = Pattern(300000, 12);
  const std::string c = Pattern(300000, 13);
  ASSERT_TRUE(OpenArchive(BuildArchive({{"a", a}, {"b", b}, {"c", c, true}})));
  std::atomic<int> failures{0};
  auto reader = [&](const char* name, const std::string& expected, uint32_t chunk) {
    for (int round = 0; round < 5; ++round) {
      impl::PackedFile* file = archive_.OpenMember(Path(name), OpenExisting, AccessRead);
      if (file == nullptr) {
        ++failures;
        return;
      }
      std::string out;
      std::vector<char> buffer(chunk);
      for (uint32_t got; (got = file->Read(buffer.data(), chunk)) > 0;) out.append(buffer.data(), got);
      if (out != expected) ++failures;
      delete file;
    }
  };
  // The differing chunk sizes vary how the reads interleave. std::cref spares a copy of each
  // string; the strings outlive the threads because all three are joined below.
  std::thread t1(reader, "a", std::cref(a), 777u);
  std::thread t2(reader, "b", std::cref(b), 1024u);
  std::thread t3(reader, "c", std::cref(c), 4096u);
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST_F(PackedArchiveTest, MembersLeftOpenWhenTheArchiveClosesReadNothing) {
  ASSERT_TRUE(OpenArchive(BuildArchive({{"s", "stored"}, {"c", Pattern(1000, 5), true}})));
  impl::PackedFile* stored = archive_.OpenMember(Path("s"), OpenExisting, AccessRead);
  impl::PackedFile* compressed = archive_.OpenMember(Path("c"), OpenExisting, AccessRead);
  ASSERT_NE(stored, nullptr);
  ASSERT_NE(compressed, nullptr);
  // Orphans both kinds of member: the stored one is detached from the archive stream, the
  // compressed one has its own stream closed.
  archive_.Close();
  char buffer[16];
  EXPECT_EQ(stored->Read(buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(compressed->Read(buffer, sizeof(buffer)), 0u);
  EXPECT_FALSE(stored->CanRead());
  delete stored;  // closing must not reach the freed archive
  delete compressed;
}

TEST_F(PackedArchiveTest, TableSizesThatAreNotWholeRecords) {
  std::vector<uint8_t> archive = BuildArchive({{"a", "1"}, {"b", "2"}, {"c", "3"}});
  StoreLE32(archive.data() + pk::kHeaderEntryTableBytesAt, 61);  // 61 / 20 = 3 whole records
  ASSERT_TRUE(OpenArchive(archive)) << archive_.GetOpenError();
  EXPECT_EQ(archive_.GetMemberCount(), 3u);
  EXPECT_TRUE(archive_.Contains(Path("c")));

  // 40 bytes hold two entries against three hashes. The counts disagree, so the archive is
  // refused, and the one mounted by the previous call is gone as well.
  StoreLE32(archive.data() + pk::kHeaderEntryTableBytesAt, 40);
  EXPECT_FALSE(OpenArchive(archive));
  EXPECT_FALSE(archive_.IsOpen());
}

TEST_F(PackedArchiveTest, CorruptArchivesAreRefused) {
  const std::vector<uint8_t> good = BuildArchive({{"a", "alpha"}, {"b", "beta"}, {"c", "gamma"}});
  const uint32_t size = static_cast<uint32_t>(good.size());
  struct Case {
    const char* name;
    // Edits a fresh copy of the good image.
    std::function<void(std::vector<uint8_t>&)> bend;
    // A part of the message expected from GetOpenError, so that a case cannot pass by being
    // refused for another reason.
    const char* error;
  };
  // The good image has 112 bytes of header and tables and 14 of data, 126 in all. A hash table at
  // 118 would end at 130 and an entry table at 76 would end at 136, both past the end. An entry
  // table at 0xFFFFFFF0 plus its 60 bytes wraps to 44 in 32 bits and would look valid, so the sum
  // has to be made in 64 bits.
  const Case cases[] = {
      {"empty file", [](auto& a) { a.clear(); }, "header"},
      {"short header", [](auto& a) { a.resize(39); }, "header"},
      {"wrong magic", [](auto& a) { a[0] = 'Q'; }, "magic"},
      {"version 2", [](auto& a) { StoreLEFloat(a.data() + 4, 2.0f); }, "version"},
      {"version NaN", [](auto& a) { StoreLEFloat(a.data() + 4, std::nanf("")); }, "version"},
      {"entry table too small", [](auto& a) { StoreLE32(a.data() + 28, 40); }, "entry table size"},
      {"hash table past the end", [size](auto& a) { StoreLE32(a.data() + 8, size - 8); }, "hash table passes"},
      {"entry table past the end", [size](auto& a) { StoreLE32(a.data() + 12, size - 50); }, "entry table passes"},
      {"offset near 4 GiB", [](auto& a) { StoreLE32(a.data() + 12, 0xFFFFFFF0u); }, "entry table passes"},
      {"huge tables", [](auto& a) {
         // Both sizes fit in 32 bits and give the same count of 214748364, so the comparison of
         // counts lets them through. The check against the file's end has to refuse them.
         StoreLE32(a.data() + 24, 4u * 214748364u);
         StoreLE32(a.data() + 28, 20u * 214748364u);
       }, "hash table passes"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> archive = good;
    c.bend(archive);
    EXPECT_FALSE(OpenArchive(archive)) << c.name;
    EXPECT_NE(std::string(archive_.GetOpenError()).find(c.error), std::string::npos)
        << c.name << ": " << archive_.GetOpenError();
    EXPECT_FALSE(archive_.IsOpen()) << c.name;
    EXPECT_FALSE(archive_.Contains(Path("a"))) << c.name;
  }
}

// File offset of the entry that belongs to a name (by its hash's table position).
uint32_t EntryAt(const std::vector<uint8_t>& archive, const char* name) {
  const pk::Header header = pk::LoadHeader(archive.data());
  // A plain scan that does not depend on the table's order. It returns the position of the entry's
  // first field, the offset; callers add 8 to reach the stored size.
  for (uint32_t i = 0; i < header.hashTableBytes / 4; ++i) {
    if (LoadLE32(archive.data() + header.hashTableOffset + 4 * i) == HashName(name)) {
      return header.entryTableOffset + 20 * i;
    }
  }
  // The failure is recorded but the caller continues. 0 is never a real entry position, as the
  // header lies there.
  ADD_FAILURE() << name << " is not in the table";
  return 0;
}

// A damaged member fails on its own: the archive mounts and every intact
// member reads its exact bytes. "-" = refused at open; otherwise the bytes a
// read of the whole member delivers.
TEST_F(PackedArchiveTest, DamagedMembersFailAloneAndIntactMembersRead) {
  const std::vector<uint8_t> good = BuildArchive({{"a", "alpha"}, {"b", "beta"}, {"c", "gamma"}});
  const uint32_t size = static_cast<uint32_t>(good.size());
  // The member stored last in the data area ends the file.
  const char* last = "a";
  // Data follows hash order, so the member that ends the file is found by the largest entry offset
  // instead of being assumed.
  for (const char* name : {"a", "b", "c"}) {
    if (LoadLE32(good.data() + EntryAt(good, name)) > LoadLE32(good.data() + EntryAt(good, last))) last = name;
  }
  const std::string lastBytes = std::string(last) == "a" ? "alpha" : std::string(last) == "b" ? "beta" : "gamma";
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> bend;
    const char* damaged;   // the member the bend touches
    std::string expected;  // what a whole read of it delivers, "-" when it does not open
    // What GetSize reports. It comes from the entry, so it can exceed the bytes actually
    // delivered.
    uint32_t reportedSize;
  };
  // A member offset of 1000 starts far beyond the 126-byte file. Cutting two bytes shortens only
  // the last member, whose entry still states the full size. A data area at 127 puts every member
  // past the end, hence the "*", yet the tables remain readable and the archive mounts.
  const Case cases[] = {
      {"offset past the end", [&](auto& a) { StoreLE32(a.data() + EntryAt(a, "b"), 1000); }, "b", "-", 0},
      {"offset wraps past 4 GiB onto the tables",
       [&](auto& a) {
         // Added to the data area's start at 112, this offset wraps to 96 in 32 bits, which is
         // inside the entry table. Only a 64-bit sum shows that the member starts past the end.
         StoreLE32(a.data() + EntryAt(a, "b"), 0xFFFFFFF0u);
         StoreLE32(a.data() + EntryAt(a, "b") + 8, 0x20);
       },
       "b", "-", 0},
      {"size past the end", [&](auto& a) { StoreLE32(a.data() + EntryAt(a, last) + 8, 1000); }, last, lastBytes, 1000},
      {"truncated tail", [&](auto& a) { a.resize(a.size() - 2); }, last, lastBytes.substr(0, lastBytes.size() - 2),
       static_cast<uint32_t>(lastBytes.size())},
      {"data area past the end", [&](auto& a) { StoreLE32(a.data() + pk::kHeaderDataOffsetAt, size + 1); }, "*", "-",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> archive = good;
    c.bend(archive);
    ASSERT_TRUE(OpenArchive(archive)) << archive_.GetOpenError();
    for (const auto& [name, bytes] : {std::pair<const char*, std::string>{"a", "alpha"}, {"b", "beta"}, {"c", "gamma"}}) {
      const bool damaged = std::string(c.damaged) == name || std::string(c.damaged) == "*";
      impl::PackedFile* file = archive_.OpenMember(Path(name), OpenExisting, AccessRead);
      if (damaged && c.expected == "-") {
        EXPECT_EQ(file, nullptr) << name;
        // Does nothing when the member was refused as expected; frees the file when the check
        // above failed.
        delete file;
        continue;
      }
      ASSERT_NE(file, nullptr) << name;
      EXPECT_EQ(ReadAll(file, 4096), damaged ? c.expected : bytes) << name;
      EXPECT_EQ(file->GetSize(), damaged ? c.reportedSize : bytes.size()) << name;
      delete file;
    }
  }
}

TEST_F(PackedArchiveTest, CutCompressedMemberDeliversAProperPrefixAndReadsShort) {
  const std::string bytes = Pattern(200000, 9);
  // Members lie in hash order: the compressed one gets a name that sorts last.
  const char* name = "z";
  // Takes the first candidate whose hash is above that of "s". Should none qualify, the name stays
  // "z" and the assertion on the file's end below stops the test.
  for (const char* candidate : {"z", "y", "x", "w", "v", "u"}) {
    if (HashName(candidate) > HashName("s")) {
      name = candidate;
      break;
    }
  }
  std::vector<uint8_t> archive = BuildArchive({{name, bytes, true}, {"s", "stored"}});
  const uint32_t entry = EntryAt(archive, name);
  const pk::Header header = pk::LoadHeader(archive.data());
  const uint32_t start = header.dataOffset + LoadLE32(archive.data() + entry);
  const uint32_t stored = LoadLE32(archive.data() + entry + 8);
  ASSERT_EQ(start + stored, archive.size()) << "the compressed member is stored last";
  // Keeps the first half of the compressed bytes, while the entry still claims all of them.
  archive.resize(start + stored / 2);
  ASSERT_TRUE(OpenArchive(archive)) << archive_.GetOpenError();
  impl::PackedFile* file = archive_.OpenMember(Path(name), OpenExisting, AccessRead);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetSize(), bytes.size());
  const std::string got = ReadAll(file, 65536);
  EXPECT_GT(got.size(), 0u);
  EXPECT_LT(got.size(), bytes.size());
  // What arrives before the cut must be correct, not merely shorter.
  EXPECT_EQ(got, bytes.substr(0, got.size()));
  delete file;
  impl::PackedFile* other = archive_.OpenMember(Path("s"), OpenExisting, AccessRead);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(ReadAll(other, 64), "stored");
  delete other;
}

TEST_F(PackedArchiveTest, CompressedMemberWithoutBytesIsRefusedNotReadToTheEnd) {
  std::vector<uint8_t> archive = BuildArchive({{"z", Pattern(1000, 4), true}, {"s", "stored"}});
  // Sets the stored size to zero and leaves the compressed flag and the unpacked size of 1000 in
  // place. The mount succeeds; only opening the member fails.
  StoreLE32(archive.data() + EntryAt(archive, "z") + 8, 0);
  ASSERT_TRUE(OpenArchive(archive));
  EXPECT_EQ(archive_.OpenMember(Path("z"), OpenExisting, AccessRead), nullptr);
}

// A table out of order is searched by lower bound as it stands: a name is
// found with its own bytes or reported missing, never given another's entry.
TEST_F(PackedArchiveTest, OutOfOrderTableFindsOwnEntriesOrNothing) {
  std::vector<uint8_t> archive = BuildArchive({{"a", "alpha"}, {"b", "beta"}, {"c", "gamma"}});
  const pk::Header header = pk::LoadHeader(archive.data());
  // Pairs in table order are sorted by hash: rotate them to (2, 0, 1), each
  // hash keeping its entry.
  std::vector<uint8_t> rotated = archive;
  // Slot i receives the pair from slot from[i]. Hash and entry move together, so a hash that is
  // found still leads to its own bytes.
  const uint32_t from[3] = {2, 0, 1};
  for (uint32_t i = 0; i < 3; ++i) {
    std::copy_n(archive.begin() + header.hashTableOffset + 4 * from[i], 4, rotated.begin() + header.hashTableOffset + 4 * i);
    std::copy_n(archive.begin() + header.entryTableOffset + 20 * from[i], 20,
                rotated.begin() + header.entryTableOffset + 20 * i);
  }
  ASSERT_TRUE(OpenArchive(rotated)) << archive_.GetOpenError();
  // Lower bound over (h2, h0, h1): the middle hash is found; the smallest lands
  // on h2 and the largest runs off the end, so both are missing.
  std::vector<std::pair<uint32_t, std::pair<const char*, const char*>>> byHash = {
      {HashName("a"), {"a", "alpha"}}, {HashName("b"), {"b", "beta"}}, {HashName("c"), {"c", "gamma"}}};
  std::sort(byHash.begin(), byHash.end());
  // The search looks at slot 1 first, which holds h0. For h1 it goes right and meets h1 in slot 2.
  // For h0 it goes left and ends on h2 in slot 0, which does not match. For h2 it goes right,
  // passes h1 and runs off the end.
  for (size_t rank = 0; rank < 3; ++rank) {
    const auto& [name, bytes] = byHash[rank].second;
    impl::PackedFile* file = archive_.OpenMember(Path(name), OpenExisting, AccessRead);
    if (rank == 1) {
      ASSERT_NE(file, nullptr) << name;
      EXPECT_EQ(ReadAll(file, 64), bytes);
    } else {
      EXPECT_EQ(file, nullptr) << name;
    }
    delete file;
  }
}

TEST_F(PackedArchiveTest, DuplicateHashesFindTheFirstInTableOrder) {
  std::vector<uint8_t> archive = BuildArchive({{"a", "first"}, {"b", "second"}});
  const uint32_t hashA = HashName("a");
  // With two members the hash slots lie at 40 and 44 and the entries start at 48. Both slots get
  // the same hash, so the table is still in order.
  StoreLE32(archive.data() + 40, hashA);
  StoreLE32(archive.data() + 44, hashA);
  ASSERT_TRUE(OpenArchive(archive));
  impl::PackedFile* file = archive_.OpenMember(Path("a"), OpenExisting, AccessRead);
  ASSERT_NE(file, nullptr);
  // Slot 0 keeps the entry of whichever member sorted first. The contents are 5 and 6 bytes long,
  // so the size alone tells which entry was used.
  const pk::Entry first = pk::LoadEntry(archive.data() + 48);
  EXPECT_EQ(file->GetSize(), first.storedSize);
  delete file;
}

}  // namespace
}  // namespace qon

/*
 * Drives the data file loader through files built in memory, scrambled with the data key and
 * written to a scoped folder. Most tests follow one path: compose an index and records, write
 * them, run a load behind the fatal error guard, then look at the resource tables, the open
 * counter or the kept debug lines. The files must be in place before the run starts, because the
 * index is read by the reset that precedes the test's own function. The last two tests leave the
 * fixture: one plays a running game through a failed read and its retry, the other counts nested
 * busy calls.
 */
#include "zindle/data_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "classic/host/host_hooks.h"
#include "tools/zindle/zindle_test_data.h"
#include "zindle/fatal_error.h"
#include "zindle/scripts.h"
#include "zindle/zindle_format.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;

// An index image: the two ignored bytes, objects, rooms with disk '1', then
// the costume, script and sound tables as {file, offset} entries.
struct IndexImage {
  int objects = 10;
  int rooms = 2;
  std::vector<std::pair<int, int>> costumes, scripts, sounds;

  // Sizes are written as the fields say, with no limit applied, so a test can ask for a table
  // larger than the parser takes. The default image is 24 bytes long: 4 of header, 10 flags, 7 for
  // the two rooms and three zero counts.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = {0, 0, static_cast<uint8_t>(objects), static_cast<uint8_t>(objects >> 8)};
    out.insert(out.end(), objects, 0x0F);
    out.push_back(static_cast<uint8_t>(rooms));
    out.insert(out.end(), rooms, '1');
    out.insert(out.end(), 2 * rooms, 0);
    // A table is stored by column: its count, then every file number, then every 16-bit offset,
    // low byte first. Scripts {{1, 0}, {1, 8}} give 2, 1, 1, 0, 0, 8, 0.
    for (const auto* table : {&costumes, &scripts, &sounds}) {
      out.push_back(static_cast<uint8_t>(table->size()));
      for (const auto& e : *table) out.push_back(static_cast<uint8_t>(e.first));
      for (const auto& e : *table) {
        out.push_back(static_cast<uint8_t>(e.second));
        out.push_back(static_cast<uint8_t>(e.second >> 8));
      }
    }
    return out;
  }
};

// The size in the header is taken as given and not worked out from data, which lets a test claim
// more or less than it writes. An honest record passes 4 plus the data length, as in record(8, 0,
// four bytes).
std::vector<uint8_t> record(uint16_t size, uint8_t check, std::vector<uint8_t> data) {
  std::vector<uint8_t> out;
  out.reserve(4 + data.size());
  for (const uint8_t b : {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), check, uint8_t{0}}) out.push_back(b);
  for (const uint8_t b : data) out.push_back(b);
  return out;
}

class DataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    zindle::ZindleResetRecord();
    zindle_test::DebugLines().clear();
    zindle::ZindleCreateState().host.debugLine = &zindle_test::KeepDebugLine;
  }
  void TearDown() override {
    zs().host.debugLine = nullptr;
    zindle::ZindleResetRecord();
  }
  // Runs fn after the reset on the files written; true when no fatal error left it.
  bool Run(const std::function<void()>& fn) {
    // The preparation runs inside the guard too, so an index error raised there gives false and fn
    // is never reached.
    return zindle::ZindleRunGuarded([&] {
      zindle_test::PrepareWithoutScripts();
      fn();
    });
  }
  // gtest builds a new fixture for each test, so files are not shared through this member; the
  // missing index test relies on there being none.
  zindle_test::ScopedFolder folder_;
};

TEST_F(DataFiles, TheIndexResetsTheCachedFileAndEveryByteIsScrambled) {
  IndexImage index;
  index.scripts = {{1, 0}};
  folder_.WriteScrambled(0, index.Bytes());
  folder_.WriteScrambled(1, record(8, 0, {0x80, 0x11, 0x22, 0x33}));
  // Read with a plain stream, past the loader, to see the bytes as they lie on disk.
  std::ifstream raw(folder_.Path("zindle/01.lfl"), std::ios::binary);
  const std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  ASSERT_EQ(onDisk.size(), 8u);
  EXPECT_EQ(onDisk[0], 8 ^ zindle::fmt::kDataKey);
  EXPECT_EQ(onDisk[7], 0x33 ^ zindle::fmt::kDataKey);
  ASSERT_TRUE(Run([] {
    EXPECT_EQ(zs().files.cachedFile, zindle::kNoCachedFile);
    zindle::ZindleLoadScript(0);
  }));
  const uint8_t* block = zindle::ZindleBlock(zs().tables.scripts[0]);
  // Bytes 2 and 3 of the loaded block hold the type and the number, where the record on disk had
  // its check byte and a zero. The data keeps its place from byte 4.
  EXPECT_EQ(block[2], zindle::kScriptBlock);
  EXPECT_EQ(block[3], 0);
  EXPECT_EQ(block[4], 0x80);
  EXPECT_EQ(block[7], 0x33);
  EXPECT_EQ(zs().files.cachedFile, 1);
}

TEST_F(DataFiles, TwoLoadsInARowFromOneFileOpenItOnce) {
  IndexImage index;
  // Script 1 starts at offset 8 because the record before it in file 1 is 8 bytes long.
  index.scripts = {{1, 0}, {1, 8}, {2, 0}};
  folder_.WriteScrambled(0, index.Bytes());
  std::vector<uint8_t> file1 = record(8, 0, {1, 2, 3, 4});
  const std::vector<uint8_t> second = record(6, 0, {5, 6});
  file1.insert(file1.end(), second.begin(), second.end());
  folder_.WriteScrambled(1, file1);
  folder_.WriteScrambled(2, record(5, 0, {7}));
  ASSERT_TRUE(Run([] {
    zindle::ZindleLoadScript(0);
    zindle::ZindleLoadScript(1);
    EXPECT_EQ(zs().files.opens, 1u);
    zindle::ZindleLoadScript(2);
    EXPECT_EQ(zs().files.opens, 2u);
    // File 2 is the cached one by now, so reading script 1 again would have to open file 1 and
    // raise the count to 3.
    zindle::ZindleLoadScript(1);  // loaded: nothing read
    EXPECT_EQ(zs().files.opens, 2u);
  }));
  EXPECT_EQ(zindle::ZindleBlock(zs().tables.scripts[1])[4], 5);
  EXPECT_EQ(zindle::ZindleBlock(zs().tables.scripts[2])[4], 7);
}

struct IndexCase {
  const char* name;
  IndexImage image;
  // Since 0 keeps everything, the "empty" case has to keep 1 byte.
  size_t cut;  // bytes kept; 0 keeps all
  const char* debug;
};

TEST_F(DataFiles, ADamagedIndexIsFatalError14NamingTheIndex) {
  IndexImage many;
  // Each of these counts is one above the highest the parser accepts, so an off-by-one in a limit
  // shows up.
  many.objects = 781;
  IndexImage rooms;
  rooms.rooms = 65;
  IndexImage costumes;
  costumes.costumes.assign(49, {1, 0});
  IndexImage scripts;
  scripts.scripts.assign(193, {1, 0});
  IndexImage sounds;
  sounds.sounds.assign(129, {1, 0});
  IndexImage whole;
  whole.scripts = {{1, 0}, {1, 0}};
  // Told at the byte that is not there, not read from past the index.
  const std::string lastByte = "cut short at byte " + std::to_string(whole.Bytes().size() - 1);
  // The whole image is 30 bytes. Keeping 8 leaves 4 of the 10 object flags, keeping 24 ends after
  // the first of the two script file numbers, and keeping 29 loses only the sound count, reported
  // as byte 29.
  const IndexCase cases[] = {
      {"objects above 780", many, 0, "781 objects"},        {"rooms above 64", rooms, 0, "65 room entries"},
      {"costumes above 48", costumes, 0, "49 costume"},     {"scripts above 192", scripts, 0, "193 script"},
      {"sounds above 128", sounds, 0, "129 sound"},         {"cut in the flags", whole, 8, "cut short"},
      {"cut in the script table", whole, 24, "cut short"},  {"empty", whole, 1, "cut short"},
      {"cut by its last byte", whole, whole.Bytes().size() - 1, lastByte.c_str()},
  };
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.image.Bytes();
    if (c.cut != 0) bytes.resize(c.cut);
    folder_.WriteScrambled(0, bytes);
    zindle_test::DebugLines().clear();
    // The function is empty, so the error can only come from the preparation that reads the index.
    EXPECT_FALSE(Run([] {}));
    EXPECT_EQ(zs().host.lastError, zindle::kErrorBadData);
    EXPECT_TRUE(zindle_test::AnyDebugLineHas(c.debug));
    EXPECT_TRUE(zindle_test::AnyDebugLineHas("Zindle/00.lfl"));
    zindle::ZindleResetRecord();
  }
}

TEST_F(DataFiles, AMissingIndexIsFatalError14) {
  EXPECT_FALSE(Run([] {}));
  EXPECT_EQ(zs().host.lastError, zindle::kErrorBadData);
  EXPECT_TRUE(zindle_test::AnyDebugLineHas("cannot be opened"));
}

struct RecordCase {
  const char* name;
  // An empty vector means that no file is written at all.
  std::vector<uint8_t> file;
  const char* debug;
};

TEST_F(DataFiles, ADamagedRecordIsFatalError14NamingTheResource) {
  // The 65530 case holds just 5 bytes on disk and so runs past its file as well; the message
  // expected is the one about the size limit.
  const RecordCase cases[] = {
      {"under 4 bytes", record(3, 0, {}), "under 4"},
      {"past its file", record(40, 0, {1, 2, 3}), "runs past its file"},
      {"larger than a block", record(65530, 0, {1}), "at most 65528"},
      {"no file at all", {}, "script 3: its data file cannot be opened"},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    IndexImage index;
    index.scripts = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
    folder_.WriteScrambled(0, index.Bytes());
    // The folder is kept from case to case, so the file of the case before must go or the last
    // case would find it.
    std::remove(folder_.Path("zindle/01.lfl").c_str());
    if (!c.file.empty()) folder_.WriteScrambled(1, c.file);
    zindle_test::DebugLines().clear();
    EXPECT_FALSE(Run([] { zindle::ZindleLoadScript(3); }));
    EXPECT_EQ(zs().host.lastError, zindle::kErrorBadData);
    EXPECT_TRUE(zindle_test::AnyDebugLineHas("script 3"));
    EXPECT_TRUE(zindle_test::AnyDebugLineHas(c.debug));
    zindle::ZindleResetRecord();
  }
}

// A record of the largest size a block holds loads whole.
TEST_F(DataFiles, ARecordOfTheLargestSizeLoads) {
  // The record is a header plus data filling it up to 65528 bytes. That is already a multiple of
  // 8, so the block size equals the record size with no rounding.
  IndexImage index;
  index.scripts = {{1, 0}, {1, 0}, {1, 0}, {1, 0}};
  folder_.WriteScrambled(0, index.Bytes());
  folder_.WriteScrambled(1, record(zindle::fmt::kMaxRecordSize, 0,
                                   std::vector<uint8_t>(zindle::fmt::kMaxRecordSize - zindle::fmt::kRecordHeader, 7)));
  ASSERT_TRUE(Run([] {
    zindle::ZindleLoadScript(3);
    ASSERT_NE(zs().tables.scripts[3], 0u);
    EXPECT_EQ(zindle::ZindleBlockSize(zs().tables.scripts[3]), static_cast<uint32_t>(zindle::fmt::kMaxRecordSize));
  }));
}

TEST_F(DataFiles, AnEntryNamingNoFileLoadsNothingAndItsScriptSlotIsFreed) {
  IndexImage index;
  index.scripts = {{0, 0}, {0, 0}, {0, 0}};  // script 2 names no data file
  folder_.WriteScrambled(0, index.Bytes());
  ASSERT_TRUE(Run([] {
    zindle::ZindleLoadScript(2);
    EXPECT_EQ(zs().tables.scripts[2], 0u);
    // Starting a script that did not load must leave no slot in use and no current script.
    zindle::ZindleStartScript(2);
    for (const zindle::ScriptSlot& slot : zs().scripts.slots) EXPECT_EQ(slot.status, 0);
    EXPECT_EQ(zs().scripts.current, zindle::kNoSlot);
    zindle::ZindleLoadCostume(5);  // past the table: nothing either
    zindle::ZindleLoadSound(9);
  }));
}

TEST_F(DataFiles, ARoomWithoutAnIndexEntryIsFatalError14) {
  IndexImage index;
  index.rooms = 3;  // entries 0 to 2
  folder_.WriteScrambled(0, index.Bytes());
  // Room 3 is the first number past the entries. Room 0 is refused in the same way, although the
  // image does hold an entry 0.
  for (const int room : {0, 3, 5}) {
    SCOPED_TRACE(room);
    zindle_test::DebugLines().clear();
    EXPECT_FALSE(Run([room] { zindle::ZindleLoadRoom(room); }));
    EXPECT_EQ(zs().host.lastError, zindle::kErrorBadData);
    EXPECT_TRUE(zindle_test::AnyDebugLineHas("room " + std::to_string(room) + ": no index entry"));
    zindle::ZindleResetRecord();
    // Set again after the reset, so that the next room's message is kept whatever the reset did to
    // the hook.
    zs().host.debugLine = &zindle_test::KeepDebugLine;
  }
}

TEST_F(DataFiles, NumbersPastTheTablesAreFatalError14) {
  IndexImage index;
  folder_.WriteScrambled(0, index.Bytes());
  // The index here lists no costumes, scripts or sounds, yet these loads are fatal instead of
  // loading nothing. The numbers lie beyond the tables themselves, unlike costume 5 above, which
  // is only beyond the index entries.
  for (const auto& load : std::vector<std::function<void()>>{[] { zindle::ZindleLoadScript(180); },
                                                             [] { zindle::ZindleLoadCostume(41); },
                                                             [] { zindle::ZindleLoadSound(120); },
                                                             [] { zindle::ZindleLoadRoom(0x80 | 100); }}) {
    EXPECT_FALSE(Run(load));
    EXPECT_EQ(zs().host.lastError, zindle::kErrorBadData);
    zindle::ZindleResetRecord();
  }
}

TEST_F(DataFiles, ADamagedCheckByteOutsideTheJobIsFatalError14) {
  IndexImage index;
  index.scripts = {{1, 0}};
  folder_.WriteScrambled(0, index.Bytes());
  // The size of 6 matches the data, which leaves the check byte 7 as the one thing wrong with the
  // record.
  folder_.WriteScrambled(1, record(6, 7, {1, 2}));
  EXPECT_FALSE(Run([] { zindle::ZindleLoadScript(0); }));
  EXPECT_EQ(zs().host.lastError, zindle::kErrorBadData);
}

// The load has to suspend its frame and later resume in the same place, so this needs a running
// interpreter and not the guarded call used above.
TEST(ZindleDataFilesRetry, ADamagedCheckByteWaitsForAKeyAndReadsAgain) {
  // Script 1 starts script 2, whose record is damaged until the test mends it.
  zindle_builder::ZindleData data = zindle_test::BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  yield
  start-script 2
  end-script
end
script 2 file=2
  set v120, 7
  end-script
end
)");
  // Copied before the damage, to be written back later as the mended disk.
  const std::vector<uint8_t> good = data.files[2];
  data.files[2][2] = 9;  // the check byte
  zindle_test::RunningZindle z(data);
  ASSERT_TRUE(z.Pass(0));  // the frame waits inside the load
  // The 38 characters include the blank at the end of the message.
  const std::string line(reinterpret_cast<const char*>(zs().text.message), 38);
  EXPECT_EQ(line, "ERROR READING FILE.  HIT KEY TO RETRY ");
  EXPECT_EQ(zs().text.messageColour, 4);
  // A pass without a key must keep waiting; variable 120 would be 7 had script 2 run.
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(120), 0);
  // The file is replaced before the key is posted, because the key sets off the next read and a
  // bad check byte there would bring the wait back.
  z.Folder().WriteScrambled(2, good);  // the disk is back
  vrask::hostPostKey('x');
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(z.Var(120), 7);
}

// Two begins need two ends: the cursor stays at 1 while the counter goes from 2 to 1 and clears
// when it reaches 0.
TEST(ZindleBusy, TheCounterNestsAndTheLastEndClearsTheCursor) {
  zindle::ZindleResetRecord();
  zindle::ZindleCreateState();
  zindle::ZindleBusyBegin();
  zindle::ZindleBusyBegin();
  EXPECT_EQ(zs().busy.counter, 2);
  EXPECT_EQ(zs().busy.cursor, 1);
  zindle::ZindleBusyEnd();
  EXPECT_EQ(zs().busy.cursor, 1);
  zindle::ZindleBusyEnd();
  EXPECT_EQ(zs().busy.counter, 0);
  EXPECT_EQ(zs().busy.cursor, 0);
  EXPECT_EQ(zs().busy.level, 0);
  zindle::ZindleBusyEnd();  // never below 0
  EXPECT_EQ(zs().busy.counter, 0);
  zindle::ZindleResetRecord();
}

}  // namespace

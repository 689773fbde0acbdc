/*
 * Runs the engine's real start-up and resource loading on small built games, some whole and some
 * damaged, and compares what lands in memory or which message stops it. BuildTestData turns a
 * source text into index, disk and loose room bytes, folder_ writes them out, and runEngineJob
 * runs startData and the loads, returning whether the engine stopped fatally and with what
 * message. Damage to scrambled bytes is made by unscrambling them, patching and scrambling again.
 * The engine's state is one shared object, so a test that starts the engine more than once calls
 * resetVraskState between runs, and state can still be read after a job ends.
 */
#include "classic/engine/data_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_test_data.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;
using classic_builder::BuildTestData;
using classic_builder::ClassicData;
using classic_builder::ScopedDataFolder;
using classic_builder::StandardTestSource;

// Index passes and a heap, as the engine's start-up runs them.
void startData() {
  openBuiltData(512);
}

// The state is reset on both sides of a test, so nothing carries over from one to the next. The
// handle count is taken after the reset, when a handle still open is a leak. folder_ is a member,
// so it is destroyed after TearDown, once the reset has let go of its files.
class DataFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { resetVraskState(); }
  void TearDown() override {
    resetVraskState();
    EXPECT_EQ(ClassicFileShim::OpenHandleCount(), 0);
  }
  ScopedDataFolder folder_;
};

// A failed ASSERT inside the job leaves just the lambda, so the exit check at the end still runs
// and prints the engine's message.
TEST_F(DataFilesTest, LoadsEveryResourceWithItsTagAndLength) {
  folder_.Write(BuildTestData(StandardTestSource()));
  struct Case {
    int type;
    int number;
    uint32_t tag;
    // Content length without the 8-byte header; 0 leaves the length unchecked, as for the rooms.
    uint32_t contentBytes;
  };
  const Case cases[] = {
      {kResRoom, 1, fmt::kTagROOM, 0},     {kResRoom, 2, fmt::kTagROOM, 0},   {kResRoom, 3, fmt::kTagROOM, 0},
      {kResScript, 1, fmt::kTagSCRP, 5},   {kResScript, 2, fmt::kTagSCRP, 13}, {kResScript, 7, fmt::kTagSCRP, 40},
      {kResCharset, 1, fmt::kTagCHAR, 300}, {kResCostume, 4, fmt::kTagANIM, 4},
  };
  const EngineExit exit = runEngineJob([&] {
    startData();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(resourceTypeName(c.type)) + " " + std::to_string(c.number));
      ASSERT_EQ(loadResource(c.type, c.number), 1);
      const uint8_t* block = getGlob(c.type, c.number);
      ASSERT_NE(block, nullptr);
      // The two header fields differ in byte order: the tag is compared as a little-endian word,
      // while the length after it is big-endian and goes through swap32.
      EXPECT_EQ(qon::LoadLE32(block), c.tag);
      // The memory held may be larger than the block but must not be smaller than the length its
      // header states.
      EXPECT_GE(getGlobSize(c.type, c.number), swap32(block + 4));
      if (c.contentBytes) {
        // A block's stored length counts its own header: script 2 has the 13 bytes of "second
        // script", so its header says 21.
        EXPECT_EQ(swap32(block + 4), c.contentBytes + 8);
      }
    }
    // Fields read back through the chunk search.
    const uint8_t* street = findChunk(fmt::kTagRMHD, getGlob(kResRoom, 2));
    ASSERT_NE(street, nullptr);
    // Chunk content starts 8 bytes in, after tag and length, so +8 is the first field of the room
    // header: 640 / 8 = 80 here. The field checked at +12 lies 4 bytes into the content.
    EXPECT_EQ(readLE16(street + 8), 640 / 8);  // stored in 8-pixel units
    EXPECT_EQ(readLE16(street + 12), 3);
    EXPECT_EQ(std::memcmp(getGlob(kResScript, 2) + 8, "second script", 13), 0);
    EXPECT_EQ(readLE16(findChunk(fmt::kTagRMHD, getGlob(kResRoom, 3)) + 8), 480 / 8);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(DataFilesTest, IndexFillsTablesNamesAndArrays) {
  folder_.Write(BuildTestData(StandardTestSource()));
  const EngineExit exit = runEngineJob([&] {
    startData();
    VraskState& s = vraskState();
    EXPECT_EQ(s.data.maxs[fmt::kMaxsRooms], 10);
    EXPECT_EQ(s.resources.types[kResRoom].count, 10);
    EXPECT_EQ(s.resources.types[kResDigitalFx].count, 200);
    // Two values share one byte per object: 2 in the high four bits and 3 in the low four give
    // 0x23.
    EXPECT_EQ(s.tables.objectOwnerState[17], (2 << 4) | 3);
    // Four bytes per object, so object 17 starts at byte 68. The expected mask has its lowest and
    // highest bits set, which shows that both ends of the word survive the load.
    EXPECT_EQ(qon::LoadLE32(s.tables.objectClasses + 4 * 17), 0x80000001u);
    EXPECT_EQ(RMEM_sizeof(s.tables.verbs), 30 * 30);
    // A loose room has no place on a disk, so its offset entry holds this marker instead.
    EXPECT_EQ(s.resources.types[kResRoom].offsets[3], fmt::kLooseRoomOffset);
    // A script's directory entry names the room whose file holds it: script 7 lives in room 3, the
    // loose one.
    EXPECT_EQ(s.resources.types[kResScript].rooms[7], 3);
    EXPECT_EQ(s.resources.types[kResScript].rooms[5], 0);  // undefined entries stay 0
    // A script not in memory is loaded on first use; its address is its tag.
    ASSERT_FALSE(isGlobLoaded(kResScript, 2));
    EXPECT_EQ(qon::LoadLE32(getGlob(kResScript, 2)), fmt::kTagSCRP);
    EXPECT_STREQ(getRoomName(2), "street");
    EXPECT_STREQ(getRoomName(3), "cellar");
    // "array 100 a=4 b=9 kind=word": header kind 5, row length 10, 5 rows.
    const int array = qon::LoadLE16(s.tables.variables + 2 * 100);
    ASSERT_TRUE(isGlobLoaded(kResArray, array));
    const uint8_t* header = getGlob(kResArray, array);
    // The header is three 4-byte fields. The source gives highest indices, so b=9 makes rows of 10
    // and a=4 makes 5 rows.
    EXPECT_EQ(qon::LoadLE32(header), 5u);
    EXPECT_EQ(qon::LoadLE32(header + 4), 10u);
    EXPECT_EQ(qon::LoadLE32(header + 8), 5u);
    // 12 bytes of header, then 5 rows of 10 words at 2 bytes each: 100 bytes.
    EXPECT_EQ(getGlobSize(kResArray, array), 12u + 100u);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(DataFilesTest, LooseRoomFileIsStoredPlainAndReadWithoutScramble) {
  const ClassicData data = BuildTestData(StandardTestSource());
  ASSERT_EQ(data.looseRooms.count("cellar"), 1u);
  EXPECT_EQ(qon::LoadLE32(data.looseRooms.at("cellar").data()), fmt::kTagROOM);
  EXPECT_NE(qon::LoadLE32(data.index.data()), fmt::kTagRNAM);  // the index is scrambled
  folder_.Write(data);
  const EngineExit exit = runEngineJob([&] {
    startData();
    // Script 7 belongs to loose room 3, so loading the script is enough to open cellar.lfl.
    EXPECT_EQ(loadResource(kResScript, 7), 1);
    // The key is XORed over the bytes read, so 0 leaves a plain file as it is. It has to change
    // with the file: the disk key kept here would garble the loose room, and 0 kept for the disk
    // would leave that scrambled.
    EXPECT_EQ(vraskState().io.key, 0);
    EXPECT_EQ(vraskState().data.currentRoomFile, 3);
    EXPECT_STREQ(vraskState().data.fileName, "cellar.lfl");
    // A disk room afterwards re-opens the disk file with the key.
    EXPECT_EQ(loadResource(kResRoom, 1), 1);
    EXPECT_EQ(vraskState().io.key, fmt::kDataFileKey);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

// Takes its argument by value, so the caller's scrambled bytes stay as they were.
std::vector<uint8_t> descrambled(std::vector<uint8_t> bytes) {
  for (uint8_t& b : bytes) b ^= fmt::kDataFileKey;
  return bytes;
}
// XOR with the same key undoes itself, so one function serves both directions; the second name
// tells the reader which way a call goes.
std::vector<uint8_t> scrambled(std::vector<uint8_t> bytes) { return descrambled(std::move(bytes)); }

// Patches the plain index and returns it scrambled again.
using IndexPatch = void (*)(std::vector<uint8_t>& plain, const std::vector<classic_builder::IndexBlockSpan>& blocks);

// Aborts when the tag is absent, because callers write at the returned offset and have no use for
// a made-up one.
size_t blockStart(const std::vector<classic_builder::IndexBlockSpan>& blocks, uint32_t tag) {
  for (const auto& block : blocks) {
    if (block.tag == tag) return block.start;
  }
  std::abort();
}

// Each case starts from the same whole index with one patch applied, so the message can come from
// that patch alone.
TEST_F(DataFilesTest, DamagedIndexStopsWithItsMessage) {
  struct Case {
    const char* name;
    IndexPatch patch;
    std::string message;
  };
  const Case cases[] = {
      {"eight blocks",
       [](std::vector<uint8_t>& plain, const auto& blocks) { plain.resize(blocks.back().start); },
       "Not enough blocks read from directory max"},
      {"unknown tag",
       [](std::vector<uint8_t>& plain, const auto& blocks) {
         // 'X' is 0x58, so the four bytes show up in the message as 58585858 and again as text.
         std::memcpy(plain.data() + blockStart(blocks, fmt::kTagDSOU), "XXXX", 4);
       },
       "Bad ID (58585858) XXXX found in directory"},
      {"room count over 512",
       [](std::vector<uint8_t>& plain, const auto& blocks) {
         // MAXS content is a row of 16-bit counts from byte 8. The kMaxs constants count from 1,
         // hence the minus one.
         qon::StoreLE16(plain.data() + blockStart(blocks, fmt::kTagMAXS) + 8 + 2 * (fmt::kMaxsRooms - 1), 600);
       },
       "Too many rooms (600) in directory"},
      {"directory count over its table",
       [](std::vector<uint8_t>& plain, const auto& blocks) {
         // A directory starts with its entry count, right after the header. The script table has
         // 20 entries, so 21 is the smallest count that must be refused.
         qon::StoreLE16(plain.data() + blockStart(blocks, fmt::kTagDSCR) + 8, 21);
       },
       "Too many scripts (21) in directory"},
      {"variable table that would wrap 16 bits",
       [](std::vector<uint8_t>& plain, const auto& blocks) {
         // At 2 bytes a variable, 40000 need 80000 bytes, which 16 bits would cut to 14464: a
         // table far smaller than its count.
         qon::StoreLE16(plain.data() + blockStart(blocks, fmt::kTagMAXS) + 8 + 2 * (fmt::kMaxsVariables - 1), 40000);
       },
       "Too many variables (40000) in directory"},
      {"verb table that would wrap 16 bits",
       [](std::vector<uint8_t>& plain, const auto& blocks) {
         // With 30 bytes a verb, 3000 verbs need 90000 bytes, which 16 bits would cut to 24464.
         qon::StoreLE16(plain.data() + blockStart(blocks, fmt::kTagMAXS) + 8 + 2 * (fmt::kMaxsVerbs - 1), 3000);
       },
       "Too many verbs (3000) in directory"},
      {"block longer than any file",
       [](std::vector<uint8_t>& plain, const auto& blocks) {
         // Added to the block's start in 32 bits, this length wraps to 16 bytes before that start.
         // The expected outcome is that the index runs out of blocks, not that the walk goes
         // backwards.
         qon::StoreBE32(plain.data() + blockStart(blocks, fmt::kTagDOBJ) + 4, 0xFFFFFFF0u);
       },
       "Not enough blocks read from directory max"},
      {"block shorter than its header",
       [](std::vector<uint8_t>& plain, const auto& blocks) {
         // A length includes the 8-byte header, so anything below 8 is impossible, and stepping by
         // 3 would land inside the same header.
         qon::StoreBE32(plain.data() + blockStart(blocks, fmt::kTagDOBJ) + 4, 3);
       },
       "Bad block length 3 for DOBJ in directory"},
  };
  const ClassicData data = BuildTestData(StandardTestSource());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetVraskState();
    std::vector<uint8_t> plain = descrambled(data.index);
    // Block starts come from the undamaged index, so they are right whatever the patch does to the
    // plain bytes.
    c.patch(plain, classic_builder::IndexBlocks(data.index, fmt::kDataFileKey));
    ClassicData damaged = data;
    damaged.index = scrambled(plain);
    folder_.Write(damaged);
    const EngineExit exit = runEngineJob([] { startData(); });
    EXPECT_TRUE(exit.fatal);
    EXPECT_EQ(exit.message, "[TREMK] Error: " + c.message);
    // Checked inside the loop, before the next reset, so a fatal stop itself must have closed the
    // files.
    EXPECT_EQ(ClassicFileShim::OpenHandleCount(), 0);
  }
}

TEST_F(DataFilesTest, WrongTagAtAnOffsetNamesTheResourceAndBothOffsets) {
  ClassicData data = BuildTestData(StandardTestSource());
  folder_.Write(data);
  uint32_t roomOffset = 0;
  uint32_t scriptOffset = 0;
  // A first run on the whole game learns where script 1 lies. openRoomFile gives the room's place
  // in the disk file, and the index offset counts from there, so the tag sits at the sum of the
  // two.
  runEngineJob([&] {
    startData();
    roomOffset = openRoomFile(1);
    scriptOffset = vraskState().resources.types[kResScript].offsets[1];
  });
  resetVraskState();
  std::vector<uint8_t> disk = descrambled(data.disks.at(1));
  // Proves the computed place before it is damaged; otherwise the patch could hit other bytes and
  // the test would check something else.
  ASSERT_EQ(qon::LoadLE32(disk.data() + roomOffset + scriptOffset), fmt::kTagSCRP);
  std::memcpy(disk.data() + roomOffset + scriptOffset, "SCRQ", 4);
  data.disks[1] = scrambled(disk);
  folder_.Write(data);
  const EngineExit exit = runEngineJob([] {
    startData();
    loadResource(kResScript, 1);
  });
  EXPECT_TRUE(exit.fatal);
  EXPECT_EQ(exit.message, "[TREMK] Error: script 1 not in room 1 at " + std::to_string(roomOffset) + "+" +
                              std::to_string(scriptOffset));
}

TEST_F(DataFilesTest, UndefinedAndOutOfRangeResourcesAreFatal) {
  folder_.Write(BuildTestData(StandardTestSource()));
  struct Case {
    int type;
    int number;
    const char* message;
  };
  // Script 5 is within the table but has no entry. Numbers run from 0 to count - 1, so 20 is
  // already out of range in a table of 20, although the message reads "20 > 20".
  const Case cases[] = {
      {kResScript, 5, "[TREMK] Error: script 5 undefined"},
      {kResScript, 20, "[TREMK] Error: script 20 > 20"},
      {kResCostume, 700, "[TREMK] Error: costume 700 > 10"},
  };
  for (const Case& c : cases) {
    resetVraskState();
    const EngineExit exit = runEngineJob([&] {
      startData();
      loadResource(c.type, c.number);
    });
    EXPECT_EQ(exit.message, c.message);
  }
}

// The message box of the tests: keeps the text and stops the engine, as a
// player closing the game would.
std::string g_shownText;
int showAndQuit(const char* text, int, int) {
  g_shownText = text;
  // Quitting ends the job without a fatal error, which is why the tests using this box expect
  // exit.fatal to be false.
  vraskState().quit = true;
  return 0;
}

TEST_F(DataFilesTest, MissingDiskFileShowsGameTextAsPlainText) {
  ClassicData data = BuildTestData(StandardTestSource());
  folder_.Write(data);
  folder_.Remove(classic_builder::DiskFileName(1));
  g_shownText.clear();
  const EngineExit exit = runEngineJob([] {
    startData();
    vraskState().queries.showMessageBox = showAndQuit;
    // The game's own text: conversions it does not know stay as written.
    const int array = readLE16(vraskState().tables.variables + 2 * 91);
    // The first %s takes the file name, the second the resource kind and %d its number, giving
    // "ROOM 1"; %% becomes one percent sign. %n, %x and %p must come out unchanged, since handing
    // this text to a printf-style call would read or write through arguments that are not there.
    const char text[] = "Insert %s for %s %d %n%x%p 100%%";
    std::memcpy(getGlobData(kResArray, array), text, sizeof(text));
    loadResource(kResRoom, 1);
  });
  EXPECT_FALSE(exit.fatal);
  EXPECT_EQ(g_shownText, "Insert classic\\en\\quorbant.001 for ROOM 1 %n%x%p 100%");
}

TEST_F(DataFilesTest, MissingFileUsesTheBuiltInTextAndCutsLongMessages) {
  // Without the game's text arrays the built-in text is used.
  std::string source = StandardTestSource();
  // The new name uses all nine bytes a room name may have, giving the longest possible file name.
  source.replace(source.find("name=cellar"), 11, "name=cellarxyz");
  // Moving the two texts to variables 93 and 94 leaves 91 and 92 without arrays, so the engine
  // finds no game text there. The replaced strings are 17 characters long, and the second array
  // also grows to 100 elements for the long text below.
  source.replace(source.find("array 91 a=0 b=63"), 17, "array 93 a=0 b=63");
  source.replace(source.find("array 92 a=0 b=63"), 17, "array 94 a=0 b=99");
  folder_.Write(BuildTestData(source));
  folder_.Remove("cellarxyz.lfl");
  g_shownText.clear();
  EngineExit exit = runEngineJob([] {
    startData();
    vraskState().queries.showMessageBox = showAndQuit;
    loadResource(kResRoom, 3);
  });
  EXPECT_FALSE(exit.fatal);
  EXPECT_EQ(g_shownText, "Unable to find 'cellarxyz.lfl' Press ENTER");

  // A game text longer than the buffers is cut, never written past them.
  source.replace(source.find("array 94 a=0 b=99"), 17, "array 91 a=0 b=99");
  folder_.Write(BuildTestData(source));
  folder_.Remove("cellarxyz.lfl");
  resetVraskState();
  g_shownText.clear();
  exit = runEngineJob([] {
    startData();
    vraskState().queries.showMessageBox = showAndQuit;
    uint8_t* text = getGlobData(kResArray, readLE16(vraskState().tables.variables + 2 * 91));
    // Fills 99 of the 100 bytes and leaves the last one alone.
    std::memset(text, 'a', 99);
    // Copies four characters without a terminator, so the text goes on after them with the
    // remaining 15 letters.
    std::memcpy(text + 80, "%s%s", 4);
    loadResource(kResRoom, 3);
  });
  EXPECT_FALSE(exit.fatal);
  // 80 letters and the 13 characters of the file name make 93, so two characters of "ROOM" still
  // fit and the rest is dropped.
  EXPECT_EQ(g_shownText, std::string(80, 'a') + "cellarxyz.lfl" + "RO");  // 95 characters
}

TEST_F(DataFilesTest, ShortReadRetriesThenShowsTheReadFailedText) {
  ClassicData data = BuildTestData(StandardTestSource());
  // Cut the disk file inside room 2's block (room 2 is last on the disk).
  data.disks[1].resize(data.disks[1].size() - 30);
  folder_.Write(data);
  g_shownText.clear();
  const EngineExit exit = runEngineJob([] {
    startData();
    vraskState().queries.showMessageBox = showAndQuit;
    const char text[] = "Read failed: %s";
    // Variable 92 holds the text for a failed read, while 91 holds the one for a missing file. The
    // file is present here, so the text shown tells which of the two paths was taken.
    std::memcpy(getGlobData(kResArray, readLE16(vraskState().tables.variables + 2 * 92)), text, sizeof(text));
    loadResource(kResScript, 2);  // stored after room 2: its bytes are gone
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
  EXPECT_EQ(g_shownText, "Read failed: classic\\en\\quorbant.001");
  // A load that fails partway must not leave the script marked as loaded, or later calls would use
  // incomplete bytes.
  EXPECT_FALSE(isGlobLoaded(kResScript, 2));
  EXPECT_EQ(vraskState().data.missingFileReports, 1);
}


// The index as built with one change to its plain bytes at the start of a block.
std::vector<uint8_t> patchedIndex(const ClassicData& data, uint32_t tag,
                                  const std::function<void(uint8_t* block)>& patch) {
  std::vector<uint8_t> plain = descrambled(data.index);
  // The patch gets a pointer to the block's header, so content starts at +8. It can overwrite
  // bytes but not change the index's size.
  patch(plain.data() + blockStart(classic_builder::IndexBlocks(data.index, fmt::kDataFileKey), tag));
  return scrambled(plain);
}

// The built game with loose room 3 named `name` in the index.
ClassicData renamedCellar(const ClassicData& data, const char* name) {
  ClassicData renamed = data;
  renamed.index = patchedIndex(data, fmt::kTagRNAM, [&](uint8_t* block) {
    // An entry is a room number byte followed by a fixed-length name, and a zero number ends the
    // list.
    for (uint8_t* entry = block + 8; *entry != 0; entry += 1 + fmt::kRoomNameLength) {
      if (*entry != 3) continue;
      for (int i = 0; i < fmt::kRoomNameLength; ++i) {
        // A shorter name is filled up with zeros. These pass through StoreRoomNameByte like the
        // letters, because names have their own encoding beneath the file's scramble.
        const uint8_t plain = i < static_cast<int>(std::strlen(name)) ? static_cast<uint8_t>(name[i]) : 0;
        entry[1 + i] = fmt::StoreRoomNameByte(plain);
      }
    }
  });
  return renamed;
}

// A loose room's name is a file name inside the data folder, never a path:
// the engine stops before it asks for any such file.
TEST_F(DataFilesTest, ALooseRoomWhoseNameIsNoPlainFileNameIsRefused) {
  const ClassicData data = BuildTestData(StandardTestSource());
  const char* names[] = {"../../../", "..", "../cellar", "a/b", "a\\b", "cell\x01", "cell\x7F", "\tcellar"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    resetVraskState();
    // The index alone is renamed and the room's file keeps its old name, so an engine that
    // accepted the name would go looking for a file and report it missing.
    folder_.Write(renamedCellar(data, name));
    g_shownText.clear();
    const EngineExit exit = runEngineJob([] {
      startData();
      vraskState().queries.showMessageBox = showAndQuit;
      loadResource(kResRoom, 3);
    });
    EXPECT_TRUE(exit.fatal);
    EXPECT_EQ(exit.message, "[TREMK] Error: Room 3 has no plain file name");
    EXPECT_EQ(g_shownText.find(".lfl"), std::string::npos) << "no file was asked for";
    EXPECT_EQ(vraskState().data.missingFileReports, 0);
  }
}

// Any nine bytes that keep the file in the data folder name a loose room: a
// dot, a space, a Latin-1 letter, all nine bytes used. The engine reads the
// room from that file.
TEST_F(DataFilesTest, ALooseRoomNamedWithADotASpaceOrAnAccentedLetterIsRead) {
  const ClassicData data = BuildTestData(StandardTestSource());
  const char* names[] = {"hall.1", "my cellar", "caf\xE9", ".cellar", "c:cellar", "abcdefghi"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    resetVraskState();
    ClassicData renamed = renamedCellar(data, name);
    // The room's bytes move to the new name, so index and file agree again; the copy has to come
    // before the erase.
    renamed.looseRooms[name] = renamed.looseRooms.at("cellar");
    renamed.looseRooms.erase("cellar");
    // A fresh folder for each name, so a file written for an earlier name cannot be the one that
    // is read.
    ScopedDataFolder folder;
    folder.Write(renamed);
    const EngineExit exit = runEngineJob([] {
      startData();
      ASSERT_EQ(loadResource(kResRoom, 3), 1);
      EXPECT_EQ(readLE16(findChunk(fmt::kTagRMHD, getGlob(kResRoom, 3)) + 8), 480 / 8);
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
    EXPECT_EQ(vraskState().data.missingFileReports, 0);
  }
}

// The index's array records define arrays at start-up: sizes and variables
// out of range stop the engine with a message, never a huge allocation.
TEST_F(DataFilesTest, HostileArrayRecordsStopWithTheirMessage) {
  // a and b are highest indices, so 65535 means 65536 elements. 65536 x 65536 is 2^32, which is 0
  // in 32 bits: a size check made after such a multiplication would see an empty array. The third
  // case, 65536 x 4 words, is 524288 bytes, which does not wrap but is still too large. 0x8005 has
  // the top bit set, which marks a bit variable.
  const struct {
    const char* what;
    uint16_t variable, a, b, kind;
    const char* message;
  } cases[] = {
      {"65535 x 65535 bytes", 91, 65535, 65535, fmt::kArrayKindBytes, "Array size 65535 x 65535 out of range"},
      {"65536 x 65536 words", 91, 65535, 65535, 2, "Array size 65535 x 65535 out of range"},
      {"over the largest resource", 91, 65535, 3, 2, "Invalid size allocating array"},
      {"a bit variable", 0x8005, 0, 63, fmt::kArrayKindBytes, "Can't define bit variable as array pointer"},
      {"a variable past MAXS", 4000, 0, 63, fmt::kArrayKindBytes, "out of range"},
  };
  const ClassicData data = BuildTestData(StandardTestSource());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    resetVraskState();
    ClassicData damaged = data;
    damaged.index = patchedIndex(data, fmt::kTagAARY, [&](uint8_t* block) {
      // Overwrites the block's first record, four 16-bit words right after the header; the records
      // behind it stay as built.
      qon::StoreLE16(block + 8, c.variable);
      qon::StoreLE16(block + 10, c.a);
      qon::StoreLE16(block + 12, c.b);
      qon::StoreLE16(block + 14, c.kind);
    });
    folder_.Write(damaged);
    const EngineExit exit = runEngineJob([] { startData(); });
    EXPECT_TRUE(exit.fatal);
    // Searches for a part of the message, since the last case gives just its ending.
    EXPECT_NE(exit.message.find(c.message), std::string::npos) << exit.message;
    EXPECT_EQ(ClassicFileShim::OpenHandleCount(), 0);
  }
}

}  // namespace
}  // namespace vrask

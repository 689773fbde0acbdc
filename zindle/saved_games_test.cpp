/*
 * Tests saving and loading against slot buffers held in memory, which the file shim reaches
 * through a callback. Most tests build a small game, set state by hand, then either inspect the
 * plain image or save, change the state and load. Damaged images are scrambled and put straight
 * into a slot, to show that a refused load changes nothing. The last tests run whole frames, so
 * that saving goes through the game's own scripts. Results are compared as the plain numbers 0, 2,
 * 3 and 5, which pins the values that scripts see.
 */
#include "zindle/saved_games.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "classic/host/classic_file_shim.h"
#include "tools/zindle/zindle_test_data.h"
#include "zindle/actors.h"
#include "zindle/data_files.h"
#include "zindle/data_heap.h"
#include "zindle/rooms.h"
#include "zindle/save_stream.h"
#include "zindle/sound_queue.h"
#include "zindle/verbs.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;
using zindle_test::BuildGame;

// XOR with the key is its own inverse, so the same constant scrambles and unscrambles.
constexpr uint8_t kKey = zindle::fmt::kDataKey;

// Zindle slot buffers of 8,192 bytes, as the save manager serves them.
std::map<int, std::vector<char>>& slotBuffers() {
  // A std::map keeps its elements in place when others are added, so a buffer pointer handed out
  // for one slot stays good while another slot is created.
  static std::map<int, std::vector<char>> buffers;
  return buffers;
}

// Serves slots 0 to 10. Slot 11 is the first one refused, which the test of a stream that does not
// open relies on.
bool serveSlot(int slot, char** buffer, uint32_t* size) {
  if (slot < 0 || slot > 10) return false;
  std::vector<char>& bytes = slotBuffers()[slot];
  // The zero fill happens only on first use. Later opens get the same bytes back, which is how a
  // load sees what a save wrote.
  if (bytes.empty()) bytes.assign(8192, 0);
  *buffer = bytes.data();
  *size = static_cast<uint32_t>(bytes.size());
  return true;
}

// Returns the whole slot, not just the saved part. Raw zero bytes after the image come out as the
// key, so callers must go by the length word.
std::vector<uint8_t> unscrambled(int slot) {
  std::vector<uint8_t> out;
  for (char c : slotBuffers()[slot]) out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) ^ kKey));
  return out;
}

// The image must fit in 8192 bytes, as the loop does not check. The rest of the slot stays raw
// zero and is not scrambled.
void putScrambled(int slot, const std::vector<uint8_t>& image) {
  std::vector<char>& bytes = slotBuffers()[slot];
  bytes.assign(8192, 0);
  for (size_t i = 0; i < image.size(); ++i) bytes[i] = static_cast<char>(image[i] ^ kKey);
}

// A string block of `text` in entry `entry`, as the scripts make them.
void makeString(int entry, const std::string& text) {
  // Four header bytes, the text and its terminator: "Bob" asks for 4 + 3 + 1 = 8 bytes.
  const uint32_t block = zindle::ZindleAllocOrPurge(static_cast<uint32_t>(4 + text.size() + 1));
  uint8_t* b = zindle::ZindleBlock(block);
  b[2] = zindle::kStringBlock;
  b[3] = static_cast<uint8_t>(entry);
  std::memcpy(b + 4, text.c_str(), text.size() + 1);
  zs().tables.strings[entry] = block;
}

std::string stringOf(int entry) {
  const uint32_t block = zs().tables.strings[entry];
  // Entry value 0 means that no block is held; the fallback text keeps a failed comparison
  // readable.
  return block ? std::string(reinterpret_cast<const char*>(zindle::ZindleBlock(block) + 4)) : std::string("(none)");
}

// Low byte first, as the stream stores its words: 0xB8, 0x09 read as 0x09B8. The caller must make
// sure that at + 1 is inside the image.
uint16_t word(const std::vector<uint8_t>& image, size_t at) { return static_cast<uint16_t>(image[at] | (image[at + 1] << 8)); }

class ZindleSavedGames : public ::testing::Test {
 protected:
  void SetUp() override {
    // The buffers are static and outlive a test, so a slot filled by an earlier test has to be
    // dropped here.
    slotBuffers().clear();
    ClassicFileShim::SetSaveStreamCallbacks(nullptr, &serveSlot);
  }
  // The shim's callbacks are global to the process; without this, later tests would still be
  // served from these buffers.
  void TearDown() override { ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr); }

  // Runs fn on a game of one room with a script 5 on disk, reset without scripts.
  bool run(const std::function<void()>& fn) {
    const auto data = BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 5 file=1
  end-script
end
)");
    // The game exists only while the callback runs, so anything checked afterwards has to be
    // copied out of it.
    return zindle_test::RunOnData(data, [&] {
      zindle_test::PrepareWithoutScripts();
      fn();
    });
  }
};

// Distinct values in every section of the state.
void setDistinctState() {
  // Values sit at the ends of the tables where possible (flags 0 and 779, variables 0 and 254,
  // actor 28, script slot 19). A table written one entry too short or too long then moves a later
  // value off its expected offset.
  zindle::ZindleState& s = zs();
  s.text.state = 3;
  s.text.readPosition = 17;
  s.text.timer = 0x1234;
  s.text.speedBase = 60;
  s.text.speedStep = 4;
  s.scripts.overridePosition = 0x0456;
  s.scripts.cutsceneSlot = 7;
  s.scripts.overrideSlot = 8;
  s.input.interfaceFlags = 0xF0;
  s.scripts.cutsceneVar21 = 21;
  s.scripts.cutsceneFlags = 0xB0;
  s.scripts.cutsceneRoom = 1;
  s.scripts.cutsceneCameraMode = 2;
  s.room.objectFlags[0] = 0x11;
  s.room.objectFlags[779] = 0x22;
  s.scripts.vars[0] = 0x0101;
  s.scripts.vars[254] = 0xBEEF;
  zindle::Actor& a = s.actors[28];
  a.facing = 3;
  a.room = 9;
  a.costume = 0;
  a.y = 100;
  a.x = 70;
  a.elevation = 5;
  a.talkColour = 14;
  a.talkSound = 33;
  a.remap[15] = 9;
  s.room.alias[94] = 44;
  s.scripts.current = 19;
  s.scripts.slots[19] = zindle::ScriptSlot{0x0321, 1, {1, 2, 3}, zindle::kGlobalScript, 5};
  s.verbs[0] = zindle::VerbSlot{'q', 19, 20, 2, 8, 7, 1};
}

TEST_F(ZindleSavedGames, TheFixedPartHasItsFieldsAtTheirOffsets) {
  // A failed ASSERT inside the lambda leaves only the lambda, though gtest still counts the test
  // as failed.
  ASSERT_TRUE(run([] {
    setDistinctState();
    const std::vector<uint8_t> image = zindle::ZindleBuildSaveImage();
    // The length word counts itself and the end marker.
    ASSERT_EQ(word(image, 0), image.size());
    struct Field {
      size_t at;
      int value;
    };
    // The offsets add up from the table sizes: 780 flag bytes from 20 end at 800, 255 variable
    // words end at 1310, 29 actors of 25 bytes end at 2035, 95 alias bytes end at 2130. One byte
    // for the current slot and 20 script slots of 8 bytes lead to 2291, and 28 verb slots of 7
    // bytes end at 2487. Actor 28 was given no slot, hence its 255.
    const Field fields[] = {
        {2, 0},       {3, 1},          {4, 3},        {5, 17},        {6, 0x34},           {7, 0x12},
        {8, 60},      {10, 4},         {11, 0x56},    {12, 0x04},     {13, 7},             {14, 8},
        {15, 0xF0},   {16, 21},        {17, 0xB0},    {18, 1},        {19, 2},             {20, 0x11},
        {799, 0x22},  {800, 0x01},     {801, 0x01},   {1308, 0xEF},   {1309, 0xBE},
        // actor 28: facing, slot, room, costume, y, x, elevation, talk colour, talk sound, remap
        {1310 + 28 * 25, 3}, {1311 + 28 * 25, 255}, {1312 + 28 * 25, 9}, {1314 + 28 * 25, 100},
        {1315 + 28 * 25, 70}, {1316 + 28 * 25, 5}, {1317 + 28 * 25, 14}, {1318 + 28 * 25, 33}, {1334 + 28 * 25, 9},
        {2035 + 94, 44}, {2130, 19},
        // script slot 19: offset, status, delay, kind, number
        {2131 + 19 * 8, 0x21}, {2132 + 19 * 8, 0x03}, {2133 + 19 * 8, 1}, {2134 + 19 * 8, 1}, {2136 + 19 * 8, 3},
        {2137 + 19 * 8, 2}, {2138 + 19 * 8, 5},
        // verb slot 0: key, row, end row, column, end column, id, kind; slot 21 the fixed sentence line
        {2291, 'q'}, {2292, 19}, {2293, 20}, {2294, 2}, {2295, 8}, {2296, 7}, {2297, 1},
        {2291 + 21 * 7 + 1, 18}, {2291 + 21 * 7 + 2, 19}, {2291 + 21 * 7 + 6, 4},
    };
    for (const Field& f : fields) EXPECT_EQ(image[f.at], f.value) << "offset " << f.at;
    // No strings, copies or use records: the fixed part and the end marker.
    EXPECT_EQ(image.size(), 2488u);
    // 2487 is also where the first resource record would start, so an image without records has
    // its end marker there.
    EXPECT_EQ(image[2487], 255);
  }));
}

TEST_F(ZindleSavedGames, ResourceRecordsFollowInTheirOrder) {
  ASSERT_TRUE(run([] {
    zindle::ZindleState& s = zs();
    makeString(3, "Bob");
    zindle::ZindleLoadRoom(1);
    s.tables.roomAge[1] = 0x80;  // locked
    // The tables are filled in another order than the records are expected in, so the order in the
    // image comes from the save code and not from the test.
    s.tables.scriptUse[5] = 2;
    s.tables.costumeUse[4] = 1;
    s.tables.soundUse[7] = 0x81;
    const std::vector<uint8_t> image = zindle::ZindleBuildSaveImage();
    // The fixed part ends here and the string record begins: type 4, the entry number, then the
    // block with its own size word in front.
    size_t at = 2487;
    EXPECT_EQ(image[at], 4);
    EXPECT_EQ(image[at + 1], 3);
    const uint16_t size = word(image, at + 2);
    EXPECT_EQ(size, zindle::ZindleBlockSize(s.tables.strings[3]));
    // This is the block's kind byte in memory, but the stream carries 0 there as a check byte. The
    // same byte set to 1 is one of the refused cases further down.
    EXPECT_EQ(image[at + 4], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[at + 6])), "Bob");
    // Type and entry take 2 bytes and the size word is already part of the block's size. A block
    // of 8 bytes would put the next record at 2497.
    at += 2 + size;
    const std::vector<uint8_t> rest(image.begin() + static_cast<long>(at), image.end());
    // Three bytes for each record: type, number, use byte. The types run 3 for rooms, 2 for
    // costumes, 5 for scripts and 6 for sounds, so they are not in rising order; 255 ends the
    // list.
    EXPECT_EQ(rest, (std::vector<uint8_t>{3, 1, 0x80, 2, 4, 1, 5, 5, 2, 6, 7, 0x81, 255}));
  }));
}

TEST_F(ZindleSavedGames, ASaveThenALoadRestoresTheGame) {
  ASSERT_TRUE(run([] {
    zindle::ZindleState& s = zs();
    setDistinctState();
    makeString(3, "Bob");
    s.tables.inventory[2] = zindle::ZindleAllocOrPurge(24);
    // A marker past the header, which shows that the block's contents come back and not just a
    // block of the right size.
    zindle::ZindleBlock(s.tables.inventory[2])[10] = 0x77;
    s.tables.inventoryObject[2] = 150;
    // The top bit and a count of 1. Stopping a script clears the low seven bits and keeps the top
    // one, so both parts have to survive the load.
    s.tables.scriptUse[5] = 0x81;
    ASSERT_EQ(zindle::ZindleSaveGame(4), 0);

    // Change everything the save holds.
    zindle::ZindleResetVerbSlots();
    s.scripts.vars[254] = 1;
    s.room.objectFlags[779] = 0;
    s.actors[28] = zindle::Actor{};
    s.scripts.slots[19] = zindle::ScriptSlot{};
    s.scripts.current = zindle::kNoSlot;
    s.text.speedStep = 6;
    makeString(3, "Someone else");

    ASSERT_EQ(zindle::ZindleLoadGame(4), 3);
    EXPECT_EQ(s.verbs[0].key, 'q');
    EXPECT_EQ(s.verbs[0].endColumn, 8);
    EXPECT_EQ(s.verbs[0].id, 7);
    EXPECT_EQ(s.scripts.vars[254], 0xBEEF);
    EXPECT_EQ(s.room.objectFlags[779], 0x22);
    EXPECT_EQ(s.actors[28].x, 70);
    EXPECT_EQ(s.actors[28].talkSound, 33);
    EXPECT_EQ(s.actors[28].remap[15], 9);
    EXPECT_EQ(s.scripts.slots[19].offset, 0x0321);
    EXPECT_EQ(s.scripts.slots[19].number, 5);
    EXPECT_EQ(s.scripts.current, 19);
    EXPECT_EQ(s.text.speedStep, 4);
    EXPECT_EQ(s.scripts.cutsceneRoom, 1);
    EXPECT_EQ(stringOf(3), "Bob");
    ASSERT_NE(s.tables.inventory[2], 0u);
    // The test never wrote a kind into this block, so the value expected here cannot come from its
    // own setup.
    EXPECT_EQ(zindle::ZindleBlock(s.tables.inventory[2])[2], zindle::kInventoryBlock);
    EXPECT_EQ(zindle::ZindleBlock(s.tables.inventory[2])[10], 0x77);
    EXPECT_EQ(s.tables.inventoryObject[2], 150);
    // The script named by a use record is loaded again and keeps its use byte.
    EXPECT_NE(s.tables.scripts[5], 0u);
    EXPECT_EQ(s.tables.scriptUse[5], 0x81);
  }));
}

TEST_F(ZindleSavedGames, AfterALoadTheSlotsHoldExactlyTheActorsOfTheSavedRoom) {
  ASSERT_TRUE(run([] {
    zindle::ZindleState& s = zs();
    zindle::ZindleEnterRoom(1);
    ASSERT_EQ(s.room.loaded, 1);
    zindle::ZindlePutActor(3, 10, 55, 1);  // slot 0
    zindle::ZindlePutActor(4, 12, 55, 1);  // slot 1, left again
    zindle::ZindlePutActor(5, 20, 50, 1);  // slot 2
    // Moving actor 4 to room 0 gives up slot 1 and leaves a gap between two used slots. A load
    // that packed the actors together would put actor 5 in the wrong slot.
    zindle::ZindlePutActor(4, 12, 55, 0);
    ASSERT_EQ(zindle::ZindleSaveGame(4), 0);

    // After the save two more actors enter and actor 3 moves.
    zindle::ZindlePutActor(6, 5, 50, 1);
    // Actors 6 and 7 fill slots 1 and 3, so all four are taken when the load starts. Both must be
    // free again afterwards.
    zindle::ZindlePutActor(7, 6, 50, 1);
    zindle::ZindlePutActor(3, 30, 60, 1);
    ASSERT_EQ(zindle::ZindleLoadGame(4), 3);

    // The slot table and each actor's own slot field are two views of the same fact, so both are
    // checked.
    const int slotActors[zindle::kActorSlots] = {3, zindle::kNoSlot, 5, zindle::kNoSlot};
    for (int k = 0; k < zindle::kActorSlots; ++k) EXPECT_EQ(s.actorSlots[k].actor, slotActors[k]) << "slot " << k;
    struct Seated {
      int actor, slot, x, y;
    };
    // For actors without a slot the loop stops after the slot check, so the positions given for 4,
    // 6 and 7 are not compared.
    const Seated seated[] = {{3, 0, 10, 55}, {4, zindle::kNoSlot, 12, 55}, {5, 2, 20, 50},
                             {6, zindle::kNoSlot, 0, 0}, {7, zindle::kNoSlot, 0, 0}};
    for (const Seated& a : seated) {
      EXPECT_EQ(s.actors[a.actor].slot, a.slot) << "actor " << a.actor;
      if (a.slot == zindle::kNoSlot) continue;
      EXPECT_EQ(zindle::ZindleActorColumn(a.actor), a.x) << "actor " << a.actor;
      EXPECT_EQ(zindle::ZindleActorRow(a.actor), a.y) << "actor " << a.actor;
    }
    // The two free slots take two actors (a fifth would be a fatal error).
    zindle::ZindlePutActor(6, 5, 50, 1);
    zindle::ZindlePutActor(7, 6, 50, 1);
    // The lowest free slot is taken first: the gap at 1, then 3.
    EXPECT_EQ(s.actors[6].slot, 1);
    EXPECT_EQ(s.actors[7].slot, 3);
  }));
}

// A version-0 stream from a version-1 image: actor records of 11 bytes, two
// bytes after the elevation and no colour remap.
std::vector<uint8_t> toVersion0(const std::vector<uint8_t>& image) {
  // Everything before the actor records has the same layout in both versions, apart from the
  // version byte at 3.
  std::vector<uint8_t> out(image.begin(), image.begin() + 1310);
  out[3] = 0;
  for (int i = 0; i < 29; ++i) {
    const size_t at = 1310 + static_cast<size_t>(i) * 25;
    // The first seven bytes, facing to elevation, are common to both record forms.
    out.insert(out.end(), image.begin() + static_cast<long>(at), image.begin() + static_cast<long>(at + 7));
    // Two filler bytes that differ for each actor, so a record read at the wrong place shows up.
    // Actor 28 gets 0xBC and 0xDC.
    out.push_back(static_cast<uint8_t>(0xA0 + i));
    out.push_back(static_cast<uint8_t>(0xC0 + i));
    // Talk colour and talk sound follow the filler; the 16 remap bytes after them are dropped.
    // That gives 7 + 2 + 2 = 11 bytes instead of 25.
    out.push_back(image[at + 7]);
    out.push_back(image[at + 8]);
  }
  out.insert(out.end(), image.begin() + 1310 + 29 * 25, image.end());
  // The length word must name the shorter size, or the stream would be refused for its length. A
  // plain image of 2488 bytes shrinks by 29 * 14 = 406 to 2082, or 0x0822.
  out[0] = static_cast<uint8_t>(out.size());
  out[1] = static_cast<uint8_t>(out.size() >> 8);
  return out;
}

TEST_F(ZindleSavedGames, AVersion0StreamLoadsWithItsShortActorRecords) {
  ASSERT_TRUE(run([] {
    zindle::ZindleState& s = zs();
    setDistinctState();
    const std::vector<uint8_t> old = toVersion0(zindle::ZindleBuildSaveImage());
    ASSERT_EQ(old.size(), 2488u - 29 * 14);
    putScrambled(2, old);
    // Cleared after the image was taken, so the values checked below can come only from the load.
    s.actors[28] = zindle::Actor{};
    s.verbs[0] = zindle::VerbSlot{};
    ASSERT_EQ(zindle::ZindleLoadGame(2), 3);
    EXPECT_EQ(s.actors[28].facing, 3);
    EXPECT_EQ(s.actors[28].elevation, 5);
    EXPECT_EQ(s.actors[28].oldSaveBytes[0], 0xA0 + 28);
    EXPECT_EQ(s.actors[28].oldSaveBytes[1], 0xC0 + 28);
    EXPECT_EQ(s.actors[28].talkColour, 14);
    EXPECT_EQ(s.actors[28].talkSound, 33);
    EXPECT_EQ(s.verbs[0].key, 'q');
    EXPECT_EQ(s.scripts.vars[254], 0xBEEF);
  }));
}

TEST_F(ZindleSavedGames, ACorruptStreamIsRefusedAndTheGameIsUntouched) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<uint8_t>&);
  };
  // Each entry breaks one rule of a valid image. In the fixed part the offsets are those of the
  // field test: 14 is the override slot, 1311 the slot byte of actor 0, 2133 and 2137 the status
  // and kind of script slot 0. The string record starts at 2487, with its entry at 2488, its size
  // word at 2489 and its check byte at 2491. Entries that change the image's size also rewrite the
  // length word, so that they are refused for their content and not for a wrong length.
  static const Case cases[] = {
      {"byte 2 not 0", [](std::vector<uint8_t>& b) { b[2] = 1; }},
      {"version 2", [](std::vector<uint8_t>& b) { b[3] = 2; }},
      {"length past the slot", [](std::vector<uint8_t>& b) { b[0] = 0xFF, b[1] = 0x7F; }},
      {"length under the fixed part", [](std::vector<uint8_t>& b) { b[0] = 0x00, b[1] = 0x09; }},
      {"cut short before the end marker", [](std::vector<uint8_t>& b) { b.pop_back(), b[0] = static_cast<uint8_t>(b.size()), b[1] = static_cast<uint8_t>(b.size() >> 8); }},
      {"override slot 20", [](std::vector<uint8_t>& b) { b[14] = 20; }},
      {"actor in slot 4", [](std::vector<uint8_t>& b) { b[1311] = 4; }},
      {"actor costume 41", [](std::vector<uint8_t>& b) { b[1313] = 41; }},
      {"two actors in slot 2", [](std::vector<uint8_t>& b) { b[1311 + 4 * 25] = 2, b[1311 + 9 * 25] = 2; }},
      {"current slot 20", [](std::vector<uint8_t>& b) { b[2130] = 20; }},
      {"script slot of kind 5", [](std::vector<uint8_t>& b) { b[2133] = 2, b[2137] = 5; }},
      {"verb slot of kind 9", [](std::vector<uint8_t>& b) { b[2297] = 9; }},
      {"string block with check byte 1", [](std::vector<uint8_t>& b) { b[2487 + 4] = 1; }},
      {"string block for the view entry", [](std::vector<uint8_t>& b) { b[2488] = 52; }},
      {"string block for entry 61, past the table", [](std::vector<uint8_t>& b) { b[2488] = 61; }},
      {"string block longer than the stream", [](std::vector<uint8_t>& b) { b[2490] = 0xF0; }},
      {"unknown record type", [](std::vector<uint8_t>& b) { b[b.size() - 4] = 9; }},
      {"use record for room 61", [](std::vector<uint8_t>& b) { b[b.size() - 4] = 3, b[b.size() - 3] = 61; }},
      {"use record for the room one past the index",
       [](std::vector<uint8_t>& b) { b[b.size() - 4] = 3, b[b.size() - 3] = static_cast<uint8_t>(zs().index.roomCount); }},
      {"bytes after the end marker", [](std::vector<uint8_t>& b) { b.push_back(0), b.push_back(0), b[0] = static_cast<uint8_t>(b.size()), b[1] = static_cast<uint8_t>(b.size() >> 8); }},
  };
  // Each case gets a fresh game, as the damage and the state set after it must not reach the next
  // one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(run([&c] {
      zindle::ZindleState& s = zs();
      makeString(3, "Bob");
      // With this record the tail is known: the type lies four bytes from the end and the number
      // three, which the record cases above overwrite.
      s.tables.scriptUse[5] = 1;  // the last record: 5, 5, 1, then the end marker
      std::vector<uint8_t> image = zindle::ZindleBuildSaveImage();
      c.damage(image);
      putScrambled(6, image);
      // Set after the image was built, as is string 7, so a load that applied even part of the
      // image would undo one of them.
      s.scripts.vars[100] = 1234;
      makeString(7, "kept");
      zindle_test::DebugLines().clear();
      EXPECT_EQ(zindle::ZindleLoadGame(6), 5);
      EXPECT_EQ(s.scripts.vars[100], 1234);
      EXPECT_EQ(stringOf(7), "kept");
      EXPECT_EQ(s.tables.scriptUse[5], 1);
      // The result alone could also mean that the stream did not open; the debug line shows that
      // the bytes were read and turned down.
      EXPECT_TRUE(zindle_test::AnyDebugLineHas("refused"));
    }));
  }
}

// The check a slot's image gets before a load (no data files, no state): a
// saved game as the slot holds it passes, and what a load refuses for its
// bytes alone, or bytes of no game at all, is refused with a reason.
TEST_F(ZindleSavedGames, TheSlotCheckRefusesWhatALoadRefusesWithoutTheGame) {
  std::vector<uint8_t> image;
  ASSERT_TRUE(run([&] {
    makeString(3, "Bob");
    // The image is copied out so that the checks below run after the game has ended.
    image = zindle::ZindleBuildSaveImage();
  }));
  const auto scrambled = [](std::vector<uint8_t> bytes) {
    // Here the padding is scrambled along with the image, unlike in a served slot. It makes no
    // difference, because the length word ends the image before it.
    bytes.resize(8192, 0);
    for (uint8_t& b : bytes) b ^= kKey;
    return bytes;
  };
  std::string why;
  EXPECT_TRUE(zindle::ZindleCheckSavedImage(scrambled(image).data(), 8192, &why)) << why;
  std::vector<uint8_t> noise(8192);
  uint32_t state = 100;
  // A generator with a fixed seed, so the noise is the same on every run and platform; its first
  // byte is 0x76.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  const struct {
    const char* what;
    std::vector<uint8_t> slot;
  } refused[] = {
      {"random bytes", noise},
      {"byte 2 not 0", scrambled([&] { auto b = image; b[2] = 1; return b; }())},
      {"version 2", scrambled([&] { auto b = image; b[3] = 2; return b; }())},
      {"length past the slot", scrambled([&] { auto b = image; b[0] = 0xFF, b[1] = 0x7F; return b; }())},
      {"the end marker gone", scrambled([&] { auto b = image; b.back() = 9; return b; }())},
  };
  for (const auto& c : refused) {
    why.clear();
    // The reason is cleared before each call, so an earlier message cannot pass for this one.
    EXPECT_FALSE(zindle::ZindleCheckSavedImage(c.slot.data(), c.slot.size(), &why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
  // One byte cannot hold the length word, so the size is refused before the contents matter; the
  // image need not be scrambled here.
  EXPECT_FALSE(zindle::ZindleCheckSavedImage(image.data(), 1, &why)) << "one byte";
}

// The last string entry (60) and the room just below the index's count are
// the table's own: they load back.
TEST_F(ZindleSavedGames, TheLastStringEntryAndTheLastIndexedRoomLoadBack) {
  ASSERT_TRUE(run([] {
    zindle::ZindleState& s = zs();
    // The accepting side of the limits whose refusal is tested above: entry 61 and a room equal to
    // the index's count are turned down.
    makeString(60, "last");
    const int lastRoom = s.index.roomCount - 1;
    // Guards the test itself: a count of 1 would leave only room 0, and the case would prove
    // nothing.
    ASSERT_GE(lastRoom, 1);
    zindle::ZindleLoadRoom(lastRoom);
    s.tables.roomAge[lastRoom] = 0x80;
    ASSERT_EQ(zindle::ZindleSaveGame(3), 0);
    // The saved text must replace this one, which shows that entry 60 is really written by the
    // load.
    makeString(60, "other");
    ASSERT_EQ(zindle::ZindleLoadGame(3), 3);
    EXPECT_EQ(stringOf(60), "last");
    EXPECT_EQ(s.tables.roomAge[lastRoom], 0x80);
  }));
}

// Use records load their resources disk by disk, '0' to '9' all included.
TEST_F(ZindleSavedGames, ResourcesOnEveryDiskLoadAgain) {
  // The two ends of the range and one value inside it stand for the ten disks.
  for (const char disk : {'0', '1', '9'}) {
    SCOPED_TRACE(std::string("disk ") + disk);
    const std::string source = std::string("objects 200\nroom 1 width=320 disk=") + disk + R"(
paint 1 fill=1
box 1 0 top=48 bottom=63 top-left=0 top-right=39 bottom-left=0 bottom-right=39
)";
    const auto data = BuildGame(source, std::string(zindle_test::kSaveScripts) + "script 5 file=1\n  end-script\nend\n");
    ASSERT_TRUE(zindle_test::RunOnData(data, [disk] {
      zindle_test::PrepareWithoutScripts();
      zindle::ZindleState& s = zs();
      // Makes sure that the built game did put the room on this disk; otherwise the three passes
      // could all test the same one.
      ASSERT_EQ(s.index.roomDisk[1], disk);
      s.tables.scriptUse[5] = 0x81;
      ASSERT_EQ(zindle::ZindleSaveGame(2), 0);
      // Freed and set to 0, so a nonzero entry after the load means that the script was fetched
      // again from its data file.
      if (s.tables.scripts[5] != 0) {
        zindle::ZindleFree(s.tables.scripts[5]);
        s.tables.scripts[5] = 0;
      }
      ASSERT_EQ(zindle::ZindleLoadGame(2), 3);
      EXPECT_NE(s.tables.scripts[5], 0u) << "script 5 was not loaded again";
      EXPECT_EQ(s.tables.scriptUse[5], 0x81);
    }));
  }
}

// A load stops every sound: what played, what was queued.
TEST_F(ZindleSavedGames, ALoadStopsTheSounds) {
  ASSERT_TRUE(run([] {
    zindle::ZindleState& s = zs();
    // Saved before any sound starts, so the silence expected at the end is that of the load.
    ASSERT_EQ(zindle::ZindleSaveGame(1), 0);
    // Sound 7: priority 10, one long note on channel 0.
    const std::vector<uint8_t> sound = {0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0, 0, 0, 0,
                                        0x13, 0x80 | 24, 0xFF, 0x00, 0x00, 0x00};
    const uint32_t block = zindle::ZindleAllocOrPurge(static_cast<uint32_t>(sound.size()));
    // The first four bytes of a block are its header. The size word is left as the allocator set
    // it, and kind and number are filled in below.
    std::memcpy(zindle::ZindleBlock(block) + 4, sound.data() + 4, sound.size() - 4);
    zindle::ZindleBlock(block)[2] = zindle::kSoundBlock;
    zindle::ZindleBlock(block)[3] = 7;
    s.tables.sounds[7] = block;
    zindle::ZindleStartSound(7);
    // The same sound is started and then queued, so one plays while one waits. The load has to
    // clear both places.
    zindle::ZindleQueueSound(7);
    ASSERT_EQ(s.sound.playing, 7);
    ASSERT_EQ(s.sound.length, 1);
    ASSERT_EQ(zindle::ZindleLoadGame(1), 3);
    EXPECT_EQ(s.sound.playing, 0);
    EXPECT_EQ(s.sound.length, 0);
  }));
}

TEST_F(ZindleSavedGames, AGameTooLargeForTheSlotWritesNothing) {
  ASSERT_TRUE(run([] {
    std::vector<char>& buffer = slotBuffers()[1];
    // A filled buffer is not zeroed when it is served, so a single byte written by the save would
    // show against 0xEE.
    buffer.assign(8192, static_cast<char>(0xEE));
    // Nine strings of at least 705 bytes add more than 6345 bytes to the 2488 of an image without
    // records, which is over the slot's 8192.
    for (int entry = 3; entry < 12; ++entry) makeString(entry, std::string(700, 'x'));
    EXPECT_EQ(zindle::ZindleSaveGame(1), 2);
    for (char c : buffer) ASSERT_EQ(static_cast<uint8_t>(c), 0xEE);
    EXPECT_TRUE(zindle_test::AnyDebugLineHas("nothing written"));
  }));
}

TEST_F(ZindleSavedGames, ALengthWhoseLowByteIsTheKeyGetsOneMoreEndMarker) {
  ASSERT_TRUE(run([] {
    zindle::ZindleState& s = zs();
    // Use records of 3 bytes each bring the length to 0x0A5A.
    const size_t base = zindle::ZindleBuildSaveImage().size();
    int n = 1;
    size_t length = base;
    // From 2488, or 0x09B8, it takes 54 records: 54 * 3 = 162 gives 2650, or 0x0A5A. The low byte
    // of the length then equals the key and would scramble to 0.
    while ((length & 0xFF) != kKey) {
      s.tables.scriptUse[n++] = 1;
      length += 3;
    }
    ASSERT_EQ(zindle::ZindleSaveGame(5), 0);
    const std::vector<uint8_t> saved = unscrambled(5);
    EXPECT_NE(slotBuffers()[5][0], 0) << "a first byte of 0 marks the slot empty";
    // The extra end marker makes the length 0x0A5B, whose low byte scrambles to 1.
    EXPECT_EQ(word(saved, 0), length + 1);
    EXPECT_EQ(saved[length - 1], 255);
    EXPECT_EQ(saved[length], 255);
    s.scripts.vars[100] = 5;
    EXPECT_EQ(zindle::ZindleLoadGame(5), 3);
    // The variable was 0 when the game was saved, so this shows that an image with two end markers
    // is accepted and applied.
    EXPECT_EQ(s.scripts.vars[100], 0);
  }));
}

TEST_F(ZindleSavedGames, AStreamThatDoesNotOpenReportsTwoAndFive) {
  ASSERT_TRUE(run([] {
    EXPECT_EQ(zindle::ZindleSaveGame(11), 2);
    EXPECT_EQ(zindle::ZindleLoadGame(11), 5);
  }));
}

}  // namespace

namespace {

using zindle_test::RunningZindle;

// Script 1 enters room 1 and counts frames in v100 at 6 ticks' pace. A save
// or load runs through scripts 163 and 164; their result lands in v250.
std::string countingInRoom() {
  // The count in v100 goes up once for each pass of the loop, which makes it a clock that tells a
  // restored game from one that simply ran on.
  return std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  enter-room 1
loop:
  inc v100
  yield
  jump @loop
end
)";
}

TEST_F(ZindleSavedGames, TheGameSavesAndLoadsThroughItsScriptsAndStaysInItsRoom) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, countingInRoom()));
  // Lets script 1 enter the room and start counting before the save is asked for.
  z.Frames(2);
  zindle::HostState& host = zs().host;
  // Only the request is set here; the saving happens while the next frame runs.
  host.saveRequested = 1;
  host.saveLoadSlot = 3;
  z.Frames(1);
  ASSERT_EQ(z.Var(250), 0);
  const uint16_t savedCount = z.Var(100);
  z.Frames(5);
  // The count must first move more than three past the saved value. The later limit of two past it
  // can then be met only if the load put the old count back.
  ASSERT_GT(z.Var(100), savedCount + 3);
  host.loadRequested = 1;
  host.saveLoadSlot = 3;
  z.Frames(1);
  EXPECT_EQ(z.Var(250), 3);
  // The request has to be used up, or the next frame would load again.
  EXPECT_EQ(host.loadRequested, 0u);
  EXPECT_LE(z.Var(100), savedCount + 2);  // counting again from the saved value
  EXPECT_EQ(zs().room.requested, 1);
  EXPECT_EQ(zs().room.loaded, 1);
}

TEST_F(ZindleSavedGames, ACutSceneEndNeverEntersRoomZero) {
  struct Case {
    const char* what;
    const char* setup;
  };
  // Each setup leaves the end of the cutscene without a usable room to go back to, or with the ego
  // already in the room. The lines are placed in script 1 ahead of its own enter-room.
  const Case cases[] = {
      {"no begin since reset, the ego in the room", "  set v0, 1\n  actor-room 1, 1\n"},
      {"the ego in no room", "  set v0, 1\n"},
      {"a begin while the ego stood in no room", "  set v0, 1\n  begin-cutscene\n  enter-room 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunningZindle z(BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
)" + c.setup + R"(
  enter-room 1
  end-cutscene
  set v101, 1
  end-script
end
)"));
    z.Frames(2);
    // Set after end-cutscene, so it shows that the script ran on past that point before the room
    // is looked at.
    EXPECT_EQ(z.Var(101), 1);
    EXPECT_EQ(zs().room.requested, 1) << "room 0 was entered";
    EXPECT_EQ(zs().room.loaded, 1);
  }
}

}  // namespace

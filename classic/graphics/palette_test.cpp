/*
 * Exercises the palette code end to end: small rooms are built from text lines, loaded into the
 * engine, and the resulting palette state, host colours or fatal message are compared with worked
 * values. The fixture's Run wraps each body in an engine job, so a fatal error comes back as an
 * EngineExit that the test inspects. Palette state is shared by the whole engine, so it is reset
 * around each test, and again before each case where a loop runs several jobs. Bodies drive the
 * per-pass functions by hand, which makes the number of rotations, fade steps and uploads exact.
 */
#include "classic/graphics/palette.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/chunk_search.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_message_ring.h"
#include "classic/host/classic_screen.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_test_data.h"

namespace vrask {
namespace {

const char kRooms[] =
    "maxs variables=200 bit-variables=256 room-objects=10 arrays=5 verbs=10 flobjects=4 inventory=10\n"
    "maxs rooms=10 scripts=10 sounds=4 charsets=4 costumes=4 objects=20\n"
    "room 1 name=first disk=1\n"
    "room 2 name=second disk=1\n";

// Room 1's palette 0: 21 colours, entry i = (4i, 8i, 12i) except the ones named.
std::string PaletteZero() {
  std::string colours;
  for (int i = 0; i <= 20; ++i) {
    char text[8];
    // The largest component is 12 x 20 = 240, so each one fits two hex digits and the six digits
    // plus terminator fit the buffer.
    std::snprintf(text, sizeof(text), "%02x%02x%02x", 4 * i, 8 * i, 12 * i);
    std::string colour = text;
    // The special colours sit on both sides of setPalette's rule: white below and above index 16,
    // exactly 252 at index 16, and a red of 251 at index 17.
    if (i == 5 || i == 20) colour = "ffffff";
    if (i == 16) colour = "fcfcfc";
    if (i == 17) colour = "fbfcfc";
    colours += (i ? "," : "") + colour;
  }
  return "palette room=1 index=0 colors=" + colours + "\n";
}

// Points into the live palette, so writes through it bypass the dirty range. The index is not
// checked and must stay within 0-255.
uint8_t* entry(int i) { return paletteState().currentPalette + 3 * i; }

std::vector<int> entryValues(int i) { return {entry(i)[0], entry(i)[1], entry(i)[2]}; }

// Holds the temporary data folder and resets the engine on both sides of a test, so no palette,
// cycle or fade state leaks between tests.
class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }

  // Writes the rooms plus `lines`, loads the index and makes room 1 current
  // with its palettes found and none of them set.
  EngineExit Run(const std::string& lines, const std::function<void()>& body) {
    // The data must be written before the job starts, because the job opens it as its first step.
    // The body runs inside the job, so expectations in it are skipped once a fatal error ends the
    // job.
    folder_.Write(classic_builder::BuildTestData(std::string(kRooms) + lines));
    return runEngineJob([&] {
      openBuiltData(256);
      enterRoom(1);
      body();
    });
  }

  // Sets up what findRoomPalette depends on: the resource room and the position of "PALS". No
  // palette is selected, so currentPaletteNumber keeps its value.
  static void enterRoom(int number) {
    VraskState& v = vraskState();
    v.currentRoom = number;
    v.room.resourceRoom = number;
    const uint8_t* block = getGlob(kResRoom, number);
    const uint8_t* pals = findChunk(format::kTagPALS, block);
    // Stored as an offset from the block's start, since the block can move in the heap and is
    // fetched again on each lookup. Zero stands for a room without palettes.
    v.room.palettes = pals ? static_cast<uint32_t>(pals - block) : 0;
  }

  classic_builder::ScopedDataFolder folder_;
};

TEST_F(PaletteTest, SetPaletteKeepsTheGameColoursFromSixteenUp) {
  const EngineExit exit = Run(PaletteZero(), [] {
    // The value 9 matches none of these entries' new colours, so a kept entry can be told from one
    // that was set.
    for (int i : {5, 16, 17, 20}) std::fill(entry(i), entry(i) + 3, 9);
    setPalette(0);
    EXPECT_EQ(paletteState().currentPaletteNumber, 0);
    struct Case {
      int entry;
      std::vector<int> rgb;
    };
    const Case cases[] = {
        {1, {1, 2, 3}},      {4, {4, 8, 12}},  // 8-bit components divided by four
        {5, {63, 63, 63}},                     // below 16 white is set like any colour
        {16, {9, 9, 9}},    {20, {9, 9, 9}},   // 16 and up, all three 252 or more: kept
        {17, {62, 63, 63}},                    // one component below 252: set
        {21, {0, 0, 0}},                       // beyond the palette's colours: untouched
    };
    for (const Case& c : cases) EXPECT_EQ(entryValues(c.entry), c.rgb) << "entry " << c.entry;
    EXPECT_EQ(paletteState().paletteDirtyFirst, 0);
    // The range runs to the last of the 21 colours, even though entry 20 itself was kept.
    EXPECT_EQ(paletteState().paletteDirtyLast, 20);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(PaletteTest, UploadSendsTheDirtyRangeOnceWithEightBitComponents) {
  const EngineExit exit = Run("", [] {
    uint16_t* host = vraskState().screen.classicPalette;
    // A marker value in each host entry shows which ones the upload really wrote.
    std::fill(host, host + 256, 0x1234);
    setPalColor(3, 255, 128, 4);  // stored as (63, 32, 1)
    copyPalColor(3, 4);
    EXPECT_EQ(entryValues(4), (std::vector<int>{63, 32, 1}));
    uploadPalette();
    // Uploading multiplies the stored 6-bit value by four, so the original 255 reaches the host as
    // 63 x 4 = 252.
    EXPECT_EQ(host[3], rgbToRgb565(252, 128, 4));
    EXPECT_EQ(host[4], rgbToRgb565(252, 128, 4));
    EXPECT_EQ(host[2], 0x1234);
    EXPECT_EQ(host[5], 0x1234);
    EXPECT_TRUE(paletteChangedFlag());
    EXPECT_EQ(paletteState().paletteDirtyFirst, kPaletteNoDirtyFirst);
    EXPECT_EQ(paletteState().paletteDirtyLast, -1);
    // Nothing dirty: nothing is sent.
    uploadPalette();
    // The second upload returns before sending anything, so this also relies on the flag having
    // been cleared when it was read above.
    EXPECT_FALSE(paletteChangedFlag());
    // A range beyond the palette is cut to its 256 entries.
    markPaletteDirty(-40, 900);
    uploadPalette();
    // Entry 0 was never set and is black, so the marker giving way to 0 proves that the widened
    // range was sent.
    EXPECT_EQ(host[0], 0);
    EXPECT_EQ(host[255], 0);
    // Entries outside 0-255 change nothing.
    setPalColor(256, 255, 255, 255);
    copyPalColor(-1, 3);
    // Both calls return before marking, so the range left empty by the upload stays empty.
    EXPECT_EQ(paletteState().paletteDirtyLast, -1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(PaletteTest, BadPalettesAndCycleNumbersAreFatal) {
  // Palette 0 claims 257 colours; palette 1's block runs past the room's palettes.
  const std::string tooMany =
      "chunk 1 tag=PALS hex=575241500000031F" "4F4646530000000C0C000000" "4150414C0000030B size=771\n";
  const std::string pastTheEnd =
      "chunk 1 tag=PALS hex=575241500000001C" "4F4646530000000C0C000000" "4150414C00000100\n";
  struct Case {
    const char* name;
    std::string lines;
    std::function<void()> body;
    const char* message;
  };
  // A missing palette and one that overruns its block give the same message, but by different
  // routes: the first leaves rgb null, while the second has its colour count checked before it is
  // refused.
  const Case cases[] = {
      {"palette index not in the room", PaletteZero(), [] { setPalette(1); }, "Invalid Palette 1\n"},
      {"room without palettes", "", [] { setPalette(0); }, "Invalid Palette 0\n"},
      {"fade to a missing palette", PaletteZero(), [] { startPaletteFade(4, 0, 256, 2); }, "Invalid Palette 4\n"},
      {"colours beyond 256", tooMany, [] { setPalette(0); }, "Too many colors (257) in Palette"},
      {"palette past its block", pastTheEnd, [] { setPalette(0); }, "Invalid Palette 0\n"},
      {"cycle above 16", "", [] { stopCycle(17); }, "Stop Cycle 17 Out Of Range"},
      {"cycle below 0", "", [] { stopCycle(-1); }, "Stop Cycle -1 Out Of Range"},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole loop, so each case needs its own reset to be free of the
    // previous job's state.
    resetWholeEngine();
    const EngineExit exit = Run(c.lines, c.body);
    EXPECT_TRUE(exit.fatal) << c.name;
    // The text is searched for rather than compared whole, so the reported message may carry more
    // around it.
    EXPECT_NE(exit.message.find(c.message), std::string::npos) << c.name << ": " << exit.message;
  }
}

// Entries 10-29 hold their own number as red before every case.
void numberEntries() {
  // Only red is numbered, which is enough to follow an entry because a rotation moves all three
  // components together.
  for (int i = 10; i <= 29; ++i) entry(i)[0] = static_cast<uint8_t>(i);
}

TEST_F(PaletteTest, CyclesRotateOncePerPassWhenTheirStepIsReached) {
  struct Case {
    const char* name;
    int delay;
    int ticks;        // variable 46; variable 19 is 1
    int passes;
    int rotations;
    int counter;      // what is left below the step
  };
  // The step is 0x4000 / delay, and each pass adds the larger of variables 46 and 19. With step 2
  // and 7 ticks the counter goes 7, 8, 7 and keeps 1, 0, 1, rotating once each time. In the last
  // case 0 ticks give way to variable 19's 1, so step 4 is reached on the fourth pass.
  const Case cases[] = {
      {"delay 0x4000 has step 1", 0x4000, 1, 3, 3, 0},
      {"step 2 rotates every second pass", 0x2000, 1, 4, 2, 0},
      {"far past the step still one rotation", 0x2000, 7, 3, 3, 1},
      {"delay above 0x4000 has step 0", 0x4001, 100, 3, 0, 0},
      {"delay 0 leaves the slot inactive", 0, 100, 3, 0, 0},
      {"minimum ticks per pass count when larger", 0x1000, 0, 4, 1, 0},
  };
  for (const Case& c : cases) {
    resetWholeEngine();
    const std::string line = "color-cycle room=1 slot=3 delay=" + std::to_string(c.delay) + " first=10 last=29\n";
    const EngineExit exit = Run(line, [&c] {
      const uint8_t* block = getGlob(kResRoom, 1);
      initCycles(findChunk(format::kTagCYCL, block));
      numberEntries();
      writeVariable(46, c.ticks);
      writeVariable(19, 1);
      for (int pass = 0; pass < c.passes; ++pass) cycleColors();
      // Forward: entry 10's colour moved up by one per rotation.
      EXPECT_EQ(entry(10 + c.rotations)[0], 10) << c.name;
      // Each forward rotation brings the last entry round to the first, so after three of them
      // entry 10 holds 27. With no rotation the formula would give 30, a number outside the range,
      // so the untouched 10 is expected instead.
      EXPECT_EQ(entry(10)[0], 30 - c.rotations == 30 ? 10 : 30 - c.rotations) << c.name;
      EXPECT_EQ(paletteState().cycles[3].cycleCounter, c.counter) << c.name;
    });
    ASSERT_FALSE(exit.fatal) << c.name << ": " << exit.message;
  }
}

TEST_F(PaletteTest, BackwardsCyclesMoveEntriesDownAndSlotsStopAlone) {
  const EngineExit exit = Run("color-cycle room=1 slot=1 delay=0x4000 first=10 last=29 backwards\n"
                              "color-cycle room=1 slot=16 delay=0x4000 first=40 last=42\n",
                              [] {
                                initCycles(findChunk(format::kTagCYCL, getGlob(kResRoom, 1)));
                                numberEntries();
                                // Entries 41 and 42 start at zero, so this one green value can be
                                // followed as slot 16 moves it.
                                entry(40)[1] = 40;
                                writeVariable(46, 1);
                                cycleColors();
                                EXPECT_EQ(entry(10)[0], 11);
                                EXPECT_EQ(entry(28)[0], 29);
                                EXPECT_EQ(entry(29)[0], 10);  // the old first entry becomes the last
                                EXPECT_EQ(entry(41)[1], 40);  // slot 16 runs forward
                                // The two cycled ranges merge into one span, which also takes in
                                // the untouched entries 30-39.
                                EXPECT_EQ(paletteState().paletteDirtyFirst, 10);
                                EXPECT_EQ(paletteState().paletteDirtyLast, 42);
                                stopCycle(1);
                                cycleColors();
                                EXPECT_EQ(entry(10)[0], 11);
                                // Stopping slot 1 leaves slot 16 running, so its marked colour
                                // moves on from 41 to 42.
                                EXPECT_EQ(entry(42)[1], 40);
                                stopCycle(0);
                                cycleColors();
                                // Had slot 16 kept running, a third rotation would have wrapped
                                // this colour from 42 back to 40.
                                EXPECT_EQ(entry(42)[1], 40);
                              });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(PaletteTest, CycleRecordsEndAtAnOutOfRangeSlotOrTheBlockEnd) {
  const EngineExit exit = Run("", [] {
    // slot 2 (step 0x4000 / 0x100 = 64), slot 17 ends the list before slot 4.
    std::vector<uint8_t> cycl = {'C', 'Y', 'C', 'L', 0, 0, 0, 35,
                                 2,   0,   0,   1,   0, 0, 4, 5, 9,
                                 17,  0,   0,   0,   1, 0, 0, 1, 2,
                                 4,   0,   0,   0,   1, 0, 0, 1, 2};
    // Slot 7 has no record in the list, so its step can become 0 only through the clearing done
    // before the records are read.
    paletteState().cycles[7].cycleStep = 5;
    initCycles(cycl.data());
    const ColorCycle& two = paletteState().cycles[2];
    EXPECT_EQ(two.cycleStep, 64);
    EXPECT_EQ(two.cycleFlags, format::kCycleBackwards);
    EXPECT_EQ(two.cycleStart, 5);
    EXPECT_EQ(two.cycleEnd, 9);
    EXPECT_EQ(paletteState().cycles[4].cycleStep, 0);
    EXPECT_EQ(paletteState().cycles[7].cycleStep, 0);  // cleared by every start
    // A record cut off by the block's end is not read.
    cycl = {'C', 'Y', 'C', 'L', 0, 0, 0, 13, 3, 0, 0, 0, 1};
    // The size of 13 leaves 5 bytes after the 8-byte header, fewer than the 9 a record needs, so
    // reading stops before the delay and the later fields.
    initCycles(cycl.data());
    EXPECT_EQ(paletteState().cycles[3].cycleStep, 0);
    initCycles(nullptr);
    EXPECT_EQ(paletteState().cycles[2].cycleStep, 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(PaletteTest, IntensityScalesEachChannelAndTwoFiftyFiveCopiesIt) {
  const EngineExit exit = Run("palette room=1 index=0 colors=000000,c86428,fcfcfc\n", [] {
    setPalette(0);
    // Red copied (200 / 4), green scaled by 128 / 4 / 255, blue off.
    setPaletteIntensity(1, 1, 255, 128, 0);
    // The room's entry 1 is (200, 100, 40). Green becomes 100 x 32 / 255 = 12, because the scale
    // is divided by four before multiplying.
    EXPECT_EQ(entryValues(1), (std::vector<int>{50, 12, 0}));
    EXPECT_EQ(entryValues(2), (std::vector<int>{63, 63, 63}));
    // Bright light is capped; entries past the palette's colours are left alone.
    std::fill(entry(3), entry(3) + 3, 7);
    // Scaling starts from the room's stored colours, not from the dimmed ones, so blue recovers
    // from 0 to 39. Red works out at 200 x 250 / 255 = 196 and is capped at 63.
    setPaletteIntensity(0, 255, 1000, 1000, 1000);
    EXPECT_EQ(entryValues(1), (std::vector<int>{63, 63, 39}));  // 40 x (1000 / 4) / 255
    EXPECT_EQ(entryValues(3), (std::vector<int>{7, 7, 7}));
    // The dirty range follows the requested end, although the loop stopped at the room's third
    // colour.
    EXPECT_EQ(paletteState().paletteDirtyLast, 255);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(PaletteTest, IntensityReachesTheNewLayerEvenWithoutARoomPalette) {
  // The ring has to exist before the job posts into it.
  ClassicMessageRing::CreateAll();
  const EngineExit exit = Run("", [] {
    std::fill(entry(2), entry(2) + 3, 7);
    setPaletteIntensity(2, 9, 10, 20, 30);
    EXPECT_EQ(entryValues(2), (std::vector<int>{7, 7, 7}));
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  ClassicMessageRing::Publish();
  std::vector<int> posted;
  ClassicMessageRing::Drain(
      [](int type, const uint8_t* payload, void* context) {
        // Other message types may share the ring, so they are passed over. The vector arrives
        // through the context pointer because the callback captures nothing.
        if (type != kMsgPaletteIntensity) return;
        for (int i = 0; i < 5; ++i) {
          static_cast<std::vector<int>*>(context)->push_back(static_cast<int>(qon::LoadLE32(payload + 4 * i)));
        }
      },
      &posted);
  ClassicMessageRing::DestroyAll();
  EXPECT_EQ(posted, (std::vector<int>{2, 9, 10, 20, 30}));
}

TEST_F(PaletteTest, RemapPicksTheNearestEntryInRangeAndTheFirstOnTies) {
  const EngineExit exit = Run("palette room=1 index=0 colors=000000,fcfcfc,808080,404040\n", [] {
    setPalette(0);
    // The table is an array inside the palette state, so this pointer sees the result of both
    // builds.
    const uint8_t* remap = paletteRemapTable();
    // In 6-bit terms the room's greys are 0, 63, 32 and 16. Scaling here divides by 256, so 128 is
    // exactly half light.
    buildRemapTable(0, 3, 128, 128, 128);
    EXPECT_EQ(remap[0], 0);
    EXPECT_EQ(remap[1], 2);   // 63 at half light is 31: nearest 32
    EXPECT_EQ(remap[2], 3);   // 16
    EXPECT_EQ(remap[3], 0);   // 8 lies 24 from both 0 and 16: the first wins
    EXPECT_EQ(remap[200], 200);  // no such colour in the room palette
    // A scale of 256 leaves colours unchanged in this function, so only the narrower range affects
    // the result.
    buildRemapTable(1, 3, 256, 256, 256);
    EXPECT_EQ(remap[0], 3);   // black is out of range: the darkest in range
    EXPECT_EQ(remap[1], 1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

// Palette 1 has 4 colours, so entries from 4 up have no target and stay put.
const char kFadePalettes[] =
    "palette room=1 index=0 colors=000000,000000,fcfcfc,808080\n"
    "palette room=1 index=1 colors=fcfcfc,404040,000000,808080\n";

TEST_F(PaletteTest, OneStepFadeArrivesAndFreesItsBuffersAtOnce) {
  const EngineExit exit = Run(kFadePalettes, [] {
    setPalette(0);
    // Entry 9 lies beyond the target palette's four colours but inside the fade range, so it takes
    // part with an increment of zero.
    std::fill(entry(9), entry(9) + 3, 20);
    startPaletteFade(1, 0, 256, 1);
    EXPECT_TRUE(isGlobLoaded(kResTemp, kFadeCurrentTemp));
    EXPECT_TRUE(isGlobLoaded(kResTemp, kFadeIncrementTemp));
    paletteFadeStep();
    // Increments are rounded down: 63 x 65535 / 256 gives 16127, just under 63 x 256 = 16128, and
    // the high byte is 62.
    EXPECT_EQ(entryValues(0), (std::vector<int>{62, 62, 62}));  // within one of 63
    EXPECT_EQ(entryValues(1), (std::vector<int>{15, 15, 15}));  // within one of 16
    EXPECT_EQ(entryValues(2), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(entryValues(3), (std::vector<int>{32, 32, 32}));
    EXPECT_EQ(entryValues(9), (std::vector<int>{20, 20, 20}));
    EXPECT_EQ(paletteState().fadeStepsLeft, 0);
    EXPECT_FALSE(isGlobLoaded(kResTemp, kFadeCurrentTemp));
    EXPECT_FALSE(isGlobLoaded(kResTemp, kFadeIncrementTemp));
    // A fade of no steps would divide by zero: it takes one pass instead.
    setPalette(0);
    startPaletteFade(1, 0, 4, 0);
    paletteFadeStep();
    EXPECT_EQ(entryValues(0), (std::vector<int>{62, 62, 62}));
    EXPECT_FALSE(isGlobLoaded(kResTemp, kFadeCurrentTemp));
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(PaletteTest, FadeMovesOnlyItsRangeAndFollowsTheCycles) {
  const EngineExit exit = Run(std::string(kFadePalettes) + "color-cycle room=1 slot=1 delay=0x4000 first=0 last=1\n",
                              [] {
                                setPalette(0);
                                startPaletteFade(1, 0, 2, 4);  // entries 0 and 1
                                paletteFadeStep();
                                paletteFadeStep();
                                // With four steps the increment is 63 x 16383 / 256 = 4031, so two
                                // passes reach 8062, whose high byte is 31.
                                EXPECT_EQ(entry(0)[0], 31);  // half way to 63
                                EXPECT_EQ(entry(1)[0], 7);   // half way to 16
                                EXPECT_EQ(entry(2)[0], 63);  // outside the range
                                // Rotating mid-fade carries each entry's fade with it.
                                initCycles(findChunk(format::kTagCYCL, getGlob(kResRoom, 1)));
                                writeVariable(46, 1);
                                // Steps are still left, so both fade buffers rotate together with
                                // the palette. Without that, the next fade step would write the
                                // old, unrotated values over the swapped colours.
                                cycleColors();
                                initCycles(nullptr);
                                paletteFadeStep();
                                paletteFadeStep();
                                // The entries have traded places, so entry 0 ends near 16 and
                                // entry 1 near 63.
                                EXPECT_EQ(entry(0)[0], 15);
                                EXPECT_EQ(entry(1)[0], 62);
                                EXPECT_FALSE(isGlobLoaded(kResTemp, kFadeCurrentTemp));
                                // Stopping early keeps the colours and the buffers.
                                startPaletteFade(0, 0, 4, 8);
                                paletteFadeStep();
                                // Only the step count is cleared, which makes the next
                                // paletteFadeStep return before it touches the palette or frees
                                // anything.
                                stopPaletteFade();
                                const int red = entry(0)[0];
                                paletteFadeStep();
                                // Entry 0 stays at 13 after one of eight steps from 15 towards 0;
                                // another step would have taken it to 11.
                                EXPECT_EQ(entry(0)[0], red);
                                EXPECT_TRUE(isGlobLoaded(kResTemp, kFadeCurrentTemp));
                              });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

}  // namespace
}  // namespace vrask

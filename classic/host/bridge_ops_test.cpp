/*
 * Drives the bridge against a running engine built from a small script and resource text. Each
 * test starts its own engine, lets two frames pass so that the start script can set up variables
 * and load room 1, and then works inside OnEngine or posts a command with Command. Results are
 * read back from variables: the input script writes down its arguments and counts its runs, so a
 * test can tell a click that was refused from one that repeated the same arguments. The palette
 * tests compare the bridge's ratios with hand-made colours and with the frame snapshot.
 */
#include "classic/host/bridge_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "classic/engine/script_arrays.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/palette.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;
namespace r = verb_record;

// The input script records (kind, id, button) in v100-v102 and counts its
// runs in v103; the refresh script (v34 = 3) counts its runs in v104. Room 1
// has a palette and two objects; v148 names an inventory-scroll array.
const char kScripts[] = R"(
script 1 room=1
  push 1
  set v19
  push 2
  set v32
  push 3
  set v34
  cursor 144
  cursor 146
  push 1
  load_room
  end_script
end
script 2 room=1
  push l0
  set v100
  push l1
  set v101
  push l2
  set v102
  inc v103
  end_script
end
script 3 room=1
  inc v104
  end_script
end
)";

// Object 60 has a place in room 1 while 61 has none, which gives the tests one object inside the
// room and one outside. The inventory limit of 20 sets how many scroll positions the search tries,
// and colours 0 to 3 are the ones the ratio test works with.
const char kSource[] = R"(maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20
maxs rooms=10 scripts=20 sounds=4 charsets=4 costumes=4 objects=100
room 1 name=first disk=1 width=320 height=144
palette room=1 index=0 colors=000000,fcfcfc,808080,000000
charset 1 room=1 size=300
object 60 owner=15 state=1
object 61 owner=15 state=1
room-object 60 room=1 x=16 y=24 width=16 height=8 name="key"
)";

// Only the shell service is installed. It is a member, so tests can read its counters, and
// TearDown removes the pointer before the member is destroyed.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { SetClassicHostServices({&shell_, nullptr, nullptr}); }
  void TearDown() override { SetClassicHostServices({}); }
  // The last recorded call as "kind,id,button". It keeps its old value when no click arrives, so a
  // refused click has to be checked through the run count in v103.
  static std::string InputCall() {
    return std::to_string(readVariable(100)) + "," + std::to_string(readVariable(101)) + "," +
           std::to_string(readVariable(102));
  }
  HeadlessClassicShell shell_;
};

TEST_F(BridgeTest, ClickingAnObjectSetsTheSentenceObjectAndItsCentre) {
  RunningEngine engine(classic_asm::BuildScriptData(kScripts, kSource));
  ASSERT_TRUE(engine.started());
  engine.Frames(2);
  ASSERT_TRUE(engine.OnEngine([] {
    clickObject(60);
    EXPECT_EQ(InputCall(), "2,0,1");
    EXPECT_EQ(readVariable(140), 60);
    EXPECT_EQ(readVariable(44), (2 + 1) * 8) << "x 16 + width 16 / 2, in 8-pixel units, times 8";
    EXPECT_EQ(readVariable(45), (3 + 0) * 8);
    // Marker values that no object centre here produces; they show whether the next click writes
    // the mouse variables.
    writeVariable(44, -5);
    writeVariable(45, -6);
    clickObject(61);  // not in the room
    EXPECT_EQ(InputCall(), "2,0,1");
    EXPECT_EQ(readVariable(140), 61);
    EXPECT_EQ(readVariable(44), -5) << "an object outside the room leaves the mouse variables";
    EXPECT_EQ(readVariable(45), -6);
    // Input is switched off and the same kind of click is made again, so only the count can show
    // that the script did not run.
    const int runs = readVariable(103);
    scriptState().inputCounter = 0;
    clickObject(60);
    EXPECT_EQ(readVariable(103), runs) << "no click while input is off";
  }));
}

TEST_F(BridgeTest, VerbClicksNeedALiveSlotAndInput) {
  RunningEngine engine(classic_asm::BuildScriptData(kScripts, kSource));
  ASSERT_TRUE(engine.started());
  engine.Frames(2);
  ASSERT_TRUE(engine.OnEngine([] {
    const int slot = newVerbSlot(11);
    setVerbOn(slot, true);
    // The slot spans x 100 to 140 and y 150 to 160, so its centre is 120, 155.
    setVerbProperty(slot, 128, 100, 150);
    setVerbField(slot, r::kRight, 140);
    setVerbField(slot, r::kBottom, 160);
    clickVerb11();
    EXPECT_EQ(InputCall(), "1,11,1");
    EXPECT_EQ(readVariable(44), 120);
    EXPECT_EQ(readVariable(45), 155);
    const struct {
      const char* what;
      int inputCounter;
      int cursorCounter;
      int saveId;
      bool clicks;
    } cases[] = {
        {"input and cursor on", 1, 1, 0, true},
        {"input off", 0, 1, 0, false},
        {"cursor off", 1, 0, 0, false},  // verb 11 only while the cursor shows
        {"parked", 1, 1, 3, false},
    };
    // Each case sets all three conditions again, so no case depends on the one before it. The
    // first shows that the slot can still be clicked, so the refusals that follow come from the
    // one value changed.
    for (const auto& c : cases) {
      scriptState().inputCounter = c.inputCounter;
      scriptState().cursorCounter = c.cursorCounter;
      setVerbField(slot, r::kSaveId, c.saveId);
      const int runs = readVariable(103);
      clickVerb11();
      EXPECT_EQ(readVariable(103) != runs, c.clicks) << c.what;
    }
  }));
}

// The commands that point at or click a verb slot, an inventory picture or a
// scroll arrow, as the presentation posts them through the command ring.
TEST_F(BridgeTest, CommandsPointAtAndClickVerbsInventoryPicturesAndArrows) {
  RunningEngine engine(classic_asm::BuildScriptData(kScripts, kSource));
  ASSERT_TRUE(engine.started());
  engine.Frames(2);
  int up = 0, down = 0, picture = 0;
  ASSERT_TRUE(engine.OnEngine([&] {
    // Each verb is 20 wide and 10 high, so its centre is x + 10, y + 5: the arrow made at 70, 152
    // is pointed at as 80, 157.
    auto make = [](int id, int x, int y, int saveId) {
      const int slot = newVerbSlot(id);
      setVerbOn(slot, true);
      setVerbProperty(slot, 128, x, y);
      setVerbField(slot, r::kRight, x + 20);
      setVerbField(slot, r::kBottom, y + 10);
      setVerbField(slot, r::kSaveId, saveId);
      return slot;
    };
    // Two decoys at the heights of the real arrows: 106 lies just outside the accepted ids, and
    // 103 is an accepted id whose slot is parked. The search must pass over both.
    make(106, 10, 152, 0);  // not an arrow id
    make(103, 40, 176, 3);  // a parked arrow
    up = make(104, 70, 152, 0);
    down = make(105, 100, 176, 0);
    picture = make(140, 200, 160, 0);
    setVerbField(picture, r::kKind, kVerbPicture);
    setVerbField(picture, r::kImageObject, 61);
    // The inventory search writes its scroll position only when variable 148 names an array, and
    // takes the row from variable 1.
    defineVariableArray(148, 5, 0, 12);
    writeVariable(1, 1);
  }));
  ASSERT_EQ(findArrowVerb(1), up);
  ASSERT_EQ(findArrowVerb(2), down);
  EXPECT_EQ(findArrowVerb(3), 0);

  struct Case {
    const char* what;
    int code;
    int value;
    int mouseX, mouseY;  // -1: the mouse stays
    const char* input;   // the input script's call, "" when it did not run
  };
  // Pointing moves the mouse and runs no input script; clicking a slot runs the script and leaves
  // the mouse alone; clicking an arrow does both. The 7 in the low bits of one inventory code must
  // make no difference, and object 60, which no picture shows, must produce no click.
  const Case cases[] = {
      {"point at the up arrow", kCmdMoveMouseToArrow, 1, 80, 157, ""},
      {"click the down arrow", kCmdClickArrow, 2, 110, 181, "1,105,1"},
      {"no arrow of type 3", kCmdClickArrow, 3, -1, -1, ""},
      {"click a verb slot", kCmdClickVerbSlot, up, -1, -1, "1,104,1"},
      {"point at an inventory picture", kCmdMoveMouseToInventoryItem, 61 << 16, 210, 165, ""},
      {"click an inventory picture", kCmdClickInventoryItem, (61 << 16) | 7, -1, -1, "1,140,1"},
      {"an object nobody carries", kCmdClickInventoryItem, 60 << 16, -1, -1, ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(engine.OnEngine([] {
      // A known start for every case: a mouse still at x 1 was not moved, and a zero in v100
      // cannot be taken for the input of the case before.
      hostSetMousePos(1, 2);
      writeVariable(100, 0);
    }));
    const int runs = readVariable(103);
    ASSERT_TRUE(engine.Command(c.code, c.value)) << c.what;
    ASSERT_TRUE(engine.OnEngine([&] {
      if (c.mouseX >= 0) {
        EXPECT_EQ(vraskState().host.mouseX, c.mouseX) << c.what;
        EXPECT_EQ(vraskState().host.mouseY, c.mouseY) << c.what;
      } else {
        EXPECT_EQ(vraskState().host.mouseX, 1) << c.what;
      }
      const std::string input = c.input;
      // The run count decides whether a click happened at all; the arguments are compared only
      // when one was expected.
      EXPECT_EQ(readVariable(103) != runs, !input.empty()) << c.what;
      if (!input.empty()) {
        EXPECT_EQ(InputCall(), input) << c.what;
      }
    }));
  }
}

TEST_F(BridgeTest, TheInventorySearchScrollsEveryOtherPositionAndGivesUp) {
  RunningEngine engine(classic_asm::BuildScriptData(kScripts, kSource));
  ASSERT_TRUE(engine.started());
  engine.Frames(2);
  ASSERT_TRUE(engine.OnEngine([&] {
    defineVariableArray(148, 5, 0, 12);
    writeVariable(1, 1);
    writeVariable(104, 0);
    // Taken as a difference, because the shell may have counted clears before the search began.
    const int clears = shell_.objectMapClears;
    EXPECT_EQ(findInventoryVerbSlot(61 << 16), -1);
    EXPECT_EQ(readVariable(104), 3) << "inventory 20: positions 0, 2 and 4 (below 20 / 3)";
    EXPECT_EQ(shell_.objectMapClears - clears, 3);
    EXPECT_EQ(readArray(148, 0, 1), 4) << "left at the last position tried";
    // With a matching picture present the same search succeeds at once; the 5 in the low bits is
    // ignored.
    const int slot = newVerbSlot(140);
    setVerbOn(slot, true);
    setVerbField(slot, r::kKind, kVerbPicture);
    setVerbField(slot, r::kImageObject, 61);
    EXPECT_EQ(findInventoryVerbSlot((61 << 16) | 5), slot);
  }));
}

TEST_F(BridgeTest, PaletteRatiosCompareWithTheRoomsOwnColours) {
  RunningEngine engine(classic_asm::BuildScriptData(kScripts, kSource));
  ASSERT_TRUE(engine.started());
  engine.Frames(2);
  ASSERT_TRUE(engine.OnEngine([] {
    setPalette(0);
    // The arguments are 8-bit channel values, and 64, 128 and 32 divided by 4 give the three 6-bit
    // numbers.
    setPalColor(2, 64, 128, 32);  // the room's 0x80 (32 as 6 bits) becomes 16, 32, 8
    float red = -1, green = -1, blue = -1;
    bool allMax = true;
    ASSERT_TRUE(paletteRatio(0, 0, &red, &green, &blue, &allMax));
    EXPECT_EQ(red, 0.0f) << "black in the room: 0, not a division by zero";
    EXPECT_EQ(blue, 0.0f);
    EXPECT_FALSE(allMax);
    // The room's 0xfc is 63 as 6 bits, the same as the current value, so the ratio is 1 and the
    // entry counts as full.
    ASSERT_TRUE(paletteRatio(1, 1, &red, &green, &blue, &allMax));
    EXPECT_FLOAT_EQ(red, 1.0f);
    EXPECT_TRUE(allMax);
    ASSERT_TRUE(paletteRatio(2, 2, &red, &green, &blue, &allMax));
    EXPECT_FLOAT_EQ(red, 0.5f);
    EXPECT_FLOAT_EQ(green, 1.0f);
    EXPECT_FLOAT_EQ(blue, 0.25f);
    // 79 / 95, about 0.83. A mean of the two single ratios would give 0.75, so this tells the two
    // ways of computing apart.
    ASSERT_TRUE(paletteRatio(1, 2, &red, &green, &blue, &allMax));
    EXPECT_FLOAT_EQ(red, (63.0f + 16.0f) / (63.0f + 32.0f)) << "sums over the range";
    EXPECT_FALSE(allMax);
  }));
}

// Room 1 with an own palette of all 256 colours, each a different mix (some
// channels 0, so that some ratios are the 0 of a black room colour).
std::string FullPaletteSource() {
  std::string colours;
  for (int i = 0; i < 256; ++i) {
    char hex[8];
    // The mask keeps multiples of 4, so the conversion to 6 bits loses nothing. Entry 63 has red
    // (63 * 4 + 4) & 0xFC = 0, one of the black channels. Six digits and the terminator take 7 of
    // the 8 bytes.
    std::snprintf(hex, sizeof(hex), "%02x%02x%02x", (i * 4 + 4) & 0xFC, (i * 36 + 8) & 0xFC, (255 - i) & 0xFC);
    colours += (i ? "," : "") + std::string(hex);
  }
  std::string source = kSource;
  const std::string line = "palette room=1 index=0 colors=000000,fcfcfc,808080,000000";
  // The line must match the text in kSource letter for letter: when it is not found, replace
  // throws out_of_range.
  source.replace(source.find(line), line.size(), "palette room=1 index=0 colors=" + colours);
  return source;
}

// The snapshot's ratios and flags, filled once a pass, agree with the bridge's
// ratio of the same entries: every entry on its own, the two ranges that
// count only when their channels agree, and the black and full-white flags.
TEST_F(BridgeTest, TheSnapshotsPaletteRatiosAgreeWithTheBridges) {
  RunningEngine engine(classic_asm::BuildScriptData(kScripts, FullPaletteSource()));
  ASSERT_TRUE(engine.started());
  engine.Frames(2);
  ASSERT_TRUE(engine.OnEngine([] {
    // The test writes straight into the live palette, with no call that announces a change, so the
    // snapshot has to notice new values by itself.
    uint8_t* current = paletteState().currentPalette;
    uint32_t seed = 12345;
    for (int i = 0; i < 768; ++i) {
      // A fixed seed and wrapping unsigned arithmetic give the same colours on every run; the
      // remainder by 64 keeps them within 6 bits.
      seed = seed * 1103515245u + 12345u;
      current[i] = static_cast<uint8_t>((seed >> 16) % 64);
    }
    // The expected value of a range: the red ratio when all three channels lie within 0.01 of each
    // other, otherwise 1, meaning that the range does not count.
    auto uniform = [](int first, int last) {
      float r = 0, g = 0, b = 0;
      paletteRatio(first, last, &r, &g, &b, nullptr);
      return std::fabs(r - g) < 0.01f && std::fabs(g - b) < 0.01f && std::fabs(r - b) < 0.01f ? r : 1.0f;
    };
    const auto fill = [] {
      ClassicFrameSnapshot::Fill();
      return &ClassicFrameSnapshot::Latest();
    };
    const ClassicFrameSnapshot* snap = fill();
    for (int i = 0; i < 256; ++i) {
      // The two sides start from different values, so a function that writes nothing cannot pass
      // as equal.
      float r = -1, g = -1, b = -1, sr = -2, sg = -2, sb = -2;
      ASSERT_TRUE(paletteRatio(i, i, &r, &g, &b, nullptr));
      snap->PaletteRatio(i, &sr, &sg, &sb);
      EXPECT_FLOAT_EQ(sr, r) << i;
      EXPECT_FLOAT_EQ(sg, g) << i;
      EXPECT_FLOAT_EQ(sb, b) << i;
    }
    EXPECT_FLOAT_EQ(snap->rangeRatioC0, uniform(0xC0, 0xCF));
    EXPECT_FLOAT_EQ(snap->rangeRatioD0, uniform(0xD0, 0xFF));
    // A sum of 0 stands for three cleared flags.
    EXPECT_EQ(snap->allBlack + snap->midBlack + snap->midMax, 0);
    // The next fill, into the other buffer, finds the palette unchanged.
    const ClassicFrameSnapshot* again = fill();
    // The fills must alternate between two buffers; otherwise the loop below would compare a
    // snapshot with itself.
    ASSERT_NE(again, snap);
    for (int i = 0; i < 256; ++i) {
      float r = -1, g = -1, b = -1, sr = -2, sg = -2, sb = -2;
      snap->PaletteRatio(i, &r, &g, &b);
      again->PaletteRatio(i, &sr, &sg, &sb);
      EXPECT_EQ(sr, r) << i;
      EXPECT_EQ(sg, g) << i;
      EXPECT_EQ(sb, b) << i;
    }
    EXPECT_EQ(again->rangeRatioC0, snap->rangeRatioC0);
    EXPECT_EQ(again->rangeRatioD0, snap->rangeRatioD0);
    // One component changes: its entry's ratio follows at once.
    current[3 * 40 + 1] = static_cast<uint8_t>((current[3 * 40 + 1] + 1) % 64);
    snap = fill();
    float r40 = -1, g40 = -1, b40 = -1, s40 = -2;
    paletteRatio(40, 40, &r40, &g40, &b40, nullptr);
    // Only green was changed, so s40 is the value under test; r40 and b40 merely take the other
    // two channels.
    snap->PaletteRatio(40, &r40, &s40, &b40);
    EXPECT_FLOAT_EQ(s40, g40);

    // Entries 16 to 255 go black while 0 to 15 stay as they were, so the black flags are expected
    // without the first 16 entries.
    for (int i = 3 * 16; i < 768; ++i) current[i] = 0;
    snap = fill();
    EXPECT_EQ(snap->rangeRatioC0, 0.0f) << "black in every channel is uniform";
    EXPECT_EQ(snap->rangeRatioD0, 0.0f);
    EXPECT_EQ(snap->allBlack, 1);
    EXPECT_EQ(snap->midBlack, 1);
    EXPECT_EQ(snap->midMax, 0);

    for (int i = 3 * 16; i < 3 * 192; ++i) current[i] = 63;
    // Red of entry 200 lies above the middle range, so it keeps the whole palette from being black
    // without disturbing midMax.
    current[3 * 200] = 1;
    snap = fill();
    EXPECT_EQ(snap->allBlack, 0);
    EXPECT_EQ(snap->midBlack, 0);
    EXPECT_EQ(snap->midMax, 1);
    bool allMax = false;
    float r = 0, g = 0, b = 0;
    // The bridge's allMax over entries 16 to 191 must agree with the snapshot's midMax.
    paletteRatio(16, 191, &r, &g, &b, &allMax);
    EXPECT_TRUE(allMax);
    // Blue of entry 191 is the last component of the middle range, so this also checks that its
    // upper end is included.
    current[3 * 191 + 2] = 62;
    snap = fill();
    EXPECT_EQ(snap->midMax, 0) << "one channel short of full";
  }));
}

TEST_F(BridgeTest, SubtitlesAndRedrawCommands) {
  RunningEngine engine(classic_asm::BuildScriptData(kScripts, kSource));
  ASSERT_TRUE(engine.started());
  engine.Frames(2);
  int subtitles = -1;
  bool displayText = false;
  // The value 5 checks that any non-zero argument is stored as 1. The callbacks copy engine state
  // into locals, and the checks follow once Command has returned.
  ASSERT_TRUE(engine.Command(kCmdSetSubtitles, 5, [&] {
    subtitles = readVariable(60);
    displayText = scriptState().displayText;
  }));
  EXPECT_EQ(subtitles, 1);
  EXPECT_TRUE(displayText);
  ASSERT_TRUE(engine.Command(kCmdSetSubtitles, 0, [&] { subtitles = readVariable(60); }));
  EXPECT_EQ(subtitles, 0);
  bool refresh = false;
  ASSERT_TRUE(engine.Command(kCmdRedrawVerbs, 0, [&] { refresh = scriptState().refreshRequest; }));
  EXPECT_TRUE(refresh);
}

}  // namespace
}  // namespace vrask

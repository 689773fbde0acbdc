// The fill as the running engine drives it: the dialog scan, the dialog
// choice command, the room-object list and its per-room order, the sentence
// line and the inventory's default verbs.

#include <gtest/gtest.h>

#include <string>

#include "classic/engine/input_ops.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/host/bridge_ops.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;

// Script 1 sets the game up, waits one pass (the test gives the print slots
// charset 1, which the verbs take when they are made) and starts script 4.
// Script 2, the input script, counts its runs in v93; the dialog arrows (109,
// 110) scroll the list (v90, 0-2) and a choice (120-127) is kept in v91.
// With v94 set it ignores every click; with v95 set the next down arrow also
// enters room 1 again (a room change in the middle of a fill's scan).
// Script 5 lays the eight choices out: six lines at y 110 + 14 x position.
// The arrows take the first verb slots: a dialog shows while the last verb
// on the screen starts at the left edge.
const char kDialogScripts[] = R"(
script 1 room=1
  push 1
  set v19
  push 2
  set v32
  cursor 144
  cursor 146
  push 1
  load_room
  break
  push 0
  push 4
  push 0
  start_script
  end_script
end
script 2 room=1
  inc v93
  push v94
  jnz done
  push l0
  push 1
  eq
  jz done
  push l1
  push 109
  eq
  jz notup
  dec v90
  jmp relayout
notup:
  push l1
  push 110
  eq
  jz notdown
  push v95
  jz scroll
  push 0
  set v95
  push 1
  load_room
scroll:
  inc v90
  jmp relayout
notdown:
  push l1
  set v91
  end_script
relayout:
  push 0
  push 5
  push 0
  start_script
done:
  end_script
end
script 4 room=1
  push 109
  verb 196
  verb 132
  verb 125 "Up"
  push 300
  push 110
  verb 128
  push 110
  verb 196
  verb 132
  verb 125 "Down"
  push 300
  push 180
  verb 128
  push 120
  verb 196
  verb 132
  verb 125 "First"
  push 121
  verb 196
  verb 132
  verb 125 "Second"
  push 122
  verb 196
  verb 132
  verb 125 "Third"
  push 123
  verb 196
  verb 132
  verb 125 "Fourth"
  push 124
  verb 196
  verb 132
  verb 125 "Fifth"
  push 125
  verb 196
  verb 132
  verb 125 "Sixth"
  push 126
  verb 196
  verb 132
  verb 125 "Seventh"
  push 127
  verb 196
  verb 132
  verb 125 "Eighth"
  push 0
  push 5
  push 0
  start_script
  end_script
end
script 5 room=1
  push 0
  set l0
loop:
  push l0
  push 120
  add
  verb 196
  push l0
  push v90
  sub
  set l1
  push l1
  push 0
  lt
  jnz hide
  push l1
  push 5
  gt
  jnz hide
  push 10
  push l1
  push 14
  mul
  push 110
  add
  verb 128
  verb 129
  verb 255
  jmp next
hide:
  verb 130
  verb 255
next:
  inc l0
  push l0
  push 8
  lt
  jnz loop
  push 109
  verb 196
  push v90
  jz upoff
  verb 129
  jmp updraw
upoff:
  verb 130
updraw:
  verb 255
  push 110
  verb 196
  push v90
  push 2
  lt
  jz downoff
  verb 129
  jmp downdraw
downoff:
  verb 130
downdraw:
  verb 255
  end_script
end
)";

class SnapshotFillTest : public ::testing::Test {
 protected:
  // Starts the game and lets it make its verbs in charset 1.
  static void Start(RunningEngine& engine) {
    ASSERT_TRUE(engine.started());
    engine.Frames(1);
    ASSERT_TRUE(engine.OnEngine([] {
      for (PrintSlot& slot : scriptState().printSlots) slot.defaults.charset = 1;
    }));
    engine.Frames(2);
  }
};

TEST_F(SnapshotFillTest, DialogScanListsEveryChoiceAndPutsTheListBack) {
  RunningEngine engine(classic_asm::BuildScriptData(kDialogScripts));
  Start(engine);
  // One line down from the top, as the player left it.
  ASSERT_TRUE(engine.OnEngine([] {
    writeVariable(90, 1);
    runScriptWithInput(5, 0, 0, 0, 0);
    writeVariable(93, 0);
  }));
  // The pass that follows ends in one fill; the next wait reads what it did.
  const ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
  int runs = 0, scroll = -1;
  ASSERT_TRUE(engine.OnEngine([&] {
    runs = readVariable(93);
    scroll = readVariable(90);
  }));
  EXPECT_EQ(runs, 4) << "up once to the top, down twice to the end, up once back";
  EXPECT_EQ(scroll, 1) << "the list stands where the player left it";
  const struct {
    const char* text;
    int y;
  } expected[] = {{"First", 110},  {"Second", 124}, {"Third", 138},   {"Fourth", 152},
                  {"Fifth", 166},  {"Sixth", 180},  {"Seventh", 1180}, {"Eighth", 2180}};
  ASSERT_EQ(s.DialogChoiceCount(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_STREQ(s.DialogChoice(i).text, expected[i].text) << i;
    EXPECT_EQ(s.DialogChoice(i).y, expected[i].y) << i;
    EXPECT_EQ(s.DialogChoice(i).sortKey, 10 + expected[i].y) << i;
  }
  EXPECT_NE(s.dialogUpSlot, 0);
  EXPECT_EQ(s.dialogDownSlot, 0) << "at the end of the list there is no down arrow";
  int count = 0;
  s.Verbs(&count);
  EXPECT_EQ(count, 0) << "while a dialog shows the verb list is empty";
}

TEST_F(SnapshotFillTest, AScanEndsWhenAPressChangesNothing) {
  RunningEngine engine(classic_asm::BuildScriptData(kDialogScripts));
  Start(engine);
  ASSERT_TRUE(engine.OnEngine([] {
    writeVariable(90, 1);
    runScriptWithInput(5, 0, 0, 0, 0);
    writeVariable(94, 1);
    writeVariable(93, 0);
  }));
  int runs = 0;
  ASSERT_TRUE(engine.OnEngine([&] { runs = readVariable(93); }));
  EXPECT_EQ(runs, 2) << "one press up and one down, each changing nothing, end the scan";
  EXPECT_EQ(ClassicFrameSnapshot::Latest().DialogChoiceCount(), 6) << "the page shown";
}

// In room 1 every pass ends in one fill, and revealing a room entered fills
// once more. The room change that the scan's down press makes would end in a
// fill of its own; inside a fill it does not.
TEST_F(SnapshotFillTest, ARoomChangeInsideTheScanStartsNoSecondFill) {
  RunningEngine engine(classic_asm::BuildScriptData(kDialogScripts));
  Start(engine);
  uint32_t fills = 0, passes = 0;
  ASSERT_TRUE(engine.OnEngine([&] {
    writeVariable(95, 1);
    fills = ClassicFrameSnapshot::Latest().sequence;
    passes = scriptState().passCount;
  }));
  engine.Frames(6);
  int scroll = -1;
  ASSERT_TRUE(engine.OnEngine([&] {
    fills = ClassicFrameSnapshot::Latest().sequence - fills;
    passes = scriptState().passCount - passes;
    scroll = readVariable(95) * 10 + readVariable(90);
  }));
  EXPECT_EQ(scroll, 0) << "the room change happened and the scan put the list back";
  EXPECT_GT(passes, 0u);
  EXPECT_EQ(fills, passes + 1) << "one fill a pass, and one more as the room entered is revealed";
  EXPECT_EQ(ClassicFrameSnapshot::Latest().DialogChoiceCount(), 8);
}

TEST_F(SnapshotFillTest, ChoosingALineOnTheSecondPageScrollsThereAndClicksIt) {
  RunningEngine engine(classic_asm::BuildScriptData(kDialogScripts));
  Start(engine);
  int chosen = 0, scroll = 0, runs = 0;
  ASSERT_TRUE(engine.OnEngine([&] {
    writeVariable(93, 0);
    selectDialogChoice(1152);
    chosen = readVariable(91);
    scroll = readVariable(90);
    runs = readVariable(93);
  }));
  EXPECT_EQ(scroll, 1) << "one press down from the top";
  EXPECT_EQ(chosen, 124) << "the line at y 152 of the second page";
  EXPECT_EQ(runs, 2) << "the down arrow, then the choice";
}

// Room 47: the table lists 484 after 477, so the fill (which walks the table
// from its end) meets 484 first; the remastered art wants 477 first. Object
// 30's parent (entry 3, object 31) must be in state 2 and is not.
const char kRoomSource[] = R"(maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20
maxs rooms=50 scripts=20 sounds=4 charsets=4 costumes=4 objects=500
room 1 name=first disk=1 width=320 height=144
room 47 name=vault disk=1 width=320 height=144
charset 1 room=1 size=300
object 477 owner=15 state=1
object 484 owner=15 state=1
object 31 owner=15 state=1
object 30 owner=15 state=1
object 60 owner=15 state=1
room-object 477 room=47 x=8 y=8 width=16 height=16 name="lamp"
room-object 484 room=47 x=40 y=8 width=16 height=16 name="shade"
room-object 31 room=47 x=80 y=8 width=16 height=16 name="box"
room-object 30 room=47 x=80 y=24 width=16 height=8 parent=3 flags=2 name="lid"
room-object 60 room=47 x=120 y=8 width=8 height=8 name="k@ey"
)";

TEST_F(SnapshotFillTest, RoomObjectsFollowTheParentChainAndThePresentationsOrder) {
  RunningEngine engine(classic_asm::BuildScriptData("script 1 room=1\n  push 47\n  load_room\n  end_script\nend\n",
                                                    kRoomSource));
  ASSERT_TRUE(engine.started());
  engine.Frames(3);
  const ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
  ASSERT_EQ(s.engineRoom, 47);
  std::string order;
  for (int i = 0; i < s.RoomObjectCount(); ++i) order += std::to_string(s.RoomObject(i).object) + " ";
  EXPECT_EQ(order, "60 30 31 477 484 ");
  const ClassicRoomObject* lid = s.FindRoomObject(30);
  ASSERT_NE(lid, nullptr);
  EXPECT_EQ(lid->visible, 0) << "its parent is in state 1, not the 2 it needs";
  EXPECT_EQ(s.FindRoomObject(31)->visible, 1);
  EXPECT_STREQ(s.FindRoomObject(60)->name, "key") << "character 64 is dropped";
  EXPECT_EQ(s.FindRoomObject(60)->x, 120);
  EXPECT_EQ(s.FindRoomObject(60)->state, 0) << "state 1 reads as 0";
}

// Room 47's own fixes: a visible 481 with a state hides 477, and the pairs
// (482, 485) and (477, 484) are listed in that order. The same objects in
// another room keep the table's reversed order.
struct Room47Case {
  int room;
  int state481;  // the object's state; 0 reads as -1, "no state"
  const char* order;
  bool lampVisible;
};

TEST_F(SnapshotFillTest, RoomFortySevenHidesTheLampAndOrdersItsPairs) {
  const Room47Case cases[] = {
      {47, 1, "482 485 481 484 477 ", false},
      {47, 0, "482 485 481 477 484 ", true},
      {12, 1, "485 482 481 484 477 ", true},
  };
  for (const Room47Case& c : cases) {
    std::string source =
        "maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20\n"
        "maxs rooms=50 scripts=20 sounds=4 charsets=4 costumes=4 objects=500\n"
        "room 1 name=first disk=1 width=320 height=144\n"
        "room " + std::to_string(c.room) + " name=vault disk=1 width=320 height=144\n"
        "charset 1 room=1 size=300\n";
    for (int object : {477, 484, 481, 482, 485}) {
      const int state = object == 481 ? c.state481 : 1;
      source += "object " + std::to_string(object) + " owner=15 state=" + std::to_string(state) + "\n";
    }
    for (int object : {477, 484, 481, 482, 485}) {
      source += "room-object " + std::to_string(object) + " room=" + std::to_string(c.room) + " x=" +
                std::to_string(8 + (object - 477) * 8) + " y=8 width=8 height=8 name=\"o\"\n";
    }
    const std::string script =
        "script 1 room=1\n  push " + std::to_string(c.room) + "\n  load_room\n  end_script\nend\n";
    RunningEngine engine(classic_asm::BuildScriptData(script.c_str(), source.c_str()));
    ASSERT_TRUE(engine.started()) << "room " << c.room;
    engine.Frames(3);
    const ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
    ASSERT_EQ(s.engineRoom, c.room);
    std::string order;
    for (int i = 0; i < s.RoomObjectCount(); ++i) order += std::to_string(s.RoomObject(i).object) + " ";
    EXPECT_EQ(order, c.order) << "room " << c.room << ", 481 in state " << c.state481;
    ASSERT_NE(s.FindRoomObject(477), nullptr);
    EXPECT_EQ(s.FindRoomObject(477)->visible != 0, c.lampVisible) << "room " << c.room << ", 481 in state " << c.state481;
  }
}

// The sentence line (verb 100) is captured when it is drawn: the verb named
// by v139, object A (v140) with the default verb its code answers, object B
// (v141) and the preposition (v142).
const char kSentenceScripts[] = R"(
script 1 room=1
  push 1
  set v19
  push 1
  load_room
  break
  push 3
  verb 196
  verb 132
  verb 125 "Use"
  push 5
  verb 196
  verb 132
  verb 125 "with"
  push 3
  set v139
  push 60
  set v140
  push 61
  set v141
  push 5
  set v142
  push 100
  verb 196
  verb 132
  verb 125 "Use key with door"
  push 10
  push 185
  verb 128
  push 3
  verb 126
  verb 129
  verb 255
  end_script
end
)";

const char kSentenceSource[] = R"(maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20
maxs rooms=10 scripts=20 sounds=4 charsets=4 costumes=4 objects=100
room 1 name=first disk=1 width=320 height=144
charset 1 room=1 size=300
object 60 owner=15 state=1
object 61 owner=15 state=1
room-object 60 room=1 x=8 y=8 width=8 height=8 name="key" verb=91:000742BA66
room-object 61 room=1 x=40 y=8 width=8 height=8 name="door"
)";

TEST_F(SnapshotFillTest, TheSentenceLineIsCapturedWhenDrawnAndLocalisedIntoALine) {
  RunningEngine engine(classic_asm::BuildScriptData(kSentenceScripts, kSentenceSource));
  Start(engine);
  const ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
  EXPECT_STREQ(s.sentenceText, "Use key with door");
  EXPECT_EQ(s.sentenceState, 3) << "drawn in colour 3";
  EXPECT_EQ(s.sentence.verb, 3);
  EXPECT_STREQ(s.sentence.verbName, "Use");
  EXPECT_EQ(s.sentence.objectA, 60);
  EXPECT_EQ(s.sentence.objectADefaultVerb, 7) << "the key's verb-91 code answers 7";
  EXPECT_STREQ(s.sentence.objectAName, "key");
  EXPECT_EQ(s.sentence.objectBDefaultVerb, 61) << "the door has no default verb: itself";
  EXPECT_STREQ(s.sentence.prepositionText, "with");
  EXPECT_EQ(s.sentenceLineValid, 1);
  EXPECT_STREQ(s.sentenceLine, "Use  Key  with Door ");
  ASSERT_TRUE(engine.Command(kCmdClearSentence, 0));
  engine.Frames(1);
  EXPECT_STREQ(ClassicFrameSnapshot::Latest().sentenceText, "");
}

// Script texts reach the presentation through the message expander: a verb
// label, the sentence line and a dialog line revealed by scrolling name actor
// 2 ("Zed", its number in v150) through the name escape.
constexpr char kNameEscape[] = "\\xFF\\x06\\x96\\x00";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string WithNamedActor(const std::string& scripts) {
  return Replaced(scripts, "script 1 room=1\n",
                  "script 1 room=1\n  push 12\n  set v8\n  push 2\n  actor 197\n  actor 88 \"Zed\"\n  push 2\n  set v150\n");
}

TEST_F(SnapshotFillTest, VerbLabelsTheSentenceAndDialogLinesAreExpanded) {
  const std::string escape = kNameEscape;
  {
    std::string scripts = Replaced(kSentenceScripts, "\"Use\"", "\"a" + escape + "b\"");
    scripts = Replaced(scripts, "\"Use key with door\"", "\"Use " + escape + "@\"");
    RunningEngine engine(classic_asm::BuildScriptData(WithNamedActor(scripts), kSentenceSource));
    Start(engine);
    const ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
    EXPECT_STREQ(s.sentence.verbName, "aZedb");
    EXPECT_STREQ(s.sentenceText, "Use Zed") << "the name in place of its escape, '@' dropped";
  }
  {
    const std::string scripts = Replaced(kDialogScripts, "\"Eighth\"", "\"a" + escape + "b\"");
    RunningEngine engine(classic_asm::BuildScriptData(WithNamedActor(scripts)));
    Start(engine);
    const ClassicFrameSnapshot& s = ClassicFrameSnapshot::Latest();
    ASSERT_EQ(s.DialogChoiceCount(), 8);
    EXPECT_STREQ(s.DialogChoice(7).text, "aZedb") << "a line revealed by scrolling";
  }
}

}  // namespace
}  // namespace vrask

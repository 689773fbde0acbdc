#include "zindle/verbs.h"

#include <gtest/gtest.h>

#include <string>

#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "tools/zindle/zindle_test_data.h"
#include "zindle/input.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;
using zindle_test::BuildGame;
using zindle_test::RunningZindle;

// Runs fn on the one-room game, reset without scripts.
bool runOnOneRoom(const std::function<void()>& fn) {
  return zindle_test::RunOnData(BuildGame(zindle_test::kOneRoomSource, zindle_test::kSaveScripts), [&] {
    zindle_test::PrepareWithoutScripts();
    fn();
  });
}

void defineVerb(int id, int x, int y, int slot, char key, const std::string& name) {
  zindle::ZindleDefineVerb(id, x, y, slot, key, reinterpret_cast<const uint8_t*>(name.data()), static_cast<int>(name.size()));
}

std::string cellText(int line, int from, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out.push_back(static_cast<char>(zs().text.cells[40 * line + from + i]));
  return out;
}

TEST(ZindleVerbs, TheHitTestFindsTheSlotUnderThePointerWithEndsExclusive) {
  ASSERT_TRUE(runOnOneRoom([] {
    defineVerb(7, 2, 19, 0, 'q', "Open");  // columns 2 to 5 of text row 19
    struct Case {
      int column, row;  // mouse column (x / 2) and row
      int slot;
    };
    const Case cases[] = {
        {8, 144, 0},     // column 2, row 144 / 8 + 1 = 19
        {23, 151, 0},    // column 5: the name's last letter answers
        {24, 144, 28},   // column 6: past the name
        {7, 144, 28},    // column 1: before it
        {8, 152, 28},    // row 20
        {0, 8, 20},      // the room area
        {159, 135, 20},  // its last cell, row 17
        {0, 136, 21},    // the sentence line, row 18
        {80, 168, 23},   // arrow up: column 20 of row 22
        {71, 168, 22},   // inventory item 1: column 17
        {159, 176, 27},  // inventory item 4
        {80, 183, 26},   // arrow down
    };
    for (const Case& c : cases) {
      zs().input.column = static_cast<uint8_t>(c.column);
      zs().input.row = static_cast<uint8_t>(c.row);
      EXPECT_EQ(zindle::ZindleHitTest(), c.slot) << "column " << c.column << " row " << c.row;
    }
    zindle::ZindleShowVerbs(7, true);
    zs().input.column = 8;
    zs().input.row = 144;
    EXPECT_EQ(zindle::ZindleHitTest(), 28) << "a hidden verb is never hit";
  }));
}

TEST(ZindleVerbs, ADefinedVerbShowsItsNameOnlyWhileVerbsAreActive) {
  ASSERT_TRUE(runOnOneRoom([] {
    zs().input.interfaceFlags = 0x80;
    defineVerb(7, 2, 19, 0, 'q', "Open@x");  // 64 ends the name
    EXPECT_EQ(cellText(1, 0, 10), "  Open    ");
    EXPECT_EQ(zs().text.colours[40 + 2], 2);
    zindle::ZindleDeleteVerb(0);
    EXPECT_EQ(cellText(1, 0, 10), "          ");
    EXPECT_EQ(zs().verbs[0].id, 0);
    EXPECT_EQ(zs().tables.strings[31], 0u) << "its name is freed";
    // Slots above 19 are the fixed areas: slot 21's name would be string entry 52, the view.
    const uint8_t kindBefore = zs().verbs[21].kind;
    defineVerb(9, 0, 20, 21, 'x', "Bad");
    EXPECT_EQ(zs().verbs[21].kind, kindBefore);
    EXPECT_TRUE(zindle_test::AnyDebugLineHas("only slots 0-19"));
  }));
}

TEST(ZindleVerbs, AClickOnASlotSetsTheVariablesOfItsKind) {
  ASSERT_TRUE(runOnOneRoom([] {
    zindle::ZindleState& s = zs();
    defineVerb(7, 2, 19, 0, 'q', "Open");
    struct Case {
      const char* what;
      uint8_t flags;
      int slot;
      int var32;
      int otherVar, otherValue;
    };
    const Case cases[] = {
        {"room area", 0x00, 20, 2, 0, 0},
        {"verb, verbs active", 0x80, 0, 1, 33, 7},
        {"verb, verbs inactive", 0x40, 0, 0, 33, 0},
        {"sentence line, verbs active", 0x80, 21, 5, 0, 0},
        {"sentence line, verbs inactive", 0x00, 21, 0, 0, 0},
        {"empty inventory item", 0x40, 22, 0, 35, 0},
    };
    for (const Case& c : cases) {
      s.scripts.vars[32] = 0;
      s.scripts.vars[33] = 0;
      s.scripts.vars[35] = 0;
      s.input.clickHandled = 0;
      s.input.interfaceFlags = c.flags;
      zindle::ZindleClickVerbSlot(c.slot);
      EXPECT_EQ(s.scripts.vars[32], c.var32) << c.what;
      if (c.otherVar) {
        EXPECT_EQ(s.scripts.vars[c.otherVar], c.otherValue) << c.what;
      }
      EXPECT_EQ(s.input.clickHandled, c.var32 != 0 ? 1 : 0) << c.what;
    }
  }));
}

// Gives the ego (actor 1) inventory copies of objects 100 to 100 + n - 1.
void giveItems(int n) {
  zindle::ZindleState& s = zs();
  s.scripts.vars[0] = 1;
  for (int i = 0; i < n; ++i) {
    s.tables.inventory[1 + i] = zindle::ZindleAllocOrPurge(24);
    s.tables.inventoryObject[1 + i] = static_cast<uint16_t>(100 + i);
    s.room.objectFlags[100 + i] = 1;
  }
}

TEST(ZindleVerbs, TheInventoryScrollStaysEvenAndNeverGoesBelowZero) {
  ASSERT_TRUE(runOnOneRoom([] {
    zindle::ZindleState& s = zs();
    s.input.interfaceFlags = 0x40;
    giveItems(7);
    struct Step {
      int slot;   // 23 up, 26 down
      int scroll;
    };
    const Step steps[] = {{23, 0}, {26, 2}, {26, 4}, {26, 4}, {23, 2}, {23, 0}, {23, 0}};
    for (const Step& st : steps) {
      zindle::ZindleClickVerbSlot(st.slot);
      EXPECT_EQ(s.inventoryScroll, st.scroll);
    }
    // Items after the scroll: item 1 is the third object the ego owns.
    zindle::ZindleClickVerbSlot(26);
    int slot = 0, object = 0;
    ASSERT_TRUE(zindle::ZindleFindInventoryItem(0, &slot, &object));
    EXPECT_EQ(object, 102);
    s.scripts.vars[32] = 0;
    zindle::ZindleClickVerbSlot(25);  // item 3
    EXPECT_EQ(s.scripts.vars[32], 3);
    EXPECT_EQ(s.scripts.vars[35], 104);
    // With fewer items the scroll comes back in range: four fit without one.
    for (int object = 104; object <= 106; ++object) s.room.objectFlags[object] = 2;
    zindle::ZindleRedrawInventory();
    EXPECT_EQ(s.inventoryScroll, 0);
  }));
}

TEST(ZindleVerbs, FollowingAnotherActorBringsTheInventoryScrollBackToTheTop) {
  // Script 1 follows actor v102 whenever v101 is set.
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  set v0, 1
  actor-room 1, 1
  actor-room 2, 1
  enter-room 1
  follow 1
loop:
  yield
  if-not-zero v101, @loop
  follow v102
  set v101, 0
  jump @loop
end
)"));
  z.Frames(2);
  zindle::ZindleState& s = zs();
  ASSERT_EQ(s.view.followed, 1);
  giveItems(7);
  s.input.interfaceFlags = 0x40;
  struct Step {
    int follow;
    int scroll;  // after the follow, from a scroll of 4
  };
  const Step steps[] = {{1, 4}, {2, 0}, {2, 4}, {1, 0}};
  for (const Step& st : steps) {
    s.inventoryScroll = 4;
    s.scripts.vars[102] = static_cast<uint16_t>(st.follow);
    s.scripts.vars[101] = 1;
    z.Frames(1);
    ASSERT_EQ(z.Var(101), 0);
    EXPECT_EQ(s.view.followed, st.follow);
    EXPECT_EQ(s.inventoryScroll, st.scroll) << "following actor " << st.follow;
  }
}

// Runs one frame's input step with this key posted (and the mouse at 0, 100).
void typeKey(int key) {
  vrask::hostPostKey(key);
  vrask::hostSetMousePos(0, 100);
  zindle::ZindleReadInput(false);
}

TEST(ZindleInput, KeysMapToScriptKeysVerbClicksAndTheOverride) {
  ASSERT_TRUE(runOnOneRoom([] {
    zindle::ZindleState& s = zs();
    defineVerb(7, 2, 19, 0, 'q', "Open");
    defineVerb(8, 8, 19, 3, 'r', "Take");
    s.input.interfaceFlags = 0x80;
    struct Case {
      int key;
      int var39;  // the key the scripts see, 0 for none
      int var33;  // the verb clicked, 0 for none
    };
    const Case cases[] = {
        {'q', 0, 7},      // slot 0 holds a verb
        {'r', 0, 8},      // slot 3
        {'w', 'w', 0},    // slot 1 is empty: an ordinary key
        {5, 0, 0},        // control keys other than 3 and 13 vanish
        {3, 3, 0},
        {13, 13, 0},
        {315, 1, 0},      // function keys 315-327 become 1-13
        {327, 13, 0},
        {27, 27, 0},      // Escape without an override
        {'+', 0, 0},      // the text speed
    };
    for (const Case& c : cases) {
      s.scripts.vars[39] = 0;
      s.scripts.vars[33] = 0;
      typeKey(c.key);
      EXPECT_EQ(s.scripts.vars[39], c.var39) << "key " << c.key;
      EXPECT_EQ(s.scripts.vars[33], c.var33) << "key " << c.key;
    }
    // Escape with an override resumes its slot at the remembered position.
    s.scripts.slots[4].status = 1;
    s.scripts.overrideSlot = 4;
    s.scripts.overridePosition = 0x123;
    s.scripts.vars[39] = 0;
    typeKey(27);
    EXPECT_EQ(s.scripts.vars[39], 0);
    EXPECT_EQ(s.scripts.vars[5], 1);
    EXPECT_EQ(s.scripts.slots[4].status, 2);
    EXPECT_EQ(s.scripts.slots[4].offset, 0x123);
    EXPECT_EQ(s.scripts.overridePosition, 0);
  }));
}

TEST(ZindleInput, TheFrameClicksTheVerbUnderThePointerOnThePressEdgeOnly) {
  RunningZindle z(BuildGame(zindle_test::kOneRoomSource, std::string(zindle_test::kSaveScripts) + R"(
script 1 file=1
  set v25, 0
  enter-room 1
  interface 0xF600
  verb-define 7, 2, 19, 0, 113, "Open"
  set v32, 0
loop:
  yield
  jump @loop
end
)"));
  z.Frames(1);
  vrask::hostSetMousePos(2 * 9, 144);  // mouse column 9: text column 2
  vrask::vraskState().host.heldButtons = 1;
  z.Frames(1);
  EXPECT_EQ(z.Var(32), 1);
  EXPECT_EQ(z.Var(33), 7);
  EXPECT_EQ(zs().input.hovered, 0);
  EXPECT_EQ(zs().text.colours[40 + 2] & 0x7F, 14) << "the hovered verb is highlighted";
  zs().scripts.vars[32] = 0;
  z.Frames(1);  // still held: no new click
  EXPECT_EQ(z.Var(32), 0);
  vrask::vraskState().host.heldButtons = 0;
}

}  // namespace

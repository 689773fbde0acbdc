/*
 * Builds small game data sets from text, opens them in a real engine and checks the state that
 * room changes, object opcodes and local scripts leave behind. Run compiles the scripts and the
 * resource source, writes them to a scratch folder and calls the test body inside an engine job,
 * so a fatal error comes back as a result instead of ending the process. Most bodies start with
 * startScene, because objects and local scripts can be reached only through the current room. The
 * engine state is global, so a test that runs several jobs resets it between them.
 */
#include "classic/engine/room_ops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/palette.h"
#include "classic/graphics/scale_tables.h"
#include "classic/graphics/walk_boxes.h"
#include "classic/graphics/screen_ops.h"
#include "classic/host/classic_message_ring.h"
#include "runtime/byte_order.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// Room 1 holds two objects, room 2 (wider) a third one that can float.
std::string RoomSource(int roomObjectCapacity = 20, int extraRoomOneObjects = 0) {
  std::string text = "maxs variables=200 bit-variables=256 room-objects=" + std::to_string(roomObjectCapacity) +
                     " arrays=20 verbs=30 flobjects=4 inventory=20\n"
                     "maxs rooms=10 scripts=120 sounds=4 charsets=4 costumes=4 objects=100\n"
                     "room 1 name=first disk=1 width=320 height=144\n"
                     "room 2 name=second disk=1 width=640 height=136\n"
                     "charset 1 room=1 size=300\n"
                     "object 50 owner=15\nobject 51 owner=15\nobject 70 owner=15\n"
                     "room-object 50 room=1 x=80 y=-16 width=24 height=40 flags=0x80 parent=2 direction=7 "
                     "name=\"key\" verb=3:0102 verb=255:03 hotspot-x=4 hotspot-y=5\n"
                     "room-object 51 room=1 x=8 y=16 width=8 height=8 flags=3 name=\"door\" verb=3:01\n"
                     "room-object 70 room=2 x=160 y=24 width=16 height=16 name=\"lamp\" verb=4:0A0B\n";
  // Extra objects are numbered from 80, clear of the three fixed ones, and only raise the object
  // count of room 1.
  for (int i = 0; i < extraRoomOneObjects; ++i) {
    text += "room-object " + std::to_string(80 + i) + " room=1 x=0 y=0 width=8 height=8\n";
  }
  return text;
}

class RoomOpsTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  // The data has to be written before the job starts, and openBuiltData has to come before the
  // body, which relies on loaded tables. Callers check the returned exit themselves, since some
  // tests expect a fatal one.
  EngineExit Run(const std::string& scripts, const std::string& source, const std::function<void()>& body) {
    folder_.Write(classic_asm::BuildScriptData(scripts, source));
    return runEngineJob([&] {
      openBuiltData(256);
      body();
    });
  }
  classic_builder::ScopedDataFolder folder_;
};

// One script that ends at once, for tests that look only at the room data.
const char kNoScripts[] = "script 1 room=1\n  end_script\nend\n";

TEST_F(RoomOpsTest, RoomChangeRunsExitThenEntryCodeAndSetsTheRoomVariables) {
  const char scripts[] = R"(
exit room=1
  push v4
  set v91
  end_script
end
entry room=2
  push v4
  set v90
  push 100
  delay
  end_script
end
)";
  const EngineExit exit = Run(scripts, RoomSource(), [] {
    startScene(1, 0, 0);
    // Nothing was left on the way into the first room, so no exit code has run yet.
    EXPECT_EQ(readVariable(91), 0);
    startScene(2, 0, 0);
    EXPECT_EQ(readVariable(91), 1);  // the exit code ran while room 1 was current
    EXPECT_EQ(readVariable(90), 2);
    // 41 and 54 are the size of room 2, and 18 is its width less 160: 640 - 160 = 480.
    for (const auto& [variable, value] :
         {std::pair{4, 2}, {72, 2}, {22, 2}, {41, 640}, {54, 136}, {17, 160}, {18, 480}}) {
      EXPECT_EQ(readVariable(variable), value) << "variable " << variable;
    }
    // The entry code is held by its delay, so its slot is still taken after startScene and shows
    // the number and kind it runs under.
    bool entrySlot = false;
    for (const ScriptSlot& slot : scriptState().slots) {
      if (slot.number == kEntryCodeScript && slot.status != kSlotFree && slot.where == kWhereLocal) entrySlot = true;
    }
    EXPECT_TRUE(entrySlot);
    EXPECT_EQ(vraskState().room.targetRoom, -1);
    // 1 means an object of the current room, -1 that it is neither here nor carried. Object 50
    // stayed behind in room 1.
    EXPECT_EQ(objectLocation(70), 1);
    EXPECT_EQ(objectLocation(50), -1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, EnteringRoomZeroRunsTheExitCodeAndLoadsNothing) {
  const char scripts[] = "exit room=1\n  inc v91\n  end_script\nend\nentry room=1\n  inc v90\n  end_script\nend\n";
  const EngineExit exit = Run(scripts, RoomSource(), [] {
    startScene(1, 0, 0);
    startScene(0, 0, 0);
    // Each counter is 1: the entry code ran on the way into room 1 and the exit code on the way
    // out, and room 0 added nothing.
    EXPECT_EQ(readVariable(91), 1);
    EXPECT_EQ(readVariable(90), 1);
    EXPECT_EQ(readVariable(4), 0);
    EXPECT_EQ(vraskState().room.objectCount, 0);
    // startScene returns early for room 0, before the line that sets the target back to -1.
    EXPECT_EQ(vraskState().room.targetRoom, 0);
    EXPECT_EQ(objectLocation(50), -1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, RoomObjectEntriesFollowTheirCodeHeaders) {
  const EngineExit exit = Run(kNoScripts, RoomSource(), [] {
    startScene(1, 0, 0);
    ASSERT_EQ(vraskState().room.objectCount, 2);
    const uint8_t* key = roomObjectEntry(1);
    EXPECT_EQ(qon::LoadLE16(key + 8), 50);
    // Positions and sizes are stored in units of 8 pixels: x 80 gives 10, y -16 gives -2, width 24
    // gives 3 and height 40 gives 5. The y value is signed, hence the cast.
    EXPECT_EQ(qon::LoadLE16(key + 10), 10);
    EXPECT_EQ(static_cast<int16_t>(qon::LoadLE16(key + 12)), -2);
    EXPECT_EQ(qon::LoadLE16(key + 14), 3);
    EXPECT_EQ(qon::LoadLE16(key + 16), 5);
    EXPECT_EQ(key[18], 7);
    EXPECT_EQ(key[19], 2);
    EXPECT_EQ(key[20], 0x10);            // flags 0x80
    EXPECT_EQ(roomObjectEntry(2)[20], 0x30);  // flags 3
    const uint8_t* room = getGlob(kResRoom, 1);
    // Both offsets count from the first byte of the room resource, and each must land on the tag
    // of its chunk.
    EXPECT_EQ(qon::LoadLE32(room + qon::LoadLE32(key + 4)), qon::MakeTag('O', 'B', 'C', 'D'));
    EXPECT_EQ(qon::LoadLE32(room + qon::LoadLE32(key)), qon::MakeTag('O', 'B', 'I', 'M'));
    EXPECT_EQ(objectCodeOffset(50), qon::LoadLE32(key + 4));
    EXPECT_EQ(objectLocation(51), 1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, RoomObjectCountAgainstTheTableCapacity) {
  // Entries are numbered from 1: a table of 4 entries holds 3 objects.
  struct Case {
    int extra;
    bool fatal;
  } cases[] = {{1, false}, {2, true}};
  // Room 1 has two objects of its own. One extra makes three, which fits; two extra make four,
  // which equals the capacity and is refused.
  for (const Case& c : cases) {
    SetUp();
    const EngineExit exit = Run(kNoScripts, RoomSource(4, c.extra), [] { startScene(1, 0, 0); });
    EXPECT_EQ(exit.fatal, c.fatal) << c.extra;
    if (c.fatal) {
      EXPECT_NE(exit.message.find("More than 3 objects in room 1"), std::string::npos) << exit.message;
    } else {
      // The count is set at the very end of loadRoomObjects, so 3 also shows that all its passes
      // finished.
      EXPECT_EQ(vraskState().room.objectCount, 3);
    }
  }
}

TEST_F(RoomOpsTest, VerbEntriesIncludingTheDefault) {
  const EngineExit exit = Run(kNoScripts, RoomSource(), [] {
    startScene(1, 0, 0);
    const uint8_t* code = objectCodeBlock(50);
    ASSERT_NE(code, nullptr);
    // An entry is an offset from the start of the object's code block, with 0 for no entry.
    const uint32_t verb3 = objectVerbEntry(50, 3);
    const uint32_t other = objectVerbEntry(50, 9);
    ASSERT_NE(verb3, 0u);
    ASSERT_NE(other, 0u);
    // The first code byte given for verb 3 in the source, where it is written as 0102.
    EXPECT_EQ(code[verb3], 0x01);
    EXPECT_EQ(code[other], 0x03);   // the 0xFF entry answers any verb
    EXPECT_EQ(objectVerbEntry(51, 9), 0u);  // no default before the end marker
    EXPECT_EQ(objectVerbEntry(70, 4), 0u);  // not in this room
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, ScriptPicksUpAnObjectIntoSlotOne) {
  const char scripts[] = R"(
script 1 room=1
  push 50
  push 0
  pickup
  push 50
  get_owner
  set v80
  push 50
  get_state
  set v81
  end_script
end
)";
  const EngineExit exit = Run(scripts, RoomSource(), [] {
    // Variable 1 names the actor who picks things up, so the owner read back below is 3.
    writeVariable(1, 3);
    startScene(1, 0, 0);
    startScript(1, 0, 0, nullptr);
    // The inventory table holds 16-bit object numbers; slot 1 is at byte 2.
    EXPECT_EQ(qon::LoadLE16(vraskState().tables.inventory + 2), 50);
    EXPECT_EQ(readVariable(80), 3);
    EXPECT_EQ(readVariable(81), 1);
    EXPECT_EQ(getClass(50, 32), 1);
    // Location 0 is the inventory. It wins although the room that holds the object is still
    // current.
    EXPECT_EQ(objectLocation(50), 0);
    EXPECT_EQ(objectTableIndex(50), 1);
    // The code is now found through the inventory copy, which must still begin with the object
    // code tag.
    const uint8_t* code = objectCodeBlock(50);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(qon::LoadLE32(code), qon::MakeTag('O', 'B', 'C', 'D'));
    EXPECT_NE(objectVerbEntry(50, 3), 0u);  // the verb table came with the copy
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, ClassesOwnersAndStatesThroughTheOpcodes) {
  const char scripts[] = R"(
script 1 room=1
  push 51
  push 9
  set_state
  push 51
  push 4
  set_owner
  push 51
  push 0x85
  push 0x82
  push 2
  set_class
  push 51
  get_state
  set v80
  push 51
  get_owner
  set v81
  end_script
end
)";
  const EngineExit exit = Run(scripts, RoomSource(), [] {
    // No room is entered: owners, states and classes are kept per object number, not per room.
    startScript(1, 0, 0, nullptr);
    EXPECT_EQ(readVariable(80), 9);   // the owner write kept the state
    EXPECT_EQ(readVariable(81), 4);
    // The script passed 0x85 and 0x82, which set classes 5 and 2. Class 3 was not named and must
    // stay clear.
    EXPECT_EQ(getClass(51, 5), 1);
    EXPECT_EQ(getClass(51, 0x82), 1);  // the polarity flag addresses the same bit
    EXPECT_EQ(getClass(51, 3), 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  // 16 is refused both as a state and as an owner. Each attempt gets its own engine, since the
  // first one ends in a fatal error.
  for (const char* bad : {"push 51\n  push 16\n  set_state", "push 51\n  push 16\n  set_owner"}) {
    SetUp();
    const EngineExit refused = Run(std::string("script 1 room=1\n  ") + bad + "\n  end_script\nend\n", RoomSource(),
                                   [] { startScript(1, 0, 0, nullptr); });
    EXPECT_TRUE(refused.fatal) << bad;
    EXPECT_NE(refused.message.find("16 out of range"), std::string::npos) << refused.message;
  }
}

TEST_F(RoomOpsTest, FlobjectKeepsItsLayoutAndItsCodeInTheInventory) {
  const EngineExit exit = Run(kNoScripts, RoomSource(), [] {
    startScene(1, 0, 0);
    // Brings object 70 from room 2 into room 1, where it takes the entry after the room's own two.
    LoadFlobject(70, 2);
    ASSERT_EQ(vraskState().room.objectCount, 3);
    const uint8_t* entry = roomObjectEntry(3);
    EXPECT_EQ(qon::LoadLE16(entry + 8), 70);
    EXPECT_EQ(qon::LoadLE16(entry + 10), 20);
    // Both offsets are 0 because neither image nor code lies in the current room's block; byte 22
    // leads to the flobject instead.
    EXPECT_EQ(qon::LoadLE32(entry), 0u);
    EXPECT_EQ(qon::LoadLE32(entry + 4), 0u);
    EXPECT_EQ(entry[22], 1);
    EXPECT_EQ(entry[23], 2);
    const uint8_t* flob = getGlob(kResFlobject, 1);
    ASSERT_NE(flob, nullptr);
    // The flobject is an 8-byte header, then the whole code chunk, then the whole image chunk. The
    // code chunk's size is therefore at 8 + 4 = 12, and the image starts at 8 plus that size.
    const uint32_t codeSize = qon::LoadBE32(flob + 12);
    const uint8_t* image = flob + 8 + codeSize;
    EXPECT_EQ(qon::LoadLE32(flob), qon::MakeTag('F', 'L', 'O', 'B'));
    EXPECT_EQ(qon::LoadLE32(flob + 8), qon::MakeTag('O', 'B', 'C', 'D'));
    EXPECT_EQ(qon::LoadLE32(image), qon::MakeTag('O', 'B', 'I', 'M'));
    // Chunk sizes include their own header, so the outer size is both inner sizes plus 8.
    EXPECT_EQ(qon::LoadBE32(flob + 4), codeSize + qon::LoadBE32(image + 4) + 8);
    EXPECT_EQ(objectLocation(70), 4);
    // Counted from the start of the flobject, just past its header, and not from the room.
    EXPECT_EQ(objectCodeOffset(70), 8u);
    const uint32_t verb4 = objectVerbEntry(70, 4);
    ASSERT_NE(verb4, 0u);
    EXPECT_EQ(flob[8 + verb4], 0x0A);
    freeGlob(kResRoom, 2);  // the copy does not need its room
    // With room 2 freed, the inventory copy has to come from the flobject or from a fresh load,
    // and either way the verb code must survive.
    takeIntoInventory(70, 2);
    putOwner(70, 1);
    // The object is now held by an actor, and the inventory is reported ahead of the flobject,
    // which was location 4.
    EXPECT_EQ(objectLocation(70), 0);
    const uint8_t* code = objectCodeBlock(70);
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code[objectVerbEntry(70, 4)], 0x0A);
    startScene(2, 0, 0);  // leaving the room frees the flobject
    // stopRoomScripts finds the flobject through byte 22 of its table entry and frees it.
    EXPECT_FALSE(isGlobLoaded(kResFlobject, 1));
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, EgoIsPlacedAtTheObjectUnlessTheEntryCodePlacedIt) {
  struct Case {
    const char* entry;
    int x, y;
  } cases[] = {{"  end_script\n", 84, -11},
               {"  push 1\n  push 33\n  push 44\n  push 1\n  put_actor\n  end_script\n", 33, 44}};
  // Without a placement of its own, the actor ends at the hotspot of object 50: 80 + 4 = 84 and
  // -16 + 5 = -11. In the second case the entry code puts actor 1 at 33, 44, and startScene must
  // not move it back.
  for (const Case& c : cases) {
    SetUp();
    const EngineExit exit = Run(std::string("entry room=1\n") + c.entry + "end\n", RoomSource(), [&] {
      writeVariable(1, 1);
      writeVariable(8, 12);
      startScene(1, 1, 50);
      const ActorRecord& ego = actorRecord(1);
      EXPECT_EQ(ego.x, c.x);
      EXPECT_EQ(ego.y, c.y);
      EXPECT_EQ(ego.room, 1);
      EXPECT_TRUE(ego.shown);
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
  }
  SetUp();
  // Object 70 belongs to room 2, so it cannot serve as an arrival point in room 1.
  const EngineExit refused = Run(kNoScripts, RoomSource(), [] { startScene(1, 1, 70); });
  EXPECT_NE(refused.message.find("Object 70 not in room 1"), std::string::npos) << refused.message;
}

TEST_F(RoomOpsTest, NamesComeFromNewNamesThenTheObjectsOwnText) {
  const char scripts[] = "script 1 room=1\n  push 51\n  set_object_name \"iron door\"\n  end_script\nend\n";
  const EngineExit exit = Run(scripts, RoomSource(), [] {
    writeVariable(8, 12);
    startScene(1, 0, 0);
    EXPECT_EQ(objectOrActorName(50), "key");
    EXPECT_EQ(objectOrActorName(51), "door");
    EXPECT_EQ(objectOrActorName(70), "");  // not in this room
    EXPECT_EQ(objectOrActorName(3), "");   // an actor without a name
    startScript(1, 0, 0, nullptr);
    // The new name now hides the object's own text, "door".
    EXPECT_EQ(objectOrActorName(51), "iron door");
    startScene(2, 0, 0);  // new names of room objects go with the room
    // Object 51 still has owner 15, so leaving the room clears its entry, the first one, at byte
    // 2.
    EXPECT_EQ(qon::LoadLE16(vraskState().tables.newNames + 2), 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, VerbImageIsTheObjectsImageBlock) {
  const EngineExit exit = Run(kNoScripts, RoomSource(), [] {
    // No room has been entered, so the copy has to fetch room 2 by itself.
    copyObjectImageToVerb(2, 70, 3);
    const uint8_t* image = getGlob(kResVerb, 3);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(qon::LoadLE32(image), qon::MakeTag('O', 'B', 'I', 'M'));
    // Two 8-byte chunk headers come first, the image block's and that of the IMHD chunk inside it.
    EXPECT_EQ(qon::LoadLE16(image + 16), 70);  // IMHD's object number
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  SetUp();
  // Object 50 exists, but in room 1, so the search of room 2 must fail.
  const EngineExit missing = Run(kNoScripts, RoomSource(), [] { copyObjectImageToVerb(2, 50, 3); });
  EXPECT_NE(missing.message.find("Image 50 not found in room 2"), std::string::npos) << missing.message;
}

TEST_F(RoomOpsTest, ApproachPointsAndDistances) {
  const EngineExit exit = Run(kNoScripts, RoomSource(), [] {
    writeVariable(8, 12);
    startScene(1, 0, 0);
    int x = 0, y = 0, direction = 0;
    ASSERT_EQ(objectOrActorPosition(50, &x, &y, &direction), 0);
    EXPECT_EQ(x, 80 + 4);   // state 0 uses the first hotspot
    EXPECT_EQ(y, -16 + 5);
    EXPECT_EQ(direction, 3);
    struct Case {
      int scaleA, scaleB, expected;
    } cases[] = {{255, 255, 30}, {128, 128, 59}, {0, 0, 30 * 255}};
    for (const Case& c : cases) {
      ActorRecord& a = actorRecord(1);
      ActorRecord& b = actorRecord(2);
      a.room = b.room = 1;
      a.x = 10;
      b.x = 40;
      a.y = b.y = 100;
      a.scaleX = c.scaleA;
      b.scaleX = c.scaleB;
      EXPECT_EQ(objectOrActorDistance(true, 1, 0, true, 2, 0), c.expected) << c.scaleA;
    }
    // Owner and inventory slot are written by hand, because no pickup ran here; both are needed
    // for the object to count as held.
    putOwner(51, 3);  // held by an actor who is elsewhere
    qon::StoreLE16(vraskState().tables.inventory + 2, 51);
    actorRecord(3).room = 2;
    EXPECT_EQ(objectOrActorPosition(51, &x, &y, &direction), -1);
    EXPECT_EQ(objectOrActorDistance(true, 51, 0, true, 1, 0), -1);
    actorRecord(1).scaleX = 255;
    actorRecord(3).room = 1;
    actorRecord(3).x = 70;
    actorRecord(3).y = 100;
    // A held object is measured from its holder: 70 - 10 = 60, with both sides at full scale.
    EXPECT_EQ(objectOrActorDistance(true, 51, 0, true, 1, 0), 60);
    // A literal point counts with scale 255; the actor keeps its own.
    actorRecord(1).scaleX = 128;
    // The mean is (128 + 255) >> 1 = 191, and 7650 / 191 gives 40.
    EXPECT_EQ(objectOrActorDistance(true, 1, 0, false, 40, 100), 30 * 255 / ((128 + 255) >> 1));
    // Between the points 0,0 and 3,-7 the longer axis counts, without its sign.
    EXPECT_EQ(objectOrActorDistance(false, 0, 0, false, 3, -7), 7);
    actorRecord(3).room = 2;
    EXPECT_EQ(objectOrActorDistance(true, 51, 0, false, 0, 0), -1);  // held by an actor elsewhere
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

// The room's scale slots become scale tables 1-4: the builder writes s1, y1,
// s2, y2 and the table runs linearly through (y1, s1) and (y2, s2).
TEST_F(RoomOpsTest, ScaleSlotsBuildTheirTablesAndZeroSlotsBuildNone) {
  const std::string source = RoomSource() +
                             "scale-slot 1 room=1 s1=50 y1=100 s2=150 y2=200\n"
                             "scale-slot 3 room=1 s1=90 y1=60 s2=20 y2=60\n";
  const EngineExit exit = Run(kNoScripts, source, [] {
    startScene(1, 0, 0);
    struct Row {
      // Slot 1 rises by one per row: row 150 gives 100 and row 101 gives 51. Row 0 would be -50
      // and is held at 1; row 399 would be 349 and is held at 255.
      int row, scale;
    } rows[] = {{100, 50}, {200, 150}, {150, 100}, {0, 1}, {399, 255}, {101, 51}};
    for (const Row& r : rows) EXPECT_EQ(scaleAtRow(1, r.row), r.scale) << "row " << r.row;
    EXPECT_EQ(getGlobSize(kResScaleTable, 2), 0u);          // four zeros: no table
    ASSERT_GE(getGlobSize(kResScaleTable, 3), 400u);        // one row given twice: an empty table
    // Both points of slot 3 lie on row 60, so no line runs through them. The table is still
    // allocated, and its rows stay 0.
    EXPECT_EQ(getGlob(kResScaleTable, 3)[200], 0);
    startScene(2, 0, 0);                                    // a room without scales frees them
    // loadRoomHeader frees the four tables before it looks for new ones, so nothing of room 1
    // carries over.
    EXPECT_EQ(getGlobSize(kResScaleTable, 1), 0u);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, ScaleTableDivisionTruncatesTowardsZero) {
  const EngineExit exit = Run(kNoScripts, RoomSource(), [] {
    // Row 1 is 10 + (-10 / 3) = 7 and row 2 is 10 + (-20 / 3) = 4. Rounding down instead would
    // give 6 and 3.
    buildScaleTable(4, 0, 10, 3, 0);  // falls by 10/3 a row
    const uint8_t* table = getGlob(kResScaleTable, 4);
    ASSERT_NE(table, nullptr);
    const uint8_t expected[] = {10, 7, 4, 1, 1, 1};  // 10 - 3.33 truncates to 7; 0 and below store 1
    for (int row = 0; row < 6; ++row) EXPECT_EQ(table[row], expected[row]) << "row " << row;
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

struct Posted {
  int type;
  int value;
};

// Called by Drain for each message. The context is the caller's vector, and only the first four
// payload bytes are kept, as one little-endian number.
void collect(int type, const uint8_t* payload, void* context) {
  static_cast<std::vector<Posted>*>(context)->push_back({type, static_cast<int>(qon::LoadLE32(payload))});
}

// The pending screen effects reach the host before the room-change message;
// the entry effect is left for the main loop, which reveals the room once.
TEST_F(RoomOpsTest, RoomChangeAnnouncesItsEffectsAndLeavesATransitionPending) {
  // The ring has to exist before the engine posts to it, and it is destroyed only after the job
  // has ended.
  ClassicMessageRing::CreateAll();
  std::vector<Posted> messages;
  const EngineExit exit = Run(kNoScripts, RoomSource(), [&] {
    // Throws away what opening the data posted, so that index 0 below is the first message of the
    // room change.
    ClassicMessageRing::Drain(collect, &messages);
    messages.clear();
    // The high byte is the exit effect, 0x03 = 3, and the low byte the entry effect, 0x81 = 129.
    setNextTransition(0x0381);  // exit effect 3, entry effect 129
    startScene(1, 0, 0);
    ClassicMessageRing::Drain(collect, &messages);
    const RoomState& room = vraskState().room;
    EXPECT_EQ(room.exitEffect, 3);
    EXPECT_EQ(room.entryEffect, 129);
    EXPECT_TRUE(room.transitionPending);
    EXPECT_EQ(room.targetRoom, -1);
    EXPECT_FALSE(vraskState().host.snapshotRoomChange);  // only set during the sync
    EXPECT_EQ(room.colourMap[200], 200);
    // Stands in for the main loop: showing the room is what clears the pending flag.
    transitionIn(room.entryEffect);
    EXPECT_FALSE(room.transitionPending);
  });
  ClassicMessageRing::DestroyAll();
  ASSERT_FALSE(exit.fatal) << exit.message;
  // Asserted, not just expected, because the lines below index the first three messages.
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0].type, kMsgExitEffect);
  EXPECT_EQ(messages[0].value, 3);
  EXPECT_EQ(messages[1].type, kMsgEnterEffect);
  EXPECT_EQ(messages[1].value, 129);
  EXPECT_EQ(messages[2].type, kMsgRoomChange);
  EXPECT_EQ(messages[2].value, 1);
}


// Room entry sets the room's first palette and its colour cycles; leaving the
// room stops the cycles even when no room follows.
TEST_F(RoomOpsTest, RoomEntrySetsThePaletteAndCyclesAndLeavingStopsThem) {
  const std::string source = RoomSource() +
                             "palette room=1 index=0 colors=000000,fcfcfc,400080\n"
                             "color-cycle room=1 slot=3 delay=0x4000 first=16 last=31\n";
  const EngineExit exit = Run(kNoScripts, source, [] {
    startScene(1, 0, 0);
    const PaletteState& p = paletteState();
    // Palette components are a quarter of the source values: 0xFC becomes 63, 0x40 becomes 0x10
    // and 0x80 becomes 0x20. Each colour takes three bytes, so colour 1 starts at 3 and colour 2
    // at 6.
    const uint8_t second[] = {63, 63, 63}, third[] = {0x10, 0, 0x20};
    EXPECT_EQ(0, std::memcmp(p.currentPalette + 3, second, 3));
    EXPECT_EQ(0, std::memcmp(p.currentPalette + 6, third, 3));
    EXPECT_EQ(p.cycles[3].cycleStep, 1);
    EXPECT_EQ(p.cycles[3].cycleStart, 16);
    startScene(0, 0, 0);
    // startScene stops the cycles before its early return for room 0; otherwise they would go on
    // with no room behind them.
    EXPECT_EQ(p.cycles[3].cycleStep, 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

// In room 32 two walk boxes close while object 277 has class 32.
TEST_F(RoomOpsTest, RoomThirtyTwoClosesTwoBoxesWhileItsObjectHasClassThirtyTwo) {
  std::string source =
      "maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20\n"
      "maxs rooms=40 scripts=20 sounds=4 charsets=4 costumes=4 objects=300\n"
      "room 1 name=first disk=1 width=320 height=144\n"
      "room 32 name=bridge disk=1 width=320 height=144\n"
      "charset 1 room=1 size=300\n"
      "object 277 owner=15\n";
  // Five boxes side by side, each 40 pixels wide, so that the two that close have open neighbours
  // to compare with.
  for (int box = 0; box < 5; ++box) {
    const std::string left = std::to_string(box * 40), right = std::to_string(box * 40 + 40);
    source += "walk-box room=32 box=" + std::to_string(box) + " ul=" + left + ",100 ur=" + right + ",100 lr=" +
              right + ",140 ll=" + left + ",140\n";
  }
  for (const bool blocked : {false, true}) {
    SetUp();
    const EngineExit exit = Run(kNoScripts, source, [&] {
      // The class must be set before the room is entered, because startScene looks at it once, at
      // the end of the change.
      putClass(277, 32, blocked);
      startScene(32, 0, 0);
      for (int box = 0; box < 5; ++box) {
        const bool closed = blocked && (box == 3 || box == 4);
        EXPECT_EQ(getBoxFlags(box), closed ? 0x80 : 0) << "box " << box << (blocked ? " blocked" : "");
      }
      // Room 1 has no walk boxes; going there must work after boxes were closed.
      startScene(1, 0, 0);
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
  }
}

// Room-local scripts (200 and up) are the LSCR chunks of the current room.
const char kLocalScripts[] = R"(
script 1 room=1
  push 0
  push 200
  push 11
  push 1
  start_script
  push 0
  push 255
  push 0
  start_script
  end_script
end
local 200 room=1
  push l0
  push 100
  add
  set v80
  jmp over        ; counted from the local script's own code
  push 1
  set v80
over:
  push 0
  push 201        ; one local script starting another of its room
  push 0
  start_script
  end_script
end
local 201 room=1
  inc v81
  end_script
end
local 255 room=1
  inc v82
  end_script
end
local 200 room=2
  push 2
  set v83
  end_script
end
)";

TEST_F(RoomOpsTest, LocalScriptsRunTheCurrentRoomsCode) {
  const EngineExit exit = Run(kLocalScripts, RoomSource(), [] {
    startScene(1, 0, 0);
    startScript(1, 0, 0, nullptr);
    // 11 + 100 = 111. A jump counted from the wrong base could fall into the lines that set the
    // variable to 1.
    EXPECT_EQ(readVariable(80), 111);  // its argument, and the jump taken
    EXPECT_EQ(readVariable(81), 1);
    EXPECT_EQ(readVariable(82), 1);    // the highest number
    startScene(2, 0, 0);
    startScript(200, 0, 0, nullptr);   // the same number is room 2's own script there
    EXPECT_EQ(readVariable(83), 2);
    // Still the value from room 1, so the script of the same number there did not run again.
    EXPECT_EQ(readVariable(80), 111);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(RoomOpsTest, LocalScriptOutsideTheCurrentRoomIsFatal) {
  struct Case {
    int room;
    int script;
    const char* message;
  };
  // 202 lies in the local range but has no chunk in the room, and 256 is one past the highest
  // local number.
  const Case cases[] = {
      {1, 202, "Local script 202 is not in room 1"},
      {2, 201, "Local script 201 is not in room 2"},  // room 1's scripts went with room 1
      {1, 256, "Local script 256 is not in room 1"},
  };
  for (const Case& c : cases) {
    resetWholeEngine();
    const EngineExit exit = Run(kLocalScripts, RoomSource(), [&] {
      startScene(1, 0, 0);
      // Room 1 is always entered first, so the second case shows that its script table was emptied
      // and not merely never filled.
      if (c.room != 1) startScene(c.room, 0, 0);
      startScript(c.script, 0, 0, nullptr);
    });
    ASSERT_TRUE(exit.fatal) << c.script;
    EXPECT_NE(exit.message.find(c.message), std::string::npos) << exit.message;
  }
}

TEST_F(RoomOpsTest, LocalScriptFollowsItsRoomWhenTheHeapSlidesIt) {
  // Script 203's array fits only after the heap slid the room block down
  // over a hole before it, while the local script runs from that block.
  const char scripts[] = R"(
local 203 room=1
  push 1
  set v70
  push 8500
  dim 203 v71
  push 5
  set v72
  end_script
end
)";
  const uint8_t* before = nullptr;
  const uint8_t* after = nullptr;
  const EngineExit exit = Run(scripts, RoomSource(), [&] {
    // Allocated before the room, so that freeing it later leaves a hole of about 8000 bytes in
    // front of the room block.
    allocGlob(kResTemp, 1, 8000);
    startScene(1, 0, 0);
    before = getGlob(kResRoom, 1);
    // Takes up all but some 1600 free bytes. Neither that rest nor the hole can hold 8500, but
    // joined they can, which forces the room to slide.
    allocGlob(kResTemp, 2, static_cast<int32_t>(heapTotalFree()) - 1600);
    freeGlob(kResTemp, 1);
    startScript(203, 0, 0, nullptr);
    after = getGlob(kResRoom, 1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  // Proves that the block really moved; without that, the two checks below would show nothing.
  EXPECT_NE(before, after);
  EXPECT_EQ(readVariable(70), 1);
  // Set after the array was made, so the interpreter went on reading from the block's new address.
  EXPECT_EQ(readVariable(72), 5);
}

}  // namespace
}  // namespace vrask

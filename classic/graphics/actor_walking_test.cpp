/*
 * Runs actor placement, walking, turning and drawing order against small rooms built from text.
 * Tests go through Run, which writes the data, opens the engine, enters room 1 and executes the
 * test body inside an engine job. For an actor in the current room StartWalk sets the walk up and
 * each walkActors call advances it by one pass, so positions can be checked pass by pass. Fatal
 * errors come back in the EngineExit, where a test either rules them out or matches the message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "classic/engine/data_files.h"
#include "classic/engine/built_data_loading.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/object_ops.h"
#include "classic/engine/room_ops.h"
#include "classic/engine/script_state.h"
#include "classic/engine/scripts.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// Room 1: box 0 (a point), box 1 (x 10..100, y 100..140), box 2 (x 100..200,
// y 120..140) sharing part of box 1's right edge, and box 3 far up, joined
// to nothing. Room 56 has one box.
const char kRooms[] =
    "maxs variables=200 bit-variables=256 room-objects=20 arrays=20 verbs=30 flobjects=4 inventory=20\n"
    "maxs rooms=60 scripts=120 sounds=4 charsets=4 costumes=4 objects=100\n"
    "room 1 name=first disk=1 width=320 height=144\n"
    "room 56 name=locked disk=1 width=320 height=144\n"
    "charset 1 room=1 size=300\n"
    "walk-box room=1 box=0 ul=0,0 ur=0,0 lr=0,0 ll=0,0\n"
    "walk-box room=1 box=1 ul=10,100 ur=100,100 lr=100,140 ll=10,140\n"
    "walk-box room=1 box=2 ul=100,120 ur=200,120 lr=200,140 ll=100,140\n"
    "walk-box room=1 box=3 ul=250,10 ur=300,10 lr=300,40 ll=250,40\n"
    "walk-box room=56 box=0 ul=0,0 ur=0,0 lr=0,0 ll=0,0\n"
    "walk-box room=56 box=1 ul=10,100 ur=300,100 lr=300,140 ll=10,140\n"
    "costume 2 room=1 figure=4x6 colour=9\n";

const char kNoScripts[] = "script 1 room=1\n  end_script\nend\n";

class ActorWalkingTest : public ::testing::Test {
 protected:
  // Resetting on both sides keeps engine state from leaking between tests, even after one that
  // ended in a fatal error.
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  // The data must be written before openBuiltData reads it. The body runs inside the job with room
  // 1 current, so a fatal error in it is reported through the returned exit.
  EngineExit Run(const std::function<void()>& body, const char* scripts = kNoScripts) {
    folder_.Write(classic_asm::BuildScriptData(scripts, kRooms));
    return runEngineJob([&] {
      openBuiltData(256);
      startScene(1, 0, 0);
      body();
    });
  }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(ActorWalkingTest, WalkCrossesIntoTheNextBoxThroughTheSharedEdge) {
  const EngineExit exit = Run([] {
    PutActor(1, 50, 100, 1);
    const ActorRecord& a = actorRecord(1);
    // An ASSERT in this lambda leaves only the lambda; the test itself goes on to check the exit.
    ASSERT_TRUE(a.shown);
    ASSERT_EQ(a.walkBox, 1);
    StartWalk(1, 150, 130, kNoFacing);
    // First leg: to (100, 120), where the line to the destination would
    // cross the shared edge above box 2; 5 and 2 pixels per pass (16.16
    // steps 327680 and 131072 at scale 255). Second leg: 8 pixels across,
    // 104857 / 65536 down.
    struct Pass {
      int pass, x, y, walkBox;
      bool moving;
    };
    // The positions fit steps of 255/256 of full speed, cut to whole pixels: 50 + 5 * 255/256 is
    // 54.98, seen as 54, and ten passes give 99.8, seen as 99. Pass 11 is already 7 pixels into
    // the second leg, so no pass is lost at the corner.
    const Pass expected[] = {
        {1, 54, 101, 1, true},   {2, 59, 103, 1, true},    {10, 99, 119, 1, true},
        {11, 107, 121, 2, true}, {16, 147, 129, 2, true},  {17, 150, 130, 2, false},
    };
    // Counts on across the rows, so the table must list its passes in rising order.
    int pass = 0;
    for (const Pass& p : expected) {
      while (pass < p.pass) {
        walkActors();
        ++pass;
      }
      EXPECT_EQ(a.x, p.x) << "pass " << p.pass;
      EXPECT_EQ(a.y, p.y) << "pass " << p.pass;
      EXPECT_EQ(a.walkBox, p.walkBox) << "pass " << p.pass;
      EXPECT_EQ(a.moving != 0, p.moving) << "pass " << p.pass;
    }
    EXPECT_EQ(a.facing, 1);  // the last leg heads right
    walkActors();
    EXPECT_EQ(a.x, 150);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ActorWalkingTest, WalkToTheOwnPositionOnlyTurnsOneStepPerPass) {
  const EngineExit exit = Run([] {
    PutActor(1, 50, 120, 1);
    ActorRecord& a = actorRecord(1);
    a.facing = 0;
    StartWalk(1, 50, 120, kNoFacing);
    EXPECT_EQ(a.moving, 0);
    StartWalk(1, 50, 120, 0);  // already facing that way
    EXPECT_EQ(a.moving, 0);
    StartWalk(1, 50, 120, 1);  // left to right goes through "towards the viewer"
    EXPECT_EQ(a.moving, kMovingTurning);
    // Facing 2 is the step between 0 and 1. The turning flag is still set on the pass that reaches
    // facing 1; the pass after it clears the flag.
    const int facings[] = {2, 1, 1};
    const int moving[] = {kMovingTurning, kMovingTurning, 0};
    for (int pass = 0; pass < 3; ++pass) {
      walkActors();
      EXPECT_EQ(a.facing, facings[pass]) << "pass " << pass;
      EXPECT_EQ(a.moving, moving[pass]) << "pass " << pass;
      EXPECT_EQ(a.x, 50);
      EXPECT_EQ(a.y, 120);
    }
    a.ignoreTurns = true;
    StartWalk(1, 50, 120, 0);
    EXPECT_EQ(a.moving, 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ActorWalkingTest, ClassThirtySwapsLeftAndRightUntilTheActorIsReset) {
  const EngineExit exit = Run([] {
    PutActor(1, 50, 120, 1);
    ActorRecord& a = actorRecord(1);
    putClass(1, 30, true);
    a.facing = 0;
    StartWalk(1, 50, 120, 1);  // "right" reads as left: already there
    walkActors();
    EXPECT_EQ(a.facing, 0);
    EXPECT_EQ(a.moving, 0);
    resetActor(1, 0);          // clears the actor's classes
    EXPECT_EQ(getClass(1, 30), 0);
    // With the class gone the same request is a real turn to the right, and one pass gets it to
    // the halfway facing 2.
    StartWalk(1, 50, 120, 1);
    walkActors();
    EXPECT_EQ(a.facing, 2);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ActorWalkingTest, UnreachableDestinationEndsTheWalkInTheCurrentBox) {
  const EngineExit exit = Run([] {
    PutActor(1, 50, 120, 1);
    const ActorRecord& a = actorRecord(1);
    StartWalk(1, 270, 20, kNoFacing);  // box 3, joined to nothing
    // The unreachable box is still recorded as the target; the walk has to be over, with no step
    // taken, after two passes.
    EXPECT_EQ(a.walk.destBox, 3);
    walkActors();
    walkActors();
    EXPECT_EQ(a.moving, 0);
    EXPECT_EQ(a.x, 50);
    EXPECT_EQ(a.y, 120);
    EXPECT_EQ(a.walkBox, 1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ActorWalkingTest, RoomFiftySixLockHoldsUntilAWalkElsewhere) {
  const EngineExit exit = Run([] {
    const ActorRecord& a = actorRecord(1);
    startScene(56, 0, 0);
    PutActor(1, 50, 120, 56);
    // Blocks the next walk while room 56 is current; the scene changes below show that a walk
    // requested elsewhere clears the flag.
    scriptState().walkBlocked = true;
    StartWalk(1, 200, 120, kNoFacing);
    EXPECT_EQ(a.moving, 0);
    startScene(1, 0, 0);
    StartWalk(1, 60, 120, kNoFacing);  // outside room 56: the lock goes
    EXPECT_FALSE(scriptState().walkBlocked);
    EXPECT_EQ(a.x, 60);                // an actor of another room is moved at once
    startScene(56, 0, 0);
    StartWalk(1, 200, 120, kNoFacing);
    EXPECT_NE(a.moving, 0);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ActorWalkingTest, EqualYDoesNotKeepSlotOrderInTheDrawingOrder) {
  const EngineExit exit = Run([] {
    const int ys[] = {5, 5, 3};
    for (int actor = 1; actor <= 3; ++actor) {
      PutActor(actor, 50, 120, 1);
      // Written straight into the record, since 5 and 3 lie above box 1 and only the sorting
      // matters here.
      actorRecord(actor).y = ys[actor - 1];
    }
    PutActor(4, 50, 120, 2);  // another room: not drawn
    int order[kActorTableSize];
    ASSERT_EQ(actorDrawOrder(order), 3);
    // Smaller y comes first, so actor 3 leads; of the two at y 5 the higher slot, 2, precedes 1.
    EXPECT_EQ(order[0], 3);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 1);
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ActorWalkingTest, PlacementMendsAndRangeChecks) {
  const EngineExit exit = Run([] {
    struct Case {
      int actor, x;
    };
    // All three ask for x 20. Actors 5 and 7 must end up at 60, while actor 6 keeps the x it asked
    // for.
    for (const Case c : {Case{5, 60}, Case{7, 60}, Case{6, 20}}) {
      PutActor(c.actor, 20, 120, 1);
      EXPECT_EQ(actorRecord(c.actor).x, c.x) << "actor " << c.actor;
    }
    PutActor(0, 20, 120, 1);  // slot 0 is accepted but never shown
    EXPECT_FALSE(actorRecord(0).shown);
    // Must stay last: the fatal error ends the job, so checks after it would not run.
    PutActor(13, 0, 0, 1);
  });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("PutActor 13 out of range"), std::string::npos) << exit.message;
}

TEST_F(ActorWalkingTest, ScriptCommandsDressPlaceAndWalkTheActor) {
  // The pushes follow the order of PutActor's parameters: actor 1, x 50, y 120, room 1. walk_to
  // likewise takes actor, x and y.
  const char scripts[] = R"(
script 1 room=1
  push 1
  actor 197
  push 2
  actor 76
  push 1
  push 50
  push 120
  push 1
  put_actor
  push 1
  push 90
  push 120
  walk_to
  end_script
end
)";
  const EngineExit exit = Run(
      [] {
        startScript(1, 0, 0, nullptr);
        const ActorRecord& a = actorRecord(1);
        EXPECT_TRUE(a.shown);
        EXPECT_EQ(a.currentAnim, a.initFrame);  // shown with its new costume
        EXPECT_NE(a.moving, 0);
        // The cap of 20 keeps a walk that never finishes from hanging the test; the checks below
        // would then fail instead.
        for (int pass = 0; pass < 20 && a.moving != 0; ++pass) walkActors();
        EXPECT_EQ(a.x, 90);
        EXPECT_EQ(a.y, 120);
        EXPECT_EQ(a.moving, 0);
        EXPECT_EQ(a.currentAnim, a.standFrame);
        EXPECT_EQ(a.facing, 1);
        EXPECT_EQ(a.limbCurrent[0], 0);
      },
      scripts);
  ASSERT_FALSE(exit.fatal) << exit.message;
}

TEST_F(ActorWalkingTest, StartWalkRangeCheck) {
  // Slot 0 is accepted by PutActor but not by StartWalk.
  const EngineExit exit = Run([] { StartWalk(0, 50, 120, kNoFacing); });
  EXPECT_TRUE(exit.fatal);
  EXPECT_NE(exit.message.find("Illegal StartWalk actor 0"), std::string::npos) << exit.message;
}

}  // namespace
}  // namespace vrask

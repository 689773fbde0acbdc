/*
 * Plays small games built from text and checks the pixels, actor state and fatal errors they lead
 * to. The helpers costume, room and egoAt return pieces of source, which game puts together with
 * one script; RunningZindle starts the result, and Pass or Frames moves it on. The walk-box tests
 * need no script: they enter the room directly inside RunOnData and call the box functions. All of
 * this works on the one state behind zs(), so those tests end by resetting it.
 */
#include "zindle/actors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/zindle/zindle_test_data.h"
#include "zindle/fatal_error.h"
#include "zindle/rooms.h"
#include "zindle/walk_boxes.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;
using zindle_test::BuildGame;
using zindle_test::RunningZindle;

constexpr int kViewTop = 16;

// Costume 1: one limb whose only picture is `art` at offset (x, y); every
// animation from 0 to 23 shows it.
std::string costume(const std::string& art, int x, int y, const std::string& extra = "") {
  std::string text = "art limb\n" + art + "\nend\ncostume 1 file=1 remap-to-zero=7\n";
  text += "costume-picture 1 limb=0 index=0 art=limb x=" + std::to_string(x) + " y=" + std::to_string(y) + "\n";
  text += "costume-frame 1 0 picture=0\n";
  for (int a = 0; a < 24; ++a) text += "costume-animation 1 " + std::to_string(a) + " 0:0,0\n";
  return text + extra;
}

// Room 1 (320 wide, colour 1) with one box over all of it unless boxes are given.
std::string room(const std::string& boxes = "box 1 0 top=0 bottom=63 top-left=0 top-right=39 bottom-left=0 bottom-right=39\n") {
  return "objects 10\nroom 1 width=320\npaint 1 fill=1\n" + boxes;
}

// body runs inside script 1 and must not end it, as the closing lines are added here. Variable 0
// names actor 1, the one ZindleActorAt passes over.
zindle_builder::ZindleData game(const std::string& source, const std::string& body) {
  return BuildGame(source, std::string(zindle_test::kSaveScripts) + "script 1 file=1\n  set v25, 0\n  set v0, 1\n" + body +
                               "\n  end-script\nend\n");
}

// Actor 1 wears costume 1 and stands at (x, y) of room 1.
std::string egoAt(int x, int y, int facing = 1) {
  // Costume, facing and position are set before enter-room, so the actor is seated with them when
  // the room loads. The last line has no line break: text added to it starts with one.
  return "  actor-costume 1, 1\n  actor-room 1, 1\n  animate 1, " + std::to_string(248 + facing) + "\n  put-actor 1, " +
         std::to_string(x) + ", " + std::to_string(y) + "\n  enter-room 1";
}

uint8_t screenAt(const RunningZindle& z, int x, int y) { return z.Record().screen[y * 320 + x]; }

TEST(ZindleActors, ALimbIsDrawnAtItsBiasedOffsetAndTwoRowsHigherPerUnitOfElevation) {
  // Column 5, row 20 with offset (-2, -4) gives x = 40 + 12 - 2 = 50 and row 40 + 2 - 4 = 38;
  // elevation 3 takes 6 rows off, giving 32.
  RunningZindle z(game(room() + costume("9", -2, -4), egoAt(5, 20)));
  ASSERT_TRUE(z.Pass(0));
  // x = 8 x column + 12 + offset; row = 2 x (y - elevation) + 2 + offset.
  EXPECT_EQ(screenAt(z, 50, kViewTop + 38), 9);
  EXPECT_EQ(screenAt(z, 51, kViewTop + 38), 1);
  zs().actors[1].elevation = 3;
  // Writing the elevation directly does not ask for a new drawing, so the flag is set by hand.
  zs().actorSlots[zs().actors[1].slot].redraw = 1;
  ASSERT_TRUE(z.Pass(0));
  EXPECT_EQ(screenAt(z, 50, kViewTop + 32), 9);
  EXPECT_EQ(screenAt(z, 50, kViewTop + 38), 1);  // restored under it
}

TEST(ZindleActors, FacingLeftDrawsTheLimbMirrored) {
  RunningZindle right(game(room() + costume("9ab", -1, 0), egoAt(5, 20, 1)));
  ASSERT_TRUE(right.Pass(0));
  EXPECT_EQ(screenAt(right, 51, kViewTop + 42), 9);
  EXPECT_EQ(screenAt(right, 52, kViewTop + 42), 10);
  EXPECT_EQ(screenAt(right, 53, kViewTop + 42), 11);
  // Offset -1 puts the three pixels at 51 to 53 when facing right; mirrored, pixel p lands on 103
  // - p, so they run from 52 down to 50.
  RunningZindle left(game(room() + costume("9ab", -1, 0), egoAt(5, 20, 0)));
  ASSERT_TRUE(left.Pass(0));
  EXPECT_EQ(screenAt(left, 52, kViewTop + 42), 9);
  EXPECT_EQ(screenAt(left, 51, kViewTop + 42), 10);
  EXPECT_EQ(screenAt(left, 50, kViewTop + 42), 11);
}

TEST(ZindleActors, ColoursGoThroughTheActorsRemapOrDrawASilhouette) {
  // Codes: 9, the costume's code 7 (drawn as 0), 12 (kept), 3.
  RunningZindle z(game(room() + costume("97c3", 0, 0), egoAt(5, 20) + "\n  actor-remap 1, 4, 3"));
  ASSERT_TRUE(z.Pass(0));
  const int y = kViewTop + 42;
  EXPECT_EQ(screenAt(z, 52, y), 9);
  EXPECT_EQ(screenAt(z, 53, y), 0);
  EXPECT_EQ(screenAt(z, 54, y), 12);
  EXPECT_EQ(screenAt(z, 55, y), 4);  // entry 3 is 4 x 17
  // As a silhouette, codes 9, 7 and 3 come out as 8, and 12 comes out as 0; the costume's remap of
  // code 7 to zero no longer shows.
  RunningZindle silhouette(game(room() + costume("97c3", 0, 0), egoAt(5, 20) + "\n  display-flags 2"));
  ASSERT_TRUE(silhouette.Pass(0));
  EXPECT_EQ(screenAt(silhouette, 52, y), 8);
  EXPECT_EQ(screenAt(silhouette, 53, y), 8);
  EXPECT_EQ(screenAt(silhouette, 54, y), 0);
  EXPECT_EQ(screenAt(silhouette, 55, y), 8);
}

TEST(ZindleActors, AnActorInADeepBoxHidesBehindTheForegroundMask) {
  // depth=1 is what puts the actor behind the mask. The limb covers pixels 52 to 55, so the mask's
  // edge at 53 cuts it in half.
  const std::string source = room("box 1 0 top=0 bottom=63 top-left=0 top-right=39 bottom-left=0 bottom-right=39 depth=1\n") +
                             "mask 1 rect=48,30,6,20\n" + costume("9999", 0, 0);
  RunningZindle z(game(source, egoAt(5, 20)));
  ASSERT_TRUE(z.Pass(0));
  const int y = kViewTop + 42;
  EXPECT_EQ(screenAt(z, 52, y), 1);  // under the mask (pixels 48-53)
  EXPECT_EQ(screenAt(z, 53, y), 1);
  EXPECT_EQ(screenAt(z, 54, y), 9);
  EXPECT_EQ(screenAt(z, 55, y), 9);
}

TEST(ZindleActors, AFifthActorInTheRoomIsFatalError1) {
  std::string body = "  actor-costume 1, 1\n";
  for (int a = 1; a <= 5; ++a) body += "  actor-room " + std::to_string(a) + ", 1\n";
  body += "  enter-room 1";
  RunningZindle z(game(room() + costume("9", 0, 0), body));
  EXPECT_EQ(zs().host.lastError, zindle::kErrorNoActorSlot);
}

TEST(ZindleActors, ACostumeWithoutItsMarkIsFatalError20) {
  zindle_builder::ZindleData data = game(room() + costume("9", 0, 0), egoAt(5, 20));
  // Costume 1 follows the room in file 1; its mark 'X' is the only one there.
  std::vector<uint8_t>& file = data.files[1];
  // The room's first two bytes are its size, low byte first, so the costume starts at that offset
  // with its mark five bytes in.
  const uint16_t roomSize = static_cast<uint16_t>(file[0] | (file[1] << 8));
  ASSERT_EQ(file[roomSize + 5], 'X');
  file[roomSize + 5] = 'Y';
  RunningZindle z(data);
  EXPECT_EQ(zs().host.lastError, zindle::kErrorCostumeMark);
}

TEST(ZindleActors, AWalkTakesOneBresenhamStepAFrame) {
  RunningZindle z(game(room() + costume("9", 0, 0), egoAt(5, 10) + "\n  walk 1, 10, 12"));
  // With distances 5 and 2 the row sum starts at 2 and runs 4, 6, 3, 5: it reaches 5 in steps 2
  // and 4, where 5 is taken off and the row moves. The column moves in each of the five steps; the
  // sixth pass only stands the actor.
  const int expected[][2] = {{6, 10}, {7, 11}, {8, 11}, {9, 12}, {10, 12}, {10, 12}};
  const zindle::ActorSlot& slot = zs().actorSlots[zs().actors[1].slot];
  for (const auto& step : expected) {
    ASSERT_TRUE(z.Pass(0));
    EXPECT_EQ(slot.x, step[0]);
    EXPECT_EQ(slot.y, step[1]);
  }
  z.Frames(2);
  EXPECT_EQ(slot.moving, 0);
  EXPECT_EQ(zs().actors[1].facing, 1);
}

TEST(ZindleActors, AWalkAcrossBoxesGoesLegByLegToItsEnd) {
  const std::string boxes =
      "box 1 0 top=10 bottom=30 top-left=0 top-right=19 bottom-left=0 bottom-right=19\n"
      "box 1 1 top=10 bottom=30 top-left=20 top-right=39 bottom-left=20 bottom-right=39\n"
      "links 1 0-1\n";
  // The walk takes 17 steps to column 19, the edge of box 0, and 16 more to 35, so 60 frames leave
  // time for the stand and turn at the end.
  RunningZindle z(game(room(boxes) + costume("9", 0, 0), egoAt(2, 20) + "\n  walk 1, 35, 20"));
  z.Frames(60);
  const zindle::ActorSlot& slot = zs().actorSlots[zs().actors[1].slot];
  EXPECT_EQ(slot.x, 35);
  EXPECT_EQ(slot.y, 20);
  EXPECT_EQ(slot.box, 1);
  EXPECT_EQ(slot.moving, 0);
}

TEST(ZindleActors, AWalkToABoxNoPathReachesEndsWhereTheActorStands) {
  const std::string boxes =
      "box 1 0 top=10 bottom=30 top-left=0 top-right=19 bottom-left=0 bottom-right=19\n"
      "box 1 1 top=10 bottom=30 top-left=20 top-right=39 bottom-left=20 bottom-right=39\n";
  // Without a links line the matrix offers no way from box 0 to box 1, so the leg ends at the
  // actor's own position and the walk closes.
  RunningZindle z(game(room(boxes) + costume("9", 0, 0), egoAt(2, 20) + "\n  walk 1, 35, 20"));
  z.Frames(20);
  const zindle::ActorSlot& slot = zs().actorSlots[zs().actors[1].slot];
  EXPECT_EQ(slot.x, 2);
  EXPECT_EQ(slot.moving, 0);
}

TEST(ZindleActors, WalkingToWhereTheActorStandsOnlyTurnsIt) {
  RunningZindle z(game(room() + costume("9", 0, 0), egoAt(10, 20, 1)));
  // Already on the spot, so the leg has no length and the step after it stands the actor. The turn
  // from 1 to 0 takes two steps, through facing 2.
  zindle::ZindleWalkActor(1, 10, 20, 0);
  z.Frames(8);
  const zindle::ActorSlot& slot = zs().actorSlots[zs().actors[1].slot];
  EXPECT_EQ(slot.x, 10);
  EXPECT_EQ(slot.y, 20);
  EXPECT_EQ(zs().actors[1].facing, 0);
  EXPECT_EQ(slot.moving, 0);
}

TEST(ZindleActors, ActorNumbersPastTheTableAreNotWalked) {
  RunningZindle z(game(room() + costume("9", 0, 0), egoAt(10, 20)));
  // Nothing of the interpreter's state changes (actor 29 would lie past the table).
  std::vector<uint8_t> before(sizeof(zindle::ZindleState));
  std::memcpy(before.data(), &zs(), before.size());
  zindle::ZindleWalkActor(29, 3, 3, 1);
  EXPECT_EQ(std::memcmp(before.data(), &zs(), before.size()), 0);
}

TEST(ZindleActors, ABoxsFacingRuleTurnsAStandingActor) {
  // Flag 4: actors stand facing right whatever they faced.
  const std::string boxes = "box 1 0 top=0 bottom=63 top-left=0 top-right=39 bottom-left=0 bottom-right=39 flags=4\n";
  RunningZindle z(game(room(boxes) + costume("9", 0, 0), egoAt(10, 20, 2)));
  // Seating sees the flag and starts a turn: entry 4 + 8 x 2 of the standing table is 1, and one
  // step of the turn table leads there from 2.
  z.Frames(4);
  EXPECT_EQ(zs().actors[1].facing, 1);
}

TEST(ZindleActors, APlayOnceLimbKeepsShowingItsLastFrame) {
  const std::string extra =
      "art second\na\nend\nart third\nb\nend\n"
      "costume-picture 1 limb=0 index=1 art=second\ncostume-picture 1 limb=0 index=2 art=third\n"
      "costume-frame 1 1 picture=1\ncostume-frame 1 2 picture=2\n"
      "costume-animation 1 29 0:0,2,once\n";  // animation 28 for facing 1
  // Facing 1 makes animation 28 into 29. Its frames 0 to 2 show colours 9, 10 and 11 once, and 11
  // stays.
  RunningZindle z(game(room() + costume("9", 0, 0, extra), egoAt(5, 20) + "\n  animate 1, 28"));
  z.Frames(6);
  EXPECT_EQ(screenAt(z, 52, kViewTop + 42), 11);
  EXPECT_EQ(zs().actorSlots[zs().actors[1].slot].redraw, 0);  // nothing moves: no more drawing
}

struct FitCase {
  int x, y;
  uint8_t box, nearX, nearY;
};

TEST(ZindleWalkBoxes, APointIsFittedToTheNearestOpenBoxLastToFirst) {
  const std::string boxes =
      "box 1 0 top=10 bottom=20 top-left=0 top-right=10 bottom-left=0 bottom-right=10\n"
      "box 1 1 top=10 bottom=20 top-left=5 top-right=15 bottom-left=5 bottom-right=15\n"   // overlaps box 0
      "box 1 2 top=40 bottom=60 top-left=20 top-right=30 bottom-left=10 bottom-right=39\n"  // a trapezoid
      "box 1 3 top=0 bottom=5 top-left=30 top-right=39 bottom-left=30 bottom-right=39 flags=0x80\n";  // closed
  const FitCase cases[] = {
      {7, 15, 1, 7, 15},    // inside both: the later box wins
      {2, 15, 0, 2, 15},    // only in box 0
      {35, 2, 2, 30, 40},   // in the closed box: fitted to the trapezoid's top edge
      {25, 50, 2, 25, 50},  // inside the trapezoid
      {12, 50, 2, 15, 50},  // left of its slanted edge: onto the edge found by halving
      {20, 30, 2, 20, 40},  // between the boxes: the trapezoid is nearer
  };
  const zindle_builder::ZindleData data = game(room(boxes), "");
  ASSERT_TRUE(zindle_test::RunOnData(data, [&] {
    zindle_test::PrepareWithoutScripts();
    zindle::ZindleEnterRoom(1);
    for (const FitCase& c : cases) {
      const zindle::BoxPoint p = zindle::ZindleFitToBoxes(c.x, c.y, 1);
      EXPECT_EQ(p.box, c.box) << c.x << "," << c.y;
      EXPECT_EQ(p.x, c.nearX) << c.x << "," << c.y;
      EXPECT_EQ(p.y, c.nearY) << c.x << "," << c.y;
    }
    // Bit 5 with the actor outside variables 42-43: box 3 is open for it.
    zindle::ZindleSetBoxFlags(3, 0xA0);
    // 0xA0 is the closing bit 0x80 with bit 5 (0x20) added: actor 1 is not named by the variables
    // and gets in, actor 5 is named and stays out.
    zs().scripts.vars[42] = 5;
    zs().scripts.vars[43] = 6;
    EXPECT_EQ(zindle::ZindleFitToBoxes(35, 2, 1).box, 3);
    EXPECT_NE(zindle::ZindleFitToBoxes(35, 2, 5).box, 3);
  }));
  zindle::ZindleResetRecord();
}

TEST(ZindleWalkBoxes, TheMatrixLeadsBoxByBoxAndADamagedTableIsFatalError14) {
  const std::string boxes =
      "box 1 0 top=0 bottom=10 top-left=0 top-right=9 bottom-left=0 bottom-right=9\n"
      "box 1 1 top=0 bottom=10 top-left=10 top-right=19 bottom-left=10 bottom-right=19\n"
      "box 1 2 top=0 bottom=10 top-left=20 top-right=29 bottom-left=20 bottom-right=29\n"
      "box 1 3 top=40 bottom=50 top-left=0 top-right=9 bottom-left=0 bottom-right=9\n"
      "links 1 0-1 1-2\n";
  zindle_builder::ZindleData data = game(room(boxes), "");
  ASSERT_TRUE(zindle_test::RunOnData(data, [] {
    zindle_test::PrepareWithoutScripts();
    zindle::ZindleEnterRoom(1);
    // Box 0 links only to 1, and 1 also to 2, so the way between 0 and 2 goes by 1 in both
    // directions. Box 3 has no link and box 7 does not exist: both give kNoBox.
    EXPECT_EQ(zindle::ZindleNextBox(0, 2), 1);
    EXPECT_EQ(zindle::ZindleNextBox(2, 0), 1);
    EXPECT_EQ(zindle::ZindleNextBox(1, 1), 1);
    EXPECT_EQ(zindle::ZindleNextBox(0, 3), zindle::kNoBox);
    EXPECT_EQ(zindle::ZindleNextBox(7, 0), zindle::kNoBox);
  }));
  // A box count that runs the table past the room's end.
  std::vector<uint8_t>& file = data.files[1];
  // Byte 21 of the room holds the offset of its box data, whose first byte is the box count.
  const uint8_t boxesAt = file[21];
  file[boxesAt] = 200;
  EXPECT_FALSE(zindle_test::RunOnData(data, [] {
    zindle_test::PrepareWithoutScripts();
    zindle::ZindleEnterRoom(1);
    // 199 is a valid number for 200 boxes, so the lookup gets as far as the table instead of
    // ending in kNoBox.
    zindle::ZindleNextBox(0, 199);
  }));
  EXPECT_EQ(zs().host.lastError, zindle::kErrorBadData);
  EXPECT_TRUE(zindle_test::AnyDebugLineHas("box matrix"));
  zindle::ZindleResetRecord();
}

}  // namespace

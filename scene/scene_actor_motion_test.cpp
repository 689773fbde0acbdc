/*
 * Checks the actor motion rules without loaded art, a room renderer or a resource manager.
 * FakeCostume stands in for the costume: tests give it frame counts per code and limb, pass it to
 * Update and Advance, and read back either the actor's state or the calls it recorded. Entry
 * builds the snapshot entries, and most cases vary one or two fields of it. The depth and tint
 * tests fill a ClassicFrameSnapshot by hand and call the free functions directly.
 */
#include "scene/scene_actor_motion.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using vrask::ClassicActorEntry;

// A costume with tracks of given frame counts per (code, limb); records what
// the actor selects.
class FakeCostume : public scene::LimbAnimations {
 public:
  // Adding the same code and limb again replaces the count. A pair that was not added reports 0
  // frames, which keeps that limb from playing.
  void AddTrack(int32_t code, uint32_t limb, uint32_t frames) { tracks_[{code, limb}] = frames; }
  uint32_t TrackFrameCount(int32_t code, uint32_t limb) const override {
    auto it = tracks_.find({code, limb});
    return it == tracks_.end() ? 0 : it->second;
  }
  void SetLimbAnimation(uint32_t actor, uint32_t limb, int32_t code, uint32_t frame) override {
    calls.push_back({actor, limb, code, frame});
  }
  struct Call {
    uint32_t actor, limb;
    int32_t code;
    uint32_t frame;
  };
  // Grows with each playing limb on each Advance, so back() is the latest selection.
  std::vector<Call> calls;

 private:
  std::map<std::pair<int32_t, uint32_t>, uint32_t> tracks_;
};

// The actor number must not be 0, because SceneActorMotion takes a held actor 0 as no earlier
// entry and would start at the target each time. The two scales differ so that a mix-up of x and y
// would show.
ClassicActorEntry Entry(int16_t x, int16_t y, int16_t code, uint16_t costume = 5) {
  ClassicActorEntry e;
  e.actor = 3;
  e.costume = costume;
  e.x = x;
  e.y = y;
  e.scaleX = 0.5f;
  e.scaleY = 0.75f;
  e.limbs[0].visible = 1;
  e.limbs[0].frame = code;
  return e;
}

// The two rules are checked side by side because Update continues the motion when either one
// holds. Walk 9 to stand 13 is not the same motion, yet it continues through the held walk.
TEST(SceneActorMotionTest, HeldWalkAndContinuationRules) {
  struct Case {
    const char* name;
    int16_t heldCode, newCode;
    int16_t dx;
    uint16_t newCostume;
    int32_t heldWalk;
    bool same;
  } cases[] = {
      {"walk 9 then stand 13 keeps 9", 9, 13, 0, 5, 9, false},
      {"walk 8 then stand 12 keeps 8", 8, 12, 0, 5, 8, false},
      {"walk 10 then stand 14: direction 2 is not held", 10, 14, 0, 5, -1, false},
      {"walk 9 then stand 12: other direction", 9, 12, 0, 5, -1, false},
      {"same code, 30 units", 20, 20, 30, 5, -1, true},
      {"same code, 31 units", 20, 20, 31, 5, -1, false},
      {"same code, -30 units", 20, 20, -30, 5, -1, true},
      {"stand then walk continues", 13, 9, 4, 5, -1, true},
      {"other costume", 20, 20, 0, 6, -1, false},
  };
  for (const auto& c : cases) {
    const ClassicActorEntry held = Entry(100, 50, c.heldCode);
    // Only x moves, from 100 to 100 + dx; the cases at 30, 31 and -30 pin the limit as inclusive
    // and equal in both directions.
    const ClassicActorEntry next = Entry(static_cast<int16_t>(100 + c.dx), 50, c.newCode, c.newCostume);
    EXPECT_EQ(scene::FindHeldWalkAnimation(held, next), c.heldWalk) << c.name;
    EXPECT_EQ(scene::IsSameActorMotion(held, next), c.same) << c.name;
  }
  ClassicActorEntry held = Entry(0, 0, 9), next = Entry(0, 0, 13);
  // The codes 9 and 13 would otherwise give 9, as in the first case, so the -1 can only come from
  // the inactive limb.
  held.limbs[0].visible = 0;
  EXPECT_EQ(scene::FindHeldWalkAnimation(held, next), -1);  // limb 0 must be active in both
}

TEST(SceneActorMotionTest, StartsFromTheOldPlaceOnlyWhenTheMotionContinues) {
  FakeCostume costume;
  costume.AddTrack(20, 0, 4);
  // These are the two sides of the distance limit: 30 units still continues from the old place, 31
  // puts the actor at the new one.
  for (int16_t dx : {30, 31}) {
    scene::SceneActorMotion actor;
    actor.Update(Entry(100, 50, 20), &costume, 1);
    EXPECT_FLOAT_EQ(actor.Position().x, 100.0f);  // the first entry starts at its target
    actor.Update(Entry(static_cast<int16_t>(100 + dx), 50, 20), &costume, 1);
    // Read before any Advance, while the start placement is still in force.
    EXPECT_FLOAT_EQ(actor.Position().x, dx == 30 ? 100.0f : 131.0f) << dx;
    EXPECT_FLOAT_EQ(actor.TargetPosition().x, 100.0f + dx);
    // One millisecond of 100 is sub-step 2, which shows that the move to the target does not wait
    // for the end of the classic frame.
    actor.Advance(1, 100, &costume);  // the motion-driving limb puts the actor at its target
    EXPECT_FLOAT_EQ(actor.Position().x, 100.0f + dx);
  }
}

TEST(SceneActorMotionTest, HeldWalkKeepsPlayingAndMirrors) {
  FakeCostume costume;
  costume.AddTrack(8, 0, 6);
  costume.AddTrack(8, 1, 6);
  // Code 12 has tracks on limbs 0 and 1 as well, so their staying on code 8 below comes from the
  // held walk and not from a missing stand track.
  costume.AddTrack(12, 0, 2);
  costume.AddTrack(12, 1, 2);
  costume.AddTrack(12, 2, 2);
  scene::SceneActorMotion actor;
  ClassicActorEntry walk = Entry(10, 10, 8);
  walk.limbs[1] = walk.limbs[0];
  walk.limbs[2] = walk.limbs[0];
  actor.Update(walk, &costume, 1);
  ASSERT_TRUE(actor.Limb(0).playing && actor.Limb(1).playing);
  EXPECT_FALSE(actor.Limb(2).playing);  // no track for code 8 on limb 2
  // Half the frame brings each limb's time to 120. The next Update rounds that down to 0 and adds
  // 240, which is the value expected below.
  actor.Advance(50, 100, &costume);
  ClassicActorEntry stand = Entry(12, 10, 12);
  stand.limbs[1] = stand.limbs[0];
  stand.limbs[2] = stand.limbs[0];
  actor.Update(stand, &costume, 1);
  EXPECT_EQ(actor.Limb(0).code, 8u);
  EXPECT_EQ(actor.Limb(1).code, 8u);
  EXPECT_EQ(actor.Limb(0).time, 240u);  // carried on from the next classic frame's start
  EXPECT_EQ(actor.Limb(2).code, 12u);   // was not playing: takes the stand code
  EXPECT_FLOAT_EQ(actor.TargetScale().x, -0.5f);  // direction 0 of the held walk mirrors
  // The held scale was 0.5 in size; it takes the target's sign at once, so the actor is already
  // mirrored at its starting place.
  EXPECT_FLOAT_EQ(actor.Scale().x, -0.5f);
  EXPECT_FLOAT_EQ(actor.Position().x, 10.0f);
}

// Each run uses one fresh actor and plays its steps in order. In the third run 25 ms would be
// sub-step 60, but the 120 already reached is kept, and 75 ms then moves on to 180.
TEST(SceneActorMotionTest, SubStepsClampAndNeverGoBack) {
  struct Step {
    uint32_t elapsed, length, expected;
  };
  const std::vector<std::vector<Step>> runs = {
      {{0, 0, 0}},
      {{500, 100, 239}},
      {{50, 100, 120}, {25, 100, 120}, {75, 100, 180}},
      {{3000000000u, 7, 239}},  // no overflow on a huge elapsed time
  };
  for (const auto& run : runs) {
    scene::SceneActorMotion actor;
    for (const Step& s : run) {
      // A null costume still moves the sub-step and the limb times; only frame selection and
      // placement are skipped.
      actor.Advance(s.elapsed, s.length, nullptr);
      EXPECT_EQ(actor.SubStep(), s.expected) << s.elapsed << "/" << s.length;
      EXPECT_EQ(actor.Limb(7).time, s.expected);  // every limb's time follows, playing or not
    }
  }
}

// Further cases by hand: 3 of 4 at 99 ms is sub-step 237, so (720 + 237) * 8 / 960 rounds down to
// 7. Length 0 at 50 ms divides by 240 instead, and 120 * 8 / 240 = 4. Position 2 of length 1 gives
// 480 * 5 / 240 = 10, beyond the 5 frames.
TEST(SceneActorMotionTest, MapsTheClassicProgressOntoTheFrames) {
  struct Case {
    int16_t position, length;
    uint32_t elapsed, frames, expected;
  } cases[] = {
      {0, 4, 0, 8, 0},   {1, 4, 0, 8, 2},   {1, 4, 50, 8, 3},  // (240 + 120) x 8 / 960
      {3, 4, 99, 8, 7},  {0, 0, 50, 8, 4},  {2, 1, 0, 5, 10},
  };
  for (const auto& c : cases) {
    FakeCostume costume;
    costume.AddTrack(20, 0, c.frames);
    scene::SceneActorMotion actor;
    ClassicActorEntry e = Entry(0, 0, 20);
    e.limbs[0].position = c.position;
    e.limbs[0].length = c.length;
    e.limbs[0].x = 7;
    actor.Update(e, &costume, 1);
    actor.Advance(c.elapsed, 100, &costume);
    // Only limb 0 has a track, so one Advance records one call; the check guards back() against an
    // empty list.
    ASSERT_FALSE(costume.calls.empty());
    EXPECT_EQ(costume.calls.back().frame, c.expected) << c.position << "/" << c.length << " at " << c.elapsed;
    EXPECT_EQ(costume.calls.back().actor, 3u);
    EXPECT_FLOAT_EQ(actor.Limb(0).offsetX, 7.0f);
  }
}

TEST(SceneActorMotionTest, OnlyTheLowestPlayingLimbDrivesMotion) {
  FakeCostume costume;
  costume.AddTrack(20, 2, 3);
  costume.AddTrack(20, 5, 3);
  scene::SceneActorMotion actor;
  ClassicActorEntry e = Entry(0, 0, 20);
  // Limbs 0 and 1 are active but have no track, so being the lowest active limb is not enough;
  // limb 2 is the first that plays, and limb 5 plays without driving.
  for (int i : {1, 2, 5}) e.limbs[i] = e.limbs[0];
  actor.Update(e, &costume, 1);
  for (int i = 0; i < scene::kSceneActorLimbs; ++i) EXPECT_EQ(actor.Limb(i).drivesMotion, i == 2 ? 1 : 0) << i;
}

TEST(SceneActorMotionTest, CostumeChangeAndRoomFourRule) {
  FakeCostume costume;
  for (uint32_t limb = 0; limb < 3; ++limb) costume.AddTrack(6, limb, 2);
  scene::SceneActorMotion actor;
  ClassicActorEntry e = Entry(0, 0, 6, 302);
  e.limbs[1] = e.limbs[0];
  e.limbs[2] = e.limbs[0];
  EXPECT_TRUE(actor.CostumeChanges(e));
  // The limbs are reset although no costume is given, and the entry is still stored, which is why
  // CostumeChanges turns false below.
  actor.Update(e, nullptr, 4);  // costume not loaded: nothing plays yet
  EXPECT_EQ(actor.Limb(0).code, scene::kNoAnimation);
  EXPECT_FALSE(actor.CostumeChanges(e));
  // The same entry again, now with a costume: code 6 differs from kNoAnimation, so the limbs
  // start, and the room rule then stops limbs 1 and 2 only.
  actor.Update(e, &costume, 4);
  EXPECT_TRUE(actor.Limb(0).playing);
  EXPECT_FALSE(actor.Limb(1).playing);
  EXPECT_FALSE(actor.Limb(2).playing);
  // The flag is cleared in the actor's own copy; e keeps its visible limbs and is used again for
  // room 5.
  EXPECT_EQ(actor.Held().limbs[1].visible, 0);
  scene::SceneActorMotion elsewhere;
  elsewhere.Update(e, &costume, 5);
  EXPECT_TRUE(elsewhere.Limb(1).playing);
  EXPECT_TRUE(elsewhere.Limb(2).playing);
}

TEST(SceneActorDepthTest, SortsAscendingByExchange) {
  struct Case {
    std::vector<int32_t> keys;
    // Lists entry indices, not ranks: for keys 30, 10, 20 the smallest is entry 1, then 2, then 0.
    std::vector<int> order;
  } cases[] = {
      {{30, 10, 20}, {1, 2, 0}},
      {{5, 5, 1}, {2, 1, 0}},  // equal keys: the exchange with the smaller key reverses them
      {{7, 7, 7}, {0, 1, 2}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    int order[scene::kSceneActorSlots] = {};
    scene::SortActorKeys(c.keys.data(), static_cast<int>(c.keys.size()), order);
    EXPECT_EQ(std::vector<int>(order, order + c.keys.size()), c.order);
  }
  vrask::ClassicFrameSnapshot snapshot;
  ClassicActorEntry a = Entry(0, 100, 1), b = Entry(0, 50, 1);
  a.depthOffset = -60;  // key 40
  b.elevation = 10;     // key 60
  // The entry with the larger key goes in first, so the expected order 1, 0 differs from the list
  // order.
  snapshot.actors.PushBack(b);
  snapshot.actors.PushBack(a);
  int order[scene::kSceneActorSlots] = {};
  ASSERT_EQ(scene::SortActorsByDepth(snapshot, order), 2);
  EXPECT_EQ(order[0], 1);
  EXPECT_EQ(order[1], 0);
}

// With the ratios set below, range C0 gives 0.5 and range D0 gives 0.25, so the result tells which
// range an actor took. The costume 303 case uses actor 2 to show that black also replaces the hero
// brightness.
TEST(SceneActorTintTest, RoomsActorsAndCostumes) {
  struct Case {
    const char* name;
    uint8_t room;
    uint32_t actor, costume;
    qon::Colour expected;
  } cases[] = {
      {"hero takes the 0xC0 range", 1, 2, 5, {0.5f, 0.5f, 0.5f, 1}},
      {"hero in costume 224 takes the 0xD0 range", 1, 2, 224, {0.25f, 0.25f, 0.25f, 1}},
      {"other actor takes the 0xD0 range", 1, 9, 5, {0.25f, 0.25f, 0.25f, 1}},
      {"rooms 84 and 85 blacken costumes 302-304", 85, 2, 303, {0, 0, 0, 1}},
      {"room 84, costume 305 stays", 84, 9, 305, {0.25f, 0.25f, 0.25f, 1}},
      {"room 73 actor 6 follows entry 130", 73, 6, 5, {0.25f * 0.8f, 0.25f * 0.8f, 0.25f * 0.8f, 1}},
      {"room 73 actor 7 follows entry 217", 73, 7, 5, {0.25f * 0.4f, 0.25f * 0.4f, 0.25f * 0.4f, 1}},
      {"room 52 actor 7", 52, 7, 5, {0, 0.25f * 1.3f, 0.25f * 1.375f, 1}},
      {"room 88 actor 10", 88, 10, 5, {0.2f, 0.2f, 0.2f, 1}},
      {"room 88 actor 9", 88, 9, 5, {0.25f, 0.25f, 0.25f, 1}},
  };
  for (const auto& c : cases) {
    vrask::ClassicFrameSnapshot snapshot;
    snapshot.presentationRoom = c.room;
    snapshot.rangeRatioC0 = 0.5f;
    snapshot.rangeRatioD0 = 0.25f;
    // 51 / 255 is 0.2, which matches neither range ratio, so the room 88 case shows that the
    // brightness is replaced and not scaled.
    snapshot.uniformIntensity = 51;
    snapshot.ratios[130][0] = snapshot.ratios[130][1] = 9.0f;  // only the third ratio counts
    snapshot.ratios[130][2] = 0.8f;
    snapshot.ratios[217][2] = 0.4f;
    const qon::Colour tint = scene::ComputeActorTint(snapshot, c.actor, c.costume);
    EXPECT_NEAR(tint.r, c.expected.r, 1e-5f) << c.name;
    EXPECT_NEAR(tint.g, c.expected.g, 1e-5f) << c.name;
    EXPECT_NEAR(tint.b, c.expected.b, 1e-5f) << c.name;
    EXPECT_FLOAT_EQ(tint.a, 1.0f) << c.name;
  }
}

TEST(SceneActorTintTest, WhiteFlashDrawsOnlyCostumes47To49) {
  // 46 and 50 lie just outside the range and pin both of its ends.
  for (uint32_t costume : {46u, 47u, 48u, 49u, 50u}) {
    EXPECT_EQ(scene::IsActorDrawnInFlash(true, costume), costume >= 47 && costume <= 49) << costume;
    EXPECT_TRUE(scene::IsActorDrawnInFlash(false, costume)) << costume;
  }
}

}  // namespace

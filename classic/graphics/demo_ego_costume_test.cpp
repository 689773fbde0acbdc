// The demo's ego (actor 1, costume 1) as the engine draws him on the classic
// screen: his legs step while he walks, differently facing the player, away
// from him and to the side, and his mouth moves while he talks.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "classic/graphics/actor_ops.h"
#include "classic/graphics/costume_animation.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_screen.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;

constexpr int kEgo = 1;
constexpr int kFirstEgoEntry = 192;  // the lit entries only the ego takes in the hall
constexpr int kLastEgoEntry = 199;
constexpr int kHeadRows = 7;         // his head: the top rows of his 24

// The ego's pixels on the screen relative to his position: (dx, dy, entry).
using Picture = std::set<std::tuple<int, int, int>>;

Picture egoPicture() {
  const ActorRecord& a = actorRecord(kEgo);
  const int x = a.x - virtualScreens().screens[kMainScreen].xstart;
  const int y = a.y - a.elevation;
  const uint8_t* screen = vraskState().screen.classicScreen;
  Picture picture;
  for (int dy = -30; dy < 4; ++dy) {
    for (int dx = -8; dx <= 8; ++dx) {
      if (x + dx < 0 || x + dx >= kClassicWidth || y + dy < 0 || y + dy >= kClassicHeight) continue;
      const int entry = screen[(y + dy) * kClassicWidth + x + dx];
      if (entry >= kFirstEgoEntry && entry <= kLastEgoEntry) picture.insert({dx, dy, entry});
    }
  }
  return picture;
}

// The pictures the ego shows over the next passes (each wait for the
// engine is one pass on), only those while he faces `facing` when it is given.
std::vector<Picture> watch(RunningEngine& engine, int passes, int facing = -1) {
  std::vector<Picture> seen;
  for (int i = 0; i < passes; ++i) {
    Picture picture;
    int faced = -1;
    EXPECT_TRUE(engine.OnEngine([&] {
      picture = egoPicture();
      faced = actorRecord(kEgo).facing;
    }));
    EXPECT_GT(picture.size(), 40u) << "the ego is not on the screen";
    if (facing < 0 || faced == facing) seen.push_back(picture);
  }
  return seen;
}

TEST(DemoEgoCostume, HisLegsStepWhileHeWalksInEachDirectionAndHisMouthMovesWhileHeTalks) {
  RunningEngine engine(classic_asm::BuildDemoData(ZEM_DEMO_DIR));
  ASSERT_TRUE(engine.started());
  engine.Frames(3);
  const struct {
    const char* name;
    int fromX, fromY, toX, toY;
    int facing;  // once he has turned
  } walks[] = {
      {"to the side", 40, 125, 170, 125, 1},
      {"towards the player", 100, 111, 100, 139, 2},
      {"away from the player", 100, 139, 100, 111, 3},
  };
  std::vector<std::set<Picture>> walking;
  for (const auto& walk : walks) {
    SCOPED_TRACE(walk.name);
    ASSERT_TRUE(engine.OnEngine([&] {
      PutActor(kEgo, walk.fromX, walk.fromY, 0);
      StartWalk(kEgo, walk.toX, walk.toY, kNoFacing);
    }));
    const std::vector<Picture> seen = watch(engine, 10, walk.facing);
    const std::set<Picture> distinct(seen.begin(), seen.end());
    EXPECT_GE(distinct.size(), 3u) << "his walk shows " << distinct.size() << " picture(s)";
    walking.push_back(distinct);
  }
  for (size_t a = 0; a < walking.size(); ++a) {
    for (size_t b = a + 1; b < walking.size(); ++b) {
      for (const Picture& picture : walking[a]) {
        EXPECT_EQ(walking[b].count(picture), 0u) << "walking " << walks[a].name << " looks like walking " << walks[b].name;
      }
    }
  }

  // Standing, facing the player; then talking.
  ASSERT_TRUE(engine.OnEngine([&] {
    PutActor(kEgo, 100, 125, 0);
    StartAnim(kEgo, 3, 2);
  }));
  const Picture standing = watch(engine, 2).back();
  ASSERT_TRUE(engine.OnEngine([&] { StartAnim(kEgo, 4, 2); }));
  int mouthFrames = 0;
  for (const Picture& talking : watch(engine, 6)) {
    if (talking == standing) continue;
    ++mouthFrames;
    Picture below, belowStanding;
    for (const auto& p : talking) {
      if (std::get<1>(p) >= -24 + kHeadRows) below.insert(p);
    }
    for (const auto& p : standing) {
      if (std::get<1>(p) >= -24 + kHeadRows) belowStanding.insert(p);
    }
    EXPECT_EQ(below, belowStanding) << "only his head changes while he talks";
  }
  EXPECT_GE(mouthFrames, 2) << "his mouth does not move";
}

}  // namespace
}  // namespace vrask

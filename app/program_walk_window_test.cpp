// Walk to, the verb in force whenever no other is chosen, as a player uses it
// in a real window (under Xvfb), in either look: a left click on the floor
// walks the ego there and one on the door walks him to it (without going
// through), at the start of a game and again after a sentence has run. The
// hall's table is no floor: he starts in front of it, a click on its cloth
// takes him before it and he walks round it to the door. The suite's
// fixture: app/program_window_suite_for_tests.h. ctest gives every test its
// own process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/program_window_suite_for_tests.h"
#include "classic/engine/variables.h"
#include "classic/host/classic_frame_snapshot.h"
#include "game/shell/game_test_support.h"

namespace {

class ProgramWalk : public ProgramWindow, public ::testing::WithParamInterface<bool> {
 protected:
  // "x,y" of the ego's feet in the latest classic frame; "none" before he is there.
  static std::string Ego() {
    const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
    return ego != nullptr ? Text({ego->x, ego->y}) : "none";
  }
  static bool EgoNear(int x, int y) {
    const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
    return ego != nullptr && ego->animationBit1 == 0 && std::abs(ego->x - x) <= 2 && std::abs(ego->y - y) <= 2;
  }
  // Whether the ego's feet are on the floor the hall's table stands on,
  // classic (136, 104) to (200, 136): standing there he is drawn on its cloth.
  static bool EgoOnTheTable() {
    const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
    return ego != nullptr && ego->x >= 136 && ego->x < 200 && ego->y >= 104 && ego->y < 136;
  }

  // A left click on a classic screen point, then the frames until the ego
  // stands near (x, y): whether he got there. walkedOverTheTable_ says
  // whether he set foot on the table's floor on the way.
  bool ClickAndWalk(SDL_Point click, int x, int y) {
    walkedOverTheTable_ = false;
    ClickOn(click.x, click.y);
    return PlayUntil(
        [&] {
          walkedOverTheTable_ = walkedOverTheTable_ || EgoOnTheTable();
          return EgoNear(x, y);
        },
        300);
  }

  bool walkedOverTheTable_ = false;
};

TEST_P(ProgramWalk, ALeftClickWalksToTheFloorAndRoundTheTableToTheDoorBeforeAndAfterASentence) {
  const bool classicLook = GetParam();
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(PlayUntil(
      [] {
        const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
        return ego != nullptr && ego->x == 150 && ego->animationBit1 == 0;
      },
      600))
      << "the ego is at " << Ego();
  EXPECT_FALSE(EgoOnTheTable()) << "the ego starts on the table at " << Ego();
  if (classicLook) {
    ASSERT_TRUE(SwitchToTheClassicLook());
  }

  EXPECT_TRUE(ClickAndWalk({60, 128}, 60, 128)) << "a click on the floor: the ego is at " << Ego() << " "
                                                << Variables({139, 140});
  // The door's approach point lies before it (272, 140); he stays in the hall
  // and walks round the table from its left.
  EXPECT_TRUE(ClickAndWalk({296, 116}, 272, 140)) << "a click on the door: the ego is at " << Ego() << " "
                                                  << Variables({139, 140});
  EXPECT_FALSE(walkedOverTheTable_) << "the ego walked over the table to the door";
  Play(30);
  EXPECT_EQ(vrask::readVariable(4), 1) << "the ego went through the door";
  // The front of the tablecloth, (1050, 860) of the remastered hall at 1920 x
  // 1080: the ego walks to the floor before the table and stands there.
  ClickOn(175, 118);
  ASSERT_TRUE(PlayUntil(
      [] {
        const vrask::ClassicActorEntry* ego = vrask::ClassicFrameSnapshot::Latest().FindEgoActor();
        return ego != nullptr && ego->x < 250 && ego->animationBit1 == 0;
      },
      300))
      << "a click on the table's cloth: the ego is at " << Ego();
  EXPECT_FALSE(EgoOnTheTable()) << "a click on the table's cloth: the ego stands on it at " << Ego();
  EXPECT_GE(vrask::ClassicFrameSnapshot::Latest().FindEgoActor()->y, 136)
      << "a click on the table's cloth: the ego is not in front of it at " << Ego();

  // "Look at" the butler: the ego says his line, and walk to is in force again.
  Press('l');
  ClickOn(236, 100);
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() > 0; }, 300))
      << Variables({139, 140});
  ASSERT_TRUE(PlayUntil([] { return vrask::ClassicFrameSnapshot::Latest().TalkTextCount() == 0; }, 300));
  EXPECT_TRUE(ClickAndWalk({120, 132}, 120, 132)) << "a click on the floor after a sentence: the ego is at "
                                                  << Ego() << " " << Variables({139, 140});
}

INSTANTIATE_TEST_SUITE_P(BothLooks, ProgramWalk, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "Classic" : "Remastered");
});

}  // namespace

// Walk to, the verb in force whenever no other is chosen, as a player uses it
// in a real window (under Xvfb), in either look: a left click on the floor
// walks the ego there and one on the door walks him to it (without going
// through), at the start of a game and again after a sentence has run. The
// suite's fixture: app/program_window_suite_for_tests.h. ctest gives every
// test its own process.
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

  // A left click on a classic screen point, then the frames until the ego
  // stands near (x, y): whether he got there.
  bool ClickAndWalk(SDL_Point click, int x, int y) {
    ClickOn(click.x, click.y);
    return PlayUntil([&] { return EgoNear(x, y); }, 300);
  }
};

TEST_P(ProgramWalk, ALeftClickWalksToTheFloorAndToTheDoorBeforeAndAfterASentence) {
  const bool classicLook = GetParam();
  ASSERT_TRUE(StartProgram());
  PlayIntoTheHall();
  ASSERT_TRUE(PlayUntil([] { return EgoNear(150, 130); }, 600)) << "the ego is at " << Ego();
  if (classicLook) {
    ASSERT_TRUE(SwitchToTheClassicLook());
  }

  EXPECT_TRUE(ClickAndWalk({60, 128}, 60, 128)) << "a click on the floor: the ego is at " << Ego() << " "
                                                << Variables({139, 140});
  // The door's approach point lies before it (272, 140); he stays in the hall.
  EXPECT_TRUE(ClickAndWalk({296, 116}, 272, 140)) << "a click on the door: the ego is at " << Ego() << " "
                                                  << Variables({139, 140});
  Play(30);
  EXPECT_EQ(vrask::readVariable(4), 1) << "the ego went through the door";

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

// The Game's cutscene skip on its own frame clock (1/60 s): the half-second
// hold that readies it, the prompt's fade, and what a skip does.
#include <gtest/gtest.h>

#include "classic/engine/vrask_state.h"
#include "game/game_test_support.h"

namespace {

class CutsceneSkipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool memoryUp = qon::MemoryManager::Instance().Initialize(kGlobalRegionBytes);
    ASSERT_TRUE(memoryUp);
    game_.CompleteSubsystems();
    vrask::vraskState().host.pendingKey = 0;
  }
  // Frames of 1/60 s with the cutscene flag and the skip button as given.
  void Frames(int count, bool cutscene, bool held) {
    for (int i = 0; i < count; ++i) {
      game_.SetSkipButtonHeld(held);
      game_.UpdateCutsceneSkip(cutscene);
    }
  }
  TestGame game_;
};

TEST_F(CutsceneSkipTest, HoldingHalfASecondReadiesTheSkipAndLettingGoEarlyDoesNot) {
  Frames(2, true, false);  // the cutscene begins
  Frames(1, true, true);   // the press
  Frames(28, true, true);
  EXPECT_FALSE(game_.IsSkipReady()) << "after 28 frames held";
  Frames(3, true, true);
  EXPECT_TRUE(game_.IsSkipReady());
  // Released, pressed again: the hold starts over.
  Frames(1, true, false);
  EXPECT_FALSE(game_.IsSkipReady());
  Frames(1, true, true);
  Frames(20, true, true);
  Frames(1, true, false);
  EXPECT_FALSE(game_.IsSkipReady()) << "a short hold";
  // Outside a cutscene holding does nothing.
  Frames(1, false, false);
  Frames(40, false, true);
  EXPECT_FALSE(game_.IsSkipReady());
}

TEST_F(CutsceneSkipTest, ThePromptFadesInAtThePressAndOutASecondAfterTheRelease) {
  Frames(2, true, false);
  EXPECT_FLOAT_EQ(game_.GetSkipPromptAlpha(), 0.0f);
  Frames(7, true, true);
  EXPECT_GT(game_.GetSkipPromptAlpha(), 0.99f);
  Frames(1, true, false);
  Frames(50, true, false);
  EXPECT_GT(game_.GetSkipPromptAlpha(), 0.99f) << "still shown just under a second after the release";
  Frames(80, true, false);
  EXPECT_LT(game_.GetSkipPromptAlpha(), 0.01f);
}

TEST_F(CutsceneSkipTest, ASkipPostsEscapeOnlyDuringACutscene) {
  game_.useScriptedSnapshot = true;
  game_.scripted.exists = game_.scripted.ready = true;
  game_.scripted.cutscene = false;
  game_.SkipCutscene();
  EXPECT_EQ(vrask::vraskState().host.pendingKey, 0);
  game_.scripted.cutscene = true;
  game_.SkipCutscene();
  EXPECT_EQ(vrask::vraskState().host.pendingKey, 27);
}

}  // namespace

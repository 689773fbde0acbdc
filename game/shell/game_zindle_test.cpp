// The Zindle branch of the timer pump with an interpreter of the test's own:
// bursts of its tick callback, the frame in 5:6:5 and the game-over box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/screen/stand_in_tasks.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "game/tasks/task_stack.h"

namespace {

// The tick callback is a bare function pointer with no context argument, so its count has to be a
// global; StartAndPlay zeroes it for the next test.
int g_zindleTicks = 0;
void ZindleTick() { ++g_zindleTicks; }

// Its fields are public so that a test can steer the interpreter (cutScene, gameOverAtStep) and
// read back what the pump asked of it (steps, clears).
class TestZindle : public ZindleService {
 public:
  bool IsRunning() override { return running; }
  bool IsGameOver() override { return gameOver; }
  void Start() override { running = true; }
  void Stop() override { running = false; }
  void (*GetTickCallback())() override { return &ZindleTick; }
  int32_t GetTickRate() override { return 240; }
  int16_t GetSpeed() override { return speed; }
  void StepAndCopyFrame(ZindleFrame* frame) override {
    ++steps;
    // Entry 3 is 0x030609. From entry 86 on, three times i no longer fits the blue byte and
    // carries into green, so the channels stop being plain multiples.
    for (int i = 0; i < 256; ++i) frame->palette[i] = static_cast<uint32_t>(i * 0x010203);
    // The index wraps at 256: pixel 37 holds 259 - 256 = 3.
    for (int i = 0; i < 320 * 200; ++i) frame->screen[i] = static_cast<uint8_t>(i * 7);
    // steps is raised before this comparison, so 3 ends the game during the third step, and the
    // default -1 never matches.
    if (steps == gameOverAtStep) gameOver = true;
  }
  void ClearPendingRequests() override { ++clears; }
  bool IsInCutScene() override { return cutScene; }

  bool running = false;
  bool cutScene = false;
  bool gameOver = false;
  int16_t speed = 2;
  int steps = 0;
  int gameOverAtStep = -1;
  int clears = 0;
};

// Notes each message box's text and then lets the base class build the box, so the box still opens
// and can be closed by a press.
class RecordingFactory : public StandInTaskFactory {
 public:
  using StandInTaskFactory::StandInTaskFactory;
  Task* CreateMessageBox(const MessageBoxRequest& request, TwoDee::SpriteBuffer* buffer) override {
    texts.push_back(request.text);
    return StandInTaskFactory::CreateMessageBox(request, buffer);
  }
  std::vector<std::string> texts;
};

class ZindleGame : public GameWindowTest {
 protected:
  void StartAndPlay() {
    auto zindle = std::make_unique<TestZindle>();
    // The raw pointer is taken before the move; the subsystems own the object from then on.
    zindle_ = zindle.get();
    ShellSubsystems subsystems;
    subsystems.zindle = std::move(zindle);
    // The factory needs the game and its task root, so it can only be built in this callback, once
    // the game exists.
    ASSERT_TRUE(Start(std::move(subsystems), [&](TestGame* game) {
      auto factory = std::make_unique<RecordingFactory>(game, &game->GetTaskRootRef());
      factory_ = factory.get();
      game->Subsystems().tasks = std::move(factory);
    }));
    ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameRunning && game_->GetCurrentRoom() == 1; }, 3000));
    // Ticks counted before play starts must not show up in a test's first burst.
    g_zindleTicks = 0;
    game_->StartZindleGame();
  }

  TestZindle* zindle_ = nullptr;
  RecordingFactory* factory_ = nullptr;
};

TEST_F(ZindleGame, TicksComeInBurstsOfAtLeastFourSixtieths) {
  StartAndPlay();
  std::vector<int> calls;
  // At 240 ticks a second a frame of 1/60 brings 4. The fifth frame makes 20, of which 16 run and
  // 4 stay over, so the ninth and thirteenth are the next to pass 16.
  for (int i = 0; i < 13; ++i) {
    const int before = g_zindleTicks;
    Frame(1.0 / 60.0);
    calls.push_back(g_zindleTicks - before);
  }
  // Speed 2 counts as 4: 16 ticks a burst, the first once more than 16 gathered.
  const std::vector<int> expected{0, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0, 16};
  EXPECT_EQ(calls, expected);
}

TEST_F(ZindleGame, TheFrameIsConvertedThroughThePaletteInto565) {
  StartAndPlay();
  Frame();
  ASSERT_GT(zindle_->steps, 0);
  const uint16_t* pixels = game_->GetZindlePixels();
  ASSERT_NE(pixels, nullptr);
  // Besides the first and last pixels this takes one past the index's wrap (37) and one inside a
  // row. The last has index 249, whose palette entry carries between channels.
  for (int i : {0, 1, 37, 320 * 100 + 5, 320 * 200 - 1}) {
    const uint32_t rgb = static_cast<uint8_t>(i * 7) * 0x010203u;
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    // Pixel 37 has colour 0x030609: red 3 >> 3 is 0, green 6 >> 2 is 1 and blue 9 >> 3 is 1, which
    // gives 33.
    EXPECT_EQ(pixels[i], ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)) << "pixel " << i;
  }
  EXPECT_TRUE(game_->IsClassicShown()) << "the Zindle frame shows through the classic picture";
}

TEST_F(ZindleGame, TheGameOverBoxOpensOnceAndLaterFramesConvertNothing) {
  StartAndPlay();
  zindle_->gameOverAtStep = 3;
  for (int i = 0; i < 10; ++i) Frame();
  ASSERT_EQ(factory_->texts, std::vector<std::string>{"MENU_ZL_GAME_OVER"});
  const int steps = zindle_->steps;
  EXPECT_EQ(steps, 3);
  // The cast holds only while the game's input is a LeastInput; StartAndPlay passes no other.
  static_cast<LeastInput*>(game_->Subsystems().input.get())->PressAccept();  // closes the box
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(zindle_->steps, steps);
  // gameOver is still set during these 30 frames, so a box opened per frame instead of per game
  // would show here.
  EXPECT_EQ(factory_->texts.size(), 1u);
}

TEST_F(ZindleGame, StoppingRestoresTheRemasteredLookAndClearsTheRequests) {
  StartAndPlay();
  Frame();
  game_->StopZindleGame(true);
  EXPECT_FALSE(game_->IsZindleGameActive());
  EXPECT_FALSE(game_->IsClassicShown());
  EXPECT_EQ(game_->GetOptions().GetRemasteredArt(), 1);
  EXPECT_EQ(zindle_->clears, 1);
}

// The Zindle menu dims its save row by the interpreter's cut-scene, and only
// while the earlier game runs.
TEST_F(ZindleGame, TheCutSceneIsTheInterpretersWhileItsGameRuns) {
  StartAndPlay();
  EXPECT_FALSE(game_->Game::IsZindleInCutScene());
  zindle_->cutScene = true;
  EXPECT_TRUE(game_->Game::IsZindleInCutScene());
  game_->StopZindleGame(true);
  EXPECT_FALSE(game_->Game::IsZindleInCutScene()) << "a stopped game plays no cut-scene";
}

}  // namespace

// The host's own slots that need no window.
#include "game/shell/sdl_game.h"

#include <gtest/gtest.h>

#include <string>

#include "game/saves/no_descriptors_left_for_tests.h"
#include "game/shell/game_test_support.h"
#include "platform/file.h"

namespace {

int ChainLength(TwoDee::UI::Event<void>* event) {
  int length = 0;
  for (auto* handler = event->GetHead(); handler != nullptr; handler = handler->GetNext()) ++length;
  return length;
}

TEST(SdlGame, ASecondDisplaySubscriptionKeepsTheOneHandler) {
  TestGame game;
  TwoDee::UI::Event<void>* event = game.GetDisplayChangedEvent();
  game.SubscribeDisplayChanged();
  auto* first = event->GetHead();
  ASSERT_NE(first, nullptr);
  game.SubscribeDisplayChanged();
  EXPECT_EQ(event->GetHead(), first) << "the first handler was dropped";
  EXPECT_EQ(ChainLength(event), 1) << "a second handler was added";
  game.UnsubscribeDisplayChanged();
  EXPECT_EQ(ChainLength(event), 0);
  EXPECT_FALSE(game.IsDisplaySubscribed());
  game.UnsubscribeDisplayChanged();  // harmless when not subscribed
}

TEST(SdlGame, InitRefusesEveryStateButPreInitialised) {
  TestGame game;
  EXPECT_FALSE(game.Init(nullptr));
  EXPECT_EQ(game.GetState(), kGameConstructed);
}

// A start-up failure over a file whose open the system refused for want of
// descriptors names the file with that cause, whatever the reader made of it
// ("cannot be decoded"), and the box's words say so: the file is not called
// damaged or missing. A file opened without trouble keeps the reader's words.
TEST(SdlGame, AFileRefusedForWantOfDescriptorsIsToldSoNotDamaged) {
  // A file that is there, by a name the test can give whole.
  static constexpr const char* kThere = "/proc/self/status";
  struct Case {
    const char* file;
    FileFault given;
    bool refused;
    std::string line;
    FileFault told;
  } const cases[] = {
      {"fonts/probe_50.ftx", FileFault::kDamaged, true,
       "zembrolia: fonts/probe_50.ftx: the file could not be opened: too many files are open\n",
       FileFault::kNoDescriptors},
      // Called missing by a reader whose open was refused: it is there.
      {kThere, FileFault::kMissing, true,
       "zembrolia: " + std::string(kThere) + ": the file could not be opened: too many files are open\n",
       FileFault::kNoDescriptors},
      // Not there at all: missing, whatever opens of its name were refused.
      {"shaders/gone.fx.gl", FileFault::kMissing, true, "zembrolia: shaders/gone.fx.gl: the picture cannot be decoded\n",
       FileFault::kMissing},
      {"fonts/probe_50.ftx", FileFault::kDamaged, false, "zembrolia: fonts/probe_50.ftx: the picture cannot be decoded\n",
       FileFault::kDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    platform::ForgetDescriptorRefusalsForTesting();
    if (c.refused) {
      FileOpensFail noDescriptors;
      platform::File file;
      const std::string opened = c.file[0] == '/' ? c.file : std::string("/data/") + c.file;
      EXPECT_FALSE(file.Open(opened.c_str(), true, false, platform::FileCreation::kOpenExisting));
    }
    TestGame game;
    game.CompleteSubsystems();  // no texts loaded: the box waits for them
    testing::internal::CaptureStderr();
    game.FailStartup("MENU_DATA_FAIL", c.file, "the picture cannot be decoded", c.given);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_STREQ(game.GetFailedFile(), c.file);
    EXPECT_EQ(game.GetFailedFault(), c.told);
  }
  platform::ForgetDescriptorRefusalsForTesting();
}

}  // namespace

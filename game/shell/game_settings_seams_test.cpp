// What the settings menu asks of the Game through the task-tree host: the
// localization built again in the Game's localization heap (a failed table is
// reported, not a start-up failure), and the text language told to the save
// manager.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "game/screen/game_task_host.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"

namespace {

class RecordingLocalization : public LeastLocalization {
 public:
  bool Load(int32_t language, qon::Heap* heap) override {
    loads.push_back({language, heap});
    return answer;
  }
  const char* GetFailedFile() override { return "localization/de.uitext.info"; }
  const char* GetFailure() override { return "the file is missing"; }

  bool answer = true;
  std::vector<std::pair<int32_t, qon::Heap*>> loads;
};

class HeapGame : public TestGame {
 public:
  using TestGame::TestGame;
  qon::Heap* LocalizationHeap() { return &localizationHeap_; }
};

TEST(GameSettingsSeams, TheLocalizationIsReloadedIntoTheLocalizationHeap) {
  for (const bool loads : {true, false}) {
    SCOPED_TRACE(loads ? "the tables load" : "the tables fail");
    ShellSubsystems subsystems;
    auto* localization = new RecordingLocalization;
    localization->answer = loads;
    subsystems.localization.reset(localization);
    HeapGame game(std::move(subsystems));
    game.CompleteSubsystems();
    GameTaskHost* host = &game;
    EXPECT_EQ(host->ReloadLocalization(3), loads);
    ASSERT_EQ(localization->loads.size(), 1u);
    EXPECT_EQ(localization->loads[0].first, 3);
    EXPECT_EQ(localization->loads[0].second, game.LocalizationHeap());
    EXPECT_FALSE(game.HasFailedStartup()) << "the game plays on with the keys";
  }
}

TEST(GameSettingsSeams, TheTextLanguageReachesTheSaveManager) {
  HeapGame game;
  game.CompleteSubsystems();
  GameTaskHost* host = &game;
  host->SetTextLanguage(4);
  EXPECT_EQ(game.Subsystems().saves->GetTextLanguage(), 4);
}

}  // namespace

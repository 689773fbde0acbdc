// What the Game tells the in-game overlay: every new classic frame, the
// script-started and verb-highlight messages, a room change, a look switch
// (also the earlier game's start and stop), a new game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "classic/host/classic_message_ring.h"
#include "game/input/input_fakes_for_tests.h"
#include "game/screen/stand_in_tasks.h"
#include "game/shell/game_test_support.h"
#include "game/shell/least_shell_services.h"
#include "runtime/memory_manager.h"
#include "scene/room_facts.h"

namespace {

// Turns each overlay call into a line of text, so a test can compare both the calls and their
// order. The three ways of closing get different lines, since the Game picks among them by
// occasion.
class RecordingOverlay : public FakeOverlay {
 public:
  // Must be set before the first call, as the methods use it unchecked.
  std::vector<std::string>* record = nullptr;
  void OnClassicTick() override { record->push_back("tick"); }
  // Two 16-bit numbers, low byte first: bytes 44, 0, 18, 0 are recorded as "script 44 18".
  void OnClassicEventMessage(const uint8_t* payload) override {
    record->push_back("script " + std::to_string(payload[0] | payload[1] << 8) + " " +
                      std::to_string(payload[2] | payload[3] << 8));
  }
  void OnVerbHighlight(int32_t verb, int32_t state) override {
    record->push_back("highlight " + std::to_string(verb) + " " + std::to_string(state));
  }
  void CloseAllAndHoldInput() override { record->push_back("close, hold"); }
  void CloseAllAndStopGraceTimer() override { record->push_back("close, grace"); }
  void CloseAllAndClearSentence() override { record->push_back("close, sentence"); }
};

class OverlayTasks : public StandInTaskFactory {
 public:
  using StandInTaskFactory::StandInTaskFactory;
  // The overlays write into this vector, so the factory has to outlive them.
  std::vector<std::string> record;
  GameplayOverlay* CreateOverlay() override {
    auto* overlay = new RecordingOverlay;
    overlay->record = &record;
    return overlay;
  }
};

class GameOverlayCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(GlobalMemoryUpForTests());
    game_ = std::make_unique<TestGame>();
    auto tasks = std::make_unique<OverlayTasks>(game_.get(), &game_->GetTaskRootRef());
    // Keeps a plain pointer before ownership moves to the Game, so the tests can still read the
    // record.
    tasks_ = tasks.get();
    game_->Subsystems().tasks = std::move(tasks);
    game_->CompleteSubsystems();
    GameTask& root = game_->GetTaskRootRef();
    // The tree comes first, then the gameplay tasks, after which the overlay must exist.
    root.BuildTaskTree(game_.get(), tasks_, nullptr);
    root.BuildGameplayTasks();
    ASSERT_NE(root.GetOverlay(), nullptr);
    game_->useScriptedSnapshot = true;
    game_->scripted.exists = game_->scripted.ready = true;
    // Drops whatever building the tasks recorded; the tests compare from the first entry.
    tasks_->record.clear();
  }
  // The room and the task tree are taken down while the Game and the factory they use still exist.
  void TearDown() override {
    game_->SetRoomData(qon::ResourceHandle());
    game_->GetTaskRootRef().DestroyTaskTree();
  }

  std::unique_ptr<TestGame> game_;
  OverlayTasks* tasks_ = nullptr;
};

// Frame 7 ticks once however often it is pumped. Frame 8 gives nothing while held, but must not be
// marked as seen either: it ticks once the hold ends, which makes two.
TEST_F(GameOverlayCalls, EachNewClassicFrameIsOneTick) {
  game_->scripted.frameCounter = 7;
  game_->PumpClassicTimer();
  game_->PumpClassicTimer();  // the same frame again
  game_->scripted.frameCounter = 8;
  game_->scripted.hold = true;  // a held snapshot is no new frame
  game_->PumpClassicTimer();
  game_->scripted.hold = false;
  game_->PumpClassicTimer();
  EXPECT_EQ(tasks_->record, (std::vector<std::string>{"tick", "tick"}));
}

TEST_F(GameOverlayCalls, ScriptStartsAndVerbHighlightsReachTheOverlay) {
  uint8_t payload[vrask::kMessagePayloadBytes] = {};
  payload[0] = 44, payload[2] = 18;  // script 44 with first argument 18
  game_->DeliverMessage(kGameRunning, vrask::kMsgScriptStarted, payload);
  uint8_t highlight[vrask::kMessagePayloadBytes] = {};
  highlight[0] = 8, highlight[4] = 3;  // verb 8, state 3
  game_->DeliverMessage(kGameRunning, vrask::kMsgVerbEvent, highlight);
  // The same payload under another type must leave no entry, so it is the type that decides.
  game_->DeliverMessage(kGameRunning, vrask::kMsgObjectStateChanged, payload);
  EXPECT_EQ(tasks_->record, (std::vector<std::string>{"script 44 18", "highlight 8 3"}));
}

// The room change and the look switch must give the first two entries. A new game may add others,
// so only the last entry is checked for it.
TEST_F(GameOverlayCalls, ARoomChangeALookSwitchAndANewGameCloseEverything) {
  LeastRoom room(3, 0);
  qon::ResourceEntry entry;
  entry.object.store(&room);
  game_->SetRoomData(qon::ResourceHandle(&entry, nullptr));
  game_->SetArtMode(true);
  game_->PrepareNewGame();
  ASSERT_GE(tasks_->record.size(), 3u);
  EXPECT_EQ(tasks_->record[0], "close, grace");
  EXPECT_EQ(tasks_->record[1], "close, hold");
  EXPECT_EQ(tasks_->record.back(), "close, sentence");
  // The Game's handle points to the entry and room on this stack frame, so it is emptied before
  // they go; TearDown would be too late.
  game_->SetRoomData(qon::ResourceHandle());
}

}  // namespace

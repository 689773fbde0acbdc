#include "game/screen/game_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/screen/stand_in_tasks.h"
#include "game/tasks/task_list.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"
#include "runtime/fiber_manager.h"

namespace {

using ::testing::ElementsAre;

std::string TopName(TaskStack* stack) { return stack->GetTop() ? stack->GetTop()->GetName().CStr() : "(empty)"; }

struct TaskTreeFixture : ::testing::Test {
  TaskTreeFixture() : factory(&host, &root) {
    host.root = &root;
    root.BuildTaskTree(&host, &factory, nullptr);
  }
  // Start-up as the Game runs it: splash, its end, step two, then the title
  // until it has handed over (the main menu is queued, not yet pushed).
  void StartUp() {
    root.PushSplash("English.Splash");
    root.Update(5000);
    root.BuildGameplayTasks();
    root.PrepareStartTasks();
    root.Update(16);
    for (int i = 0; i < 1000 && TopName(root.GetMenuStack()) == "Start Game"; ++i) root.Update(16);
  }

  FakeGameHost host;
  GameTask root;
  StandInTaskFactory factory;
};

TEST_F(TaskTreeFixture, TheTreeIsBuiltWithItsNamesModesAndTheMenusSpriteBuffer) {
  EXPECT_STREQ(root.GetGameStack()->GetName().CStr(), "Game State");
  EXPECT_STREQ(root.GetMenuStack()->GetName().CStr(), "Menu State");
  EXPECT_STREQ(root.GetNativeMenuStack()->GetName().CStr(), "Native Menu State");
  EXPECT_STREQ(root.GetMenuRenderTasks()->GetName().CStr(), "Menu Render Tasks");
  ASSERT_EQ(root.GetMenuRenderTasks()->GetCount(), 1u);
  EXPECT_STREQ(root.GetMenuRenderTasks()->GetAt(0)->GetName().CStr(), "UI::Menu Render Task");
  EXPECT_NE(root.GetMainSpriteBuffer(), nullptr);
  EXPECT_FALSE(root.GetMenuStack()->IsActive());

  // Only the native stack runs one queued operation at a time, and only when empty.
  root.GetNativeMenuStack()->Activate();
  root.GetNativeMenuStack()->QueuePush(factory.CreateControlsMenu(nullptr, false));
  root.GetNativeMenuStack()->QueuePush(factory.CreateControlsMenu(nullptr, false));
  root.GetNativeMenuStack()->Update(16);
  EXPECT_EQ(root.GetNativeMenuStack()->GetCount(), 1u);
}

TEST_F(TaskTreeFixture, StartUpShowsTheSplashForFiveSecondsThenTheFirstMenuStartsANewGame) {
  root.PushSplash("English.Splash");
  EXPECT_EQ(TopName(root.GetMenuStack()), "Splash");
  EXPECT_TRUE(root.GetMenuStack()->IsActive());
  EXPECT_TRUE(root.GetMenuRenderTasks()->IsActive());
  EXPECT_TRUE(root.GetNativeMenuStack()->IsActive());
  root.Update(4990);
  EXPECT_EQ(TopName(root.GetMenuStack()), "Splash");
  root.Update(10);
  EXPECT_TRUE(root.GetMenuStack()->IsEmpty());

  ASSERT_TRUE(root.BuildGameplayTasks());
  ASSERT_NE(root.GetRenderTask(), nullptr);
  EXPECT_STREQ(root.GetRenderTask()->GetName().CStr(), "UI::RenderTask");
  root.PrepareStartTasks();
  root.Update(16);  // the queued list and the title arrive
  EXPECT_TRUE(root.GetGameStack()->IsActive());
  EXPECT_EQ(TopName(root.GetMenuStack()), "Start Game");
  int frames = 1;
  while (frames < 1000 && TopName(root.GetMenuStack()) == "Start Game") {
    root.Update(16);
    ++frames;
  }
  // Without its bundle the title keeps time: 3.75 s, then the hand-over to the main menu it prepared.
  EXPECT_NEAR(frames * 0.016, 3.75, 0.04);
  EXPECT_TRUE(root.GetMenuStack()->IsEmpty());
  root.Update(16);
  EXPECT_EQ(TopName(root.GetMenuStack()), "Main Menu");
  EXPECT_TRUE(root.IsMainMenuOpen());
  EXPECT_TRUE(root.IsPausingMenuOpen());
  EXPECT_THAT(host.log, ElementsAre("settings", "gameplay on", "request start classic"));
  host.log.clear();
  root.Update(16);  // the pop-to replaces the menu with the classic game task
  EXPECT_EQ(TopName(root.GetMenuStack()), "VraskGameTask");
  EXPECT_EQ(root.GetMenuStack()->GetCount(), 1u);
  EXPECT_FALSE(root.IsMainMenuOpen());
  EXPECT_THAT(host.log, ElementsAre("start classic", "pause classic", "resume classic"));
  EXPECT_GT(host.pointerRefreshes, 0);
}

// Menus whose bundles load (ready), fail or never finish, as a test sets them.
class BundleMenu : public MenuTask {
 public:
  BundleMenu(const char* name, const char* bundle, const int* state)
      : MenuTask(name), bundle_(bundle), state_(state) {}
  enum : int { kLoading = 0, kReady = 1, kFailed = 2 };
  bool IsBundleReady() override { return *state_ == kReady; }
  bool HasBundleFailed() override { return *state_ == kFailed; }
  const char* GetBundleName() override { return bundle_; }

 private:
  const char* bundle_;
  const int* state_;
};

class BundleMenuFactory : public StandInTaskFactory {
 public:
  using StandInTaskFactory::StandInTaskFactory;
  MenuTask* CreateMainMenu(TwoDee::SpriteBuffer*, int32_t) override {
    return new BundleMenu("Main Menu", "ui/de.MainMenu", &mainState);
  }
  MenuTask* CreateZindleMenu(TwoDee::SpriteBuffer*) override { return nullptr; }
  int mainState = BundleMenu::kLoading;
};

// The start waits inside its fiber job for a menu's bundle. One that can never
// be ready (it failed to load) ends the wait with the fatal start-up failure
// naming it, instead of a wait that never ends.
TEST(PrepareStartTasksTest, AFailedMenuBundleEndsTheWaitWithTheFatalFailure) {
  struct Case {
    int after;  // the bundle's state after the first passes
    bool failure;
  };
  for (const Case c : {Case{BundleMenu::kFailed, true}, Case{BundleMenu::kReady, false}}) {
    FakeGameHost host;
    GameTask root;
    BundleMenuFactory factory(&host, &root);
    host.root = &root;
    root.BuildTaskTree(&host, &factory, nullptr);
    qon::FiberManager fibers;
    ASSERT_TRUE(fibers.Initialize());
    struct Start {
      GameTask* root;
      static int32_t Body(void* data) {
        static_cast<Start*>(data)->root->PrepareStartTasks();
        return 1;
      }
    } start{&root};
    ASSERT_TRUE(fibers.CreateJob("LoadRoom", &Start::Body, &start).IsValid());
    for (int pass = 0; pass < 20; ++pass) ASSERT_TRUE(fibers.RunOnce()) << "the wait ended while the bundle loads";
    factory.mainState = c.after;
    bool ended = false;
    for (int pass = 0; pass < 5 && !ended; ++pass) ended = !fibers.RunOnce();
    EXPECT_TRUE(ended) << "the wait did not end";
    // The bundle's file: no root index names it here, so the index is at fault.
    const std::vector<std::string> failure = {
        "fail MENU_DATA_FAIL root.vrask.xml: the menu's bundle ui/de.MainMenu is missing or damaged"};
    EXPECT_EQ(host.log, c.failure ? failure : std::vector<std::string>{});
    fibers.Shutdown();
    root.ReleaseCachedMenus();
    root.DestroyTaskTree();
  }
}

TEST_F(TaskTreeFixture, TheControlsTutorialOpensOnceOnEachEntryIntoItsRoom) {
  StartUp();
  root.Update(16);
  root.Update(16);
  ASSERT_EQ(TopName(root.GetMenuStack()), "VraskGameTask");
  const struct {
    ClassicSnapshotFacts facts;
    bool opens;
  } frames[] = {
      {{true, 34, 55, true}, false},   // the entry script still waits
      {{true, 34, 55, false}, true},
      {{true, 34, 55, false}, false},  // once per visit
      {{true, 34, 12, false}, false},
      {{true, 20, 55, false}, false},  // leaving the room clears the flag
      {{false, 0, 0, false}, false},
      {{true, 34, 55, false}, true},
  };
  for (const auto& frame : frames) {
    host.facts = frame.facts;
    const uint32_t queued = root.GetMenuStack()->GetQueuedCount();
    root.Update(16);
    EXPECT_EQ(root.IsControlsMenuOpen(), frame.opens) << frame.facts.room << "/" << frame.facts.entryScript;
    if (root.IsControlsMenuOpen()) {
      host.buttons.back = true;  // close it again
      root.Update(16);
      host.buttons.back = false;
      root.Update(16);
    }
    EXPECT_EQ(root.GetMenuStack()->GetQueuedCount(), queued);
  }
}

TEST_F(TaskTreeFixture, BackInTheGameOpensThePauseMenuOnlyWhenNothingElseHoldsIt) {
  StartUp();
  root.Update(16);
  root.Update(16);
  const struct {
    const char* what;
    int32_t state;
    bool entering, zindle, zindleOver;
    const char* top;
  } cases[] = {
      {"running", 4, false, false, false, "Main Menu"},
      {"another state", 3, false, false, false, "VraskGameTask"},
      {"entering a room", 4, true, false, false, "VraskGameTask"},
      {"Zindle game", 4, false, true, false, "Zindle Menu"},
      {"Zindle game over", 4, false, true, true, "VraskGameTask"},
  };
  for (const auto& c : cases) {
    host.state = c.state;
    host.enteringRoom = c.entering;
    host.zindleActive = c.zindle;
    host.zindleOver = c.zindleOver;
    host.audio.calls.clear();
    root.OnBack();
    root.Update(16);
    EXPECT_EQ(TopName(root.GetMenuStack()), c.top) << c.what;
    if (std::string(c.top) == "Main Menu") {
      // The title's menu music still plays (the stand-in menus never stop it): its loops are replaced.
      EXPECT_THAT(host.audio.calls,
                  ElementsAre("fadeout HQ_MEDLEY_LOOP_TV", "play HQ_MEDLEY_LOOP_TV paused loop",
                              "volume HQ_MEDLEY_LOOP_TV 1.0", "unpause HQ_MEDLEY_LOOP_TV",
                              "fadeout HQ_MENU_TV_AMBIENCE", "play HQ_MENU_TV_AMBIENCE paused loop",
                              "volume HQ_MENU_TV_AMBIENCE 0.0", "unpause HQ_MENU_TV_AMBIENCE"));
      root.OnBack();  // a pausing menu is open: back does nothing more
      EXPECT_EQ(root.GetMenuStack()->GetQueuedCount(), 0u);
    }
    if (std::string(c.top) != "VraskGameTask") {
      host.buttons.accept = true;
      root.Update(16);
      host.buttons.accept = false;
      EXPECT_EQ(TopName(root.GetMenuStack()), "VraskGameTask") << c.what;
    }
  }
}

TEST_F(TaskTreeFixture, AWaitingNativeMenuKeepsTheMenuStackStillWhileTheClassicGameRuns) {
  StartUp();
  root.Update(16);
  root.Update(16);
  host.classicRunning = true;
  host.buttons.accept = true;  // would close a message box on the menu stack
  MessageBoxRequest request;
  ASSERT_NE(root.ShowMessageBox(request), nullptr);
  root.GetNativeMenuStack()->Push(factory.CreateControlsMenu(nullptr, false));
  host.buttons.accept = false;
  root.Update(16);
  EXPECT_EQ(root.GetMenuStack()->GetQueuedCount(), 1u);  // not updated: the box is still queued
  host.classicWaiting = true;  // a suspended classic job gives the menus back
  root.Update(16);
  EXPECT_TRUE(root.IsMessageBoxOpen());
}

TEST_F(TaskTreeFixture, MessageBoxesAnswerWithTheirFirstButtonOnAcceptAndTheirLastOnBack) {
  static std::vector<std::string> answers;
  struct Case {
    int32_t kind;
    bool accept;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {MessageBoxRequest::kOk, true, {"first", "closed"}},
      {MessageBoxRequest::kOk, false, {"first", "closed"}},
      {MessageBoxRequest::kYesNo, true, {"first", "closed"}},
      {MessageBoxRequest::kYesNo, false, {"second", "closed"}},
  };
  root.PushSplash("English.Splash");
  root.Update(5000);
  for (const Case& c : cases) {
    answers.clear();
    MessageBoxRequest request;
    request.text = "MENU_ZL_GAME_OVER";
    request.kind = c.kind;
    request.first = [] { answers.push_back("first"); };
    request.second = [] { answers.push_back("second"); };
    request.onClose = [] { answers.push_back("closed"); };
    root.ShowMessageBox(request);
    root.Update(16);
    EXPECT_TRUE(root.IsMessageBoxOpen());
    EXPECT_TRUE(answers.empty());
    host.buttons = MenuButtons{c.accept, !c.accept};
    root.Update(16);
    host.buttons = MenuButtons{};
    EXPECT_EQ(answers, c.expected);
    EXPECT_FALSE(root.IsMessageBoxOpen());
  }
}

TEST_F(TaskTreeFixture, AMessageBoxWithoutButtonsClosesAfterItsSeconds) {
  root.PushSplash("English.Splash");
  root.Update(5000);
  MessageBoxRequest request;
  request.kind = MessageBoxRequest::kNoButtons;
  request.seconds = 1.5f;
  root.ShowMessageBox(request);
  root.Update(16);
  host.buttons.accept = true;  // nothing to press
  root.Update(1000);
  EXPECT_TRUE(root.IsMessageBoxOpen());
  root.Update(500);
  EXPECT_FALSE(root.IsMessageBoxOpen());
}

TEST_F(TaskTreeFixture, OnlyALongSoftPauseCountsAsAPausingMenu) {
  struct LongPause : MenuTask, SoftPauseMenuTask {
    explicit LongPause(bool isLong) : MenuTask("Soft Pause Menu"), long_(isLong) {}
    bool IsLongPause() override { return long_; }
    void RequestClose() override {}
    bool long_;
  };
  root.PushSplash("English.Splash");
  root.Update(5000);
  root.GetMenuStack()->Push(new LongPause(false));
  EXPECT_FALSE(root.IsPausingMenuOpen());
  root.GetMenuStack()->Clear();
  root.GetMenuStack()->Activate();
  root.GetMenuStack()->Push(new LongPause(true));
  EXPECT_TRUE(root.IsPausingMenuOpen());
}

TEST_F(TaskTreeFixture, MenuMusicCrossFadesAndTheTvChannelSwitchesEveryTwelveToSixteenSeconds) {
  root.PushSplash("English.Splash");
  root.Update(5000);
  root.StartMenuMusic();
  EXPECT_THAT(host.audio.calls,
              ElementsAre("play HQ_MEDLEY_LOOP paused loop", "volume HQ_MEDLEY_LOOP 1.0", "unpause HQ_MEDLEY_LOOP",
                          "play HQ_MEDLEY_LOOP_TV paused loop", "volume HQ_MEDLEY_LOOP_TV 0.0",
                          "unpause HQ_MEDLEY_LOOP_TV", "play HQ_MENU_TV_AMBIENCE paused loop",
                          "volume HQ_MENU_TV_AMBIENCE 0.0", "unpause HQ_MENU_TV_AMBIENCE"));
  host.audio.calls.clear();
  root.Update(20000);  // the medley still plays: the channel timer waits
  EXPECT_TRUE(host.audio.calls.empty());
  root.SwitchMenuTvChannel(0);
  EXPECT_THAT(host.audio.calls, ElementsAre("fade HQ_MEDLEY_LOOP 0.0 1.0 stop", "volume HQ_MEDLEY_LOOP_TV 1.0"));
  host.audio.calls.clear();
  const float delay = root.GetNextChannelSwitchDelay();
  EXPECT_GE(delay, 12.0f);
  EXPECT_LE(delay, 16.0f);
  root.Update(static_cast<uint32_t>(delay * 1000.0f) - 100);
  EXPECT_TRUE(host.audio.calls.empty());
  root.Update(200);
  EXPECT_THAT(host.audio.calls, ElementsAre("sfx MENU_TV_CHANNELSWITCH 1.0", "volume HQ_MENU_TV_AMBIENCE 1.0",
                                            "volume HQ_MEDLEY_LOOP_TV 0.0"));
  host.audio.calls.clear();
  root.SwitchMenuTvChannel(1);  // and back
  EXPECT_THAT(host.audio.calls, ElementsAre("sfx MENU_TV_CHANNELSWITCH 1.0", "volume HQ_MENU_TV_AMBIENCE 0.0",
                                            "volume HQ_MEDLEY_LOOP_TV 1.0"));
  host.audio.calls.clear();
  root.SetMenuTvSoundParameter(0.5f, 2.0f);
  root.StopMenuMusic(true);
  EXPECT_THAT(host.audio.calls,
              ElementsAre("fade HQ_MENU_TV_AMBIENCE 0.5 2.0", "fade HQ_MEDLEY_LOOP_TV 0.5 2.0",
                          "sfx MENU_TV_CHANNELSWITCH", "fadeout HQ_MEDLEY_LOOP_TV", "fadeout HQ_MENU_TV_AMBIENCE"));
  EXPECT_EQ(root.GetTvSoundVolume(), 0.5f);
}

TEST_F(TaskTreeFixture, RestartingTheMenuMusicFadesOutTheStreamsItReplaces) {
  root.StartMenuMusic();
  host.audio.calls.clear();
  root.RestartMenuTvLoops();
  EXPECT_EQ(host.audio.calls.front(), "fadeout HQ_MEDLEY_LOOP_TV");
  EXPECT_EQ(host.audio.calls[4], "fadeout HQ_MENU_TV_AMBIENCE");
}

TEST_F(TaskTreeFixture, TheSaveIndicatorRequestIsTakenOnce) {
  root.RequestSaveIndicator();
  EXPECT_TRUE(root.TakeSaveIndicatorRequest());
  EXPECT_FALSE(root.TakeSaveIndicatorRequest());
}

// Spans of play in whole seconds, with or without saving allowed; the autosave
// command goes out once 300 s of saveable play have passed, and only then.
TEST_F(TaskTreeFixture, TheAutosaveComesAfterThreeHundredSecondsOfSaveablePlayOnly) {
  StartUp();
  const struct {
    int seconds;
    bool allowed;
    int commands;       // autosave commands posted so far
    double timer;       // the autosave timer afterwards
  } spans[] = {
      {299, true, 0, 299.0},
      {600, false, 0, 299.0},  // menus, cutscenes, room entries: the timer waits
      {1, true, 0, 300.0},     // exactly 300 s is not yet over
      {1, true, 1, 0.0},       // over 300 s: one command, the timer starts again
      {299, true, 1, 299.0},
      {2, true, 2, 0.0},
  };
  for (const auto& span : spans) {
    host.saveAllowed = span.allowed;
    for (int s = 0; s < span.seconds; ++s) root.Update(1000);
    EXPECT_EQ(host.autosaveCommands, span.commands) << span.seconds << " s";
    EXPECT_NEAR(root.GetAutosaveSeconds(), span.timer, 1e-6) << span.seconds << " s";
  }
}

TEST_F(TaskTreeFixture, TheAutosaveIconPulsesWhileTheSaveIsPendingAndHidesWithinOnePeriodAfter) {
  StartUp();
  root.Update(16);
  EXPECT_FALSE(root.GetAutosaveIndicator().IsAnimating());
  host.saveAllowed = true;
  for (int s = 0; s < 301; ++s) root.Update(1000);
  ASSERT_EQ(host.autosaveCommands, 1);
  // The timer asked for the icon; it shows from the next frame on.
  root.Update(100);
  EXPECT_TRUE(root.GetAutosaveIndicator().IsAnimating());
  host.saveActionPending = true;
  for (int i = 0; i < 40; ++i) root.Update(100);  // 4 s: it loops
  EXPECT_TRUE(root.GetAutosaveIndicator().IsAnimating());
  // A new request while it pulses does not start it over.
  const float before = root.GetAutosaveIndicator().GetTime();
  root.RequestSaveIndicator();
  root.Update(100);
  EXPECT_NEAR(root.GetAutosaveIndicator().GetTime(), before + 0.1f, 1e-4);
  host.saveActionPending = false;
  for (int i = 0; i < 15; ++i) root.Update(100);
  EXPECT_FALSE(root.GetAutosaveIndicator().IsAnimating());
}

TEST_F(TaskTreeFixture, DestroyingTheTreeStopsTheClassicGameTaskAndForgetsEveryContainer) {
  StartUp();
  root.Update(16);
  root.Update(16);
  host.log.clear();
  root.DestroyTaskTree();
  EXPECT_THAT(host.log, ElementsAre("pause classic", "stop classic"));
  EXPECT_EQ(root.GetMenuStack(), nullptr);
  EXPECT_EQ(root.GetGameStack(), nullptr);
  EXPECT_EQ(root.GetMainSpriteBuffer(), nullptr);
}

}  // namespace

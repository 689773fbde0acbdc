// The title screen and the return to it, on the task tree's own clock: the
// title's states and its cross-fade, the hand-over, the fade to black with the
// volumes, and a title whose bundle is late, failed or absent.
#include "game/screen/start_game_task.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/screen/game_task.h"
#include "game/screen/stand_in_tasks.h"
#include "game/services/shell_services.h"
#include "game/tasks/task_stack.h"
#include "game/tasks/ui_task_interfaces.h"

namespace {

using ::testing::Contains;
using ::testing::Not;

std::string TopName(TaskStack* stack) { return stack->GetTop() ? stack->GetTop()->GetName().CStr() : "(empty)"; }

// A main menu whose bundle becomes ready when the test says so.
class LateMenu : public MenuTask {
 public:
  LateMenu(const bool* ready, const bool* failed) : MenuTask("Main Menu"), ready_(ready), failed_(failed) {}
  bool IsBundleReady() override { return *ready_; }
  bool HasBundleFailed() override { return *failed_; }

 private:
  const bool* ready_;
  const bool* failed_;
};

class LateMenuFactory : public StandInTaskFactory {
 public:
  using StandInTaskFactory::StandInTaskFactory;
  MenuTask* CreateMainMenu(TwoDee::SpriteBuffer* buffer, int32_t pauseMode) override {
    if (pauseMode != 0 || !late) return StandInTaskFactory::CreateMainMenu(buffer, pauseMode);
    return new LateMenu(&menuReady, &menuFailed);
  }
  bool late = false;  // the title's main menu waits for menuReady
  bool menuReady = true;
  bool menuFailed = false;  // its bundle will never be ready
};

// A presentation index with one title bundle whose load the test moves on.
class TitleSprites : public PresentationSprites {
 public:
  qon::ResourceHandle FindBundle(const char* name) override {
    asked = name;
    return present ? qon::ResourceHandle(&entry, nullptr) : qon::ResourceHandle();
  }
  bool HasBundleFailed(const qon::ResourceHandle&) override { return failed; }
  qon::ResourceHandle FindImage(const qon::ResourceHandle&, const char*) override { return {}; }

  qon::ResourceEntry entry;  // outlives every handle the tasks hold
  bool present = true;
  bool failed = false;
  std::string asked;
};

struct TitleWorld {
  TitleWorld() : factory(&host, &root) {
    host.root = &root;
    root.BuildTaskTree(&host, &factory, nullptr);
    root.PushSplash("Splash");
    root.Update(5000);
  }
  UI::StartGameTask* Title() { return dynamic_cast<UI::StartGameTask*>(root.GetMenuStack()->GetTop()); }
  // The title on the stack (step two outside a job does not wait for its bundle).
  void ShowTitle() {
    root.PrepareStartTasks();
    root.Update(0);
    ASSERT_NE(Title(), nullptr);
  }

  void Frames(uint32_t ms, int frames) {
    for (int i = 0; i < frames; ++i) root.Update(ms);
  }
  // The first title through to the game the main menu starts.
  void PlayTitleIntoTheGame() {
    ShowTitle();
    for (int i = 0; i < 400 && Title() != nullptr; ++i) root.Update(10);
    root.Update(10);  // the main menu asks for the game
    root.Update(10);
    ASSERT_EQ(TopName(root.GetMenuStack()), "VraskGameTask");
  }

  TitleSprites sprites;  // before the tree: the tasks' holds on its entry go first
  FakeGameHost host;
  // Before the tree too: the tasks the tree stops as it goes still ask their factory.
  LateMenuFactory factory;
  GameTask root;
};

struct TitleFixture : ::testing::Test, TitleWorld {};

// Seconds at which the title enters states 1, 2 and 3, in 10 ms frames.
struct Timeline {
  double showing = -1, fadingOut = -1, done = -1;
};

TEST_F(TitleFixture, TheTitleFadesInHoldsAndFadesOutOnItsOwnClock) {
  const struct {
    const char* name;
    double crossFadeAt;  // seconds; negative: never asked
    double menuReadyAt;  // seconds; 0: ready from the start
    Timeline expected;
    bool menuFailed = false;
  } cases[] = {
      {"plain", -1, 0, {0.751, 3.002, 3.753}},
      {"main menu late", -1, 5.0, {0.751, 5.001, 5.752}},
      // A menu whose bundle failed keeps nobody waiting: it never gets readier.
      {"main menu failed", -1, 100.0, {0.751, 3.002, 3.753}, true},
      // Asked during the fade-in, the cross-fade starts with the showing state
      // and holds the title until its own clock reaches 3 s.
      {"cross-fade", 0.3, 0, {0.751, 3.752, 4.503}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TitleWorld fixture;
    fixture.factory.late = true;
    fixture.factory.menuReady = c.menuReadyAt == 0;
    fixture.factory.menuFailed = c.menuFailed;
    fixture.ShowTitle();
    UI::StartGameTask* title = fixture.Title();
    title->AddRef();  // kept for reading after the stack lets it go
    Timeline seen;
    double t = 0;
    for (int frame = 0; frame < 10000 && title->GetState() != UI::StartGameTask::kDone; ++frame) {
      if (c.crossFadeAt >= 0 && t >= c.crossFadeAt) fixture.root.RequestTitleCrossFade();
      if (c.menuReadyAt > 0 && t >= c.menuReadyAt) fixture.factory.menuReady = true;
      const int32_t before = title->GetState();
      fixture.root.Update(1);
      t += 0.001;
      if (title->GetState() != before) {
        if (title->GetState() == UI::StartGameTask::kShowing) seen.showing = t;
        if (title->GetState() == UI::StartGameTask::kFadingOut) seen.fadingOut = t;
        if (title->GetState() == UI::StartGameTask::kDone) seen.done = t;
      }
    }
    EXPECT_NEAR(seen.showing, c.expected.showing, 0.003);
    EXPECT_NEAR(seen.fadingOut, c.expected.fadingOut, 0.003);
    EXPECT_NEAR(seen.done, c.expected.done, 0.003);
    title->Release();
    // The prepared main menu takes the title's place.
    fixture.root.Update(10);
    EXPECT_EQ(TopName(fixture.root.GetMenuStack()), "Main Menu");
    EXPECT_THAT(fixture.host.log, Not(Contains("load slot")));
  }
}

TEST_F(TitleFixture, TheCrossFadeLooksCompleteAtOneAndAHalfSecondsAndASecondRequestChangesNothing) {
  ShowTitle();
  UI::StartGameTask* title = Title();
  title->RequestCrossFade();
  root.Update(10);
  EXPECT_EQ(title->GetCrossFadeState(), UI::StartGameTask::kCrossFadeRequested) << "waits for the showing state";
  for (int i = 0; i < 100 && title->GetState() == UI::StartGameTask::kFadingIn; ++i) root.Update(10);
  ASSERT_EQ(title->GetState(), UI::StartGameTask::kShowing);
  root.Update(10);  // the cross-fade starts with the first update in the showing state
  EXPECT_EQ(title->GetCrossFadeState(), UI::StartGameTask::kCrossFadeRunning);
  Frames(10, 148);  // 1.49 s
  EXPECT_LT(title->GetCrossFade(), 1.0f);
  title->RequestCrossFade();  // changes nothing
  root.Update(10);
  EXPECT_FLOAT_EQ(title->GetCrossFade(), 1.0f);
  EXPECT_EQ(title->GetCrossFadeState(), UI::StartGameTask::kCrossFadeRunning);
  EXPECT_EQ(title->GetState(), UI::StartGameTask::kShowing) << "held while the cross-fade runs";
  Frames(10, 152);
  EXPECT_EQ(title->GetCrossFadeState(), UI::StartGameTask::kCrossFadeDone);
  title->RequestCrossFade();
  EXPECT_EQ(title->GetCrossFadeState(), UI::StartGameTask::kCrossFadeDone);
}

TEST_F(TitleFixture, WithNoUserSignedInTheTitleLoadsTheSlotAndHandsOverToTheClassicGame) {
  host.userState = 1;
  ShowTitle();
  for (int i = 0; i < 400 && Title() != nullptr; ++i) root.Update(10);
  root.Update(10);
  EXPECT_THAT(host.log, Contains("load slot"));
  EXPECT_EQ(TopName(root.GetMenuStack()), "VraskGameTask");
}

TEST_F(TitleFixture, StartReadsTheSettingsAndLooksUpTheLocalizedTitle) {
  host.sprites = &sprites;
  ShowTitle();
  EXPECT_EQ(sprites.asked, "TitleScreen");
  EXPECT_THAT(host.log, Contains("settings"));
}

// The title's bundle: nothing to wait for once it is ready, has failed or is
// absent; each task lets go of its hold on it exactly once.
TEST_F(TitleFixture, TheTitleIsReadyOnceItsBundleIsReadyFailedOrAbsentAndReleasesItOnce) {
  host.sprites = &sprites;
  const struct {
    bool present, loaded, failed, ready;
  } cases[] = {
      {false, false, false, true},
      {true, false, false, false},
      {true, true, false, true},
      {true, false, true, true},
  };
  static int object = 0;
  for (const auto& c : cases) {
    sprites.present = c.present;
    sprites.failed = c.failed;
    sprites.entry.object.store(c.loaded ? &object : nullptr);
    const uint32_t held = sprites.entry.GetReferenceCount();
    auto* title = new UI::StartGameTask(&root, nullptr);
    EXPECT_EQ(title->IsTitleReady(), c.ready) << c.present << c.loaded << c.failed;
    title->Start();
    title->Stop();
    title->Release();
    EXPECT_EQ(sprites.entry.GetReferenceCount(), held);
  }
  sprites.entry.object.store(nullptr);
}

// The return to the title from the game: a second of fade to black with the
// volumes, no stack updated meanwhile, then the game gives way to the title.
TEST_F(TitleFixture, StartTitleFadesToBlackThenPopsTheGameForTheTitle) {
  host.options.SetMusicVolume(80.0f);
  host.options.SetVoiceVolume(60.0f);
  PlayTitleIntoTheGame();
  host.log.clear();

  root.StartTitle(true);
  ASSERT_TRUE(root.IsStartGamePending());
  EXPECT_THAT(host.log, Contains("gameplay off"));
  EXPECT_THAT(host.log, Contains("clear handlers"));
  EXPECT_THAT(host.log, Contains("enable saves"));
  root.StartTitle(true);  // a second request while one is pending is ignored
  // A menu queued meanwhile waits: no stack runs while the fade is pending.
  root.GetMenuStack()->QueuePush(factory.CreateControlsMenu(nullptr, false));
  root.Update(500);
  EXPECT_FLOAT_EQ(root.GetTitleFade(), 0.5f);
  EXPECT_FLOAT_EQ(host.audio.musicVolume, 40.0f) << "80 x (1 - s(0.5))";
  EXPECT_FLOAT_EQ(host.audio.voiceVolume, 30.0f);
  EXPECT_EQ(TopName(root.GetMenuStack()), "VraskGameTask");
  EXPECT_EQ(root.GetMenuStack()->GetQueuedCount(), 1u) << "the menu waits";
  root.Update(490);
  EXPECT_TRUE(root.IsStartGamePending()) << "at 0.99 s";
  EXPECT_LT(host.audio.musicVolume, 1.0f);
  root.Update(20);
  EXPECT_FALSE(root.IsStartGamePending());
  EXPECT_FLOAT_EQ(host.audio.musicVolume, 80.0f);
  EXPECT_FLOAT_EQ(host.audio.voiceVolume, 60.0f);
  root.Update(10);
  EXPECT_EQ(TopName(root.GetMenuStack()), "Start Game");
  EXPECT_THAT(host.log, Contains("stop classic"));
}

TEST_F(TitleFixture, TheAutosaveTimerRunsOnWhileTheStacksWaitForTheTitle) {
  PlayTitleIntoTheGame();
  root.StartTitle(true);
  ASSERT_TRUE(root.IsStartGamePending());
  const double before = root.GetAutosaveSeconds();
  host.saveAllowed = true;
  root.Update(500);
  EXPECT_NEAR(root.GetAutosaveSeconds() - before, 0.5, 1e-6);
}

TEST_F(TitleFixture, StartTitleWithoutFadeHandsOverAtOnceAndOnlyFromTheGame) {
  ShowTitle();
  root.StartTitle(false);  // the title itself is on top: nothing to return from
  EXPECT_FALSE(root.IsStartGamePending());
  for (int i = 0; i < 400 && Title() != nullptr; ++i) root.Update(10);
  root.Update(10);
  root.Update(10);
  ASSERT_EQ(TopName(root.GetMenuStack()), "VraskGameTask");
  root.StartTitle(false);
  ASSERT_TRUE(root.IsStartGamePending());
  root.Update(10);
  EXPECT_FALSE(root.IsStartGamePending());
}

// A return to the title with a box to show: the box waits for the title's
// hand-over and then stands over the title menu, not over the game.
TEST_F(TitleFixture, AReturnToTheTitleShowsItsBoxOverTheTitleMenu) {
  PlayTitleIntoTheGame();
  MessageBoxRequest box;
  box.text = "MENU_SAVESLOT_DAMAGED";
  box.kind = MessageBoxRequest::kOk;
  root.StartTitle(false, &box);
  ASSERT_TRUE(root.IsStartGamePending());
  root.Update(10);
  ASSERT_NE(Title(), nullptr);
  EXPECT_FALSE(root.GetMenuStack()->HasTaskNamed("Message Box")) << "the box came before the title";
  for (int i = 0; i < 400 && Title() != nullptr; ++i) root.Update(10);
  root.Update(10);
  EXPECT_EQ(TopName(root.GetMenuStack()), "Message Box");
  EXPECT_TRUE(root.GetMenuStack()->HasTaskNamed("Main Menu"));
  EXPECT_FALSE(root.GetMenuStack()->HasTaskNamed("VraskGameTask"));
}

TEST_F(TitleFixture, ATitleStillLoadingHoldsTheReturnUntilItsBundleFails) {
  host.sprites = &sprites;
  sprites.present = false;
  PlayTitleIntoTheGame();
  sprites.present = true;  // the returning title finds its bundle still loading
  root.StartTitle(true);
  root.Update(1500);
  EXPECT_TRUE(root.IsStartGamePending());
  sprites.failed = true;
  root.Update(10);
  EXPECT_FALSE(root.IsStartGamePending());
  root.Update(10);
  EXPECT_EQ(TopName(root.GetMenuStack()), "Start Game");
}

}  // namespace

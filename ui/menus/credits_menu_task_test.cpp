// The credits menu on a real menu stack with the test clock, over the credits
// resource type, the test font and the recording audio client: the roll and
// the medley start on the first activation, the credits run 1.364 times faster
// than the clock, back and the end finish the menu without a fade, a resize
// hands the credits the new viewport, leaving brings the TV sound back, and a
// credits file that does not load ends the menu at once.
#include "ui/menus/credits_menu_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/screen/fake_game_hosts_for_tests.h"
#include "game/screen/game_task.h"
#include "game/screen/stand_in_tasks.h"
#include "game/tasks/task_stack.h"
#include "render/render_device.h"
#include "scene/credits.h"
#include "scene/credits_test_support.h"
#include "twodee/sprite_buffer.h"
#include "twodee/ui/context.h"
#include "twodee/ui/scripted_input.h"
#include "ui/menus/menu_environment.h"

namespace {

constexpr uint32_t kBackBit = 1u << 5;

// A host that keeps the display-changed handler, so that a test can resize.
struct ResizingHost : FakeGameHost {
  void* AddDisplayChangedHandler(void (*fn)(void* data), void* data) override {
    handler = fn;
    handlerData = data;
    return this;
  }
  void RemoveDisplayChangedHandler(void*) override { handler = nullptr; }
  void Resize(uint32_t width, uint32_t height) {
    Renderer::SetWindowedViewport({width, height, 4, 0});
    if (handler != nullptr) handler(handlerData);
  }
  void (*handler)(void*) = nullptr;
  void* handlerData = nullptr;
};

// The credits' fonts and file first (the 2D toolkit's manager), then the task
// tree; the opener's context draws into a buffer of the test's.
class CreditsMenuWorld {
 public:
  explicit CreditsMenuWorld(const std::string& source) {
    if (!source.empty()) {
      credits.world.WriteFile(UI::CreditsMenuTask::kCreditsName, credits_testing::CreditsBytes(source));
    }
    host.root = &root;
    root.BuildTaskTree(&host, &factory, nullptr);
    root.PushSplash("Splash");
    root.Update(5000);
    UI::MenuEnvironment environment;
    environment.host = &host;
    environment.root = &root;
    environment.input = &input;
    UI::SetMenuEnvironment(environment);
    context = TwoDee::UI::Context::Create(&input);
    context->SetSpriteBuffer(&buffer);
  }
  ~CreditsMenuWorld() {
    while (Menus()->GetCount() > 0) Menus()->Pop();
    context->Destroy();
    buffer.Clear();
    UI::ClearMenuEnvironment();
  }

  TaskStack* Menus() const { return root.GetMenuStack(); }
  // Pushes the menu, keeping a reference for the test.
  UI::CreditsMenuTask* Open() {
    auto* menu = new UI::CreditsMenuTask(context);
    menu->AddRef();
    EXPECT_EQ(Menus()->Push(menu), 0);
    menus_.emplace_back(menu);
    return menu;
  }
  void Frame(uint32_t ms, uint32_t pressed = 0) {
    input.pressed = pressed;
    root.Update(ms);
    input.Clear();
  }
  std::vector<std::string>& AudioCalls() { return host.audio.calls; }

  credits_testing::CreditsWorld credits;
  ResizingHost host;
  GameTask root;
  StandInTaskFactory factory{&host, &root};
  TwoDee::UI::Testing::ScriptedInput input;
  TwoDee::SpriteBuffer buffer{256, 0, false, false};
  TwoDee::UI::Context* context = nullptr;

 private:
  struct Releaser {
    void operator()(UI::CreditsMenuTask* menu) const { menu->Release(); }
  };
  std::vector<std::unique_ptr<UI::CreditsMenuTask, Releaser>> menus_;
};

constexpr const char* kTwoSections =
    "font 0 20 0\n"
    "section hold=100 fadein=linear:0 fadeout=linear:0\nline Title\n"
    "section hold=100\nline Names\n";

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST(CreditsMenu, TheFirstActivationStartsTheRollAndTheMedley) {
  CreditsMenuWorld world(kTwoSections);
  world.AudioCalls().clear();
  UI::CreditsMenuTask* menu = world.Open();
  ASSERT_TRUE(world.Menus()->HasTaskNamed("Credits Menu"));
  Credits::Credits* credits = menu->GetCredits();
  ASSERT_NE(credits, nullptr);  // loaded at once
  EXPECT_FALSE(menu->IsSeeThrough());
  EXPECT_TRUE(menu->IsStarted());
  EXPECT_TRUE(menu->IsInputEnabled());
  EXPECT_EQ(credits->GetCurrentSection(), 0);
  EXPECT_FLOAT_EQ(credits->GetAreaSize().x, 1280.0f);  // the whole viewport
  EXPECT_FLOAT_EQ(credits->GetAreaSize().y, 720.0f);
  // The medley starts again from its beginning, audibly.
  const std::vector<std::string>& calls = world.AudioCalls();
  const auto play = std::find(calls.begin(), calls.end(), "play HQ_MEDLEY_LOOP paused loop");
  ASSERT_NE(play, calls.end());
  EXPECT_TRUE(Contains(calls, "volume HQ_MEDLEY_LOOP 1.0"));

  // A second activation (the menu above it gone) starts nothing again.
  const size_t callCount = calls.size();
  menu->Deactivate();
  menu->Activate();
  EXPECT_EQ(world.AudioCalls().size(), callCount);
  EXPECT_EQ(credits->GetCurrentSection(), 0);
}

TEST(CreditsMenu, CreditsRunFasterThanTheClock) {
  CreditsMenuWorld world(kTwoSections);
  UI::CreditsMenuTask* menu = world.Open();
  Credits::Credits* credits = menu->GetCredits();
  ASSERT_NE(credits, nullptr);
  const float before = credits->GetSection(0).elapsed;
  world.Frame(500);
  world.Frame(500);
  EXPECT_NEAR(credits->GetSection(0).elapsed - before, 1.364f, 1e-4f);
  EXPECT_FALSE(menu->IsFinished());
}

TEST(CreditsMenu, BackEndsTheCreditsAtOnceAndTheTvSoundReturns) {
  CreditsMenuWorld world(kTwoSections);
  UI::CreditsMenuTask* menu = world.Open();
  world.Frame(16);
  world.AudioCalls().clear();
  world.Frame(16, kBackBit);
  EXPECT_TRUE(menu->IsFinished());
  EXPECT_FALSE(menu->IsInputEnabled());
  world.Frame(16);
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Credits Menu"));  // popped without a fade
  EXPECT_EQ(menu->GetCredits(), nullptr);                    // the handle went with Stop
  EXPECT_TRUE(Contains(world.AudioCalls(), "fade HQ_MEDLEY_LOOP 0.0 1.0 stop"));
  EXPECT_TRUE(Contains(world.AudioCalls(), "volume HQ_MEDLEY_LOOP_TV 1.0"));
}

// Once the last section lets a next one start there is none left: the menu
// finishes on its next update while that section is still on screen.
TEST(CreditsMenu, TheMenuFinishesWhenNoSectionIsLeftToStart) {
  CreditsMenuWorld world(
      "font 0 20 0\nsection hold=100 next=0.5\nline Title\nsection hold=100 next=0\nline Names\n");
  UI::CreditsMenuTask* menu = world.Open();
  Credits::Credits* credits = menu->GetCredits();
  ASSERT_NE(credits, nullptr);
  world.Frame(300);  // 0.41 credit seconds
  EXPECT_EQ(credits->GetCurrentSection(), 0);
  world.Frame(300);  // 0.82: the second section starts
  EXPECT_EQ(credits->GetCurrentSection(), 1);
  world.Frame(16);   // it has run: nothing is left to start
  EXPECT_EQ(credits->GetCurrentSection(), -1);
  EXPECT_EQ(credits->GetSection(1).state, Credits::Section::kHolding);
  EXPECT_FALSE(menu->IsFinished());
  world.Frame(16);
  EXPECT_TRUE(menu->IsFinished());
}

TEST(CreditsMenu, AResizeHandsTheCreditsTheNewViewport) {
  CreditsMenuWorld world(kTwoSections);
  UI::CreditsMenuTask* menu = world.Open();
  Credits::Credits* credits = menu->GetCredits();
  ASSERT_NE(credits, nullptr);
  world.host.Resize(1920, 1080);
  EXPECT_FLOAT_EQ(credits->GetAreaSize().x, 1920.0f);
  EXPECT_FLOAT_EQ(credits->GetAreaSize().y, 1080.0f);
  EXPECT_FLOAT_EQ(credits->GetAreaPosition().x, 0.0f);
}

TEST(CreditsMenu, ItDrawsABlackBackdropAndTheRowsIntoTheOpenersBuffer) {
  CreditsMenuWorld world(kTwoSections);
  world.Open();
  world.buffer.Clear();
  world.Menus()->GetTop()->Render(16);
  ASSERT_GE(world.buffer.GetCount(), 1u + 5u);  // the backdrop, then "Title"
  const TwoDee::SpriteRecord& backdrop = world.buffer.GetRecord(0);
  EXPECT_FLOAT_EQ(backdrop.corners[0].x, 0.0f);
  EXPECT_FLOAT_EQ(backdrop.colours[0].r + backdrop.colours[0].g + backdrop.colours[0].b, 0.0f);
  EXPECT_FLOAT_EQ(backdrop.colours[0].a, 1.0f);
  world.buffer.Clear();
}

// Without its file the menu would have nothing to roll: it ends on its first
// update instead of using a missing object, and leaving still restores the
// TV sound.
TEST(CreditsMenu, MissingCreditsEndTheMenuOnItsFirstUpdate) {
  CreditsMenuWorld world("");
  UI::CreditsMenuTask* menu = world.Open();
  EXPECT_EQ(menu->GetCredits(), nullptr);
  world.Menus()->GetTop()->Render(16);
  EXPECT_FALSE(menu->IsFinished());
  world.AudioCalls().clear();
  world.Frame(16);
  EXPECT_TRUE(menu->IsFinished());
  world.Frame(16);
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Credits Menu"));
  EXPECT_TRUE(Contains(world.AudioCalls(), "volume HQ_MEDLEY_LOOP_TV 1.0"));
  world.host.Resize(800, 600);  // the handler is gone with the menu
}

}  // namespace

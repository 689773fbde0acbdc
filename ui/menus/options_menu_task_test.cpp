// The options screen on a real menu stack with its pictures: its links, the
// dim behind the controls and settings menus, the credits hand-over, leaving,
// and the tilted entries' hit bands.
#include "ui/menus/options_menu_task.h"

#include <gtest/gtest.h>

#include <string>

#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "twodee/ui/navigation.h"
#include "ui/menus/controls_menu_task.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/options_test_world_for_tests.h"
#include "ui/menus/settings_menu_task.h"

namespace {

using menus_testing::OptionsWorld;
using UI::OptionsMenuTask;

// Counts the credits made and hands out a plain task in their place.
class CountingOptionsMenu : public OptionsMenuTask {
 public:
  using OptionsMenuTask::OptionsMenuTask;
  int creditsMade = 0;

 protected:
  ::Task* MakeCredits() override {
    ++creditsMade;
    return new Task("Credits Menu");
  }
};

// Pushed, faded in and waiting for a choice.
template <typename Menu = OptionsMenuTask>
Menu* OpenOptions(OptionsWorld* world) {
  auto* menu = new Menu(nullptr);
  world->bundles.Pump();  // pushed once its pictures are there, as the menus do
  if (world->Menus()->Push(menu) != 0) return nullptr;
  world->Frames(40);
  return menu->IsInputEnabled() ? menu : nullptr;
}

float Opacity(OptionsMenuTask* menu) { return menu->GetRoot()->GetOpacity(); }

TwoDee::UI::Control* Focused(OptionsMenuTask* menu) { return menu->GetContext()->GetFocusedControl(); }

TEST(OptionsMenu, PadLinksMoveThroughTheListAndToBack) {
  using O = OptionsMenuTask;
  const struct {
    int32_t from;
    uint32_t direction;
    int32_t to;
  } cases[] = {
      {O::kHowToPlay, TwoDee::UI::kPadDown, O::kControls}, {O::kControls, TwoDee::UI::kPadDown, O::kSettings},
      {O::kSettings, TwoDee::UI::kPadDown, O::kCredits},   {O::kCredits, TwoDee::UI::kPadDown, O::kCredits},
      {O::kCredits, TwoDee::UI::kPadUp, O::kSettings},     {O::kHowToPlay, TwoDee::UI::kPadUp, O::kHowToPlay},
      {O::kHowToPlay, TwoDee::UI::kPadLeft, O::kBack},     {O::kControls, TwoDee::UI::kPadLeft, O::kBack},
      {O::kSettings, TwoDee::UI::kPadLeft, O::kBack},      {O::kCredits, TwoDee::UI::kPadLeft, O::kBack},
      {O::kBack, TwoDee::UI::kPadRight, O::kSettings},     {O::kBack, TwoDee::UI::kPadUp, O::kBack},
      {O::kSettings, TwoDee::UI::kPadRight, O::kSettings},
  };
  OptionsWorld world;
  OptionsMenuTask* menu = OpenOptions(&world);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Focused(menu), menu->GetButton(O::kHowToPlay)) << "the default focus";
  for (const auto& c : cases) {
    SCOPED_TRACE("from " + std::to_string(c.from) + " direction " + std::to_string(c.direction));
    ASSERT_TRUE(menu->GetButton(c.from)->SetFocus(true) || menu->GetButton(c.from)->IsFocused());
    world.Press(1u << c.direction);
    EXPECT_EQ(Focused(menu), menu->GetButton(c.to));
  }
}

// Controls and settings dim the screen to half in half a second and open over
// it; coming back brings it to full in half a second. A fresh one is built
// each time one is handed over.
TEST(OptionsMenu, ControlsAndSettingsDimTheScreenBehindThem) {
  for (const int32_t action : {OptionsMenuTask::kControls, OptionsMenuTask::kSettings}) {
    SCOPED_TRACE(action);
    OptionsWorld world;
    OptionsMenuTask* menu = OpenOptions(&world);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Opacity(menu), 1.0f);
    ::Task* prepared = action == OptionsMenuTask::kControls ? static_cast<::Task*>(menu->GetPreparedControls())
                                                            : static_cast<::Task*>(menu->GetPreparedSettings());
    menu->RunAction(action);
    EXPECT_EQ(world.Sounds("UI_Select_Options"), 1);
    EXPECT_FALSE(menu->IsInputEnabled());
    world.Frames(15);  // 0.24 s: on the way
    EXPECT_GT(Opacity(menu), 0.5f);
    EXPECT_LT(Opacity(menu), 1.0f);
    world.Frames(17);  // 0.51 s
    EXPECT_EQ(Opacity(menu), 0.5f);
    ASSERT_EQ(world.Menus()->GetTop(), prepared) << "the prepared menu opens";
    EXPECT_TRUE(world.Menus()->Contains(menu)) << "the options stay behind it";
    ::Task* fresh = action == OptionsMenuTask::kControls ? static_cast<::Task*>(menu->GetPreparedControls())
                                                         : static_cast<::Task*>(menu->GetPreparedSettings());
    EXPECT_NE(fresh, nullptr);
    EXPECT_NE(fresh, prepared);

    world.Frames(40);  // the menu on top has faded in
    if (action == OptionsMenuTask::kControls) {
      static_cast<UI::ControlsMenuTask*>(prepared)->RunAction(1);
    } else {
      static_cast<UI::SettingsMenuTask*>(prepared)->Leave(1);
    }
    world.Frames(15);
    EXPECT_GT(Opacity(menu), 0.5f);
    EXPECT_LT(Opacity(menu), 1.0f);
    world.Frames(17);
    EXPECT_EQ(Opacity(menu), 1.0f);
    world.Frames(5);
    EXPECT_EQ(world.Menus()->GetTop(), menu);
    EXPECT_TRUE(menu->IsInputEnabled());
    EXPECT_EQ(menu->GetAction(), OptionsMenuTask::kNone);
  }
}

// The credits turn the TV sound down, fade the screen out and are made once,
// when the fade has ended.
TEST(OptionsMenu, CreditsTurnTheTvDownAndAreHandedOverAtTheFadesEnd) {
  OptionsWorld world;
  world.root.StartMenuMusic();
  auto* menu = OpenOptions<CountingOptionsMenu>(&world);
  ASSERT_NE(menu, nullptr);
  world.host.audio.calls.clear();
  menu->RunAction(OptionsMenuTask::kCredits);
  const auto& calls = world.host.audio.calls;
  EXPECT_NE(std::find(calls.begin(), calls.end(), "fade HQ_MENU_TV_AMBIENCE 0.0 0.2"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "fade HQ_MEDLEY_LOOP_TV 0.0 0.2"), calls.end());
  world.Frames(28);  // 0.45 s
  EXPECT_EQ(menu->creditsMade, 0);
  EXPECT_GT(Opacity(menu), 0.0f);
  world.Frames(5);
  EXPECT_EQ(Opacity(menu), 0.0f);
  EXPECT_EQ(menu->creditsMade, 1);
  EXPECT_EQ(world.TopName(), "Credits Menu");
  world.Frames(20);
  EXPECT_EQ(menu->creditsMade, 1);
}

// Without a credits menu the screen simply comes back.
TEST(OptionsMenu, WithoutCreditsTheScreenComesBack) {
  OptionsWorld world;
  OptionsMenuTask* menu = OpenOptions(&world);
  ASSERT_NE(menu, nullptr);
  menu->RunAction(OptionsMenuTask::kCredits);
  world.Frames(33);
  EXPECT_EQ(Opacity(menu), 0.0f);
  world.Frames(40);
  EXPECT_EQ(Opacity(menu), 1.0f);
  EXPECT_EQ(world.Menus()->GetTop(), menu);
  EXPECT_TRUE(menu->IsInputEnabled());
  EXPECT_EQ(menu->GetAction(), OptionsMenuTask::kNone);
}

// Back (the button or the back action) fades the screen out and the stack
// pops it; a second choice during the fade is ignored.
TEST(OptionsMenu, BackFadesOutAndIsPopped) {
  for (const bool button : {false, true}) {
    SCOPED_TRACE(button ? "the button" : "the back action");
    OptionsWorld world;
    OptionsMenuTask* menu = OpenOptions(&world);
    ASSERT_NE(menu, nullptr);
    if (button) {
      menu->RunAction(OptionsMenuTask::kBack);
    } else {
      world.Press(1u << 5);
    }
    menu->RunAction(OptionsMenuTask::kControls);
    EXPECT_EQ(menu->GetAction(), OptionsMenuTask::kBack);
    world.Frames(40);
    EXPECT_FALSE(world.Menus()->HasTaskNamed("Options Menu"));
    EXPECT_FALSE(world.Menus()->HasTaskNamed("Controls Menu"));
  }
}

// How to play replaces the screen; its back brings the options back.
TEST(OptionsMenu, HowToPlayOpensOnceFadedOutAndComesBack) {
  OptionsWorld world;
  OptionsMenuTask* menu = OpenOptions(&world);
  ASSERT_NE(menu, nullptr);
  menu->RunAction(OptionsMenuTask::kHowToPlay);
  world.Frames(80);
  ASSERT_EQ(world.TopName(), "How To Play Menu");
  EXPECT_EQ(Opacity(menu), 0.0f);
  world.Press(1u << 5);
  world.Frames(80);  // its fade-out, then the options' fade-in
  EXPECT_EQ(world.Menus()->GetTop(), menu);
  EXPECT_EQ(Opacity(menu), 1.0f);
  EXPECT_TRUE(menu->IsInputEnabled());
}

// The title menu's options object opens this screen.
TEST(OptionsMenu, TheTitleMenuOpensIt) {
  OptionsWorld world;
  auto* title = new UI::MainMenuTask(nullptr, 0);
  ASSERT_EQ(world.Menus()->Push(title), 0);
  world.Frames(40);
  title->OnAction(UI::MainMenuTask::kOptions);
  EXPECT_EQ(title->GetAction(), UI::MainMenuTask::kOptions);
  world.Frames(40);
  EXPECT_EQ(world.TopName(), "Options Menu");
  world.Frames(40);
  auto* options = dynamic_cast<OptionsMenuTask*>(world.Menus()->GetTop());
  ASSERT_NE(options, nullptr);
  EXPECT_TRUE(options->IsInputEnabled());
}

// The list's entries are tilted by 15 degrees with a hit band of half their
// height: a click on a corner of the picture outside the band misses, one in
// the middle chooses.
TEST(OptionsMenu, ATiltedEntryAnswersOnlyInsideItsBand) {
  OptionsWorld world;
  OptionsMenuTask* menu = OpenOptions(&world);
  ASSERT_NE(menu, nullptr);
  const TwoDee::Rect r = menu->GetButton(OptionsMenuTask::kHowToPlay)->GetAbsoluteRect();
  ASSERT_EQ(r.x, 774.0f);
  ASSERT_EQ(r.width, 400.0f);
  ASSERT_EQ(r.height, 100.0f);
  world.Click(r.x + 4.0f, r.y + 4.0f);  // the top-left corner of the picture
  EXPECT_EQ(menu->GetAction(), OptionsMenuTask::kNone);
  world.Click(r.x + r.width / 2.0f, r.y + r.height / 2.0f);
  EXPECT_EQ(menu->GetAction(), OptionsMenuTask::kHowToPlay);
}

// The pad's activate button chooses the focused entry.
TEST(OptionsMenu, ThePadChoosesTheFocusedEntry) {
  OptionsWorld world;
  OptionsMenuTask* menu = OpenOptions(&world);
  ASSERT_NE(menu, nullptr);
  world.Press(1u << TwoDee::UI::kPadDown);
  world.Press(1u << TwoDee::UI::kPadActivate);
  EXPECT_EQ(menu->GetAction(), OptionsMenuTask::kControls);
}

}  // namespace

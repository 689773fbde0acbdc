// The controls pages and the how-to-play pages on a real menu stack with
// their pictures: opening pages, arrows, centring, the standalone form the
// game opens, paging and leaving.
#include <gtest/gtest.h>

#include <string>

#include "game/screen/game_task_host.h"
#include "twodee/ui/button.h"
#include "twodee/ui/context.h"
#include "ui/menus/controls_menu_task.h"
#include "ui/menus/how_to_play_menu_task.h"
#include "ui/menus/menu_task_factory.h"
#include "ui/menus/options_menu_task.h"
#include "ui/menus/options_test_world_for_tests.h"

namespace {

using menus_testing::OptionsWorld;
using UI::ControlsMenuTask;
using UI::HowToPlayMenuTask;

template <typename Menu>
Menu* Open(OptionsWorld* world, Menu* menu) {
  world->bundles.Pump();
  if (world->Menus()->Push(menu) != 0) return nullptr;
  world->Frames(40);
  return menu->IsInputEnabled() ? menu : nullptr;
}

bool ArrowShown(UI::ButtonContainer& arrow) { return arrow.GetBackground()->IsVisible(); }

int VisiblePage(ControlsMenuTask* menu) {
  int shown = -1;
  for (int32_t page = 0; page < ControlsMenuTask::kPageCount; ++page) {
    if (menu->GetPageButton(page)->IsVisible()) shown = shown < 0 ? page : 99;
  }
  return shown;
}

// From the options menu the pages open on keyboard and mouse; the arrows show
// only where there is a page to go to, and paging past the ends does nothing.
TEST(ControlsMenu, ArrowsTurnThePagesAndHideAtTheEnds) {
  OptionsWorld world;
  ControlsMenuTask* menu = Open(&world, new ControlsMenuTask(static_cast<TwoDee::UI::Context*>(nullptr)));
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->IsStandalone());
  EXPECT_FALSE(menu->IsSeeThrough());
  EXPECT_TRUE(menu->DrawsBackdrop());
  const struct {
    const char* arrow;
    int32_t page;
    bool left, right;
  } steps[] = {
      {"", 0, false, true},    {"right", 1, true, true}, {"right", 2, true, false}, {"right", 2, true, false},
      {"left", 1, true, true}, {"left", 0, false, true}, {"left", 0, false, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.arrow) + " to " + std::to_string(s.page));
    if (s.arrow[0] != 0) {
      const int sounds = world.Sounds("UI_Select_Default");
      UI::ButtonContainer& arrow = s.arrow[0] == 'r' ? menu->GetRightArrow() : menu->GetLeftArrow();
      TwoDee::UI::ControlEventArgs args{arrow.GetBackground()};
      arrow.GetBackground()->GetClickedEvent().Raise(args);
      EXPECT_EQ(world.Sounds("UI_Select_Default"), sounds + 1);
    }
    EXPECT_EQ(menu->GetPage(), s.page);
    EXPECT_EQ(VisiblePage(menu), s.page);
    EXPECT_EQ(ArrowShown(menu->GetLeftArrow()), s.left);
    EXPECT_EQ(ArrowShown(menu->GetRightArrow()), s.right);
  }
  menu->SetPage(3);
  menu->SetPage(-1);
  EXPECT_EQ(menu->GetPage(), 0);
}

// A page smaller than the reference frame is centred on it.
TEST(ControlsMenu, APageSmallerThanTheFrameIsCentred) {
  OptionsWorld world;
  ControlsMenuTask* menu = Open(&world, new ControlsMenuTask(static_cast<TwoDee::UI::Context*>(nullptr)));
  ASSERT_NE(menu, nullptr);
  const TwoDee::Rect r = menu->GetPageButton(0)->GetAbsoluteRect();
  EXPECT_EQ(r.x, 460.0f);
  EXPECT_EQ(r.y, 290.0f);
  EXPECT_EQ(r.width, 1000.0f);
  EXPECT_EQ(r.height, 500.0f);
  const TwoDee::Rect left = menu->GetLeftArrow().GetBackground()->GetAbsoluteRect();
  EXPECT_EQ(left.x, 195.0f);
  EXPECT_EQ(left.y, 490.0f);  // 540 less half the arrow
}

// The game's form: made by the factory with the pad bit, it waits for its own
// bundle, lies over the running game without a backdrop, opens on the pad's
// page with both arrows, and back closes it without looking for an options
// menu.
TEST(ControlsMenu, TheStandaloneFormLiesOverTheGame) {
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "pad first" : "keyboard first");
    OptionsWorld world;
    ::Task* made = nullptr;
    {
      UI::MenuTaskFactory factory(&world.host, &world.root, nullptr);
      made = factory.CreateControlsMenu(nullptr, pad);
    }
    UI::MenuEnvironment environment;  // the factory's end cleared it
    environment.host = &world.host;
    environment.root = &world.root;
    environment.input = &world.input;
    UI::SetMenuEnvironment(environment);
    auto* menu = dynamic_cast<ControlsMenuTask*>(made);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsStandalone());
    EXPECT_TRUE(menu->IsSeeThrough());
    EXPECT_FALSE(menu->DrawsBackdrop());
    ASSERT_EQ(world.Menus()->Push(menu), 0);  // pushed without the readiness check
    EXPECT_EQ(menu->GetPage(), pad ? 1 : 0);
    EXPECT_EQ(menu->GetPageButton(0)->GetAbsoluteRect().width, 1000.0f) << "the bundle was loaded by Start";
    EXPECT_EQ(ArrowShown(menu->GetLeftArrow()), pad);
    EXPECT_TRUE(ArrowShown(menu->GetRightArrow()));
    world.Frames(40);
    ASSERT_TRUE(menu->IsInputEnabled());
    world.Press(1u << 5);
    world.Frames(40);
    EXPECT_FALSE(world.Menus()->HasTaskNamed("Controls Menu"));
  }
}

// The standalone form over a bundle that cannot load still opens (and back
// still closes it) instead of waiting for ever.
TEST(ControlsMenu, AStandaloneFormWithoutItsBundleStillCloses) {
  menus_testing::MenuBundles bundles;
  bundles.Add("Other", {"background 10 10"});
  bundles.Mount();
  menus_testing::MenuWorld world;
  auto* menu = new ControlsMenuTask(nullptr, true);
  ASSERT_EQ(world.Menus()->Push(menu), 0);
  world.Frames(16, 40);
  ASSERT_TRUE(menu->IsInputEnabled());
  menu->RunAction(1);
  world.Frames(16, 40);
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Controls Menu"));
}

// Back from the options' controls activates the options at once, so that the
// two fades overlap.
TEST(ControlsMenu, BackBringsTheOptionsBackWhileFadingOut) {
  OptionsWorld world;
  auto* options = new UI::OptionsMenuTask(nullptr);
  ASSERT_EQ(Open(&world, options), options);
  options->RunAction(UI::OptionsMenuTask::kControls);
  world.Frames(80);
  auto* menu = dynamic_cast<ControlsMenuTask*>(world.Menus()->GetTop());
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetPage(), 0) << "from the options always the first page";
  ASSERT_TRUE(menu->IsInputEnabled());
  const int sounds = world.Sounds("UI_Select_Default");
  TwoDee::UI::ControlEventArgs args{menu->GetBack().GetBackground()};
  menu->GetBack().GetBackground()->GetClickedEvent().Raise(args);
  EXPECT_EQ(world.Sounds("UI_Select_Default"), sounds + 1);
  world.Frames(10);
  EXPECT_GT(options->GetRoot()->GetOpacity(), 0.5f);
  EXPECT_TRUE(world.Menus()->HasTaskNamed("Controls Menu"));
  world.Frames(30);
  EXPECT_EQ(world.Menus()->GetTop(), options);
}

// Left and right move through the six pages (clamped, the sound always), by
// the hotspots or the page actions; back fades out and the stack pops it.
TEST(HowToPlayMenu, PagesTurnAndStopAtTheEnds) {
  OptionsWorld world;
  HowToPlayMenuTask* menu = Open(&world, new HowToPlayMenuTask(nullptr));
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->GetBackHotspot()->IsFocused()) << "the default focus";
  EXPECT_FALSE(menu->GetLeftHotspot()->IsFocusable());
  const struct {
    uint32_t action;
    int32_t page;
  } presses[] = {{3, 0}, {12, 0}, {1, 1}, {13, 2}, {15, 3}, {1, 4}, {1, 5}, {13, 5}, {14, 4}, {3, 3}};
  for (const auto& p : presses) {
    SCOPED_TRACE("action " + std::to_string(p.action));
    const int sounds = world.Sounds("UI_Select_Options");
    world.Press(1u << p.action);
    EXPECT_EQ(menu->GetPage(), p.page);
    EXPECT_EQ(world.Sounds("UI_Select_Options"), sounds + 1) << "also when the page cannot move";
    for (int32_t page = 0; page < HowToPlayMenuTask::kPageCount; ++page) {
      EXPECT_EQ(menu->GetPageButton(page)->IsVisible(), page == p.page) << page;
    }
    EXPECT_EQ(menu->GetLeftHotspot()->IsFocusable(), p.page > 0);
    EXPECT_EQ(menu->GetRightHotspot()->IsFocusable(), p.page < 5);
  }
  TwoDee::UI::ControlEventArgs args{menu->GetLeftHotspot()};
  menu->GetLeftHotspot()->GetClickedEvent().Raise(args);
  EXPECT_EQ(menu->GetPage(), 2);
  world.Press(1u << 5);
  EXPECT_EQ(menu->GetAction(), 1);
  world.Frames(40);
  EXPECT_FALSE(world.Menus()->HasTaskNamed("How To Play Menu"));
}

}  // namespace

// The Zindle menu on a real menu stack over a Game stand-in, without its
// pictures and font: rows, focus, the questions (accept answers yes, back no),
// the actions at the end of the fade and closing.
#include "ui/menus/zindle_menu_task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "twodee/ui/button.h"
#include "twodee/ui/navigation.h"
#include "ui/menus/zindle_menus_test_world_for_tests.h"
#include "ui/menus/zindle_save_load_menu_task.h"

namespace {

using menus_testing::ZindleWorld;
using Menu = UI::ZindleMenuTask;

std::vector<int32_t> ShownRows(const Menu* menu) {
  std::vector<int32_t> rows;
  for (int32_t row = 0; row < Menu::kRowCount; ++row) {
    if (menu->GetRowButton(row) != nullptr) rows.push_back(row);
  }
  return rows;
}

// Three rows while the earlier game does not run, five while it does, 60
// apart from 450 in the reference frame, scaled with the display; the first
// focus is on resume when it is there, else on start.
TEST(ZindleMenu, ShowsThreeOrFiveRowsAtTheirPlaces) {
  const struct {
    uint32_t width, height;
    bool running;
    std::vector<int32_t> rows;
    std::vector<float> ys;
    int32_t focused;
  } cases[] = {
      {1920, 1080, false, {Menu::kStartRow, Menu::kLoadRow, Menu::kExitRow}, {450, 510, 570}, Menu::kStartRow},
      {1920, 1080, true,
       {Menu::kStartRow, Menu::kResumeRow, Menu::kSaveRow, Menu::kLoadRow, Menu::kExitRow},
       {450, 510, 570, 630, 690},
       Menu::kResumeRow},
      {1280, 720, false, {Menu::kStartRow, Menu::kLoadRow, Menu::kExitRow}, {450, 510, 570}, Menu::kStartRow},
      {1280, 720, true,
       {Menu::kStartRow, Menu::kResumeRow, Menu::kSaveRow, Menu::kLoadRow, Menu::kExitRow},
       {450, 510, 570, 630, 690},
       Menu::kResumeRow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.running ? " running" : " not running"));
    ZindleWorld world(c.width, c.height);
    world.host.zindleActive = c.running;
    Menu* menu = world.OpenZindleMenu();
    ASSERT_NE(menu, nullptr);
    const float s = static_cast<float>(c.width) / 1920.0f;
    ASSERT_EQ(ShownRows(menu), c.rows);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_FLOAT_EQ(menu->GetRowButton(c.rows[i])->GetRect().y, c.ys[i] * s) << "row " << c.rows[i];
      EXPECT_FLOAT_EQ(menu->GetRowButton(c.rows[i])->GetRect().x, 0.0f);
    }
    EXPECT_TRUE(menu->GetRowButton(c.focused)->IsFocused());
    // The arrow, the row's second item, is drawn (enabled) on the focused row only.
    for (int32_t row : c.rows) {
      EXPECT_EQ(menu->GetRow(row).GetItem(1).control->IsEnabled(), row == c.focused) << "arrow of row " << row;
    }
    EXPECT_EQ(world.host.slots.loads, 1) << "the slots are read when the menu opens";
    EXPECT_EQ(world.host.log, std::vector<std::string>{}) << "opening changed the game";
  }
}

// The focus moves with the pad and the arrow follows it.
TEST(ZindleMenu, TheArrowFollowsTheFocus) {
  ZindleWorld world;
  Menu* menu = world.OpenZindleMenu();
  ASSERT_NE(menu, nullptr);
  world.PressPad(TwoDee::UI::kPadDown);
  world.Frames(1);
  ASSERT_TRUE(menu->GetRowButton(Menu::kLoadRow)->IsFocused());
  EXPECT_TRUE(menu->GetRow(Menu::kLoadRow).GetItem(1).control->IsEnabled());
  EXPECT_FALSE(menu->GetRow(Menu::kStartRow).GetItem(1).control->IsEnabled());
}

// In a cut-scene the save row is half transparent and can be neither focused
// nor chosen, also after coming back from the save and load menu.
TEST(ZindleMenu, TheSaveRowIsDimAndOutOfReachInACutScene) {
  for (const bool cutScene : {false, true}) {
    SCOPED_TRACE(cutScene ? "cut-scene" : "free play");
    ZindleWorld world;
    world.host.zindleActive = true;
    world.host.cutScene = cutScene;
    Menu* menu = world.OpenZindleMenu();
    ASSERT_NE(menu, nullptr);
    const float alpha = cutScene ? 0.5f : 1.0f;
    EXPECT_FLOAT_EQ(menu->GetRow(Menu::kSaveRow).GetItem(0).control->GetTextColor().a, alpha);
    EXPECT_FLOAT_EQ(menu->GetRow(Menu::kResumeRow).GetItem(0).control->GetTextColor().a, 1.0f);
    EXPECT_EQ(menu->GetRowButton(Menu::kSaveRow)->IsFocusable(), !cutScene);
    // Down from resume: onto save, or past it onto load.
    world.PressPad(TwoDee::UI::kPadDown);
    world.Frames(1);
    EXPECT_EQ(menu->GetRowButton(Menu::kSaveRow)->IsFocused(), !cutScene);
    EXPECT_EQ(menu->GetRowButton(Menu::kLoadRow)->IsFocused(), cutScene);
    // A click that reaches the row anyway chooses nothing.
    TwoDee::UI::ControlEventArgs click{menu->GetRowButton(Menu::kSaveRow)};
    menu->GetRowButton(Menu::kSaveRow)->GetClickedEvent().Raise(click);
    EXPECT_EQ(menu->GetNextTask() != nullptr, !cutScene);
    if (cutScene) {
      // To the load menu and back: still out of reach.
      menu->RunAction(Menu::kLoad);
      UI::ZindleSaveLoadMenuTask* next = world.PushNextMenu(menu);
      ASSERT_NE(next, nullptr);
      next->Back();
      world.Frames(100);
      ASSERT_EQ(world.TopName(), "Zindle Menu");
      ASSERT_TRUE(menu->IsInputEnabled());
      EXPECT_FALSE(menu->GetRowButton(Menu::kSaveRow)->IsFocusable());
    }
  }
}

// Start asks first when the running game or the autosave would be lost; "no"
// leaves everything as it was; "yes" or no question (re)starts the game once
// the menu has faded out, and the menu closes without fading in again.
TEST(ZindleMenu, StartAsksWhenAGameWouldBeLost) {
  const struct {
    const char* name;
    bool running, autosave, asked, yes;
    std::vector<std::string> log;
  } cases[] = {
      {"nothing to lose", false, false, false, true, {"start zindle"}},
      {"the autosave, yes", false, true, true, true, {"start zindle"}},
      {"the autosave, no", false, true, true, false, {}},
      {"a running game, yes", true, false, true, true, {"stop zindle, resume classic", "start zindle"}},
      {"a running game, no", true, true, true, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZindleWorld world;
    world.host.zindleActive = c.running;
    world.host.slots.used[0] = c.autosave;
    Menu* menu = world.OpenZindleMenu();
    ASSERT_NE(menu, nullptr);
    menu->AddRef();
    ASSERT_EQ(world.TopName(), "Zindle Menu");
    menu->GetRowButton(Menu::kStartRow)->SetFocus(true);
    world.PressPad(TwoDee::UI::kPadActivate);
    world.Frames(2);
    EXPECT_EQ(world.TopName(), c.asked ? "Message Box" : "Zindle Menu");
    if (c.asked) world.Answer(c.yes);
    world.Frames(60);
    EXPECT_EQ(world.host.log, c.log);
    if (c.yes) {
      EXPECT_FALSE(world.Menus()->HasTaskNamed("Zindle Menu"));
      EXPECT_FLOAT_EQ(menu->GetRoot() != nullptr ? menu->GetRoot()->GetOpacity() : 0.0f, 0.0f);
    } else {
      EXPECT_EQ(world.TopName(), "Zindle Menu");
      EXPECT_EQ(menu->GetAction(), Menu::kNone);
      EXPECT_TRUE(menu->IsInputEnabled());
      EXPECT_FALSE(menu->IsStarting());
      EXPECT_FLOAT_EQ(menu->GetRoot()->GetOpacity(), 1.0f);
    }
    menu->Release();
  }
}

// Back resumes a running game (nothing stops) or leaves (exit: nothing to
// stop); the exit row stops a running game and resumes the classic one.
TEST(ZindleMenu, BackResumesOrLeavesAndExitStopsTheGame) {
  const struct {
    const char* name;
    bool running, exitRow;
    std::vector<std::string> log;
  } cases[] = {
      {"back, running", true, false, {}},
      {"back, not running", false, false, {}},
      {"exit, running", true, true, {"stop zindle, resume classic"}},
      {"exit, not running", false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZindleWorld world;
    world.host.zindleActive = c.running;
    Menu* menu = world.OpenZindleMenu();
    ASSERT_NE(menu, nullptr);
    if (c.exitRow) {
      menu->GetRowButton(Menu::kExitRow)->SetFocus(true);
      world.PressPad(TwoDee::UI::kPadActivate);
    } else {
      world.Frames(1);
      world.input.pressed = 1u << 5;  // back
      world.Frames(1);
      world.input.Clear();
    }
    world.Frames(60);
    EXPECT_FALSE(world.Menus()->HasTaskNamed("Zindle Menu"));
    EXPECT_EQ(world.host.log, c.log);
  }
}

// The menu leaves the stack on the sixth update after its fade-out ended.
TEST(ZindleMenu, ClosesOnTheSixthUpdateAfterTheFadeOut) {
  ZindleWorld world;
  world.host.zindleActive = true;
  Menu* menu = world.OpenZindleMenu();
  ASSERT_NE(menu, nullptr);
  menu->AddRef();
  menu->Resume();
  int frames = 0;
  while (!menu->IsFadedOut() && frames++ < 100) world.Frames(1);
  ASSERT_TRUE(menu->IsFadedOut());
  for (int update = 2; update <= 5; ++update) {
    world.Frames(1);
    EXPECT_TRUE(world.Menus()->HasTaskNamed("Zindle Menu")) << "gone after update " << update;
  }
  world.Frames(1);
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Zindle Menu"));
  menu->Release();
}

// Opened after the game-over box, the menu first stops the finished game
// (the classic game is not resumed) and then shows the three-row form.
TEST(ZindleMenu, AfterTheGameOverBoxItStopsTheGameAndShowsThreeRows) {
  ZindleWorld world;
  world.host.zindleActive = true;
  world.host.zindleOver = true;
  Menu* menu = world.OpenZindleMenu(1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(world.host.log, std::vector<std::string>{"stop zindle"});
  EXPECT_EQ(ShownRows(menu), (std::vector<int32_t>{Menu::kStartRow, Menu::kLoadRow, Menu::kExitRow}));
  EXPECT_TRUE(menu->GetRowButton(Menu::kStartRow)->IsFocused());
}

// Save and load hand the save and load menu, in their mode, to the stack
// once the menu has faded out; the menu stays below it.
TEST(ZindleMenu, SaveAndLoadOpenTheSaveAndLoadMenuInTheirMode) {
  for (const int32_t row : {Menu::kSaveRow, Menu::kLoadRow}) {
    SCOPED_TRACE(row == Menu::kSaveRow ? "save" : "load");
    ZindleWorld world;
    world.host.zindleActive = true;
    Menu* menu = world.OpenZindleMenu();
    ASSERT_NE(menu, nullptr);
    menu->GetRowButton(row)->SetFocus(true);
    world.PressPad(TwoDee::UI::kPadActivate);
    auto* next = dynamic_cast<UI::ZindleSaveLoadMenuTask*>(menu->GetNextTask());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetMode(), row == Menu::kSaveRow ? UI::ZindleSaveLoadMenuTask::kSaveMode
                                                     : UI::ZindleSaveLoadMenuTask::kLoadMode);
    EXPECT_EQ(menu->GetAction(), Menu::kNone);
    EXPECT_FALSE(menu->IsInputEnabled());
    EXPECT_TRUE(world.host.log.empty());
  }
}

}  // namespace

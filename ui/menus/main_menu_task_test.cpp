// The title and pause menu on a real menu stack, without their pictures: the
// room's objects are there and act; the questions are plain boxes (accept
// chooses yes, back no).
#include "ui/menus/main_menu_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/saves/save_records.h"
#include "game/services/shell_services.h"
#include "ui/menus/menus_test_world_for_tests.h"
#include "ui/menus/message_box_task.h"
#include "ui/menus/settings_saves_for_tests.h"

namespace {

// The settings the menus change, a running game's record and an autosave.
class FakeSaves : public menus_testing::SettingsSaves {
 public:
  saves::SaveSlotInfo* GetRunningSlotInfo() override { return &running; }
  bool ReadGameSlotFile(int32_t slot, saves::SaveSlotInfo*) override { return slot == 0 && autosave; }
  bool IsSlotFileDamaged(int32_t slot) override { return slot == 0 && damagedAutosave; }
  bool GetNameToKeepAside(int32_t slot, char* name, size_t size) override {
    if (slot != 0 || keptName.empty() || keptName.size() >= size) return false;
    std::copy(keptName.c_str(), keptName.c_str() + keptName.size() + 1, name);
    return true;
  }

  saves::SaveSlotInfo running;
  std::string keptName = "savegame.000.refused-2";  // the first kept name is taken
  bool autosave = false;
  bool damagedAutosave = false;
};

struct MenuHost : FakeGameHost {
  // The one text with a name in it; every other key stands for itself.
  const char* LookupText(const char* key) override {
    return std::string(key) == "MENU_NEW_GAME_AUTOSAVE_KEPT_CONFIRM" ? "Kept aside as ({0})." : key;
  }
  GameOptions* GetWritableOptions() override { return &options; }
  SaveManagerService* GetSaveManager() override { return &saves; }
  FakeSaves saves;
};

// The world with a host that keeps options and saves.
struct MainMenuWorld {
  MainMenuWorld() {
    host.root = &root;
    root.BuildTaskTree(&host, &factory, nullptr);
    root.PushSplash("Splash");
    root.Update(5000);
    UI::MenuEnvironment environment;
    environment.host = &host;
    environment.root = &root;
    environment.input = &input;
    UI::SetMenuEnvironment(environment);
  }
  ~MainMenuWorld() { UI::ClearMenuEnvironment(); }

  TaskStack* Menus() const { return root.GetMenuStack(); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) root.Update(16);
  }
  void Press(bool accept, bool back) {
    host.buttons.accept = accept;
    host.buttons.back = back;
    root.Update(16);
    host.buttons = MenuButtons();
    Frames(2);
  }
  // A menu on the stack, faded in and waiting for a choice.
  UI::MainMenuTask* OpenMenu(int32_t pause) {
    auto* menu = new UI::MainMenuTask(nullptr, pause);
    if (Menus()->Push(menu) != 0) return nullptr;
    Frames(40);
    return menu->IsInputEnabled() ? menu : nullptr;
  }
  bool Logged(const char* line) const { return std::count(host.log.begin(), host.log.end(), line) != 0; }

  MenuHost host;
  GameTask root;
  menus_testing::MenuFactory factory{&host, &root};
  TwoDee::UI::Testing::ScriptedInput input;
};

std::string TopName(TaskStack* stack) { return stack->GetTop() ? stack->GetTop()->GetName().CStr() : "(empty)"; }

// New game asks first when a game runs or the autosave could be lost (in
// words that say what happens to a damaged one: it is kept aside), then
// always about the commentary; the answer is kept in the options and the
// settings (written once), and a new game task replaces the menu.
TEST(MainMenu, NewGameGoesThroughTheQuestionsAndStartsAGame) {
  const struct {
    const char* name;
    bool running, autosave, damaged, commentary;
    int questions;
    const char* first;  // the first question's words
  } cases[] = {
      {"nothing to lose, commentary on", false, false, false, true, 1, "MENU_USE_COMMENTARY_QUESTION_BODY"},
      {"nothing to lose, commentary off", false, false, false, false, 1, "MENU_USE_COMMENTARY_QUESTION_BODY"},
      {"the autosave would go", false, true, false, true, 2, "MENU_NEW_GAME_AUTOSAVE_OVERWRITE_CONFIRM"},
      {"a damaged autosave is kept aside, named as it will be", false, true, true, true, 2,
       "Kept aside as (savegame.000.refused-2)."},
      {"a game runs", true, true, false, false, 2, "MENU_NEW_GAME_CONFIRM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MainMenuWorld world;
    world.host.saves.autosave = c.autosave;
    world.host.saves.damagedAutosave = c.damaged;
    world.host.options.SetCommentary(c.commentary ? 0 : 1);
    if (c.running) {
      ASSERT_EQ(world.Menus()->Push(new Task("VraskGameTask")), 0);
    }
    UI::MainMenuTask* menu = world.OpenMenu(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(UI::MainMenuTask::GetActive(), menu);
    menu->OnAction(UI::MainMenuTask::kNewGame);
    for (int q = 1; q <= c.questions; ++q) {
      world.Frames(2);
      ASSERT_EQ(TopName(world.Menus()), "Message Box") << "question " << q;
      if (q == 1) {
        auto* box = dynamic_cast<UI::MessageBoxTask*>(world.Menus()->GetTop());
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->GetTextKey(), c.first);
      }
      const bool last = q == c.questions;
      world.Press(!last || c.commentary, last && !c.commentary);
    }
    world.Frames(40);
    EXPECT_TRUE(world.Logged("prepare new game"));
    EXPECT_EQ(TopName(world.Menus()), "VraskGameTask");
    EXPECT_EQ(world.Menus()->GetCount(), 1u) << "the old game or the menu stayed";
    EXPECT_EQ(UI::MainMenuTask::GetActive(), nullptr);
    EXPECT_EQ(world.host.options.GetCommentary(), c.commentary ? 1 : 0);
    EXPECT_EQ(world.host.saves.settings.commentary, c.commentary ? 1 : 0);
    EXPECT_EQ(world.host.saves.settingsWrites, 1);
    EXPECT_EQ(world.host.saves.running.valid, 1);
  }
}

// "No" to the first question does nothing: the room fades in again and waits.
TEST(MainMenu, NoToTheNewGameQuestionLeavesTheMenuWaiting) {
  MainMenuWorld world;
  world.host.saves.autosave = true;
  UI::MainMenuTask* menu = world.OpenMenu(0);
  ASSERT_NE(menu, nullptr);
  menu->OnAction(UI::MainMenuTask::kNewGame);
  world.Frames(2);
  world.Press(false, true);
  world.Frames(40);
  EXPECT_EQ(TopName(world.Menus()), "Main Menu");
  EXPECT_EQ(menu->GetAction(), UI::MainMenuTask::kNone);
  EXPECT_TRUE(menu->IsInputEnabled());
  EXPECT_FALSE(world.Logged("prepare new game"));
  EXPECT_EQ(world.host.saves.settingsWrites, 0);
}

TEST(MainMenu, QuitAsksThenEndsTheProgram) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    MainMenuWorld world;
    UI::MainMenuTask* menu = world.OpenMenu(0);
    ASSERT_NE(menu, nullptr);
    menu->OnAction(UI::MainMenuTask::kQuit);
    world.Frames(2);
    ASSERT_EQ(TopName(world.Menus()), "Message Box");
    world.Press(yes, !yes);
    world.Frames(40);
    EXPECT_EQ(world.Logged("quit"), yes);
  }
}

// The pause menu resumes on back or the pad's Start and pops itself; the
// title menu ignores both.
TEST(MainMenu, ThePauseMenuResumesOnBackOrStart) {
  for (const uint32_t bit : {5u, 8u}) {
    for (const int32_t pause : {0, 1}) {
      SCOPED_TRACE("bit " + std::to_string(bit) + (pause ? " pause" : " title"));
      MainMenuWorld world;
      UI::MainMenuTask* menu = world.OpenMenu(pause);
      ASSERT_NE(menu, nullptr);
      EXPECT_EQ(menu->IsPauseMenu(), pause != 0);
      EXPECT_EQ(menu->GetObject(UI::MainMenuTask::kResume) != nullptr, pause != 0);
      EXPECT_EQ(menu->GetObject(UI::MainMenuTask::kSave) != nullptr, pause != 0);
      world.input.pressed = 1u << bit;
      world.Frames(1);
      world.input.Clear();
      world.Frames(40);
      EXPECT_EQ(world.Menus()->HasTaskNamed("Main Menu"), pause == 0);
    }
  }
}

// Back pressed while the pause room still fades in (as a player presses
// Escape again at once) is not lost: the room resumes once it takes input.
TEST(MainMenu, BackPressedWhileThePauseRoomFadesInResumesOnceItTakesInput) {
  MainMenuWorld world;
  auto* menu = new UI::MainMenuTask(nullptr, 1);
  ASSERT_EQ(world.Menus()->Push(menu), 0);
  world.Frames(5);
  ASSERT_FALSE(menu->IsInputEnabled()) << "the room has faded in already";
  world.input.pressed = 1u << 5;
  world.Frames(1);
  world.input.Clear();
  world.Frames(80);
  EXPECT_FALSE(world.Menus()->HasTaskNamed("Main Menu")) << "the pause room lost the back pressed as it opened";
}

}  // namespace

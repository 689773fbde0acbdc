// The title menu and the menus it opens, in the demo's pictures, in a real
// window (under Xvfb): the title room, a message box over it, the load and
// bonus menus by keyboard, mouse and pad, the options' settings kept across
// a restart, and the credits. The suite's fixture:
// app/program_window_suite_for_tests.h. ctest gives every test its own
// process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/front_menus_probe_for_tests.h"
#include "app/program_window_suite_for_tests.h"
#include "app/scripted_run_for_tests.h"
#include "game/input/game_input_controller.h"
#include "game/input/host_input_events.h"
#include "game/shell/game_test_support.h"
#include "game/shell/sdl_host.h"
#include "game/tasks/task_stack.h"
#include "twodee/ui/button.h"
#include "ui/menus/credits_menu_task.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/menu_task.h"
#include "ui/menus/message_box_task.h"

// What the tests read of a message box.
namespace message_box_probe {

// The window point just inside the left edge of button i, half way down;
// false when there is no such button or it does not have the focus.
bool FocusedButtonEdge(const UI::MessageBoxTask* box, int i, int* x, int* y) {
  const TwoDee::UI::Button* button = box != nullptr ? box->GetButton(i) : nullptr;
  if (button == nullptr || !button->IsFocused()) return false;
  const auto rect = button->GetAbsoluteRect();
  *x = static_cast<int>(rect.x + 2.0f);
  *y = static_cast<int>(rect.y + rect.height / 2.0f);
  return true;
}

}  // namespace message_box_probe

namespace {

// The answers the boxes of these tests were given.
std::string g_answers;
void AnsweredYes() { g_answers += "yes "; }
void AnsweredNo() { g_answers += "no "; }

// The title menu in the demo's pictures: when the room has faded in the
// new-game door has the focus and its glow lights it (the door's leaf alone is
// a darker brown, red below 150); the wall beside it keeps the room's dark blue.
TEST_F(ProgramWindow, TheTitleMenuShowsItsRoomWithTheFocusedDoorGlowing) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
  Play();
  game_->beforePresent = nullptr;
  ASSERT_FALSE(pixels.empty());
  // The room's 1920 x 1080 frame, scaled to the window and centred in it.
  const float s = std::min(menu->GetScaleX(), menu->GetScaleY());
  const auto at = [&](float x, float y) { return PixelAt(pixels, kWidth, kHeight, MenuPoint(s, x, y)); };
  const Rgb door = at(361 + 150, 95 + 354);  // the leaf between its two panels
  EXPECT_TRUE(door.r >= 150 && door.r > door.g && door.g > door.b) << "door " << Colour(door);
  const Rgb wall = at(1080, 60);
  EXPECT_TRUE(wall.r <= 80 && wall.b >= 50 && wall.b > wall.r) << "wall " << Colour(wall);
}

// A message box over the title menu in the demo's pictures: its background
// is the bundle's flat parchment picture, the focused first button a blue box
// around its caption, and the room outside the box darkened by half. Escape
// answers it as "No" does, though "Yes" has the focus.
TEST_F(ProgramWindow, AMessageBoxDrawsItsPictureOverTheDarkenedTitleRoomAndEscapeAnswersNo) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  const float s = std::min(menu->GetScaleX(), menu->GetScaleY());
  const auto screen = [&](float x, float y) { return MenuPoint(s, x, y); };
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
  Play();
  ASSERT_FALSE(pixels.empty());
  const SDL_Point wallAt = screen(1080, 60);  // above the box
  const Rgb wallBefore = PixelAt(pixels, kWidth, kHeight, wallAt);

  auto* box = dynamic_cast<UI::MessageBoxTask*>(
      UI::MessageBoxTask::ShowStandard("MENU_QUIT_CONFIRM", 0.0f, 2, &AnsweredYes, &AnsweredNo, nullptr, 0));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(PlayUntil([box] { return box->IsInputEnabled(); }, 300));
  ASSERT_FALSE(box->IsPlain()) << "the box found no picture or no font";
  Play();
  game_->beforePresent = nullptr;
  ASSERT_FALSE(pixels.empty());

  const Rgb paper = PixelAt(pixels, kWidth, kHeight, screen(335 + 40, 129 + 40));
  EXPECT_TRUE(paper.r >= 200 && paper.g >= 190 && paper.b >= 160 && paper.b < paper.r) << "paper " << Colour(paper);
  const Rgb wall = PixelAt(pixels, kWidth, kHeight, wallAt);
  EXPECT_NEAR(wall.b, wallBefore.b / 2, 12) << "wall " << Colour(wallBefore) << " then " << Colour(wall);
  // The yes button's box, just inside its left edge, half way down.
  SDL_Point yesAt{};
  ASSERT_TRUE(message_box_probe::FocusedButtonEdge(box, 0, &yesAt.x, &yesAt.y)) << "yes has no focus";
  const Rgb blue = PixelAt(pixels, kWidth, kHeight, yesAt);
  EXPECT_TRUE(blue.b >= 180 && blue.g >= 80 && blue.g <= 160 && blue.r <= 60) << "yes " << Colour(blue);

  g_answers.clear();
  Press(SDLK_ESCAPE);
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  ASSERT_TRUE(PlayUntil([&] { return !menus->HasTaskNamed("Message Box"); }, 100)) << "Escape left the box up";
  EXPECT_EQ(g_answers, "no ");
}

// A verb key pressed on the title is the title's, not the game's: the new
// game opens in the hall with walk to in force (verb 11), not talk to (10,
// key t), so that the first click walks.
TEST_F(ProgramWindow, AVerbKeyPressedOnTheTitleIsNotChosenInTheGame) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  Press('t');
  chooseNewGame_ = true;  // Return: new game, then "No" to the commentary
  PlayIntoTheHall();
  EXPECT_EQ(vrask::readVariable(139), 11) << "the verb chosen on the title is in force in the hall";
}

// The title's computer opens the load menu and its bonus door the bonus
// menu, by the keyboard, in the demo's pictures: the terminal is dark green
// with the first row (the autosave, empty and saying so) lit half green;
// Return on the bonus menu's concept art opens the viewer, which shows the
// lock (nothing is unlocked in a new profile) as page 1 of the demo's five.
// Escape leaves each, back to the title.
TEST_F(ProgramWindow, TheTitleOpensTheLoadAndBonusMenusByKeyboard) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  for (int i = 0; i < 4; ++i) Press(SDLK_RIGHT);  // bonus, options, quit, load
  Press(SDLK_RETURN);
  SlotMenu seen;
  ASSERT_TRUE(PlayUntil([&] { return SlotMenuWaits(&seen); }, 300));
  EXPECT_EQ(seen.mode, 1) << "not the load mode";
  EXPECT_EQ(seen.firstLine, "Autosave:\\> [Empty]");
  const auto screen = [&](float x, float y) { return MenuPoint(seen.scale, x, y); };
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
  Play();
  game_->beforePresent = nullptr;
  ASSERT_FALSE(pixels.empty());
  const Rgb terminal = PixelAt(pixels, kWidth, kHeight, screen(1700, 1000));
  EXPECT_TRUE(terminal.g > terminal.r && terminal.g > terminal.b && terminal.g < 80) << "terminal " << Colour(terminal);
  const Rgb row = PixelAt(pixels, kWidth, kHeight, screen(1200, 300));
  EXPECT_TRUE(row.g >= 90 && row.r <= 60 && row.b <= 60) << "first row " << Colour(row);
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(TitleMenuWaits, 300));
  EXPECT_FALSE(menus->HasTaskNamed("Save Load Menu"));

  for (int i = 0; i < 3; ++i) Press(SDLK_LEFT);  // quit, options, bonus
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(menus->GetTop()); }, 300));
  Press(SDLK_RETURN);  // the concept art has the focus
  bool unlocked = true, picture = false;
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::ViewerWaits(menus->GetTop(), &unlocked, &picture); }, 300));
  EXPECT_FALSE(unlocked);
  EXPECT_TRUE(picture) << "no lock picture";
  EXPECT_EQ(front_menus_probe::ViewerCounter(menus->GetTop()), "001 / 005");
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(menus->GetTop()); }, 300));
  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(TitleMenuWaits, 300));
  EXPECT_FALSE(menus->HasTaskNamed("Bonus Menu"));
}

// The computer a player sees in the title room is the way to the saved games:
// a click on the middle of its dark screen (found in the staged room picture
// by the screen's colour) opens the load menu.
TEST_F(ProgramWindow, AClickOnTheTitlesComputerOpensTheLoadMenu) {
  png_image room{};
  room.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&room, ZEM_DEMO_ARCHIVE_DIR "/textures/ui/rooms/title_room.png"))
      << room.message;
  room.format = PNG_FORMAT_RGB;
  ASSERT_EQ(room.width, 1920u);
  std::vector<uint8_t> texels(PNG_IMAGE_SIZE(room));
  ASSERT_TRUE(png_image_finish_read(&room, nullptr, texels.data(), 0, nullptr)) << room.message;
  double sumX = 0.0, sumY = 0.0, count = 0.0;
  for (uint32_t y = 0; y < room.height; ++y) {
    for (uint32_t x = 0; x < room.width; ++x) {
      const uint8_t* p = &texels[(static_cast<size_t>(y) * room.width + x) * 3];
      if (p[0] == 0x1c && p[1] == 0x22 && p[2] == 0x20) sumX += x, sumY += y, ++count;
    }
  }
  ASSERT_GT(count, 1000.0) << "no computer screen in the title room";
  const float screenX = static_cast<float>(sumX / count), screenY = static_cast<float>(sumY / count);

  ASSERT_TRUE(StartAtTheTitleMenu());
  const UI::MainMenuTask* menu = UI::MainMenuTask::GetActive();
  const float s = std::min(menu->GetScaleX(), menu->GetScaleY());
  ClickAtWindowPoint(MenuPoint(s, screenX, screenY));
  SlotMenu seen;
  ASSERT_TRUE(PlayUntil([&] { return SlotMenuWaits(&seen); }, 300))
      << "the computer at (" << screenX << ", " << screenY << ") opened nothing";
  EXPECT_EQ(seen.mode, 1) << "not the load mode";
}

// The mouse in the load menu: a click on the down arrow scrolls the rows by
// one slot, a click on the back button returns to the title.
TEST_F(ProgramWindow, TheMouseScrollsTheLoadMenuAndLeavesIt) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  for (int i = 0; i < 4; ++i) Press(SDLK_RIGHT);
  Press(SDLK_RETURN);
  SlotMenu seen;
  ASSERT_TRUE(PlayUntil([&] { return SlotMenuWaits(&seen); }, 300));
  const auto screen = [&](float x, float y) { return MenuPoint(seen.scale, x, y); };
  ASSERT_EQ(front_menus_probe::SlotMenuTopSlot(menus->GetTop()), 0);
  ClickAtWindowPoint(screen(1378 + 39, 598 + 39));  // the down arrow: 48 + 2 x 15 square
  EXPECT_EQ(front_menus_probe::SlotMenuTopSlot(menus->GetTop()), 1);
  ClickAtWindowPoint(screen(529 + 30, 722 + 30));  // the back button
  ASSERT_TRUE(PlayUntil(TitleMenuWaits, 300));
  EXPECT_FALSE(menus->HasTaskNamed("Save Load Menu"));
}

// A pad drives the same menus: the d-pad moves along the title's objects and
// the load menu's rows (down on the third row scrolls), A chooses, B goes back.
TEST_F(ProgramWindow, APadDrivesTheLoadAndBonusMenus) {
  LetThePadThroughInTheBackground();
  ASSERT_TRUE(StartAtTheTitleMenu());
  VirtualPad pad;
  ASSERT_TRUE(pad.PlugIn());
  constexpr int kA = 0, kB = 1, kDown = 12, kLeft = 13, kRight = 14;
  const auto press = [&](int button) { PressPadButton(pad, button, 4); };
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  for (int i = 0; i < 4; ++i) press(kRight);
  press(kA);
  SlotMenu seen;
  ASSERT_TRUE(PlayUntil([&] { return SlotMenuWaits(&seen); }, 300));
  EXPECT_EQ(seen.mode, 1);
  press(kDown);
  press(kDown);
  EXPECT_EQ(front_menus_probe::SlotMenuTopSlot(menus->GetTop()), 0) << "scrolled before the third row";
  press(kDown);
  EXPECT_EQ(front_menus_probe::SlotMenuTopSlot(menus->GetTop()), 1);
  press(kB);
  ASSERT_TRUE(PlayUntil(TitleMenuWaits, 300));

  for (int i = 0; i < 3; ++i) press(kLeft);
  press(kA);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(menus->GetTop()); }, 300));
  press(kA);
  bool unlocked = true, picture = false;
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::ViewerWaits(menus->GetTop(), &unlocked, &picture); }, 300));
  press(kB);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(menus->GetTop()); }, 300));
  press(kB);
  ASSERT_TRUE(PlayUntil(TitleMenuWaits, 300));
  EXPECT_FALSE(menus->HasTaskNamed("Bonus Menu"));
}

// The menu on top of the stack when it is the one named and waits for input.
UI::MenuTask* WaitingMenu(Game& game, const char* name) {
  TaskStack* menus = game.GetTaskRootRef().GetMenuStack();
  Task* top = menus != nullptr ? menus->GetTop() : nullptr;
  auto* menu = dynamic_cast<UI::MenuTask*>(top);
  return menu != nullptr && menu->GetName().GetHash() == qon::HashName(name) && menu->IsInputEnabled() ? menu
                                                                                                        : nullptr;
}

// Frames of a scripted run on the test clock, 1/30 s each, until done holds; false after limit.
bool PlayOn(SdlGame& game, const std::function<bool()>& done, int limit) {
  for (int i = 0; i < limit && !done(); ++i) {
    game.AdvanceClock(kFrameSeconds);
    g_nowMs += 33;
    game.RunFrame();
  }
  return done();
}

// Title, options and settings driven by the keys as a player does: the
// music's version chosen in the settings menu is written when the menu is
// left and comes back at the next start.
TEST_F(ProgramWindow, ASettingChosenWithTheKeysSurvivesARestart) {
  uint8_t result = 1;
  int32_t before = -1, chosen = -1, reread = -1;
  bool reached = false;
  std::string stage = "title", topName;
  {
    ScriptedRun first(std::move(wiring_.MakeSetup().subsystems), [&](ScriptedRun& game) {
      game.UseManualClock();
      const auto press = [&](SDL_Keycode key) {
        PushKey(key);
        PlayOn(game, [] { return false; }, 6);
      };
      const auto waitFor = [&](const char* name) {
        return PlayOn(game, [&] { return WaitingMenu(game, name) != nullptr; }, 900);
      };
      if (waitFor("Main Menu")) {
        stage = "options";
        press(SDLK_RIGHT);  // bonus
        press(SDLK_RIGHT);  // options
        press(SDLK_RETURN);
      }
      if (waitFor("Options Menu")) {
        stage = "settings";
        press(SDLK_DOWN);  // controls
        press(SDLK_DOWN);  // settings
        press(SDLK_RETURN);
      }
      if (waitFor("Settings Menu")) {
        stage = "back to the options";
        before = game.GetOptions().GetMusicMode();
        press(SDLK_DOWN);  // the art row's left arrow
        press(SDLK_DOWN);  // the music row's
        press(SDLK_RETURN);
        chosen = game.GetOptions().GetMusicMode();
        press(SDLK_ESCAPE);
        reached = waitFor("Options Menu");
      }
      Task* top = game.GetTaskRootRef().GetMenuStack()->GetTop();
      topName = top != nullptr ? top->GetName().CStr() : "(none)";
      game.Close();
    });
    RunGame(first, result);
  }
  ASSERT_EQ(result, 1) << "the first run failed";
  ASSERT_TRUE(reached) << "the keys did not lead through the menus and back: waiting for " << stage << " over "
                       << topName;
  EXPECT_EQ(before, 0) << "the music follows the look at first";
  EXPECT_EQ(chosen, 1) << "left from automatic wraps to the classic music";
  {
    ScriptedRun second(std::move(wiring_.MakeSetup().subsystems), [&](ScriptedRun& game) {
      game.UseManualClock();
      if (PlayOn(game, [&] { return WaitingMenu(game, "Main Menu") != nullptr; }, 900)) {
        reread = game.GetOptions().GetMusicMode();
      }
      game.Close();
    });
    RunGame(second, result);
  }
  EXPECT_EQ(result, 1) << "the second run failed";
  EXPECT_EQ(reread, 1);
}

// The demo's credits over the title menu, pushed on its context as the options
// menu does: after their first fade-in the screen is black but for the title's
// picture and lines; back ends them without a fade and the title menu is on
// top again.
TEST_F(ProgramWindow, TheDemoCreditsRollOverBlackAndBackEndsThem) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  UI::MainMenuTask* title = UI::MainMenuTask::GetActive();
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  // Faded out first, as a menu is before it opens the next.
  title->SetInputEnabled(false);
  title->StartFadeOut(nullptr, 0.0f, 0.1f);
  ASSERT_TRUE(PlayUntil([&] { return title->IsFadedOut(); }, 30));
  ASSERT_TRUE(menus->QueuePush(new UI::CreditsMenuTask(title->GetContext())));
  ASSERT_TRUE(PlayUntil([&] { return menus->HasTaskNamed(UI::CreditsMenuTask::kName); }, 10));
  const auto* credits = dynamic_cast<const UI::CreditsMenuTask*>(menus->GetTop());
  ASSERT_NE(credits, nullptr);
  ASSERT_NE(credits->GetCredits(), nullptr) << "the demo's credits did not load";
  Play(60);  // 2 s, 2.7 credit seconds: the first section has faded in
  std::vector<uint8_t> pixels;
  game_->beforePresent = [&] { pixels = ReadBackBuffer(kWidth, kHeight); };
  Play();
  game_->beforePresent = nullptr;
  ASSERT_FALSE(pixels.empty());
  int lit = 0, dark = 0;
  for (int y = 0; y < kHeight; y += 2) {
    for (int x = 0; x < kWidth; x += 2) {
      const Rgb c = ::PixelAt(pixels, kWidth, kHeight, x, y);
      if (c.r + c.g + c.b <= 24) ++dark;
      if (c.r >= 150 && c.g >= 100) ++lit;
    }
  }
  const int samples = (kWidth / 2) * (kHeight / 2);
  EXPECT_GT(dark, samples * 8 / 10) << "the credits' backdrop is black";
  EXPECT_GT(lit, 50) << "the title's picture and lines show";
  const Rgb corner = ::PixelAt(pixels, kWidth, kHeight, 4, 4);
  EXPECT_LE(corner.r + corner.g + corner.b, 24) << "corner " << Colour(corner);

  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return !menus->HasTaskNamed(UI::CreditsMenuTask::kName); }, 10));
  EXPECT_EQ(menus->GetTop(), static_cast<Task*>(title));
}

// The options screen's last entry, by the keys: its credits roll, and Escape
// brings the options screen back, waiting for the keys again.
TEST_F(ProgramWindow, TheOptionsCreditsEntryRollsTheCreditsAndEscapeComesBack) {
  ASSERT_TRUE(StartAtTheTitleMenu());
  TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
  const auto optionsWait = [&] {
    auto* top = dynamic_cast<UI::MenuTask*>(menus->GetTop());
    return top != nullptr && top->GetName().GetHash() == qon::HashName("Options Menu") && top->IsInputEnabled();
  };
  Press(SDLK_RIGHT);  // bonus
  Press(SDLK_RIGHT);  // options
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil(optionsWait, 300)) << "no options screen";
  for (int i = 0; i < 3; ++i) Press(SDLK_DOWN);  // controls, settings, credits
  Press(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return menus->GetTop() != nullptr && menus->GetTop()->GetName().GetHash() ==
                                                                      qon::HashName(UI::CreditsMenuTask::kName); },
                        300))
      << "the credits did not open";
  const auto* credits = dynamic_cast<const UI::CreditsMenuTask*>(menus->GetTop());
  ASSERT_NE(credits, nullptr);
  EXPECT_NE(credits->GetCredits(), nullptr) << "the demo's credits did not load";
  Play(30);
  Press(SDLK_ESCAPE);
  EXPECT_TRUE(PlayUntil(optionsWait, 300)) << "the options screen did not come back";
  EXPECT_FALSE(menus->HasTaskNamed(UI::CreditsMenuTask::kName));
}

}  // namespace

// The title, pause and bonus menus as a player reads them, in the program's
// window (under Xvfb) with the demo's pictures: every choice carries its
// name, drawn in its lettering's colour inside the choice's rectangle,
// whether the choice has the focus (and glows) or not. The window is 1280 x
// 720, two thirds of the pictures' size: the letters' strokes still have
// pixels of their own colour, and frames draw in half the time of 1920 x 1080.
// Frames are read back before they are presented; keys go in through SDL's queue.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/front_menus_probe_for_tests.h"
#include "app/program_window_fixture_for_tests.h"
#include "app/window_keys_for_tests.h"
#include "game/shell/game_test_support.h"
#include "game/tasks/task_stack.h"
#include "render/render_device.h"
#include "runtime/countdown_timer.h"
#include "ui/menus/bonus_menu_task.h"
#include "ui/menus/main_menu_task.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;

// The lettering of the rooms' signs, of the computer's screen and of the
// bonus desk's papers.
constexpr Rgb kCream{255, 233, 168};
constexpr Rgb kScreenGreen{124, 255, 156};
constexpr Rgb kInk{26, 42, 128};

// A pixel of a name: within 40 of its lettering's colour on every channel
// (the glow's light and the TV's flicker shift it by less).
bool IsInk(Rgb c, Rgb ink) {
  return std::abs(c.r - ink.r) <= 40 && std::abs(c.g - ink.g) <= 40 && std::abs(c.b - ink.b) <= 40;
}

// Fewer pixels than a name's smallest letters would take are stray ones.
constexpr int kNamePixels = 200;

struct Choice {
  const char* name;
  int id;  // the menu's action
  Rgb ink;
};

class MenuChoicesWindow : public ProgramWindowTest {
 protected:
  MenuChoicesWindow() : ProgramWindowTest(kWidth, kHeight) {}

  ::testing::AssertionResult StartProgram() {
    ::testing::AssertionResult started = ProgramWindowTest::StartProgram();
    if (started && (Renderer::GetViewportWidth() != kWidth || Renderer::GetViewportHeight() != kHeight)) {
      return ::testing::AssertionFailure() << "the window is " << Renderer::GetViewportWidth() << "x"
                                           << Renderer::GetViewportHeight();
    }
    return started;
  }

  // With newGame_ set, Return chooses "new game" on the title and answers
  // the questions.
  bool TitleTakesReturn() const override { return newGame_; }

  Task* TopMenu() { return game_->GetTaskRootRef().GetMenuStack()->GetTop(); }

  // Reads a frame after each key (the first before any), and for every choice
  // counts the pixels of its name in its rectangle; a pixel inside several
  // rectangles counts for the one whose middle is nearest (the rooms' object
  // rectangles overlap where a poster and a sign meet). Every choice must
  // show its name in every frame, and have had the focus in one of them.
  void ExpectEveryNameDrawn(const std::vector<Choice>& choices, const std::vector<SDL_Keycode>& keys) {
    std::vector<bool> seenFocused(choices.size(), false);
    for (size_t step = 0; step <= keys.size(); ++step) {
      if (step > 0) {
        PushKey(keys[step - 1]);
        Play(4);
      }
      std::vector<std::vector<int>> rects(choices.size(), std::vector<int>(4, 0));
      std::vector<bool> focused(choices.size(), false);
      for (size_t i = 0; i < choices.size(); ++i) {
        bool hasFocus = false;
        ASSERT_TRUE(front_menus_probe::ChoiceOnScreen(TopMenu(), choices[i].id, rects[i].data(), &hasFocus))
            << choices[i].name << " is not a choice of the menu on top";
        focused[i] = hasFocus;
        if (hasFocus) seenFocused[i] = true;
      }
      const std::vector<uint8_t> pixels = Read();
      const auto distance = [&](size_t i, int x, int y) {
        const int dx = 2 * x - (2 * rects[i][0] + rects[i][2]), dy = 2 * y - (2 * rects[i][1] + rects[i][3]);
        return static_cast<long>(dx) * dx + static_cast<long>(dy) * dy;
      };
      const auto inside = [&](size_t i, int x, int y) {
        return x >= rects[i][0] && y >= rects[i][1] && x < rects[i][0] + rects[i][2] && y < rects[i][1] + rects[i][3];
      };
      for (size_t i = 0; i < choices.size(); ++i) {
        int count = 0;
        for (int y = std::max(0, rects[i][1]); y < std::min(kHeight, rects[i][1] + rects[i][3]); ++y) {
          for (int x = std::max(0, rects[i][0]); x < std::min(kWidth, rects[i][0] + rects[i][2]); ++x) {
            if (!IsInk(PixelAt(pixels, kWidth, kHeight, x, y), choices[i].ink)) continue;
            bool nearest = true;
            for (size_t j = 0; j < choices.size() && nearest; ++j) {
              nearest = j == i || !inside(j, x, y) || distance(j, x, y) >= distance(i, x, y);
            }
            if (nearest) ++count;
          }
        }
        EXPECT_GE(count, kNamePixels) << "the name of " << choices[i].name << " ("
                                      << (focused[i] ? "focused" : "not focused") << ") after " << step << " keys";
      }
    }
    for (size_t i = 0; i < choices.size(); ++i) EXPECT_TRUE(seenFocused[i]) << choices[i].name << " never had the focus";
  }

  bool newGame_ = false;
};

// The title room: the new-game door, the bonus door, the options poster, the
// quit sign and the disk crate, each named; right moves along the row.
TEST_F(MenuChoicesWindow, TheTitleMenuNamesEveryChoiceFocusedOrNot) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(PlayUntil(TitleMenuWaits, 900));
  ExpectEveryNameDrawn({{"new game", UI::MainMenuTask::kNewGame, kCream},
                        {"bonus", UI::MainMenuTask::kBonus, kCream},
                        {"options", UI::MainMenuTask::kOptions, kCream},
                        {"quit", UI::MainMenuTask::kQuit, kCream},
                        {"load", UI::MainMenuTask::kLoad, kCream}},
                       {SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT, SDLK_RIGHT});
}

// The pause room over the hall: the title room's choices, the picture that
// resumes and the computer whose screen says SAVE while the game can be saved.
TEST_F(MenuChoicesWindow, ThePauseMenuNamesEveryChoiceFocusedOrNot) {
  ASSERT_TRUE(StartProgram());
  newGame_ = true;
  ASSERT_TRUE(PlayUntil(
      [&] {
        return game_->GetTaskRootRef().GetMenuStack()->HasTaskNamed("VraskGameTask") &&
               game_->GetState() == kGameRunning && game_->GetCurrentRoom() == 1 && game_->IsSaveAllowed();
      },
      3000))
      << "state " << game_->GetState();
  Play(10);
  PushKey(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil(PauseMenuWaitsWithSaving, 300));
  // From "resume" left to "new game", then right along the row to "save".
  std::vector<SDL_Keycode> keys(4, SDLK_LEFT);
  keys.insert(keys.end(), 6, SDLK_RIGHT);
  ExpectEveryNameDrawn({{"new game", UI::MainMenuTask::kNewGame, kCream},
                        {"bonus", UI::MainMenuTask::kBonus, kCream},
                        {"options", UI::MainMenuTask::kOptions, kCream},
                        {"quit", UI::MainMenuTask::kQuit, kCream},
                        {"resume", UI::MainMenuTask::kResume, kCream},
                        {"load", UI::MainMenuTask::kLoad, kCream},
                        {"save", UI::MainMenuTask::kSave, kScreenGreen}},
                       keys);
}

// The bonus desk: the concept-art folder, the card back and the sticky note
// about the commentary, each named in ink.
TEST_F(MenuChoicesWindow, TheBonusMenuNamesEveryChoiceFocusedOrNot) {
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(PlayUntil(TitleMenuWaits, 900));
  PushKey(SDLK_RIGHT);
  Play(4);
  PushKey(SDLK_RETURN);
  ASSERT_TRUE(PlayUntil([&] { return front_menus_probe::BonusMenuWaits(TopMenu()); }, 300));
  ExpectEveryNameDrawn({{"concept art", UI::BonusMenuTask::kConceptArt, kInk},
                        {"sticky note", UI::BonusMenuTask::kCommentary, kInk},
                        {"back", UI::BonusMenuTask::kBack, kInk}},
                       {SDLK_DOWN, SDLK_RIGHT});
}

}  // namespace

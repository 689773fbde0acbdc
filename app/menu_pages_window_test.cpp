// The options screen and the how-to-play and controls pages as a player opens
// them from the title, in the program's window (under Xvfb) with the demo's
// data, in English and in German: the options screen names every entry
// whichever has the focus (and in all five languages keeps every word inside
// its sign or plate), every page shows its words where its layout puts
// them (pixels of the words' colours inside the title's, the heading's and
// the text's rectangles), the how-to-play pages fill the frame and turn by
// the arrow keys and the pad's d-pad, and the controls pages lie between
// their arrows, each arrow across the page's edge. Frames are read back before
// they are presented.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "app/front_menus_probe_for_tests.h"
#include "app/menu_pages_probe_for_tests.h"
#include "app/program_window_fixture_for_tests.h"
#include "app/user_language_for_tests.h"
#include "app/window_keys_for_tests.h"
#include "game/input/window_settings.h"
#include "game/shell/game_test_support.h"
#include "game/tasks/task_stack.h"
#include "platform/sweep_cases_for_tests.h"
#include "runtime/countdown_timer.h"
#include "runtime/hash_name.h"
#include "ui/menus/main_menu_task.h"
#include "ui/menus/menu_task.h"

namespace {

using menu_pages_probe::Box;

// Half the frame's size: the pages' words stay a few pixels thick, and the
// window draws fast enough for the long way through the title.
constexpr int kWidth = 960, kHeight = 540;
constexpr float kScale = 0.5f;

// The pages' lettering: light text and gold headings.
constexpr Rgb kText{0xE8, 0xE0, 0xD0};
constexpr Rgb kGold{0xF0, 0xC0, 0x50};
// The text of the focused back button under its gold light.
constexpr Rgb kLitText{0xEC, 0xD8, 0xA8};

bool Near(Rgb c, Rgb want, int tolerance = 28) {
  return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
         std::abs(c.b - want.b) <= tolerance;
}

struct Language {
  const char* name;
  const char* lang;  // the user's LANG: the first run's text language
};

class MenuPagesWindow : public ProgramWindowTest, public ::testing::WithParamInterface<Language> {
 protected:
  MenuPagesWindow() : ProgramWindowTest(kWidth, kHeight) {}

  void SetUp() override {
    ProgramWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    language_.emplace(GetParam().lang);
  }
  void TearDown() override {
    ProgramWindowTest::TearDown();
    language_.reset();
  }

  // The tests choose on the title by the keys themselves.
  bool TitleTakesReturn() const override { return false; }

  Task* Top() {
    TaskStack* menus = game_->GetTaskRootRef().GetMenuStack();
    return menus != nullptr ? menus->GetTop() : nullptr;
  }
  bool Waiting(const char* name) {
    auto* menu = dynamic_cast<UI::MenuTask*>(Top());
    return menu != nullptr && menu->GetName().GetHash() == qon::HashName(name) && menu->IsInputEnabled();
  }

  // From the title, by the keys: the options screen waiting for a choice.
  ::testing::AssertionResult OpenTheOptions() {
    if (!StartProgram()) return ::testing::AssertionFailure() << "start";
    if (!PlayUntil([&] { return Waiting("Main Menu"); }, 1200)) return ::testing::AssertionFailure() << "no title";
    // Right along the row until the options poster has the focus (the title
    // need not start on its first choice).
    const auto optionsFocused = [&] {
      int rect[4];
      bool focused = false;
      return front_menus_probe::ChoiceOnScreen(Top(), UI::MainMenuTask::kOptions, rect, &focused) && focused;
    };
    for (int i = 0; i < 6 && !optionsFocused(); ++i) Press(SDLK_RIGHT);
    if (!optionsFocused()) return ::testing::AssertionFailure() << "the options poster never has the focus";
    Press(SDLK_RETURN);
    if (!PlayUntil([&] { return Waiting("Options Menu"); }, 300)) return ::testing::AssertionFailure() << "no options";
    return ::testing::AssertionSuccess();
  }

  // Pixels of a colour inside a window rectangle.
  static int Count(const std::vector<uint8_t>& pixels, Box r, Rgb colour, int tolerance = 28) {
    int count = 0;
    const int x0 = std::max(0, static_cast<int>(r.x)), x1 = std::min(kWidth, static_cast<int>(r.x + r.width));
    const int y0 = std::max(0, static_cast<int>(r.y)), y1 = std::min(kHeight, static_cast<int>(r.y + r.height));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) count += Near(PixelAt(pixels, kWidth, kHeight, x, y), colour, tolerance) ? 1 : 0;
    }
    return count;
  }
  // A rectangle of the 1920 x 1080 frame in the window.
  static Box OnFrame(float x, float y, float w, float h) { return Box{x * kScale, y * kScale, w * kScale, h * kScale}; }

  std::optional<ScopedUserLanguage> language_;
};

// The options screen's frames, in 1920 x 1080 units: the title's plate, the
// back button's plate, and the four entries' signs, 390 x 64 about the middle
// of their buttons (400 x 180 from the entries' places), turned by 15 degrees
// counter-clockwise as the buttons' hit bands are.
struct Sign {
  const char* what;
  float x, y;  // the entry's place: its button's top-left corner
};
constexpr Sign kSigns[] = {
    {"how to play", 774, 420}, {"controls", 839, 539}, {"settings", 863, 640}, {"credits", 898, 742}};
constexpr float kSignTurn = 15.0f * 3.14159265f / 180.0f;

// Whether a frame point lies within a margin of a sign's board.
bool OnSign(const Sign& sign, float x, float y, float margin) {
  const float dx = x - (sign.x + 200.0f), dy = y - (sign.y + 90.0f);
  // Turned back clockwise by the sign's tilt, into the board's own axes.
  const float along = dx * std::cos(kSignTurn) - dy * std::sin(kSignTurn);
  const float across = dx * std::sin(kSignTurn) + dy * std::cos(kSignTurn);
  return std::abs(along) <= 195.0f + margin && std::abs(across) <= 32.0f + margin;
}

// The options screen names its title on its plate and every entry on its
// sign, in every frame as the focus goes down the list and over to the back
// button: the focused entry's light never hides a name.
TEST_P(MenuPagesWindow, TheOptionsScreenNamesEveryEntryFocusedOrNot) {
  ASSERT_TRUE(OpenTheOptions());
  const struct {
    const char* what;
    Box box;
  } names[] = {
      {"the title", OnFrame(600, 115, 720, 70)},
      {"how to play", OnFrame(kSigns[0].x + 80, kSigns[0].y + 50, 240, 80)},
      {"controls", OnFrame(kSigns[1].x + 80, kSigns[1].y + 50, 240, 80)},
      {"settings", OnFrame(kSigns[2].x + 80, kSigns[2].y + 50, 240, 80)},
      {"credits", OnFrame(kSigns[3].x + 80, kSigns[3].y + 50, 240, 80)},
      {"back", OnFrame(601, 716, 180, 40)},
  };
  // The focus after each key: down the list from how to play, left to back.
  const SDL_Keycode keys[] = {SDLK_DOWN, SDLK_DOWN, SDLK_DOWN, SDLK_LEFT};
  for (int step = 0; step <= 4; ++step) {
    if (step > 0) Press(keys[step - 1]);
    const int focus = menu_pages_probe::OptionsFocus(Top());
    ASSERT_EQ(focus, step + 1) << "after " << step << " keys";
    const std::vector<uint8_t> pixels = Read();
    for (const auto& n : names) {
      EXPECT_GE(Count(pixels, n.box, kText), 40) << GetParam().name << ": " << n.what << ", focus on entry " << focus;
    }
  }
}

// Six how-to-play pages, each with the title, its heading, its text and the
// back button's word where the page's layout puts them, filling the frame;
// then three controls pages centred between the arrows, each arrow lying
// across the page's edge, each page with its title and the words beside its
// picture. (One test for both menus: the way through the title is long.)
TEST_P(MenuPagesWindow, EveryHowToPlayAndControlsPageShowsItsWords) {
  ASSERT_TRUE(OpenTheOptions());
  ASSERT_EQ(menu_pages_probe::OptionsFocus(Top()), 1) << "the options open on how to play";
  Press(SDLK_RETURN);
  int page = -1;
  ASSERT_TRUE(PlayUntil([&] { return menu_pages_probe::HowToPlayWaits(Top(), &page); }, 300));
  const struct {
    const char* what;
    Box box;
    Rgb colour;
  } words[] = {
      {"the title", OnFrame(660, 40, 600, 60), kText},
      {"the heading", OnFrame(100, 190, 500, 60), kGold},
      {"the text's first line", OnFrame(920, 290, 600, 40), kText},
      {"the back button's word, lit by the focus", OnFrame(400, 950, 190, 50), kLitText},
  };
  for (int expected = 0; expected < 6; ++expected) {
    SCOPED_TRACE(std::string(GetParam().name) + " how to play, page " + std::to_string(expected + 1));
    ASSERT_TRUE(PlayUntil([&] { return menu_pages_probe::HowToPlayWaits(Top(), &page) && page == expected; }, 60));
    const std::vector<uint8_t> pixels = Read();
    for (const auto& w : words) EXPECT_GE(Count(pixels, w.box, w.colour), 20) << w.what;
    // The page fills the frame: its board reaches both sides of the window.
    EXPECT_EQ(Count(pixels, Box{2, 100, 6, 300}, Rgb{0, 0, 0}, 4), 0) << "black at the left edge";
    EXPECT_EQ(Count(pixels, Box{kWidth - 8.0f, 100, 6, 300}, Rgb{0, 0, 0}, 4), 0) << "black at the right edge";
    Press(SDLK_RIGHT);
  }

  Press(SDLK_ESCAPE);
  ASSERT_TRUE(PlayUntil([&] { return Waiting("Options Menu"); }, 300));
  Press(SDLK_DOWN);  // controls
  Press(SDLK_RETURN);
  Box picture, left, right;
  ASSERT_TRUE(PlayUntil([&] { return menu_pages_probe::ControlsWait(Top(), &page, &picture, &left, &right); }, 300));
  // Where each page's words lie, in the page's own 1440 x 560 units.
  const Box beside[3] = {{790, 280, 600, 40}, {20, 100, 380, 40}, {700, 100, 700, 40}};
  for (int expected = 0; expected < 3; ++expected) {
    SCOPED_TRACE(std::string(GetParam().name) + " controls, page " + std::to_string(expected + 1));
    menu_pages_probe::TurnControlsPage(Top(), expected);
    Play(2);
    ASSERT_TRUE(menu_pages_probe::ControlsWait(Top(), &page, &picture, &left, &right));
    ASSERT_EQ(page, expected);
    const float rightEdge = picture.x + picture.width;
    if (expected > 0) {
      EXPECT_LT(left.x, picture.x) << "the left arrow lies across the page's left edge";
      EXPECT_GT(left.x + left.width, picture.x) << "the left arrow lies across the page's left edge";
    }
    if (expected < 2) {
      EXPECT_LT(right.x, rightEdge) << "the right arrow lies across the page's right edge";
      EXPECT_GT(right.x + right.width, rightEdge) << "the right arrow lies across the page's right edge";
    }
    const float s = picture.width / 1440.0f;
    const std::vector<uint8_t> pixels = Read();
    const Box title{picture.x + 300 * s, picture.y + 20 * s, 840 * s, 50 * s};
    EXPECT_GE(Count(pixels, title, kGold), 20) << "the title";
    const Box text{picture.x + beside[expected].x * s, picture.y + beside[expected].y * s,
                   beside[expected].width * s, beside[expected].height * s};
    EXPECT_GE(Count(pixels, text, kText), 20) << "the words beside the picture";
  }
}

// In every language each word of the options screen lies inside its frame:
// the title on its plate, each entry's name on its tilted sign, the back
// button's word on its plate. No pixel of the words' colour lies anywhere
// else in the window, with the focus on the first entry and on the back
// button.
class OptionsWordsWindow : public MenuPagesWindow {};

TEST_P(OptionsWordsWindow, EveryWordLiesInsideItsFrame) {
  ASSERT_TRUE(OpenTheOptions());
  // A pixel's margin (in frame units) for the smoothed edges of the letters.
  constexpr float kMargin = 4.0f;
  const auto inFrame = [&](int wx, int wy) {
    const float x = (static_cast<float>(wx) + 0.5f) / kScale, y = (static_cast<float>(wy) + 0.5f) / kScale;
    if (x >= 604 - kMargin && x < 1316 + kMargin && y >= 100 - kMargin && y < 200 + kMargin) return true;  // title
    if (x >= 593 - kMargin && x < 789 + kMargin && y >= 698 - kMargin && y < 774 + kMargin) return true;    // back
    for (const Sign& sign : kSigns) {
      if (OnSign(sign, x, y, kMargin)) return true;
    }
    return false;
  };
  for (int step = 0; step < 2; ++step) {
    if (step == 1) Press(SDLK_LEFT);  // the focus on the back button
    const std::vector<uint8_t> pixels = Read();
    int outside = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        if (!Near(PixelAt(pixels, kWidth, kHeight, x, y), kText) || inFrame(x, y)) continue;
        if (outside++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_EQ(outside, 0) << GetParam().name << ": pixels of the words outside their frames, the first at window "
                          << firstX << "," << firstY << " (focus on entry " << menu_pages_probe::OptionsFocus(Top())
                          << ")";
  }
}

const Language kEveryLanguage[] = {{"English", "en_GB.UTF-8"}, {"French", "fr_FR.UTF-8"}, {"Italian", "it_IT.UTF-8"},
                                   {"German", "de_DE.UTF-8"}, {"Spanish", "es_ES.UTF-8"}};

INSTANTIATE_TEST_SUITE_P(Languages, OptionsWordsWindow, SweepCases(kEveryLanguage),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

// The controls pages over the options screen, in every language: they stand
// on their own opaque panel (nothing of the options screen shows under them),
// and no word is hidden: a focused page arrow's box covers none of a page's
// words.
class MenuPanelsWindow : public MenuPagesWindow {
 protected:
  // Pixels of a window rectangle not in the panels' colour.
  static int OffPanel(const std::vector<uint8_t>& pixels, Box box) {
    constexpr Rgb kPanel{0x10, 0x18, 0x28};
    const int area = static_cast<int>(box.width) * static_cast<int>(box.height);
    return area - Count(pixels, box, kPanel, 6);
  }
  // The page's words: its text and gold pixels, less those of the two arrow
  // pictures that lie across its edges (they light up with the focus).
  static int Words(const std::vector<uint8_t>& pixels, Box page, Box left, Box right) {
    const auto inPage = [&](Box arrow) {
      const float margin = 8.0f;  // the focus box's margin around the arrow's picture
      const float x0 = std::max(page.x, arrow.x + margin), x1 = std::min(page.x + page.width, arrow.x + arrow.width - margin);
      const float y0 = std::max(page.y, arrow.y + margin), y1 = std::min(page.y + page.height, arrow.y + arrow.height - margin);
      return x1 > x0 && y1 > y0 ? Box{x0, y0, x1 - x0, y1 - y0} : Box{0, 0, 0, 0};
    };
    int words = 0;
    for (const Rgb colour : {kText, kGold}) {
      words += Count(pixels, page, colour) - Count(pixels, inPage(left), colour) - Count(pixels, inPage(right), colour);
    }
    return words;
  }
};

TEST_P(MenuPanelsWindow, ControlsPagesStandOnAnOpaquePanelAndHideNoWord) {
  ASSERT_TRUE(OpenTheOptions());
  Press(SDLK_DOWN);  // controls
  Press(SDLK_RETURN);
  int page = -1;
  Box picture, left, right;
  ASSERT_TRUE(PlayUntil([&] { return menu_pages_probe::ControlsWait(Top(), &page, &picture, &left, &right); }, 300));
  for (int expected = 0; expected < 3; ++expected) {
    SCOPED_TRACE(std::string(GetParam().name) + " controls, page " + std::to_string(expected + 1));
    menu_pages_probe::TurnControlsPage(Top(), expected);
    Play(2);
    ASSERT_TRUE(menu_pages_probe::ControlsWait(Top(), &page, &picture, &left, &right));
    const std::vector<uint8_t> backFocused = Read();
    EXPECT_EQ(OffPanel(backFocused, OnFrame(720, 840, 940, 160)), 0) << "the options screen shows under the page";
    const int words = Words(backFocused, picture, left, right);
    ASSERT_GT(words, 200);
    // The focus on the right arrow, then on the left one (where each is).
    for (const SDL_Keycode key : {SDLK_RIGHT, SDLK_LEFT}) {
      Press(key);
      const std::vector<uint8_t> pixels = Read();
      EXPECT_GE(Words(pixels, picture, left, right), words - 10)
          << "the focused arrow's box covers words (" << (key == SDLK_RIGHT ? "right" : "left") << ")";
    }
    Press(SDLK_DOWN);  // back to the back button
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuPanelsWindow, SweepCases(kEveryLanguage),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

// How to play turns its pages by the keys and by the pad's d-pad, as by its
// arrows: right the next page, left the previous one, up and down neither,
// with the focus staying on the back button.
class HowToPlayKeysWindow : public MenuPagesWindow {};

TEST_P(HowToPlayKeysWindow, TheArrowKeysAndTheDpadTurnThePages) {
  LetThePadThroughInTheBackground();
  ASSERT_TRUE(OpenTheOptions());
  VirtualPad pad;
  ASSERT_TRUE(pad.PlugIn());
  ASSERT_EQ(menu_pages_probe::OptionsFocus(Top()), 1) << "the options open on how to play";
  Press(SDLK_RETURN);
  int page = -1;
  ASSERT_TRUE(PlayUntil([&] { return menu_pages_probe::HowToPlayWaits(Top(), &page); }, 300));
  ASSERT_EQ(page, 0);
  // SDL's virtual controller's buttons: d-pad left 13, d-pad right 14.
  constexpr int kPadLeft = 13, kPadRight = 14;
  const struct {
    const char* what;
    SDL_Keycode key;  // 0: the pad button
    int button;
    int page;
  } steps[] = {
      {"Right", SDLK_RIGHT, 0, 1},          {"Right", SDLK_RIGHT, 0, 2},         {"Up", SDLK_UP, 0, 2},
      {"Down", SDLK_DOWN, 0, 2},            {"Left", SDLK_LEFT, 0, 1},           {"d-pad right", 0, kPadRight, 2},
      {"d-pad left", 0, kPadLeft, 1},       {"Left", SDLK_LEFT, 0, 0},           {"Left on the first page", SDLK_LEFT, 0, 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.key != 0) {
      Press(step.key);
    } else {
      PressPadButton(pad, step.button, 3);
    }
    ASSERT_TRUE(menu_pages_probe::HowToPlayWaits(Top(), &page));
    EXPECT_EQ(page, step.page);
    EXPECT_TRUE(menu_pages_probe::HowToPlayBackFocused(Top())) << "the focus left the back button";
  }
}

const Language kEnglish[] = {{"English", "en_GB.UTF-8"}};

INSTANTIATE_TEST_SUITE_P(Languages, HowToPlayKeysWindow, SweepCases(kEnglish),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

const Language kLanguages[] = {{"English", "en_GB.UTF-8"}, {"German", "de_DE.UTF-8"}};

INSTANTIATE_TEST_SUITE_P(Languages, MenuPagesWindow, SweepCases(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

}  // namespace

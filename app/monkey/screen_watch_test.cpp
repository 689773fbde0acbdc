#include "app/monkey/screen_watch.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace monkey {
namespace {

int g_screens[3];  // what the states' ids point at

ScreenState Menu(const char* name, int which, bool waiting, uint64_t picture) {
  ScreenState state;
  state.name = name;
  state.id = &g_screens[which];
  state.menu = true;
  state.waiting = waiting;
  state.settling = !waiting;
  state.picture = picture;
  return state;
}

// One key-down, then frames of 33 ms: the first shows `after`, the rest stay
// so; the finding, if any.
struct KeyCase {
  const char* what;
  ScreenState before;
  int32_t key;
  uint16_t mod;
  uint32_t earlierKeyMs;  // another key-down this long before (0: none)
  ScreenState after;
  bool found;
};

TEST(ScreenWatch, OwesAnAnswerOnlyToTheKeysThatMustChangeAWaitingMenu) {
  const ScreenState howToPlay = Menu("How To Play Menu", 0, true, 11);
  const ScreenState title = Menu("Main Menu", 1, true, 22);
  const ScreenState box = Menu("Message Box", 2, true, 33);
  const KeyCase cases[] = {
      {"Return that changes nothing", howToPlay, SDLK_RETURN, KMOD_NONE, 0, howToPlay, true},
      {"Return with Shift that changes nothing", howToPlay, SDLK_RETURN, KMOD_LSHIFT, 0, howToPlay, true},
      {"Return that changes the picture", howToPlay, SDLK_RETURN, KMOD_NONE, 0, Menu("How To Play Menu", 0, true, 12),
       false},
      {"Return that brings another screen", howToPlay, SDLK_RETURN, KMOD_NONE, 0, Menu("Options Menu", 2, true, 11),
       false},
      {"Return that turns input off", howToPlay, SDLK_RETURN, KMOD_NONE, 0, Menu("How To Play Menu", 0, false, 11),
       false},
      {"Return the program drops, 50 ms after another key", howToPlay, SDLK_RETURN, KMOD_NONE, 50, howToPlay, false},
      {"Return 100 ms after another key", howToPlay, SDLK_RETURN, KMOD_NONE, 100, howToPlay, true},
      {"Alt+Return", howToPlay, SDLK_RETURN, KMOD_LALT, 0, howToPlay, false},
      {"Escape that changes nothing", howToPlay, SDLK_ESCAPE, KMOD_NONE, 0, howToPlay, true},
      {"BackSpace that changes nothing", howToPlay, SDLK_BACKSPACE, KMOD_NONE, 0, howToPlay, true},
      {"Escape on the title menu", title, SDLK_ESCAPE, KMOD_NONE, 0, title, false},
      {"Return on the title menu", title, SDLK_RETURN, KMOD_NONE, 0, title, true},
      {"BackSpace on a message box", box, SDLK_BACKSPACE, KMOD_NONE, 0, box, false},
      {"Return on a message box", box, SDLK_RETURN, KMOD_NONE, 0, box, true},
      {"Return on the settings menu", Menu("Settings Menu", 0, true, 44), SDLK_RETURN, KMOD_NONE, 0,
       Menu("Settings Menu", 0, true, 44), false},
      {"Up that changes nothing", howToPlay, SDLK_UP, KMOD_NONE, 0, howToPlay, false},
      {"Return on a menu that takes no input", Menu("How To Play Menu", 0, false, 11), SDLK_RETURN, KMOD_NONE, 0,
       Menu("How To Play Menu", 0, false, 11), false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWatch watch(ScreenWatch::Limits{1000, 60000});
    uint32_t now = 5000;
    watch.OnFrame(now, 6, c.before);
    if (c.earlierKeyMs != 0) watch.OnKeyDown(7, now - c.earlierKeyMs, SDLK_LEFT, KMOD_NONE);
    watch.OnKeyDown(8, now, c.key, c.mod);
    for (int frame = 0; frame < 40 && !watch.HasFinding(); ++frame) {
      now += 33;
      watch.OnFrame(now, 8, c.after);
    }
    ASSERT_EQ(watch.HasFinding(), c.found);
    if (c.found) {
      EXPECT_EQ(watch.GetFinding().kind, Finding::kNoAnswer);
      EXPECT_EQ(watch.GetFinding().screen, c.before.name);
      EXPECT_EQ(watch.GetFinding().step, 8u);
      EXPECT_EQ(watch.GetFinding().atMs, 5000u);
    }
  }
}

// The answer may come late: a picture that changes within the answer time
// settles the key, one frame too late does not.
TEST(ScreenWatch, GivesTheAnswerTimeAndNoMore) {
  for (const uint32_t changeAtMs : {990u, 1056u}) {
    SCOPED_TRACE(changeAtMs);
    ScreenWatch watch(ScreenWatch::Limits{1000, 60000});
    const ScreenState still = Menu("Options Menu", 0, true, 5);
    ScreenState changed = still;
    changed.picture = 6;
    watch.OnFrame(0, 1, still);
    watch.OnKeyDown(2, 0, SDLK_RETURN, KMOD_NONE);
    for (uint32_t now = 33; now <= 1100 && !watch.HasFinding(); now += 33) {
      watch.OnFrame(now, 2, now >= changeAtMs ? changed : still);
    }
    EXPECT_EQ(watch.HasFinding(), changeAtMs > 1000u);
  }
}

// A still screen that draws into two targets by turns shows two pictures in
// turn: they are not an answer, a third one is.
TEST(ScreenWatch, TwoPicturesInTurnAreAStillScreen) {
  for (const bool answered : {false, true}) {
    SCOPED_TRACE(answered ? "a third picture" : "the two in turn");
    ScreenWatch watch(ScreenWatch::Limits{1000, 60000});
    uint32_t now = 0;
    for (int frame = 0; frame < 4; ++frame, now += 33) watch.OnFrame(now, 1, Menu("Options Menu", 0, true, 7 + frame % 2));
    watch.OnKeyDown(2, now, SDLK_RETURN, KMOD_NONE);
    for (int frame = 0; frame < 40 && !watch.HasFinding(); ++frame, now += 33) {
      const uint64_t picture = answered && frame == 20 ? 9 : 7 + frame % 2;
      watch.OnFrame(now, 2, Menu("Options Menu", 0, true, picture));
    }
    EXPECT_EQ(watch.HasFinding(), !answered);
  }
}

// Up, Down, Left, Right and Return all went in and nothing changed: the
// screen stopped answering, even where each of them may do nothing alone.
TEST(ScreenWatch, FindsAScreenThatAnswersNoneOfTheMovingKeys) {
  const int32_t keys[] = {SDLK_DOWN, SDLK_RETURN, SDLK_UP, SDLK_LEFT, SDLK_RIGHT};
  for (int answering = -1; answering < 5; ++answering) {
    SCOPED_TRACE(answering);
    ScreenWatch watch(ScreenWatch::Limits{1000, 60000});
    const ScreenState still = Menu("Settings Menu", 0, true, 3);
    uint32_t now = 0;
    watch.OnFrame(now, 1, still);
    for (int i = 0; i < 5; ++i) {
      now += 330;
      watch.OnKeyDown(10 + i, now, keys[i], KMOD_NONE);
      watch.OnFrame(now, 10 + i, i == answering ? Menu("Settings Menu", 0, true, 4) : still);
    }
    for (int frame = 0; frame < 40; ++frame) watch.OnFrame(now += 33, 14, still);
    ASSERT_EQ(watch.HasFinding(), answering < 0);
    if (answering < 0) {
      EXPECT_EQ(watch.GetFinding().kind, Finding::kStoppedAnswering);
      EXPECT_EQ(watch.GetFinding().step, 10u);
      EXPECT_EQ(watch.GetFinding().atMs, 330u);
    }
  }
}

// A menu without input, or a load, that lasts longer than the limit is a
// transition that never ends; another screen on top starts the count again.
TEST(ScreenWatch, FindsATransitionThatOutlastsItsLimit) {
  ScreenWatch watch(ScreenWatch::Limits{1000, 3000});
  const ScreenState fading = Menu("Options Menu", 0, false, 1);
  const ScreenState next = Menu("Settings Menu", 1, false, 2);
  uint32_t now = 0;
  watch.OnFrame(now, 1, Menu("Options Menu", 0, true, 1));
  for (; now < 2900; now += 100) watch.OnFrame(now, 2, fading);
  for (; now < 5800; now += 100) watch.OnFrame(now, 3, next);
  EXPECT_FALSE(watch.HasFinding()) << watch.GetFinding().what;
  for (; now < 6500; now += 100) watch.OnFrame(now, 4, next);
  ASSERT_TRUE(watch.HasFinding());
  EXPECT_EQ(watch.GetFinding().kind, Finding::kEndlessTransition);
  EXPECT_EQ(watch.GetFinding().screen, "Settings Menu");
  EXPECT_EQ(watch.GetFinding().atMs, 2900u);
}

// A look at odds with the overlay for the answer time is a finding, named
// from where it began; one that ends sooner (a frame between two states) is not.
TEST(ScreenWatch, FindsALookAtOddsThatLasts) {
  for (const uint32_t lastsMs : {900u, 1100u}) {
    SCOPED_TRACE(lastsMs);
    ScreenWatch watch(ScreenWatch::Limits{1000, 60000});
    ScreenState game;
    game.name = "VraskGameTask";
    game.id = &g_screens[0];
    ScreenState odd = game;
    odd.lookAtOdds = "the classic look has settled but the overlay draws for the remastered look";
    uint32_t now = 0;
    watch.OnFrame(now, 1, game);
    for (now = 100; now <= 100 + lastsMs; now += 50) watch.OnFrame(now, 2, odd);
    for (; now < 3000; now += 50) watch.OnFrame(now, 3, game);
    ASSERT_EQ(watch.HasFinding(), lastsMs >= 1000u);
    if (lastsMs >= 1000u) {
      EXPECT_EQ(watch.GetFinding().kind, Finding::kLookAtOdds);
      EXPECT_EQ(watch.GetFinding().step, 2u);
      EXPECT_EQ(watch.GetFinding().atMs, 100u);
      EXPECT_NE(watch.GetFinding().what.find("overlay draws"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace monkey

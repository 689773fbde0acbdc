/*
 * Runs the effects inside an engine job on a small heap and checks what the host would see at each
 * tick. Run fills the main screen with a known picture, blanks the host screen and installs
 * recordTick as the yield job. The effect under test then leaves one entry in g_ticks per tick,
 * and a test compares those entries, the host pixels and the final state. Tests that need to look
 * at pixels in the middle of an effect set g_onTick. The last tests check the generator, the
 * effect split and the byte form of the record directly.
 */
#include "classic/graphics/transitions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/resource_memory.h"
#include "classic/engine/script_state.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/screen_ops.h"
#include "classic/graphics/transition_record.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/host/classic_screen.h"
#include "runtime/random.h"

namespace vrask {
namespace {

namespace fmt = vrask::format;

// What the host saw at each tick of an effect.
struct Tick {
  TransitionRecord published;
  bool shaking = false;
  int16_t wipeX = 0;
  int16_t wipeY = 0;
};

std::vector<Tick> g_ticks;
std::function<void()> g_onTick;

// Stores the tick before calling g_onTick, so a callback finds its own tick already counted:
// g_ticks.size() is 1 during the first one.
void recordTick() {
  const VraskState& v = vraskState();
  g_ticks.push_back(Tick{v.effects.transition.published, v.virtualScreens.shaking, v.effects.transition.wipeX,
                         v.effects.transition.wipeY});
  if (g_onTick) g_onTick();
}

// Values run from 1 to 250, so no picture pixel can be mistaken for the colour 0 of a blank
// screen. Row 5, column 5 gives 100 + 1 = 101.
uint8_t picture(int y, int x) { return static_cast<uint8_t>((x * 7 + y * 13) % 250 + 1); }

class TransitionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetWholeEngine();
    g_ticks.clear();
    g_onTick = nullptr;
  }
  void TearDown() override {
    // The callback may hold references to locals of the finished test, so it goes before the
    // engine is reset.
    g_onTick = nullptr;
    resetWholeEngine();
  }

  // A main screen of the given height at row 0 holding picture(); the host
  // screen starts as colour 0 everywhere.
  static EngineExit Run(int height, const std::function<void()>& body) {
    return runEngineJob([&] {
      initHeap(1024);
      registerResourceType(kResBuffer, fmt::kTagNONE, 10, "buffer", false);
      // Static because the engine keeps the pointer after this block ends. The 200 two-byte
      // entries leave room for variable 118, which the dissolve writes.
      static uint8_t variables[2 * 200];
      VraskState& v = vraskState();
      v.data.maxs[fmt::kMaxsVariables] = 200;
      v.tables.variables = variables;
      initVirtualScreens(0, height);
      uint8_t* pixels = getGlob(kResBuffer, kMainBuffer);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kClassicWidth; ++x) pixels[y * kClassicWidth + x] = picture(y, x);
      }
      std::memset(v.screen.classicScreen, 0, sizeof(v.screen.classicScreen));
      v.host.yieldJob = recordTick;
      body();
    });
  }

  static const uint8_t* Host() { return vraskState().screen.classicScreen; }

  static bool HostShowsPicture(int height) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < kClassicWidth; ++x) {
        if (Host()[y * kClassicWidth + x] != picture(y, x)) return false;
      }
    }
    return true;
  }
};

// Fractions such as 39/40 have no exact float form, so the comparison allows a few units of
// rounding.
void expectStep(const TransitionStep& step, float left, float top, float right, float bottom) {
  EXPECT_FLOAT_EQ(step.left, left);
  EXPECT_FLOAT_EQ(step.top, top);
  EXPECT_FLOAT_EQ(step.right, right);
  EXPECT_FLOAT_EQ(step.bottom, bottom);
}

TEST_F(TransitionsTest, HidingWithEffectZeroOnlyClearsScreenShown) {
  const EngineExit exit = Run(200, [] {
    // Filled with 9 so that an upload of the picture or of black would show up below.
    std::memset(vraskState().screen.classicScreen, 9, sizeof(vraskState().screen.classicScreen));
    transitionOut(0);
    EXPECT_FALSE(virtualScreens().screenShown);
    EXPECT_TRUE(g_ticks.empty());
    EXPECT_EQ(transitionState().publishCount, 0u);
    for (int i = 0; i < kClassicWidth * kClassicHeight; ++i) ASSERT_EQ(Host()[i], 9);
    EXPECT_EQ(getGlob(kResBuffer, kMainBuffer)[5 * kClassicWidth + 5], picture(5, 5));  // the picture stays
    transitionOut(1);  // already hidden: no effect runs
    EXPECT_TRUE(g_ticks.empty());
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(TransitionsTest, BoxWipeZeroClosesAFullScreenFromTheEdgesInThirteenSteps) {
  const EngineExit exit = Run(200, [] {
    std::memset(vraskState().screen.classicScreen, 9, sizeof(vraskState().screen.classicScreen));
    transitionOut(1);
    // The top run starts at row 0 and the bottom run at row 24; moving one row per step, they meet
    // on row 12 in the 13th step.
    ASSERT_EQ(g_ticks.size(), 13u);
    for (const Tick& tick : g_ticks) {
      EXPECT_EQ(tick.published.kind, 0);
      EXPECT_EQ(tick.published.stepCount, 4);
    }
    const TransitionStep* first = g_ticks[0].published.steps;
    expectStep(first[0], 0.0f, 0.0f, 1.0f, 1.0f / 25);
    expectStep(first[1], 39.0f / 40, 0.0f, 1.0f, 1.0f);
    expectStep(first[2], 0.0f, 24.0f / 25, 1.0f, 1.0f);
    expectStep(first[3], 0.0f, 0.0f, 1.0f / 40, 1.0f);
    const TransitionStep* second = g_ticks[1].published.steps;
    // One step in, the box spans strips 1 to 38 and rows 1 to 23. Right and bottom edges are
    // reported one past the end, hence 39/40 and 24/25.
    expectStep(second[0], 1.0f / 40, 1.0f / 25, 39.0f / 40, 2.0f / 25);
    expectStep(second[1], 38.0f / 40, 1.0f / 25, 39.0f / 40, 24.0f / 25);
    expectStep(second[2], 1.0f / 40, 23.0f / 25, 39.0f / 40, 24.0f / 25);
    expectStep(second[3], 1.0f / 40, 1.0f / 25, 2.0f / 40, 24.0f / 25);
    const TransitionStep* last = g_ticks[12].published.steps;  // the centre row: four horizontal runs
    expectStep(last[0], 12.0f / 40, 12.0f / 25, 28.0f / 40, 13.0f / 25);
    expectStep(last[1], 27.0f / 40, 12.0f / 25, 28.0f / 40, 13.0f / 25);
    expectStep(last[2], 12.0f / 40, 12.0f / 25, 28.0f / 40, 13.0f / 25);
    expectStep(last[3], 12.0f / 40, 12.0f / 25, 13.0f / 40, 13.0f / 25);
    // Every pixel of the main screen went black; the buffer was cleared first.
    for (int i = 0; i < kClassicWidth * kClassicHeight; ++i) ASSERT_EQ(Host()[i], 0) << i;
    EXPECT_EQ(transitionState().record.stepCount, 0);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(TransitionsTest, BoxWipeOnAShortScreenHoldsItsRowsEveryFewSteps) {
  // 18 block rows: the y values hold on steps 0, 4, 8 and 12 (d = 4).
  const EngineExit exit = Run(144, [] {
    boxWipe(0);
    ASSERT_EQ(g_ticks.size(), 13u);
    const TransitionStep* second = g_ticks[1].published.steps;
    // Step 0 held the rows while the strips moved on, so the second step is narrower but still
    // lies on rows 0 and 17.
    expectStep(second[0], 1.0f / 40, 0.0f, 39.0f / 40, 1.0f / 18);
    expectStep(second[2], 1.0f / 40, 17.0f / 18, 39.0f / 40, 1.0f);
    // By the last step the rows have crossed: the vertical runs (y1 > y2) add nothing.
    ASSERT_EQ(g_ticks[12].published.stepCount, 2);
    const TransitionStep* last = g_ticks[12].published.steps;
    // The rows moved in 9 of the 12 steps before this one, which puts the top run on row 9 and the
    // bottom run on 17 - 9 = 8.
    expectStep(last[0], 12.0f / 40, 9.0f / 18, 28.0f / 40, 10.0f / 18);
    expectStep(last[1], 12.0f / 40, 8.0f / 18, 28.0f / 40, 9.0f / 18);
    for (int i = 144 * kClassicWidth; i < kClassicWidth * kClassicHeight; ++i) ASSERT_EQ(Host()[i], 0);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(TransitionsTest, InstantCutPublishesOneWholeScreenStepWithShakePausedAndRestored) {
  const EngineExit exit = Run(200, [] {
    setShake(1);
    vraskState().room.transitionPending = true;
    std::memset(vraskState().screen.classicScreen, 9, sizeof(vraskState().screen.classicScreen));
    transitionOut(kEffectInstant);
    ASSERT_EQ(g_ticks.size(), 1u);
    // The pause covers the waited tick, while shakeRequested stays set so that shaking can resume
    // afterwards.
    EXPECT_FALSE(g_ticks[0].shaking);
    EXPECT_EQ(g_ticks[0].published.kind, kEffectInstant);
    // Taken from transitionPending, which transitionOut reads but leaves set; transitionIn clears
    // it, as checked further down.
    EXPECT_EQ(g_ticks[0].published.pending, 1);
    ASSERT_EQ(g_ticks[0].published.stepCount, 1);
    expectStep(g_ticks[0].published.steps[0], 0, 0, 1, 1);
    EXPECT_EQ(transitionState().published.stepCount, 0);  // published again after the wait, emptied
    EXPECT_TRUE(virtualScreens().shaking);
    EXPECT_TRUE(virtualScreens().shakeRequested);
    for (int i = 0; i < kClassicWidth * kClassicHeight; ++i) ASSERT_EQ(Host()[i], 0);

    g_ticks.clear();
    transitionIn(1);
    ASSERT_FALSE(g_ticks.empty());
    for (const Tick& tick : g_ticks) EXPECT_FALSE(tick.shaking);
    EXPECT_TRUE(virtualScreens().shaking);
    EXPECT_TRUE(virtualScreens().screenShown);
    EXPECT_FALSE(vraskState().room.transitionPending);
    EXPECT_EQ(vraskState().effects.cursor.imageState, 1);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(TransitionsTest, DiagonalBoxWipesRevealTheWholeScreenInTwentyFiveSteps) {
  for (int effect : {2, 3}) {
    SCOPED_TRACE(effect);
    g_ticks.clear();
    const EngineExit exit = Run(200, [&] {
      transitionIn(effect);
      // For effect 2, step k covers row k over strips 0 to 2k, and strips 2k and 2k + 1 from the
      // top down to row k. Over 25 steps that reaches all 40 by 25 blocks. Effect 3 mirrors this
      // from the opposite corner.
      EXPECT_TRUE(HostShowsPicture(200));
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
    ASSERT_EQ(g_ticks.size(), 25u);
    EXPECT_EQ(g_ticks[0].published.kind, effect - 1);
    // The fourth segment marks no strip but still reports its area.
    ASSERT_EQ(g_ticks[0].published.stepCount, 4);
    // Its x1 of 255 and x2 of 0 make the strip loop empty, but the fractions are computed from
    // them as they stand: 255/40 on the left and (0 + 1)/40 on the right.
    expectStep(g_ticks[0].published.steps[3], 255.0f / 40, 0.0f, 1.0f / 40, 1.0f / 25);
  }
}

TEST_F(TransitionsTest, RevealWithAnUnlistedEffectShowsAtOnceAndAsksForScreenFirst) {
  const EngineExit exit = Run(200, [] {
    virtualScreens().screenShown = false;
    vraskState().room.transitionPending = true;
    // Only transitionOut draws the instant cut. In transitionIn it reaches the default case, which
    // spends no tick and sets uploadScreenFirst.
    transitionIn(kEffectInstant);
    EXPECT_TRUE(g_ticks.empty());
    EXPECT_TRUE(transitionState().uploadScreenFirst);
    EXPECT_TRUE(virtualScreens().screenShown);
    EXPECT_FALSE(vraskState().room.transitionPending);
    // A box wipe uploads the palette itself and clears the flag again.
    transitionIn(2);
    EXPECT_FALSE(transitionState().uploadScreenFirst);
  });
  EXPECT_FALSE(exit.fatal) << exit.message;
}

TEST_F(TransitionsTest, DissolveUploadsEveryBlockOfTheScreenExactlyOnce) {
  for (int height : {200, 144}) {
    SCOPED_TRACE(height);
    g_ticks.clear();
    std::vector<int> seen(40 * 50, 0);
    const EngineExit exit = Run(height, [&] {
      qon::Random::Seed(7);
      // After each tick, count the blocks that arrived and cover them again,
      // so that a second upload of a block would be counted twice.
      g_onTick = [&] {
        uint8_t* host = vraskState().screen.classicScreen;
        for (int block = 0; block < 50; ++block) {
          for (int strip = 0; strip < 40; ++strip) {
            const int y = block * 4;
            const int x = strip * 8;
            // The top left pixel stands for its whole block. With x and y even, the picture value
            // here is odd, so it cannot equal the even marker 0xEE that covers a counted block.
            if (y >= kClassicHeight || host[y * kClassicWidth + x] != picture(y, x)) continue;
            ++seen[block * 40 + strip];
            for (int row = y; row < y + 4; ++row) std::memset(host + row * kClassicWidth + x, 0xEE, 8);
          }
        }
      };
      dissolveEffect();
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
    // The tick count does not depend on the height: at 144 rows, 14 of the 50 blocks start below
    // the screen and are skipped, yet their ticks are spent.
    EXPECT_EQ(g_ticks.size(), 50u);
    for (int block = 0; block < 50; ++block) {
      for (int strip = 0; strip < 40; ++strip) {
        ASSERT_EQ(seen[block * 40 + strip], block * 4 < height ? 1 : 0) << block << " " << strip;
      }
    }
    for (int i = height * kClassicWidth; i < kClassicWidth * kClassicHeight; ++i) {
      ASSERT_EQ(vraskState().screen.classicScreen[i], 0);
    }
  }
}

TEST_F(TransitionsTest, ScrollsMoveTheOldPictureAndReportTheirOffsets) {
  struct Case {
    int effect;
    int steps;
    // The distance left after the first 8-pixel step: 320 - 8 = 312 across or 200 - 8 = 192 down,
    // negative for right and down.
    int firstWipe;
    bool horizontal;
    int ticksPerStep;  // the vertical scrolls also yield after each wait
  };
  const Case cases[] = {
      {kEffectScrollRight, 40, -312, true, 1},
      {kEffectScrollLeft, 40, 312, true, 1},
      {kEffectScrollDown, 25, -192, false, 2},
      {kEffectScrollUp, 25, 192, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    g_ticks.clear();
    const EngineExit exit = Run(200, [&] {
      g_onTick = [&] {
        if (g_ticks.size() != 1) return;
        // After the first step only an 8-pixel band of the new picture shows.
        const uint8_t* host = vraskState().screen.classicScreen;
        // A 0 means the old, blank picture still shows at this corner. Scrolling right brings in
        // column 312 first and scrolling down brings in row 192 first.
        EXPECT_EQ(host[0], c.effect == kEffectScrollRight ? picture(0, 312)
                           : c.effect == kEffectScrollDown ? picture(192, 0) : 0);
        EXPECT_EQ(host[199 * kClassicWidth + 319], c.effect == kEffectScrollLeft ? picture(199, 7)
                                                   : c.effect == kEffectScrollUp ? picture(7, 319) : 0);
        EXPECT_EQ(host[100 * kClassicWidth + 160], 0);
      };
      transitionIn(c.effect);
      EXPECT_TRUE(HostShowsPicture(200));
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
    ASSERT_EQ(static_cast<int>(g_ticks.size()), c.steps * c.ticksPerStep);
    for (int k = 0; k < c.steps; ++k) {
      // The offset closes by 8 per step and ends at 0: -312 + 8 * 39 = 0 across, 192 - 8 * 24 = 0
      // down.
      const int expected = c.firstWipe + (c.firstWipe < 0 ? 8 : -8) * k;
      // For the vertical scrolls this picks the first of each step's two ticks.
      const Tick& tick = g_ticks[static_cast<size_t>(k * c.ticksPerStep)];
      EXPECT_EQ(c.horizontal ? tick.wipeX : tick.wipeY, expected) << k;
    }
  }
}

TEST_F(TransitionsTest, ColumnEffectsEndOnTheNewPicture) {
  for (int effect : {kEffectColumnsShuffled, kEffectColumnsInOrder}) {
    SCOPED_TRACE(effect);
    g_ticks.clear();
    const EngineExit exit = Run(200, [&] {
      transitionIn(effect);
      // No seed is needed: whatever the random offsets are, each column passes through every row
      // once, so the end picture is exact.
      EXPECT_TRUE(HostShowsPicture(200));
    });
    EXPECT_FALSE(exit.fatal) << exit.message;
    EXPECT_EQ(g_ticks.size(), 25u);  // one upload every 8 rows
  }
}

TEST_F(TransitionsTest, RandomBelowFollowsItsShiftRegisters) {
  struct Case {
    uint32_t a;
    uint32_t b;
    int n;
    int expected;
  };
  // A = 1, B = 1: 256 + 8192 = 8448, x 200 >> 16 = 25.
  // A = 0x20000000 feeds back: 0x40000001, 0x80000003, 6, then 6 << 5 = 192.
  const Case cases[] = {{1, 1, 199, 25}, {0x20000000u, 0, 65535, 192}, {0x20000000u, 0, 0, 0}, {0, 0, 199, 0}};
  for (const Case& c : cases) {
    transitionState().generatorA = c.a;
    transitionState().generatorB = c.b;
    EXPECT_EQ(randomBelow(c.n), c.expected) << c.a << " " << c.n;
  }
  transitionState().generatorA = 1;
  transitionState().generatorB = 1;
  // Leaves the words at 256 and 8192, from which the next call goes on.
  randomBelow(199);
  EXPECT_EQ(randomBelow(199), 0);  // 65536 + 2^26: the low 16 bits are 0
}

TEST_F(TransitionsTest, SetNextTransitionSplitsEntryAndExitEffects) {
  setNextTransition(0x0381);
  EXPECT_EQ(scriptState().pendingTransition, 0x81);
  EXPECT_EQ(vraskState().room.exitEffect, 3);
}

TEST(TransitionRecordTest, WritesSeventySixLittleEndianBytes) {
  TransitionRecord record;
  record.steps[0] = TransitionStep{0.5f, 0, 1, 0.25f};
  record.stepCount = 1;
  record.kind = 129;
  record.pending = 1;
  uint8_t out[kTransitionRecordBytes];
  writeTransitionRecord(record, out);
  // The bits of 0.5f are 0x3F000000, written low byte first.
  const uint8_t half[4] = {0x00, 0x00, 0x00, 0x3F};
  EXPECT_EQ(std::memcmp(out, half, 4), 0);
  // Sixteen floats fill bytes 0 to 63, so the step count starts at 64, the kind at 68 and the
  // pending flag at 72. Each value here fits in its low byte.
  EXPECT_EQ(out[64], 1);
  EXPECT_EQ(out[68], 129);
  EXPECT_EQ(out[72], 1);
  EXPECT_EQ(out[75], 0);
}

}  // namespace
}  // namespace vrask

// The classic look's sentence line, as a player sees it in a real window
// (under Xvfb): with the pointer on the door the line under the room (classic
// rows 144-151) reads the verb in force and the door, centred under the room,
// in white; walk to while no verb is chosen, "look at" once its key is
// pressed. The grid lights the caption under the pointer. The suite's
// fixture: app/program_window_suite_for_tests.h. ctest gives every test its
// own process.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/program_window_suite_for_tests.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "game/shell/game_test_support.h"

namespace {

// The white ink on the sentence line's rows, by classic column: the first and
// last column and how many classic pixels are white.
struct LineInk {
  int left = -1;
  int right = -1;
  int pixels = 0;
  std::vector<bool> white;  // row by row, 8 x 320
};

class ProgramSentenceLine : public ProgramWindow {
 protected:
  LineInk ReadLine(const std::vector<uint8_t>& pixels) const {
    LineInk ink;
    for (int y = 144; y < 152; ++y) {
      for (int x = 0; x < 320; ++x) {
        const Rgb c = PixelAt(pixels, kWidth, kHeight, WindowPointOver(x, y));
        const bool white = c.r >= 200 && c.g >= 200 && c.b >= 200;
        ink.white.push_back(white);
        if (!white) continue;
        ++ink.pixels;
        if (ink.left < 0 || x < ink.left) ink.left = x;
        ink.right = std::max(ink.right, x);
      }
    }
    return ink;
  }
};

TEST_F(ProgramSentenceLine, TheLineUnderTheRoomShowsTheVerbAndTheDoorUnderThePointer) {
  ASSERT_TRUE(StartProgram());
  ASSERT_NE(StandInTheHall(), nullptr);
  ASSERT_TRUE(SwitchToTheClassicLook());

  const SDL_Point door = WindowPointOver(296, 116);
  MoveMouseTo(door);
  Play(3);
  const vrask::HostState& engine = vrask::vraskState().host;
  ASSERT_EQ(Text({engine.mouseX, engine.mouseY}), "296,116") << "the engine's mouse is not on the door";

  // "Walk to door": a verb and an object, well wider than a verb alone.
  const LineInk walkTo = ReadLine(PlayAndRead(kWidth, kHeight));
  ASSERT_GT(walkTo.pixels, 40) << "the line under the room is black; " << Variables({139, 140});
  EXPECT_GT(walkTo.right - walkTo.left, 45) << "ink " << walkTo.left << ".." << walkTo.right;
  EXPECT_NEAR((walkTo.left + walkTo.right) / 2.0, 160.0, 3.0) << "ink " << walkTo.left << ".." << walkTo.right;

  // "Look at door" replaces it.
  Press('l');
  const LineInk lookAt = ReadLine(PlayAndRead(kWidth, kHeight));
  ASSERT_EQ(vrask::readVariable(139), 8) << "look at is not chosen";
  ASSERT_GT(lookAt.pixels, 40) << "the line under the room is black; " << Variables({139, 140});
  EXPECT_GT(lookAt.right - lookAt.left, 45) << "ink " << lookAt.left << ".." << lookAt.right;
  EXPECT_NEAR((lookAt.left + lookAt.right) / 2.0, 160.0, 3.0) << "ink " << lookAt.left << ".." << lookAt.right;
  EXPECT_NE(lookAt.white, walkTo.white) << "the line still reads walk to";
}

// The classic grid lights the caption under the pointer in its highlight
// colour (3, the hall's brown), as the classic interface does; off it the
// caption is white again.
TEST_F(ProgramSentenceLine, TheCaptionUnderThePointerIsLit) {
  ASSERT_TRUE(StartProgram());
  ASSERT_NE(StandInTheHall(), nullptr);
  ASSERT_TRUE(SwitchToTheClassicLook());
  // "Look at" (verb 8): its box as the engine drew it.
  int slot = 0;
  for (int i = 1; i < vrask::verbSlotCount() && slot == 0; ++i) {
    if (vrask::verbSlotId(i) == 8 && vrask::verbSlotSaveId(i) == 0) slot = i;
  }
  ASSERT_NE(slot, 0) << "no look-at verb";
  namespace r = vrask::verb_record;
  const SDL_Rect box{vrask::verbField(slot, r::kX), vrask::verbField(slot, r::kY),
                     vrask::verbField(slot, r::kRight) - vrask::verbField(slot, r::kX),
                     vrask::verbField(slot, r::kBottom) - vrask::verbField(slot, r::kY)};
  ASSERT_GT(box.w, 10) << "the look-at caption was never drawn";
  // The caption's classic pixels: white (unlit) and neither white nor black (lit).
  struct Counts {
    int white = 0, lit = 0;
  };
  // The engine's crosshair draws its middle row and column white through
  // the pointer's point: those pixels are the pointer's, not the caption's.
  SDL_Point pointer{-1, -1};
  const auto count = [&](const std::vector<uint8_t>& pixels) {
    Counts c;
    for (int y = box.y; y < box.y + box.h; ++y) {
      for (int x = box.x; x < box.x + box.w; ++x) {
        if (x == pointer.x || y == pointer.y) continue;
        const Rgb p = PixelAt(pixels, kWidth, kHeight, WindowPointOver(x, y));
        if (p.r >= 200 && p.g >= 200 && p.b >= 200) ++c.white;
        else if (p.r + p.g + p.b > 60) ++c.lit;
      }
    }
    return c;
  };
  const SDL_Point floor = WindowPointOver(40, 130);
  MoveMouseTo(floor);
  const Counts unlit = count(PlayAndRead(kWidth, kHeight));
  EXPECT_GT(unlit.white, 20) << "no white caption";
  EXPECT_EQ(unlit.lit, 0);

  // The pointer on the caption's right end: the cursor hides little of it.
  pointer = {box.x + box.w - 2, box.y + box.h / 2};
  MoveMouseTo(WindowPointOver(pointer.x, pointer.y));
  Play(3);  // the engine lights it at its next pass, the window shows it a frame or two later
  const Counts lit = count(PlayAndRead(kWidth, kHeight));
  const vrask::HostState& engine = vrask::vraskState().host;
  EXPECT_GT(lit.lit, 20) << "the caption under the pointer is not lit; the engine's mouse is at "
                         << Text({engine.mouseX, engine.mouseY}) << ", box " << box.x << "," << box.y << " "
                         << box.w << "x" << box.h << ", lit slot " << vrask::highlightedVerbSlot() << " of " << slot;
  EXPECT_EQ(lit.white, 0);
}

}  // namespace

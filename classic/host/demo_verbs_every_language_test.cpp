// The demo's verbs in every language. The classic localisation places the
// verb grid's captions per language (the French and Spanish grids end in the
// left column), and the snapshot tells a dialog's choices from the verbs by
// where the last text verb stands: in the hall the verbs must be offered (the
// remastered look's labels, wheel and saves need them), and while the
// butler's questions show, his choices instead.

#include <gtest/gtest.h>

#include <string>

#include "classic/engine/object_ops.h"
#include "classic/engine/verb_ops.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_frame_snapshot.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/classic_screen.h"
#include "classic/host/headless_host.h"
#include "classic/host/host_hooks.h"
#include "classic/host/running_engine_test_support.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

using test_support::RunningEngine;

constexpr int kRoomRows = 144;         // the hall's picture; the sentence line, verbs and inventory below
constexpr int kVerbBackground = 0;     // what a verb's background restores to

const classic_builder::ClassicData& DemoData() {
  static const classic_builder::ClassicData data = classic_asm::BuildDemoData(ZEM_DEMO_DIR);
  return data;
}

class DemoVerbsEveryLanguage : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    shell_.localization.languageIndex = GetParam();
    SetClassicHostServices({&shell_, nullptr, nullptr});
  }
  void TearDown() override { SetClassicHostServices({}); }

  static const ClassicFrameSnapshot& Latest() { return ClassicFrameSnapshot::Latest(); }

  HeadlessClassicShell shell_;
};

TEST_P(DemoVerbsEveryLanguage, TheHallOffersTheVerbsAndTheButlersTalkItsChoices) {
  RunningEngine engine(DemoData());
  ASSERT_TRUE(engine.started());
  engine.Frames(10);
  EXPECT_EQ(Latest().DialogChoiceCount(), 0);
  EXPECT_GE(Latest().verbCount, 9) << "the hall offers no verbs: the snapshot takes it for a dialog";
  // The inventory's arrows, known by their rows, fill the inventory's two rows.
  EXPECT_EQ(Latest().InventoryUpArrow().id, 103u);
  EXPECT_EQ(Latest().InventoryDownArrow().id, 104u);
  int up = 0, down = 0, aboveUp = 0, rightOfDown = 0;
  ASSERT_TRUE(engine.OnEngine([&] {
    up = verbSlotId(verbAtPoint(152, 152));
    down = verbSlotId(verbAtPoint(167, 199));
    aboveUp = verbSlotId(verbAtPoint(160, 151));
    rightOfDown = verbSlotId(verbAtPoint(168, 190));
  }));
  EXPECT_EQ(up, 103);
  EXPECT_EQ(down, 104);
  EXPECT_NE(aboveUp, 103);
  EXPECT_NE(rightOfDown, 104);

  hostPostKey('t');
  engine.Frames(2);
  hostSetMousePos(236, 100);  // the butler
  vraskState().host.latchedButtons |= 1;
  for (int i = 0; i < 600 && Latest().DialogChoiceCount() == 0; ++i) engine.Frames(1);
  EXPECT_EQ(Latest().DialogChoiceCount(), 3) << "the butler's questions are not offered";
  EXPECT_EQ(Latest().verbCount, 0) << "the verbs are offered while the questions show";
}

// Ink under the room on the host's 320 x 200 screen outside the rectangles the
// butler's three questions cover: while they show, they are all there is.
struct InkUnderTheRoom {
  int outside = 0;        // pixels off the background outside the questions
  int inQuestions = 0;    // and inside them
  int firstX = -1, firstY = -1;
};

InkUnderTheRoom inkUnderTheRoom(int background) {
  struct Box {
    int left, top, right, bottom;
  } boxes[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int slot = findVerbSlot(120 + i, 0);
    if (slot == 0 || verbField(slot, verb_record::kCoveredLeft) < 0) continue;
    boxes[i] = {verbField(slot, verb_record::kCoveredLeft), verbField(slot, verb_record::kCoveredTop),
                verbField(slot, verb_record::kCoveredRight), verbField(slot, verb_record::kCoveredBottom)};
  }
  InkUnderTheRoom ink;
  const uint8_t* screen = vraskState().screen.classicScreen;
  for (int y = kRoomRows; y < kClassicHeight; ++y) {
    for (int x = 0; x < kClassicWidth; ++x) {
      if (screen[y * kClassicWidth + x] == background) continue;
      bool inside = false;
      for (const Box& b : boxes) inside = inside || (x >= b.left && x < b.right && y >= b.top && y < b.bottom);
      if (inside) {
        ++ink.inQuestions;
      } else if (ink.outside++ == 0) {
        ink.firstX = x;
        ink.firstY = y;
      }
    }
  }
  return ink;
}

// The script turns the verbs, the inventory and the sentence line off for the
// questions; the classic screen must then show the questions alone, as the
// remastered look lists them alone: empty-handed, and with the key's picture
// in the inventory.
TEST_P(DemoVerbsEveryLanguage, TheClassicScreenShowsTheButlersQuestionsAlone) {
  for (const bool holdingTheKey : {false, true}) {
    SCOPED_TRACE(holdingTheKey ? "holding the key" : "empty-handed");
    RunningEngine engine(DemoData());
    ASSERT_TRUE(engine.started());
    engine.Frames(10);
    if (holdingTheKey) {
      hostPostKey('p');
      engine.Frames(1);
      hostSetMousePos(104, 116);  // the key on the floor
      vraskState().host.latchedButtons |= 1;
      int owner = 0;
      for (int i = 0; i < 120 && owner != 1; ++i) {
        engine.Frames(1);
        ASSERT_TRUE(engine.OnEngine([&] { owner = getOwner(100); }));
      }
      ASSERT_EQ(owner, 1) << "the ego did not take the key";
      engine.Frames(5);
    }
    hostPostKey('t');
    engine.Frames(2);
    hostSetMousePos(236, 100);  // the butler
    vraskState().host.latchedButtons |= 1;
    for (int i = 0; i < 600 && Latest().DialogChoiceCount() == 0; ++i) engine.Frames(1);
    ASSERT_EQ(Latest().DialogChoiceCount(), 3) << "the butler's questions are not offered";
    hostSetMousePos(300, 20);  // off the questions: none is highlighted
    engine.Frames(3);
    InkUnderTheRoom ink;
    ASSERT_TRUE(engine.OnEngine([&] { ink = inkUnderTheRoom(kVerbBackground); }));
    EXPECT_GT(ink.inQuestions, 100) << "the questions are not drawn";
    EXPECT_EQ(ink.outside, 0) << "something else is drawn under the room, first at (" << ink.firstX << ", "
                              << ink.firstY << ")";
  }
}

std::string LanguageName(const ::testing::TestParamInfo<int>& info) {
  static const char* const kNames[] = {"English", "French", "Italian", "German", "Spanish"};
  return kNames[info.param];
}

INSTANTIATE_TEST_SUITE_P(Languages, DemoVerbsEveryLanguage, ::testing::Values(0, 1, 2, 3, 4), LanguageName);

}  // namespace
}  // namespace vrask

#include "classic/engine/options_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "classic/engine/script_state.h"
#include "classic/engine/text_test_support.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"
#include "classic/sound/sound_ops.h"

namespace vrask {
namespace {

using text_test::received;

// The main screen holds rows 16-143, so the screen's centre row c is 80.
constexpr int c = 80;
struct Point {
  int x, y;
};
// Button centres (see the layout in options_screen.cpp).
constexpr Point kSaveButton{262, c - 17};
constexpr Point kLoadButton{262, c - 2};
constexpr Point kPlayButton{262, c + 13};
constexpr Point kConfirmButton{262, c - 2};
constexpr Point kCancelOnSave{262, c + 13};
constexpr Point kPageDown{214, c + 40};
constexpr Point kPageUp{214, c - 10};
Point slotLine(int k) { return {100, c - 40 + 11 * (k - 1)}; }

// Save buffers of the game shell for slots 1-19.
std::vector<char>& slotBuffer(int slot) {
  static std::vector<char> buffers[20];
  return buffers[slot];
}

bool classicSlot(int slot, char** buffer, uint32_t* size) {
  if (slot < 1 || slot >= 20) return false;
  std::vector<char>& b = slotBuffer(slot);
  if (b.empty()) b.assign(256 * 1024, 0);
  *buffer = b.data();
  *size = static_cast<uint32_t>(b.size());
  return true;
}

// 'o' opens the screen (variable 50); script 3 runs when it opens, script 4
// when it closes (local 0 = the result into variable 131). With the restart
// key, 'r' asks "Restart? Y" and script 1 counts its runs in variable 133
// (a restart clears every other variable).
std::string optionsGame(bool restartKey = false) {
  std::string texts;
  const std::pair<int, const char*> strings[] = {
      {96, "Save"},        {97, "Load"},         {98, "Play"},        {99, "Cancel"},      {100, "Quit"},
      {101, "Save"},       {102, "Options"},     {103, "Type a name"}, {104, "Save failed"}, {105, "Load failed"},
      {106, "Saving %s"},  {107, "Loading %s"},  {108, "Save where?"}, {109, "Load what?"},  {117, "Demo options"},
      {95, "Quit? Y"},     {94, "Restart? Y"},
  };
  for (const auto& s : strings) texts += "  push 0\n  array 205 v" + std::to_string(s.first) + " \"" + s.second + "\"\n";
  if (restartKey) texts += "  push 114\n  set v42\n  inc v133\n";
  return "script 1 room=1\n  push 2\n  cursor 156\n" + text_test::FillInterfaceColours() + texts + R"(  push 111
  set v50
  push 1
  set v60
  push 3
  set v61
  push 4
  set v62
  push 1
  load_room
loop:
  inc v91
  break
  jmp loop
end
script 3 room=1
  inc v130
  end_script
end
script 4 room=1
  push l0
  set v131
  inc v132
  end_script
end
)";
}

class OptionsScreenTest : public text_test::EngineTextTest {
 protected:
  void SetUp() override {
    EngineTextTest::SetUp();
    for (int slot = 0; slot < 20; ++slot) slotBuffer(slot).clear();
    ClassicFileShim::SetSaveStreamCallbacks(classicSlot, nullptr);
  }
  void TearDown() override {
    EngineTextTest::TearDown();
    ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);
  }
  void Open() {
    Start(optionsGame());
    Settle();
    Key('o');
    ASSERT_TRUE(optionsScreenOpen());
  }
  // A click on a push button: it shows pressed for half a second, then acts.
  void Press(Point p, int buttons = 1) {
    Click(p.x, p.y, buttons);
    Frames(31);
  }
  static std::string Line(int k) { return vraskState().dialogs.options.slotLines[k - 1]; }
  static std::string LastTitle() {
    const std::vector<PositionedTextRequest>& all = received().positioned;
    return all.empty() ? "" : text_test::TextOf(all.back().text, all.back().length);
  }
  static int Knob(int button) {
    const OptionsButton& b = vraskState().dialogs.options.buttons[button];
    for (uint32_t i = 0; i < b.length; ++i) {
      if (b.text[i] == 0x0C) return static_cast<int>(i);
    }
    return -1;
  }
};

TEST_F(OptionsScreenTest, OpensOnItsKeyAndPlayLeavesWithResultZeroAndNoTimeSpent) {
  Start(optionsGame());
  Settle();
  const int unitsBefore = readVariable(47);
  Key('o');
  ASSERT_TRUE(optionsScreenOpen());
  EXPECT_EQ(readVariable(130), 1) << "the opening script runs once";
  EXPECT_EQ(LastTitle(), "Demo options");
  // The outer frame's top edge takes the frames' light colour (element 11).
  EXPECT_EQ(Pixel(100, c - 60), 111);
  const int loopBefore = readVariable(91);
  Frames(60);
  EXPECT_EQ(readVariable(91), loopBefore) << "the game stands still behind the screen";
  Press(kPlayButton);
  EXPECT_FALSE(optionsScreenOpen());
  Frames(2);
  EXPECT_EQ(readVariable(132), 1);
  EXPECT_EQ(readVariable(131), kResultPlay);
  EXPECT_EQ(readVariable(130), 1);
  EXPECT_LT(readVariable(47) - unitsBefore, 10) << "the time behind the screen counted";
  EXPECT_EQ(Pixel(100, c - 60), 3) << "the room is drawn again";
}

// A restart starts the game over: the options array is defined again and the
// screen's opening script still runs once per opening, however the pages move.
TEST_F(OptionsScreenTest, AfterARestartTheOpeningScriptRunsOncePerOpening) {
  Start(optionsGame(true));
  Settle();
  ASSERT_EQ(readVariable(133), 1);
  Frames(20);
  const int loops = readVariable(91);  // the boot script's loop counts the passes
  Key('r');
  Key('y');
  ASSERT_TRUE(RunUntil([&] { return readVariable(91) < loops; })) << "the game did not start over";
  Frames(10);  // past the room entry, which drops keys
  EXPECT_EQ(readVariable(130), 0) << "the restart cleared the count";
  Key('o');
  ASSERT_TRUE(optionsScreenOpen());
  EXPECT_EQ(readVariable(130), 1);
  EXPECT_EQ(Pixel(100, c - 60), 111) << "the frames' colour comes from the options array again";
  Press(kSaveButton);
  Press(kCancelOnSave);
  Press(kLoadButton);
  Press(Point{262, c + 5});  // Cancel on the load page
  EXPECT_EQ(LastTitle(), "Demo options");
  Press(kPlayButton);
  EXPECT_FALSE(optionsScreenOpen());
  Frames(2);
  EXPECT_EQ(readVariable(130), 1) << "the opening script ran again inside one opening";
  EXPECT_EQ(readVariable(132), 1);
  EXPECT_EQ(readVariable(133), 1) << "the game's start ran more than once";
}

TEST_F(OptionsScreenTest, EscapeOnTheMainPageLeavesLikePlay) {
  Open();
  Key(27);
  EXPECT_FALSE(optionsScreenOpen());
  Frames(1);
  EXPECT_EQ(readVariable(131), kResultPlay);
}

TEST_F(OptionsScreenTest, BarsTakeTheirValueFromTheClicksX) {
  struct Case {
    int button;
    int x;
    int group;   // 0: text speed (variable 37), -1: subtitles (variable 60)
    int expected;
    int knob;
  };
  const Case cases[] = {
      {19, 105, 3, 0, 0},       // (x - 105) x 128 / 87
      {19, 192, 3, 127, 15},    // 128, kept to 127
      {19, 148, 3, 63, 7},
      {20, 150, 2, 66, 8},
      {21, 103, 1, 0, 0},       // -2: not below 0
      {22, 102, 0, 9, 0},       // 9 - (x - 102) / 9; the knob at 15 - v37 x 15 / 9
      {22, 183, 0, 0, 15},
      {22, 192, 0, 0, 15},      // never below 0
      {22, 140, 0, 5, 7},
  };
  const int rows[5] = {c - 33, c - 19, c - 5, c + 37, c + 23};
  for (const Case& k : cases) {
    Restart();
    Open();
    Press({k.x, rows[k.button - 19]});
    if (k.group > 0) {
      EXPECT_EQ(getSoundVolume(k.group), k.expected) << k.button << " at " << k.x;
    } else {
      EXPECT_EQ(readVariable(37), k.expected) << k.button << " at " << k.x;
    }
    // Music and voice bars read "disabled" when the game has no such sound.
    const bool shown = k.group == 3 ? soundMusicAvailable() : k.group == 2 ? soundVoiceAvailable() : true;
    if (shown) {
      EXPECT_EQ(Knob(k.button), k.knob) << k.button << " at " << k.x;
    } else {
      const OptionsButton& b = vraskState().dialogs.options.buttons[k.button];
      EXPECT_EQ(text_test::TextOf(b.text, b.length), "disabled");
    }
  }
  // The subtitles box toggles variable 60 and shows an "x" while it is on.
  Restart();
  Open();
  const int before = readVariable(60);
  Press({108, rows[4]});
  EXPECT_EQ(readVariable(60), before != 0 ? 0 : 1);
  EXPECT_EQ(vraskState().dialogs.options.buttons[23].text[0], before != 0 ? ' ' : 'x');
}

TEST_F(OptionsScreenTest, SavePageListsSlotsTakesANameAndPages) {
  Open();
  Press(kSaveButton);
  EXPECT_EQ(LastTitle(), "Save where?");
  EXPECT_EQ(Line(1), " 1. ");
  EXPECT_EQ(Line(11), "11. ");
  Click(slotLine(3).x, slotLine(3).y);
  EXPECT_EQ(vraskState().dialogs.options.selected, 3);
  for (int key : {'a', 'b', 'c'}) Key(key);
  EXPECT_EQ(Line(3), " 3. abc");
  for (int i = 0; i < 5; ++i) Key(8);
  EXPECT_EQ(Line(3), " 3. ") << "backspace stops at the number";
  for (int i = 0; i < 40; ++i) Key('z');
  EXPECT_EQ(Line(3).size(), 39u);
  // A left click pages by nine, a right click jumps to the end; never past slot 91.
  Press(kPageDown);
  EXPECT_EQ(Line(1), "10. ");
  EXPECT_EQ(vraskState().dialogs.options.selected, 0);
  Press(kPageDown, 2);
  EXPECT_EQ(Line(1), "91. ");
  Press(kPageDown);
  EXPECT_EQ(Line(1), "91. ");
  Press(kPageUp, 2);
  EXPECT_EQ(Line(1), " 1. ");
  // Confirming without a name shows the empty-name title and stays.
  Press(kConfirmButton);
  EXPECT_EQ(LastTitle(), "Type a name");
  EXPECT_TRUE(optionsScreenOpen());
  // Line 10 cannot be chosen: it keeps the Save button's action.
  Press(slotLine(10));
  EXPECT_EQ(vraskState().dialogs.options.selected, 0);
  Press(kCancelOnSave);
  EXPECT_EQ(LastTitle(), "Demo options");
}

TEST_F(OptionsScreenTest, SavesAndLoadsThroughTheSlotListWithTheirResults) {
  Open();
  Press(kSaveButton);
  Click(slotLine(2).x, slotLine(2).y);
  for (int key : {'m', 'i', 'n', 'e'}) Key(key);
  Press(kConfirmButton);
  EXPECT_FALSE(optionsScreenOpen());
  Frames(1);
  EXPECT_EQ(readVariable(131), kResultSaved);
  // The list shows the saved description; choosing the line loads it at once.
  Key('o');
  ASSERT_TRUE(optionsScreenOpen());
  Press(kLoadButton);
  EXPECT_EQ(LastTitle(), "Load what?");
  EXPECT_EQ(Line(2), " 2. mine");
  EXPECT_EQ(Line(1), " 1. ");
  Click(slotLine(2).x, slotLine(2).y);
  EXPECT_EQ(LastTitle(), "Loading  2. mine");
  // The load hands one frame to the host before the screen closes.
  EXPECT_TRUE(RunUntil([] { return !optionsScreenOpen(); }, 5)) << LastTitle();
  Frames(1);
  EXPECT_EQ(readVariable(131), kResultLoaded);
}

TEST_F(OptionsScreenTest, AFailedSaveKeepsTheScreenWithItsTitle) {
  ClassicFileShim::SetSaveStreamCallbacks(nullptr, nullptr);  // no save buffers at all
  Open();
  Press(kSaveButton);
  Click(slotLine(1).x, slotLine(1).y);
  Key('x');
  Press(kConfirmButton);
  EXPECT_TRUE(optionsScreenOpen());
  EXPECT_EQ(LastTitle(), "Save failed");
  // On the load page a click on line 10 acts as the Save button.
  Press(kCancelOnSave);
  Press(kLoadButton);
  EXPECT_EQ(LastTitle(), "Load what?");
  Press(slotLine(10));
  EXPECT_EQ(LastTitle(), "Save where?");
}

}  // namespace
}  // namespace vrask

#include "classic/engine/message_box.h"

#include <gtest/gtest.h>

#include <string>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/script_state.h"
#include "classic/engine/text_test_support.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/graphics/virtual_screens.h"
#include "classic/sound/sound_ops.h"

namespace vrask {
namespace {

using text_test::received;

// Interface colours are 100 + element: kind k's box takes elements 6k + 25
// (fill), + 26 (text), + 27 .. + 30 (top, bottom, left, right edges).
int boxColour(int kind, int which) { return 100 + 6 * kind + 25 + which; }

// The boot script: charset 1 for every print slot, the colours, room 1
// (filled with colour 3) and a pass for it to be drawn, then body. (The boot
// script runs before the first pass, so it takes two turns.)
std::string boot(const std::string& body) {
  return "script 1 room=1\n  push 1\n  cursor 156\n" + text_test::FillInterfaceColours() +
         "  push 1\n  load_room\n  break\n  break\n" + body + "  end_script\nend\n";
}

class MessageBoxTest : public text_test::EngineTextTest {};

TEST_F(MessageBoxTest, SystemMessageBoxSpansItsTextAndRestoresTheScreen) {
  struct Case {
    std::string text;
    int left, right;
  };
  const Case cases[] = {
      {"Hi", 106, 214},                       // short: 100 wide
      {std::string(20, 'M'), 96, 224},        // 1 + 20 x 6 = 121
      {std::string(60, 'M'), 0, 319},         // 361 wide: cut at the screen's edges
  };
  for (const Case& c : cases) {
    Restart();
    Start(boot("  print_system 75 \"" + c.text + "\"\n  push 1\n  set v90\n"));
    ASSERT_TRUE(RunUntil([] { return !received().logs.empty(); })) << c.text;
    EXPECT_TRUE(LogHas("[TREMK]|" + c.text));
    // Row 81 is below the top edge and above the text.
    EXPECT_EQ(Pixel(c.left, 81), boxColour(2, 4)) << c.text;
    EXPECT_EQ(Pixel(c.right, 81), boxColour(2, 5)) << c.text;
    EXPECT_EQ(Pixel(c.left + 2, 80), boxColour(2, 2)) << c.text;
    EXPECT_EQ(Pixel(c.left + 2, 92), boxColour(2, 3)) << c.text;
    EXPECT_EQ(Pixel(c.left + 2, 81), boxColour(2, 0)) << c.text;
    EXPECT_GT(Count(boxColour(2, 1), c.left, 80, c.right + 1, 93), 0) << "no text in " << c.text;
    if (c.left > 0) {
      EXPECT_EQ(Pixel(c.left - 1, 81), 3);
    }
    EXPECT_EQ(Pixel(c.left, 93), 3);
    // The box waits for a key, which becomes variable 0; then the room shows again.
    Frames(5);
    EXPECT_EQ(readVariable(90), 0) << "the script went on before the key";
    Key('k');
    Frames(1);
    EXPECT_EQ(readVariable(90), 1);
    EXPECT_EQ(readVariable(0), 'k');
    EXPECT_EQ(Count(3, 0, 80, 320, 93), 320 * 13) << c.text;
  }
}

TEST_F(MessageBoxTest, ErrorScreenShowsTheFatalTextUntilAKeyAndAsksNoQuestion) {
  Start(boot("  push 0\n  push 5\n  awrite v100\n"));
  ASSERT_TRUE(RunUntil([] { return !received().logs.empty(); }));
  EXPECT_TRUE(LogHas("[TREMK] Error:|Array variable 100 names no array"));
  EXPECT_EQ(Pixel(160, 80), boxColour(1, 2));
  EXPECT_EQ(Pixel(160, 81), boxColour(1, 0));
  EXPECT_EQ(Pixel(160, 92), boxColour(1, 3));
  EXPECT_GT(Count(boxColour(1, 1), 0, 80, 320, 93), 0);
  Frames(10);
  EXPECT_FALSE(driver_->Finished());
  // Ctrl+C closes the error screen like any key: the engine still ends with its error.
  Key(3);
  EXPECT_TRUE(driver_->Finished());
  EXPECT_TRUE(lastEngineExit().fatal);
  EXPECT_EQ(lastEngineExit().message, "[TREMK] Error: Array variable 100 names no array");
}

// Outside the engine job nothing would ever answer the error screen's key:
// the error is printed and the process ends at once instead of waiting.
TEST(ErrorScreenDeathTest, AFatalErrorOutsideTheEngineJobEndsTheProcessWithoutTheScreen) {
  resetWholeEngine();
  vraskState().queries.showMessageBox = showEngineMessage;
  EXPECT_DEATH(fatalError("Outside %d", 7), "Outside 7 \\(outside the engine job\\)");
  resetWholeEngine();
}

TEST_F(MessageBoxTest, WithoutCharsetOneNothingIsDrawnAndTheBoxStillWaitsForAKey) {
  folder_.Write(text_test::BuildTextData(""));
  int yields = 0;
  static int* counter = nullptr;
  counter = &yields;
  int result = -1;
  const EngineExit exit = runEngineJob([&] {
    openBuiltData(256);  // no charset is loaded
    initVirtualScreens(16, 144);
    CaptureLogs();
    // The host answers the third wait with a key.
    vraskState().host.yieldJob = [] {
      if (++*counter == 3) hostPostKey('x');
    };
    result = showMessageBox("Plain", kBoxMessage, kWaitForKey);
    vraskState().host.yieldJob = nullptr;
  });
  ASSERT_FALSE(exit.fatal) << exit.message;
  EXPECT_EQ(yields, 3);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(received().logs.empty());
}

TEST_F(MessageBoxTest, CtrlTCyclesTheVoiceModeAndLandsOnTextOnlyWithoutVoiceData) {
  Start(boot("  push 1\n  set v60\n"));
  Settle();
  const char* const names[3] = {"Voice Only", "Voice and Text", "Text Display Only"};
  int mode = 1;
  for (int press = 0; press < 3; ++press) {
    received().logs.clear();
    Key(20);
    mode = soundVoiceAvailable() ? (mode + 1) % 3 : 2;
    EXPECT_TRUE(LogHas(std::string("[TREMK]|") + names[mode])) << press;
    EXPECT_EQ(readVariable(60), mode) << press;
    Frames(121);  // the box shows for two seconds
  }
}

TEST_F(MessageBoxTest, SlidersMoveWithinTheirRangesAndSetTheirValueWhenClosed) {
  Start(boot("  push 9\n  set v37\n"));
  Settle();
  const int start = getSoundVolume(3);
  ASSERT_EQ(start, 96);
  // Music: ']' twice raises it by 16 each, not past 127; the knob is at volume / 15 of nine.
  Key(']');
  EXPECT_TRUE(LogHas("[TREMK]|Music Volume    Low  \x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0C\x0B  High"));
  Key(']');
  EXPECT_TRUE(LogHas("[TREMK]|Music Volume    Low  \x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0C  High"));
  EXPECT_EQ(getSoundVolume(3), 96) << "set only when the box closes";
  Key('a');
  EXPECT_EQ(getSoundVolume(3), 127);
  // Text speed: '-' cannot slow it past 9, '+' speeds it up by one.
  received().logs.clear();
  Key('-');
  EXPECT_TRUE(LogHas("[TREMK]|Text Speed   Slow  \x0C\x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0B  Fast"));
  Key('+');
  EXPECT_TRUE(LogHas("[TREMK]|Text Speed   Slow  \x0B\x0C\x0B\x0B\x0B\x0B\x0B\x0B\x0B\x0B  Fast"));
  // No key for a second closes the box too.
  Frames(62);
  EXPECT_EQ(readVariable(37), 8);
}

TEST_F(MessageBoxTest, QuitQuestionEndsTheEngineOnlyOnItsAnswer) {
  Start(boot("  push 0\n  array 205 v95 \"Quit? Y\"\n"));
  Settle();
  Key(3);
  EXPECT_TRUE(LogHas("[TREMK]|Quit? "));
  Key('n');
  Settle();
  EXPECT_FALSE(driver_->Finished());
  EXPECT_EQ(Count(boxColour(0, 0), 0, 80, 320, 93), 0) << "the box stayed";
  Key(3);
  Key('y');  // the answer's lower case
  EXPECT_TRUE(driver_->Finished());
  EXPECT_FALSE(lastEngineExit().fatal);
}

TEST_F(MessageBoxTest, AQuestionWithoutItsTextIsDeclined) {
  Start(boot(""));  // no string array in variable 95
  Settle();
  Key(3);
  Key('y');
  Frames(2);
  EXPECT_FALSE(driver_->Finished()) << "a question without its text has no answer key";
}

TEST_F(MessageBoxTest, StoppingTheEngineEndsAWaitingBox) {
  Start(boot("  print_system 75 \"Waiting\"\n"));
  ASSERT_TRUE(RunUntil([] { return !received().logs.empty(); }));
  driver_->Stop();  // the quit flag: the box's wait ends without a key
  EXPECT_TRUE(driver_->Finished());
  EXPECT_FALSE(lastEngineExit().fatal);
}

TEST_F(MessageBoxTest, PauseHoldsTheEngineUntilAKey) {
  Start(boot("  push 112\n  set v43\n  push 0\n  array 205 v93 \"Paused\"\nloop:\n  inc v91\n  break\n  jmp loop\n"));
  Settle();
  Key('p');
  EXPECT_TRUE(LogHas("[TREMK]|Paused"));
  const int before = readVariable(91);
  Frames(20);
  EXPECT_EQ(readVariable(91), before);
  Key('x');
  Frames(3);
  EXPECT_GT(readVariable(91), before);
}

TEST_F(MessageBoxTest, DebugCodeTypedBeforeCtrlDTurnsDebugOnAndCtrlDTurnsItOff) {
  // The code's bytes are the keys less 99: "xyz".
  Start(boot("  push 0\n  array 205 v111 \"\\x15\\x16\\x17\"\n"));
  Settle();
  Key('x');
  Key('z');
  Key(4);
  Frames(1);
  EXPECT_EQ(readVariable(39), 0) << "not the code";
  for (int key : {120, 121, 122, 4}) Key(key);  // x, y, z, Ctrl+D
  Frames(1);
  EXPECT_EQ(readVariable(39), 2);
  Key(4);
  Frames(1);
  EXPECT_EQ(readVariable(39), 0);
}

TEST_F(MessageBoxTest, EscapeTakesTheOverrideAndStopsTheShake) {
  Start(boot(R"(  push 27
  set v24
  room 176
  push 0
  begin_cutscene
  begin_override
  jmp escaped
body:
  break
  jmp body
escaped:
  push 1
  set v92
  end_override
  end_cutscene
)"));
  Settle();
  EXPECT_TRUE(virtualScreens().shakeRequested);
  Key(27);
  Frames(1);
  EXPECT_EQ(readVariable(92), 1);
  EXPECT_FALSE(virtualScreens().shakeRequested);
}

}  // namespace
}  // namespace vrask

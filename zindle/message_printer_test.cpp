#include "zindle/message_printer.h"

#include <gtest/gtest.h>

#include <string>

#include "tools/zindle/zindle_test_data.h"
#include "zindle/sentences.h"
#include "zindle/zindle_state.h"

namespace {

using zindle::zs;

bool runOnOneRoom(const std::function<void()>& fn) {
  return zindle_test::RunOnData(zindle_test::BuildGame(zindle_test::kOneRoomSource, zindle_test::kSaveScripts), [&] {
    zindle_test::PrepareWithoutScripts();
    fn();
  });
}

void print(const std::string& text) { zindle::ZindlePrint(255, reinterpret_cast<const uint8_t*>(text.c_str())); }

std::string line(int from, int count) { return std::string(reinterpret_cast<const char*>(zs().text.message + from), count); }

TEST(ZindleMessages, AMessageStaysSixtyStepsPlusItsStepPerCharacter) {
  ASSERT_TRUE(runOnOneRoom([] {
    struct Case {
      std::string text;
      int step;
      int timer;     // after the first screen
      int state;     // 1 finished, 255 another screen follows
    };
    const Case cases[] = {
        {"Hi", 6, 72, 1},
        {"Hi", 0, 60, 1},
        {"Hello there", 9, 60 + 11 * 9, 1},
        {std::string(80, 'x'), 6, 60 + 80 * 6, 255},  // a full screen: the next starts when the timer runs out
        {"ab\x03" "cd", 6, 72, 255},
    };
    for (const Case& c : cases) {
      zs().text.speedStep = static_cast<uint8_t>(c.step);
      zs().text.state = 0;
      print(c.text);
      EXPECT_EQ(zs().text.timer, c.timer) << c.text;
      EXPECT_EQ(zs().text.state, c.state) << c.text;
    }
  }));
}

TEST(ZindleMessages, ScreensLinesAndTheEnd) {
  ASSERT_TRUE(runOnOneRoom([] {
    zindle::TextState& t = zs().text;
    print("ab\x01" "cd");
    EXPECT_EQ(line(0, 4), "ab  ");
    EXPECT_EQ(line(40, 2), "cd") << "byte 1 starts the second line at column 40";
    // Exactly 80 characters: one full screen, then the end.
    t.state = 0;
    print(std::string(80, 'x'));
    EXPECT_EQ(line(79, 1), "x");
    t.timer = 0;
    zindle::ZindleMessageStep();  // the next screen is empty: the message is finished
    EXPECT_EQ(t.state, 1);
    EXPECT_EQ(line(0, 2), "  ");
    t.timer = 0;
    zindle::ZindleMessageStep();
    EXPECT_EQ(t.state, 0);
    EXPECT_EQ(zs().scripts.vars[41], 255);
  }));
}

TEST(ZindleMessages, ThePrinterBufferAndTheSentenceStackAreBounded) {
  ASSERT_TRUE(runOnOneRoom([] {
    // An escape code at a string's end takes the 0 as its operand and stops there.
    const uint8_t text[] = {'a', 4, 0, 'X', 'Y', 0};
    zindle::ZindlePrint(255, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zs().text.buffer)), "a0");
    print(std::string(300, 'y'));
    EXPECT_EQ(zs().text.buffer[254], 'y');
    EXPECT_EQ(zs().text.buffer[255], 0) << "the buffer keeps its end";
    for (int i = 0; i < 7; ++i) zindle::ZindlePushSentence(10 + i, 100 + i, 0, 0);
    EXPECT_EQ(zs().sentenceTop, 5);
    EXPECT_EQ(zs().sentences[5].verb, 15) << "the seventh is refused";
  }));
}

}  // namespace

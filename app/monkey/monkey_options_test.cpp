/*
 * Checks how command-line words become MonkeyOptions: which forms of --frame-ms are taken, and how
 * --save and --mix combine in either order. The tests hand their words to Parse with options still
 * at their defaults, then compare single fields, the error text, or the mix as ToString prints it.
 */
#include "app/monkey/monkey_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace monkey {
namespace {

bool Parse(std::vector<const char*> args, MonkeyOptions* options, std::string* error) {
  // ParseMonkeyArguments gets an argv as main would, so a program name has to hold index 0 and the
  // first flag index 1.
  args.insert(args.begin(), "zem_monkey");
  bool help = false;
  return ParseMonkeyArguments(static_cast<int>(args.size()), args.data(), options, &help, error);
}

// A frame's time is one number or a range; a bad one is refused with the flag named.
TEST(MonkeyOptions, ReadsAFrameTimeOrARange) {
  // low and high are compared only where ok is true, so the refused rows hold zeros. Equal ends,
  // as in 33-33, make a valid range of one value, while 40-20 is refused for running backwards.
  const struct {
    const char* value;
    bool ok;
    uint32_t low, high;
  } cases[] = {
      {"25", true, 25, 25}, {"20-40", true, 20, 40}, {"33-33", true, 33, 33}, {"40-20", false, 0, 0},
      {"0", false, 0, 0},   {"20-101", false, 0, 0}, {"20-", false, 0, 0},    {"x", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    MonkeyOptions options;
    std::string error;
    ASSERT_EQ(Parse({"--frame-ms", c.value}, &options, &error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(options.frameMs, c.low);
      EXPECT_EQ(options.frameMsHigh, c.high);
    } else {
      EXPECT_NE(error.find("--frame-ms"), std::string::npos) << error;
    }
  }
}

// A saved game brings the rooms' mix, which --mix then changes, before or after it.
TEST(MonkeyOptions, ASavedGameBringsTheRoomsMix) {
  for (const bool mixFirst : {false, true}) {
    SCOPED_TRACE(mixFirst);
    MonkeyOptions options;
    std::string error;
    const std::vector<const char*> args = mixFirst
                                              ? std::vector<const char*>{"--mix", "look=3", "--save", "s/savegame.004"}
                                              : std::vector<const char*>{"--save", "s/savegame.004", "--mix", "look=3"};
    ASSERT_TRUE(Parse(args, &options, &error)) << error;
    EXPECT_EQ(options.save, "s/savegame.004");
    // The rooms' other values must survive --mix, and the 3 must survive a --save that comes after
    // it.
    InputMix expected = InputMix::Rooms();
    expected.look = 3;
    EXPECT_EQ(options.mix.ToString(), expected.ToString());
  }
  MonkeyOptions plain;
  std::string error;
  ASSERT_TRUE(Parse({"--seed", "9"}, &plain, &error)) << error;
  EXPECT_EQ(plain.mix.ToString(), InputMix().ToString()) << "without a saved game the menus' mix";
}

}  // namespace
}  // namespace monkey

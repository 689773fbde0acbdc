/*
 * Checks polling by planting buttons, keys and mouse positions in the host state and reading
 * InputState after pollInput, readKey or clearInput. The bodies run inside an engine job on a
 * minimal built data set, because polling reads variable 24 and the script state's counters.
 * Button state survives between polls within a body, so the order of the steps is part of what is
 * tested. The whole engine is reset before and after every test, so nothing leaks into the next.
 */
#include "classic/engine/input_polling.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/host_hooks.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

class InputPollingTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  // Runs body with the variables loaded, user input on and escape in variable 24.
  void Run(const std::function<void()>& body) {
    folder_.Write(classic_asm::BuildScriptData("script 1 room=1\n  end_script\nend\n"));
    // A fatal error in the body ends the job and comes back in exit, so the assertion below
    // reports its message.
    const EngineExit exit = runEngineJob([&] {
      openBuiltData(256);
      writeVariable(24, 27);
      scriptState().inputCounter = 1;
      body();
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
  }
  // The mask stays in force until the next call: 1 holds the left button, 2 the right, 3 both.
  static void Hold(int buttons) { vraskState().host.heldButtons = buttons; }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(InputPollingTest, AHeldButtonClicksOnceUntilReleased) {
  Run([] {
    const struct {
      int held;
      uint16_t click;
    } steps[] = {
        {1, kClickFirst}, {1, 0}, {1, 0},    // held: one click
        {0, 0},                              // released
        {1, kClickFirst},                    // pressed again
        {3, kClickSecond},                   // the second joins a held first: its own click
        {2, 0},
    };
    // The steps share one button history. At the step holding 3 the left button is already
    // reported, so just the right one is new and the both-buttons case does not apply; after the
    // release step, holding 1 clicks again.
    for (const auto& step : steps) {
      Hold(step.held);
      pollInput(false);
      EXPECT_EQ(inputState().clickEvent, step.click) << "held " << step.held;
    }
  });
}

TEST_F(InputPollingTest, AClickLatchedAndReleasedBeforeThePollIsSeenOnce) {
  Run([] {
    // Unlike heldButtons, a latched press shows up in one poll; the next finds the button released
    // and its state goes from reported to up.
    vraskState().host.latchedButtons = 2;
    pollInput(false);
    EXPECT_EQ(inputState().clickEvent, kClickSecond);
    pollInput(false);
    EXPECT_EQ(inputState().clickEvent, 0);
    EXPECT_EQ(inputState().rightButton, kButtonUp);
  });
}

TEST_F(InputPollingTest, BothButtonsTogetherGiveNoClickButTheEscapeKey) {
  Run([] {
    Hold(3);
    // Both buttons go from up to newly pressed in this one poll, so it returns the 27 that Run put
    // in variable 24.
    EXPECT_EQ(pollInput(false), 27);
    EXPECT_EQ(inputState().clickEvent, 0);
    EXPECT_EQ(inputState().leftButton, kButtonReported);
    EXPECT_EQ(inputState().rightButton, kButtonReported);
    EXPECT_EQ(pollInput(false), 0);  // still held: nothing more
    EXPECT_EQ(inputState().clickEvent, 0);
  });
}

TEST_F(InputPollingTest, TabAndEnterBecomeClicksOnlyWithUserInputOn) {
  Run([] {
    struct Case {
      int key;
      bool noKeyClicks;
      int inputCounter;
      int returned;
      uint16_t click;
    } cases[] = {
        {9, false, 1, 0, kClickSecond},
        {13, false, 1, 0, kClickFirst},
        {13, true, 1, 13, 0},
        {13, false, 0, 13, 0},
        {'a', false, 1, 'a', 0},
    };
    // No button is held, so a click can come from the key alone. Enter with the counter at 1
    // returns 0 and clicks; with the counter at 0, or with noKeyClicks, it returns 13 and does
    // not.
    for (const Case& c : cases) {
      scriptState().inputCounter = c.inputCounter;
      hostPostKey(c.key);
      EXPECT_EQ(pollInput(c.noKeyClicks), c.returned) << "key " << c.key;
      EXPECT_EQ(inputState().lastKey, c.returned);
      EXPECT_EQ(inputState().clickEvent, c.click) << "key " << c.key;
    }
  });
}

TEST_F(InputPollingTest, ReadKeyMapsTheQuitKeysAndNotesEnter) {
  Run([] {
    struct Case {
      int key;
      int read;
      bool enter;
    } cases[] = {{13, 13, true}, {301, 3, false}, {272, 3, false}, {'x', 'x', false}, {0, 0, false}};
    for (const Case& c : cases) {
      // Starts as true so that a false result shows that readKey cleared it, including when no key
      // is pending.
      inputState().enterPressed = true;
      hostPostKey(c.key);
      EXPECT_EQ(readKey(), c.read) << "key " << c.key;
      EXPECT_EQ(inputState().enterPressed, c.enter) << "key " << c.key;
    }
  });
}

TEST_F(InputPollingTest, MouseIsClampedToTheScreen) {
  Run([] {
    for (const auto& [x, y, cx, cy] : {std::tuple{-5, 250, 0, 199}, {400, -1, 319, 0}, {104, 56, 104, 56}}) {
      hostSetMousePos(x, y);
      pollInput(false);
      EXPECT_EQ(inputState().mouseX, cx);
      EXPECT_EQ(inputState().mouseY, cy);
    }
  });
}

TEST_F(InputPollingTest, ClearInputDropsTheKeyAndAHeldButtonMustBeReleased) {
  Run([] {
    Hold(1);
    hostPostKey('q');
    // Marks the left button reported before a poll has seen it, so the poll below finds it held
    // but gives no click.
    clearInput();
    EXPECT_EQ(vraskState().host.pendingKey, 0);
    EXPECT_EQ(pollInput(false), 0);
    EXPECT_EQ(inputState().clickEvent, 0);
    Hold(0);
    // This poll has to see the button up: without it the state would stay reported and the press
    // that follows would give no click.
    pollInput(false);
    Hold(1);
    pollInput(false);
    EXPECT_EQ(inputState().clickEvent, kClickFirst);
  });
}

TEST_F(InputPollingTest, InputModeIsVariableSixtySeven) {
  Run([] {
    setInputMode(1);
    EXPECT_EQ(inputState().inputMode, 1);
    EXPECT_EQ(readVariable(67), 1);
  });
}

}  // namespace
}  // namespace vrask

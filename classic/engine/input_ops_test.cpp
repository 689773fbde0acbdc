#include "classic/engine/input_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "classic/engine/built_data_loading.h"
#include "classic/engine/data_files.h"
#include "classic/engine/engine_heap.h"
#include "classic/engine/fatal_error.h"
#include "classic/engine/input_polling.h"
#include "classic/engine/main_loop.h"
#include "classic/engine/script_state.h"
#include "classic/engine/variables.h"
#include "classic/engine/verb_ops.h"
#include "classic/graphics/virtual_screens.h"
#include "tools/classic_asm/engine_test_data.h"

namespace vrask {
namespace {

// The input script records its arguments in v100..v102 and counts its runs in
// v103; while v104 is set it takes a verb click (variable 139 = the id).
const char kInputScript[] = R"(
script 2 room=1
  push l0
  set v100
  push l1
  set v101
  push l2
  set v102
  inc v103
  push v104
  jz done
  push l1
  set v139
done:
  end_script
end
)";

class InputDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override { resetWholeEngine(); }
  void TearDown() override { resetWholeEngine(); }
  void Run(const std::function<void()>& body) {
    folder_.Write(classic_asm::BuildScriptData(kInputScript));
    const EngineExit exit = runEngineJob([&] {
      openBuiltData(256);
      writeVariable(32, 2);
      scriptState().inputCounter = 1;
      VirtScreen& main = virtualScreens().screens[kMainScreen];  // rows 16..143
      main.topline = 16;
      main.height = 128;
      body();
    });
    ASSERT_FALSE(exit.fatal) << exit.message;
  }
  // A live verb with the id and key; on unless told otherwise.
  static int AddVerb(int id, int key, bool on = true) {
    const int slot = newVerbSlot(id);
    setVerbOn(slot, on);
    setVerbProperty(slot, 135, key, 0);
    return slot;
  }
  // Dispatches code with the mouse at (x, y); returns the script's (kind, id, button), or "none".
  static std::string Dispatch(int code, int x = 0, int y = 0) {
    const int runs = readVariable(103);
    inputState().mouseX = static_cast<int16_t>(x);
    inputState().mouseY = static_cast<int16_t>(y);
    setPendingInput(code);
    dispatchInput();
    if (readVariable(103) == runs) return "none";
    return std::to_string(readVariable(100)) + "," + std::to_string(readVariable(101)) + "," +
           std::to_string(readVariable(102));
  }
  classic_builder::ScopedDataFolder folder_;
};

TEST_F(InputDispatchTest, ClicksBecomeVerbOrRoomClicksByWhereTheyLand) {
  Run([] {
    const struct {
      int code;
      int y;
      const char* call;
    } cases[] = {
        {kClickFirst, 170, "1,0,1"},    // below the main screen, on no verb
        {kClickSecond, 5, "1,0,2"},     // above it
        {kClickFirst, 50, "2,0,1"},     // inside: a room click
        {kClickSecond, 143, "2,0,2"},   // its last row
        {kClickFirst, 144, "1,0,1"},    // the row after it
        {kClickFirst | kClickSecond, 50, "2,0,1"},  // the first button's bit wins
        {600, 50, "none"},              // neither key nor click
        {0x3FFF, 50, "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dispatch(c.code, 100, c.y), c.call) << "code " << c.code << " y " << c.y;
  });
}

TEST_F(InputDispatchTest, AVerbKeyIsAVerbClickNeverAKey) {
  Run([] {
    AddVerb(7, 'p');
    AddVerb(8, 'o', false);                       // off
    const int parked = AddVerb(9, 'g');
    saveVerbs(9, 9, 1);                           // parked
    EXPECT_NE(parked, 0);
    const int dimmed = AddVerb(10, 'd');
    setVerbProperty(dimmed, 134, 0, 0);
    const struct {
      int key;
      const char* call;
    } cases[] = {
        {'p', "1,7,1"},
        {'o', "4,111,1"},
        {'g', "4,103,1"},
        {'d', "4,100,1"},
        {'z', "4,122,1"},
        {315, "4,315,1"},  // a verb's key is a byte: F1 can select none
    };
    for (const auto& c : cases) EXPECT_EQ(Dispatch(c.key), c.call) << "key " << c.key;
  });
}

TEST_F(InputDispatchTest, NothingIsDispatchedWhileInputIsOffAndThePendingInputIsDropped) {
  Run([] {
    for (const int counter : {0, -1}) {
      scriptState().inputCounter = counter;
      EXPECT_EQ(Dispatch(kClickFirst, 100, 50), "none");
      scriptState().inputCounter = 1;
      dispatchInput();
      EXPECT_EQ(readVariable(103), 0);
    }
  });
}

TEST_F(InputDispatchTest, AVerbClickTheScriptTookIsRemembered) {
  Run([] {
    AddVerb(7, 'p');
    EXPECT_EQ(Dispatch('p'), "1,7,1");
    EXPECT_EQ(rememberedVerb(), -1);  // variable 139 did not change
    writeVariable(104, 1);
    EXPECT_EQ(runInputScript(kInputVerb, 7, 1), 7);
    EXPECT_EQ(rememberedVerb(), 7);
    EXPECT_EQ(pendingClickId(), -1);
    EXPECT_EQ(runInputScript(kInputVerb, 7, 1), 7);
    EXPECT_EQ(rememberedVerb(), -1);  // 139 was already 7: not a change
    writeVariable(139, 0);
    EXPECT_EQ(Dispatch(kClickFirst, 100, 50), "2,0,1");
    EXPECT_EQ(rememberedVerb(), -1);  // a room click forgets it
  });
}

TEST_F(InputDispatchTest, ScriptWithInputGetsTheFourValues) {
  Run([] {
    runScriptWithInput(2, 3, 44, 2, 9);
    EXPECT_EQ(readVariable(100), 3);
    EXPECT_EQ(readVariable(101), 44);
    EXPECT_EQ(readVariable(102), 2);
    EXPECT_EQ(inputState().args[3], 9);
    runScriptWithInput(0, 1, 1, 1, 1);  // script 0: nothing runs
    EXPECT_EQ(readVariable(103), 1);
  });
}

}  // namespace
}  // namespace vrask

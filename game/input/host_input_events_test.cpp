// The host's key and pad handling, fed through SDL's real event queue of a
// real window (under Xvfb) with the input controller over a scripted Game.
#include "game/input/host_input_events.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/input/game_input_controller.h"
#include "game/input/input_fakes_for_tests.h"
#include "game/view/window_for_tests.h"

namespace {

class HostKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ZEM_REQUIRE_WINDOW();
    host_.overlay = overlay_;
    input_.Init();
    Pump();  // whatever the window system queued
    host_.calls.clear();
  }
  void TearDown() override {
    input_.Shutdown();
    overlay_->Release();
  }

  static void PushKey(SDL_Keycode key, bool down = true, uint16_t mod = 0, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) HostDispatchInputEvent(event);
  }
  // One key-down through the queue, 200 ms after the last: the key gap never drops it.
  void Press(SDL_Keycode key, uint16_t mod = 0, bool repeat = false) {
    clock_.Advance(200);
    PushKey(key, true, mod, repeat);
    Pump();
  }
  uint32_t HeldAfterUpdate() {
    input_.BuildButtons();
    return input_.GetInputState()->GetHeld().GetBits();
  }

  ScopedTestClock clock_;
  FakeInputHost host_;
  FakeOverlay* overlay_ = new FakeOverlay();
  FakeDeviceReads reads_;
  GameInputController input_{&host_, &reads_};
};

TEST_F(HostKeysTest, EscapeSetsBackInMenusClosesTheVerbWheelAndElseGoesBackInGameplay) {
  struct Case {
    bool pausing, mainMenu, gameplay;
    std::vector<std::string> menuTasks;
    bool repeat;
    uint32_t held;
    std::vector<std::string> calls;
    bool wheel = false;                       // the verb wheel is open
    std::vector<std::string> overlayCalls{};  // what the overlay was asked
  };
  const Case cases[] = {
      {true, false, true, {}, false, 1u << 5, {}},
      {false, true, false, {}, false, 1u << 5, {}},
      {false, false, true, {"Credits Menu"}, false, 1u << 5, {}},
      {false, false, true, {"Controls Menu"}, false, 1u << 5, {}},
      {false, false, true, {"Message Box"}, false, 1u << 5, {}},  // a box over the game: back, no pause menu
      {false, false, false, {"Message Box"}, false, 1u << 5, {}},  // the fatal box of the start
      {false, false, true, {}, false, 0, {"back 0"}},
      {false, false, false, {}, false, 0, {}},
      {false, false, true, {}, true, 0, {}},  // a repeated Escape does nothing
      {true, false, true, {}, true, 0, {}},
      // Over the verb wheel Escape is its cancel: the wheel closes, no pause menu.
      {false, false, true, {}, false, 0, {}, true, {"wheel close deferred"}},
      {false, false, true, {"Message Box"}, false, 1u << 5, {}, true, {}},
  };
  for (const Case& c : cases) {
    host_.calls.clear();
    overlay_->calls.clear();
    host_.pausingMenuOpen = c.pausing;
    host_.mainMenuOpen = c.mainMenu;
    host_.gameplayActive = c.gameplay;
    host_.menuTasks = c.menuTasks;
    overlay_->wheelOpen = c.wheel;
    Press(SDLK_ESCAPE, 0, c.repeat);
    EXPECT_EQ(HeldAfterUpdate(), c.held);
    EXPECT_EQ(host_.calls, c.calls);
    EXPECT_EQ(overlay_->calls, c.overlayCalls);
  }
}

// Space answers a message box as Return does, in the game and before it.
TEST_F(HostKeysTest, SpaceAcceptsAMessageBox) {
  for (bool gameplay : {true, false}) {
    host_.calls.clear();
    host_.gameplayActive = gameplay;
    host_.menuTasks = {"Message Box"};
    Press(SDLK_SPACE);
    EXPECT_EQ(HeldAfterUpdate(), 1u << 4) << gameplay;
    EXPECT_TRUE(host_.calls.empty()) << gameplay;
    clock_.Advance(1000);
  }
}

TEST_F(HostKeysTest, AltReturnTogglesFullscreenWithoutAccept) {
  Press(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(HeldAfterUpdate(), 0u);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"fullscreen"}));
  Press(SDLK_RETURN, KMOD_RALT);
  EXPECT_EQ(host_.calls.size(), 2u);
  Press(SDLK_RETURN);
  EXPECT_EQ(HeldAfterUpdate(), 1u << 4);
  EXPECT_EQ(host_.calls.size(), 2u);
}

TEST_F(HostKeysTest, KeyDownsCloserThanATenthOfASecondAreDropped) {
  struct Case {
    uint32_t gapMs;
    size_t posted;
  };
  for (const Case& c : {Case{50, 1}, Case{99, 1}, Case{100, 2}, Case{150, 2}}) {
    host_.keys.clear();
    clock_.Advance(1000);
    PushKey('w');
    PushKey('w', false);  // key-ups never count
    Pump();
    clock_.Advance(c.gapMs);
    PushKey('s');  // whichever key it is
    Pump();
    EXPECT_EQ(host_.keys.size(), c.posted) << c.gapMs << " ms";
  }
}

// The key gap is one program run's: the next run's first key passes, on a
// clock behind the last run's too (each window test runs on its own clock;
// after another test every key of the title was dropped).
TEST_F(HostKeysTest, TheNextRunsFirstKeyPassesWhateverClockItRunsOn) {
  clock_.Advance(5000000);
  Press('w');
  input_.Shutdown();
  ScopedTestClock::Now() = 1000;
  input_.Init();
  host_.keys.clear();
  PushKey('s');
  Pump();
  EXPECT_EQ(host_.keys.size(), 1u) << "dropped as too close to the last run's key";
}

// As people press Alt+Return: the Alt key goes down first, Return 10 ms later.
// The modifier's own key-down neither starts the gap nor is dropped by it;
// two ordinary keys 10 ms apart keep the rule.
TEST_F(HostKeysTest, AModifierKeyDownLeavesTheGapToTheKeyPressedWithIt) {
  const SDL_Keycode modifiers[] = {SDLK_LALT, SDLK_RALT, SDLK_LSHIFT, SDLK_RSHIFT,
                                   SDLK_LCTRL, SDLK_RCTRL, SDLK_LGUI, SDLK_RGUI};
  for (const SDL_Keycode modifier : modifiers) {
    SCOPED_TRACE(SDL_GetKeyName(modifier));
    host_.calls.clear();
    clock_.Advance(1000);
    PushKey(modifier, true, modifier == SDLK_LALT || modifier == SDLK_RALT ? KMOD_LALT : KMOD_NONE);
    Pump();
    clock_.Advance(10);
    PushKey(SDLK_RETURN, true, KMOD_LALT);
    Pump();
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"fullscreen"}));
  }

  // A modifier right after a key does not wait out the gap either, and the key
  // after it is still measured from the first key.
  host_.keys.clear();
  clock_.Advance(1000);
  PushKey('w');
  Pump();
  clock_.Advance(10);
  PushKey(SDLK_LSHIFT, true, KMOD_LSHIFT);
  Pump();
  clock_.Advance(10);
  PushKey('s');
  Pump();
  EXPECT_EQ(host_.keys.size(), 1u) << "'s' 20 ms after 'w' is dropped";

  // Two letters 10 ms apart: the second is dropped.
  host_.keys.clear();
  clock_.Advance(1000);
  PushKey('w');
  Pump();
  clock_.Advance(10);
  PushKey('s');
  Pump();
  EXPECT_EQ(host_.keys.size(), 1u);
}

TEST_F(HostKeysTest, HoldingAnArrowGivesOneFramePerPassingKeyDown) {
  clock_.Advance(1000);
  PushKey(SDLK_UP);
  Pump();
  EXPECT_EQ(HeldAfterUpdate(), 1u << 0);
  EXPECT_EQ(HeldAfterUpdate(), 0u);
  for (int i = 0; i < 4; ++i) {  // system repeats 30 ms apart
    clock_.Advance(30);
    PushKey(SDLK_UP, true, 0, true);
    Pump();
  }
  EXPECT_EQ(HeldAfterUpdate(), 1u << 0) << "the repeat 120 ms after the first press passes";
}

TEST_F(HostKeysTest, MenuKeysAndTheGameKeys) {
  struct Case {
    SDL_Keycode key;
    bool menu;
    uint32_t held;
    std::vector<std::string> calls;
    std::vector<int32_t> keys;
  };
  const Case cases[] = {
      {SDLK_BACKSPACE, false, 1u << 5, {"skip"}, {}},
      {SDLK_DELETE, true, 1u << 5, {}, {}},
      {SDLK_SPACE, false, 0, {"back 0"}, {}},
      {SDLK_PAGEUP, true, 1u << 14, {"art remastered"}, {}},
      {SDLK_PAGEDOWN, false, 0, {"art classic"}, {}},
      {SDLK_PAGEDOWN, true, 1u << 15, {"art classic"}, {}},
      {SDLK_RIGHT, false, 1u << 1, {}, {}},
      {SDLK_DOWN, false, 1u << 2, {}, {}},
      {SDLK_LEFT, false, 1u << 3, {}, {}},
      {SDLK_F1, false, 0, {"art classic"}, {}},
      {SDLK_TAB, false, 0, {}, {SDLK_TAB}},
      {'.', false, 0, {}, {'.'}},
      {'=', false, 0, {}, {'='}},
      {'9', false, 0, {}, {'9'}},
      {'y', false, 0, {}, {'y'}},
      {'2', false, 0, {}, {'2'}},
      {'b', false, 0, {}, {}},
      {'h', false, 0, {}, {}},
      {SDLK_F2, false, 0, {}, {}},
  };
  for (const Case& c : cases) {
    host_.calls.clear();
    host_.keys.clear();
    host_.pausingMenuOpen = c.menu;
    Press(c.key);
    EXPECT_EQ(HeldAfterUpdate(), c.held) << SDL_GetKeyName(c.key);
    EXPECT_EQ(host_.calls, c.calls) << SDL_GetKeyName(c.key);
    EXPECT_EQ(host_.keys, c.keys) << SDL_GetKeyName(c.key);
    clock_.Advance(1000);  // past the selection-key throttle
  }
}

TEST_F(HostKeysTest, DigitsBeyondTheDialogueChoicesAreNotCharacterKeys) {
  host_.facts.dialogChoiceCount = 2;
  for (SDL_Keycode key : {'1', '2', '3'}) {
    clock_.Advance(1000);
    Press(key);
  }
  EXPECT_EQ(host_.keys, (std::vector<int32_t>{'1', '2'}));
}

TEST_F(HostKeysTest, CommentaryAndInventoryKeysIgnoreRepeats) {
  Press('a');
  EXPECT_EQ(HeldAfterUpdate(), 1u << 10);
  Press('a', 0, true);
  EXPECT_EQ(HeldAfterUpdate(), 0u);
  Press('i');
  overlay_->inventoryOpen = true;
  Press('i');
  Press('i', 0, true);
  host_.pausingMenuOpen = true;
  Press('i');
  EXPECT_EQ(overlay_->calls, (std::vector<std::string>{"inventory open deferred", "inventory close deferred"}));
}

TEST_F(HostKeysTest, TheEarlierGameTakesItsOwnKeys) {
  host_.zindle = true;
  const SDL_Keycode passed[] = {SDLK_TAB, '+', '-', '.', 'a', 'g', 'i', 'l', 'n', 'o', 'q', 'z'};
  const SDL_Keycode ignored[] = {'h', 'm', 'p', '1', '='};
  for (SDL_Keycode key : passed) Press(key);
  for (SDL_Keycode key : ignored) Press(key);
  Press(SDLK_F1);
  Press(SDLK_F4);
  std::vector<int32_t> expected(std::begin(passed), std::end(passed));
  expected.push_back(315);
  expected.push_back(318);
  EXPECT_EQ(host_.keys, expected);
  EXPECT_TRUE(host_.calls.empty()) << "F1 is the earlier game's, not the art mode";
}

TEST_F(HostKeysTest, PadsPluggedInAndOutArriveThroughTheQueue) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
  ASSERT_EQ(device, 0);
  Pump();  // the controller-device-added event opens it
  PadState* pad = input_.GetPads().GetPad(0);
  EXPECT_TRUE(pad->IsOpen());
  SDL_JoystickDetachVirtual(device);
  Pump();  // removed, by its instance id
  EXPECT_FALSE(pad->IsOpen());
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
}

}  // namespace

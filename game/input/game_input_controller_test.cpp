#include "game/input/game_input_controller.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/input/input_fakes_for_tests.h"
#include "game/input/pad_action_table.h"

namespace {

// Pad value indices used below.
enum : int {
  kA = 0, kB = 1, kX = 2, kY = 3, kBack = 4, kStart = 5, kLeft = 8, kRight = 9, kUp = 10, kDown = 11,
  kLeftX = 13, kLeftY = 14, kRightX = 20, kRightY = 21, kLeftTrigger = 27, kRightTrigger = 29,
};

// The pad's raw values for a frame: the listed buttons down, sticks as given.
struct Raw {
  std::vector<int> buttons;
  int16_t leftX = 0, leftY = 0, rightX = 0, rightY = 0;
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.overlay = overlay_;
    input_.Init();
  }
  void TearDown() override {
    input_.Shutdown();
    overlay_->Release();
  }

  void SetPad(const Raw& raw) {
    int16_t values[PadState::kValueCount] = {};
    for (int b : raw.buttons) values[b] = 32767;
    values[kLeftX] = raw.leftX, values[kLeftY] = raw.leftY;
    values[kRightX] = raw.rightX, values[kRightY] = raw.rightY;
    input_.GetPads().GetPad(0)->Apply(values);
  }
  // One frame: the pad as given, then the controller's update and the overlay's.
  void Frame(const Raw& raw = Raw()) {
    SetPad(raw);
    clock_.Advance(16);
    input_.BuildButtons();
    input_.ApplyToOverlay();
  }
  uint32_t Pressed() const { return input_.GetInputState()->GetPressed().GetBits(); }
  uint32_t Held() const { return input_.GetInputState()->GetHeld().GetBits(); }
  // A new `Overlay` in the host's place, with no button held and no pointer
  // event queued, for one case of a table.
  template <typename Overlay>
  Overlay* FreshOverlay() {
    auto* overlay = new Overlay();
    host_.overlay = overlay;
    input_.GetInputState()->ClearPointerQueues();
    input_.ApplyPointerButtons(false, false, false);
    return overlay;
  }
  // The case's overlay goes; the host has its own one back.
  void PutBackOverlay(FakeOverlay* overlay) {
    host_.overlay = overlay_;
    overlay->Release();
  }

  ScopedTestClock clock_;
  FakeInputHost host_;
  FakeOverlay* overlay_ = new FakeOverlay();
  FakeDeviceReads reads_;
  GameInputController input_{&host_, &reads_};
};

TEST_F(ControllerTest, OnlyTheFirstMatchingRowApplies) {
  struct Case {
    uint32_t mode;
    Raw first, second;  // two frames
    uint32_t actions[2];
  };
  const Case cases[] = {
      {4 | 32, {{kA}}, {}, {0x3000, 0}},                           // wheel before item
      {1 | 32, {{kB}}, {}, {0x10, 0}},                             // cancel with an item, not skip
      {1, {{kB}}, {{kB}}, {kActionSkipPressed, kActionSkipHeld}},  // B pressed, then held
      {16 | 8, {{kA}}, {}, {kActionClassicDot, 0}},                // blocked before the verb bar
      {8, {{kA}}, {}, {0x1, 0}},
      {2, {{kY}}, {}, {0x10000, 0}},
      {1, {{kY}}, {}, {0x4000, 0}},
      {1, {{kUp}}, {{kUp}}, {kActionRevealHotspots, kActionRevealHotspots}},
      {1, {{}, 0, 0, 9000}, {}, {kActionSnapToHotspot, 0}},        // any right stick value
      {4, {{kLeft}}, {{kLeft}}, {0x80, 0x80}},
      {4, {{kUp}}, {{kUp}}, {0x20, 0}},
      {2, {{kStart}}, {}, {kActionPause, 0}},
      {64, {{kA}}, {}, {0, 0}},                                    // no interaction bits: nothing
  };
  for (const Case& c : cases) {
    overlay_->controlMode = c.mode;
    SetPad(Raw());
    input_.BuildButtons();  // a clean previous poll
    SetPad(c.first);
    input_.BuildButtons();
    EXPECT_EQ(input_.GetActionWord(), c.actions[0]) << "mode " << c.mode;
    SetPad(c.second);
    input_.BuildButtons();
    EXPECT_EQ(input_.GetActionWord(), c.actions[1]) << "mode " << c.mode << ", second frame";
  }
}

TEST_F(ControllerTest, APadMatchEntersPadModeAndTheModesExcludeEachOther) {
  host_.fiberWaiting = true;  // so BACK changes no art mode
  overlay_->controlMode = 1;
  input_.OnMouseMove(10, 20);
  Frame();
  EXPECT_EQ(input_.GetInputMode() & 0x62, GameInputController::kMouseMode);
  Frame({{kBack}});
  EXPECT_EQ(input_.GetInputMode() & 0x62, GameInputController::kPadMode);
  EXPECT_TRUE(input_.GetControlsModeBit());
  input_.OnMouseMove(30, 40);
  Frame();
  EXPECT_EQ(input_.GetInputMode() & 0x62, GameInputController::kMouseMode);
  // Entering mouse mode puts the system pointer on the overlay's cursor.
  EXPECT_EQ(host_.calls.back(), "pointer 30,40");
}

TEST_F(ControllerTest, AAndBTogetherSetNeitherAcceptNorBack) {
  struct Case {
    std::vector<int> buttons;
    uint32_t bits;  // of 4, 5 and 6
  };
  const Case cases[] = {
      {{kA}, 1u << 4},      {{kB}, 1u << 5},       {{kA, kB}, 0},
      {{kBack}, 1u << 5},   {{kA, kBack}, 1u << 4}, {{kY}, 1u << 6},
  };
  overlay_->controlMode = 64;
  for (const Case& c : cases) {
    SetPad(Raw());
    input_.BuildButtons();
    SetPad({c.buttons});
    input_.BuildButtons();
    EXPECT_EQ(Pressed() & 0x70, c.bits) << c.buttons.size();
  }
}

TEST_F(ControllerTest, DirectionsSticksAndDiagonals) {
  struct Case {
    Raw raw;
    uint32_t held;  // the InputState's held set
  };
  const Case cases[] = {
      {{{kUp}}, (1u << 0) | (1u << 16)},
      {{{kUp, kRight}}, (1u << 0) | (1u << 1) | (1u << 18)},
      {{{kUp, kLeft}}, (1u << 0) | (1u << 3) | (1u << 17)},
      {{{kDown}}, (1u << 2) | (1u << 21)},
      {{{kDown, kLeft}}, (1u << 2) | (1u << 3) | (1u << 22)},
      {{{kDown, kRight}}, (1u << 2) | (1u << 1) | (1u << 23)},
      {{{kLeft}}, (1u << 3) | (1u << 19)},
      {{{kRight}}, (1u << 1) | (1u << 20)},
      {{{}, -32767, 0}, (1u << 3) | (1u << 31)},
      {{{}, 0, -32767}, (1u << 0) | (1u << 28)},
      {{{}, 0, 0, 32767, 32767}, (1u << 1) | (1u << 2) | (1u << 25) | (1u << 26)},
      {{{kStart, 26, 28}}, (1u << 8) | (1u << 12) | (1u << 13)},
  };
  overlay_->controlMode = 64;
  for (const Case& c : cases) {
    SetPad(Raw());
    input_.BuildButtons();
    SetPad(c.raw);
    input_.BuildButtons();
    EXPECT_EQ(Held(), c.held) << std::hex << c.held;
  }
}

TEST_F(ControllerTest, TriggersPressOnceAndTheButtonWordIsClearedEachUpdate) {
  overlay_->controlMode = 64;
  const Raw triggers{{kRightTrigger, kLeftTrigger}};
  SetPad(triggers);
  input_.BuildButtons();
  EXPECT_EQ(Held() & 0xC000, 0xC000u);
  SetPad(triggers);  // still held: the triggers do not set their bits again
  input_.BuildButtons();
  EXPECT_EQ(Held() & 0xC000, 0u);
  input_.SetButton(14);  // as Page Up does
  SetPad(Raw());         // the triggers go up in the same frame: cleared
  input_.BuildButtons();
  EXPECT_EQ(Held() & 0xC000, 0u);
  input_.SetButton(14);
  SetPad(Raw());
  input_.BuildButtons();
  EXPECT_EQ(Held(), 1u << 14);
  SetPad(Raw());
  input_.BuildButtons();
  EXPECT_EQ(Held(), 0u) << "keyboard bits last one update";
}

TEST_F(ControllerTest, ActionsReachTheOverlayAndTheShell) {
  overlay_->controlMode = 1;
  Frame();
  Frame({{kStart}});
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"back 1"}));
  EXPECT_EQ(overlay_->requests, kActionPause) << "the whole word is posted";
  host_.calls.clear();
  Frame();
  Frame({{kBack}});
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"art classic"}));
  host_.classicShown = true;
  host_.calls.clear();
  Frame();
  Frame({{kBack}});
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"art remastered"}));
  // d-pad down: the commentary key, which the next update presses.
  Frame();
  Frame({{kDown}});
  Frame();
  EXPECT_NE(Pressed() & (1u << 10), 0u);
  host_.commentaryPlaying = true;
  Frame({{kDown}});
  Frame();
  EXPECT_NE(Pressed() & (1u << 11), 0u);
}

TEST_F(ControllerTest, SticksMoveTheCursorOrSnapIt) {
  overlay_->controlMode = 1;
  Frame({{}, 16384, -16384});  // x = -y exactly: the sum is 0, nothing moves
  EXPECT_TRUE(overlay_->calls.empty());
  Frame({{}, 32767, 0});
  ASSERT_EQ(overlay_->calls.size(), 1u);
  EXPECT_EQ(overlay_->calls[0], "stick 1.000 0.000");
  overlay_->calls.clear();
  Frame({{}, 0, 0, 32767, 0});  // the right stick snaps in free-cursor mode
  EXPECT_EQ(overlay_->calls, (std::vector<std::string>{"snap 1.000 0.000"}));
  overlay_->calls.clear();
  overlay_->controlMode = 8;  // in the verb bar both sticks move the cursor
  Frame({{}, 0, 32767, -32767, 0});
  EXPECT_EQ(overlay_->calls, (std::vector<std::string>{"stick 0.000 1.000", "stick -1.00 0.000"}));
  EXPECT_EQ(input_.GetInputMode() & 0x62, GameInputController::kPadMode);
}

TEST_F(ControllerTest, SkipFollowsTheBButton) {
  overlay_->controlMode = 1;
  host_.facts.cutscene = true;
  Frame();
  Frame({{kB}});
  EXPECT_TRUE(host_.skipHeld);
  Frame({{kB}});  // held, not ready yet
  EXPECT_TRUE(host_.calls.empty());
  host_.skipReady = true;
  Frame({{kB}});
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"skip"}));
  Frame();
  EXPECT_FALSE(host_.skipHeld);
  // In the rooms where the secondary action replaces skipping.
  host_.facts.altActionRoom = true;
  Frame({{kB}});
  EXPECT_NE(overlay_->requests & 2, 0u);
  EXPECT_FALSE(host_.skipHeld);
  // The earlier game skips on the press.
  host_.calls.clear();
  host_.zindle = true;
  Frame();
  Frame({{kB}});
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"skip"}));
}

struct ButtonCase {
  uint32_t mode;
  bool item, cancel, alt;
  int32_t hovered;
  int32_t buttons;  // bit 0 left, 1 middle, 2 right
  uint32_t request;
};

TEST_F(ControllerTest, MouseButtonsBecomeRequestsByInteractionState) {
  const ButtonCase cases[] = {
      {1, true, false, false, 0, 1, 4},       {1, true, true, false, 0, 4, 0x10},
      {1, true, false, false, 0, 4, 0x800},   {1, true, false, false, 0, 2, 0x4000},
      {1, false, false, false, 0, 1, 1},      {1, false, false, false, 0, 4, 2},
      {1, false, false, false, 9, 4, 0x800},  {1, false, false, true, 9, 4, 2},
      {1, false, false, false, 0, 2, 0x4000}, {2, false, false, false, 0, 1, 0x8000},
      {2, false, true, false, 0, 4, 0x10},    {2, false, false, false, 0, 4, 0x800},
      {2, false, false, false, 0, 2, 0x10000}, {4, false, false, false, 0, 1, 0x3000},
      {4, false, false, false, 0, 4, 0x3000}, {4, false, false, false, 0, 2, 0},
      {8, false, false, false, 0, 1, 1},      {8, false, false, false, 0, 4, 2},
      {16, false, false, false, 0, 1, 0},
  };
  for (const ButtonCase& c : cases) {
    overlay_->controlMode = c.mode;
    overlay_->cursorItem = c.item;
    overlay_->cancelShown = c.cancel;
    overlay_->hovered = c.hovered;
    host_.facts.altActionRoom = c.alt;
    overlay_->requests = 0;
    input_.ApplyPointerButtons(false, false, false);
    const bool changed = input_.ApplyPointerButtons((c.buttons & 1) != 0, (c.buttons & 4) != 0, (c.buttons & 2) != 0);
    EXPECT_EQ(overlay_->requests, c.request) << "mode " << c.mode << " buttons " << c.buttons;
    EXPECT_EQ(changed, c.request != 0);
    // Held on: no new press, no new request.
    overlay_->requests = 0;
    input_.ApplyPointerButtons((c.buttons & 1) != 0, (c.buttons & 4) != 0, (c.buttons & 2) != 0);
    EXPECT_EQ(overlay_->requests, 0u);
  }
}

// A click that opens a menu is released over the menu: the frames without
// the overlay take the release with them. The button is then up, as the
// mouse last reported it, and the next click is a click; a button still held
// when the overlay comes back stays held.
TEST_F(ControllerTest, AReleaseTheOverlayNeverSawDoesNotSwallowTheNextClick) {
  overlay_->controlMode = 8;  // the verb bar, as the earlier game plays
  const auto framesWithoutTheOverlay = [&] {
    for (int i = 0; i < 4; ++i) {
      clock_.Advance(16);
      input_.BuildButtons();
    }
  };
  input_.OnMouseButton(1, 10.0f, 10.0f);
  input_.OnMouseButton(0, 10.0f, 10.0f);
  Frame();
  EXPECT_EQ(overlay_->requests, 1u);
  framesWithoutTheOverlay();
  Frame();
  overlay_->requests = 0;
  input_.OnMouseButton(1, 10.0f, 10.0f);
  input_.OnMouseButton(0, 10.0f, 10.0f);
  Frame();
  EXPECT_EQ(overlay_->requests, 1u) << "the click after the menu was swallowed";

  framesWithoutTheOverlay();
  input_.OnMouseButton(1, 10.0f, 10.0f);  // pressed while a menu is up, and held
  framesWithoutTheOverlay();
  overlay_->requests = 0;
  Frame();
  Frame();
  EXPECT_EQ(overlay_->requests, 0u) << "a press the overlay never saw became a click";
}

// Moves and presses that come between two frames act in the order they came:
// a press acts where the pointer was when it went down, and the moves after
// it bring the cursor on in the next frame.
class CursorAtRequest : public FakeOverlay {
 public:
  void PostRequest(uint32_t bits) override {
    FakeOverlay::PostRequest(bits);
    at = std::to_string(static_cast<int>(cursorX)) + "," + std::to_string(static_cast<int>(cursorY));
  }
  std::string at;
};

TEST_F(ControllerTest, MovesAndAPressBetweenTwoFramesActInTheOrderTheyCame) {
  struct Event {
    int buttons;  // -1: a move
    float x, y;
  };
  struct Case {
    const char* name;
    std::vector<Event> events;
    const char* pressedAt;
    const char* restsAt;
    uint32_t request = 1;  // free cursor, nothing under it: left 1, right 2
  };
  const Case cases[] = {
      {"a move, then a press there", {{-1, 50, 50}, {1, 50, 50}, {0, 50, 50}}, "50,50", "50,50"},
      {"a move, then a press elsewhere", {{-1, 20, 20}, {1, 60, 60}, {0, 60, 60}}, "60,60", "60,60"},
      {"a move, then a right press elsewhere", {{-1, 20, 20}, {4, 60, 60}, {0, 60, 60}}, "60,60", "60,60", 2},
      {"a long move, then a press at its end",
       {{-1, 20, 20}, {-1, 40, 40}, {-1, 60, 60}, {1, 60, 60}, {0, 60, 60}},
       "60,60",
       "60,60"},
      {"a press, then a move away", {{1, 30, 30}, {0, 30, 30}, {-1, 80, 80}}, "30,30", "80,80"},
      {"moves about a press",
       {{-1, 20, 20}, {-1, 40, 40}, {1, 60, 60}, {0, 60, 60}, {-1, 70, 70}, {-1, 90, 90}},
       "60,60",
       "90,90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* overlay = FreshOverlay<CursorAtRequest>();
    for (const Event& e : c.events) {
      if (e.buttons < 0) {
        input_.OnMouseMove(e.x, e.y);
      } else {
        input_.OnMouseButton(e.buttons, e.x, e.y);
      }
    }
    for (int frame = 0; frame < 4; ++frame) Frame();
    EXPECT_EQ(overlay->requests, c.request);
    EXPECT_EQ(overlay->at, c.pressedAt);
    EXPECT_EQ(std::to_string(static_cast<int>(overlay->cursorX)) + "," +
                  std::to_string(static_cast<int>(overlay->cursorY)),
              c.restsAt);
    PutBackOverlay(overlay);
  }
}

// The pad moves the overlay's cursor and leaves the hidden system pointer
// where the mouse last put it. A press with no mouse move since then acts
// where the cursor is, and the system pointer is put there; a press after a
// move acts where it happens. Within a menu the pointer shows, and a press
// there keeps its own place.
TEST_F(ControllerTest, AfterThePadAPressWithoutAMouseMoveActsWhereTheCursorIs) {
  auto* overlay = new CursorAtRequest();
  host_.overlay = overlay;
  const auto cursor = [&] {
    return std::to_string(static_cast<int>(overlay->cursorX)) + "," + std::to_string(static_cast<int>(overlay->cursorY));
  };
  // The pad takes over (left stick) and has moved the cursor from where the mouse left it.
  const auto padMovesTheCursorTo = [&](float x, float y) {
    Frame({{}, 32767, 0});
    Frame();
    ASSERT_NE(input_.GetInputMode() & GameInputController::kPadMode, 0u);
    overlay->cursorX = x, overlay->cursorY = y;
  };
  const auto click = [&](float x, float y) {
    overlay->requests = 0;
    overlay->at.clear();
    input_.OnMouseButton(1, x, y);
    input_.OnMouseButton(0, x, y);
    for (int frame = 0; frame < 4; ++frame) Frame();
  };
  input_.OnMouseMove(50, 50);
  Frame();
  ASSERT_EQ(cursor(), "50,50");
  padMovesTheCursorTo(200, 150);
  host_.calls.clear();
  click(50, 50);
  EXPECT_EQ(overlay->requests, 1u);
  EXPECT_EQ(overlay->at, "200,150") << "the press acted at the mouse's old place";
  EXPECT_EQ(cursor(), "200,150");
  EXPECT_NE(input_.GetInputMode() & GameInputController::kMouseMode, 0u);
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"pointer 200,150"})) << "the system pointer stays behind";
  // From there the mouse is the mouse again: a press acts where it happens.
  click(70, 80);
  EXPECT_EQ(overlay->at, "70,80");

  // A move after the pad, then a press elsewhere, between two frames.
  padMovesTheCursorTo(300, 250);
  input_.OnMouseMove(60, 60);
  click(90, 90);
  EXPECT_EQ(overlay->at, "90,90");

  // After the pad a pausing menu opens: the press on it keeps its place.
  padMovesTheCursorTo(300, 250);
  host_.pausingMenuOpen = true;
  input_.OnMouseButton(1, 40, 30);
  EXPECT_EQ(input_.GetInputState()->PeekPointerEvent()->x, 40.0f);
  host_.pausingMenuOpen = false;
  input_.OnMouseButton(0, 40, 30);
  for (int frame = 0; frame < 4; ++frame) Frame();

  host_.overlay = overlay_;
  overlay->Release();
}

// A right press in the room asks what the engine found under the cursor: a
// thing opens the wheel, a bare spot is the engine's click. The engine looks
// under the cursor a pass after it moved, so a press that came with a move
// waits until it has looked where the press went down (the moves after the
// press wait with it, the cursor stays); an engine that runs no pass answers
// after a quarter of a second with what it last found.
class EngineHover : public FakeOverlay {
 public:
  bool IsHoverCurrent() override { return seenX == cursorX && seenY == cursorY; }
  void Pass() {  // one thing lies right of x 200
    seenX = cursorX, seenY = cursorY;
    hovered = seenX > 200.0f ? 7 : 0;
  }
  void PostRequest(uint32_t bits) override {
    FakeOverlay::PostRequest(bits);
    at = std::to_string(static_cast<int>(cursorX)) + "," + std::to_string(static_cast<int>(cursorY));
  }
  float seenX = 0.0f, seenY = 0.0f;
  std::string at;
};

TEST_F(ControllerTest, ARightPressThatCameWithAMoveActsOnWhatTheEngineFindsWhereItWentDown) {
  struct Event {
    int buttons;  // -1: a move
    float x;
  };
  struct Case {
    const char* name;
    float from;  // the cursor's x before, the engine's hover found there
    std::vector<Event> events;
    bool passes;  // the engine runs a pass every frame
    uint32_t request;
    const char* pressedAt;
    const char* restsAt;
  };
  const Case cases[] = {
      {"onto a thing: the wheel", 100, {{-1, 150}, {4, 300}, {0, 300}}, true, 0x800, "300,100", "300,100"},
      {"off a thing: the engine's click", 300, {{-1, 250}, {4, 100}, {0, 100}}, true, 2, "100,100", "100,100"},
      {"a move after the press waits", 100, {{4, 300}, {0, 300}, {-1, 50}}, true, 0x800, "300,100", "50,100"},
      {"no pass: what the engine last found", 100, {{4, 300}, {0, 300}}, false, 2, "300,100", "300,100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* overlay = FreshOverlay<EngineHover>();
    overlay->cursorX = c.from;
    overlay->Pass();
    for (const Event& e : c.events) {
      if (e.buttons < 0) {
        input_.OnMouseMove(e.x, 100);
      } else {
        input_.OnMouseButton(e.buttons, e.x, 100);
      }
    }
    Frame();
    EXPECT_EQ(overlay->requests, 0u) << "acted before the engine looked";
    int frames = 1;
    for (; frames < 30 && overlay->requests == 0; ++frames) {
      if (c.passes) overlay->Pass();
      Frame();
    }
    EXPECT_EQ(overlay->requests, c.request);
    EXPECT_EQ(overlay->at, c.pressedAt);
    if (!c.passes) {
      EXPECT_NEAR((frames - 1) * host_.frameSeconds, 0.25f, 0.02f) << "waited " << frames - 1 << " frames";
    }
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_EQ(std::to_string(static_cast<int>(overlay->cursorX)) + "," +
                  std::to_string(static_cast<int>(overlay->cursorY)),
              c.restsAt);
    PutBackOverlay(overlay);
  }
}

// While a right press waits for the engine's look, what comes after it plays
// out in the order it came. A script of steps, each a letter and an x:
// "m" a move there, "r" and "l" a right or left press and release there,
// "f" a frame in which the engine runs no pass, "p" a pass then a frame.
// The overlay logs each request with where the cursor was.
class RequestLog : public EngineHover {
 public:
  void PostRequest(uint32_t bits) override {
    EngineHover::PostRequest(bits);
    char entry[32];
    std::snprintf(entry, sizeof(entry), "%x@%s", bits, at.c_str());
    log.push_back(entry);
  }
  std::string Cursor() const {
    return std::to_string(static_cast<int>(cursorX)) + "," + std::to_string(static_cast<int>(cursorY));
  }
  std::vector<std::string> log;
};

struct Step {
  char what;
  float x = 0.0f;
};

TEST_F(ControllerTest, WhileARightPressWaitsTheCursorStaysWhereItWentDown) {
  struct Case {
    const char* name;
    float from;  // the cursor's x, the engine's hover found there
    std::vector<Step> steps;
    std::vector<std::string> log;
    const char* restsAt;
  };
  const Case cases[] = {
      {"onto a thing, then a move away while the engine is busy",
       100,
       {{'r', 300}, {'f'}, {'m', 50}, {'f'}, {'f'}, {'p'}, {'f'}, {'f'}},
       {"800@300,100"},
       "50,100"},
      {"off a thing, then a move onto it while the engine is busy",
       300,
       {{'r', 100}, {'f'}, {'m', 250}, {'f'}, {'f'}, {'p'}, {'f'}, {'f'}},
       {"2@100,100"},
       "250,100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* overlay = FreshOverlay<RequestLog>();
    overlay->cursorX = c.from;
    overlay->Pass();
    std::string pressedAt;  // where the press went down, the cursor's place until it acts
    for (const Step& s : c.steps) {
      if (s.what == 'm') {
        input_.OnMouseMove(s.x, 100);
      } else if (s.what == 'r') {
        input_.OnMouseButton(4, s.x, 100);
        input_.OnMouseButton(0, s.x, 100);
        pressedAt = std::to_string(static_cast<int>(s.x)) + ",100";
      } else {
        if (s.what == 'p') overlay->Pass();
        Frame();
        if (overlay->log.empty()) {
          EXPECT_EQ(overlay->Cursor(), pressedAt) << "the cursor moved while the press waited";
        }
      }
    }
    EXPECT_EQ(overlay->log, c.log);
    EXPECT_EQ(overlay->Cursor(), c.restsAt);
    PutBackOverlay(overlay);
  }
}

// Another press while a right press waits for a busy engine: the waiting one
// acts first, where it went down and on what the engine last found; then the
// new one acts where it went down (a right one waits for the engine's look).
TEST_F(ControllerTest, AnotherPressMakesTheWaitingRightPressActFirst) {
  struct Case {
    const char* name;
    float from;
    std::vector<Step> steps;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"a left press", 100, {{'r', 300}, {'f'}, {'f'}, {'l', 50}, {'f'}, {'f'}, {'f'}, {'f'}}, {"2@300,100", "1@50,100"}},
      {"another right press, which then waits its turn",
       100,
       {{'r', 300}, {'f'}, {'f'}, {'r', 50}, {'f'}, {'f'}, {'f'}, {'f'}, {'p'}, {'f'}},
       {"2@300,100", "2@50,100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* overlay = FreshOverlay<RequestLog>();
    overlay->cursorX = c.from;
    overlay->Pass();
    for (const Step& s : c.steps) {
      if (s.what == 'r' || s.what == 'l') {
        const int button = s.what == 'r' ? 4 : 1;
        input_.OnMouseButton(button, s.x, 100);
        input_.OnMouseButton(0, s.x, 100);
      } else {
        if (s.what == 'p') overlay->Pass();
        Frame();
      }
    }
    EXPECT_EQ(overlay->log, c.log);
    PutBackOverlay(overlay);
  }
}

TEST_F(ControllerTest, MouseEventsAreClampedOnlyInGameplayWithoutMenus) {
  overlay_->clampRight = 500.0f;
  struct Case {
    bool gameplay, mainMenu, pausing;
    float x;
  };
  const Case cases[] = {{true, false, false, 500}, {false, false, false, 900}, {true, true, false, 900},
                        {true, false, true, 900}};
  for (const Case& c : cases) {
    host_.gameplayActive = c.gameplay;
    host_.mainMenuOpen = c.mainMenu;
    host_.pausingMenuOpen = c.pausing;
    input_.GetInputState()->ClearPointerQueues();
    input_.OnMouseButton(1, 900.0f, 10.0f);
    input_.OnMouseMove(900.0f, 10.0f);
    EXPECT_EQ(input_.GetInputState()->PeekPointerEvent()->x, c.x);
    EXPECT_EQ(input_.GetInputState()->PeekSecondPointerEvent()->x, c.x);
    EXPECT_TRUE(input_.IsLeftButtonDown());
  }
}

TEST_F(ControllerTest, SelectionKeysAreThrottled) {
  input_.OnClassicKey('3', true);
  clock_.Advance(700);
  input_.OnClassicKey('3', true);  // within 0.75 s: dropped
  input_.OnClassicKey('x', true);  // other keys pass at once
  clock_.Advance(51);
  input_.OnClassicKey('1', true);
  input_.OnClassicKey('2', false);  // key-ups do nothing
  EXPECT_EQ(host_.keys, (std::vector<int32_t>{'3', 'x', '1'}));
}

// Keys pressed on a menu or a box stay there: none waits for the game (or the
// earlier game) to act on later.
TEST_F(ControllerTest, ClassicKeysNeedTheOverlayFreeASignedInUserAndNoMenu) {
  enum Menu { kNoMenu, kTitle, kPausing, kBox };
  struct Case {
    bool zindle, inventory, wheel, overlay;
    int32_t user;
    int32_t key;
    Menu menu;
    bool posted;
  };
  const Case cases[] = {
      {false, false, false, true, 0, 'w', kNoMenu, true},  {false, true, false, true, 0, 'w', kNoMenu, false},
      {false, false, true, true, 0, 'w', kNoMenu, false},  {false, false, false, false, 0, 'w', kNoMenu, false},
      {false, false, false, true, 1, '2', kNoMenu, false}, {false, false, false, true, 1, 'w', kNoMenu, true},
      {true, true, false, false, 1, '2', kNoMenu, true},   // the earlier game takes every key unchanged
      {false, false, false, true, 0, 't', kTitle, false},  {false, false, false, true, 0, 'u', kPausing, false},
      {false, false, false, true, 0, '1', kBox, false},    {true, false, false, false, 0, 'o', kPausing, false},
      {true, false, false, false, 0, 'o', kBox, false},
  };
  for (const Case& c : cases) {
    host_.keys.clear();
    host_.zindle = c.zindle;
    overlay_->inventoryOpen = c.inventory;
    overlay_->wheelOpen = c.wheel;
    host_.overlay = c.overlay ? overlay_ : nullptr;
    host_.userState = c.user;
    host_.mainMenuOpen = c.menu == kTitle;
    host_.pausingMenuOpen = c.menu == kTitle || c.menu == kPausing;
    host_.menuTasks.clear();
    if (c.menu == kBox) host_.menuTasks.push_back("Message Box");
    clock_.Advance(1000);
    input_.OnClassicKey(c.key, true);
    EXPECT_EQ(host_.keys.size(), c.posted ? 1u : 0u) << static_cast<char>(c.key) << " menu " << c.menu;
  }
}

TEST_F(ControllerTest, CyclingTheSelectionTriesTwice) {
  struct Case {
    int32_t selection, step;
    bool bit176, bit177;
    int32_t key;  // 0: nothing posted
  };
  const Case cases[] = {
      {1, 1, false, true, '3'}, {1, 1, true, false, '1'}, {1, 1, false, false, 0},
      {0, 1, false, false, '2'}, {2, 1, true, false, '1'}, {3, 1, false, false, '2'},
      {2, -1, false, false, '2'}, {1, -1, true, false, '1'}, {1, -1, false, true, '3'},
      {65535, 1, true, false, '1'},  // 16-bit: 65535 + 1 is 0, taken as 3
  };
  for (const Case& c : cases) {
    host_.keys.clear();
    host_.facts.selection = c.selection;
    host_.facts.bitVariable176 = c.bit176;
    host_.facts.bitVariable177 = c.bit177;
    clock_.Advance(1000);
    input_.CycleSelection(c.step);
    EXPECT_EQ(host_.keys, c.key ? std::vector<int32_t>{c.key} : std::vector<int32_t>{})
        << c.selection << " " << c.step;
  }
  overlay_->interaction = false;
  host_.keys.clear();
  input_.CycleSelection(1);
  EXPECT_TRUE(host_.keys.empty());
}

TEST_F(ControllerTest, ArtModeRequestsWaitForGameplayInput) {
  struct Case {
    bool allowed, waiting, startGame, classic;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {true, false, false, true, {"art classic"}},
      {false, false, false, true, {}},
      {true, true, false, false, {}},
      {true, false, true, true, {"title cross-fade", "art classic"}},
      {true, false, true, false, {"art remastered"}},
  };
  for (const Case& c : cases) {
    host_.calls.clear();
    host_.gameplayInputAllowed = c.allowed;
    host_.fiberWaiting = c.waiting;
    host_.menuTasks = c.startGame ? std::vector<std::string>{"Start Game"} : std::vector<std::string>{};
    input_.RequestArtMode(c.classic);
    EXPECT_EQ(host_.calls, c.calls);
  }
}

TEST_F(ControllerTest, TouchGesturesByInteractionState) {
  reads_.device = 3;
  overlay_->controlMode = 1;
  // A tap: down, then up 100 ms later.
  reads_.fingers = {{1, 0.25f, 0.5f}};
  input_.GetTouch().Poll(0.016f);
  Frame();
  EXPECT_EQ(input_.GetInputMode() & 0xE2, GameInputController::kTouchMode | GameInputController::kFingerDown);
  EXPECT_EQ(overlay_->refresh, 2u);
  EXPECT_FLOAT_EQ(overlay_->cursorX, 0.25f * 1280.0f);
  EXPECT_TRUE(input_.GetInputState()->gesturePresent);
  EXPECT_EQ(input_.GetInputState()->gesture.kind, 3);
  clock_.Advance(100);
  reads_.fingers.clear();
  input_.GetTouch().Poll(0.016f);
  Frame();
  EXPECT_EQ(overlay_->requests, 1u);
  EXPECT_EQ(input_.GetInputState()->gesture.kind, 6);
  EXPECT_EQ(input_.GetInputMode() & GameInputController::kFingerDown, 0u);

  // A still finger held past the countdown opens the wheel.
  overlay_->requests = 0;
  reads_.fingers = {{2, 0.5f, 0.5f}};
  input_.GetTouch().Poll(0.016f);
  Frame();
  clock_.Advance(600);
  input_.GetTouch().Poll(0.016f);
  Frame();
  EXPECT_EQ(overlay_->calls, (std::vector<std::string>{"wheel open deferred"}));
  // With a second still finger: the hotspots are revealed.
  EXPECT_FALSE(input_.IsHotspotRevealHeld());
  reads_.fingers = {{2, 0.5f, 0.5f}, {3, 0.6f, 0.5f}};
  input_.GetTouch().Poll(0.016f);
  EXPECT_TRUE(input_.IsHotspotRevealHeld());
  // Spread: the second finger moves away from the first.
  reads_.fingers = {{2, 0.5f, 0.5f}, {3, 0.7f, 0.5f}};
  clock_.Advance(16);
  input_.GetTouch().Poll(0.016f);
  Frame();
  EXPECT_EQ(host_.calls.back(), "art remastered");
}

TEST_F(ControllerTest, HotspotRevealFollowsShiftAndTheDpad) {
  EXPECT_FALSE(input_.IsHotspotRevealHeld());
  reads_.shift = true;
  EXPECT_TRUE(input_.IsHotspotRevealHeld());
  reads_.shift = false;
  overlay_->controlMode = 1;
  Frame({{kUp}});
  EXPECT_TRUE(input_.IsHotspotRevealHeld());
  Frame();
  EXPECT_FALSE(input_.IsHotspotRevealHeld());
}

TEST_F(ControllerTest, TheOverlayStyleFollowsTheSelection) {
  host_.facts.selection = 2;
  Frame();
  Frame();
  host_.facts.selection = 3;
  Frame();
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"style 2", "style 3"}));
}

TEST_F(ControllerTest, UpdateRunsInMenuAndRunningStatesOnly) {
  input_.SetButton(4);
  host_.gameState = 5;
  input_.Update(0.016f);
  EXPECT_EQ(Pressed(), 0u);
  host_.gameState = 3;
  input_.Update(0.016f);
  EXPECT_EQ(Pressed(), 1u << 4);
  EXPECT_TRUE(input_.TakeAcceptPress());
  EXPECT_FALSE(input_.TakeAcceptPress()) << "taken once";
  EXPECT_FALSE(input_.TakeBackPress());
}

// A left-button press is the frame's click after the next update, taken once;
// holding the button or pressing another one is no new click.
TEST_F(ControllerTest, ALeftPressIsTheFramesClickTakenOnce) {
  host_.gameState = 3;
  input_.OnMouseButton(1, 10.0f, 10.0f);
  EXPECT_FALSE(input_.TakeClick()) << "not before the update";
  input_.Update(0.016f);
  EXPECT_TRUE(input_.TakeClick());
  EXPECT_FALSE(input_.TakeClick()) << "taken once";
  input_.OnMouseButton(5, 10.0f, 10.0f);  // still held, the right one added
  input_.Update(0.016f);
  EXPECT_FALSE(input_.TakeClick());
  input_.OnMouseButton(0, 10.0f, 10.0f);
  input_.Update(0.016f);
  EXPECT_FALSE(input_.TakeClick()) << "a release is no click";
}

TEST_F(ControllerTest, TheDialogueFreeFlagFollowsTheListUnlessTheClassicPictureShows) {
  host_.dialogShowing = true;
  input_.OnSnapshot();
  EXPECT_FALSE(input_.IsDialogueFree());
  host_.classicShown = true;
  input_.OnSnapshot();
  EXPECT_TRUE(input_.IsDialogueFree());
}

}  // namespace

#pragma once
// Test helpers for the input controller: a Game whose answers are plain fields
// and whose actions are recorded as text, an overlay that records its calls,
// and device reads (Shift, fingers) that a test sets.

#include <cstdint>
#include <string>
#include <vector>

#include "game/input/input_controller_host.h"
#include "game/input/input_device_reads.h"
#include "game/tasks/ui_task_interfaces.h"
#include "runtime/countdown_timer.h"

// The process clock in milliseconds as the test sets it, for countdowns, the
// key gap, the selection-key throttle and touch stamps; the real clock returns
// when the scope ends.
class ScopedTestClock {
 public:
  // The time is set before the clock is installed, so the first reading is already startMs and not
  // what an earlier scope left behind.
  explicit ScopedTestClock(uint32_t startMs = 100000) {
    Now() = startMs;
    qon::CountdownTimer::SetClockForTesting(&Read);
  }
  // Passing null drops the test clock altogether instead of bringing back an earlier one: were two
  // scopes nested, the end of the inner would take the clock from the outer too.
  ~ScopedTestClock() { qon::CountdownTimer::SetClockForTesting(nullptr); }
  void Advance(uint32_t ms) { Now() += ms; }
  // Returned by reference so that a test can also set the time backwards, which Advance cannot
  // express. The value is static because the clock hook is a plain function with no object to read
  // from.
  static uint32_t& Now() {
    static uint32_t now = 0;
    return now;
  }

 private:
  static uint32_t Read() { return Now(); }
};

class FakeInputHost : public InputControllerHost {
 public:
  int32_t gameState = 4;
  // The two frame times are independent fields: a test that changes one changes the other to
  // match, as 16 ms and 0.016 s do here.
  uint32_t frameMs = 16;
  float frameSeconds = 0.016f;
  bool gameplayActive = true;
  bool gameplayInputAllowed = true;
  bool fiberWaiting = false;
  bool zindle = false;
  bool classicShown = false;
  int32_t userState = 0;
  ClassicInputFacts facts;
  // Not owned: whoever sets it releases it. It starts null even though gameplay starts active, so
  // callers' null checks are exercised by default.
  GameplayOverlay* overlay = nullptr;
  bool mainMenuOpen = false;
  bool pausingMenuOpen = false;
  bool dialogShowing = false;
  std::vector<std::string> menuTasks;
  bool skipReady = false;
  bool skipHeld = false;
  bool endRoom = false;
  bool commentaryPlaying = false;
  // Posted keys go to keys and the skip button to skipHeld, so the order between those and the
  // entries here is not kept.
  std::vector<std::string> calls;  // every action, in order
  std::vector<int32_t> keys;       // classic keys posted

  int32_t GetGameState() override { return gameState; }
  uint32_t GetFrameMilliseconds() override { return frameMs; }
  float GetFrameSeconds() override { return frameSeconds; }
  bool IsGameplayActive() override { return gameplayActive; }
  bool IsGameplayInputAllowed() override { return gameplayInputAllowed; }
  bool IsClassicFiberWaiting() override { return fiberWaiting; }
  bool IsZindleGameActive() override { return zindle; }
  bool IsClassicShown() override { return classicShown; }
  int32_t GetUserState() override { return userState; }
  ClassicInputFacts GetClassicFacts() override { return facts; }
  // With these defaults a room unit is 4 pixels wide (1280 / 320) but 3.6 high (720 / 200): room
  // point (160, 100) lies at screen (640, 360).
  float screenRect[4] = {0, 0, 1280, 720};
  float classicRect[4] = {0, 0, 320, 200};
  void GetClassicViewMapping(float screen[4], float classic[4]) override {
    for (int i = 0; i < 4; ++i) screen[i] = screenRect[i], classic[i] = classicRect[i];
  }
  float cameraLead = 0.0f;
  float GetClassicCameraLead() override { return cameraLead; }
  GameplayOverlay* GetOverlay() override { return overlay; }
  bool IsMainMenuOpen() override { return mainMenuOpen; }
  bool IsPausingMenuOpen() override { return pausingMenuOpen; }
  bool IsDialogShowing() override { return dialogShowing; }
  bool HasMenuTask(const char* name) override {
    for (const std::string& task : menuTasks) {
      if (task == name) return true;
    }
    return false;
  }
  void SendBack(int32_t first) override { calls.push_back("back " + std::to_string(first)); }
  void SetArtMode(bool classic) override { calls.push_back(classic ? "art classic" : "art remastered"); }
  void RequestTitleCrossFade() override { calls.push_back("title cross-fade"); }
  void SetOverlayStyle(int32_t style) override { calls.push_back("style " + std::to_string(style)); }
  void SetPointerPosition(float x, float y, bool force) override {
    // Fractions are cut toward zero to keep the text stable: (99.9, 50.2) forced reads "pointer
    // 99,50 forced".
    calls.push_back("pointer " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) +
                    (force ? " forced" : ""));
  }
  void SkipCutscene() override { calls.push_back("skip"); }
  void SetSkipButtonHeld(bool held) override { skipHeld = held; }
  bool IsSkipReady() override { return skipReady; }
  bool IsEndRoom() override { return endRoom; }
  bool IsCommentaryPlaying() override { return commentaryPlaying; }
  void PostClassicKey(int32_t code) override { keys.push_back(code); }
  void ToggleFullscreen() override { calls.push_back("fullscreen"); }
};

class FakeOverlay : public GameplayOverlay {
 public:
  FakeOverlay() : GameplayOverlay("FakeOverlay") {}

  uint32_t controlMode = 1;
  float cursorX = 100.0f, cursorY = 100.0f;
  // Far enough out that nothing is clamped until a test lowers them. Near edges are not modelled,
  // so negative positions pass through.
  float clampRight = 1e9f, clampBottom = 1e9f;  // the play area's far edges
  uint32_t requests = 0;
  uint32_t refresh = 0;
  bool cursorItem = false;
  bool cancelShown = false;
  bool inventoryOpen = false;
  bool wheelOpen = false;
  bool interaction = true;
  int32_t hovered = 0;
  std::vector<std::string> calls;

  void UpdateInteraction(uint32_t) override {}
  void CloseWheelAndInventory(bool) override {}
  bool IsWheelOpen() override { return wheelOpen; }
  void Draw() override {}
  void ClearSpriteBuffer() override {}
  void SetPlayArea(float, float, float, float, float, float, float, float) override {}
  uint32_t GetControlMode() override { return controlMode; }
  void ClampToPlayArea(float* x, float* y) override {
    if (*x > clampRight) *x = clampRight;
    if (*y > clampBottom) *y = clampBottom;
  }
  bool MoveCursorToMouse(float x, float y, bool force) override {
    // Compared exactly: at the starting cursor, (100, 100) reports no move unless forced.
    if (x == cursorX && y == cursorY && !force) return false;
    cursorX = x, cursorY = y;
    return true;
  }
  bool MoveCursorByStick(float x, float y, float) override {
    // Five characters of the six-decimal text, cut and not rounded: 0.5 gives "0.500", but -0.5
    // gives "-0.50" since the sign takes a place. The cursor fields stay as they were.
    calls.push_back("stick " + std::to_string(x).substr(0, 5) + " " + std::to_string(y).substr(0, 5));
    return true;
  }
  bool SnapCursorToHotspot(float x, float y, float) override {
    calls.push_back("snap " + std::to_string(x).substr(0, 5) + " " + std::to_string(y).substr(0, 5));
    return true;
  }
  void SetCursor(float x, float y) override { cursorX = x, cursorY = y; }
  void SetCursorIfChanged(float x, float y) override { cursorX = x, cursorY = y; }
  void GetCursorPosition(float* x, float* y) override { *x = cursorX, *y = cursorY; }
  void PostRequest(uint32_t bits) override { requests |= bits; }
  uint32_t GetRequests() override { return requests; }
  void AddRefreshBits(uint32_t bits) override { refresh |= bits; }
  bool HasCursorItem() override { return cursorItem; }
  bool IsCancelShown() override { return cancelShown; }
  bool IsInventoryOpen() override { return inventoryOpen; }
  void SetInventoryOpen(bool open, bool deferred) override {
    // inventoryOpen is left alone, so a key that toggles it asks for "open" every time until the
    // test sets the field.
    calls.push_back(std::string("inventory ") + (open ? "open" : "close") + (deferred ? " deferred" : ""));
  }
  void SetWheelOpen(bool open, bool deferred) override {
    calls.push_back(std::string("wheel ") + (open ? "open" : "close") + (deferred ? " deferred" : ""));
  }
  bool IsInteractionEnabled() override { return interaction; }
  // Shares its first word with SetWheelOpen's entries; a number after it means the mouse wheel,
  // "open" or "close" the verb wheel.
  void OnMouseWheel(int32_t delta) override { calls.push_back("wheel " + std::to_string(delta)); }
  int32_t GetHoveredObject() override { return hovered; }
  void SetStyle(int32_t) override {}

  // Tasks are released, never deleted directly; a test keeps its overlay on
  // the stack and lets go of it with Release.
};

class FakeDeviceReads : public InputDeviceReads {
 public:
  bool shift = false;
  int64_t device = 0;  // 0: no touch device
  std::vector<TouchPoint> fingers;

  bool IsShiftHeld() override { return shift; }
  int64_t GetTouchDevice(int32_t index) override { return index == 0 ? device : 0; }
  // The device id is ignored here and in GetFinger, so fingers are served even while device is 0;
  // a test with touch sets both.
  int32_t GetFingerCount(int64_t) override { return static_cast<int32_t>(fingers.size()); }
  bool GetFinger(int64_t, int32_t index, TouchPoint* out) override {
    // The negative check comes first because the index is cast to an unsigned type below. On
    // false, out keeps its old contents.
    if (index < 0 || index >= static_cast<int32_t>(fingers.size())) return false;
    *out = fingers[static_cast<size_t>(index)];
    return true;
  }
};

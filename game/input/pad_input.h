#pragma once
// Game pads, read by polling once per frame. Up to four pads, one record per
// SDL joystick device index at the time the pad was opened; only record 0
// drives the game mapping. SDL's controller axis and button events are
// switched off: each poll reads every open pad into 30 signed 16-bit values
// with a dead zone, and from them the held set and the previous poll's.
//
// Values (indices used by the pad action table):
//   0 A, 1 B, 2 X, 3 Y, 4 BACK, 5 START, 6 d-pad horizontal (9 - 8),
//   7 d-pad vertical (11 - 10), 8 d-pad left, 9 right, 10 up, 11 down,
//   12 left stick click, 13 left stick X, 14 left stick Y, 15 left stick left,
//   16 right, 17 up, 18 down, 19 right stick click, 20 right stick X,
//   21 right stick Y, 22 right stick left, 23 right, 24 up, 25 down,
//   26 left shoulder, 27 left trigger, 28 right shoulder, 29 right trigger.
// Buttons read 32767 down and 0 up; stick axes are clamped to +-32767 (SDL's
// Y grows downwards, so "up" comes from negative Y); triggers read 0-32767.
// Dead zone: every value loses 8192 towards zero, then is scaled by
// 32767 / 24575 (truncated), so full deflection still reads 32767. A value is
// held when its magnitude is above 25600. Main thread only.

#include <cstdint>

typedef struct _SDL_GameController SDL_GameController;

// One row of the pad action table: a value and how it is tested.
struct PadActionRow {
  int32_t value;    // pad value index
  int32_t test;     // 1 or 2 pressed, 3 held, 5 value not 0; 4 never passes
  uint32_t action;  // action bits
  uint32_t modes;   // overlay control modes the row applies in
};

class PadState {
 public:
  static constexpr int kValueCount = 30;
  static constexpr int32_t kDeadZone = 8192;
  static constexpr int32_t kHeldAbove = 25600;

  float GetAxis(int value) const { return static_cast<float>(values_[value]) / 32767.0f; }
  int16_t GetValue(int value) const { return values_[value]; }
  bool IsButtonHeld(int value) const { return ((held_ >> value) & 1u) != 0; }
  bool WasButtonPressed(int value) const { return IsButtonHeld(value) && ((previous_ >> value) & 1u) == 0; }
  bool WasButtonReleased(int value) const { return !IsButtonHeld(value) && ((previous_ >> value) & 1u) != 0; }
  uint32_t GetHeld() const { return held_; }
  uint32_t GetPrevious() const { return previous_; }
  bool TestAction(const PadActionRow& row) const;
  int32_t GetInstanceId() const { return instanceId_; }
  bool IsOpen() const { return controller_ != nullptr; }

  // Takes the raw 30 values of one poll (derived values filled in here), applies
  // the dead zone and moves held to previous. The poll and tests call it.
  void Apply(const int16_t raw[kValueCount]);
  static int16_t ApplyDeadZone(int32_t value);

 private:
  friend class PadInput;
  int16_t values_[kValueCount] = {};
  uint32_t held_ = 0;
  uint32_t previous_ = 0;
  int32_t instanceId_ = -1;
  SDL_GameController* controller_ = nullptr;
};

class PadInput {
 public:
  static constexpr int kPadCount = 4;
  static constexpr const char* kMappingFile = "controllerdef.txt";

  // Loads the extra mappings (a missing file adds none), switches SDL's
  // controller axis and button events off and opens every game controller
  // among the first four devices.
  void OpenAll(const char* mappingFile = kMappingFile);
  void Open(int32_t deviceIndex);        // indices outside 0-3, non-controllers and taken records are refused
  void CloseByInstance(int32_t instanceId);
  void CloseAll();
  void PollAll(float seconds);           // records 0 to min(joysticks, 4) - 1
  void Poll(PadState* pad);              // a pad gone without a removal event is closed here
  PadState* GetPad(int32_t index);       // null outside 0-3
  void CheckSequences(const PadState&) {}  // no sequence has an action: nothing to follow

 private:
  static void Close(PadState* pad);
  PadState pads_[kPadCount];
};

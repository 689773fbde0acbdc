#pragma once
// The few device reads the input controller makes outside the event queue:
// the Shift keys' state and the touch fingers. SDL has no way to fake either,
// so they come through this seam; the program's only source is SDL
// (SdlInputDeviceReads), tests hand in their own. Main thread only.

#include <cstdint>

struct TouchPoint {
  int64_t id = 0;
  float x = 0.0f;  // 0 to 1 across the touch surface
  float y = 0.0f;
};

class InputDeviceReads {
 public:
  virtual ~InputDeviceReads() = default;
  virtual bool IsShiftHeld() = 0;                    // either Shift key
  virtual int64_t GetTouchDevice(int32_t index) = 0; // 0 when there is none
  virtual int32_t GetFingerCount(int64_t device) = 0;
  virtual bool GetFinger(int64_t device, int32_t index, TouchPoint* out) = 0;  // false for a missing finger
};

// Reads SDL's keyboard state and touch devices.
InputDeviceReads* SdlInputDeviceReads();

/*
 * Answers questions about the shift keys and touch fingers from SDL's current state, through one
 * stateless object that lives as long as the program and that callers never delete.
 */
#include <SDL2/SDL.h>

#include "game/input/input_device_reads.h"

namespace {

class SdlReads final : public InputDeviceReads {
 public:
  bool IsShiftHeld() override {
    const uint8_t* keys = SDL_GetKeyboardState(nullptr);
    return keys != nullptr && (keys[SDL_SCANCODE_LSHIFT] != 0 || keys[SDL_SCANCODE_RSHIFT] != 0);
  }
  int64_t GetTouchDevice(int32_t index) override { return SDL_GetTouchDevice(index); }
  int32_t GetFingerCount(int64_t device) override { return SDL_GetNumTouchFingers(device); }
  bool GetFinger(int64_t device, int32_t index, TouchPoint* out) override {
    const SDL_Finger* finger = SDL_GetTouchFinger(device, index);
    // With no finger at this index, out stays untouched and the false result makes
    // TouchInput::Poll skip it.
    if (finger == nullptr) return false;
    out->id = finger->id;
    out->x = finger->x;
    out->y = finger->y;
    return true;
  }
};

}  // namespace

InputDeviceReads* SdlInputDeviceReads() {
  static SdlReads reads;
  return &reads;
}

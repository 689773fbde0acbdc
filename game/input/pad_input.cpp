/*
 * Polls SDL game controllers and turns each reading into scaled values and a held bit set. OpenAll
 * fills the records through Open; after that PollAll runs Poll on them, which gathers the raw
 * readings and hands them to PadState::Apply. Apply also keeps the held set from the call before,
 * and the press and release tests compare the two. A second poll of a pad within one frame would
 * therefore wipe out that frame's presses.
 */
#include "game/input/pad_input.h"

#include <SDL2/SDL.h>

#include <algorithm>

// The row's value indexes the array unchecked, so it must lie in 0 to 29.
bool PadState::TestAction(const PadActionRow& row) const {
  switch (row.test) {
    case 1:
    case 2:
      return WasButtonPressed(row.value);
    case 3:
      return IsButtonHeld(row.value);
    case 5:
      // This reads the value after the dead zone, so it passes at deflections far too small to
      // count as held.
      return values_[row.value] != 0;
    default:
      return false;
  }
}

int16_t PadState::ApplyDeadZone(int32_t value) {
  // Stopping at 0 keeps small values from changing sign. For 20000: 11808 * 32767 / 24575 = 15744.
  value = value > 0 ? std::max(value - kDeadZone, 0) : std::min(value + kDeadZone, 0);
  // Integer division truncates towards zero, as the scaling wants.
  return static_cast<int16_t>(value * 32767 / 24575);
}

void PadState::Apply(const int16_t raw[kValueCount]) {
  int16_t v[kValueCount];
  std::copy(raw, raw + kValueCount, v);
  // Derived values, in 16-bit arithmetic from the raw ones (sticks already clamped).
  v[6] = static_cast<int16_t>(v[9] - v[8]);
  v[7] = static_cast<int16_t>(v[11] - v[10]);
  // Each half is split off before the dead zone, so it gets the same cut and scaling as its axis.
  // Negating -32768 would not fit 16 bits, hence the clamp in Poll.
  v[15] = static_cast<int16_t>(v[13] < 0 ? -v[13] : 0);
  v[16] = static_cast<int16_t>(v[13] > 0 ? v[13] : 0);
  v[17] = static_cast<int16_t>(v[14] < 0 ? -v[14] : 0);
  v[18] = static_cast<int16_t>(v[14] > 0 ? v[14] : 0);
  v[22] = static_cast<int16_t>(v[20] < 0 ? -v[20] : 0);
  v[23] = static_cast<int16_t>(v[20] > 0 ? v[20] : 0);
  v[24] = static_cast<int16_t>(v[21] < 0 ? -v[21] : 0);
  v[25] = static_cast<int16_t>(v[21] > 0 ? v[21] : 0);
  uint32_t held = 0;
  for (int j = 0; j < kValueCount; ++j) {
    values_[j] = ApplyDeadZone(v[j]);
    const int32_t magnitude = values_[j] < 0 ? -values_[j] : values_[j];
    // On a raw stick the limit falls between 27392, which scales to exactly 25600 and is not held,
    // and 27393, which gives 25601 and is.
    if (magnitude > kHeldAbove) held |= 1u << j;
  }
  // The old set must be saved before it is overwritten, or no press would ever show.
  previous_ = held_;
  held_ = held;
}

// --- PadInput ---

void PadInput::OpenAll(const char* mappingFile) {
  // Mappings go in before any Open, because they decide what SDL_IsGameController accepts. The 1
  // makes SDL close the stream.
  if (SDL_RWops* mappings = SDL_RWFromFile(mappingFile, "rb")) {
    SDL_GameControllerAddMappingsFromRW(mappings, 1);
  }
  SDL_EventState(SDL_CONTROLLERAXISMOTION, SDL_IGNORE);
  SDL_EventState(SDL_CONTROLLERBUTTONDOWN, SDL_IGNORE);
  SDL_EventState(SDL_CONTROLLERBUTTONUP, SDL_IGNORE);
  const int count = std::min(SDL_NumJoysticks(), kPadCount);
  for (int i = 0; i < count; ++i) Open(i);
}

void PadInput::Open(int32_t deviceIndex) {
  if (deviceIndex < 0 || deviceIndex >= kPadCount) return;
  PadState& pad = pads_[deviceIndex];
  // A record already in use is left alone, so its open handle is not lost.
  if (pad.controller_ != nullptr || !SDL_IsGameController(deviceIndex)) return;
  pad.controller_ = SDL_GameControllerOpen(deviceIndex);
  if (pad.controller_ == nullptr) return;
  if (SDL_Joystick* joystick = SDL_GameControllerGetJoystick(pad.controller_)) {
    // Device indices shift as pads come and go, while the instance id stays with the pad;
    // CloseByInstance relies on it.
    pad.instanceId_ = SDL_JoystickInstanceID(joystick);
  }
}

void PadInput::Close(PadState* pad) {
  SDL_GameControllerClose(pad->controller_);
  pad->controller_ = nullptr;
  pad->instanceId_ = -1;
}

void PadInput::CloseByInstance(int32_t instanceId) {
  for (PadState& pad : pads_) {
    if (pad.controller_ != nullptr && pad.instanceId_ == instanceId) Close(&pad);
  }
}

void PadInput::CloseAll() {
  for (PadState& pad : pads_) {
    if (pad.controller_ != nullptr) Close(&pad);
  }
}

void PadInput::PollAll(float) {
  const int count = std::min(SDL_NumJoysticks(), kPadCount);
  for (int i = 0; i < count; ++i) Poll(&pads_[i]);
}

void PadInput::Poll(PadState* pad) {
  if (pad->controller_ == nullptr) return;
  SDL_GameController* c = pad->controller_;
  if (!SDL_GameControllerGetAttached(c)) {
    Close(pad);
    return;
  }
  // Refreshes SDL's joystick state, so the readings below do not depend on the event loop having
  // run.
  SDL_JoystickUpdate();
  auto button = [c](SDL_GameControllerButton b) -> int16_t {
    return SDL_GameControllerGetButton(c, b) != 0 ? 32767 : 0;
  };
  auto axis = [c](SDL_GameControllerAxis a) -> int16_t {
    return static_cast<int16_t>(std::max<int32_t>(SDL_GameControllerGetAxis(c, a), -32767));
  };
  int16_t raw[PadState::kValueCount] = {};
  raw[0] = button(SDL_CONTROLLER_BUTTON_A);
  raw[1] = button(SDL_CONTROLLER_BUTTON_B);
  raw[2] = button(SDL_CONTROLLER_BUTTON_X);
  raw[3] = button(SDL_CONTROLLER_BUTTON_Y);
  raw[4] = button(SDL_CONTROLLER_BUTTON_BACK);
  raw[5] = button(SDL_CONTROLLER_BUTTON_START);
  raw[8] = button(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  raw[9] = button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  raw[10] = button(SDL_CONTROLLER_BUTTON_DPAD_UP);
  raw[11] = button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  raw[12] = button(SDL_CONTROLLER_BUTTON_LEFTSTICK);
  raw[19] = button(SDL_CONTROLLER_BUTTON_RIGHTSTICK);
  raw[26] = button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  raw[28] = button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  raw[13] = axis(SDL_CONTROLLER_AXIS_LEFTX);
  raw[14] = axis(SDL_CONTROLLER_AXIS_LEFTY);
  raw[20] = axis(SDL_CONTROLLER_AXIS_RIGHTX);
  raw[21] = axis(SDL_CONTROLLER_AXIS_RIGHTY);
  raw[27] = axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
  raw[29] = axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  pad->Apply(raw);
}

PadState* PadInput::GetPad(int32_t index) {
  if (index < 0 || index >= kPadCount) return nullptr;
  // A closed record is returned too; callers ask IsOpen.
  return &pads_[index];
}

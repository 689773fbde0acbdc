#pragma once
// The host's handling of input events from SDL's queue: keys (the program-wide
// 100 ms key-down drop and the two key tables), and the pads plugged in or
// out. The input controller registers itself as the target while it is
// initialised; without one these events are dropped. Main thread only.

#include <cstdint>

union SDL_Event;
struct SDL_KeyboardEvent;
class GameInputController;

void HostSetInputController(GameInputController* controller);
GameInputController* HostGetInputController();

// Keyboard, mouse, wheel and controller-device events; false for any other
// kind (the caller handles quit and window events).
bool HostDispatchInputEvent(const SDL_Event& event);
void HostOnKey(const SDL_KeyboardEvent& event);

// Shift, Control, Alt and the system keys: their own key-downs are neither
// dropped by the key-down gap nor start it.
bool IsModifierKey(int32_t key);

// Classic key codes of F1 to F4 for the earlier game.
inline constexpr int32_t kClassicF1 = 315;

/*
 * Turns SDL events into the state that the UI toolkit polls through InputSource. OnEvent may run
 * many times in a frame; EndFrame must come after the frame's reads, because it clears the presses
 * and the motion and drops the front click. Held keys outlive it and end with their key-up.
 */
#include "demo/twodee/twodee_demo_input.h"

#include "twodee/ui/navigation.h"

namespace TwoDeeDemo {
namespace {

// The pad bit of a key, or -1.
int PadBit(SDL_Keycode key) {
  switch (key) {
    case SDLK_UP: return TwoDee::UI::kPadUp;
    case SDLK_RIGHT: return TwoDee::UI::kPadRight;
    case SDLK_DOWN: return TwoDee::UI::kPadDown;
    case SDLK_LEFT: return TwoDee::UI::kPadLeft;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return TwoDee::UI::kPadActivate;
    default: return -1;
  }
}

}  // namespace

void DemoInput::OnEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int bit = PadBit(event.key.keysym.sym);
      if (bit < 0) return;
      const uint32_t mask = 1u << bit;
      if (event.type == SDL_KEYDOWN) {
        pressed_ |= mask;  // key repeats count as presses too
        held_ |= mask;
      } else {
        held_ &= ~mask;
      }
      return;
    }
    case SDL_MOUSEMOTION:
      // Overwrites the last motion, so a frame sees only the newest position.
      motion_ = TwoDee::UI::PointerEvent{event.motion.x * scaleX_, event.motion.y * scaleY_, 0, 1};
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT) return;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      pointerHeld_ = down;
      // A press and a release arriving in one frame stay two entries, read in successive frames,
      // though pointerHeld_ already shows the release.
      clicks_.push_back(
          TwoDee::UI::PointerEvent{event.button.x * scaleX_, event.button.y * scaleY_, down ? 1 : 0, 1});
      return;
    }
    default:
      return;
  }
}

void DemoInput::EndFrame() {
  pressed_ = 0;
  if (!clicks_.empty()) clicks_.pop_front();
  motion_.reset();
}

}  // namespace TwoDeeDemo

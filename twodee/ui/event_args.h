#pragma once
// The records that the toolkit's events carry.

#include <cstdint>

namespace TwoDee::UI {

class Control;
class Component;

struct ControlEventArgs {
  Control* sender = nullptr;
};

// x and y are in the space of the control's parent while the click travels down.
struct MouseEventArgs {
  Control* sender = nullptr;
  float x = 0.0f;
  float y = 0.0f;
  int32_t pressed = 0;  // non-zero: a click
  bool handled = false;
};

struct PadEventArgs {
  Control* sender = nullptr;
  uint32_t buttons = 0;  // the pad buttons pressed this frame
  bool handled = false;
};

struct ComponentEventArgs {
  Component* sender = nullptr;
};

}  // namespace TwoDee::UI

#pragma once
// The invisible control at the top of every context's tree. It is never
// focusable or cloned; pad input that bubbles up to it moves the focus to the
// nearest control in the pressed direction.

#include <cstdint>

#include "twodee/ui/control.h"

namespace TwoDee::UI::Internal {

enum NavigationDirection : int32_t {
  kNavigateLeft = 0,
  kNavigateUp = 1,
  kNavigateDown = 2,
  kNavigateRight = 3,
};

class RootControl final : public Control {
 public:
  explicit RootControl(ContextLink* link);
  ~RootControl() override;

  Control* Clone() override { return nullptr; }
  bool IsFocusable() const override { return false; }
  // Navigates, then takes the input whatever navigation found.
  void OnPadInput(PadEventArgs& args) override;

  // Searches left, right, up and down in that order, each when pressed and not
  // blocked by the focused control; the last search that runs decides.
  bool Navigate(uint32_t buttons);
};

// The nearest sibling of `from` (or of an ancestor below `root`) in the
// direction; null when none.
Control* FindNeighbourControl(Control* from, Control* root, int32_t direction);

}  // namespace TwoDee::UI::Internal

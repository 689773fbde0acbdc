/*
 * Moves the focus when pad input reaches the top of the tree. Navigate reads the directions
 * through the focused control's own masks, FindNeighbourControl picks a target among its siblings
 * or, failing that, its ancestors' siblings, and the target is then given the focus. Without a
 * focused control or a target the focus stays where it is.
 */
#include "twodee/ui/root_control.h"

#include "twodee/ui/context.h"
#include "twodee/ui/navigation.h"

namespace TwoDee::UI::Internal {

RootControl::RootControl(ContextLink* link) { SetContextLink(link); }

RootControl::~RootControl() { SetContextLink(nullptr); }

void RootControl::OnPadInput(PadEventArgs& args) {
  Navigate(args.buttons);
  args.handled = true;
}

bool RootControl::Navigate(uint32_t buttons) {
  Context* context = GetContext();
  Control* from = context ? context->GetFocusedControl() : nullptr;
  if (!from) return false;
  const PadDirections pressed = ReadPadDirections(buttons, from->GetNavigationInputMask());
  const int32_t blocked = from->GetNavigationBlockMask();
  Control* found = nullptr;
  struct Search {
    bool pressed;
    int32_t block;
    int32_t direction;
  };
  const Search searches[] = {{pressed.left, kBlockLeft, kNavigateLeft},
                             {pressed.right, kBlockRight, kNavigateRight},
                             {pressed.up, kBlockUp, kNavigateUp},
                             {pressed.down, kBlockDown, kNavigateDown}};
  // Each search overwrites the result, even with null: when right finds a control and down then
  // finds none, the focus stays.
  for (const Search& s : searches)
    if (s.pressed && !(blocked & s.block)) found = FindNeighbourControl(from, this, s.direction);
  if (!found) return false;
  found->SetFocus(true);
  return true;
}

Control* FindNeighbourControl(Control* from, Control* root, int32_t direction) {
  for (Control* c = from; c && c != root; c = c->GetParent()) {
    Control* best = nullptr;
    float bestDistance = 0.0f;
    // Siblings form a ring, so the walk ends on coming back to c, at once for an only child.
    for (Control* candidate = c->GetNextSibling(); candidate != c; candidate = candidate->GetNextSibling()) {
      if (!candidate->IsVisibleInTree() || !candidate->IsFocusable() || !(candidate->GetEffectiveOpacity() > 0.0f) ||
          !candidate->IsSelectable())
        continue;
      // Compares the corners of c, which after a climb is the ancestor and not the focused
      // control.
      const float dx = candidate->GetX() - c->GetX();
      const float dy = candidate->GetY() - c->GetY();
      const bool ahead = (direction == kNavigateLeft && dx < 0.0f) || (direction == kNavigateRight && dx > 0.0f) ||
                         (direction == kNavigateUp && dy < 0.0f) || (direction == kNavigateDown && dy > 0.0f);
      if (!ahead) continue;
      const float distance = dx * dx + dy * dy;
      // Squared distances order the same as real ones. The strict comparison lets the first met
      // win a tie.
      if (!best || distance < bestDistance) {
        best = candidate;
        bestDistance = distance;
      }
    }
    if (best) return best;
  }
  return nullptr;
}

}  // namespace TwoDee::UI::Internal

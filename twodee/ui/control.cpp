/*
 * Implements the tree of controls: geometry, opacity, attachment, focus, input, drawing and
 * destruction. Opacity, the context link and pointer positions travel down through recursive child
 * walks, while pad input climbs from the focused control to its parents. Attaching and detaching
 * keep the sibling ring, the child count and the context link in step. Focus changes set the
 * control's flag first and then tell the context, which calls back into the control.
 */
#include "twodee/ui/control.h"

#include <algorithm>

#include "twodee/ui/context.h"
#include "twodee/ui/context_link.h"

namespace TwoDee::UI {
namespace {

float Clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }

}  // namespace

Control* Control::Create() { return new Control(); }

Control::~Control() = default;

// Carries over only the rectangle and the parent. Children, opacity, visibility and event handlers
// are not copied.
Control* Control::Clone() {
  Control* clone = Create();
  AdoptAsClone(clone);
  return clone;
}

void Control::AdoptAsClone(Control* clone) {
  if (!clone) return;
  clone->rect_ = rect_;
  // The rectangle was written directly, so the hook is called by hand with a default Rect as the
  // old value. It runs before the clone has a parent.
  clone->OnRectChanged(Rect());
  if (parent_) clone->SetParent(parent_);
}

void Control::SetFont(const qon::ResourceHandle&) {}

Context* Control::GetContext() const { return link_ ? link_->GetContext() : nullptr; }

bool Control::IsVisibleInTree() const {
  for (const Control* c = this; c; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

bool Control::IsAncestorOf(const Control* other) const {
  for (const Control* c = other; c; c = c->parent_)
    if (c == this) return true;
  return false;
}

Rect Control::GetAbsoluteRect() const {
  Rect r = rect_;
  // Each ancestor adds its offset: a control at (5, 5) in a parent at (10, 20) under a root at (0,
  // 0) gives (15, 25). Width and height are unchanged.
  for (const Control* c = parent_; c; c = c->parent_) {
    r.x += c->rect_.x;
    r.y += c->rect_.y;
  }
  return r;
}

void Control::GetBounds(Rect& out, bool) const { out = rect_; }

// ---- rectangle -------------------------------------------------------------

void Control::SetRect(const Rect& rect) {
  const Rect old = rect_;
  rect_ = rect;
  // The other setters all end here, and the hook runs even when the rectangle is the same as
  // before.
  OnRectChanged(old);
}
void Control::SetRect(float x, float y, float width, float height) { SetRect(Rect(x, y, width, height)); }
void Control::SetX(float x) { SetRect(x, rect_.y, rect_.width, rect_.height); }
void Control::SetY(float y) { SetRect(rect_.x, y, rect_.width, rect_.height); }
void Control::SetWidth(float width) { SetRect(rect_.x, rect_.y, width, rect_.height); }
void Control::SetHeight(float height) { SetRect(rect_.x, rect_.y, rect_.width, height); }
void Control::SetPosition(float x, float y) { SetRect(x, y, rect_.width, rect_.height); }
void Control::SetSize(float width, float height) { SetRect(rect_.x, rect_.y, width, height); }

// ---- default handlers ------------------------------------------------------

void Control::OnRectChanged(const Rect&) { rectChanged_.Raise(ControlEventArgs{this}); }
void Control::OnParentChanged(Control*) { parentChanged_.Raise(ControlEventArgs{this}); }
void Control::OnDraw(SpriteBuffer*) {}
void Control::OnFocusChanged() { focusChanged_.Raise(ControlEventArgs{this}); }
void Control::OnVisibilityChanged() { visibilityChanged_.Raise(ControlEventArgs{this}); }
void Control::OnDestroying() { destroying_.Raise(ControlEventArgs{this}); }
void Control::OnActivate() {}

// ---- opacity ---------------------------------------------------------------

void Control::SetOpacity(float opacity) {
  opacity_ = Clamp01(opacity);
  PassOpacityDown();
}

void Control::PassOpacityDown() {
  // With opacity 0.5 and an inherited 0.8, the children inherit 0.4 and multiply it by their own
  // opacity in turn.
  const float mine = Clamp01(opacity_ * inheritedOpacity_);
  ForEachChild([mine](Control* child) {
    child->inheritedOpacity_ = mine;
    child->PassOpacityDown();
    return false;
  });
}

// ---- tree ------------------------------------------------------------------

void Control::SetParent(Control* parent) {
  // Setting the current parent again does nothing, so the control keeps its place among its
  // siblings and no event is raised.
  if (parent != parent_) AttachToParent(parent);
}

void Control::SetContextLink(ContextLink* link) {
  link_ = link;
  ForEachChild([link](Control* child) {
    child->SetContextLink(link);
    return false;
  });
}

void Control::Detach() {
  Control* parent = parent_;
  if (!parent) return;
  // A control that is its own neighbour is the only child, so the parent's list becomes empty.
  if (nextSibling_ == this) {
    parent->firstChild_ = nullptr;
  } else {
    previousSibling_->nextSibling_ = nextSibling_;
    nextSibling_->previousSibling_ = previousSibling_;
    if (parent->firstChild_ == this) parent->firstChild_ = nextSibling_;
  }
  // Back to a ring of one. AttachToParent relies on this when the control becomes a first child,
  // whose previous sibling must be the last child, here itself.
  previousSibling_ = nextSibling_ = this;
  --parent->childCount_;
  parent_ = nullptr;
  if (link_) {
    // The link is used before it is cleared. Descendants still point up to this control, so the
    // search by owner finds their components too.
    link_->OnControlDetached(this, destroyed_);
    SetContextLink(nullptr);
  }
}

void Control::AttachToParent(Control* parent) {
  Control* old = parent_;
  // Leaving the context: the focus may not stay behind on a control the
  // context can no longer reach.
  if (link_ && (!parent || parent->link_ != link_)) SetFocus(false);
  // Even a move within one context passes through here: running components of the subtree stop,
  // pending ones stay, and the link is cleared and then set again below.
  Detach();
  parent_ = parent;
  if (parent) {
    inheritedOpacity_ = parent->inheritedOpacity_ * parent->opacity_;
    if (!parent->firstChild_) {
      parent->firstChild_ = this;
    } else {
      // The ring gives the last child without a walk. Adding C to A, B finds B before A, then
      // links B to C and C to A.
      Control* last = parent->firstChild_->previousSibling_;
      previousSibling_ = last;
      nextSibling_ = parent->firstChild_;
      last->nextSibling_ = this;
      parent->firstChild_->previousSibling_ = this;
    }
    ++parent->childCount_;
    if (parent->link_ != link_) SetContextLink(parent->link_);
  } else {
    inheritedOpacity_ = 1.0f;
    focused_ = false;
  }
  PassOpacityDown();
  OnParentChanged(old);
}

void Control::DestroyTree() {
  if (destroyed_) return;  // a second call while the first waits to be freed
  Internal::DispatchScope scope;
  // Set before any handler runs: from here Focus refuses this control, a nested DestroyTree
  // returns at once, and Detach has pending components freed as well.
  destroyed_ = true;
  OnDestroying();
  if (link_) SetFocus(false);
  while (firstChild_) firstChild_->DestroyTree();
  // The children are gone by now, each having unlinked itself from firstChild_. Leaving the parent
  // comes before the deletion request so that no sibling keeps a pointer to this control.
  Detach();
  Internal::DeleteWhenIdle(this);
}

// ---- focus -----------------------------------------------------------------

bool Control::SetFocus(bool focus) {
  if (!link_) return false;
  return focus ? Focus() : Unfocus();
}

bool Control::Focus() {
  if (!link_ || destroyed_) return false;
  if (focused_ || !visible_ || (parent_ && !parent_->IsVisibleInTree())) return false;
  if (IsFocusable()) {
    // The flag must be set before the context is told. SetFocusedControl calls SetFocus(true) on
    // this control again, and the set flag ends that recursion and confirms the focus.
    focused_ = true;
    if (Context* context = GetContext()) context->SetFocusedControl(this);
    OnFocusChanged();
    return true;
  }
  // The search is depth-first in list order and ends at the first child that takes the focus.
  return ForEachChild([](Control* child) {
    return child->visible_ && child->link_ && child->Focus();
  });
}

bool Control::Unfocus() {
  if (focused_) {
    // Cleared first for the same reason: the context calls SetFocus(false) back on this control,
    // which must not raise the event twice.
    focused_ = false;
    if (Context* context = GetContext()) context->SetFocusedControl(nullptr);
    OnFocusChanged();
    return true;
  }
  ForEachChild([](Control* child) {
    child->SetFocus(false);
    return false;
  });
  // True is returned only when this control itself held the focus, not when a descendant lost it.
  return false;
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  // Unfocus also reaches the descendants, so hiding a container drops a focus held inside it.
  if (!visible && link_) Unfocus();
  OnVisibilityChanged();
}

void Control::SetNavigationInputMask(int32_t mask) {
  if (mask < 16) navigationInputMask_ = mask;
}

void Control::SetNavigationBlockMask(int32_t mask) {
  if (mask < 32) navigationBlockMask_ = mask;
}

// ---- input and drawing -----------------------------------------------------

bool Control::OnMouseMove(float x, float y) {
  if (!inputEnabled_) return false;
  // Children get the point relative to this control: at (100, 50), a pointer at (130, 70) becomes
  // (30, 20).
  const float localX = x - rect_.x;
  const float localY = y - rect_.y;
  // Children are asked before this control's own bounds are tested, so a child lying outside its
  // parent can still be hit.
  if (ForEachChild([localX, localY](Control* child) { return child->OnMouseMove(localX, localY); })) return true;
  if (!visible_ || (parent_ && !parent_->IsVisibleInTree()) || !IsFocusable()) return false;
  Rect bounds;
  GetBounds(bounds, false);
  // The bounds are in the parent's space, hence the unshifted point.
  if (!bounds.Contains(x, y)) {
    if (focused_ && unfocusOnLeave_) Unfocus();
    return false;
  }
  // An already focused control also answers true, which ends the walk without raising another
  // focus event.
  return focused_ || Focus();
}

bool Control::OnMouseClick(const MouseEventArgs& args) {
  if (!inputEnabled_) return false;
  MouseEventArgs local = args;
  local.x -= rect_.x;
  local.y -= rect_.y;
  if (ForEachChild([&local](Control* child) { return child->OnMouseClick(local); })) return true;
  Rect bounds;
  GetBounds(bounds, true);
  if (!focused_ || !bounds.Contains(args.x, args.y)) return false;
  // Handlers on the mouse event replace OnActivate; it runs only when there are none.
  if (mouse_.HasHandlers())
    mouse_.Raise(args);
  else
    OnActivate();
  return true;
}

void Control::OnPadInput(PadEventArgs& args) {
  if (args.handled) return;
  args.sender = this;
  pad_.Raise(args);
  if (args.handled || !parent_) return;
  // The sender is updated at each level, so a handler sees the control it is attached to, not the
  // one where the input began.
  args.sender = parent_;
  parent_->OnPadInput(args);
}

void Control::DrawTree(SpriteBuffer* buffer) {
  OnDraw(buffer);
  // Nothing below a hidden control is drawn. A hidden child is filtered out by the walk below
  // before its own OnDraw.
  if (!IsVisibleInTree()) return;
  ForEachChild([buffer](Control* child) {
    if (child->visible_) child->DrawTree(buffer);
    return false;
  });
}

}  // namespace TwoDee::UI

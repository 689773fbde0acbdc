/*
 * Drives a tree of controls frame by frame: pad input goes to the focused control, pointer input
 * enters at the root, then auto-focus and the component pass follow. Handlers run during these
 * steps and may call Destroy, which only sets flags and defers TearDown; that is why
 * destroyRequested_ is tested again between steps. The focus is shared state, kept both here and
 * as a flag in the control.
 */
#include "twodee/ui/context.h"

#include <new>

#include "twodee/ui/control.h"
#include "twodee/ui/deferred_deletion.h"
#include "twodee/ui/root_control.h"
#include "twodee/ui/ui_input.h"

namespace TwoDee::UI {

void ContextLink::OnControlDetached(Control* control, bool destroying) {
  if (components_) components_->StopOwnedBy(control, destroying);
}

Context* Context::Create(InputSource* input) { return new (std::nothrow) Context(input); }

// link_ is built before components_ and only stores its address. The root is made in the body,
// when both are complete.
Context::Context(InputSource* input) : link_(this, &components_), input_(input), components_(this) {
  root_ = new Internal::RootControl(&link_);
}

Context::~Context() = default;

Control* Context::GetRootControl() const { return root_; }

void Context::Destroy() {
  if (destroyRequested_) return;
  destroyRequested_ = true;
  inputEnabled_ = false;
  Internal::DeferDeletion(this, &Context::TearDown);
}

void Context::TearDown(void* p) {
  Context* context = static_cast<Context*>(p);
  {
    Internal::DispatchScope scope;
    // The tree goes before the context because detaching controls still call through link_ into
    // the component list.
    context->root_->DestroyTree();
    context->root_ = nullptr;
    context->focusedControl_ = nullptr;
  }
  delete context;  // the component list frees its components
}

void Context::Draw() {
  if (spriteBuffer_ && root_ && !destroyRequested_) root_->DrawTree(spriteBuffer_);
}

void Context::SetFocusedControl(Control* control) {
  if (control == focusedControl_) return;
  if (focusedControl_) {
    // This call comes back here with null through Unfocus. The old control has cleared its flag by
    // then, so the nested call ends quickly.
    focusedControl_->SetFocus(false);
    focusedControl_ = nullptr;
  }
  if (control) {
    control->SetFocus(true);
    // A container passes the focus to a descendant, which registers itself in a nested call. The
    // container's own flag stays false, so that registration is kept.
    if (control->IsFocused()) focusedControl_ = control;
  }
}

void Context::DispatchPointer(float x, float y, int32_t pressed) {
  if (destroyRequested_) return;
  if (pressed != 0) {
    // A press acts where it happens: the control under it takes the focus
    // first, whether or not a move brought the pointer there. That move only
    // focuses; what the press does is the click's.
    focusingForPress_ = true;
    root_->OnMouseMove(x, y);
    focusingForPress_ = false;
    if (destroyRequested_) return;
    root_->OnMouseClick(MouseEventArgs{root_, x, y, pressed, false});
  } else {
    root_->OnMouseMove(x, y);
  }
}

void Context::Update(int32_t milliseconds) {
  if (destroyRequested_) return;
  Internal::DispatchScope scope;  // handlers may destroy controls, components or this context
  frameTime_ = milliseconds;
  if (inputEnabled_ && input_) {
    const uint32_t buttons = input_->GetPressedButtons();
    if (focusedControl_ && buttons != 0) {
      PadEventArgs args{focusedControl_, buttons, false};
      focusedControl_->OnPadInput(args);
    }
    // The second queue is looked at only when the first has no event.
    if (const PointerEvent* e = input_->PeekPointerEvent()) {
      DispatchPointer(e->x, e->y, e->buttons);
    } else if (const PointerEvent* second = input_->PeekSecondPointerEvent()) {
      DispatchPointer(second->x, second->y, 0);  // the second queue never clicks
    }
    GesturePoint point;
    if (input_->GetGesturePoint(0, &point)) DispatchPointer(point.x, point.y, point.kind == 6 ? 1 : 0);
    if (input_->GetGesturePoint(1, &point)) DispatchPointer(point.x, point.y, 0);
  }
  if (destroyRequested_) return;
  if (!focusedControl_ && autoFocus_) {
    autoFocusing_ = true;
    root_->SetFocus(true);
    autoFocusing_ = false;
  }
  if (destroyRequested_) return;
  components_.Update(frameTime_);
}

}  // namespace TwoDee::UI

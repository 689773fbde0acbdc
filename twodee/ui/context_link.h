#pragma once
// TwoDee::UI::ContextLink: what every control of a tree attached to a context
// points to, the context and its component list. One per context.

namespace TwoDee::UI {

class Context;
class ComponentList;
class Control;

class ContextLink {
 public:
  ContextLink(Context* context, ComponentList* components) : context_(context), components_(components) {}

  Context* GetContext() const { return context_; }
  ComponentList* GetComponents() const { return components_; }

  // The components owned by the control or a descendant stop (they are freed
  // after a running component pass). Pending ones stay unless the control is
  // being destroyed: they would outlive their owner.
  void OnControlDetached(Control* control, bool destroying);

 private:
  Context* context_;
  ComponentList* components_;
};

}  // namespace TwoDee::UI

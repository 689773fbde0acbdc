#pragma once
// TwoDee::UI::Component: a time-driven behaviour of a control (its owner),
// run once per frame by the owner's context; and the list that runs them.
// The list owns its components: a component leaves it only to be freed.

#include <cstdint>

#include "runtime/array.h"
#include "twodee/ui/event.h"
#include "twodee/ui/event_args.h"

namespace TwoDee::UI {

class Context;
class Control;

class Component {
 public:
  explicit Component(Control* owner) : owner_(owner) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void Update(const int32_t* frameMilliseconds);

  Control* GetOwner() const { return owner_; }
  bool IsFinished() const { return finished_; }
  void SetFinished(bool finished);  // raises Finished when it becomes set
  ControlEvent<const ComponentEventArgs&>& GetFinishedEvent() { return finishedEvent_; }

 private:
  friend class ComponentList;
  Control* owner_;
  bool finished_ = false;
  bool stopped_ = false;  // removed during a pass: skipped, freed after it
  ControlEvent<const ComponentEventArgs&> unusedEvent_;
  ControlEvent<const ComponentEventArgs&> finishedEvent_;
};

class ComponentList {
 public:
  explicit ComponentList(Context* context) : context_(context) {}
  ~ComponentList();
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;

  // Joins the running components at the next pass.
  void Add(Component* component);
  // Frees the component, whichever list holds it (or none); during a pass it
  // stops at once and is freed after the pass.
  void Remove(Component* component, bool alsoPending);
  // One pass: pending components join, every running one updates, finished
  // ones are freed afterwards.
  void Update(int32_t milliseconds);
  // Stops the running components owned by `control` or its descendants (and
  // the pending ones too when `includePending`).
  void StopOwnedBy(const Control* control, bool includePending);

  uint32_t GetActiveCount() const { return active_.Count(); }
  uint32_t GetPendingCount() const { return pending_.Count(); }
  bool IsUpdating() const { return updating_; }
  Context* GetContext() const { return context_; }

 private:
  void Free(Component* component);
  static bool OwnedBy(const Component* component, const Control* control);

  bool updating_ = false;
  Context* context_;
  qon::Array<Component*> active_;
  qon::Array<Component*> pending_;
};

}  // namespace TwoDee::UI

/*
 * Keeps the time-driven components of a context and runs them in passes. New components wait in a
 * pending list; a pass moves them to the active list, updates them, then sweeps out those that are
 * finished or stopped. While a pass runs, removal only marks an active component, so the active
 * list keeps its order and length until the sweep.
 */
#include "twodee/ui/component.h"

#include "twodee/ui/control.h"
#include "twodee/ui/deferred_deletion.h"

namespace TwoDee::UI {
namespace {

int32_t Find(const qon::Array<Component*>& list, const Component* component) {
  for (uint32_t i = 0; i < list.Count(); ++i)
    if (list[i] == component) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace

void Component::Update(const int32_t*) {}

void Component::SetFinished(bool finished) {
  // The event marks the change from unset to set; repeating the same value raises nothing.
  if (finished_ == finished) return;
  finished_ = finished;
  if (finished) finishedEvent_.Raise(ComponentEventArgs{this});
}

ComponentList::~ComponentList() {
  for (Component* c : pending_) active_.PushBack(c);
  pending_.Clear();
  for (Component* c : active_) Internal::DeleteWhenIdle(c);
  active_.Clear();
}

void ComponentList::Add(Component* component) {
  if (component) pending_.PushBack(component);
}

void ComponentList::Free(Component* component) { Internal::DeleteWhenIdle(component); }

void ComponentList::Remove(Component* component, bool alsoPending) {
  if (!component) return;
  const int32_t active = Find(active_, component);
  if (active >= 0) {
    if (component->stopped_) return;  // already waiting for the end of the pass
    if (updating_) {
      component->stopped_ = true;
      return;
    }
    active_.Erase(static_cast<uint32_t>(active));
    Free(component);
    return;
  }
  // A pending component is taken out even without alsoPending: it is freed
  // either way and must not stay behind in the list.
  const int32_t pending = Find(pending_, component);
  if (pending >= 0) pending_.Erase(static_cast<uint32_t>(pending));
  (void)alsoPending;
  Free(component);
}

// The walk starts at the owner itself, so a control owns its own components as well as those of
// its descendants. A null owner matches nothing.
bool ComponentList::OwnedBy(const Component* component, const Control* control) {
  for (const Control* c = component->owner_; c; c = c->GetParent())
    if (c == control) return true;
  return false;
}

void ComponentList::StopOwnedBy(const Control* control, bool includePending) {
  for (uint32_t i = 0; i < active_.Count();) {
    Component* c = active_[i];
    if (c->stopped_ || !OwnedBy(c, control)) {
      ++i;
    } else if (updating_) {
      c->stopped_ = true;
      ++i;
    } else {
      active_.Erase(i);
      Free(c);
    }
  }
  if (!includePending) return;
  for (uint32_t i = 0; i < pending_.Count();) {
    Component* c = pending_[i];
    if (OwnedBy(c, control)) {
      pending_.Erase(i);
      Free(c);
    } else {
      ++i;
    }
  }
}

void ComponentList::Update(int32_t milliseconds) {
  if (updating_) return;  // a component cannot run a pass of its own list
  Internal::DispatchScope scope;
  updating_ = true;
  for (Component* c : pending_) active_.PushBack(c);
  pending_.Clear();
  // The active list does not grow during the loop: a component added by an Update call lands in
  // pending_ and first runs in the next pass.
  const uint32_t count = active_.Count();
  for (uint32_t i = 0; i < count; ++i) {
    Component* c = active_[i];
    if (!c->stopped_) c->Update(&milliseconds);
  }
  // The index stays put after an erase. With A, B, C and B finished, erasing index 1 leaves C
  // there to be tested next.
  for (uint32_t i = 0; i < active_.Count();) {
    Component* c = active_[i];
    if (c->finished_ || c->stopped_) {
      active_.Erase(i);
      Free(c);
    } else {
      ++i;
    }
  }
  updating_ = false;
}

}  // namespace TwoDee::UI

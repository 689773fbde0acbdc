#pragma once
// Deletion that waits for the toolkit's dispatch to return. While an event is
// raised, the context dispatches input or the component list runs its pass,
// code further up the stack still holds the controls, handlers and components
// it is walking; a handler may nevertheless destroy them (a Close button
// destroys its own panel). Such objects are torn down logically at once and
// freed when the outermost dispatch returns. Main thread only.

namespace TwoDee::UI::Internal {

// Open for the lifetime of one dispatch; the last one to close frees what was
// deferred meanwhile.
class DispatchScope {
 public:
  DispatchScope();
  ~DispatchScope();
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;
};

bool IsDispatching();

// Calls deleter(object) now when no dispatch is open, else when the last one closes.
void DeferDeletion(void* object, void (*deleter)(void*));

template <typename T>
void DeleteWhenIdle(T* object) {
  if (object) DeferDeletion(object, [](void* p) { delete static_cast<T*>(p); });
}

}  // namespace TwoDee::UI::Internal

#pragma once
// The toolkit's events: TwoDee::UI::Event (runtime/event_chain.h) raised
// inside a dispatch scope, so that controls, handlers and components a handler
// destroys stay readable until the raise has returned. Main thread only.

#include "runtime/event_chain.h"
#include "twodee/ui/deferred_deletion.h"

namespace TwoDee::UI {

template <typename Args>
using ControlEvent = Event<Args, Internal::DispatchScope>;

}  // namespace TwoDee::UI

#pragma once
// The program's resource manager and the presentation's resource types.
// RegisterResourceTypes creates the manager and registers, in this order:
// "index", "bundle" (the presentation's, beside the 2D toolkit's own),
// "credits", "classiccreditscript", "fontDirectory", the audio data types
// (handed in: the audio layer sits above this one) and "clipdata".
// Main thread only.

#include <cstdint>

namespace qon {
class Heap;
class ResourceManager;
}  // namespace qon

using RegisterTypesFn = void (*)(qon::ResourceManager* manager);

// Creates the manager on the heap (null: the global heap), keeps it as the
// program's one manager, then registers the types on it. True.
bool RegisterResourceTypes(qon::Heap* heap, RegisterTypesFn registerAudioDataTypes);
// The registrations alone, on a manager made elsewhere.
void RegisterPresentationResourceTypes(qon::ResourceManager* manager, RegisterTypesFn registerAudioDataTypes);

qon::ResourceManager* GetPresentationResourceManager();  // the manager RegisterResourceTypes made, or null
bool DestroyResourceManager();     // shuts the manager down and deletes it; true (also without one)
void PumpResourceManager();        // one pass of the manager's pending work
void WaitForResourceManagerIdle(); // passes (yielding the thread between them) until no load is pending

#pragma once
// Fibers: cooperatively switched execution contexts on one thread. A thread
// first turns itself into a fiber (ConvertThreadToFiber), then creates fibers
// with their own stacks and switches between them explicitly. Stacks are mapped
// memory with an inaccessible guard page below them, so an overflow faults
// instead of corrupting a neighbour.
//
// A fiber's entry function must never return: it ends by switching away for
// the last time (ExitToFiber), after which the fiber may be deleted.

#include <cstddef>
#include <cstdint>

namespace platform {

using FiberEntry = void (*)(void* data);

struct Fiber;

constexpr size_t kMinimumFiberStackSize = 256 * 1024;  // 64-bit frames (and sanitizer frames) need this much

Fiber* ConvertThreadToFiber(void* data);  // the calling thread's own context as a fiber; null when it already is one
bool ConvertFiberToThread();              // undoes ConvertThreadToFiber; must run on that fiber; false otherwise
Fiber* CreateFiber(size_t stackSize, FiberEntry entry, void* data);  // stack rounded up to pages, at least the minimum; null on failure
void DeleteFiber(Fiber* fiber);           // never the running fiber, nor a converted thread (use ConvertFiberToThread)
void SwitchToFiber(Fiber* fiber);         // returns when something switches back to the caller's fiber
[[noreturn]] void ExitToFiber(Fiber* fiber);  // the last switch away from a fiber that will never run again
Fiber* GetCurrentFiber();                 // null when the thread is not a fiber
void* GetFiberData(const Fiber* fiber);
size_t GetFiberStackSize(const Fiber* fiber);  // usable bytes of a created fiber's stack (0 for a converted thread)

}  // namespace platform

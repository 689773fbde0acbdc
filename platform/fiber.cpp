#include "platform/fiber.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// The address sanitizer keeps its own idea of the current stack; it must be told
// about every switch, or it reports false stack overflows and misses real ones.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEM_FIBER_ASAN 1
#endif
#endif
#if !defined(ZEM_FIBER_ASAN) && defined(__SANITIZE_ADDRESS__)
#define ZEM_FIBER_ASAN 1
#endif

#if defined(ZEM_FIBER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

// The thread sanitizer keeps a context (shadow stack, held locks, clock) per
// fiber: without one of its own, a fiber's accesses are taken for those of the
// code it interrupted, and its reports name the wrong stacks.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEM_FIBER_TSAN 1
#endif
#endif
#if !defined(ZEM_FIBER_TSAN) && defined(__SANITIZE_THREAD__)
#define ZEM_FIBER_TSAN 1
#endif

#if defined(ZEM_FIBER_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

#if defined(__x86_64__)
// The switch saves the callee-saved registers and the floating-point control
// words on the old stack, stores the stack pointer, loads the new one and
// restores the same set from it. Everything else is caller-saved by the ABI.
// A new fiber's stack is laid out as if it had switched away just before its
// first instruction (see PrepareContext).
extern "C" void zem_fiber_switch(void** saveStackPointer, void* stackPointer);
asm(R"(
  .text
  .p2align 4
  .globl zem_fiber_switch
  .hidden zem_fiber_switch
  .type zem_fiber_switch, @function
zem_fiber_switch:
  .cfi_startproc
  pushq %rbp
  pushq %rbx
  pushq %r12
  pushq %r13
  pushq %r14
  pushq %r15
  subq $8, %rsp
  stmxcsr (%rsp)
  fnstcw 4(%rsp)
  movq %rsp, (%rdi)
  movq %rsi, %rsp
  ldmxcsr (%rsp)
  fldcw 4(%rsp)
  addq $8, %rsp
  popq %r15
  popq %r14
  popq %r13
  popq %r12
  popq %rbx
  popq %rbp
  ret
  .cfi_endproc
  .size zem_fiber_switch, .-zem_fiber_switch
)");
#define ZEM_FIBER_OWN_SWITCH 1
#else
#include <ucontext.h>
#endif

namespace platform {

struct Fiber {
#if defined(ZEM_FIBER_OWN_SWITCH)
  void* stackPointer = nullptr;  // saved while the fiber is not running
#else
  ucontext_t context;
#endif
  FiberEntry entry = nullptr;
  void* data = nullptr;
  void* mapping = nullptr;      // guard page + stack; null for a converted thread
  size_t mappingSize = 0;
  const void* stackBottom = nullptr;  // lowest usable stack address (sanitizer bookkeeping)
  size_t stackSize = 0;
  bool isThread = false;
  void* tsanContext = nullptr;  // the thread sanitizer's context of this fiber (its builds only)
};

namespace {

// The thread sanitizer is told of a switch right before it happens: nothing
// it watches may run between the two, not even a call's return, so this and
// the switch itself are always inlined into their caller.
#define ZEM_FIBER_INLINE inline __attribute__((always_inline))

ZEM_FIBER_INLINE void AnnounceSwitch(Fiber* to) {
#if defined(ZEM_FIBER_TSAN)
  __tsan_switch_to_fiber(to->tsanContext, 0);
#else
  (void)to;
#endif
}

thread_local Fiber* t_current = nullptr;
thread_local Fiber* t_previous = nullptr;  // the fiber that switched to the current one

size_t PageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Called on the destination side of every switch, including a fiber's first entry.
void FinishSwitch(void* fakeStack) {
#if defined(ZEM_FIBER_ASAN)
  const void* oldBottom = nullptr;
  size_t oldSize = 0;
  __sanitizer_finish_switch_fiber(fakeStack, &oldBottom, &oldSize);
  // A converted thread's stack bounds are only known to the sanitizer: learn
  // them the first time we leave that stack.
  if (t_previous != nullptr && t_previous->isThread && t_previous->stackBottom == nullptr) {
    t_previous->stackBottom = oldBottom;
    t_previous->stackSize = oldSize;
  }
#else
  (void)fakeStack;
#endif
}

void Trampoline() {
  FinishSwitch(nullptr);
  Fiber* self = t_current;
  self->entry(self->data);
  std::fprintf(stderr, "platform: a fiber's entry function returned\n");
  std::abort();
}

#if defined(ZEM_FIBER_OWN_SWITCH)
bool PrepareContext(Fiber* fiber) {
  // From the 16-byte aligned top down: a zero word (the entry's would-be return
  // address, ending backtraces), the address the switch returns to, six
  // callee-saved registers, the control words. After the switch's `ret` the
  // stack pointer is 8 below a multiple of 16, exactly as after a call.
  uintptr_t top = reinterpret_cast<uintptr_t>(fiber->stackBottom) + fiber->stackSize;
  top &= ~static_cast<uintptr_t>(15);
  uint64_t* slot = reinterpret_cast<uint64_t*>(top);
  *--slot = 0;
  *--slot = reinterpret_cast<uint64_t>(&Trampoline);
  for (int i = 0; i < 6; ++i) {
    *--slot = 0;
  }
  uint32_t mxcsr = 0;
  uint16_t controlWord = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  asm volatile("fnstcw %0" : "=m"(controlWord));
  *--slot = static_cast<uint64_t>(mxcsr) | (static_cast<uint64_t>(controlWord) << 32);
  fiber->stackPointer = slot;
  return true;
}

ZEM_FIBER_INLINE void Swap(Fiber* from, Fiber* to) { zem_fiber_switch(&from->stackPointer, to->stackPointer); }

[[noreturn]] ZEM_FIBER_INLINE void Jump(Fiber* to) {
  void* discarded = nullptr;
  zem_fiber_switch(&discarded, to->stackPointer);
  __builtin_unreachable();
}
#else
// Kept out of line: getcontext returns twice, which must not touch the caller's locals.
__attribute__((noinline)) bool PrepareContext(Fiber* fiber) {
  if (getcontext(&fiber->context) != 0) {
    return false;
  }
  fiber->context.uc_stack.ss_sp = const_cast<void*>(fiber->stackBottom);
  fiber->context.uc_stack.ss_size = fiber->stackSize;
  fiber->context.uc_link = nullptr;
  makecontext(&fiber->context, &Trampoline, 0);
  return true;
}

ZEM_FIBER_INLINE void Swap(Fiber* from, Fiber* to) { swapcontext(&from->context, &to->context); }

[[noreturn]] ZEM_FIBER_INLINE void Jump(Fiber* to) {
  setcontext(&to->context);
  std::abort();
}
#endif

}  // namespace

Fiber* ConvertThreadToFiber(void* data) {
  if (t_current != nullptr) {
    return nullptr;
  }
  Fiber* fiber = new Fiber;
  fiber->data = data;
  fiber->isThread = true;
#if defined(ZEM_FIBER_TSAN)
  fiber->tsanContext = __tsan_get_current_fiber();
#endif
  t_current = fiber;
  return fiber;
}

bool ConvertFiberToThread() {
  Fiber* fiber = t_current;
  if (fiber == nullptr || !fiber->isThread) {
    return false;
  }
  t_current = nullptr;
  delete fiber;
  return true;
}

Fiber* CreateFiber(size_t stackSize, FiberEntry entry, void* data) {
  if (entry == nullptr) {
    return nullptr;
  }
  const size_t page = PageSize();
  if (stackSize < kMinimumFiberStackSize) {
    stackSize = kMinimumFiberStackSize;
  }
  stackSize = (stackSize + page - 1) / page * page;
  const size_t mappingSize = stackSize + page;
  void* mapping = mmap(nullptr, mappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapping == MAP_FAILED) {
    return nullptr;
  }
  // Stacks grow down: the guard page is the lowest page of the mapping.
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, mappingSize);
    return nullptr;
  }
#if defined(ZEM_FIBER_ASAN)
  // A fiber that ended never returned from its frames, so their red zones stay
  // marked in the sanitizer's shadow; the system may hand the same addresses
  // out again for this stack.
  __asan_unpoison_memory_region(mapping, mappingSize);
#endif
  Fiber* fiber = new Fiber;
  fiber->entry = entry;
  fiber->data = data;
  fiber->mapping = mapping;
  fiber->mappingSize = mappingSize;
  fiber->stackBottom = static_cast<char*>(mapping) + page;
  fiber->stackSize = stackSize;
  if (!PrepareContext(fiber)) {
    munmap(mapping, mappingSize);
    delete fiber;
    return nullptr;
  }
#if defined(ZEM_FIBER_TSAN)
  fiber->tsanContext = __tsan_create_fiber(0);
#endif
  return fiber;
}

void DeleteFiber(Fiber* fiber) {
  if (fiber == nullptr || fiber == t_current || fiber->isThread) {
    return;
  }
#if defined(ZEM_FIBER_ASAN)
  // Frames the fiber never returned from keep their red zones in the shadow;
  // the pages may come back as anyone's memory (a heap region), so clear them.
  __asan_unpoison_memory_region(fiber->mapping, fiber->mappingSize);
#endif
#if defined(ZEM_FIBER_TSAN)
  __tsan_destroy_fiber(fiber->tsanContext);
#endif
  munmap(fiber->mapping, fiber->mappingSize);
  delete fiber;
}

void SwitchToFiber(Fiber* fiber) {
  Fiber* from = t_current;
  if (fiber == nullptr || from == nullptr || fiber == from) {
    return;
  }
  t_previous = from;
  t_current = fiber;
#if defined(ZEM_FIBER_ASAN)
  void* fakeStack = nullptr;
  __sanitizer_start_switch_fiber(&fakeStack, fiber->stackBottom, fiber->stackSize);
  AnnounceSwitch(fiber);
  Swap(from, fiber);
  FinishSwitch(fakeStack);
#else
  AnnounceSwitch(fiber);
  Swap(from, fiber);
  FinishSwitch(nullptr);
#endif
}

void ExitToFiber(Fiber* fiber) {
  Fiber* from = t_current;
  t_previous = from;
  t_current = fiber;
#if defined(ZEM_FIBER_ASAN)
  // A null save slot tells the sanitizer this stack is left for good.
  __sanitizer_start_switch_fiber(nullptr, fiber->stackBottom, fiber->stackSize);
#endif
  AnnounceSwitch(fiber);
  Jump(fiber);
}

Fiber* GetCurrentFiber() { return t_current; }

void* GetFiberData(const Fiber* fiber) { return fiber != nullptr ? fiber->data : nullptr; }

size_t GetFiberStackSize(const Fiber* fiber) { return fiber != nullptr && !fiber->isThread ? fiber->stackSize : 0; }

}  // namespace platform

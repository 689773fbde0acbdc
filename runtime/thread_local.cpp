/*
 * Hands out per-thread storage slots from a lock-free bitmask, giving each claim a new generation
 * number so that copies left by an earlier owner no longer match.
 */
#include "runtime/thread_local.h"

#include <cstdio>
#include <cstdlib>

namespace qon {
namespace thread_local_detail {

constinit thread_local Block t_block{};

namespace {

std::atomic<uint64_t> g_slotsInUse{0};
std::atomic<uint32_t> g_generations[kThreadLocalSlots];

}  // namespace

uint32_t AcquireSlot(uint32_t* generation) {
  uint64_t used = g_slotsInUse.load(std::memory_order_relaxed);
  for (;;) {
    if (used == ~uint64_t{0}) {
      std::fprintf(stderr, "qon::ThreadLocal: all %u per-thread slots are in use\n", kThreadLocalSlots);
      std::abort();
    }
    // Lowest clear bit: used = 0b1011 gives slot 2. The full mask was excluded above, as ctz is
    // undefined for 0.
    const uint32_t slot = static_cast<uint32_t>(__builtin_ctzll(~used));
    // A failed exchange reloads used, so the full check runs again.
    if (g_slotsInUse.compare_exchange_weak(used, used | (uint64_t{1} << slot), std::memory_order_acq_rel)) {
      uint32_t next = g_generations[slot].fetch_add(1, std::memory_order_relaxed) + 1;
      if (next == 0) next = g_generations[slot].fetch_add(1, std::memory_order_relaxed) + 1;  // 0 means "no copy"
      *generation = next;
      return slot;
    }
  }
}

void ReleaseSlot(uint32_t slot) {
  g_slotsInUse.fetch_and(~(uint64_t{1} << slot), std::memory_order_acq_rel);
}

}  // namespace thread_local_detail
}  // namespace qon

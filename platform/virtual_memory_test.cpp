#include "platform/virtual_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(ZEMBROLIA_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

namespace platform {
namespace {

TEST(VirtualMemory, PagesAreZeroFilledWritableAndReturnedWhole) {
  const size_t page = GetSystemPageSize();
  unsigned char* base = static_cast<unsigned char*>(AllocateVirtualMemory(page + 1, kPageRead | kPageWrite));
  ASSERT_NE(base, nullptr);
  for (size_t i = 0; i < 2 * page; i += 512) EXPECT_EQ(base[i], 0) << i;  // rounded up to two pages
  base[2 * page - 1] = 7;
  FreeVirtualMemory(base, page + 1);
  EXPECT_EQ(AllocateVirtualMemory(0, kPageRead), nullptr);
}

#if defined(ZEMBROLIA_SANITIZE)
// Stores a fresh C-heap block's address in `slot` from a frame that is gone
// by the time the leak checker runs, so only the slot refers to it.
__attribute__((noinline)) void StoreFreshBlock(void* slot) {
  void* block = std::malloc(48);
  std::memcpy(slot, &block, sizeof(block));
}
#endif

// Our heaps keep C-heap pointers inside these pages; the leak checker must see
// them there, or a live record's buffers are reported as leaked.
TEST(VirtualMemory, BlocksReferredToFromThesePagesAreNotLeaks) {
#if defined(ZEMBROLIA_SANITIZE)
  const size_t page = GetSystemPageSize();
  void* base = AllocateVirtualMemory(page, kPageRead | kPageWrite);
  ASSERT_NE(base, nullptr);
  void* slot = static_cast<char*>(base) + 64;
  StoreFreshBlock(slot);
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  void* block = nullptr;
  std::memcpy(&block, slot, sizeof(block));
  std::free(block);
  FreeVirtualMemory(base, page);
#else
  GTEST_SKIP() << "only meaningful under the leak checker";
#endif
}

}  // namespace
}  // namespace platform

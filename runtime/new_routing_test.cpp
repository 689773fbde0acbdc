// The runtime's own tests check the heaps, so in every build their new and
// delete go through the heaps, as the program's do: in the sanitizer builds the
// region allocator then runs under the sanitizer with every block the tests make.

#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/heap.h"
#include "runtime/memory_manager.h"
#include "runtime/region_allocator.h"

#if QON_REGION_POISONING
#include <sanitizer/asan_interface.h>
#endif

#ifdef ZEMBROLIA_MALLOC_NEW
extern "C" bool zem_new_through_heaps() { return true; }
#endif

namespace qon {
namespace {

TEST(NewRouting, NewAndDeleteGoThroughTheHeaps) {
  MemoryManager& manager = MemoryManager::Instance();
  Heap* current = manager.GetCurrentHeap();
  char* p = new char[100];
  EXPECT_EQ(manager.FindHeap(p), current);
  EXPECT_TRUE(current->Contains(p));
  delete[] p;
}

#if QON_REGION_POISONING

// Each block is made inside the dying child: nothing else may take it in between.
TEST(NewRoutingDeathTest, AOneByteOverrunOfANewBlockIsReported) {
  EXPECT_DEATH(
      {
        volatile char* p = new char[13];
        p[12] = 1;
        p[13] = 1;
      },
      "use-after-poison");
}

TEST(NewRoutingDeathTest, AReadOfADeletedBlockIsReported) {
  struct Record {
    int64_t values[6];
  };
  EXPECT_DEATH(
      {
        Record* record = new Record{};
        volatile int64_t* first = &record->values[0];
        delete record;
        (void)*first;
      },
      "use-after-poison");
}

#endif

}  // namespace
}  // namespace qon

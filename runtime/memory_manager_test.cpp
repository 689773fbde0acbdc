#include "runtime/memory_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <thread>
#include <vector>
#include <cstring>
#include <algorithm>

#include "runtime/semaphore.h"
#include "runtime/system_heap.h"

namespace qon {
namespace {

// The process manager's life cycle changes the process for good (Shutdown turns
// the routing off), so those tests run in a child process: a failed check prints
// and exits non-zero.
#define CHILD_CHECK(condition)                                          \
  do {                                                                  \
    if (!(condition)) {                                                 \
      std::fprintf(stderr, "child check failed: %s\n", #condition);    \
      std::_Exit(1);                                                    \
    }                                                                   \
  } while (0)

template <typename Body>
void RunInChild(Body body) {
  EXPECT_EXIT(
      {
        body();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}
#define RUN_IN_CHILD(...) RunInChild([&] { __VA_ARGS__; })

// This program's new and delete go through the heaps in every build (see
// new_routing_test.cpp).
constexpr bool kNewUsesHeaps = true;

Heap* System() { return &MemoryManager::GetSystemHeap(); }

uint32_t SystemLiveBlocks() {  // the system heap's sizes are the machine's; count its blocks instead
  uint32_t live = 0;
  for (uint32_t i = 0; i < System()->GetRegionCount(); ++i) live += System()->GetRegion(i).liveBlocks;
  return live;
}

TEST(MemoryManager, RegistryKeepsIdsSortedAndBounded) {
  MemoryManager manager;
  Heap a;
  Heap b;
  EXPECT_TRUE(manager.RegisterHeap(5, &a));
  EXPECT_TRUE(manager.RegisterHeap(1, &a));
  EXPECT_TRUE(manager.RegisterHeap(3, &a));
  EXPECT_EQ(manager.GetHeapById(3), nullptr);  // nothing while the manager is down
  ASSERT_TRUE(manager.Initialize(0));
  EXPECT_EQ(manager.GetHeapById(3), &a);
  EXPECT_TRUE(manager.RegisterHeap(3, &b));  // replaces, keeps the count
  EXPECT_EQ(manager.GetRegisteredHeapCount(), 3u);
  EXPECT_EQ(manager.GetHeapById(3), &b);
  EXPECT_EQ(manager.GetHeapById(1), &a);
  EXPECT_EQ(manager.GetHeapById(2), nullptr);
  EXPECT_EQ(manager.GetHeapById(6), nullptr);
  for (uint32_t id = 100; manager.GetRegisteredHeapCount() < MemoryManager::kMaxRegisteredHeaps; id += 7) {
    ASSERT_TRUE(manager.RegisterHeap(id, &a));
  }
  EXPECT_FALSE(manager.RegisterHeap(2, &b));  // the 65th distinct id
  EXPECT_TRUE(manager.RegisterHeap(5, &b));   // replacing still works when full
  EXPECT_EQ(manager.GetHeapById(5), &b);
  EXPECT_EQ(manager.GetHeapById(2), nullptr);
  EXPECT_EQ(manager.GetRegisteredHeapCount(), MemoryManager::kMaxRegisteredHeaps);
}

TEST(MemoryManager, FindHeapReturnsTheDeepestOwner) {
  MemoryManager manager;
  EXPECT_EQ(manager.GetGlobalHeap(), System());
  ASSERT_TRUE(manager.Initialize(1024 * 1024));
  Heap* global = manager.GetGlobalHeap();
  ASSERT_NE(global, System());
  EXPECT_STREQ(global->GetName(), "Global");
  Heap child;
  ASSERT_TRUE(child.Initialize("Child", 128 * 1024, 0, global, &manager));
  Heap grandchild;
  ASSERT_TRUE(grandchild.Initialize("Grandchild", 16 * 1024, 0, &child, &manager));
  Heap sibling;
  ASSERT_TRUE(sibling.Initialize("Sibling", 16 * 1024, 0, global, &manager));

  void* fromGlobal = global->Allocate(100);
  void* fromChild = child.Allocate(100);
  void* fromGrandchild = grandchild.Allocate(100);
  void* fromSibling = sibling.Allocate(100);
  void* fromMalloc = std::malloc(100);
  int onStack = 0;
  struct Case {
    const void* p;
    Heap* owner;
  };
  const Case cases[] = {{fromGlobal, global},   {fromChild, &child},  {fromGrandchild, &grandchild},
                        {fromSibling, &sibling}, {fromMalloc, System()}, {&onStack, System()},
                        {nullptr, System()}};
  for (const Case& c : cases) EXPECT_EQ(manager.FindHeap(c.p), c.owner) << c.owner->GetName();

  // Freeing through the manager reaches the child, not its parents.
  const uint32_t childFree = child.GetTotalFree();
  const uint32_t globalFree = global->GetTotalFree();
  manager.Free(fromGrandchild);
  manager.Free(fromChild);
  EXPECT_GT(child.GetTotalFree(), childFree);
  EXPECT_EQ(global->GetTotalFree(), globalFree);
  EXPECT_EQ(grandchild.GetRegion(0).liveBlocks, 0u);
  manager.Free(fromMalloc);  // foreign: ignored
  std::free(fromMalloc);

  // A heap that is shut down leaves the list; its blocks no longer resolve to it.
  sibling.Shutdown();
  EXPECT_EQ(manager.FindHeap(fromSibling), global);
  manager.Free(fromGlobal);
}

// A parent heap that lends its one child a block of malloc memory as region
// memory and watches, when the child gives it back, whether the child is still
// in the manager's list. The owner search reads a listed heap's region table
// without the heap's lock, so a heap must leave the list before its regions go.
class WatchingParent : public Heap {
 public:
  const Heap* child = nullptr;
  int returned = 0;
  bool childListedOnReturn = false;

 protected:
  void* DoAllocate(size_t size, const AllocOptions& /*options*/) override {
    if (lent_ != nullptr) return nullptr;
    lentSize_ = static_cast<uint32_t>((size + 15) & ~size_t{15});
    lent_ = std::aligned_alloc(16, lentSize_);
    return lent_;
  }
  uint32_t DoGetUsableSize(const void* p) override { return p == lent_ ? lentSize_ : 0; }
  void DoFree(void* p) override {
    if (p != lent_ || p == nullptr) return;
    ++returned;
    childListedOnReturn = childListedOnReturn || child->GetPrevious() != nullptr || child->GetNext() != nullptr;
    std::free(lent_);
    lent_ = nullptr;
  }

 private:
  void* lent_ = nullptr;
  uint32_t lentSize_ = 0;
};

TEST(MemoryManager, AHeapLeavesTheListBeforeItsRegionsGo) {
  MemoryManager manager;
  ASSERT_TRUE(manager.Initialize(1024 * 1024));
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destructor" : "Shutdown");
    WatchingParent parent;
    ASSERT_TRUE(parent.InitializeNoRegion("Parent", 0, manager.GetGlobalHeap(), &manager));
    auto child = std::make_unique<Heap>();
    ASSERT_TRUE(child->Initialize("Child", 64 * 1024, 0, &parent, &manager));
    parent.child = child.get();
    void* block = child->Allocate(100);
    ASSERT_EQ(manager.FindHeap(block), child.get());
    ASSERT_EQ(child->GetPrevious(), &parent);  // listed after its parent
    if (destroy) {
      child.reset();
    } else {
      child->Shutdown();
    }
    EXPECT_EQ(parent.returned, 1);
    EXPECT_FALSE(parent.childListedOnReturn);
  }
}

TEST(MemoryManager, ProcessLifeCycle) {
  RUN_IN_CHILD({
    MemoryManager& manager = MemoryManager::Instance();
    CHILD_CHECK(!manager.IsUp());
    CHILD_CHECK(manager.GetCurrentHeap() == System());
    CHILD_CHECK(&manager.GetCurrentOptions() == &AllocOptions::Default());
    CHILD_CHECK(manager.GetGlobalHeap() == System());
    if (kNewUsesHeaps) {
      int* early = new int(7);
      CHILD_CHECK(System()->Contains(early));
      CHILD_CHECK(manager.FindHeap(early) == System());
      delete early;
    }

    CHILD_CHECK(manager.Initialize(1024 * 1024));
    Heap* global = manager.GetGlobalHeap();
    CHILD_CHECK(global != System());
    CHILD_CHECK(manager.GetCurrentHeap() == global);
    if (kNewUsesHeaps) {
      const uint32_t before = global->GetTotalFree();
      auto* block = new char[100];
      CHILD_CHECK(manager.FindHeap(block) == global);
      CHILD_CHECK(global->GetTotalFree() < before);
      delete[] block;
      CHILD_CHECK(global->GetTotalFree() == before);
    }
    // A thread that never allocated gets "Global" and the default options.
    Heap* seen = nullptr;
    AllocOptions options;
    std::thread([&] {
      seen = manager.GetCurrentHeap();
      options = manager.GetCurrentOptions();
    }).join();
    CHILD_CHECK(seen == global);
    CHILD_CHECK(options.alignment == AllocOptions::Default().alignment);
    CHILD_CHECK(options.accessFlags == AllocOptions::Default().accessFlags);

    manager.Shutdown();
    CHILD_CHECK(!manager.IsUp());
    CHILD_CHECK(!MemoryManager::IsRoutingEnabled());
    CHILD_CHECK(manager.GetCurrentHeap() == System());
    // After shutdown allocation falls back to malloc and frees do nothing.
    void* late = Allocate(64, System(), AllocOptions::Default());
    CHILD_CHECK(late != nullptr && !System()->Contains(late));
    void* fromSystem = System()->Allocate(64);
    const uint32_t liveBlocks = SystemLiveBlocks();
    manager.Free(fromSystem);
    CHILD_CHECK(SystemLiveBlocks() == liveBlocks);
    std::free(late);
  });
}

// The system's objects stand outside the heaps: a semaphore made while "Global"
// serves new (a thread record's, say) is used and closed after the memory system
// has shut down and "Global"'s memory has gone back to "System" and on to others.
TEST(MemoryManager, ASemaphoreOutlivesTheHeapItWasMadeIn) {
  RUN_IN_CHILD({
    MemoryManager& manager = MemoryManager::Instance();
    CHILD_CHECK(manager.Initialize(1024 * 1024));
    const HeapRegion& region = manager.GetGlobalHeap()->GetRegion(0);
    char* const globalBase = region.base;
    const uint32_t globalSize = region.size;
    {
      Semaphore semaphore;
      CHILD_CHECK(semaphore.Create(0, 1));
      manager.Shutdown();
      // "Global"'s memory, handed out again and filled.
      auto* reclaimed = static_cast<unsigned char*>(System()->Allocate(globalSize));
      CHILD_CHECK(reinterpret_cast<char*>(reclaimed) == globalBase);
      std::memset(reclaimed, 0xA5, globalSize);
      CHILD_CHECK(semaphore.Release());
      CHILD_CHECK(semaphore.Wait(0.0) == kWaitSignalled);
      // The semaphore closes here.
    }
    for (uint32_t i = 0; i < globalSize; ++i) CHILD_CHECK(reinterpret_cast<unsigned char*>(globalBase)[i] == 0xA5);
  });
}

TEST(MemoryManager, GlobalWithoutRegionServesNothing) {
  RUN_IN_CHILD({
    MemoryManager& manager = MemoryManager::Instance();
    CHILD_CHECK(manager.Initialize(0));
    CHILD_CHECK(Allocate(10, manager.GetCurrentHeap(), manager.GetCurrentOptions()) == nullptr);
    // The operator itself: a new-expression whose result is only compared may
    // be elided by the compiler, and then it is never null.
    if (kNewUsesHeaps) CHILD_CHECK(::operator new[](100, std::nothrow) == nullptr);
    CHILD_CHECK(manager.GetGlobalHeap()->AddRegion(64 * 1024, AllocOptions::Default(), true));
    CHILD_CHECK(Allocate(10, manager.GetCurrentHeap(), manager.GetCurrentOptions()) != nullptr);
  });
}

TEST(MemoryManager, ThrowingNewThatCannotBeServedEndsWithAMessage) {
  if (!kNewUsesHeaps) GTEST_SKIP() << "new goes straight to malloc in this build";
  EXPECT_DEATH(
      {
        MemoryManager::Instance().Initialize(0);
        char* p = new char[100];
        std::fprintf(stderr, "returned %p\n", static_cast<void*>(p));
      },
      "out of memory: heap \"Global\" cannot allocate 100 bytes");
}

TEST(MemoryManager, NewHonoursExtendedAlignment) {
  struct alignas(128) Wide {
    char bytes[200];
  };
  std::vector<Wide*> blocks;
  for (int i = 0; i < 20; ++i) {
    blocks.push_back(new Wide);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks.back()) % 128, 0u);
  }
  for (int i = 0; i < 20; ++i) {
    auto* small = new char[i + 1];
    EXPECT_EQ(reinterpret_cast<uintptr_t>(small) % 16, 0u);
    delete[] small;
  }
  for (Wide* w : blocks) delete w;
}

uint32_t LiveBlocks(Heap* heap) {
  uint32_t live = 0;
  for (uint32_t i = 0; i < heap->GetRegionCount(); ++i) live += heap->GetRegion(i).liveBlocks;
  return live;
}

// Every delete gives its block back to the heap at once, on any thread: the
// heap's figures are exact after each one, with no flush and no thread's end.
TEST(MemoryManager, DeleteReturnsEveryBlockToItsHeapAtOnce) {
  if (!kNewUsesHeaps) GTEST_SKIP() << "new goes straight to malloc in this build";
  RUN_IN_CHILD({
    MemoryManager& manager = MemoryManager::Instance();
    CHILD_CHECK(manager.Initialize(4 * 1024 * 1024));
    Heap* global = manager.GetGlobalHeap();
    const uint32_t freeAtStart = global->GetTotalFree();
    const uint32_t liveAtStart = LiveBlocks(global);

    // Small, large and over-aligned blocks alike (volatile: no pair may be elided).
    struct alignas(64) Wide {
      char bytes[64];
    };
    char* volatile small = new char[40];
    CHILD_CHECK(LiveBlocks(global) == liveAtStart + 1 && global->GetTotalFree() < freeAtStart);
    delete[] small;
    CHILD_CHECK(LiveBlocks(global) == liveAtStart && global->GetTotalFree() == freeAtStart);
    char* volatile large = new char[1000];
    CHILD_CHECK(LiveBlocks(global) == liveAtStart + 1);
    delete[] large;
    Wide* volatile wide = new Wide;
    CHILD_CHECK(LiveBlocks(global) == liveAtStart + 1);
    delete wide;
    CHILD_CHECK(LiveBlocks(global) == liveAtStart && global->GetTotalFree() == freeAtStart);

    // Blocks deleted on another thread count at once, while that thread still runs.
    std::atomic<int> step{0};
    std::thread worker([&] {
      int* volatile first = new int(0);  // the thread's first allocation, made before the figures are taken
      delete first;
      step = 1;
      while (step != 2) std::this_thread::yield();
      std::vector<int*> blocks;
      blocks.reserve(100);
      for (int i = 0; i < 100; ++i) blocks.push_back(new int(i));
      for (int* p : blocks) delete p;
      std::vector<int*>().swap(blocks);
      step = 3;
      while (step != 4) std::this_thread::yield();
    });
    while (step != 1) std::this_thread::yield();
    const uint32_t freeBeside = global->GetTotalFree();
    const uint32_t liveBeside = LiveBlocks(global);
    step = 2;
    while (step != 3) std::this_thread::yield();
    const bool exact = LiveBlocks(global) == liveBeside && global->GetTotalFree() == freeBeside;
    step = 4;
    worker.join();
    CHILD_CHECK(exact);

    // A block of a child heap inside "Global" is freed through the child.
    {
      Heap child;
      CHILD_CHECK(child.Initialize("Child", 64 * 1024, 0, global));
      const uint32_t childFree = child.GetTotalFree();
      void* fromChild = Allocate(48, &child, AllocOptions::Default());
      CHILD_CHECK(global->FindOwnRegion(fromChild) == nullptr);
      ::operator delete(fromChild);
      CHILD_CHECK(child.GetTotalFree() == childFree);
    }

    // After the heap released its regions and took a new one, new serves from it.
    global->ReleaseAll();
    CHILD_CHECK(global->AddRegion(1024 * 1024, AllocOptions::Default(), true));
    int* volatile fresh = new int(2);
    CHILD_CHECK(global->Contains(fresh) && LiveBlocks(global) == 1);
    delete fresh;
    CHILD_CHECK(LiveBlocks(global) == 0);
  });
}

// A child heap made after "Global" served a delete takes its region out of that
// memory, and its blocks must still go back through the child; once the child is
// gone the memory is "Global"'s again.
TEST(MemoryManager, DeleteAfterAChildHeapAppearsFreesThroughTheChild) {
  if (!kNewUsesHeaps) GTEST_SKIP() << "new goes straight to malloc in this build";
  RUN_IN_CHILD({
    MemoryManager& manager = MemoryManager::Instance();
    CHILD_CHECK(manager.Initialize(4 * 1024 * 1024));
    Heap* global = manager.GetGlobalHeap();
    int* volatile first = new int(1);  // volatile: the pair must not be elided
    delete first;
    {
      Heap child;
      CHILD_CHECK(child.Initialize("Child", 64 * 1024, 0, global));
      const uint32_t childFree = child.GetTotalFree();
      void* fromChild = Allocate(48, &child, AllocOptions::Default());
      CHILD_CHECK(fromChild != nullptr && child.GetTotalFree() < childFree);
      ::operator delete(fromChild);
      CHILD_CHECK(child.GetTotalFree() == childFree);
      CHILD_CHECK(LiveBlocks(&child) == 0);
    }
    const uint32_t liveAfterChild = LiveBlocks(global);
    int* volatile second = new int(2);
    delete second;
    CHILD_CHECK(LiveBlocks(global) == liveAfterChild);
  });
}

// Several threads allocate, reallocate and free through new and delete against a
// shadow copy of each block; afterwards "Global" (its own region, nothing else
// allocating) is back to its starting accounting.
TEST(MemoryManager, ThreadsNewAndDeleteAgainstAShadowModel) {
  if (!kNewUsesHeaps) GTEST_SKIP() << "new goes straight to malloc in this build";
  RUN_IN_CHILD({
    MemoryManager& manager = MemoryManager::Instance();
    CHILD_CHECK(manager.Initialize(32 * 1024 * 1024));
    Heap* global = manager.GetGlobalHeap();
    // Everything the workers need is allocated before the starting figures are taken.
    constexpr int kThreads = 4;
    constexpr int kSlots = 256;
    struct Slot {
      unsigned char* p = nullptr;
      size_t size = 0;
      size_t alignment = 16;
      unsigned char seed = 0;
    };
    std::vector<std::vector<Slot>> slots(kThreads, std::vector<Slot>(kSlots));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    const uint32_t freeAtStart = global->GetTotalFree();
    const uint32_t liveAtStart = LiveBlocks(global);
    auto fill = [](Slot& s) {
      for (size_t i = 0; i < s.size; ++i) s.p[i] = static_cast<unsigned char>(s.seed + i * 31);
    };
    auto intact = [](const Slot& s) {
      for (size_t i = 0; i < s.size; ++i) {
        if (s.p[i] != static_cast<unsigned char>(s.seed + i * 31)) return false;
      }
      return reinterpret_cast<uintptr_t>(s.p) % s.alignment == 0;
    };
    auto release = [](Slot& s) {
      if (s.alignment > 16) {
        ::operator delete[](s.p, std::align_val_t(s.alignment));
      } else {
        delete[] s.p;
      }
      s.p = nullptr;
    };
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        uint32_t x = 77u + static_cast<uint32_t>(t);
        auto next = [&x] { return x = x * 1664525u + 1013904223u, x >> 8; };
        for (int step = 0; step < 30000; ++step) {
          Slot& s = slots[t][next() % kSlots];
          if (s.p != nullptr && !intact(s)) ++failures;
          const size_t size = next() % 8 == 0 ? next() % 5000 : next() % 300;
          const size_t alignment = next() % 10 == 0 ? size_t{64} << (next() % 3) : 16;
          unsigned char* fresh = alignment > 16 ? static_cast<unsigned char*>(::operator new[](size, std::align_val_t(alignment)))
                                                : new unsigned char[size];
          if (s.p != nullptr && next() % 2 == 0) {
            // Reallocate: carry the old contents over.
            const size_t keep = std::min(size, s.size);
            if (keep != 0) std::memcpy(fresh, s.p, keep);
            for (size_t i = 0; i < keep; ++i) {
              if (fresh[i] != static_cast<unsigned char>(s.seed + i * 31)) ++failures;
            }
          }
          if (s.p != nullptr) release(s);
          s.p = fresh;
          s.size = size;
          s.alignment = alignment;
          s.seed = static_cast<unsigned char>(next());
          fill(s);
        }
      });
    }
    for (auto& thread : threads) thread.join();
    // Every thread's last blocks are live together: none may overlap another.
    std::vector<std::pair<uintptr_t, uintptr_t>> spans;
    for (auto& perThread : slots) {
      for (Slot& s : perThread) {
        if (s.p == nullptr) continue;
        if (!intact(s)) ++failures;
        spans.emplace_back(reinterpret_cast<uintptr_t>(s.p), reinterpret_cast<uintptr_t>(s.p) + s.size);
      }
    }
    std::sort(spans.begin(), spans.end());
    for (size_t i = 0; i + 1 < spans.size(); ++i) {
      if (spans[i].second > spans[i + 1].first) ++failures;
    }
    std::vector<std::pair<uintptr_t, uintptr_t>>().swap(spans);
    for (auto& perThread : slots) {
      for (Slot& s : perThread) {
        if (s.p != nullptr) release(s);
      }
    }
    CHILD_CHECK(failures.load() == 0);
    CHILD_CHECK(LiveBlocks(global) == liveAtStart);
    CHILD_CHECK(global->GetTotalFree() == freeAtStart);
  });
}

// Heaps come and go on some threads while others allocate and free through the
// manager: the list of heaps changes under the manager lock, so no free walks a
// heap that is being unlinked, and every block reaches its owner.
TEST(MemoryManager, HeapsComeAndGoWhileOtherThreadsFree) {
  MemoryManager& manager = MemoryManager::Instance();
  Heap shared;
  ASSERT_TRUE(shared.Initialize("SharedForFree", 1024 * 1024, 0, System()));
  const uint32_t sharedFree = shared.GetTotalFree();
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  auto churn = [&] {
    for (int round = 0; round < 300; ++round) {
      Heap heap;
      if (!heap.Initialize("Churn", 32 * 1024, 0, System())) {
        ++failures;
        continue;
      }
      const uint32_t before = heap.GetTotalFree();
      void* blocks[16];
      for (void*& p : blocks) p = heap.Allocate(100);
      for (void* p : blocks) {
        if (manager.FindHeap(p) != &heap) ++failures;
        manager.Free(p);
      }
      if (heap.GetTotalFree() != before) ++failures;
    }
  };
  auto user = [&] {
    while (!stop.load()) {
      void* blocks[32];
      for (void*& p : blocks) p = shared.Allocate(48);
      for (void* p : blocks) manager.Free(p);
    }
  };
  std::vector<std::thread> threads;
  threads.emplace_back(user);
  threads.emplace_back(user);
  threads.emplace_back(churn);
  threads.emplace_back(churn);
  threads[3].join();
  threads[2].join();
  stop = true;
  threads[1].join();
  threads[0].join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(shared.GetTotalFree(), sharedFree);
}

}  // namespace
}  // namespace qon

#include "runtime/resource_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/fixed_string.h"
#include "runtime/io/async_io.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_load_context.h"
#include "runtime/thread_manager.h"

namespace qon {
namespace {

// Each loaded object is a std::string holding the resource name; the hooks
// below record what the manager asked for.
struct Log {
  std::vector<std::string> loads;
  std::vector<std::string> frees;
  std::vector<std::string> completions;
  int failuresLeft = 0;
  ResourceHandle nested;  // what the nested loader asked for
  bool nestedReady = false;
};
Log* g_log = nullptr;

void* LoadName(ResourceManager*, const String* name, ResourceLoadContext*) {
  g_log->loads.push_back(name->CStr());
  if (g_log->failuresLeft > 0) {
    --g_log->failuresLeft;
    return nullptr;
  }
  return new std::string(name->CStr());
}

// Yields a few times as a loader waiting for data would.
void* LoadSlowly(ResourceManager* manager, const String* name, ResourceLoadContext* context) {
  for (int i = 0; i < 3 && context->HasJob(); ++i) Job::Yield();
  return LoadName(manager, name, context);
}

// Reads the whole file of that name through the context.
void* LoadFile(ResourceManager*, const String* name, ResourceLoadContext* context) {
  FileStream stream(Path(name->CStr()), OpenExisting);
  if (!stream.IsOpen()) return nullptr;
  std::string bytes(stream.GetSize(), '\0');
  if (context->Read(&stream, bytes.data(), stream.GetSize(), 0, nullptr, nullptr) != bytes.size()) return nullptr;
  g_log->loads.push_back(name->CStr());
  return new std::string(bytes);
}

// Asks for another resource and waits for it inside its own job.
void* LoadWithDependency(ResourceManager* manager, const String* name, ResourceLoadContext* context) {
  g_log->nested = manager->GetByClass("Thing", String("dependency"));
  g_log->nestedReady = manager->EnsureLoaded(g_log->nested);
  return LoadName(manager, name, context);
}

// Finds its file there but unusable: reports it and loads nothing. Yields a
// few times first, as a loader waiting for its read would.
void* LoadDamaged(ResourceManager*, const String* name, ResourceLoadContext* context) {
  for (int i = 0; i < 3 && context->HasJob(); ++i) Job::Yield();
  g_log->loads.push_back(name->CStr());
  context->ReportFault(name->CStr(), (std::string("cut short: ") + name->CStr()).c_str());
  return nullptr;
}

void FreeName(void* object) {
  auto* text = static_cast<std::string*>(object);
  g_log->frees.push_back(*text);
  delete text;
}

void OnLoaded(ResourceLoadedArgs* args) {
  g_log->completions.push_back(std::string(args->name.CStr()) + "#" + std::to_string(args->value));
}

std::string Text(const ResourceHandle& handle) {
  return handle.Get() != nullptr ? *static_cast<std::string*>(handle.Get()) : "<null>";
}

const char kThing[] = "thing";
const char kSlow[] = "slow";
const char kFile[] = "file";
const char kNesting[] = "nesting";
const char kDamaged[] = "damaged";

class ResourceManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log = &log_;
    manager_.RegisterType(kThing, "Thing", &LoadName, &FreeName);
    manager_.RegisterType(kSlow, "Slow", &LoadSlowly, &FreeName);
    manager_.RegisterType(kFile, "File", &LoadFile, &FreeName);
    manager_.RegisterType(kNesting, "Nesting", &LoadWithDependency, &FreeName);
    manager_.RegisterType(kDamaged, "Damaged", &LoadDamaged, &FreeName);
  }
  void TearDown() override {
    log_.nested.Reset();
    manager_.Shutdown();
    g_log = nullptr;
  }
  // Updates until the handle is ready; returns the number of updates it took (-1: never).
  int UpdateUntilReady(const ResourceHandle& handle, int limit = 1000) {
    for (int updates = 1; updates <= limit; ++updates) {
      manager_.Update();
      if (handle.IsReady()) return updates;
    }
    return -1;
  }

  Log log_;
  ResourceManager manager_{nullptr};
};

TEST_F(ResourceManagerTest, SynchronousLoadAndKeys) {
  ResourceHandle handle = manager_.GetByClass("Thing", String("textures/white4x4.png"));
  ASSERT_FALSE(handle.IsNull());
  EXPECT_FALSE(handle.IsReady());  // Get never loads
  EXPECT_TRUE(log_.loads.empty());
  EXPECT_TRUE(manager_.LoadLocked(handle, ResourceManager::kSynchronous, &OnLoaded, 7));
  EXPECT_EQ(Text(handle), "textures/white4x4.png");
  EXPECT_EQ(log_.completions, std::vector<std::string>{"textures/white4x4.png#7"});
  // Loaded: true at once, no second load and no second callback.
  EXPECT_TRUE(manager_.LoadLocked(handle, 5, &OnLoaded, 8));
  EXPECT_EQ(log_.loads.size(), 1u);
  EXPECT_EQ(log_.completions.size(), 1u);

  FixedString<255> printed;
  handle.GetEntry()->key.Print(printed);
  EXPECT_STREQ(printed.CStr(), "thing://textures/white4x4.png");
  // Names with one hash are one entry; an unknown class or an empty name gives an empty handle.
  EXPECT_EQ(manager_.GetByClass("Thing", String("TEXTURES\\WHITE4X4.PNG")).GetEntry(), handle.GetEntry());
  EXPECT_TRUE(manager_.GetByClass("Unregistered", String("x")).IsNull());
  EXPECT_TRUE(manager_.GetByClass("Thing", String("")).IsNull());
}

TEST_F(ResourceManagerTest, TablesByNameAndLoadsOfNoEntry) {
  EXPECT_TRUE(manager_.GetTable("hints/objects.table.csv").IsNull());  // no type serves "Table" yet
  static const char kTable[] = "table";
  manager_.RegisterType(kTable, "Table", &LoadName, &FreeName);
  ResourceHandle table = manager_.GetTable("hints/objects.table.csv");
  ASSERT_FALSE(table.IsNull());
  FixedString<255> printed;
  table.GetEntry()->key.Print(printed);
  EXPECT_STREQ(printed.CStr(), "table://hints/objects.table.csv");
  EXPECT_TRUE(log_.loads.empty());
  EXPECT_TRUE(manager_.GetTable("").IsNull());
  EXPECT_TRUE(manager_.GetTable(nullptr).IsNull());
  EXPECT_FALSE(manager_.LoadLocked(ResourceHandle(), ResourceManager::kSynchronous, &OnLoaded, 1));
  EXPECT_TRUE(log_.completions.empty());
}

TEST_F(ResourceManagerTest, RegisteringTwiceKeepsTheFirst) {
  EXPECT_FALSE(manager_.RegisterType(kThing, "Thing", &LoadSlowly, &FreeName));
  static const char kSecond[] = "thing2";
  manager_.RegisterType(kSecond, "Thing", &LoadSlowly, &FreeName);
  EXPECT_EQ(manager_.MakeKey(String("a"), "Thing").GetType(), kThing);
}

// Two subsystems register a "bundle" each under their own class; even with
// one address for both names (as merged literals have) the two are distinct
// types with their own loaders and entries.
TEST_F(ResourceManagerTest, OneTypeNameUnderTwoClassesIsTwoTypes) {
  EXPECT_TRUE(manager_.RegisterType(kThing, "Other", &LoadSlowly, &FreeName));
  const ResourceKey first = manager_.MakeKey(String("a"), "Thing");
  const ResourceKey second = manager_.MakeKey(String("a"), "Other");
  EXPECT_EQ(first.GetType(), kThing);
  ASSERT_NE(second.GetType(), nullptr);
  EXPECT_NE(second.GetType(), kThing);
  EXPECT_STREQ(second.GetType(), "thing");

  ResourceHandle thing = manager_.GetByClass("Thing", String("a"));
  ResourceHandle other = manager_.GetByClass("Other", String("a"));
  EXPECT_NE(thing.GetEntry(), other.GetEntry());
  EXPECT_TRUE(manager_.EnsureLoaded(thing));
  EXPECT_FALSE(other.IsReady());  // loading one loads only its own entry
  EXPECT_TRUE(manager_.EnsureLoaded(other));
  EXPECT_EQ(Text(other), "a");
  EXPECT_EQ(log_.loads.size(), 2u);
  FixedString<255> printed;
  other.GetEntry()->key.Print(printed);
  EXPECT_STREQ(printed.CStr(), "thing://a");
}

TEST_F(ResourceManagerTest, DynamicKeysAndAdd) {
  EXPECT_STREQ(manager_.MakeDynamicKey(nullptr, "Thing").name.CStr(), "dynamic:1");
  EXPECT_STREQ(manager_.MakeDynamicKey("target", "Thing").name.CStr(), "dynamic:target");
  EXPECT_STREQ(manager_.MakeDynamicKey(nullptr, "Thing").name.CStr(), "dynamic:2");
  EXPECT_TRUE(manager_.MakeDynamicKey(nullptr, "Unregistered").IsNull());

  auto* one = new std::string("one");
  ResourceHandle first = manager_.AddByClass("Thing", one, "same");
  ResourceHandle second = manager_.AddByClass("Thing", new std::string("two"), "same");
  EXPECT_EQ(first.GetEntry(), second.GetEntry());
  EXPECT_EQ(Text(first), "two");
  first.Reset();
  second.Reset();
  manager_.Update();
  EXPECT_EQ(log_.frees, std::vector<std::string>{"two"});  // "one" is no longer reachable: its owner frees it
  delete one;
}

TEST_F(ResourceManagerTest, FreeRunsOnceAfterTheLastHandleGoes) {
  ResourceHandle handle = manager_.GetByClass("Thing", String("a"));
  ASSERT_TRUE(manager_.EnsureLoaded(handle));
  ResourceHandle copy = handle;
  ResourceHandle assigned;
  assigned = copy;
  handle.Reset();
  copy.Reset();
  manager_.Update();
  EXPECT_TRUE(log_.frees.empty());
  EXPECT_TRUE(assigned.IsReady());
  assigned.Reset();
  EXPECT_TRUE(log_.frees.empty());  // releasing frees nothing at once
  EXPECT_EQ(manager_.GetEntryCount(), 1u);
  manager_.Update();
  EXPECT_EQ(log_.frees, std::vector<std::string>{"a"});
  EXPECT_EQ(manager_.GetEntryCount(), 0u);
  manager_.Update();
  EXPECT_EQ(log_.frees.size(), 1u);
}

TEST_F(ResourceManagerTest, FailedLoadLeavesTheEntryUnloadedAndTriesAgain) {
  log_.failuresLeft = 1;
  ResourceHandle handle = manager_.GetByClass("Thing", String("flaky"));
  EXPECT_FALSE(manager_.LoadLocked(handle, ResourceManager::kSynchronous, &OnLoaded, 1));
  EXPECT_FALSE(handle.IsReady());
  EXPECT_TRUE(log_.completions.empty());
  EXPECT_TRUE(manager_.EnsureLoaded(handle));
  EXPECT_EQ(log_.loads.size(), 2u);
}

// What a loader reports of its file is kept for the program, from loads now
// and in jobs: the first fault until it is taken.
TEST_F(ResourceManagerTest, KeepsTheFirstFaultALoaderReportsUntilTaken) {
  std::string file, why;
  EXPECT_FALSE(manager_.TakeLoadFault(&file, &why));
  ResourceHandle now = manager_.GetByClass("Damaged", String("now"));
  ResourceHandle later = manager_.GetByClass("Damaged", String("later"));
  EXPECT_FALSE(manager_.EnsureLoaded(now));
  ASSERT_TRUE(manager_.LoadLocked(later, 100));
  for (int i = 0; i < 20 && manager_.IsLoading(); ++i) manager_.Update();
  EXPECT_EQ(log_.loads, (std::vector<std::string>{"now", "later"}));
  ASSERT_TRUE(manager_.TakeLoadFault(&file, &why));
  EXPECT_EQ(file, "now");
  EXPECT_EQ(why, "cut short: now");
  EXPECT_FALSE(manager_.TakeLoadFault(&file, &why)) << "taken once; the later fault came while one was kept";

  ASSERT_TRUE(manager_.LoadLocked(later, 100));
  for (int i = 0; i < 20 && manager_.IsLoading(); ++i) manager_.Update();
  ASSERT_TRUE(manager_.TakeLoadFault(&file, &why));
  EXPECT_EQ(file, "later");
}

// Faults told to the manager itself (a texture that does not decode is found
// on the main thread, outside any load) keep the first as well, whether it
// came that way or from a load's context; a name of nothing is no fault.
TEST_F(ResourceManagerTest, AFaultToldDirectlyKeepsTheFirstAsALoadsDoes) {
  std::string file, why;
  manager_.ReportFault("", "no file");
  EXPECT_FALSE(manager_.TakeLoadFault(&file, &why));
  manager_.ReportFault("textures/first.dds", "does not decode");
  manager_.ReportFault("textures/second.dds", "does not decode either");
  ResourceHandle now = manager_.GetByClass("Damaged", String("now"));
  EXPECT_FALSE(manager_.EnsureLoaded(now));
  ASSERT_TRUE(manager_.TakeLoadFault(&file, &why));
  EXPECT_EQ(file, "textures/first.dds");
  EXPECT_EQ(why, "does not decode");
  EXPECT_FALSE(manager_.TakeLoadFault(&file, &why));
}

TEST_F(ResourceManagerTest, CancelLoadFreesAReferencedObjectButKeepsTheEntry) {
  ResourceHandle handle = manager_.GetByClass("Thing", String("kept"));
  ASSERT_TRUE(manager_.EnsureLoaded(handle));
  {
    ScopedLock guard(manager_.GetLock());
    manager_.CancelLoad(handle.GetEntry());
  }
  EXPECT_FALSE(handle.IsReady());  // unload requested, object still there
  EXPECT_NE(handle.Get(), nullptr);
  manager_.Update();
  EXPECT_EQ(log_.frees, std::vector<std::string>{"kept"});
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(manager_.GetEntryCount(), 1u);
  EXPECT_TRUE(manager_.EnsureLoaded(handle));  // reloads
  EXPECT_EQ(log_.loads.size(), 2u);
}

TEST_F(ResourceManagerTest, CancellingAWaitingLoadReleasesItsEntry) {
  ResourceHandle handle = manager_.GetByClass("Slow", String("never"));
  ASSERT_TRUE(manager_.LoadLocked(handle, 100));
  {
    ScopedLock guard(manager_.GetLock());
    manager_.CancelLoad(handle.GetEntry());
  }
  handle.Reset();
  for (int i = 0; i < 10 && manager_.IsLoading(); ++i) manager_.Update();
  EXPECT_FALSE(manager_.IsLoading());
  manager_.Update();
  EXPECT_TRUE(log_.loads.empty());  // the loader never ran
  EXPECT_EQ(manager_.GetEntryCount(), 0u);
}

TEST_F(ResourceManagerTest, AsynchronousLoadsRunOneAtATimeOverSeveralUpdates) {
  ResourceHandle a = manager_.GetByClass("Slow", String("a"));
  ResourceHandle b = manager_.GetByClass("Slow", String("b"));
  EXPECT_TRUE(manager_.LoadLocked(a, 100, &OnLoaded, 1));
  EXPECT_TRUE(manager_.LoadLocked(a, 200, &OnLoaded, 2));  // the same job; the first callback stays
  EXPECT_TRUE(manager_.LoadLocked(b, 100, &OnLoaded, 3));
  EXPECT_TRUE(manager_.IsLoading());
  EXPECT_FALSE(a.IsReady());  // still loading
  const int updates = UpdateUntilReady(a);
  EXPECT_GT(updates, 1);
  EXPECT_TRUE(UpdateUntilReady(b) > 0);
  while (manager_.IsLoading()) manager_.Update();
  EXPECT_EQ(log_.loads.size(), 2u);
  std::sort(log_.completions.begin(), log_.completions.end());
  EXPECT_EQ(log_.completions, (std::vector<std::string>{"a#1", "b#3"}));
}

TEST_F(ResourceManagerTest, SynchronousLoadWhileAnAsynchronousOneIsPending) {
  ResourceHandle handle = manager_.GetByClass("Slow", String("pending"));
  ASSERT_TRUE(manager_.LoadLocked(handle, 100));
  manager_.Update();
  EXPECT_FALSE(handle.IsReady());
  EXPECT_TRUE(manager_.LoadLocked(handle, ResourceManager::kSynchronous));  // pumps the pending load
  EXPECT_TRUE(handle.IsReady());
  EXPECT_EQ(handle.GetEntry()->context, nullptr);
  EXPECT_FALSE(manager_.IsLoading());
  EXPECT_EQ(log_.loads.size(), 1u);
}

TEST_F(ResourceManagerTest, ALoaderWaitsForTheResourceItRequests) {
  ResourceHandle handle = manager_.GetByClass("Nesting", String("outer"));
  ASSERT_TRUE(manager_.LoadLocked(handle, 100));
  EXPECT_GT(UpdateUntilReady(handle), 0);
  EXPECT_TRUE(log_.nestedReady);
  EXPECT_EQ(Text(log_.nested), "dependency");
}

// A job of another manager waiting for a load that nobody pumps (the game
// shutting down with a room-load job parked in a resource wait): that
// manager's Shutdown cancels the job, which stops waiting and ends.
TEST_F(ResourceManagerTest, AJobAskedToCancelStopsWaitingForItsResource) {
  struct Waiter {
    ResourceManager* manager;
    ResourceHandle handle;
    int result = -1;
  } waiter{&manager_, manager_.GetByClass("Thing", String("never pumped"))};
  FiberManager fibers;
  ASSERT_TRUE(fibers.Initialize());
  ASSERT_TRUE(fibers.CreateJob("waiter", [](void* data) -> int32_t {
    auto* w = static_cast<Waiter*>(data);
    w->result = w->manager->EnsureLoaded(w->handle) ? 1 : 0;
    return 0;
  }, &waiter).IsValid());
  for (int pass = 0; pass < 5; ++pass) EXPECT_TRUE(fibers.RunOnce());  // the load waits its turn in Update
  EXPECT_EQ(waiter.result, -1);
  fibers.Shutdown();  // ends: the job returns from its wait
  EXPECT_EQ(waiter.result, 0);
  EXPECT_FALSE(waiter.handle.IsReady());
  // The load itself goes on with the next updates.
  EXPECT_GT(UpdateUntilReady(waiter.handle), 0);
  EXPECT_EQ(Text(waiter.handle), "never pumped");
}

TEST_F(ResourceManagerTest, LoaderReadsThroughTheAsynchronousService) {
  if (!ThreadManager::Instance().IsInitialized()) {
    ASSERT_TRUE(ThreadManager::Instance().Initialize());
  }
  ASSERT_TRUE(AsyncIO::Instance().Initialize(MemoryManager::Instance().GetGlobalHeap()));
  char templ[] = "/tmp/zem_resource_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(templ), 0);
  const std::string bytes(300000, 'r');
  std::FILE* f = std::fopen("blob.bin", "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);

  ResourceHandle handle = manager_.GetByClass("File", String("blob.bin"));
  ASSERT_TRUE(manager_.LoadLocked(handle, 100));
  EXPECT_GT(UpdateUntilReady(handle, 100000), 0);
  EXPECT_EQ(Text(handle), bytes);
  handle.Reset();
  manager_.Update();
  AsyncIO::Instance().Shutdown();
  ThreadManager::Instance().ReleaseFinishedThreads();
  ASSERT_EQ(chdir(previous), 0);
  std::system((std::string("rm -rf ") + templ).c_str());
}

TEST(ResourceManagerShutdown, HandlesMayOutliveTheManager) {
  Log log;
  g_log = &log;
  ResourceHandle survivor;
  {
    ResourceManager manager(nullptr);
    manager.RegisterType(kThing, "Thing", &LoadName, &FreeName);
    survivor = manager.GetByClass("Thing", String("late"));
    ASSERT_TRUE(manager.EnsureLoaded(survivor));
  }
  EXPECT_TRUE(log.frees.empty());  // referenced objects are not freed by the shutdown
  delete static_cast<std::string*>(survivor.Get());
  survivor.Reset();  // touches the entry record, which must still be valid
  g_log = nullptr;
}

TEST(ResourceLoadContext, PriorityAndCancelledReads) {
  ResourceLoadContext sync(0xFFFFFFFFu, JobHandle());
  EXPECT_EQ(sync.AdjustPriority(1), 0xFFFFFFFFu);
  EXPECT_EQ(sync.AdjustPriority(-1), 0xFFFFFFFEu);
  EXPECT_FALSE(sync.HasJob());
  EXPECT_FALSE(sync.Cancel());  // nothing to cancel without a job
  EXPECT_TRUE(sync.SetPriority(5));
  EXPECT_EQ(sync.GetPriority(), 5u);

  // Inside a job that was asked to cancel, Read returns 0 before issuing anything.
  FiberManager fibers;
  ASSERT_TRUE(fibers.Initialize());
  struct Probe {
    ResourceLoadContext* context = nullptr;
    uint32_t got = 99;
  } probe;
  JobHandle job = fibers.CreateJob("probe", [](void* data) -> int32_t {
    auto* p = static_cast<Probe*>(data);
    Job::Yield();  // the test cancels the job here
    char buffer[4];
    p->got = p->context->Read(nullptr, buffer, 4, 0, nullptr, nullptr);  // a null stream: must not be touched
    return 0;
  }, &probe);
  ResourceLoadContext context(100, job);
  probe.context = &context;
  EXPECT_TRUE(fibers.RunOnce());  // the job runs up to its yield
  EXPECT_TRUE(context.Cancel());
  EXPECT_TRUE(context.IsCancelled());
  EXPECT_FALSE(context.Cancel());
  fibers.RunUntilIdle();
  EXPECT_EQ(probe.got, 0u);
  // Its reads came up short because it was stopped: not the file's fault.
  context.ReportFault("rooms/hall.room", "only 0 of its 1524 bytes could be read");
  EXPECT_FALSE(context.HasFault());
  job.Reset();
  fibers.Shutdown();
}

// A load that finds several faults tells the first: the one its file shows
// first, the same at every load.
TEST(ResourceLoadContext, TheFirstFaultOfALoadStands) {
  ResourceLoadContext context(0, JobHandle());
  context.ReportFault(nullptr, "no file");
  EXPECT_FALSE(context.HasFault());
  context.ReportFault("rooms/hall.room", "RoomData.layers: outside the file");
  context.ReportFault("textures/wall.dds", "does not decode");
  EXPECT_EQ(context.GetFaultFile(), "rooms/hall.room");
  EXPECT_EQ(context.GetFaultReason(), "RoomData.layers: outside the file");
}

// A file whose read comes up short (a sysfs file says 4096 bytes and gives a
// few) is no blob, and the load tells it as that file's fault with the count.
TEST(ResourceBlob, AShortReadIsNoBlobAndIsTheFilesFault) {
  const char* kShort = "/sys/devices/system/cpu/online";
  std::FILE* probe = std::fopen(kShort, "rb");
  if (probe == nullptr) GTEST_SKIP() << "no " << kShort << " here";
  char buffer[64];
  const size_t real = std::fread(buffer, 1, sizeof(buffer), probe);
  std::fclose(probe);
  char templ[] = "/tmp/zem_short_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(templ), 0);
  ASSERT_EQ(symlink(kShort, "short.bin"), 0);
  FileStream stream;
  ASSERT_TRUE(stream.Open(Path("short.bin"), OpenExisting, AccessRead));
  const uint32_t claimed = stream.GetSize();
  stream.Close();
  ResourceLoadContext context(0, JobHandle());
  ResourceBlob* blob = claimed > real ? ReadResourceBlob("short.bin", &context) : nullptr;
  ASSERT_EQ(chdir(previous), 0);
  std::system((std::string("rm -rf ") + templ).c_str());
  if (claimed <= real) GTEST_SKIP() << kShort << " reads whole here";
  EXPECT_EQ(blob, nullptr);
  delete blob;
  EXPECT_EQ(context.GetFaultFile(), "short.bin");
  EXPECT_EQ(context.GetFaultReason(),
            "only " + std::to_string(real) + " of its " + std::to_string(claimed) + " bytes could be read");
}

TEST(ResourceHandle, EmptyHandle) {
  ResourceHandle handle;
  EXPECT_TRUE(handle.IsNull());
  EXPECT_FALSE(handle.IsReady());
  EXPECT_EQ(handle.Get(), nullptr);
  EXPECT_EQ(handle.GetIfReady(), nullptr);
}

}  // namespace
}  // namespace qon

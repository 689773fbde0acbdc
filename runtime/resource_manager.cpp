/*
 * Turns class names into type identities, keys into counted entries, and load requests into
 * finished objects. Load either calls the type's loader on the spot or queues a PendingLoad whose
 * job runs LoadJob. UpdateLoads then advances the jobs, retires finished ones and lets the next
 * one start, and CollectReleased frees what no handle needs. An entry's context pointer is the
 * shared sign that a load is in progress: it is set when the load begins and cleared when it is
 * retired. Init must succeed before entries can be made, and Shutdown drains the jobs before it
 * drops the tables.
 */
#include "runtime/resource_manager.h"

#include <atomic>
#include <cstring>
#include <memory>

#if defined(ZEMBROLIA_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

#include "runtime/debug_log.h"
#include "runtime/fixed_string.h"
#include "runtime/format.h"
#include "runtime/memory_manager.h"

namespace qon {

namespace {

// Compared with JobHandle::GetState in UpdateLoads, so both values must agree with the states the
// fiber manager reports.
constexpr uint32_t kJobSuspended = 3;
constexpr uint32_t kJobDone = 5;

std::atomic<ResourceManager*> g_instance{nullptr};

}  // namespace

// --- Life cycle ---

ResourceManager::ResourceManager(Heap* heap) {
  Init(heap);
  g_instance.store(this);
}

ResourceManager::~ResourceManager() {
  ResourceManager* self = this;
  // Clears the pointer just when it still names this manager. If A is built and then B, destroying
  // A leaves B registered. The exchange overwrites its first argument on failure, hence the local
  // copy of this.
  g_instance.compare_exchange_strong(self, nullptr);
  // A virtual call in a destructor runs this class's own Shutdown, not an override.
  Shutdown();
}

ResourceManager* ResourceManager::GetInstance() { return g_instance.load(); }

bool ResourceManager::Init(Heap* heap) {
  // A repeated Init starts from empty tables; on a new manager this returns at once.
  Shutdown();
  heap_ = heap != nullptr ? heap : MemoryManager::Instance().GetGlobalHeap();
  heap = heap_;
  // Set before the steps that can fail, because Shutdown does nothing while the flag is false and
  // the cleanup below relies on it.
  initialised_ = true;
  typeByClass_ = SortedMap<String, const char*>(heap);
  types_ = SortedMap<const char*, ResourceType>(heap);
  pending_ = SortedMap<ResourceKey, PendingLoad*>(heap);
  entries_ = new KeyedPool<ResourceKey, ResourceEntry>();
  if (!entries_->Initialize(kEntriesPerBlock, heap) ||
      !loaders_.Initialize(heap, "Async Resources Fiber Manager", kLoaderStackSize)) {
    Shutdown();
  }
  return initialised_;
}

// Works in stages: cancel the pending loads, let their jobs end, retire and collect them, then
// drop the tables. A second call returns at the flag.
void ResourceManager::Shutdown() {
  if (!initialised_) {
    return;
  }
  if (entries_ != nullptr) {
    {
      ScopedLock guard(lock_);
      for (uint32_t i = 0; i < pending_.Count(); ++i) {
        if (ResourceLoadContext* context = pending_.ValueAt(i)->entry->context) {
          context->Cancel();
        }
      }
    }
    loaders_.RunUntilIdle();
    ScopedLock guard(lock_);
    // Retiring comes first because it drops the reference held for each finished job; until then
    // CollectReleased would see those entries as in use.
    UpdateLoads();
    CollectReleased();
  }
  loaders_.Shutdown();
  typeByClass_.Clear();
  types_.Clear();
  pending_.Clear();
  if (entries_ != nullptr) {
    // Counts entries that still have a reference. A single one keeps the whole table, since the
    // records are released together.
    uint32_t referenced = 0;
    for (uint32_t i = 0; i < entries_->GetMap().Count(); ++i) {
      referenced += entries_->GetMap().ValueAt(i)->GetReferenceCount() != 0;
    }
    if (referenced == 0) {
      entries_->DestroyAll();
      delete entries_;
    } else {
      // Handles that outlive the manager still release their entry's count:
      // those records must stay valid, so the table is given up, not freed.
      DebugLog("ResourceManager::Shutdown: %u entries still referenced; their records are kept", referenced);
#if defined(ZEMBROLIA_SANITIZE)
      __lsan_ignore_object(entries_);
#endif
    }
    entries_ = nullptr;
  }
  faultFile_.clear();
  faultWhy_.clear();
  initialised_ = false;
}

// --- Types and keys ---

bool ResourceManager::RegisterType(const char* typeName, const char* className, ResourceLoadFn load,
                                   ResourceFreeFn free) {
  ScopedLock guard(lock_);
  // A type is its class: the same type name under another class (the 2D
  // toolkit's "bundle" and the presentation's) is a second type, and it must
  // not share the first one's identity even when the linker gave both names
  // one address.
  const char* identity = typeName;
  if (const ResourceType* existing = types_.FindValue(typeName)) {
    if (std::strcmp(existing->className, className) == 0) {
      return false;
    }
    // The copy has an address of its own, which sets this type apart from the first.
    // typeNameCopies_ owns the characters; the maps hold just the pointer.
    const size_t length = std::strlen(typeName) + 1;
    typeNameCopies_.push_back(std::make_unique<char[]>(length));
    std::memcpy(typeNameCopies_.back().get(), typeName, length);
    identity = typeNameCopies_.back().get();
  }
  typeByClass_.Insert(String(className, heap_), identity);
  ResourceType type;
  type.typeName = identity;
  // Kept as a pointer, so the caller's string must outlive the registration.
  type.className = className;
  type.load = load;
  type.free = free;
  // Reports the insertion into types_ alone. Registering "thing2" for class "Thing" after "thing"
  // adds a type, yet MakeKey for "Thing" still gives "thing".
  return types_.Insert(identity, type).inserted;
}

const ResourceType* ResourceManager::FindType(const char* typeName) { return types_.FindValue(typeName); }

ResourceKey ResourceManager::MakeKey(const StringBase& name, const char* className) {
  const char* const* typeName = typeByClass_.FindValue(String(className));
  if (typeName == nullptr) {
    return ResourceKey::Null();
  }
  return ResourceKey(*typeName, name);
}

ResourceKey ResourceManager::MakeDynamicKey(const char* text, const char* className) {
  const char* const* typeName = typeByClass_.FindValue(String(className));
  ResourceType* type = typeName != nullptr ? types_.FindValue(*typeName) : nullptr;
  if (type == nullptr) {
    return ResourceKey::Null();
  }
  FixedString<255> name;
  if (text != nullptr) {
    Format(name, "{0}{1}", "dynamic:", text);
  } else {
    // The counter belongs to the type, starts at 1 and moves on just for unnamed keys: null,
    // "target", null give dynamic:1, dynamic:target, dynamic:2.
    Format(name, "{0}{1}", "dynamic:", type->dynamicCounter++);
  }
  return ResourceKey(*typeName, name);
}

// --- Entries and handles ---

ResourceEntry* ResourceManager::FindOrAddEntry(const ResourceKey& key, uint32_t flags) {
  // There is no table before a successful Init or after Shutdown; callers then get an empty
  // handle.
  if (entries_ == nullptr) {
    return nullptr;
  }
  ResourceEntry* entry = entries_->FindOrCreate(key);
  if (entry != nullptr) {
    // Flags accumulate: a later request without a flag does not take it away.
    entry->flags.fetch_or(flags);
  }
  return entry;
}

ResourceHandle ResourceManager::Get(const ResourceKey& key, uint32_t flags) {
  if (key.IsNull()) {
    return ResourceHandle();
  }
  ScopedLock guard(lock_);
  ResourceEntry* entry = FindOrAddEntry(key, flags & ResourceEntry::kCallerFlagsMask);
  // The handle is made while the lock is held. A new entry has no reference yet, and a collection
  // in between could remove it.
  return entry != nullptr ? ResourceHandle(entry, this) : ResourceHandle();
}

ResourceHandle ResourceManager::GetByClass(const char* className, const StringBase& name, uint32_t flags) {
  if (name.IsEmpty()) {
    return ResourceHandle();
  }
  // Get takes the same lock again below, so lock_ must allow its owner to re-enter.
  ScopedLock guard(lock_);
  const ResourceKey key = MakeKey(name, className);
  return key.IsNull() ? ResourceHandle() : Get(key, flags);
}

ResourceHandle ResourceManager::AddByClass(const char* className, void* object, const char* text, uint32_t flags) {
  ScopedLock guard(lock_);
  const ResourceKey key = MakeDynamicKey(text, className);
  if (key.IsNull()) {
    return ResourceHandle();
  }
  ResourceHandle handle = Get(key, flags);
  if (ResourceEntry* entry = handle.GetEntry()) {
    // Replaces an earlier object under the same text without calling the type's free; whoever
    // supplied the old one still has to dispose of it.
    entry->object.store(object);
  }
  return handle;
}

ResourceHandle ResourceManager::GetTable(const char* name, uint32_t flags) {
  if (name == nullptr || name[0] == 0) {
    return ResourceHandle();
  }
  return GetByClass("Table", String(name, heap_), flags);
}

// --- Loading ---

bool ResourceManager::IsInsidePendingJob() const {
  const JobHandle current = Job::GetCurrent();
  if (!current.IsValid()) {
    return false;
  }
  for (uint32_t i = 0; i < pending_.Count(); ++i) {
    if (pending_.ValueAt(i)->job == current) {
      return true;
    }
  }
  return false;
}

bool ResourceManager::Load(ResourceEntry* entry, uint32_t priority, ResourceLoadedFn callback, uint32_t value) {
  // A new request withdraws an earlier CancelLoad, so an object not yet collected stays.
  entry->flags.fetch_and(~ResourceEntry::kUnloadRequested);
  if (entry->object.load() != nullptr) {
    return true;
  }
  // The first callback stands: requests with values 1 and then 2 complete once, with 1. It also
  // survives a failed load, so a later successful try calls it.
  if (entry->callback == nullptr) {
    entry->callback = callback;
    entry->callbackValue = value;
  }
  // A load is already in progress, so this request joins it instead of starting a second one. The
  // result is SetPriority's answer, not word of a finished object.
  if (entry->context != nullptr) {
    const bool moved = entry->context->SetPriority(priority);
    if (moved && priority == kSynchronous) {
      if (Job::GetCurrent().IsValid()) {
        // A loader cannot run the scheduler it runs on: let the pass carry the load.
        while (entry->context != nullptr && entry->object.load() == nullptr) Job::Yield();
      } else {
        while (entry->context != nullptr) UpdateLoads();
      }
    }
    return moved;
  }
  const ResourceType* type = FindType(entry->key.type);
  if (type == nullptr || type->load == nullptr) {
    return false;
  }

  if (priority == kSynchronous) {
    // The context lives on this stack frame, so entry->context must be cleared before the function
    // returns.
    ResourceLoadContext context(kSynchronous, JobHandle());
    entry->context = &context;
    void* object = type->load(this, &entry->key.name, &context);
    // Stored before the callback runs, so the callback can already use the resource.
    entry->object.store(object);
    entry->context = nullptr;
    KeepFault(context);
    if (object != nullptr && entry->callback != nullptr) {
      ResourceLoadedArgs args{String(entry->key.name), entry->callbackValue};
      entry->callback(&args);
    }
    return object != nullptr;
  }

  auto* record = new PendingLoad{entry, type->load, this, JobHandle()};
  pending_.Insert(entry->key, record);
  record->job = loaders_.CreateJob(entry->key.name.CStr(), &ResourceManager::LoadJob, record);
  // Needs the job's handle, so it follows CreateJob; LoadJob reads entry->context, so it must be
  // set before the job first runs.
  entry->context = new ResourceLoadContext(priority, record->job);
  // Without a job nothing would ever retire the record, so the insertion and the context are
  // undone here.
  if (!record->job.IsValid()) {
    pending_.Remove(entry->key);
    delete entry->context;
    entry->context = nullptr;
    record->job.Reset();
    delete record;
    return false;
  }
  entry->AddReference();  // held for the job; released when UpdateLoads retires it
  // UpdateLoads resumes a waiting load just when nothing runs. A loader waiting for its own
  // request counts as running, so suspending that request would leave both stuck.
  if (!IsInsidePendingJob()) {
    record->job.Suspend();  // waits its turn in UpdateLoads; a loader's own requests run in this pass
  }
  return true;
}

int32_t ResourceManager::LoadJob(void* data) {
  auto* record = static_cast<PendingLoad*>(data);
  ResourceEntry* entry = record->entry;
  void* object = record->load(record->manager, &entry->key.name, entry->context);
  if (object != nullptr) {
    entry->object.store(object);
    if (entry->callback != nullptr) {
      ResourceLoadedArgs args{String(entry->key.name), entry->callbackValue};
      entry->callback(&args);
    }
  }
  // UpdateLoads looks at the job's state, not at this result; a failure shows as an entry without
  // an object.
  return object != nullptr ? 0 : 1;
}

bool ResourceManager::LoadLocked(const ResourceHandle& handle, uint32_t priority, ResourceLoadedFn callback,
                                 uint32_t value) {
  if (handle.IsNull()) {
    return false;
  }
  ScopedLock guard(lock_);
  return Load(handle.GetEntry(), priority, callback, value);
}

bool ResourceManager::EnsureLoaded(const ResourceHandle& handle) {
  if (handle.IsNull()) {
    return false;
  }
  ResourceEntry* entry = handle.GetEntry();
  if (!Job::GetCurrent().IsValid()) {
    ScopedLock guard(lock_);
    return Load(entry, kSynchronous, nullptr, 0);
  }
  {
    ScopedLock guard(lock_);
    if (!Load(entry, kBackground, nullptr, 0)) {
      return false;
    }
  }
  // A job asked to cancel stops waiting (the load goes on): a job parked
  // here would otherwise keep its manager's shutdown from ever ending.
  const JobHandle self = Job::GetCurrent();
  // Ends when the object arrives or when UpdateLoads clears the context. After a failed load the
  // context is gone and the object is null, so the result is false.
  while (entry->context != nullptr && !entry->context->IsCancelled() &&
         (entry->object.load() == nullptr || entry->IsUnloadRequested()) &&
         self.GetState() != Job::kCancelRequested) {
    Job::Yield();
  }
  return entry->object.load() != nullptr && !entry->IsUnloadRequested();
}

void ResourceManager::CancelLoad(ResourceEntry* entry) {
  // Set even when no load is running: the next collection then frees a loaded object although
  // handles still refer to the entry.
  entry->flags.fetch_or(ResourceEntry::kUnloadRequested);
  if (entry->context != nullptr) {
    entry->context->Cancel();
  }
}

// --- Per-frame work ---

void ResourceManager::Update() {
  ScopedLock guard(lock_);
  // Loads go first so that an entry whose job just ended can be collected in the same update.
  UpdateLoads();
  CollectReleased();
}

bool ResourceManager::IsLoading() {
  ScopedLock guard(lock_);
  return !pending_.IsEmpty();
}

bool ResourceManager::TakeLoadFault(std::string* file, std::string* why) {
  ScopedLock guard(lock_);
  if (faultFile_.empty()) return false;
  *file = std::move(faultFile_);
  *why = std::move(faultWhy_);
  // A moved-from string has unspecified contents, and an empty faultFile_ is what means no fault.
  faultFile_.clear();
  faultWhy_.clear();
  return true;
}

void ResourceManager::ReportFault(const char* file, const char* why) {
  ScopedLock guard(lock_);
  if (file == nullptr || file[0] == 0 || !faultFile_.empty()) return;
  faultFile_ = file;
  faultWhy_ = why != nullptr ? why : "";
}

void ResourceManager::KeepFault(const ResourceLoadContext& context) {
  if (!context.HasFault() || !faultFile_.empty()) return;
  faultFile_ = context.GetFaultFile();
  faultWhy_ = context.GetFaultReason();
}

void ResourceManager::UpdateLoads() {
  loaders_.RunOnce();
  uint32_t running = 0;
  // The index advances just for records that stay; after RemoveAt the next record sits at position
  // i.
  for (uint32_t i = 0; i < pending_.Count();) {
    PendingLoad* record = pending_.ValueAt(i);
    const uint32_t state = record->job.GetState();
    if (state == kJobDone) {
      ResourceEntry* entry = record->entry;
      // Must precede the delete, since the fault's strings live in the context.
      KeepFault(*entry->context);
      delete entry->context;
      entry->context = nullptr;
      // Released here rather than at the end of the job's function: a job
      // cancelled before it first ran never calls that function.
      entry->ReleaseReference();
      record->job.Reset();
      delete record;
      pending_.RemoveAt(i);
      continue;
    }
    if (state != kJobSuspended) {
      ++running;
    }
    ++i;
  }
  // One load at a time: when nothing runs, the first waiting load in key order goes next.
  if (running == 0 && !pending_.IsEmpty()) {
    // Finished records were removed above and none is running, so whatever is left is suspended
    // and position 0 is a waiting load.
    pending_.ValueAt(0)->job.Resume();
  }
}

void ResourceManager::CollectReleased() {
  if (entries_ == nullptr) {
    return;
  }
  bool freed;
  // Repeats until a pass frees nothing. If B at position 0 is held by A at position 1, the first
  // pass skips B and frees A, and the second frees B.
  do {
    freed = false;
    const auto& map = entries_->GetMap();
    for (uint32_t i = 0; i < map.Count();) {
      ResourceEntry* entry = map.ValueAt(i);
      const bool unreferenced = entry->GetReferenceCount() == 0;
      if (unreferenced || entry->IsUnloadRequested()) {
        // The object is taken out before free is called, so no handle can reach it meanwhile and
        // it is freed once.
        if (void* object = entry->object.exchange(nullptr)) {
          const ResourceType* type = FindType(entry->key.type);
          if (type != nullptr && type->free != nullptr) {
            type->free(object);  // may release handles of other entries
          }
          // The request is fulfilled; a referenced entry stays, empty, and can be loaded again.
          entry->flags.fetch_and(~ResourceEntry::kUnloadRequested);
          freed = true;
        }
        // An entry with a context is kept even when unreferenced, because the load in progress
        // still uses the record.
        if (unreferenced && entry->context == nullptr) {
          entries_->Remove(entry->key);  // the next entry moves into position i
          continue;
        }
      }
      ++i;
    }
  } while (freed);
}

}  // namespace qon

#pragma once
// qon::ResourceManager: the process-wide registry of named, counted resources.
//
// Every resource belongs to a registered type that supplies a load and a free
// callback, and is addressed by a ResourceKey {type, name}. Get never loads:
// it finds or creates the entry and returns a handle. Load runs the type's
// load callback at once (priority kSynchronous) or as a job of the manager's
// own fiber manager; jobs run one at a time, in key order, from Update on the
// calling (main) thread with the lock held, so a loader may call back into the
// manager. Unreferenced and unload-requested resources are freed by the
// collection in Update. A failed load leaves the entry unloaded and the next
// Load tries again; a loader that found its file there but unusable reports it
// through its context, and the manager keeps the first such fault for the
// program (TakeLoadFault).
//
// Lock rule: operations marked "caller holds the lock" expect GetLock() held.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/critical_section.h"
#include "runtime/fiber_manager.h"
#include "runtime/keyed_pool.h"
#include "runtime/resource_entry.h"
#include "runtime/resource_handle.h"
#include "runtime/resource_key.h"
#include "runtime/resource_load_context.h"
#include "runtime/sorted_map.h"
#include "runtime/string.h"

namespace qon {

class Heap;
class ResourceManager;

using ResourceLoadFn = void* (*)(ResourceManager* manager, const String* name, ResourceLoadContext* context);
using ResourceFreeFn = void (*)(void* object);

struct ResourceType {
  const char* typeName = nullptr;
  const char* className = nullptr;
  uint32_t dynamicCounter = 1;
  ResourceLoadFn load = nullptr;
  ResourceFreeFn free = nullptr;
};

struct PendingLoad {
  ResourceEntry* entry;
  ResourceLoadFn load;
  ResourceManager* manager;
  JobHandle job;
};

class ResourceManager {
 public:
  static constexpr uint32_t kSynchronous = 0xFFFFFFFFu;  // load now, on the calling thread
  static constexpr uint32_t kBackground = 0xC0000000u;   // EnsureLoaded inside a job; background requests
  static constexpr uint16_t kEntriesPerBlock = 256;
  static constexpr uint32_t kLoaderStackSize = 0x10000;

  explicit ResourceManager(Heap* heap);
  virtual ~ResourceManager();  // Shutdown
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  static ResourceManager* GetInstance();  // the manager constructed last and still alive

  bool Init(Heap* heap);  // the initialised flag
  virtual void Shutdown();

  // Insert-if-absent in both maps: a class registered twice keeps its first type, and
  // the same type name and class twice is refused (false). The same type name under
  // another class is a type of its own (keys of the two never meet).
  bool RegisterType(const char* typeName, const char* className, ResourceLoadFn load, ResourceFreeFn free);
  ResourceKey MakeKey(const StringBase& name, const char* className);         // the null key for an unknown class
  ResourceKey MakeDynamicKey(const char* text, const char* className);        // "dynamic:" + text, or + the type's counter
  ResourceEntry* FindOrAddEntry(const ResourceKey& key, uint32_t flags);       // caller holds the lock
  ResourceHandle Get(const ResourceKey& key, uint32_t flags);                  // empty for the null key; never loads
  const ResourceType* FindType(const char* typeName);  // by a key's type identity; null when unknown

  // The typed families: class name from the type descriptor of the class.
  ResourceHandle GetByClass(const char* className, const StringBase& name, uint32_t flags = 0);  // locked
  ResourceHandle AddByClass(const char* className, void* object, const char* text = nullptr,
                            uint32_t flags = 0);  // locked: a dynamic entry holding object
  // A compiled data table by name (class "Table"); empty for a null or empty
  // name or while no type serves the class. Never loads.
  ResourceHandle GetTable(const char* name, uint32_t flags = 0);

  bool Load(ResourceEntry* entry, uint32_t priority, ResourceLoadedFn callback, uint32_t value);  // caller holds the lock
  bool LoadLocked(const ResourceHandle& handle, uint32_t priority, ResourceLoadedFn callback = nullptr,
                  uint32_t value = 0);
  bool EnsureLoaded(const ResourceHandle& handle);  // true when loaded (waits inside a job)
  void CancelLoad(ResourceEntry* entry);            // caller holds the lock
  void Update();                                    // locked: UpdateLoads, then CollectReleased
  void UpdateLoads();                               // caller holds the lock
  void CollectReleased();                           // caller holds the lock
  bool IsLoading();                                 // locked
  // The first fault a loader reported (a file there but unusable) since the
  // last call: the file and why; false when none. Locked.
  bool TakeLoadFault(std::string* file, std::string* why);
  // A fault of a resource's data found after its load (a picture decoded
  // when first drawn), kept as a loader's would be: the first one stands
  // until taken. Locked.
  void ReportFault(const char* file, const char* why);

  CriticalSection& GetLock() { return lock_; }
  uint32_t GetEntryCount() const { return entries_ != nullptr ? entries_->Count() : 0; }

 private:
  static int32_t LoadJob(void* data);
  bool IsInsidePendingJob() const;
  void KeepFault(const ResourceLoadContext& context);  // caller holds the lock

  Heap* heap_ = nullptr;
  KeyedPool<ResourceKey, ResourceEntry>* entries_ = nullptr;
  SortedMap<String, const char*> typeByClass_;
  SortedMap<const char*, ResourceType> types_;
  SortedMap<ResourceKey, PendingLoad*> pending_;
  std::vector<std::unique_ptr<char[]>> typeNameCopies_;  // identities of names registered under a second class
  FiberManager loaders_;
  CriticalSection lock_;
  std::string faultFile_, faultWhy_;  // the first load fault not yet taken; empty: none
  bool initialised_ = false;
};

}  // namespace qon

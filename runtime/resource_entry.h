#pragma once
// qon::ResourceEntry: the record shared by every handle to one resource. Its
// first word is the reference count (each handle and each running load job
// holds one); the count, the object and the flags are only touched atomically.
// Releasing the last reference frees nothing at once: the manager's next
// collection frees the object and erases the entry.

#include <atomic>
#include <cstdint>

#include "runtime/ref.h"
#include "runtime/resource_key.h"

namespace qon {

class ResourceLoadContext;

struct ResourceLoadedArgs {
  String name;     // a copy of the resource name
  uint32_t value;  // the completion value given with the request
};
using ResourceLoadedFn = void (*)(ResourceLoadedArgs* args);

struct ResourceEntry : RefCounted {
  static constexpr uint32_t kUnloadRequested = 0x10000;
  static constexpr uint32_t kCallerFlagsMask = 0xFFFF;  // the caller flags of Get; nothing reads them

  std::atomic<void*> object{nullptr};  // null while not loaded
  std::atomic<uint32_t> flags{0};
  ResourceKey key;
  ResourceLoadContext* context = nullptr;  // non-null exactly while a load runs; under the manager's lock
  ResourceLoadedFn callback = nullptr;
  uint32_t callbackValue = 0;

  bool IsUnloadRequested() const { return (flags.load() & kUnloadRequested) != 0; }
};

}  // namespace qon

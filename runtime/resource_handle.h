#pragma once
// qon::ResourceHandle: the counted reference to one resource entry that every
// owner of a texture, effect, font or data blob keeps, paired with the manager
// that owns the entry. Copy and release on any thread. Releasing the last
// handle frees nothing at once; the manager frees in its next update.

#include "runtime/ref.h"
#include "runtime/resource_entry.h"

namespace qon {

class ResourceManager;

class ResourceHandle {
 public:
  ResourceHandle() = default;
  ResourceHandle(ResourceEntry* entry, ResourceManager* manager) : entry_(entry), manager_(manager) {}
  ResourceHandle(const ResourceHandle& other) = default;
  ResourceHandle& operator=(const ResourceHandle& other) {
    entry_ = other.entry_;  // counts the new entry before releasing the old one
    manager_ = other.manager_;
    return *this;
  }

  void Reset() {
    manager_ = nullptr;
    entry_.Reset();
  }
  void* Get() const { return entry_ ? entry_->object.load() : nullptr; }  // null while not loaded
  bool IsReady() const { return entry_ && entry_->object.load() != nullptr && !entry_->IsUnloadRequested(); }
  void* GetIfReady() const { return IsReady() ? Get() : nullptr; }
  bool IsNull() const { return !entry_; }

  ResourceEntry* GetEntry() const { return entry_.Get(); }
  ResourceManager* GetManager() const { return manager_; }

 private:
  Ref<ResourceEntry> entry_;
  ResourceManager* manager_ = nullptr;
};

}  // namespace qon

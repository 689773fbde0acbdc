#pragma once
// Index: one resource root's directory, built from its index file
// (scene/index_format.h) and keeping no pointer into it. RootIndexList: the
// indexes of every resource root, asked in root order.
//
// Names that are absent read as empty strings; every lookup of an id or a hash
// no record names answers empty (a string, an array or a handle), which the
// callers take as "not available".

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/array.h"
#include "runtime/resource_handle.h"
#include "runtime/sorted_map.h"
#include "runtime/string.h"

namespace qon {
class ResourceLoadContext;
class ResourceManager;
class TypeDescriptor;
}  // namespace qon
namespace blob {
class Ref;
}

struct PreloadRequest {
  uint32_t kind = 0;  // 0 "room", 1 "costume"
  uint32_t id = 0;    // classic room or costume number
  uint32_t priorityOffset = 0;
  qon::Array<uint32_t> condition;  // empty: unconditional
};

struct IndexRoom {
  qon::String name;
  bool purge = false;
  qon::Array<PreloadRequest> requests;
};

class Index {
 public:
  // Builds the index from a validated index file; GetBundle asks the manager.
  Index(qon::ResourceManager* manager, const blob::Ref& header);
  ~Index();
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  qon::String GetRoomName(uint32_t room) const;        // empty for room 0 and rooms at or past the count
  qon::String GetCostumeName(uint32_t costume) const;  // likewise
  // The room's requests; the shared empty array for rooms at or past the count.
  const qon::Array<PreloadRequest>& GetRoomRequests(uint32_t room) const;
  bool IsRoomPurging(uint32_t room) const;             // false for rooms at or past the count
  qon::String FindBundleName(uint32_t nameHash) const; // empty when no record has the hash
  qon::ResourceHandle GetBundle(uint32_t nameHash) const;  // the "bundle" of that name; never loads

  // A bundle by name through the program's root index list
  // (scene/presentation_index.h): empty while the list is not loaded or when
  // no index names it. A bundle not loaded yet is queued in the background
  // (queue set) or loaded now (inside a loader job: waited for).
  static qon::ResourceHandle FindByHash(uint32_t nameHash, bool queue);
  static qon::ResourceHandle Find(const char* name, bool queue);  // by the name's HashName

  uint32_t GetRoomCount() const { return static_cast<uint32_t>(rooms_.size()); }
  uint32_t GetCostumeCount() const { return static_cast<uint32_t>(costumeNames_.size()); }
  uint32_t GetBundleNameCount() const { return bundleNames_.Count(); }
  int32_t GetTableSize() const { return tableSize_; }
  const uint16_t* GetTable() const { return table_.get(); }  // null when the size is 0 or less

 private:
  qon::ResourceManager* manager_;
  std::vector<IndexRoom> rooms_;
  std::vector<qon::String> costumeNames_;
  qon::SortedMap<uint32_t, qon::String> bundleNames_;
  int32_t tableSize_ = 0;
  std::unique_ptr<uint16_t[]> table_;
};

qon::TypeDescriptor& IndexType();  // "VraskResources::Index"; its bare name is the resource class
// The "index" type's callbacks: the whole file read through the load context,
// validated, an Index built from it and the block freed. Null when the file is
// missing, short or malformed.
void* LoadIndexResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
void FreeIndexResource(void* index);
void RegisterIndexResourceType(qon::ResourceManager* manager);  // "index" with the two callbacks
const Index* GetReadyIndex(const qon::ResourceHandle& handle);   // null while not loaded

class RootIndexList {
 public:
  // Gets the "index" resource of every root name in order (an empty handle
  // for an empty name) and makes each loaded: inside a loader job this yields
  // until it loads, outside a job it loads at once.
  RootIndexList(qon::ResourceManager* manager, const std::vector<qon::String>& rootNames);

  bool IsLoaded() const;  // every handle holds a loaded index
  qon::String GetRoomName(uint32_t room) const;        // the first non-empty answer in list order
  qon::String GetCostumeName(uint32_t costume) const;  // likewise
  // The requests of the first index whose array for the room is not empty.
  const qon::Array<PreloadRequest>& GetRoomRequests(uint32_t room) const;
  // True when some index that names the room has its purge flag set.
  bool IsRoomPurging(uint32_t room) const;
  qon::ResourceHandle FindBundle(uint32_t nameHash) const;  // the first index's handle that has a resource
  qon::String FindBundleName(uint32_t nameHash) const;      // the first loaded index's answer that is not empty
  uint32_t GetCount() const { return handles_.Count(); }

 private:
  // The first loaded index's answer that is not empty.
  qon::String FirstName(qon::String (Index::*ask)(uint32_t) const, uint32_t key) const;

  qon::Array<qon::ResourceHandle> handles_;
};

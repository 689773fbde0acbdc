/*
 * Turns a validated index file into lookup tables and answers from them by room, costume or
 * bundle-name hash. LoadIndexResource checks the file, lets the Index constructor copy what it
 * needs, and frees the block. RootIndexList holds one handle per root name and asks the indexes
 * that are ready in list order, passing over those that have no answer for the key. Bundles are
 * given out as manager handles, looked up by the name stored for their hash.
 */
#include "scene/index.h"

#include "runtime/critical_section.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_manager.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_load.h"
#include "scene/blob_ref.h"
#include "scene/index_format.h"
#include "scene/presentation_types.h"

using namespace index_file;

namespace {

const qon::Array<PreloadRequest>& NoRequests() {
  // Callers get a reference, so the empty array must outlive the call; one static serves them all.
  static const qon::Array<PreloadRequest> none;
  return none;
}

}  // namespace

// --- Index ---

Index::Index(qon::ResourceManager* manager, const blob::Ref& header) : manager_(manager), bundleNames_(nullptr, 4) {
  const uint32_t roomCount = header.Count(kRooms);
  // Rooms are found by position, so every record gets a slot, and one without a name keeps the
  // default values.
  rooms_.resize(roomCount);
  for (uint32_t r = 0; r < roomCount; ++r) {
    const blob::Ref record = header.Element(kRooms, kRoomSize, r);
    const char* name = record.Text(kRoomName);
    if (name == nullptr) continue;  // no such room: no name, no requests
    IndexRoom& room = rooms_[r];
    room.name = name;
    room.purge = record.U32(kRoomPurge) != 0;
    const uint32_t requests = record.Count(kRoomRequests);
    room.requests.Reserve(requests);
    for (uint32_t q = 0; q < requests; ++q) {
      const blob::Ref in = record.Element(kRoomRequests, kRequestSize, q);
      PreloadRequest request;
      request.kind = in.U32(kRequestKind);
      request.id = in.U32(kRequestId);
      request.priorityOffset = in.U32(kRequestPriority);
      const uint32_t words = in.Count(kRequestCondition);
      request.condition.Reserve(words);
      for (uint32_t w = 0; w < words; ++w) request.condition.PushBack(in.Word(kRequestCondition, w));
      room.requests.PushBack(request);
    }
  }
  const uint32_t costumes = header.Count(kCostumes);
  costumeNames_.resize(costumes);
  for (uint32_t c = 0; c < costumes; ++c) {
    costumeNames_[c] = header.Element(kCostumes, kCostumeSize, c).TextOr(kCostumeName, "");
  }
  // Validation kept the count within the map's 16 bits. A later record of an
  // equal hash replaces the earlier name.
  const uint32_t bundles = header.Count(kBundleNames);
  bundleNames_.Reserve(bundles);
  for (uint32_t b = 0; b < bundles; ++b) {
    const blob::Ref record = header.Element(kBundleNames, kBundleNameSize, b);
    const uint32_t hash = record.U32(kBundleHash);
    uint32_t at = bundleNames_.LowerBound(hash);
    if (at >= bundleNames_.Count() || bundleNames_.KeyAt(at) != hash) bundleNames_.InsertAt(at, hash, qon::String());
    // The slot is looked up again so that one line serves both a new and a known hash. For hashes
    // 5, 9, 5 the third record finds key 5 at position 0, inserts nothing and replaces its name.
    at = bundleNames_.LowerBound(hash);
    bundleNames_.ValueAt(at) = record.TextOr(kBundleName, "");
  }
  tableSize_ = header.I32(kTableSize);
  if (tableSize_ > 0) {
    // Multiplied in 64 bits: a size of 65,536 squared would wrap to 0 in 32.
    const uint64_t cells = static_cast<uint64_t>(tableSize_) * static_cast<uint64_t>(tableSize_);
    table_ = std::make_unique<uint16_t[]>(cells);
    // ValidateIndex has made sure that a size above 0 comes with an offset to that many cells, so
    // the target is not tested here. The bytes 0x34, 0x12 give 0x1234 on a host of either byte
    // order.
    const uint8_t* bytes = header.Target(kTable);
    for (uint64_t i = 0; i < cells; ++i) table_[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
}

Index::~Index() { bundleNames_.FreeStorage(); }

qon::String Index::GetRoomName(uint32_t room) const {
  return room != 0 && room < rooms_.size() ? rooms_[room].name : qon::String();
}

qon::String Index::GetCostumeName(uint32_t costume) const {
  return costume != 0 && costume < costumeNames_.size() ? costumeNames_[costume] : qon::String();
}

const qon::Array<PreloadRequest>& Index::GetRoomRequests(uint32_t room) const {
  // Room 0 is not excluded here, unlike in GetRoomName.
  return room < rooms_.size() ? rooms_[room].requests : NoRequests();
}

bool Index::IsRoomPurging(uint32_t room) const { return room < rooms_.size() && rooms_[room].purge; }

qon::String Index::FindBundleName(uint32_t nameHash) const {
  const uint32_t at = bundleNames_.LowerBound(nameHash);
  return at < bundleNames_.Count() && bundleNames_.KeyAt(at) == nameHash ? bundleNames_.ValueAt(at) : qon::String();
}

qon::ResourceHandle Index::GetBundle(uint32_t nameHash) const {
  const qon::String name = FindBundleName(nameHash);
  // A record without a name was stored as an empty string, so it ends here just like an unknown
  // hash.
  if (name.IsEmpty() || manager_ == nullptr) return qon::ResourceHandle();
  return manager_->GetByClass(kPresentationBundleClass, name);
}

// --- The "index" resource type ---

qon::TypeDescriptor& IndexType() {
  static qon::TypeDescriptor descriptor("Index", "VraskResources", sizeof(Index), 0);
  return descriptor;
}

void* LoadIndexResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context) {
  qon::ResourceBlob* file = blob::LoadBlob(name->CStr(), context, ValidateIndex);
  if (file == nullptr) return nullptr;
  // The Index copies names, requests and table out of the block, which may therefore be freed
  // right after, but not before, the constructor returns.
  auto* index = new Index(manager, blob::Ref::Header(*file));
  qon::FreeResourceBlob(file);
  return index;
}

void FreeIndexResource(void* index) { delete static_cast<Index*>(index); }

void RegisterIndexResourceType(qon::ResourceManager* manager) {
  qon::ScopedLock hold(manager->GetLock());
  manager->RegisterType("index", IndexType().GetName(), LoadIndexResource, FreeIndexResource);
}

const Index* GetReadyIndex(const qon::ResourceHandle& handle) {
  return static_cast<const Index*>(handle.GetIfReady());
}

// --- RootIndexList ---

RootIndexList::RootIndexList(qon::ResourceManager* manager, const std::vector<qon::String>& rootNames) {
  for (const qon::String& name : rootNames) {
    qon::ResourceHandle handle;
    if (!name.IsEmpty() && manager != nullptr) handle = manager->GetByClass(IndexType().GetName(), name);
    // An empty handle is kept too, so that positions and GetCount follow rootNames.
    handles_.PushBack(handle);
    if (!handle.IsNull()) manager->EnsureLoaded(handle);
  }
}

bool RootIndexList::IsLoaded() const {
  for (const qon::ResourceHandle& handle : handles_) {
    if (!handle.IsReady()) return false;
  }
  // A list without handles counts as loaded.
  return true;
}

qon::String RootIndexList::FirstName(qon::String (Index::*ask)(uint32_t) const, uint32_t key) const {
  for (const qon::ResourceHandle& handle : handles_) {
    const Index* index = GetReadyIndex(handle);
    // Indexes not ready are skipped, so the answer can change until IsLoaded is true: a later root
    // may answer first for a key that an earlier one also names.
    if (index == nullptr) continue;
    qon::String name = (index->*ask)(key);
    if (!name.IsEmpty()) return name;
  }
  return qon::String();
}

qon::String RootIndexList::GetRoomName(uint32_t room) const { return FirstName(&Index::GetRoomName, room); }

qon::String RootIndexList::GetCostumeName(uint32_t costume) const { return FirstName(&Index::GetCostumeName, costume); }

const qon::Array<PreloadRequest>& RootIndexList::GetRoomRequests(uint32_t room) const {
  for (const qon::ResourceHandle& handle : handles_) {
    const Index* index = GetReadyIndex(handle);
    // The reference leads into that index and is good only while it stays loaded.
    if (index != nullptr && index->GetRoomRequests(room).Count() > 0) return index->GetRoomRequests(room);
  }
  return NoRequests();
}

bool RootIndexList::IsRoomPurging(uint32_t room) const {
  for (const qon::ResourceHandle& handle : handles_) {
    const Index* index = GetReadyIndex(handle);
    // The name test rules out room 0, whose name reads as empty even if its record has the purge
    // flag.
    if (index != nullptr && !index->GetRoomName(room).IsEmpty() && index->IsRoomPurging(room)) return true;
  }
  return false;
}

qon::String RootIndexList::FindBundleName(uint32_t nameHash) const { return FirstName(&Index::FindBundleName, nameHash); }

qon::ResourceHandle RootIndexList::FindBundle(uint32_t nameHash) const {
  for (const qon::ResourceHandle& handle : handles_) {
    const Index* index = GetReadyIndex(handle);
    if (index == nullptr) continue;
    qon::ResourceHandle bundle = index->GetBundle(nameHash);
    if (!bundle.IsNull()) return bundle;
  }
  return qon::ResourceHandle();
}

#include "scene/room_asset_cache.h"

#include <limits>
#include <memory>

#include "classic/host/classic_frame_snapshot.h"
#include "render/texture_cache.h"
#include "runtime/critical_section.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/resource_load_context.h"
#include "runtime/resource_manager.h"
#include "runtime/type_descriptor.h"
#include "scene/asset_streaming.h"
#include "scene/condition_program.h"
#include "scene/costume.h"
#include "scene/index.h"
#include "scene/room_resources.h"

namespace {
constexpr uint32_t kFresh = std::numeric_limits<uint32_t>::max();  // a slot not yet positioned
}

StreamingRoomAssetCache::StreamingRoomAssetCache(std::vector<qon::String> rootNames, uint32_t roomLimit,
                                                 uint32_t costumeLimit, qon::ResourceManager* manager,
                                                 Renderer::TextureCache* textures)
    : rootNames_(std::move(rootNames)), manager_(manager), textures_(textures) {
  limit_[kRoom] = roomLimit;
  limit_[kCostume] = costumeLimit;
  slots_.reserve(roomLimit + costumeLimit);
}

StreamingRoomAssetCache::~StreamingRoomAssetCache() {
  for (Slot& slot : slots_) slot.handle.Reset();
  delete indexes_;
}

void StreamingRoomAssetCache::SetResourceManager(qon::ResourceManager* manager) {
  if (indexes_ == nullptr && !shutDown_) manager_ = manager;
}

void StreamingRoomAssetCache::Shutdown() {
  for (Slot& slot : slots_) slot.handle.Reset();
  slots_.clear();  // the capacity stays: slots never move
  free_.clear();
  usedHead_ = usedTail_ = cursor_ = -1;
  usedCount_[kRoom] = usedCount_[kCostume] = 0;
  delete indexes_;
  indexes_ = nullptr;
  manager_ = nullptr;
  ready_ = roomRequested_ = false;
  pendingRoom_ = servedRoom_ = 0;
  shutDown_ = true;
  SetRoomAssetStreaming(false);
}

bool StreamingRoomAssetCache::EnsureIndexes() {
  if (indexes_ != nullptr) return true;
  if (shutDown_) return false;
  if (manager_ == nullptr) manager_ = qon::ResourceManager::GetInstance();
  if (manager_ == nullptr) return false;
  if (textures_ == nullptr) textures_ = &Renderer::TextureCache::Get();
  indexes_ = new RootIndexList(manager_, rootNames_);
  return true;
}

// --- The list ---

void StreamingRoomAssetCache::Unlink(int32_t at) {
  Slot& slot = slots_[at];
  if (slot.prev >= 0) slots_[slot.prev].next = slot.next; else usedHead_ = slot.next;
  if (slot.next >= 0) slots_[slot.next].prev = slot.prev; else usedTail_ = slot.prev;
  slot.next = slot.prev = -1;
}

void StreamingRoomAssetCache::LinkBefore(int32_t at, int32_t before) {
  Slot& slot = slots_[at];
  slot.next = before;
  slot.prev = before >= 0 ? slots_[before].prev : usedTail_;
  if (slot.prev >= 0) slots_[slot.prev].next = at; else usedHead_ = at;
  if (before >= 0) slots_[before].prev = at; else usedTail_ = at;
}

int32_t StreamingRoomAssetCache::FindUsed(uint32_t kind, uint32_t id) const {
  for (int32_t at = usedHead_; at >= 0; at = slots_[at].next) {
    if (slots_[at].kind == kind && slots_[at].id == id) return at;
  }
  return -1;
}

void StreamingRoomAssetCache::Reposition(int32_t at, uint32_t priority) {
  Unlink(at);
  int32_t before = usedHead_;
  const uint32_t kind = slots_[at].kind;
  while (before >= 0 && !(slots_[before].priority > priority ||
                          (slots_[before].priority == priority && slots_[before].kind > kind))) {
    before = slots_[before].next;
  }
  LinkBefore(at, before);
  slots_[at].priority = priority;
}

// --- Slots ---

int32_t StreamingRoomAssetCache::Acquire(uint32_t kind, uint32_t id) {
  if (kind > kCostume || usedCount_[kind] >= limit_[kind]) return -1;
  int32_t at;
  if (!free_.empty()) {
    at = free_.back();
    free_.pop_back();
  } else {
    if (slots_.size() >= slots_.capacity()) return -1;  // never: the limits bound the slots in use
    slots_.emplace_back();
    at = static_cast<int32_t>(slots_.size() - 1);
  }
  Slot& slot = slots_[at];
  slot.kind = kind;
  slot.id = id;
  slot.priority = kFresh;
  slot.requested = false;
  ResolveSlotHandles(at);
  LinkBefore(at, -1);
  ++usedCount_[kind];
  return at;
}

void StreamingRoomAssetCache::ResolveSlotHandles(int32_t at) {
  Slot& slot = slots_[at];
  const qon::String name = slot.kind == kCostume ? indexes_->GetCostumeName(slot.id) : indexes_->GetRoomName(slot.id);
  slot.handle.Reset();
  if (name.IsEmpty()) return;  // never loads: its room fails when the walk reaches it
  slot.handle = manager_->GetByClass(slot.kind == kCostume ? CostumeType().GetName() : RoomType().GetName(), name);
}

bool StreamingRoomAssetCache::IsSlotLoaded(int32_t at) const { return slots_[at].handle.IsReady(); }

bool StreamingRoomAssetCache::HasSlotLoadFailed(int32_t at) const {
  const Slot& slot = slots_[at];
  const qon::ResourceEntry* entry = slot.handle.GetEntry();
  return entry != nullptr && slot.requested && entry->context == nullptr && !slot.handle.IsReady();
}

void StreamingRoomAssetCache::CancelSlotLoad(int32_t at) {
  qon::ResourceEntry* entry = slots_[at].handle.GetEntry();
  if (entry == nullptr) return;
  qon::ScopedLock hold(manager_->GetLock());
  manager_->CancelLoad(entry);
  slots_[at].requested = false;
}

void StreamingRoomAssetCache::RequestSlotLoad(int32_t at) {
  Slot& slot = slots_[at];
  qon::ResourceEntry* entry = slot.handle.GetEntry();
  if (entry == nullptr) return;
  qon::ScopedLock hold(manager_->GetLock());
  if (entry->context != nullptr && !entry->context->IsCancelled()) return;  // a load is in flight
  // A load that ended without its resource (a missing or damaged file) is
  // not asked for again: it would fail again, and a room waiting for it would
  // never be ready nor failed.
  if (HasSlotLoadFailed(at)) return;
  slot.requested = true;
  manager_->Load(entry, kLoadPriority, nullptr, 0);
}

bool StreamingRoomAssetCache::Release(int32_t at) {
  CancelSlotLoad(at);
  if (IsSlotLoaded(at)) return false;
  Slot& slot = slots_[at];
  slot.handle.Reset();
  Unlink(at);
  free_.push_back(at);
  --usedCount_[slot.kind];
  // The slot under the cursor went (a purge of an aged room the walk stands
  // on): the walk resumes from the front of the list, never from a free slot.
  if (cursor_ == at) cursor_ = usedHead_;
  return true;
}

bool StreamingRoomAssetCache::ReleaseAged() {
  bool all = true;
  for (int32_t at = usedHead_; at >= 0;) {
    const int32_t next = slots_[at].next;
    if (slots_[at].priority >= kAged) all = Release(at) && all;
    at = next;
  }
  return all;
}

bool StreamingRoomAssetCache::MakeRoomFor(uint32_t kind, uint32_t priority) {
  if (usedCount_[kind] < limit_[kind]) return true;
  for (int32_t at = usedTail_; at >= 0 && slots_[at].priority > priority; at = slots_[at].prev) {
    if (slots_[at].kind == kind) {
      Release(at);
      return true;
    }
  }
  return false;
}

bool StreamingRoomAssetCache::ApplyPreloadRequests(uint32_t room, uint32_t basePriority,
                                                   const vrask::ClassicFrameSnapshot& snapshot) {
  const qon::Array<PreloadRequest>& requests = indexes_->GetRoomRequests(room);
  bool result = true;
  // The first pass only promotes what is held; the second adds what is missing.
  for (int pass = 0; pass < 2; ++pass) {
    for (const PreloadRequest& request : requests) {
      if (request.condition.Count() > 0 &&
          !EvalConditionWords(request.condition.Data(), request.condition.Count(), snapshot)) {
        continue;
      }
      if (request.kind > kCostume) continue;
      const uint32_t priority = basePriority + request.priorityOffset;  // u32 arithmetic
      int32_t at = FindUsed(request.kind, request.id);
      if (pass == 1 && at < 0) {
        if (usedCount_[request.kind] >= limit_[request.kind]) {
          bool skip = false;
          for (int32_t victim = usedTail_; victim >= 0; victim = slots_[victim].prev) {
            if (slots_[victim].priority <= priority) {
              skip = true;
              break;
            }
            if (slots_[victim].kind == request.kind) {
              Release(victim);
              break;
            }
          }
          if (skip) continue;
        }
        at = Acquire(request.kind, request.id);
        if (at < 0) result = false;
      }
      if (at >= 0 && priority < slots_[at].priority) Reposition(at, priority);
    }
  }
  return result;
}

// --- The interface ---

void StreamingRoomAssetCache::SetCurrentRoom(int32_t room) {
  for (int32_t at = usedHead_; at >= 0 && slots_[at].priority < kAged; at = slots_[at].next) {
    slots_[at].priority += kAged;
  }
  ready_ = false;
  pendingRoom_ = static_cast<uint32_t>(room);
}

void StreamingRoomAssetCache::Update() {
  if (vrask::ClassicFrameSnapshot::IsCreated()) {
    UpdateWith(vrask::ClassicFrameSnapshot::Latest());
    return;
  }
  static const std::unique_ptr<vrask::ClassicFrameSnapshot> empty = std::make_unique<vrask::ClassicFrameSnapshot>();
  UpdateWith(*empty);
}

void StreamingRoomAssetCache::UpdateWith(const vrask::ClassicFrameSnapshot& snapshot) {
  if (!EnsureIndexes() || !indexes_->IsLoaded()) return;
  if (pendingRoom_ != 0) {
    // A room change: costumes and the texture cache start afresh.
    for (int32_t at = usedHead_; at >= 0 && usedCount_[kCostume] != 0;) {
      const int32_t next = slots_[at].next;
      if (slots_[at].kind == kCostume) Release(at);
      at = next;
    }
    textures_->ReleaseAll();
    SetRoomAssetStreaming(true);
    int32_t at = FindUsed(kRoom, pendingRoom_);
    if (at < 0 && MakeRoomFor(kRoom, 0)) at = Acquire(kRoom, pendingRoom_);
    if (at < 0) return;  // no slot to be had: the next frame tries again
    Reposition(at, 0);
    servedRoom_ = pendingRoom_;
    pendingRoom_ = 0;
    roomRequested_ = true;
    cursor_ = usedHead_;
  }

  // The walk: at most one new load per frame, strictly in priority order.
  for (size_t guard = 0; cursor_ >= 0 && guard < 4 * slots_.capacity() + 8; ++guard) {
    const int32_t at = cursor_;
    if (slots_[at].kind == kRoom) {
      const uint32_t room = slots_[at].id;
      if (!ApplyPreloadRequests(room, slots_[at].priority, snapshot)) break;
      if (cursor_ != at) continue;  // its slot went: resumed from the front
      if (indexes_->IsRoomPurging(room)) {
        const bool all = ReleaseAged();
        if (!all) break;
        if (cursor_ != at) continue;
      }
    }
    if (IsSlotLoaded(at)) {
      cursor_ = slots_[at].next;
      continue;
    }
    RequestSlotLoad(at);
    break;
  }

  // Readiness: everything of priority 0 is loaded, and after a room change the
  // texture cache has uploaded what it decoded (two uploads per call).
  const bool wasReady = ready_;
  if (cursor_ < 0 || slots_[cursor_].priority > 0) {
    ready_ = !(roomRequested_ && textures_->UploadDecodedIsBusy());
  }
  if (!wasReady && ready_) {
    roomRequested_ = false;
    SetRoomAssetStreaming(false);
    for (int32_t at = usedHead_; at >= 0; at = slots_[at].next) {
      if (slots_[at].kind != kCostume || !IsSlotLoaded(at)) continue;
      static_cast<Costume*>(slots_[at].handle.Get())->RequestTextures();
    }
  }
}

bool StreamingRoomAssetCache::HasFailed() {
  if (ready_ || (servedRoom_ == 0 && pendingRoom_ == 0)) return false;
  if (indexes_ != nullptr && !indexes_->IsLoaded()) return true;  // the indexes were loaded at once and failed
  const int32_t at = FindUsed(kRoom, servedRoom_);
  if (pendingRoom_ != 0 || at < 0) return false;
  if (slots_[at].handle.IsNull()) return true;  // no index names the room
  qon::ScopedLock hold(manager_->GetLock());
  if (HasSlotLoadFailed(at)) return true;
  // An asset of the room's own (its costumes) whose load ended without it,
  // or that no index names and so never loads: the walk waits on it for ever.
  return cursor_ >= 0 && slots_[cursor_].priority == 0 &&
         (slots_[cursor_].handle.IsNull() || HasSlotLoadFailed(cursor_));
}

bool StreamingRoomAssetCache::GetDataFault(std::string* file, std::string* why) {
  if (!HasFailed() || indexes_ == nullptr || !indexes_->IsLoaded()) return false;
  const qon::String name = indexes_->GetRoomName(servedRoom_);
  if (name.IsEmpty()) return false;
  if (FindRoomDataFault(name.CStr(), why)) {
    *file = name.CStr();
    return true;
  }
  // A costume the index names that did not load is the data's fault as much
  // as the room's own file: missing or unreadable alike. (One no index names
  // is a room without its remastered data.)
  if (cursor_ < 0 || slots_[cursor_].kind != kCostume || slots_[cursor_].handle.IsNull()) return false;
  const qon::String costume = indexes_->GetCostumeName(slots_[cursor_].id);
  if (costume.IsEmpty()) return false;
  *file = costume.CStr();
  *why = qon::FileSystem::Instance().Exists(qon::Path(costume.CStr())) ? "the file cannot be read" : "the file is missing";
  return true;
}

qon::ResourceHandle StreamingRoomAssetCache::GetFrontAsset() {
  if (usedHead_ < 0 || slots_[usedHead_].kind != kRoom) return qon::ResourceHandle();
  return slots_[usedHead_].handle;
}

qon::ResourceHandle StreamingRoomAssetCache::GetCostume(uint32_t costume) {
  if (!EnsureIndexes()) return qon::ResourceHandle();
  const qon::String name = indexes_->GetCostumeName(costume);
  if (name.IsEmpty()) return qon::ResourceHandle();
  const int32_t at = FindUsed(kCostume, costume);
  if (at >= 0 && IsSlotLoaded(at)) return slots_[at].handle;
  qon::ResourceHandle handle = manager_->GetByClass(CostumeType().GetName(), name);
  if (!handle.IsNull() && !handle.IsReady()) {
    const qon::ResourceHandle room = GetFrontAsset();
    if (!room.IsNull()) manager_->EnsureLoaded(room);
    manager_->EnsureLoaded(handle);
  }
  return handle;
}

std::vector<StreamingRoomAssetCache::SlotView> StreamingRoomAssetCache::GetUsedSlots() const {
  std::vector<SlotView> used;
  for (int32_t at = usedHead_; at >= 0; at = slots_[at].next) {
    used.push_back({slots_[at].kind, slots_[at].id, slots_[at].priority, IsSlotLoaded(at)});
  }
  return used;
}

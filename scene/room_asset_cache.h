#pragma once
// The room asset cache: keeps a bounded set of "room" and "costume" resources
// resident (the current room, what the root indexes say is needed in or near
// it and, while room allows, what was needed before), requests them one at a
// time in priority order, and reports ready once the current room's own
// assets are loaded and the texture cache has uploaded what it decoded.
//
// RoomAssetCache is the interface the game shell drives (it holds one); the
// StreamingRoomAssetCache below is the real one.
//
// Priorities are unsigned, smaller is more important: 0 is the current room,
// 100 and above mark assets of earlier rooms ("aged"). Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/resource_handle.h"
#include "runtime/string.h"

namespace Renderer {
class TextureCache;
}
namespace qon {
class ResourceManager;
}
namespace vrask {
class ClassicFrameSnapshot;
}
class RootIndexList;

class RoomAssetCache {
 public:
  virtual ~RoomAssetCache() = default;
  virtual void SetCurrentRoom(int32_t room) = 0;
  virtual bool IsReady() = 0;        // the current room's assets are loaded
  virtual bool HasFailed() = 0;      // the current room or an asset it needs cannot be loaded: waiting is pointless
  // After HasFailed: when the root index names the room's data file, or a
  // costume the room needs, and that file is missing or cannot be read
  // safely, its name and why; false when no index names the room or the
  // costume (the room has no remastered data).
  virtual bool GetDataFault(std::string* /*file*/, std::string* /*why*/) { return false; }
  virtual qon::ResourceHandle GetFrontAsset() = 0;  // the current room's "room" handle (counted copy)
  virtual void Update() = 0;         // every frame, after the snapshot moved
  // The Game's resource manager, handed over once it exists (before the first Update).
  virtual void SetResourceManager(qon::ResourceManager*) {}
  // A costume by classic number (Scene2d's way to its actors' costumes); empty
  // when the cache has no costumes.
  virtual qon::ResourceHandle GetCostume(uint32_t) { return qon::ResourceHandle(); }
  // The Game's shutdown: every handle held goes before the resource manager
  // does; nothing is loaded afterwards.
  virtual void Shutdown() {}
};

class StreamingRoomAssetCache : public RoomAssetCache {
 public:
  static constexpr uint32_t kRoom = 0;
  static constexpr uint32_t kCostume = 1;
  static constexpr uint32_t kAged = 100;               // added to every priority below it on a room change
  static constexpr uint32_t kLoadPriority = 0xC0000000;

  // The root indexes are got and loaded on first use (the resource manager
  // must exist by then: `manager`, or the process-wide one when null).
  // `textures` null: the process-wide texture cache.
  StreamingRoomAssetCache(std::vector<qon::String> rootNames, uint32_t roomLimit, uint32_t costumeLimit,
                          qon::ResourceManager* manager = nullptr, Renderer::TextureCache* textures = nullptr);
  ~StreamingRoomAssetCache() override;

  void SetCurrentRoom(int32_t room) override;  // ages the current window; the next Update serves the room
  bool IsReady() override { return ready_; }
  // True when the room being served can never become ready: no root index
  // loads, no index names the room, or the load of its data or of an asset
  // it needs (a costume) ended without it.
  bool HasFailed() override;
  bool GetDataFault(std::string* file, std::string* why) override;
  qon::ResourceHandle GetFrontAsset() override;  // empty while nothing is held
  void Update() override;                        // with the classic engine's latest snapshot
  void UpdateWith(const vrask::ClassicFrameSnapshot& snapshot);
  // Taken only while the root indexes are not built yet.
  void SetResourceManager(qon::ResourceManager* manager) override;
  // A costume by classic number: the cache's copy when it holds it loaded,
  // else loaded directly (waiting inside a job) without a slot.
  qon::ResourceHandle GetCostume(uint32_t costume) override;
  void Shutdown() override;

  // What tests and tools look at: the used list in order.
  struct SlotView {
    uint32_t kind, id, priority;
    bool loaded;
  };
  std::vector<SlotView> GetUsedSlots() const;

 private:
  struct Slot {
    int32_t next = -1, prev = -1;
    uint32_t kind = 0, id = 0, priority = 0;
    qon::ResourceHandle handle;
    bool requested = false;  // a load was asked for since the slot was acquired
  };

  bool EnsureIndexes();
  int32_t Acquire(uint32_t kind, uint32_t id);
  bool Release(int32_t slot);
  bool ReleaseAged();
  bool MakeRoomFor(uint32_t kind, uint32_t priority);
  void Reposition(int32_t slot, uint32_t priority);
  bool ApplyPreloadRequests(uint32_t room, uint32_t basePriority, const vrask::ClassicFrameSnapshot& snapshot);
  bool IsSlotLoaded(int32_t slot) const;
  bool HasSlotLoadFailed(int32_t slot) const;  // asked for, no load running, not loaded; under the manager's lock
  void RequestSlotLoad(int32_t slot);
  void CancelSlotLoad(int32_t slot);
  void ResolveSlotHandles(int32_t slot);
  int32_t FindUsed(uint32_t kind, uint32_t id) const;
  void Unlink(int32_t slot);
  void LinkBefore(int32_t slot, int32_t before);  // -1: at the end

  std::vector<qon::String> rootNames_;
  qon::ResourceManager* manager_;
  Renderer::TextureCache* textures_;
  RootIndexList* indexes_ = nullptr;
  bool ready_ = false;
  bool roomRequested_ = false;
  uint32_t pendingRoom_ = 0;
  uint32_t servedRoom_ = 0;      // the last room taken from pendingRoom_
  uint32_t usedCount_[2] = {};
  uint32_t limit_[2] = {};
  std::vector<Slot> slots_;      // capacity reserved once: slots never move
  int32_t usedHead_ = -1, usedTail_ = -1;
  std::vector<int32_t> free_;    // released slots; the last released is reused first
  int32_t cursor_ = -1;          // a used slot, or -1 for the end of the list
  bool shutDown_ = false;
};

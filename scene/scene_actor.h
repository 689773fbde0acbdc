#pragma once
// The drawn state of the classic actors: one SceneActor per classic actor
// number (0-12), built the first classic frame the snapshot lists the actor
// and freed the first frame it does not. Each follows its snapshot entry once
// per classic frame and advances its limbs' high-resolution animations every
// host frame (the rules are scene::SceneActorMotion's); its costume comes from
// the room asset cache and is fetched again whenever the costume number
// changes. An actor whose costume is not loaded yet is neither advanced nor
// drawn. Main thread only.

#include <cstdint>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/resource_handle.h"
#include "runtime/vector2.h"
#include "scene/scene_actor_motion.h"

class Costume;
class RoomAssetCache;

// scene::LimbAnimations over a loaded Costume.
class CostumeLimbAnimations : public scene::LimbAnimations {
 public:
  explicit CostumeLimbAnimations(Costume* costume) : costume_(costume) {}
  uint32_t TrackFrameCount(int32_t code, uint32_t limb) const override;
  void SetLimbAnimation(uint32_t actor, uint32_t limb, int32_t code, uint32_t frame) override;

 private:
  Costume* costume_;
};

class SceneActor {
 public:
  explicit SceneActor(RoomAssetCache* cache) : cache_(cache) {}

  // Once per classic frame with the actor's entry; roomNumber is the room shown.
  void Update(const vrask::ClassicActorEntry& entry, int32_t roomNumber);
  // Once per host frame: milliseconds since the classic frame began, its length.
  void Advance(uint32_t elapsedMs, uint32_t frameLengthMs);

  Costume* GetCostume() const;  // null while the costume is not loaded
  qon::Vector2 GetPosition() const { return motion_.Position(); }
  qon::Vector2 GetScale() const { return motion_.Scale(); }
  uint32_t GetActorNumber() const { return motion_.Held().actor; }
  uint32_t GetCostumeNumber() const { return motion_.Held().costume; }
  bool IsLimbPlaying(int limb) const;
  const scene::SceneActorMotion& Motion() const { return motion_; }
  const vrask::ClassicActorEntry& Held() const { return motion_.Held(); }

 private:
  RoomAssetCache* cache_;
  qon::ResourceHandle costume_;
  scene::SceneActorMotion motion_;
};

class SceneActorSlots {
 public:
  static constexpr int kSlots = scene::kSceneActorSlots;

  explicit SceneActorSlots(RoomAssetCache* cache) : cache_(cache) {}
  ~SceneActorSlots() { Clear(); }
  SceneActorSlots(const SceneActorSlots&) = delete;
  SceneActorSlots& operator=(const SceneActorSlots&) = delete;

  // Frees the slots of actors the snapshot no longer lists, builds the new
  // ones and updates every listed actor in list order. Actor numbers beyond
  // the slots are not followed.
  void Sync(const vrask::ClassicFrameSnapshot& snapshot, int32_t roomNumber);
  void AdvanceAll(uint32_t elapsedMs, uint32_t frameLengthMs);  // slot order
  SceneActor* Get(int actor);                                   // the built record, or null
  const SceneActor* Get(int actor) const;
  void Clear();

 private:
  RoomAssetCache* cache_;
  SceneActor* slots_[kSlots] = {};
};

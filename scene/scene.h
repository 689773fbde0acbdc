#pragma once
// Scene: the renderer of the loaded room, created for each room and deleted at
// the next room change. The base keeps what every kind of room view needs:
// the classic actors' drawn state, the smoothed camera and the room. Scene2d
// (scene/scene2d.h) is the one concrete kind.
//
// Per classic frame: Update (actors from the snapshot). Per host frame:
// AdvanceActors, SetupProjection (the queue phase) and Draw (the draw phase,
// into the bound 1822 x 985 scene target). Until the first Update nothing is
// prepared (skip flag); the Game updates a new scene from the engine's latest
// frame as soon as it has made it, so a room's first drawn frame already has
// its actors. The first prepared frame puts the camera straight on its target
// (snap flag).
// Main thread only.

#include <cstdint>

#include "classic/host/classic_frame_snapshot.h"
#include "runtime/resource_handle.h"
#include "scene/scene_actor.h"
#include "scene/scene_camera.h"

class CustomGameStateManager;
class EffectObject;
class RoomAssetCache;
class Scene2d;

class Scene {
 public:
  // `room` is the "room" handle the room-load job has loaded.
  Scene(const qon::ResourceHandle& room, RoomAssetCache* cache);
  virtual ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The actors follow the snapshot; the scene starts preparing frames.
  virtual void Update(const vrask::ClassicFrameSnapshot& snapshot);
  virtual void AdvanceActors(uint32_t elapsedMs, uint32_t frameLengthMs);
  // The base moves the camera and clears the snap flag; Scene2d runs its
  // whole queue phase. viewSize is (1822, 985).
  virtual void SetupProjection(const float viewSize[2], float seconds, const vrask::ClassicFrameSnapshot& snapshot,
                               CustomGameStateManager* manager);
  // The draw phase; actorEffect is the effect a handler handed over this frame, or null.
  virtual void Draw(EffectObject* actorEffect, CustomGameStateManager* manager) = 0;
  virtual Scene2d* AsScene2d() { return nullptr; }
  // The classic camera's follow margins (margin, 40 - margin), 8-pixel columns.
  virtual int32_t GetCameraMargin() const = 0;

  float GetCameraX() const { return view_.cameraX; }  // room units: the left edge of the classic view
  SceneActorSlots* GetActorSlots() { return &slots_; }
  const qon::ResourceHandle* GetRoomHandle() const { return &room_; }
  bool IsSnapping() const { return view_.snap != 0; }
  bool IsSkipping() const { return view_.skip != 0; }

 protected:
  // The camera's next x from the snapshot's camera target.
  void ScrollCamera(const vrask::ClassicFrameSnapshot& snapshot, float seconds);
  int32_t RoomNumber(const vrask::ClassicFrameSnapshot& snapshot) const;

  SceneActorSlots slots_;
  scene::SceneView view_;
  qon::ResourceHandle room_;
};

// Where the scene's camera wants to be: the left edge of the classic view
// (the engine's camera x is the view's centre).
float SceneCameraTarget(const vrask::ClassicFrameSnapshot& snapshot);

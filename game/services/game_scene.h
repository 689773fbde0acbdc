#pragma once
// GameScene: the room renderer frame composition drives (the remastered room
// with its camera and actors). The room presentation provides the real one
// through a SceneFactory; without one, composition uses a stand-in that shows
// the classic picture's room rows.
//
// Per frame: SetupProjection (queue phase), then Draw into the bound scene
// target with the current projection (draw phase). Per classic frame: Update
// (actors from the latest snapshot); per host frame: AdvanceActors.

#include <cstdint>
#include <memory>

#include "runtime/resource_handle.h"
#include "scene/uncovered_area.h"

class EffectObject;
class GameRendering;
class Scene;

// The last frame of a room, carried into the next room's scene on a change
// between paired rooms (a scroll from one into the other). Opaque here.
class SceneHandOver {
 public:
  virtual ~SceneHandOver() = default;
};

class GameScene {
 public:
  virtual ~GameScene() = default;
  virtual void SetupProjection(float frameWidth, float frameHeight, float seconds) = 0;
  virtual void Draw(EffectObject* actorEffect) = 0;
  // What of the bound target the next Draw leaves to show of what lies under
  // it, so that only that much needs a clear (clip space; -1 to 1 is the
  // whole target).
  virtual scene::UncoveredArea GetUncoveredArea() const { return scene::UncoveredArea::Whole(); }
  virtual void Update() = 0;
  virtual void AdvanceActors(uint32_t elapsedMs, uint32_t frameLengthMs) = 0;
  virtual int32_t GetCameraMargin() = 0;  // in 8-pixel columns of the classic screen
  // The costume the scene shows on a classic actor; -1 when the actor is not drawn.
  virtual int32_t GetActorCostume(int32_t actor) { (void)actor; return -1; }
  // The scene's last frame, taken over (null when it keeps none), and the one of the previous room.
  virtual std::unique_ptr<SceneHandOver> CaptureFrame() { return nullptr; }
  virtual void AdoptFrame(std::unique_ptr<SceneHandOver>) {}
  // The room renderer behind this scene, which the effect handlers read the
  // camera and actors of; null for the stand-in.
  virtual Scene* GetRoomScene() { return nullptr; }
};

class SceneFactory {
 public:
  virtual ~SceneFactory() = default;
  // The scene of a loaded room; cache is the room asset cache (opaque here).
  virtual GameScene* CreateScene(const qon::ResourceHandle& room, void* cache, GameRendering* rendering) = 0;
};

#pragma once
// ICustomGameStateHandler: one per-room effect. The manager calls every
// registered handler at fixed points of the frame; each effect overrides the
// operations it needs, every default does nothing. Main thread only.
//
// Frame order: OnMessage per classic message, Update; while the room renderer
// queues: per layer OnBeginLayerObjects, OnObjectQueued per object,
// OnEndLayerObjects; then OnLayersQueued; per actor OnActorLimbQueued per limb
// and OnActorQueued; OnActorsQueued. Draw: DrawAfterBackground,
// DrawAfterObjects, DrawBeforeActors, DrawAfterActors.

#include <cstdint>

namespace qon {
class ResourceHandle;
struct Vector2;
struct Vector3;
}  // namespace qon
namespace vrask {
struct ClassicActorEntry;
struct ClassicMessage;
}  // namespace vrask

class CustomGameStateManager;
class SceneHost;

class ICustomGameStateHandler {
 public:
  explicit ICustomGameStateHandler(CustomGameStateManager* manager) : manager_(manager) {}
  virtual ~ICustomGameStateHandler() = default;
  ICustomGameStateHandler(const ICustomGameStateHandler&) = delete;
  ICustomGameStateHandler& operator=(const ICustomGameStateHandler&) = delete;

  virtual void Activate() {}    // once, when offered to the manager
  virtual void Deactivate() {}  // just before the handler is deleted
  virtual void OnMessage(const vrask::ClassicMessage*) {}
  virtual void Update(float) {}  // seconds of this frame
  virtual void OnLayersQueued() {}
  // The actor's snapshot entry (the renderer's copy), drawn position (x, y, 0) and scale.
  virtual void OnActorQueued(const vrask::ClassicActorEntry*, const qon::Vector3*, const qon::Vector2*) {}
  // costume, limb, 0, left, top, right, bottom, 0.0, uMin, vMin, uMax, vMax, depth, texture.
  virtual void OnActorLimbQueued(int32_t, int32_t, int32_t, float, float, float, float, float, float, float, float,
                                 float, float, const qon::ResourceHandle*) {}
  // The same values again, right after OnActorLimbQueued: the effects that
  // gather the actors' limbs (lights, reflections) take them here.
  virtual void OnActorLimbQueuedExtra(int32_t, int32_t, int32_t, float, float, float, float, float, float, float,
                                      float, float, float, const qon::ResourceHandle*) {}
  virtual void OnActorsQueued() {}
  virtual void OnBeginLayerObjects() {}
  // object, 0, left, top, right, bottom, 0.0, uMin, vMin, uMax, vMax, the room's background picture.
  virtual void OnObjectQueued(int32_t, int32_t, float, float, float, float, float, float, float, float, float,
                              const qon::ResourceHandle*) {}
  virtual void OnEndLayerObjects() {}  // once per layer
  virtual void DrawOverlay(int32_t) {}  // nothing calls it
  virtual void DrawAfterObjects() {}
  virtual void DrawAfterBackground() {}
  virtual void DrawBeforeActors() {}
  virtual void DrawAfterActors() {}

  CustomGameStateManager* GetManager() const { return manager_; }
  SceneHost* GetGame() const;  // the manager's host; null while the manager is not initialised

 private:
  CustomGameStateManager* manager_;
};

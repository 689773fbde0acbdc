#pragma once
// Scene2d: the room drawn in high resolution from its remastered data. Each
// host frame the queue phase (SetupProjection) turns the frame snapshot into
// sprites — the room's background picture, the pictures of the visible room
// objects and the actors limb by limb, each limb masked by the room's and the
// objects' mask pictures of its layer — and the draw phase (Draw) flushes
// them into the bound scene target. Around both the room's effect handlers
// are called at their fixed points. During a scrolling room change the
// previous room's last frame (SavedSceneFrame) is drawn beside the new room
// until the scroll is over.
//
// Every buffer is made once with the scene; per frame they are cleared. A
// frame's layer and object sprites past 64 each, and limbs past 64, are not
// drawn. Main thread only.

#include <cstdint>
#include <vector>

#include "runtime/matrix4.h"
#include "runtime/rect.h"
#include "scene/scene.h"
#include "scene/scene_sprite_buffers.h"

namespace Renderer {
class TextureCache;
}
struct RoomObjectImage;
class Room;

// An object picture queued this frame: its bounds (room units) and image.
struct SceneQueuedObject {
  qon::Rect bounds;
  const RoomObjectImage* image = nullptr;
};

class Scene2d : public Scene {
 public:
  static constexpr const char* kMaskEffect = "shaders/sprite2d_mask.fx";
  static constexpr int32_t kCameraMargin = 10;

  // Waits for the mask effect (inside the room-load job this yields).
  // `textures` null: the process-wide texture cache.
  Scene2d(const qon::ResourceHandle& room, RoomAssetCache* cache, Renderer::TextureCache* textures = nullptr);
  ~Scene2d() override;

  void SetupProjection(const float viewSize[2], float seconds, const vrask::ClassicFrameSnapshot& snapshot,
                       CustomGameStateManager* manager) override;
  void Draw(EffectObject* actorEffect, CustomGameStateManager* manager) override;
  Scene2d* AsScene2d() override { return this; }
  int32_t GetCameraMargin() const override { return kCameraMargin; }

  const qon::Matrix4& GetProjection() const { return view_.projection; }
  // What of the target the next Draw's first flush, this frame's layer
  // buffer, leaves to show of what lies under it (scene::UncoveredClipArea,
  // through the current world matrix). The whole target while the previous
  // room's picture is drawn first.
  scene::UncoveredArea GetUncoveredArea() const;
  scene::SavedSceneFrame& GetSavedFrame() { return saved_; }
  scene::SceneSpriteBuffers& GetBuffers() { return buffers_; }
  const std::vector<SceneQueuedObject>& GetQueuedObjects() const { return queued_; }
  const qon::ResourceHandle& GetMaskEffect() const { return maskEffect_; }

  // A scrolling room change: the frame this scene drew last goes to `saved`
  // (this scene keeps no buffers afterwards and should be deleted).
  void CaptureFrame(scene::SavedSceneFrame* saved);
  // The previous room's frame, taken over from `saved` (left empty).
  void AdoptFrame(scene::SavedSceneFrame* saved);

  // The room of the last prepared frame is shared by every scene (the hold
  // between rooms 94 and 59 spans the change); tests start afresh.
  static void ResetSharedRoom();

 private:
  const Room* GetRoom() const;
  void QueueRoomLayer(const vrask::ClassicFrameSnapshot& snapshot, CustomGameStateManager* manager);
  void QueueActors(const vrask::ClassicFrameSnapshot& snapshot, CustomGameStateManager* manager);
  void QueueActor(const vrask::ClassicFrameSnapshot& snapshot, SceneActor& actor, CustomGameStateManager* manager);
  void AddMasks(uint32_t maskLayer, TwoDee::SpriteBuffer* mask);
  void FlushLayer(TwoDee::SpriteBuffer* buffer, const qon::Matrix4& projection);

  qon::ResourceHandle maskEffect_;
  scene::SceneSpriteBuffers buffers_;
  std::vector<SceneQueuedObject> queued_;
  scene::SavedSceneFrame saved_;
  Renderer::TextureCache* textures_;
};

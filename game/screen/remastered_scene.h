#pragma once
// The remastered room renderer (Scene2d) as the scene frame composition
// drives: it reads the classic engine's latest frame snapshot and calls the
// room's effect handlers through the presentation's manager. The factory
// makes one for every room with remastered data and keeps the classic-picture
// stand-in for a room without (a room data handle that holds no Room).

#include <memory>

#include "game/services/game_scene.h"
#include "scene/scene2d.h"

class CustomGameStateManager;
class RoomAssetCache;

class RemasteredScene : public GameScene {
 public:
  RemasteredScene(const qon::ResourceHandle& room, RoomAssetCache* cache, CustomGameStateManager* manager);

  void SetupProjection(float frameWidth, float frameHeight, float seconds) override;
  void Draw(EffectObject* actorEffect) override;
  scene::UncoveredArea GetUncoveredArea() const override { return scene_.GetUncoveredArea(); }
  void Update() override;
  void AdvanceActors(uint32_t elapsedMs, uint32_t frameLengthMs) override;
  int32_t GetCameraMargin() override { return scene_.GetCameraMargin(); }
  int32_t GetActorCostume(int32_t actor) override;
  std::unique_ptr<SceneHandOver> CaptureFrame() override;
  void AdoptFrame(std::unique_ptr<SceneHandOver> frame) override;
  Scene* GetRoomScene() override { return &scene_; }

  Scene2d& GetScene() { return scene_; }

 private:
  Scene2d scene_;
  CustomGameStateManager* manager_;
};

class RemasteredSceneFactory : public SceneFactory {
 public:
  // `manager` (null: no handlers are called) outlives the scenes.
  explicit RemasteredSceneFactory(CustomGameStateManager* manager) : manager_(manager) {}
  GameScene* CreateScene(const qon::ResourceHandle& room, void* cache, GameRendering* rendering) override;

 private:
  CustomGameStateManager* manager_;
};

#pragma once
// The shell's effect-handler seam served by the room presentation's
// CustomGameStateManager, and the Game as the presentation's host. The
// program hands a SceneEffectHandlerManager to the Game in ShellSubsystems.

#include <memory>

#include "game/services/shell_services.h"
#include "scene/custom_game_state_manager.h"
#include "scene/scene_host.h"

// The Game as the room presentation sees it.
class GameSceneHost : public SceneHost {
 public:
  explicit GameSceneHost(Game* game) : game_(game) {}
  bool IsClassicShown() const override;
  qon::ResourceHandle GetCurrentRoom() override;
  int32_t GetCurrentRoomNumber() const override;
  void GetViewportSize(uint32_t* width, uint32_t* height) override;
  void GetSceneTargetSize(uint32_t* width, uint32_t* height) override;
  void WarpPointer(float x, float y) override;
  qon::Vector2 ProjectToScreen(const qon::Vector3& point) override;
  void SetScreenEffect(EffectObject* effect) override;
  void SetActorEffect(EffectObject* effect) override;
  Scene* GetScene() override;  // the current room's renderer; null for a room drawn without one
  bool IsHotspotRevealHeld() override;
  bool IsDialogShowing() override;
  bool IsOverlayWheelOpen() override;
  bool IsOverlayInventoryOpen() override;
  uint8_t GetHighlightFlag() override;
  void CountHotspotReveal() override;
  const TwoDee::Text::SpriteFont* GetTextFont(int32_t index) override;
  TwoDee::SpriteBuffer* GetTextBuffer() override;
  qon::Vector2 ClassicToRemasteredPoint(const qon::Vector2& classic, bool narrow) override;

 private:
  Game* game_;
};

class SceneEffectHandlerManager : public EffectHandlerManager {
 public:
  void Init(Game* game) override;
  bool IsInitialized() override { return manager_.IsInitialized(); }
  void Shutdown() override;
  // The subtitles handler joins on the first frame after each rebuild, then the update.
  void Update(float seconds) override;
  void BuildRoomHandlers(const qon::ResourceHandle& room, GameScene* scene) override;
  void BroadcastMessage(const uint8_t message[280]) override;
  void BroadcastDrawAfterObjects() override { manager_.DrawAfterObjects(); }
  void ClearHandlers() override;
  void SetPaused(bool paused) override { manager_.SetPaused(paused); }

  CustomGameStateManager& GetManager() { return manager_; }

 private:
  CustomGameStateManager manager_;
  std::unique_ptr<GameSceneHost> host_;
  bool subtitlesRegistered_ = false;
};

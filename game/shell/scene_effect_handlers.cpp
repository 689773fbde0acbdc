/*
 * Answers the room presentation's questions from the running Game and drives its effect handlers.
 * Each host call reads the Game's current state, so nothing is cached between frames. The manager
 * half owns that host and lends it to the inner manager as a raw pointer, from Init until
 * Shutdown. Building or clearing a room's handlers resets a flag, and the next Update that finds
 * the room data ready adds the subtitles handler again.
 */
#include "game/shell/scene_effect_handlers.h"

#include <cstring>

#include "classic/host/classic_message_ring.h"
#include "game/saves/save_records.h"
#include "game/services/game_scene.h"
#include "game/shell/classic_to_remastered.h"
#include "game/shell/game.h"
#include "game/shell/sdl_host.h"
#include "game/tasks/ui_task_interfaces.h"
#include "render/render_device.h"
#include "runtime/byte_order.h"
#include "scene/special_subtitles_handler.h"

// --- GameSceneHost ---

bool GameSceneHost::IsClassicShown() const { return game_->IsClassicShown(); }
qon::ResourceHandle GameSceneHost::GetCurrentRoom() { return game_->GetCurrentRoomData(); }
int32_t GameSceneHost::GetCurrentRoomNumber() const { return game_->GetCurrentRoom(); }

void GameSceneHost::GetViewportSize(uint32_t* width, uint32_t* height) {
  *width = Renderer::GetViewportWidth();
  *height = Renderer::GetViewportHeight();
}

void GameSceneHost::GetSceneTargetSize(uint32_t* width, uint32_t* height) {
  game_->GetRendering().GetSceneTargetSize(width, height);
}

// The casts drop the fraction toward zero: 12.9 warps to pixel 12.
void GameSceneHost::WarpPointer(float x, float y) {
  HostWarpMouse(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Only x and y take part: they are copied out and projected in place, and z is ignored.
qon::Vector2 GameSceneHost::ProjectToScreen(const qon::Vector3& point) {
  qon::Vector2 screen(point.x, point.y);
  game_->ProjectToScreen(&screen.x, &screen.y);
  return screen;
}

void GameSceneHost::SetScreenEffect(EffectObject* effect) { game_->GetRendering().SetScreenEffect(effect); }
void GameSceneHost::SetActorEffect(EffectObject* effect) { game_->GetRendering().SetActorEffect(effect); }

// Null both when no game scene exists and when the scene has no room renderer, so callers must
// check.
Scene* GameSceneHost::GetScene() {
  GameScene* scene = game_->GetRendering().GetScene();
  return scene != nullptr ? scene->GetRoomScene() : nullptr;
}

bool GameSceneHost::IsHotspotRevealHeld() {
  InputService* input = game_->Subsystems().input.get();
  return input != nullptr && input->IsHotspotRevealHeld();
}

bool GameSceneHost::IsDialogShowing() {
  const GameTask* root = game_->GetTaskRoot();
  return root != nullptr && root->IsDialogShowing();
}

bool GameSceneHost::IsOverlayWheelOpen() {
  const GameTask* root = game_->GetTaskRoot();
  GameplayOverlay* overlay = root != nullptr ? root->GetOverlay() : nullptr;
  return overlay != nullptr && overlay->IsWheelOpen();
}

bool GameSceneHost::IsOverlayInventoryOpen() {
  const GameTask* root = game_->GetTaskRoot();
  GameplayOverlay* overlay = root != nullptr ? root->GetOverlay() : nullptr;
  return overlay != nullptr && overlay->IsInventoryOpen();
}

uint8_t GameSceneHost::GetHighlightFlag() { return game_->GetOptions().GetHighlightFlag(); }

// Without a save manager or a running game record the reveal is simply not counted.
void GameSceneHost::CountHotspotReveal() {
  SaveManagerService* saves = game_->Subsystems().saves.get();
  if (saves::SaveSlotInfo* info = saves != nullptr ? saves->GetRunningSlotInfo() : nullptr) ++info->hotspotReveals;
}

const TwoDee::Text::SpriteFont* GameSceneHost::GetTextFont(int32_t index) { return game_->GetTextFont(index); }

TwoDee::SpriteBuffer* GameSceneHost::GetTextBuffer() { return game_->GetRendering().GetTextBuffer(); }

qon::Vector2 GameSceneHost::ClassicToRemasteredPoint(const qon::Vector2& classic, bool narrow) {
  // The leading :: is needed: without it the method would call itself without end.
  return ::ClassicToRemasteredPoint(classic, narrow);
}

// --- SceneEffectHandlerManager ---

void SceneEffectHandlerManager::Init(Game* game) {
  host_ = std::make_unique<GameSceneHost>(game);
  manager_.Init(host_.get());
  subtitlesRegistered_ = false;
}

void SceneEffectHandlerManager::Shutdown() {
  // The manager goes first, as it was given a raw pointer to the host freed next.
  manager_.Shutdown();
  host_.reset();
}

void SceneEffectHandlerManager::Update(float seconds) {
  // Waits for the room data, retrying each frame until it is ready; the flag then keeps a second
  // handler from joining. The manager owns the new handler and deletes it.
  if (!subtitlesRegistered_ && host_ && host_->GetCurrentRoom().IsReady()) {
    manager_.RegisterHandler(new SpecialSubtitlesHandler(&manager_));
    subtitlesRegistered_ = true;
  }
  manager_.Update(seconds);
}

void SceneEffectHandlerManager::BuildRoomHandlers(const qon::ResourceHandle& room, GameScene* scene) {
  manager_.BuildRoomHandlers(room, scene != nullptr ? scene->GetRoomScene() : nullptr);
  subtitlesRegistered_ = false;
}

void SceneEffectHandlerManager::ClearHandlers() {
  manager_.ClearHandlers();
  subtitlesRegistered_ = false;
}

// The raw message is a little-endian 32-bit type followed by the payload, so payload offset 268 is
// message byte 272. The copy lives only for this call.
void SceneEffectHandlerManager::BroadcastMessage(const uint8_t message[280]) {
  vrask::ClassicMessage copy;
  copy.type = static_cast<int>(qon::LoadLE32(message));
  std::memcpy(copy.payload, message + 4, vrask::kMessagePayloadBytes);
  manager_.BroadcastMessage(&copy);
}

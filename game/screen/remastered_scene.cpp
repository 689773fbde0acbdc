/*
 * Passes frame composition's calls on to one room's scene. Projection and update read the newest
 * classic snapshot and do nothing until one exists; drawing and the actors' advance pass none. On
 * a room change one scene's frame is captured into a hand-over object, which the next scene
 * unpacks.
 */
#include "game/screen/remastered_scene.h"

#include "classic/host/classic_frame_snapshot.h"
#include "game/screen/classic_picture_scene.h"
#include "scene/room_asset_cache.h"
#include "scene/room_resources.h"

namespace {

// The previous room's last frame on its way into the next room's scene.
class SavedFrameHandOver : public SceneHandOver {
 public:
  scene::SavedSceneFrame frame;
};

// Null until the snapshots are created; Latest() is not called before that.
const vrask::ClassicFrameSnapshot* LatestSnapshot() {
  return vrask::ClassicFrameSnapshot::IsCreated() ? &vrask::ClassicFrameSnapshot::Latest() : nullptr;
}

}  // namespace

RemasteredScene::RemasteredScene(const qon::ResourceHandle& room, RoomAssetCache* cache,
                                 CustomGameStateManager* manager)
    : scene_(room, cache), manager_(manager) {}

void RemasteredScene::SetupProjection(float frameWidth, float frameHeight, float seconds) {
  const vrask::ClassicFrameSnapshot* snapshot = LatestSnapshot();
  if (snapshot == nullptr) return;
  const float view[2] = {frameWidth, frameHeight};
  scene_.SetupProjection(view, seconds, *snapshot, manager_);
}

void RemasteredScene::Draw(EffectObject* actorEffect) { scene_.Draw(actorEffect, manager_); }

void RemasteredScene::Update() {
  if (const vrask::ClassicFrameSnapshot* snapshot = LatestSnapshot()) scene_.Update(*snapshot);
}

void RemasteredScene::AdvanceActors(uint32_t elapsedMs, uint32_t frameLengthMs) {
  scene_.AdvanceActors(elapsedMs, frameLengthMs);
}

// An actor without a record gives -1.
int32_t RemasteredScene::GetActorCostume(int32_t actor) {
  const SceneActor* record = scene_.GetActorSlots()->Get(actor);
  return record != nullptr ? static_cast<int32_t>(record->GetCostumeNumber()) : -1;
}

std::unique_ptr<SceneHandOver> RemasteredScene::CaptureFrame() {
  auto handOver = std::make_unique<SavedFrameHandOver>();
  scene_.CaptureFrame(&handOver->frame);
  return handOver;
}

// A null hand-over, or one of another kind, fails the cast and is ignored. The hand-over dies with
// this call, so the scene must take what it needs from the frame here.
void RemasteredScene::AdoptFrame(std::unique_ptr<SceneHandOver> frame) {
  if (auto* saved = dynamic_cast<SavedFrameHandOver*>(frame.get())) scene_.AdoptFrame(&saved->frame);
}

GameScene* RemasteredSceneFactory::CreateScene(const qon::ResourceHandle& room, void* cache,
                                               GameRendering* rendering) {
  // The caller owns either scene. The cast of cache below is unchecked, so it must point to a
  // RoomAssetCache.
  if (GetReadyRoom(room) == nullptr) return new ClassicPictureScene(rendering);
  return new RemasteredScene(room, static_cast<RoomAssetCache*>(cache), manager_);
}

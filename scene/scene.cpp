/*
 * Holds what a room view needs whatever its kind: Update syncs the actor slots and clears the skip
 * flag, and SetupProjection moves the camera before it clears the snap flag, so the jump to the
 * target happens once.
 */
#include "scene/scene.h"

#include <algorithm>

#include "scene/room.h"
#include "scene/room_resources.h"

namespace {

constexpr int32_t kHalfClassicView = 160;

}  // namespace

float SceneCameraTarget(const vrask::ClassicFrameSnapshot& snapshot) {
  // A camera centre of 400 gives 240, and any centre below 160 gives 0.
  return static_cast<float>(std::max<int32_t>(snapshot.cameraX - kHalfClassicView, 0));
}

Scene::Scene(const qon::ResourceHandle& room, RoomAssetCache* cache) : slots_(cache), room_(room) {}

Scene::~Scene() = default;

int32_t Scene::RoomNumber(const vrask::ClassicFrameSnapshot& snapshot) const {
  const Room* room = GetReadyRoom(room_);
  // Until the room resource is ready, the snapshot's number stands in.
  return room != nullptr ? room->GetRoomNumber() : snapshot.presentationRoom;
}

void Scene::Update(const vrask::ClassicFrameSnapshot& snapshot) {
  slots_.Sync(snapshot, RoomNumber(snapshot));
  view_.skip = 0;
}

void Scene::AdvanceActors(uint32_t elapsedMs, uint32_t frameLengthMs) { slots_.AdvanceAll(elapsedMs, frameLengthMs); }

void Scene::ScrollCamera(const vrask::ClassicFrameSnapshot& snapshot, float seconds) {
  view_.cameraX = scene::ScrollCamera(view_.cameraX, SceneCameraTarget(snapshot), view_.snap != 0, seconds);
}

void Scene::SetupProjection(const float[2], float seconds, const vrask::ClassicFrameSnapshot& snapshot,
                            CustomGameStateManager*) {
  ScrollCamera(snapshot, seconds);
  view_.snap = 0;
}

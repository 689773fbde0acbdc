// The room asset cache in the whole shell, in the demo's data folder: the
// Game's room changes are served from the demo's built rooms and costume
// through the cache (the room and its wanted assets at the front, the coming
// room loaded behind them), and its shutdown lets go of everything before the
// resource manager goes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/shell/game_test_support.h"
#include "runtime/string.h"
#include "scene/asset_streaming.h"
#include "scene/index.h"
#include "scene/presentation_index.h"
#include "scene/remaster_resource_types.h"
#include "scene/room.h"
#include "scene/room_asset_cache.h"
#include "scene/room_resources.h"

namespace {

constexpr uint32_t kRoom = StreamingRoomAssetCache::kRoom;
constexpr uint32_t kCostume = StreamingRoomAssetCache::kCostume;

void RegisterRoomTypes(qon::ResourceManager* manager) {
  RegisterIndexResourceType(manager);
  RegisterRemasterResourceTypes(manager);
}

class RoomStreamingWindow : public GameWindowTest {
 protected:
  ::testing::AssertionResult StartStreaming() {
    ShellSubsystems subsystems;
    auto cache = std::make_unique<StreamingRoomAssetCache>(std::vector<qon::String>{qon::String(kRootIndexName)}, 2, 15);
    cache_ = cache.get();
    subsystems.rooms = std::move(cache);
    subsystems.registerResourceTypes = &RegisterRoomTypes;
    return Start(std::move(subsystems));
  }

  // The Game's room data: the scene's Room built from the demo's file.
  const Room* HeldRoom() { return GetReadyRoom(cache_->GetFrontAsset()); }

  const StreamingRoomAssetCache::SlotView* Find(uint32_t kind, uint32_t id) {
    slots_ = cache_->GetUsedSlots();
    for (const auto& slot : slots_) {
      if (slot.kind == kind && slot.id == id) return &slot;
    }
    return nullptr;
  }

  bool AllLoaded() {
    slots_ = cache_->GetUsedSlots();
    for (const auto& slot : slots_) {
      if (!slot.loaded) return false;
    }
    return !slots_.empty();
  }

  StreamingRoomAssetCache* cache_ = nullptr;
  std::vector<StreamingRoomAssetCache::SlotView> slots_;
};

TEST_F(RoomStreamingWindow, RoomChangesAreServedFromTheDemosBuiltRooms) {
  ASSERT_TRUE(StartStreaming());
  ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameRunning && game_->GetCurrentRoom() == 1; }, 3000))
      << "state " << game_->GetState() << " room " << game_->GetCurrentRoom();
  EXPECT_TRUE(cache_->IsReady());
  EXPECT_FALSE(IsRoomAssetStreaming());
  ASSERT_NE(HeldRoom(), nullptr) << "the hall is the cache's front asset";
  EXPECT_EQ(HeldRoom()->GetRoomNumber(), 1);
  const auto* hall = Find(kRoom, 1);
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->priority, 0u);
  EXPECT_TRUE(hall->loaded);
  // The hall wants the ego at once; the garden, the coming room, loads behind it.
  ASSERT_TRUE(RunUntil([&] { return AllLoaded() && Find(kRoom, 2) != nullptr; }, 600));
  ASSERT_NE(Find(kCostume, 1), nullptr);
  EXPECT_TRUE(Find(kCostume, 1)->loaded);
  EXPECT_GT(Find(kRoom, 2)->priority, 0u);
  EXPECT_TRUE(cache_->GetCostume(1).IsReady());

  // The engine enters the garden: the cache serves it (already held), and the
  // hall, which the garden's index asks for at 16, stays behind it un-aged.
  game_->useScriptedSnapshot = true;
  game_->scripted.exists = game_->scripted.ready = true;
  game_->scripted.room = 2;
  ASSERT_TRUE(RunUntil([&] { return game_->GetState() == kGameRunning && game_->GetCurrentRoom() == 2; }, 600))
      << "state " << game_->GetState() << " room " << game_->GetCurrentRoom();
  ASSERT_NE(HeldRoom(), nullptr);
  EXPECT_EQ(HeldRoom()->GetRoomNumber(), 2);
  EXPECT_EQ(Find(kRoom, 2)->priority, 0u);
  ASSERT_NE(Find(kRoom, 1), nullptr);
  EXPECT_EQ(Find(kRoom, 1)->priority, 16u);

  // Everything the cache held goes with the Game's shutdown, before its manager.
  ASSERT_TRUE(game_->Shutdown());
  initialised_ = false;
  EXPECT_TRUE(cache_->GetUsedSlots().empty());
  EXPECT_TRUE(cache_->GetFrontAsset().IsNull());
}

}  // namespace

// The room asset cache over rooms, costumes and a root index written by the
// project's writers, pumped frame by frame as the Game pumps it: load order,
// ageing, eviction of the older aged room, purges (also of the slot under the
// walk), and readiness held while the texture cache uploads.
#include "scene/room_asset_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classic/host/classic_frame_snapshot.h"
#include "render/texture_cache.h"
#include "runtime/io/async_io.h"
#include "runtime/memory_manager.h"
#include "runtime/resource_manager.h"
#include "runtime/thread_manager.h"
#include "runtime/thread.h"
#include "runtime/type_descriptor.h"
#include "scene/asset_streaming.h"
#include "scene/costume.h"
#include "scene/index.h"
#include "scene/remaster_resource_types.h"
#include "scene/room_facts.h"
#include "tools/assets/asset_image.h"
#include "tools/assets/dxt_file.h"
#include "tools/assets/png_file.h"
#include "tools/remaster/costume_writer.h"
#include "tools/remaster/index_source.h"
#include "tools/remaster/room_source.h"
#include "twodee/twodee_test_world.h"

namespace {

using Kind = uint32_t;
constexpr Kind kRoom = StreamingRoomAssetCache::kRoom;
constexpr Kind kCostume = StreamingRoomAssetCache::kCostume;

// Room 1 wants the ego (costume 1) at once, room 2 nearby (16) and the cat
// (costume 2) only while object 7 is in a state; room 2 wants the ego; room 3
// purges what earlier rooms left; room 4 wants a costume no index names.
constexpr const char* kIndex = R"(
room 1 rooms/hall.room
request costume 1 0
request room 2 16
request costume 2 20 state 7
room 2 rooms/garden.room
request costume 1 0
room 3 rooms/cellar.room purge
room 4 rooms/hall.room
request costume 3 0
costume 1 costumes/ego.costume
costume 2 costumes/cat.costume
)";

class RoomAssetCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Loads run as the manager's jobs, reading through the asynchronous service.
    if (!qon::ThreadManager::Instance().IsInitialized()) {
      ASSERT_TRUE(qon::ThreadManager::Instance().Initialize());
    }
    ASSERT_TRUE(qon::AsyncIO::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap()));
    RegisterRemasterResourceTypes(&world_.Manager());
    RegisterIndexResourceType(&world_.Manager());
    WritePng("costumes/atlas.png", 16, 16);
    const char* rooms[] = {"hall", "garden", "cellar"};
    for (int i = 0; i < 3; ++i) {
      RoomSource room;
      std::string error;
      ASSERT_TRUE(ParseRoomSource("room " + std::to_string(i + 1) + " " + rooms[i] + "\npicture 1822 985\nclassic 320 144\n",
                                  &room, &error))
          << error;
      WriteFile(std::string("rooms/") + rooms[i] + ".room", WriteRoomData(room));
    }
    for (const char* costume : {"ego", "cat"}) {
      std::vector<uint8_t> bytes;
      std::string error;
      ASSERT_TRUE(WriteCostumeFromSource(std::string("costume ") + costume +
                                             "\nlimb 0\natlas atlas.png\natlas atlas.png\npicture 0 0 0 8 8\n"
                                             "picture 1 8 8 8 8\ngroup 0 15\ntrack 0\nframe 0 0 0\nframe 1 0 0\n",
                                         "costumes", &bytes, &error))
          << error;
      WriteFile(std::string("costumes/") + costume + ".costume", bytes);
    }
    IndexSource index;
    std::string error;
    ASSERT_TRUE(ParseIndexSource(kIndex, &index, &error)) << error;
    WriteFile("root.vrask.xml", WriteIndex(index));
    // The costumes stream through the process-wide texture cache, as the cache does.
    textures_ = &Renderer::TextureCache::Get();
    cache_ = std::make_unique<StreamingRoomAssetCache>(std::vector<qon::String>{qon::String("root.vrask.xml")}, 2, 15,
                                                       &world_.Manager());
  }
  void TearDown() override {
    cache_.reset();
    world_.Manager().Update();
    Renderer::TextureCache::DestroyInstance();
    SetRoomAssetStreaming(false);
    qon::AsyncIO::Instance().Shutdown();
    qon::ThreadManager::Instance().ReleaseFinishedThreads();
  }

  static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    if (std::filesystem::path(name).has_parent_path()) std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  static void WritePng(const std::string& name, uint32_t w, uint32_t h) {
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(Assets::EncodePng(Assets::AssetImage::Solid(w, h, 0x808080FFu), png, error)) << error;
    WriteFile(name, png);
  }

  // One frame as the Game runs it: the cache's pump, then the resource manager's loads.
  void Frame() {
    cache_->UpdateWith(*snapshot_);
    world_.Manager().Update();
  }
  // Frames until the cache is ready (bounded); the frames it took.
  int RunUntilReady() {
    for (int frame = 1; frame < 20000; ++frame) {
      Frame();
      if (cache_->IsReady()) return frame;
      qon::Thread::YieldTimeSlice();
    }
    ADD_FAILURE() << "the cache never became ready";
    return -1;
  }
  // Frames until the walk has nothing left to load (bounded).
  void Settle() {
    for (int frame = 0; frame < 20000; ++frame) {
      Frame();
      bool all = true;
      for (const auto& slot : cache_->GetUsedSlots()) all = all && slot.loaded;
      if (all && frame > 10) return;
      qon::Thread::YieldTimeSlice();
    }
  }

  using Slots = std::vector<std::tuple<Kind, uint32_t, uint32_t>>;  // kind, id, priority
  Slots Used() const {
    Slots used;
    for (const auto& slot : cache_->GetUsedSlots()) used.emplace_back(slot.kind, slot.id, slot.priority);
    return used;
  }

  TwoDee::Testing::TestWorld world_;
  Renderer::TextureCache* textures_ = nullptr;
  std::unique_ptr<vrask::ClassicFrameSnapshot> snapshot_ = std::make_unique<vrask::ClassicFrameSnapshot>();
  std::unique_ptr<StreamingRoomAssetCache> cache_;
};

TEST_F(RoomAssetCacheTest, AnEmptyCacheHasNoFrontAssetAndIsNotReady) {
  EXPECT_TRUE(cache_->GetFrontAsset().IsNull());
  EXPECT_FALSE(cache_->IsReady());
  EXPECT_FALSE(cache_->HasFailed());
  Frame();  // nothing pending: nothing happens
  EXPECT_TRUE(cache_->GetUsedSlots().empty());
}

TEST_F(RoomAssetCacheTest, LoadsInPriorityOrderAndHoldsReadinessForUploads) {
  cache_->SetCurrentRoom(1);
  Frame();  // serves the change: the texture cache is flushed
  EXPECT_TRUE(IsRoomAssetStreaming());
  // Three decoded pictures wait for their upload (two go up per readiness test).
  std::vector<std::vector<uint8_t>> files(3);
  std::vector<Renderer::TextureDescriptor> pictures(3);
  const int owner = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string error;
    ASSERT_TRUE(Assets::EncodeDxt(Assets::AssetImage::Solid(8, 8, 0x10203040u * static_cast<uint32_t>(i + 1)),
                                  Assets::DxtOptions{}, files[i], error));
    pictures[i] = {static_cast<uint32_t>(files[i].size()), files[i].data()};
    textures_->Request(&owner, &pictures[i]);
  }
  for (const auto& picture : pictures) {
    for (int spins = 0; textures_->GetState(&owner, &picture) != Renderer::TextureCacheEntry::kDecoded; ++spins) {
      ASSERT_LT(spins, 10000000);
      qon::Thread::YieldTimeSlice();
    }
  }
  // Loads come one at a time, in priority order: the room, its ego, then room 2.
  std::vector<std::pair<Kind, uint32_t>> order;
  bool heldForUploads = false;
  for (int frame = 0; frame < 20000 && !cache_->IsReady(); ++frame) {
    const auto before = cache_->GetUsedSlots();
    const bool priorityZeroLoaded = before.size() >= 2 && before[0].loaded && before[1].loaded;
    Frame();
    // The pump saw every priority-0 asset loaded and still did not report ready.
    if (priorityZeroLoaded && !cache_->IsReady()) heldForUploads = true;
    for (const auto& slot : cache_->GetUsedSlots()) {
      const std::pair<Kind, uint32_t> key(slot.kind, slot.id);
      if (slot.loaded && std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
    }
    qon::Thread::YieldTimeSlice();
  }
  ASSERT_TRUE(cache_->IsReady());
  EXPECT_FALSE(IsRoomAssetStreaming());
  EXPECT_TRUE(heldForUploads);
  for (const auto& picture : pictures) {
    EXPECT_EQ(textures_->GetState(&owner, &picture), Renderer::TextureCacheEntry::kUploaded);
  }
  textures_->ReleaseOwner(&owner);
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], std::make_pair(kRoom, 1u));
  EXPECT_EQ(order[1], std::make_pair(kCostume, 1u));
  EXPECT_EQ(static_cast<const RoomFacts*>(cache_->GetFrontAsset().Get())->GetRoomNumber(), 1);
  EXPECT_TRUE(cache_->GetCostume(1).IsReady());

  Settle();  // room 2 follows; the cat's condition is false
  EXPECT_EQ(Used(), (Slots{{kRoom, 1, 0}, {kCostume, 1, 0}, {kRoom, 2, 16}}));
  EXPECT_TRUE(cache_->GetUsedSlots()[2].loaded);
}

TEST_F(RoomAssetCacheTest, ReadinessWaitsForPicturesStillQueuedForDecoding) {
  // A texture cache without workers keeps its pictures queued.
  Renderer::TextureCache held(Renderer::TextureCache::kDefaultBudget, 0);
  StreamingRoomAssetCache cache({qon::String("root.vrask.xml")}, 2, 15, &world_.Manager(), &held);
  cache.SetCurrentRoom(1);
  cache.UpdateWith(*snapshot_);  // serves the change: the texture cache is flushed
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(Assets::EncodeDxt(Assets::AssetImage::Solid(8, 8, 0x10203040u), Assets::DxtOptions{}, file, error));
  const Renderer::TextureDescriptor picture{static_cast<uint32_t>(file.size()), file.data()};
  const int owner = 0;
  held.Request(&owner, &picture);
  int framesWithRoomAndEgoLoaded = 0;
  for (int frame = 0; frame < 20000 && framesWithRoomAndEgoLoaded < 10; ++frame) {
    cache.UpdateWith(*snapshot_);
    world_.Manager().Update();
    const auto used = cache.GetUsedSlots();
    if (used.size() >= 2 && used[0].loaded && used[1].loaded) ++framesWithRoomAndEgoLoaded;
    qon::Thread::YieldTimeSlice();
  }
  ASSERT_EQ(framesWithRoomAndEgoLoaded, 10);
  EXPECT_FALSE(cache.IsReady()) << "the room's picture has not even been decoded";
  EXPECT_EQ(held.GetState(&owner, &picture), Renderer::TextureCacheEntry::kQueued);
}

TEST_F(RoomAssetCacheTest, AgesEvictsTheOlderAgedRoomAndPurges) {
  cache_->SetCurrentRoom(1);
  RunUntilReady();
  Settle();
  // Room 2: everything held ages by 100; room 2 comes back to the front at 0
  // and the ego, flushed with the costumes, is wanted again at 0.
  cache_->SetCurrentRoom(2);
  EXPECT_FALSE(cache_->IsReady());
  RunUntilReady();
  Settle();
  EXPECT_EQ(Used(), (Slots{{kRoom, 2, 0}, {kCostume, 1, 0}, {kRoom, 1, 100}}));
  EXPECT_EQ(static_cast<const RoomFacts*>(cache_->GetFrontAsset().Get())->GetRoomNumber(), 2);

  // Room 3 with both room slots taken: the older aged room (1, now 200) goes,
  // then room 3 purges every aged asset: room 2 too.
  cache_->SetCurrentRoom(3);
  RunUntilReady();
  Settle();
  EXPECT_EQ(Used(), (Slots{{kRoom, 3, 0}}));

  // Back to room 2 with the purging room 3 aged behind it: the walk reaches
  // room 3's slot, whose purge releases that very slot; it goes on from the front.
  cache_->SetCurrentRoom(2);
  RunUntilReady();
  Settle();
  EXPECT_EQ(Used(), (Slots{{kRoom, 2, 0}, {kCostume, 1, 0}}));
  EXPECT_TRUE(cache_->IsReady());
}

TEST_F(RoomAssetCacheTest, ARoomNoIndexNamesFailsInsteadOfWaiting) {
  cache_->SetCurrentRoom(9);
  for (int frame = 0; frame < 10; ++frame) Frame();
  EXPECT_FALSE(cache_->IsReady());
  EXPECT_TRUE(cache_->HasFailed());
  EXPECT_TRUE(cache_->GetCostume(7).IsNull());
  std::string file, why;
  EXPECT_FALSE(cache_->GetDataFault(&file, &why)) << "a room without remastered data is no fault: " << why;
}

// A costume the room needs at once but no index names can never load: the
// room fails rather than wait for it, and plays without its remastered data.
TEST_F(RoomAssetCacheTest, ACostumeNoIndexNamesFailsItsRoomInsteadOfWaiting) {
  cache_->SetCurrentRoom(4);
  // The room's own file loads first, through the reading thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && !cache_->HasFailed() && !cache_->IsReady()) {
    Frame();
    qon::Thread::YieldTimeSlice();
  }
  EXPECT_FALSE(cache_->IsReady());
  EXPECT_TRUE(cache_->HasFailed());
  std::string file, why;
  EXPECT_FALSE(cache_->GetDataFault(&file, &why)) << "the room's own data is sound: " << why;
}

// A costume the room needs at once, named by the index but missing from the
// data, fails its room as damaged data: the cache names it (the room played
// in the classic look, where a cut one stops the game with the box).
TEST_F(RoomAssetCacheTest, ACostumeTheIndexNamesThatIsMissingIsTheDataFault) {
  std::filesystem::remove("costumes/ego.costume");
  cache_->SetCurrentRoom(2);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && !cache_->HasFailed() && !cache_->IsReady()) {
    Frame();
    qon::Thread::YieldTimeSlice();
  }
  EXPECT_FALSE(cache_->IsReady());
  ASSERT_TRUE(cache_->HasFailed());
  std::string file, why;
  ASSERT_TRUE(cache_->GetDataFault(&file, &why));
  EXPECT_EQ(file, "costumes/ego.costume");
  EXPECT_EQ(why, "the file is missing");
}

// A room whose data file the index names but that is missing, cut short or
// damaged fails, and the cache says which file and why (a message names it).
TEST_F(RoomAssetCacheTest, ARoomWhoseNamedDataCannotBeReadSaysWhichFileAndWhy) {
  const std::string name = "rooms/cellar.room";
  std::vector<uint8_t> whole;
  {
    std::ifstream in(name, std::ios::binary);
    whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  ASSERT_GT(whole.size(), 100u);
  const struct {
    const char* what;
    std::function<void()> damage;
    const char* why;
  } cases[] = {
      {"missing", [&] { std::filesystem::remove(name); }, "the file is missing"},
      {"cut short", [&] { WriteFile(name, std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() / 2)); },
       " at byte "},
      {"bytes overwritten",
       [&] {
         std::vector<uint8_t> bytes = whole;
         std::fill(bytes.begin(), bytes.begin() + 100, 0x5A);  // the header: its offsets land outside
         WriteFile(name, bytes);
       },
       " at byte "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.damage();
    cache_ = std::make_unique<StreamingRoomAssetCache>(std::vector<qon::String>{qon::String("root.vrask.xml")}, 2, 15,
                                                       &world_.Manager());
    cache_->SetCurrentRoom(3);
    // As the Game's room-load job sees it: the manager's loads, then the
    // cache's pump, then the question. A failed load is not asked for again,
    // or the room would wait for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);  // the reads take their time
    while (std::chrono::steady_clock::now() < deadline && !cache_->HasFailed() && !cache_->IsReady()) {
      world_.Manager().Update();
      cache_->UpdateWith(*snapshot_);
      qon::Thread::YieldTimeSlice();
    }
    EXPECT_TRUE(cache_->HasFailed());
    std::string file, why;
    ASSERT_TRUE(cache_->GetDataFault(&file, &why));
    EXPECT_EQ(file, name);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_NE(why.rfind(name, 0), 0u) << "the file is named once, by the caller: " << why;
    cache_.reset();
    world_.Manager().Update();
  }
}

}  // namespace

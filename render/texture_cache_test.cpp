/*
 * Runs the texture cache against a recorded GL and follows entries from request through worker
 * decode and upload to aging, eviction and release. Calls name an entry by an owner address and a
 * descriptor address, so the helper puts its pictures on the heap, where they stay put when a
 * vector of them grows. Decoding happens on worker threads, which makes intermediate states depend
 * on timing. Tests that need an exact state wait for it or run with no workers; the others check
 * what holds however far the workers have come.
 */
#include "render/texture_cache.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/imaging/deflate_for_tests.h"
#include "render/imaging/dxt_reader.h"
#include "render/pixel_format.h"
#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "runtime/byte_order.h"
#include "runtime/resource_manager.h"
#include "runtime/thread.h"
#include "runtime/thread_manager.h"

namespace Renderer {
namespace {

using Entry = TextureCacheEntry;

// One DXT1 picture in memory: the file image and the descriptor the cache keys on.
struct Picture {
  std::vector<uint8_t> blocks;
  std::vector<uint8_t> file;
  TextureDescriptor descriptor;
};

using Imaging::Deflate;

// An 8x8 DXT1 picture (four blocks, 32 bytes; 40 decoded bytes) whose block
// bytes are derived from `seed`, so each upload can be told apart.
std::unique_ptr<Picture> MakePicture(uint8_t seed, uint32_t side = 8) {
  auto picture = std::make_unique<Picture>();
  // Rounds a partly covered block up to a whole one: side 8 gives 11 / 4 = 2 blocks, so 2 * 2 * 8
  // = 32 bytes; side 256 gives 64 and 32768 bytes.
  const uint32_t blocksPerSide = (side + 3) / 4;
  picture->blocks.resize(blocksPerSide * blocksPerSide * 8);
  // The cast wraps at 256: with seed 100, byte 23 is 261 - 256 = 5. Byte 0 is the seed itself, so
  // different seeds give different pictures.
  for (size_t i = 0; i < picture->blocks.size(); ++i) picture->blocks[i] = static_cast<uint8_t>(seed + i * 7);
  picture->file.resize(12);
  std::memcpy(picture->file.data(), "DXT1", 4);
  qon::StoreLE32(&picture->file[4], side);
  qon::StoreLE32(&picture->file[8], side);
  const std::vector<uint8_t> packed = Deflate(picture->blocks);
  picture->file.insert(picture->file.end(), packed.begin(), packed.end());
  // Set last, because the insert above can move the vector's storage and the descriptor keeps a
  // raw pointer into it. `file` must not grow after this.
  picture->descriptor = {static_cast<uint32_t>(picture->file.size()), picture->file.data()};
  return picture;
}

constexpr uint32_t kPictureBytes = 40;  // an 8x8 DXT1 picture decoded: 32 block bytes + 8 spare

class TextureCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Init(&manager_)); }
  // The order matters: the cache goes first, while the resource manager still runs, and Update
  // then gets to free what was released before Shutdown ends the manager.
  void TearDown() override {
    cache_.reset();
    ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
  }

  // Replaces the fixture's cache. emplace destroys the old one before it builds the new one, so a
  // reference from an earlier call is dead afterwards.
  TextureCache& Cache(uint64_t budget = TextureCache::kDefaultBudget, uint32_t workers = TextureCache::kWorkerCount) {
    cache_.emplace(budget, workers);
    return *cache_;
  }

  // Waits (yielding) until the workers have decoded every listed picture.
  static void WaitDecoded(TextureCache& cache, const void* owner, const std::vector<const Picture*>& pictures) {
    // The pictures must be requested and not yet uploaded: the loop waits for exactly kDecoded, so
    // an entry past that state would spin to the limit and fail. A failed assertion returns from
    // this helper only; the calling test runs on.
    for (const Picture* picture : pictures) {
      for (uint32_t spins = 0; cache.GetState(owner, &picture->descriptor) != Entry::kDecoded; ++spins) {
        ASSERT_LT(spins, 10'000'000u) << "a worker never finished a decode";
        qon::Thread::YieldTimeSlice();
      }
    }
  }

  // Declared first and so destroyed last: the manager and the cache can still reach the recorded
  // GL while they are torn down.
  RecordingGlScope scope_;
  qon::ResourceManager manager_{nullptr};
  std::optional<TextureCache> cache_;
  // Owners are told apart by address; both hold 0, so the value plays no part.
  const int ownerA_ = 0;
  const int ownerB_ = 0;
};

TEST_F(TextureCacheTest, GetTextureQueuesDecodesOnAWorkerAndUploadsAtOnce) {
  TextureCache& cache = Cache();
  auto picture = MakePicture(3);
  // One call takes an absent picture all the way to uploaded: it waits for the worker's decode, so
  // no separate upload pass is needed.
  const qon::ResourceHandle handle = cache.GetTexture(&ownerA_, &picture->descriptor);
  ASSERT_TRUE(handle.IsReady());
  EXPECT_EQ(cache.GetState(&ownerA_, &picture->descriptor), Entry::kUploaded);
  EXPECT_EQ(cache.GetTotalBytes(), kPictureBytes);
  // GL_TEXTURE_2D, level 0, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8x8, four 8-byte blocks
  EXPECT_EQ(scope_.gl.Count(RecordingGlApi::Text("CompressedTexImage2D", 0x0DE1, 0, 0x83F1, 8, 8, 32)), 1u);
  ASSERT_EQ(scope_.gl.uploads.size(), 1u);
  EXPECT_EQ(scope_.gl.uploads[0], picture->blocks) << "the worker's decoded blocks reach the upload";

  // Asking again finds the uploaded entry: no second decode or upload.
  EXPECT_EQ(cache.GetTexture(&ownerA_, &picture->descriptor).GetEntry(), handle.GetEntry());
  EXPECT_EQ(scope_.gl.uploads.size(), 1u);
  EXPECT_EQ(cache.GetEntryCount(), 1u);
}

TEST_F(TextureCacheTest, UploadDecodedTakesTwoPerFrameInArrayOrder) {
  TextureCache& cache = Cache();
  std::vector<std::unique_ptr<Picture>> pictures;
  for (uint8_t i = 0; i < 3; ++i) pictures.push_back(MakePicture(static_cast<uint8_t>(i * 50)));
  for (const auto& picture : pictures) cache.Request(&ownerA_, &picture->descriptor);
  // With the decodes finished first, the upload order below cannot depend on which worker was
  // quickest.
  WaitDecoded(cache, &ownerA_, {pictures[0].get(), pictures[1].get(), pictures[2].get()});

  // The query does the work it reports on: this call uploads two pictures and answers true because
  // one is left.
  EXPECT_TRUE(cache.UploadDecodedIsBusy()) << "the third picture waits for the next frame";
  EXPECT_EQ(cache.GetState(&ownerA_, &pictures[0]->descriptor), Entry::kUploaded);
  EXPECT_EQ(cache.GetState(&ownerA_, &pictures[1]->descriptor), Entry::kUploaded);
  EXPECT_EQ(cache.GetState(&ownerA_, &pictures[2]->descriptor), Entry::kDecoded);
  ASSERT_EQ(scope_.gl.uploads.size(), 2u);
  EXPECT_EQ(scope_.gl.uploads[0], pictures[0]->blocks);
  EXPECT_EQ(scope_.gl.uploads[1], pictures[1]->blocks);

  EXPECT_FALSE(cache.UploadDecodedIsBusy());
  EXPECT_EQ(cache.GetState(&ownerA_, &pictures[2]->descriptor), Entry::kUploaded);
  EXPECT_EQ(cache.GetTotalBytes(), 3u * kPictureBytes);
  cache.UploadDecoded();  // nothing left: a no-op
  EXPECT_EQ(scope_.gl.uploads.size(), 3u);
}

// A picture no worker has claimed yet is still work to wait for: a room is
// not ready while its atlases wait in the queue.
TEST_F(TextureCacheTest, AQueuedPictureKeepsTheUploadsBusy) {
  TextureCache& cache = Cache(TextureCache::kDefaultBudget, 0);  // no worker: pictures stay queued
  auto picture = MakePicture(9);
  EXPECT_FALSE(cache.UploadDecodedIsBusy()) << "an empty cache has nothing to do";
  cache.Request(&ownerA_, &picture->descriptor);
  // The state stays at kQueued over repeated calls: the upload pass does not decode on the calling
  // thread when no worker takes the picture.
  for (int frame = 0; frame < 3; ++frame) {
    EXPECT_TRUE(cache.UploadDecodedIsBusy()) << "frame " << frame;
    EXPECT_EQ(cache.GetState(&ownerA_, &picture->descriptor), Entry::kQueued);
  }
  EXPECT_TRUE(scope_.gl.uploads.empty());
}

TEST_F(TextureCacheTest, BudgetEvictsEveryEntryOlderThanOneFrameBeforeTheUpload) {
  struct Case {
    const char* name;
    // The fourth picture brings the total to 160 bytes, so a budget of 130 is exceeded while 160
    // is met exactly. In the third case dropping one picture would already leave 120, yet all
    // three go: age decides, not the space gained. In the second none is old enough, and the total
    // stays at 160, above the budget.
    uint64_t budget;
    uint32_t ages[3];
    bool kept[3];
  };
  // Three 40-byte pictures are uploaded, given ages, then a fourth is uploaded.
  const Case cases[] = {
      {"over budget: ages above 1 go, oldest first", 130, {3, 2, 1}, {false, false, true}},
      {"over budget: drawn this or last frame stays", 130, {0, 1, 1}, {true, true, true}},
      {"over budget: eviction goes on below the budget", 130, {2, 5, 2}, {false, false, false}},
      {"within budget: nothing is evicted", 160, {9, 9, 9}, {true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextureCache& cache = Cache(c.budget);
    std::vector<std::unique_ptr<Picture>> pictures;
    for (uint8_t i = 0; i < 4; ++i) pictures.push_back(MakePicture(i));
    uint64_t expected = kPictureBytes;
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(cache.GetTexture(&ownerA_, &pictures[i]->descriptor).IsReady());
      cache.FindOrAdd(&ownerA_, &pictures[i]->descriptor, false)->age = c.ages[i];
      expected += c.kept[i] ? kPictureBytes : 0;
    }
    ASSERT_TRUE(cache.GetTexture(&ownerA_, &pictures[3]->descriptor).IsReady());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(cache.GetState(&ownerA_, &pictures[i]->descriptor), c.kept[i] ? Entry::kUploaded : TextureCache::kAbsent)
          << "picture " << i;
    }
    EXPECT_EQ(cache.GetState(&ownerA_, &pictures[3]->descriptor), Entry::kUploaded);
    EXPECT_EQ(cache.GetTotalBytes(), expected);
    // Dropped while `pictures` still exists, since the entries were made from descriptors that
    // point into those file bytes.
    cache_.reset();
  }
}

TEST_F(TextureCacheTest, AgingAndTouchDecideWhatEvictionTakes) {
  TextureCache& cache = Cache();
  auto drawn = MakePicture(1);
  auto idle = MakePicture(2);
  auto pending = MakePicture(3);
  cache.GetTexture(&ownerA_, &drawn->descriptor);
  cache.GetTexture(&ownerA_, &idle->descriptor);
  for (int frame = 0; frame < 3; ++frame) {
    // Aging before touching takes `drawn` to 1 and back to 0 each round, while `idle` counts 1, 2,
    // 3. The other way round `drawn` would end at 1.
    cache.AgeUploaded();
    cache.Touch(&ownerA_, &drawn->descriptor);
  }
  cache.Touch(&ownerB_, &pending->descriptor);  // absent: nothing happens
  EXPECT_EQ(cache.FindOrAdd(&ownerA_, &drawn->descriptor, false)->age, 0u);
  EXPECT_EQ(cache.FindOrAdd(&ownerA_, &idle->descriptor, false)->age, 3u);
  // No new upload asks for room here, yet `idle` goes, because its age of 3 is above 1.
  cache.EvictUnused();
  EXPECT_EQ(cache.GetState(&ownerA_, &drawn->descriptor), Entry::kUploaded);
  EXPECT_EQ(cache.GetState(&ownerA_, &idle->descriptor), TextureCache::kAbsent);
  EXPECT_EQ(cache.GetTotalBytes(), kPictureBytes);

  // An evicted picture asked for again starts over and is uploaded anew.
  EXPECT_TRUE(cache.GetTexture(&ownerA_, &idle->descriptor).IsReady());
  EXPECT_EQ(scope_.gl.uploads.size(), 3u);
}

TEST_F(TextureCacheTest, ReleaseOwnerWaitsForPendingDecodesAndKeepsOtherOwners) {
  TextureCache& cache = Cache();
  std::vector<std::unique_ptr<Picture>> pictures;
  // Each holds 32768 block bytes instead of 32, which makes it likely that decodes are still
  // pending at the release.
  for (uint8_t i = 0; i < 8; ++i) pictures.push_back(MakePicture(i, 256));
  ASSERT_TRUE(cache.GetTexture(&ownerA_, &pictures[0]->descriptor).IsReady());
  for (const auto& picture : pictures) cache.Request(&ownerA_, &picture->descriptor);
  cache.Request(&ownerB_, &pictures[0]->descriptor);  // same picture, other owner: its own entry
  cache.ReleaseOwner(&ownerA_);                       // most of A's are still queued or decoding

  for (const auto& picture : pictures) {
    EXPECT_EQ(cache.GetState(&ownerA_, &picture->descriptor), TextureCache::kAbsent);
  }
  // How far B's picture has come depends on the workers, so the check is just that its entry still
  // exists.
  EXPECT_NE(cache.GetState(&ownerB_, &pictures[0]->descriptor), TextureCache::kAbsent);
  EXPECT_EQ(cache.GetEntryCount(), 1u);
  EXPECT_EQ(cache.GetTotalBytes(), 0u) << "only the uploaded picture counted, and it is released";
  EXPECT_EQ(scope_.gl.uploads.size(), 1u) << "pictures on their way to release are not uploaded";

  // The deletion is counted after Update has run, the step that frees released surfaces. It is 1
  // because picture 0 is the one that reached GL.
  manager_.Update();
  EXPECT_EQ(scope_.gl.Count(RecordingGlApi::Text("DeleteTexture", 1)), 1u) << "the released surface is freed";

  // B's decode may still be running, so its entry is released before `pictures` and the bytes
  // under it leave scope.
  cache.ReleaseAll();
  EXPECT_EQ(cache.GetEntryCount(), 0u);
}

TEST_F(TextureCacheTest, CorruptPicturesGiveEmptyHandlesAndCountNothing) {
  auto good = MakePicture(9);
  // Eight bytes hold the tag and the width, so the twelve-byte header breaks off before the
  // height.
  std::vector<uint8_t> truncated(good->file.begin(), good->file.begin() + 8);
  std::vector<uint8_t> shortBlocks = good->file;
  shortBlocks.resize(shortBlocks.size() - 4);
  std::vector<uint8_t> huge = good->file;
  qon::StoreLE32(&huge[4], 0x7FFFFFFF);
  std::vector<uint8_t> garbage(64, 0xA5);
  struct Case {
    const char* name;
    TextureDescriptor descriptor;
  };
  const Case cases[] = {
      {"no bytes", {0, nullptr}},
      {"size without bytes", {100, nullptr}},
      {"shorter than the header", {static_cast<uint32_t>(truncated.size()), truncated.data()}},
      {"block data cut short", {static_cast<uint32_t>(shortBlocks.size()), shortBlocks.data()}},
      {"impossible width", {static_cast<uint32_t>(huge.size()), huge.data()}},
      {"not deflated", {static_cast<uint32_t>(garbage.size()), garbage.data()}},
  };
  TextureCache& cache = Cache();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Failure ends in the same kUploaded state as success; the null handle is what tells them
    // apart.
    EXPECT_TRUE(cache.GetTexture(&ownerA_, &c.descriptor).IsNull());
    EXPECT_EQ(cache.GetState(&ownerA_, &c.descriptor), Entry::kUploaded) << "settled, not decoded again";
  }
  EXPECT_EQ(cache.GetTotalBytes(), 0u);
  EXPECT_TRUE(scope_.gl.uploads.empty());
  EXPECT_TRUE(cache.GetTexture(&ownerA_, &good->descriptor).IsReady()) << "the workers carry on";
  cache.ReleaseOwner(&ownerA_);
  EXPECT_EQ(cache.GetEntryCount(), 0u);
}

// A picture that does not decode is found when it is decoded to be drawn:
// when its descriptor names the file that holds it, that file is told to the
// resource manager as the data's fault (its first fault stands), so the
// program names it; a descriptor without a file tells nothing.
TEST_F(TextureCacheTest, APictureThatDoesNotDecodeIsToldAgainstItsFile) {
  std::vector<uint8_t> garbage(64, 0xA5);
  TextureDescriptor named{static_cast<uint32_t>(garbage.size()), garbage.data(), "costumes/ego.costume", 72};
  // The same bytes as `named` but without a file, so a difference in reporting can come from the
  // file field alone.
  TextureDescriptor anonymous{static_cast<uint32_t>(garbage.size()), garbage.data()};
  auto good = MakePicture(4);
  good->descriptor.file = "costumes/good.costume";
  TextureCache& cache = Cache();
  std::string file, why;
  EXPECT_TRUE(cache.GetTexture(&ownerA_, &anonymous).IsNull());
  EXPECT_TRUE(cache.GetTexture(&ownerA_, &good->descriptor).IsReady());
  EXPECT_FALSE(manager_.TakeLoadFault(&file, &why)) << file << ": " << why;
  EXPECT_TRUE(cache.GetTexture(&ownerA_, &named).IsNull());
  ASSERT_TRUE(manager_.TakeLoadFault(&file, &why));
  EXPECT_EQ(file, "costumes/ego.costume");
  EXPECT_EQ(why, "TextureDescriptor.image at byte 72: the picture does not decode");
  cache.ReleaseOwner(&ownerA_);
}

TEST_F(TextureCacheTest, DestroyingWithWorkInFlightJoinsTheWorkersAndFreesEverything) {
  std::vector<std::unique_ptr<Picture>> pictures;
  for (uint8_t i = 0; i < 24; ++i) pictures.push_back(MakePicture(i, 128));
  const uint32_t liveBefore = qon::ThreadManager::Instance().GetLiveCount();
  // More caches than the thread table could hold at once: each must give its
  // workers' records back, and leave nothing behind (the sanitizer build checks).
  for (int round = 0; round < 20; ++round) {
    TextureCache& cache = Cache();
    for (const auto& picture : pictures) cache.Request(&ownerA_, &picture->descriptor);
    // Odd rounds run an upload pass first, so the teardown can also meet pictures that have
    // already reached GL.
    if (round % 2 == 1) cache.UploadDecoded();
    // Destruction has to join the workers before it returns, because the live thread count is read
    // right after it.
    cache_.reset();
    EXPECT_EQ(qon::ThreadManager::Instance().GetLiveCount(), liveBefore) << "round " << round;
  }
}

TEST_F(TextureCacheTest, TheSingletonIsCreatedOnceAndDestroyedCleanly) {
  auto picture = MakePicture(4);
  // This instance is not `cache_`, so TearDown does not destroy it; DestroyInstance has to run
  // here, while the manager is still up.
  TextureCache& cache = TextureCache::Get();
  EXPECT_EQ(&TextureCache::Get(), &cache);
  EXPECT_EQ(cache.GetBudget(), 0x20000000u);
  EXPECT_TRUE(cache.GetTexture(&ownerA_, &picture->descriptor).IsReady());
  TextureCache::DestroyInstance();
}

}  // namespace
}  // namespace Renderer

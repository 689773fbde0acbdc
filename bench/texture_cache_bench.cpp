// The texture cache on the recording GL layer: a picture decoded by the
// workers and uploaded at once (GetTexture), a frame loop that requests a set
// of pictures and drains them two uploads per frame, and a budget eviction
// over many uploaded entries. The recording layer copies every upload, which is
// part of the figures.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/recording_gl_scope.h"
#include "render/render_resources.h"
#include "render/texture_cache.h"
#include "runtime/byte_order.h"
#include "runtime/resource_manager.h"

namespace {

struct Picture {
  std::vector<uint8_t> file;
  Renderer::TextureDescriptor descriptor;
};

// A side x side DXT1 picture with varied block bytes.
std::unique_ptr<Picture> MakePicture(uint32_t side, uint32_t seed) {
  auto picture = std::make_unique<Picture>();
  const uint32_t blocksPerSide = (side + 3) / 4;
  std::vector<uint8_t> blocks(size_t{blocksPerSide} * blocksPerSide * 8);
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& b : blocks) {
    state = state * 214013u + 2531011u;
    b = static_cast<uint8_t>(state >> 16);
  }
  uLongf packedSize = compressBound(blocks.size());
  std::vector<uint8_t> packed(packedSize);
  compress2(packed.data(), &packedSize, blocks.data(), blocks.size(), 6);
  picture->file.resize(12);
  std::memcpy(picture->file.data(), "DXT1", 4);
  qon::StoreLE32(&picture->file[4], side);
  qon::StoreLE32(&picture->file[8], side);
  picture->file.insert(picture->file.end(), packed.begin(), packed.begin() + static_cast<long>(packedSize));
  picture->descriptor = {static_cast<uint32_t>(picture->file.size()), picture->file.data()};
  return picture;
}

class CacheWorld {
 public:
  CacheWorld(uint32_t count, uint32_t side, uint64_t budget = Renderer::TextureCache::kDefaultBudget) {
    Renderer::Init(&manager_);
    for (uint32_t i = 0; i < count; ++i) pictures_.push_back(MakePicture(side, i));
    cache_ = std::make_unique<Renderer::TextureCache>(budget);
  }
  ~CacheWorld() {
    cache_.reset();
    Renderer::ReleaseRenderResources();
    manager_.Update();
    manager_.Shutdown();
  }
  Renderer::TextureCache& Cache() { return *cache_; }
  const Renderer::TextureDescriptor* Descriptor(size_t i) const { return &pictures_[i]->descriptor; }
  size_t Count() const { return pictures_.size(); }
  void Frame() {
    scope_.gl.Reset();  // the recording layer would otherwise grow without end
    manager_.Update();  // frees released surfaces
  }

 private:
  Renderer::RecordingGlScope scope_;
  qon::ResourceManager manager_{nullptr};
  std::vector<std::unique_ptr<Picture>> pictures_;
  std::unique_ptr<Renderer::TextureCache> cache_;
};

const int kOwner = 0;

// One picture of the given side: queued, decoded on a worker, uploaded, released.
void BM_GetTextureAndRelease(benchmark::State& state) {
  const uint32_t side = static_cast<uint32_t>(state.range(0));
  CacheWorld world(1, side);
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.Cache().GetTexture(&kOwner, world.Descriptor(0)).Get());
    world.Cache().ReleaseOwner(&kOwner);
    world.Frame();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTextureAndRelease)->Arg(64)->Arg(256)->Arg(1024)->UseRealTime();

// 32 pictures of 256x256 requested at once, then frames of two uploads each
// until the workers and the uploads are done; items are pictures.
void BM_RequestAndDrainByFrames(benchmark::State& state) {
  CacheWorld world(32, 256);
  for (auto _ : state) {
    for (size_t i = 0; i < world.Count(); ++i) world.Cache().Request(&kOwner, world.Descriptor(i));
    while (world.Cache().UploadDecodedIsBusy() || world.Cache().GetState(&kOwner, world.Descriptor(world.Count() - 1)) !=
                                                      Renderer::TextureCacheEntry::kUploaded) {
      world.Cache().AgeUploaded();
    }
    state.PauseTiming();
    world.Cache().ReleaseAll();
    world.Frame();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(world.Count()));
}
BENCHMARK(BM_RequestAndDrainByFrames)->UseRealTime();

// EvictUnused over N uploaded entries that are all old enough to go: the
// repeated scan makes this quadratic in N, which bounds how many entries the
// cache can hold before eviction shows in a frame.
void BM_EvictUnused(benchmark::State& state) {
  const uint32_t count = static_cast<uint32_t>(state.range(0));
  CacheWorld world(count, 8);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < world.Count(); ++i) world.Cache().GetTexture(&kOwner, world.Descriptor(i));
    world.Cache().AgeUploaded();
    world.Cache().AgeUploaded();
    state.ResumeTiming();
    world.Cache().EvictUnused();
    state.PauseTiming();
    world.Frame();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EvictUnused)->Arg(64)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();

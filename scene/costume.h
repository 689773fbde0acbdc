#pragma once
// Costume: the live "costume" resource over a costume data file. It computes
// every picture's texture rectangle once, keeps one frame cursor per actor in
// every track and the selected animation group per actor and limb, and streams
// the atlases through the texture cache so that only atlases in use stay
// uploaded. The actor renderer asks it, per actor and limb, for the texture,
// the texture rectangle and the placement of the current frame.
//
// The cache keys atlases by (this costume, one of its TextureDescriptors): the
// descriptors are the costume's own, pointing into the data file it holds, and
// the costume releases its cache entries before either goes.
//
// Bounds: actors and limbs are 0 to 15; other numbers find nothing. A cursor
// at or past its track's frame count reads the last frame. A limb number that
// has several limb records uses the first one throughout.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/texture_cache.h"
#include "runtime/rect.h"
#include "runtime/resource_handle.h"
#include "scene/blob_ref.h"
#include "scene/costume_data.h"

namespace qon {
class ResourceManager;
class ResourceLoadContext;
class String;
class TypeDescriptor;
}  // namespace qon

class Costume {
 public:
  static constexpr uint32_t kActors = 16;
  static constexpr uint32_t kLimbs = 16;

  struct Track {
    uint32_t group = 0;
    uint32_t limb = 0;
    uint32_t frameCount = 0;
    blob::Ref frames;             // the first frame record; null when the track has none
    uint32_t cursor[kActors] = {};
  };

  // Builds the costume over a loaded "costumedata" handle (its block checked by
  // ValidateCostumeData). Null when the handle holds nothing. `cache` null: the
  // process-wide texture cache.
  static std::unique_ptr<Costume> Create(const qon::ResourceHandle& data, Renderer::TextureCache* cache = nullptr);
  ~Costume();  // releases the cache's entries first
  Costume(const Costume&) = delete;
  Costume& operator=(const Costume&) = delete;

  const CostumeData& GetData() const { return data_; }
  void RequestTextures();  // every atlas of every limb, at once

  void SetLimbAnimation(uint32_t actor, uint32_t limb, int32_t code, uint32_t frame);  // selects the group, sets the cursor
  const Track* FindTrack(uint32_t actor, uint32_t limb) const;  // of the selected group; null when none or no frames
  int32_t GetLimbFrame(uint32_t actor, uint32_t limb) const;    // the cursor, -1 without a track
  // The limb's texture for the current frame's atlas (waits for it on first
  // use, then prefetches the next distinct picture's atlas); the renderer's
  // black texture without a limb record or a track.
  const qon::ResourceHandle* GetLimbTexture(uint32_t actor, uint32_t limb);
  qon::Rect GetLimbUV(uint32_t actor, uint32_t limb) const;    // texture rectangle; zero without a track
  qon::Rect GetLimbRect(uint32_t actor, uint32_t limb) const;  // placement in classic pixels; zero without limb or track
  const qon::ResourceHandle& GetShadow() const { return shadow_; }
  const Renderer::TextureDescriptor* GetAtlasDescriptor(uint32_t limb, uint32_t atlas) const;  // null when none
  int32_t GetCurrentAtlas(uint32_t limb) const;  // -1 until the limb's texture was asked for

 private:
  struct Limb {
    blob::Ref record;                                 // the first limb record with this number; null when none
    std::vector<qon::Rect> rects;                     // one per picture
    std::vector<Renderer::TextureDescriptor> atlases; // the cache keys
    int32_t atlas = -1;                               // current atlas
    qon::ResourceHandle texture;
  };

  Costume(const qon::ResourceHandle& data, const qon::ResourceBlob& blob, Renderer::TextureCache* cache);
  blob::Ref CurrentFrame(const Track& track, uint32_t actor) const;
  uint32_t NextDistinctPicture(const Track& track, uint32_t actor) const;

  qon::ResourceHandle handle_;  // the costume data, held for the costume's lifetime
  CostumeData data_;
  Renderer::TextureCache* cache_;
  Limb limbs_[kLimbs];
  std::vector<Track> tracks_;
  uint32_t selection_[kActors][kLimbs] = {};
  qon::ResourceHandle shadow_;
};

// The "costume" resource: the "costumedata" resource of the same name, made
// loaded, and the Costume over it; while the room asset cache streams a room
// change the costume asks for all its atlases at once. Null when the data did
// not load.
void* LoadCostumeResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext* context);
void FreeCostumeResource(void* costume);
qon::TypeDescriptor& CostumeType();  // "Costume"

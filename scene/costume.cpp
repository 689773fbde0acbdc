/*
 * Turns a loaded costume data block into per-limb pictures, texture rectangles and frame tracks,
 * and answers what an actor's limb shows now. Construction reads the block once; after that
 * SetLimbAnimation picks a group and a cursor, and the limb queries go through FindTrack to the
 * frame record and from there to its picture and atlas. Selections and cursors are kept per actor,
 * but the current atlas and its texture handle are kept per limb and shared by the actors. The
 * load and free functions at the end hand the object over as a raw pointer.
 */
#include "scene/costume.h"

#include "render/render_resources.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_entry.h"
#include "runtime/resource_manager.h"
#include "runtime/string.h"
#include "runtime/type_descriptor.h"
#include "scene/asset_streaming.h"
#include "scene/costume_format.h"

using namespace costume_format;

// Does not load anything itself: a handle that is not ready gives null, so the caller loads the
// data first. The constructor is private, hence the plain new.
std::unique_ptr<Costume> Costume::Create(const qon::ResourceHandle& data, Renderer::TextureCache* cache) {
  const auto* blob = static_cast<const qon::ResourceBlob*>(data.GetIfReady());
  if (blob == nullptr) return nullptr;
  return std::unique_ptr<Costume>(new Costume(data, *blob, cache != nullptr ? cache : &Renderer::TextureCache::Get()));
}

Costume::Costume(const qon::ResourceHandle& data, const qon::ResourceBlob& blob, Renderer::TextureCache* cache)
    : handle_(data), data_(blob), cache_(cache) {
  // Texture rectangles, once: texel-centred, in single precision.
  for (uint32_t i = 0; i < data_.GetLimbCount(); ++i) {
    const blob::Ref record = data_.GetLimb(i);
    Limb& limb = limbs_[record.U32(kLimbNumber)];
    if (!limb.record.IsNull()) continue;  // a later record of the same limb is never looked up
    limb.record = record;
    const uint32_t atlasCount = record.Count(kLimbAtlases);
    for (uint32_t a = 0; a < atlasCount; ++a) {
      const blob::Ref atlas = record.Element(kLimbAtlases, kAtlasBytes, a);
      // The costume's file is told when an atlas does not decode as it is
      // drawn (its one decode): the entry's name outlives the costume.
      Renderer::TextureDescriptor descriptor;
      descriptor.size = atlas.U32(kAtlasSize);
      descriptor.bytes = atlas.Target(kAtlasImage);
      descriptor.file = data.IsNull() ? nullptr : data.GetEntry()->key.name.CStr();
      descriptor.fileAt = atlas.Position() + kAtlasImage;
      // The cache is given the addresses of these elements, so the vector must not grow or be
      // rebuilt once a request has been made. All of it is filled here, before the first one.
      limb.atlases.push_back(descriptor);
    }
    const uint32_t pictureCount = record.Count(kLimbPictures);
    limb.rects.reserve(pictureCount);
    for (uint32_t p = 0; p < pictureCount; ++p) {
      const blob::Ref picture = record.Element(kLimbPictures, kPictureBytes, p);
      const blob::Ref atlas = record.Element(kLimbAtlases, kAtlasBytes, picture.U32(kPictureAtlas));
      const float width = static_cast<float>(atlas.U32(kAtlasWidth));
      const float height = static_cast<float>(atlas.U32(kAtlasHeight));
      // The half texel moves only the origin; the size stays whole. For x 10 and width 64 in an
      // atlas 256 wide, u is 10.5 / 256 and du is 64 / 256 = 0.25.
      const float u = (static_cast<float>(picture.I32(kPictureX)) + 0.5f) / width;
      const float v = (static_cast<float>(picture.I32(kPictureY)) + 0.5f) / height;
      const float du = static_cast<float>(picture.I32(kPictureWidth)) / width;
      const float dv = static_cast<float>(picture.I32(kPictureHeight)) / height;
      limb.rects.push_back(qon::Rect::FromPositionSize(u, v, du, dv));
    }
  }
  // Tracks of all groups, in group order then track order.
  for (uint32_t g = 0; g < data_.GetGroupCount(); ++g) {
    const blob::Ref group = data_.GetGroup(g);
    const uint32_t trackCount = group.Count(kGroupTracks);
    for (uint32_t t = 0; t < trackCount; ++t) {
      const blob::Ref record = group.Element(kGroupTracks, kTrackBytes, t);
      Track track;
      track.group = g;
      track.limb = record.U32(kTrackLimb);
      track.frameCount = record.Count(kTrackFrames);
      // With no frames the reference stays null, which is how FindTrack recognises an empty track.
      if (track.frameCount > 0) track.frames = record.Element(kTrackFrames, kFrameBytes, 0);
      tracks_.push_back(track);
    }
  }
  // The shadow texture, held for the costume's lifetime.
  const blob::Ref shadow = data_.GetShadow();
  if (!shadow.IsNull()) {
    shadow_ = Renderer::GetSurface(shadow.TextOr(kShadowName, kDefaultShadow));
    if (!shadow_.IsNull() && !shadow_.IsReady() && shadow_.GetManager() != nullptr) {
      shadow_.GetManager()->EnsureLoaded(shadow_);
    }
  }
}

// The body runs before the members are destroyed, so the descriptors and the data they point into
// still exist while the cache drops its entries.
Costume::~Costume() { cache_->ReleaseOwner(this); }

void Costume::RequestTextures() {
  for (const Limb& limb : limbs_) {
    for (const Renderer::TextureDescriptor& atlas : limb.atlases) cache_->Request(this, &atlas);
  }
}

// The selection changes even when the group has no track for this limb; FindTrack then gives null
// and no cursor moves. The frame is stored unclamped, since the readers clamp it.
void Costume::SetLimbAnimation(uint32_t actor, uint32_t limb, int32_t code, uint32_t frame) {
  if (actor >= kActors || limb >= kLimbs) return;
  selection_[actor][limb] = data_.FindAnimGroupIndex(code);
  for (Track& track : tracks_) {
    if (track.group == selection_[actor][limb] && track.limb == limb) {
      if (!track.frames.IsNull()) track.cursor[actor] = frame;
      return;
    }
  }
}

// The first track matching group and limb decides: if it is empty the answer is null, without
// looking further. Selections start at 0, so group 0 applies until SetLimbAnimation is called.
const Costume::Track* Costume::FindTrack(uint32_t actor, uint32_t limb) const {
  if (actor >= kActors || limb >= kLimbs) return nullptr;
  for (const Track& track : tracks_) {
    if (track.group == selection_[actor][limb] && track.limb == limb) return track.frames.IsNull() ? nullptr : &track;
  }
  return nullptr;
}

// Gives the cursor as stored, not the frame drawn: at cursor 9 in a 5-frame track this returns 9
// while CurrentFrame reads frame 4.
int32_t Costume::GetLimbFrame(uint32_t actor, uint32_t limb) const {
  const Track* track = FindTrack(actor, limb);
  return track != nullptr ? static_cast<int32_t>(track->cursor[actor]) : -1;
}

// Needs a track with at least one frame, as FindTrack returns; with a count of 0 the subtraction
// would wrap around.
blob::Ref Costume::CurrentFrame(const Track& track, uint32_t actor) const {
  const uint32_t index = track.cursor[actor] < track.frameCount ? track.cursor[actor] : track.frameCount - 1;
  return blob::Ref(track.frames.Block(), track.frames.BlockSize(), track.frames.Position() + index * kFrameBytes);
}

// Searches forward from the clamped cursor and wraps past the end. For pictures 3, 3, 5, cursor 0
// gives 5 and cursor 2 gives 3. When all frames share one picture the result is that number plus
// 1, which need not exist, so the caller must reduce it to a valid range.
uint32_t Costume::NextDistinctPicture(const Track& track, uint32_t actor) const {
  const uint32_t current = track.cursor[actor] < track.frameCount ? track.cursor[actor] : track.frameCount - 1;
  const uint32_t picture = CurrentFrame(track, actor).U32(kFramePicture);
  for (uint32_t step = 1; step < track.frameCount; ++step) {
    const uint32_t index = (current + step) % track.frameCount;
    const blob::Ref frame(track.frames.Block(), track.frames.BlockSize(), track.frames.Position() + index * kFrameBytes);
    if (frame.U32(kFramePicture) != picture) return frame.U32(kFramePicture);
  }
  return picture + 1;
}

// The returned pointer refers to the limb's shared handle, so a later call for the same limb, even
// for another actor, can change what it points to.
const qon::ResourceHandle* Costume::GetLimbTexture(uint32_t actor, uint32_t limb) {
  const Track* track = FindTrack(actor, limb);
  if (track == nullptr || limbs_[limb].record.IsNull()) return &Renderer::GetBlackTexture();
  Limb& state = limbs_[limb];
  const uint32_t picture = CurrentFrame(*track, actor).U32(kFramePicture);
  const blob::Ref record = state.record.Element(kLimbPictures, kPictureBytes, picture);
  const uint32_t atlas = record.U32(kPictureAtlas);
  if (static_cast<int32_t>(atlas) == state.atlas) {
    // The handle already held is reused; the cache is only told that the atlas is still in use.
    cache_->Touch(this, &state.atlases[atlas]);
  } else {
    state.atlas = static_cast<int32_t>(atlas);
    state.texture = cache_->GetTexture(this, &state.atlases[atlas]);
    // Prefetch: the next distinct picture's number taken as an atlas index.
    const uint32_t next = NextDistinctPicture(*track, actor) % static_cast<uint32_t>(state.atlases.size());
    if (next != atlas) cache_->Request(this, &state.atlases[next]);
  }
  return &state.texture;
}

qon::Rect Costume::GetLimbUV(uint32_t actor, uint32_t limb) const {
  const Track* track = FindTrack(actor, limb);
  if (track == nullptr || limbs_[limb].rects.empty()) return qon::Rect();
  return limbs_[limb].rects[CurrentFrame(*track, actor).U32(kFramePicture)];
}

// Position comes from the frame and size from the picture, both divided by the data's scale: at a
// scale of 4, x 40 and width 80 become 10 and 20.
qon::Rect Costume::GetLimbRect(uint32_t actor, uint32_t limb) const {
  const Track* track = FindTrack(actor, limb);
  if (track == nullptr || limbs_[limb].record.IsNull()) return qon::Rect();
  const blob::Ref frame = CurrentFrame(*track, actor);
  const blob::Ref picture = limbs_[limb].record.Element(kLimbPictures, kPictureBytes, frame.U32(kFramePicture));
  return qon::Rect::FromPositionSize(static_cast<float>(frame.I32(kFrameX)), static_cast<float>(frame.I32(kFrameY)),
                                     static_cast<float>(picture.I32(kPictureWidth)),
                                     static_cast<float>(picture.I32(kPictureHeight)))
      .DividedBy({data_.GetScaleX(), data_.GetScaleY()});
}

const Renderer::TextureDescriptor* Costume::GetAtlasDescriptor(uint32_t limb, uint32_t atlas) const {
  if (limb >= kLimbs || atlas >= limbs_[limb].atlases.size()) return nullptr;
  return &limbs_[limb].atlases[atlas];
}

int32_t Costume::GetCurrentAtlas(uint32_t limb) const { return limb < kLimbs ? limbs_[limb].atlas : -1; }

// The costume keeps its own copy of the data handle, so the local one may go. Ownership passes to
// the caller as a raw pointer, to be given back through FreeCostumeResource. Outside streaming,
// atlases wait until GetLimbTexture asks for them.
void* LoadCostumeResource(qon::ResourceManager* manager, const qon::String* name, qon::ResourceLoadContext*) {
  if (manager == nullptr || name == nullptr) return nullptr;
  const qon::ResourceHandle data = manager->GetByClass(CostumeDataType().GetName(), *name);
  if (data.IsNull() || !manager->EnsureLoaded(data)) return nullptr;
  std::unique_ptr<Costume> costume = Costume::Create(data);
  if (!costume) return nullptr;
  if (IsRoomAssetStreaming()) costume->RequestTextures();
  return costume.release();
}

void FreeCostumeResource(void* costume) { delete static_cast<Costume*>(costume); }

// The static is built on the first call, and every caller gets the same descriptor object.
qon::TypeDescriptor& CostumeType() {
  static qon::TypeDescriptor descriptor("Costume", nullptr, sizeof(Costume), 0);
  return descriptor;
}

/*
 * Turns a bundle file into two tables, pictures composed of texture parts and sprites cut from a
 * surface, both sorted by hash for binary search. Build copies the numbers and names out of the
 * block, so the block may go afterwards. ResolveImages then makes the images from those copies,
 * and until it has run Find and FindByHash return empty handles. LoadBundleResource runs
 * validation, Build and ResolveImages in that order, and reports faults of a bundle that still
 * loads.
 */
#include "scene/bundle.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "render/render_type_descriptors.h"
#include "render/rnative_surface.h"
#include "runtime/hash_name.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_load_context.h"
#include "runtime/resource_manager.h"
#include "scene/blob_load.h"
#include "scene/blob_ref.h"
#include "scene/bundle_format.h"
#include "scene/presentation_types.h"
#include "scene/room_data_format.h"
#include "twodee/compound_surface.h"
#include "twodee/compound_surface_parts.h"
#include "twodee/rect.h"
#include "twodee/twodee_resources.h"

namespace {

using namespace bundle_format;

// Sorts the table by hash and keeps, of equal hashes, the record that came
// last in the file.
template <typename T>
void KeepLastOfEachHash(std::vector<T>* table) {
  // The sort must be stable: equal hashes then stay in file order, so the last of a run is the
  // last in the file.
  std::stable_sort(table->begin(), table->end(), [](const T& a, const T& b) { return a.hash < b.hash; });
  std::vector<T> kept;
  kept.reserve(table->size());
  for (size_t i = 0; i < table->size(); ++i) {
    // An entry followed by its own hash is dropped. Hashes 7, 9, 7 sort to 7, 7, 9; the first 7
    // goes, and the later 7 and the 9 stay.
    if (i + 1 < table->size() && (*table)[i + 1].hash == (*table)[i].hash) continue;
    kept.push_back(std::move((*table)[i]));
  }
  *table = std::move(kept);
}

template <typename T>
const T* Lookup(const std::vector<T>& table, uint32_t hash) {
  // Needs the order KeepLastOfEachHash leaves. The search stops at the first hash not below the
  // wanted one, which may be a larger hash or the end, hence both tests below. The pointer
  // returned is into the table itself.
  auto at = std::lower_bound(table.begin(), table.end(), hash,
                             [](const T& entry, uint32_t h) { return entry.hash < h; });
  return at != table.end() && at->hash == hash ? &*at : nullptr;
}

// Added in 64 bits because two int32_t values can overflow: 2147483647 + 1 comes out as
// 2147483648.
float Sum(int32_t a, int32_t b) { return static_cast<float>(static_cast<int64_t>(a) + b); }

// The texture of that name, loaded (decoded) now; empty, and the name told
// to `unusable`, when it cannot be had.
qon::ResourceHandle LoadTexture(qon::ResourceManager* manager, const std::string& name,
                                const std::function<void(const std::string&)>& unusable) {
  qon::ResourceHandle texture;
  // An empty name asks the manager for nothing and is left to the surface test below.
  if (!name.empty()) {
    texture = manager->GetByClass(Renderer::RNativeSurfaceType().GetName(), qon::String(name.c_str()));
    if (!texture.IsReady()) manager->EnsureLoaded(texture);
  }
  const auto* surface = static_cast<const Renderer::RNativeSurface*>(texture.GetIfReady());
  // A surface without width or height has nothing to draw, so it counts as unusable like one that
  // did not load.
  if (surface == nullptr || surface->GetWidth() == 0 || surface->GetHeight() == 0) unusable(name);
  return texture;
}

// Gives one compound surface part per record, then an image over the registered surface. The
// result is empty without a resource manager or when registration yields a null handle.
qon::ResourceHandle MakePictureImage(const BundlePicture& picture,
                                     const std::function<void(const std::string&)>& unusable) {
  qon::ResourceManager* manager = TwoDee::GetResourceManager();
  if (manager == nullptr) return {};
  const uint32_t partCount = static_cast<uint32_t>(picture.parts.size());
  auto* surface = new TwoDee::CompoundSurface(new TwoDee::CompoundSurfaceParts(partCount), true);
  TwoDee::CompoundSurfaceParts* parts = surface->GetCompoundParts();
  for (uint32_t i = 0; i < partCount; ++i) {
    const BundlePicturePart& part = picture.parts[i];
    qon::ResourceHandle texture;
    // A part whose texture offset is 0 keeps an empty handle and is no fault; one that points at
    // an empty text does reach LoadTexture and is told as unusable.
    if (part.named) texture = LoadTexture(manager, part.texture, unusable);
    // SetPart is given edges, not a size: a source x of 10 and a width of 30 pass 10 and 40. The
    // part's place in the picture is set separately, as its offset.
    parts->SetPart(i, static_cast<float>(part.sourceX), static_cast<float>(part.sourceY),
                   Sum(part.sourceX, part.width), Sum(part.sourceY, part.height), false, texture);
    surface->SetPartOffset(i, qon::Vector2(static_cast<float>(part.x), static_cast<float>(part.y)));
  }
  surface->SetSize(picture.width, picture.height);
  const qon::ResourceHandle compound = TwoDee::AddCompoundSurface(surface);
  return compound.IsNull() ? qon::ResourceHandle() : TwoDee::CreateCompoundSurfaceImage(compound);
}

}  // namespace

// Expects bytes that passed validation against kBundleRecord, since it has no way to report an
// error. The caller owns the result.
Bundle* Bundle::Build(const uint8_t* data, uint32_t size) {
  const blob::Ref header(data, size, 0);
  auto bundle = std::make_unique<Bundle>();
  const uint32_t pictureCount = header.Count(kPictures);
  bundle->pictures_.reserve(pictureCount);
  for (uint32_t i = 0; i < pictureCount; ++i) {
    const blob::Ref entry = header.Element(kPictures, kPictureSize, i);
    // The compound lies inside the entry, so the room format's field positions apply from there.
    const blob::Ref compound = entry.Embedded(kPictureCompound);
    BundlePicture picture;
    picture.hash = entry.U32(kPictureHash);
    picture.width = compound.U32(room_data::kCompoundWidth);
    picture.height = compound.U32(room_data::kCompoundHeight);
    const uint32_t partCount = compound.Count(room_data::kCompoundParts);
    picture.parts.reserve(partCount);
    for (uint32_t p = 0; p < partCount; ++p) {
      const blob::Ref record = compound.Element(room_data::kCompoundParts, room_data::kPartSize, p);
      BundlePicturePart part;
      part.x = record.I32(room_data::kPartX);
      part.y = record.I32(room_data::kPartY);
      part.sourceX = record.I32(room_data::kPartSourceX);
      part.sourceY = record.I32(room_data::kPartSourceY);
      part.width = record.I32(room_data::kPartWidth);
      part.height = record.I32(room_data::kPartHeight);
      // TextOr gives "" both for no text and for an empty one, so named has to keep the
      // difference.
      part.named = record.Text(room_data::kPartTexture) != nullptr;
      part.texture = record.TextOr(room_data::kPartTexture, "");
      picture.parts.push_back(std::move(part));
    }
    // Noted here because i is still the position in the file, which sorting and dropping
    // duplicates would lose. Only the first such entry is kept.
    if (picture.hash == 0 && picture.width == 0 && picture.height == 0 && partCount == 0 &&
        bundle->zeroedEntry_.empty()) {
      bundle->zeroedEntry_ = "picture entry " + std::to_string(i) + " is all zero bytes";
    }
    bundle->pictures_.push_back(std::move(picture));
  }
  const uint32_t spriteCount = header.Count(kSprites);
  bundle->sprites_.reserve(spriteCount);
  for (uint32_t i = 0; i < spriteCount; ++i) {
    const blob::Ref entry = header.Element(kSprites, kSpriteSize, i);
    BundleSprite sprite;
    sprite.hash = entry.U32(kSpriteHash);
    sprite.named = entry.Text(kSpriteSurface) != nullptr;
    sprite.surface = entry.TextOr(kSpriteSurface, "");
    sprite.x = entry.I32(kSpriteX);
    sprite.y = entry.I32(kSpriteY);
    sprite.width = entry.I32(kSpriteWidth);
    sprite.height = entry.I32(kSpriteHeight);
    // Shares its message with the pictures, so a zeroed sprite is noted only when no zeroed
    // picture was.
    if (sprite.hash == 0 && !sprite.named && sprite.x == 0 && sprite.y == 0 && sprite.width == 0 &&
        sprite.height == 0 && bundle->zeroedEntry_.empty()) {
      bundle->zeroedEntry_ = "sprite entry " + std::to_string(i) + " is all zero bytes";
    }
    bundle->sprites_.push_back(std::move(sprite));
  }
  // Lookup depends on this order, and dropping the duplicates now means ResolveImages loads no
  // textures for entries that lost.
  KeepLastOfEachHash(&bundle->pictures_);
  KeepLastOfEachHash(&bundle->sprites_);
  return bundle.release();
}

// Leaves the images unresolved: FindPicture and FindSprite work on the result at once, Find and
// FindByHash only after ResolveImages. Null when validation refuses the bytes.
Bundle* Bundle::FromBytes(const uint8_t* data, uint32_t size, const char* file, std::string* error) {
  if (!blob::ValidateBytes(data, size, file, kBundleRecord, error)) return nullptr;
  return Build(data, size);
}

void Bundle::ResolveImages() {
  // Textures are decoded as they load, to be drawn: one that cannot be had is
  // told here, once, rather than drawn as a white or black screen in silence.
  const auto unusable = [this](const std::string& texture) {
    // Only the first name is kept. A flag records it, since the name itself may be empty.
    if (hasUnusablePicture_) return;
    hasUnusablePicture_ = true;
    unusablePicture_ = texture;
  };
  for (BundlePicture& picture : pictures_) {
    // An image that is ready is left alone, so a repeated call tries only the others. A picture
    // with an unusable part still gets its image.
    if (!picture.image.IsReady()) picture.image = MakePictureImage(picture, unusable);
  }
  qon::ResourceManager* manager = TwoDee::GetResourceManager();
  if (manager == nullptr) return;
  for (BundleSprite& sprite : sprites_) {
    if (sprite.image.IsReady() || !sprite.named) continue;
    // The handle is dropped because the image below is made from the name; the call is there to
    // load the surface and tell of an unusable one. It precedes the empty test so that an empty
    // name is told too.
    LoadTexture(manager, sprite.surface, unusable);
    if (sprite.surface.empty()) continue;
    sprite.image = TwoDee::CreateSubSurfaceImage(
        sprite.surface.c_str(), TwoDee::Rect(static_cast<float>(sprite.x), static_cast<float>(sprite.y),
                                             static_cast<float>(sprite.width), static_cast<float>(sprite.height)));
  }
}

const BundlePicture* Bundle::FindPicture(uint32_t hash) const { return Lookup(pictures_, hash); }
const BundleSprite* Bundle::FindSprite(uint32_t hash) const { return Lookup(sprites_, hash); }

qon::ResourceHandle Bundle::FindByHash(uint32_t nameHash) const {
  // A sprite wins over a picture of the same hash, but only with its image ready; otherwise the
  // picture is tried.
  if (const BundleSprite* sprite = FindSprite(nameHash); sprite != nullptr && sprite->image.IsReady()) {
    return sprite->image;
  }
  if (const BundlePicture* picture = FindPicture(nameHash); picture != nullptr && picture->image.IsReady()) {
    return picture->image;
  }
  return {};
}

qon::ResourceHandle Bundle::Find(const char* name) const {
  return name != nullptr ? FindByHash(qon::HashName(name)) : qon::ResourceHandle();
}

void* LoadBundleResource(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  // The block is released when this function returns, which the bundle survives because Build
  // copied its texts.
  std::unique_ptr<qon::ResourceBlob> file(blob::LoadBlob(name->CStr(), context, kBundleRecord));
  if (!file) return nullptr;
  Bundle* bundle = Bundle::Build(file->Data(), file->Size());
  bundle->ResolveImages();
  // The bundle's file is at fault, the one that was read: a garbled name is
  // no file anyone has. A texture there that does not decode has said so
  // itself, first (the first fault stands).
  if (context != nullptr && bundle->HasUnusablePicture()) {
    // A fault does not stop the load: the bundle is still returned with whatever images it has.
    context->ReportFault(name->CStr(), blob::DescribeUnusablePicture(bundle->GetUnusablePicture()).c_str());
  }
  // Entries zeroed whole lose their pictures with nothing left pointing at
  // nothing: what the file can still tell.
  if (context != nullptr && !bundle->GetZeroedEntry().empty()) {
    // Reported second, so when both faults occur the picture's is the one that stands.
    context->ReportFault(name->CStr(), bundle->GetZeroedEntry().c_str());
  }
  return bundle;
}

// The cast restores the type that LoadBundleResource gave up for void*, so that Bundle's
// destructor runs.
void FreeBundleResource(void* bundle) { delete static_cast<Bundle*>(bundle); }

const Bundle* GetReadyBundle(const qon::ResourceHandle& handle) {
  void* object = handle.GetIfReady();
  qon::ResourceManager* manager = handle.GetManager();
  if (object == nullptr || manager == nullptr) return nullptr;
  // A void* does not say what it points at, so the handle's key type is compared with that of a
  // key made for the bundle class before the cast. The name "bundle" only serves to make that key;
  // names are not compared.
  const qon::ResourceKey key = manager->MakeKey(qon::String("bundle"), kPresentationBundleClass);
  return !key.IsNull() && handle.GetEntry()->key.GetType() == key.GetType() ? static_cast<const Bundle*>(object)
                                                                            : nullptr;
}

#include "scene/costume_data.h"

#include <string>

#include "runtime/resource_blob.h"
#include "runtime/string.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_load.h"
#include "scene/costume_format.h"

using namespace costume_format;

namespace {

bool CheckLimbNumber(blob::Checker& c, int64_t at, const char* field) {
  const uint32_t limb = c.U32(at);
  if (limb > kMaxLimb) return c.Fail(field, at, "limb " + std::to_string(limb) + " is above 15");
  return true;
}

// One limb record: its number, atlases (each image inside the file) and
// pictures (each atlas index inside the atlases). Its picture count comes back.
bool CheckLimb(blob::Checker& c, int64_t at, uint32_t* pictureCount) {
  if (!c.Record(at, kLimbBytes, "LimbAnimData")) return false;
  if (!CheckLimbNumber(c, at + kLimbNumber, "LimbAnimData.limb")) return false;
  uint32_t atlasCount = 0, pictures = 0;
  int64_t atlases = blob::kNull, first = blob::kNull;
  if (!c.Array(at + kLimbAtlases, kAtlasBytes, "LimbAnimData.atlases", &atlasCount, &atlases)) return false;
  for (uint32_t i = 0; i < atlasCount; ++i) {
    const int64_t atlas = atlases + static_cast<int64_t>(i) * kAtlasBytes;
    int64_t image = blob::kNull;
    if (!c.Offset(atlas + kAtlasImage, c.U32(atlas + kAtlasSize), "TextureDescriptor.image", &image)) return false;
  }
  if (!c.Array(at + kLimbPictures, kPictureBytes, "LimbAnimData.pictures", &pictures, &first)) return false;
  for (uint32_t i = 0; i < pictures; ++i) {
    const int64_t picture = first + static_cast<int64_t>(i) * kPictureBytes;
    const uint32_t atlas = c.U32(picture + kPictureAtlas);
    if (atlas >= atlasCount) {
      return c.Fail("LimbPictureRecord.atlas", picture + kPictureAtlas,
                    "atlas " + std::to_string(atlas) + " of " + std::to_string(atlasCount));
    }
  }
  *pictureCount = pictures;
  return true;
}

// The pair list: 8-byte pairs until one whose first word is the end mark;
// each pair's second word is an offset nothing reads.
bool CheckPairList(blob::Checker& c, int64_t field) {
  int64_t pair = blob::kNull;
  if (!c.Offset(field, 4, "CostumeTrackRecord.pairs", &pair)) return false;
  if (pair == blob::kNull) return true;
  while (true) {
    if (!c.Fits(pair, 4)) return c.Fail("CostumeTrackRecord.pairs", field, "the pair list does not meet its -1 inside the block");
    if (c.U32(pair) == kPairListEnd) return true;
    if (!c.Record(pair, kPairBytes, "CostumeTrackRecord.pairs")) return false;
    if (!c.Charge(kPairBytes, pair, "CostumeTrackRecord.pairs")) return false;
    if (!c.UnreadOffset(pair + 4, "CostumePair.second")) return false;
    pair += kPairBytes;
  }
}

}  // namespace

bool ValidateCostumeData(blob::Checker& c) {
  if (!c.Record(0, kHeaderBytes, "CostumeData") || !c.Charge(kHeaderBytes, 0, "CostumeData")) return false;
  if (!c.Text(kHeaderName, "CostumeData.name")) return false;
  uint32_t limbCount = 0;
  int64_t limbs = blob::kNull;
  if (!c.Array(kHeaderLimbs, kLimbBytes, "CostumeData.limbs", &limbCount, &limbs)) return false;
  // Frames index the pictures of the first limb record with their track's limb.
  int64_t pictureCounts[kMaxLimb + 1];
  for (int64_t& count : pictureCounts) count = -1;
  for (uint32_t i = 0; i < limbCount; ++i) {
    const int64_t limb = limbs + static_cast<int64_t>(i) * kLimbBytes;
    uint32_t pictures = 0;
    if (!CheckLimb(c, limb, &pictures)) return false;
    int64_t& known = pictureCounts[c.U32(limb + kLimbNumber)];
    if (known < 0) known = pictures;
  }
  uint32_t groupCount = 0;
  int64_t groups = blob::kNull;
  if (!c.Array(kHeaderGroups, kGroupBytes, "CostumeData.groups", &groupCount, &groups)) return false;
  for (uint32_t g = 0; g < groupCount; ++g) {
    const int64_t group = groups + static_cast<int64_t>(g) * kGroupBytes;
    if (!c.UnreadOffset(group + kGroupUnread, "CostumeAnimGroupRecord.unread")) return false;
    uint32_t trackCount = 0;
    int64_t tracks = blob::kNull;
    if (!c.Array(group + kGroupTracks, kTrackBytes, "CostumeAnimGroupRecord.tracks", &trackCount, &tracks)) return false;
    for (uint32_t t = 0; t < trackCount; ++t) {
      const int64_t track = tracks + static_cast<int64_t>(t) * kTrackBytes;
      if (!CheckLimbNumber(c, track + kTrackLimb, "CostumeTrackRecord.limb")) return false;
      uint32_t frameCount = 0;
      int64_t frames = blob::kNull;
      if (!c.Array(track + kTrackFrames, kFrameBytes, "CostumeTrackRecord.frames", &frameCount, &frames)) return false;
      const int64_t pictures = pictureCounts[c.U32(track + kTrackLimb)];
      // Without a limb record the frames are never resolved to pictures.
      for (uint32_t f = 0; pictures >= 0 && f < frameCount; ++f) {
        const int64_t frame = frames + static_cast<int64_t>(f) * kFrameBytes;
        const uint32_t picture = c.U32(frame + kFramePicture);
        if (picture >= pictures) {
          return c.Fail("CostumeFrameRecord.picture", frame + kFramePicture,
                        "picture " + std::to_string(picture) + " of " + std::to_string(pictures));
        }
      }
      if (!CheckPairList(c, track + kTrackPairs)) return false;
      if (!c.UnreadOffset(track + kTrackUnread, "CostumeTrackRecord.unread")) return false;
    }
  }
  int64_t shadow = blob::kNull;
  if (!c.Offset(kHeaderShadow, kShadowBytes, "CostumeData.shadow", &shadow)) return false;
  return shadow == blob::kNull || c.Text(shadow + kShadowName, "ShadowRecord.name");
}

bool ValidateLimbAnimData(blob::Checker& c) {
  uint32_t pictures = 0;
  return c.Record(0, kLimbBytes, "LimbAnimData") && c.Charge(kLimbBytes, 0, "LimbAnimData") && CheckLimb(c, 0, &pictures);
}

CostumeData::CostumeData(const qon::ResourceBlob& blob) : header_(blob.Data(), blob.Size(), 0) {}
CostumeData::CostumeData(const uint8_t* data, uint32_t size) : header_(data, size, 0) {}

const char* CostumeData::GetName() const { return header_.TextOr(kHeaderName, ""); }
float CostumeData::GetScaleX() const { return header_.F32(kHeaderScaleX); }
float CostumeData::GetScaleY() const { return header_.F32(kHeaderScaleY); }
uint32_t CostumeData::GetLimbCount() const { return header_.Count(kHeaderLimbs); }
blob::Ref CostumeData::GetLimb(uint32_t i) const { return header_.Element(kHeaderLimbs, kLimbBytes, i); }
uint32_t CostumeData::GetGroupCount() const { return header_.Count(kHeaderGroups); }
blob::Ref CostumeData::GetGroup(uint32_t i) const { return header_.Element(kHeaderGroups, kGroupBytes, i); }
blob::Ref CostumeData::GetShadow() const { return header_.Follow(kHeaderShadow); }

uint32_t CostumeData::FindAnimGroupIndex(int32_t code) const {
  const uint32_t animation = static_cast<uint32_t>(code / 4);  // toward zero: -1 is animation 0
  const uint32_t direction = 1u << (static_cast<uint32_t>(code) & 3u);
  const uint32_t count = GetGroupCount();
  for (uint32_t i = 0; i < count; ++i) {
    const blob::Ref group = GetGroup(i);
    if (group.U32(kGroupAnimation) == animation && (group.U32(kGroupDirections) & direction) != 0) return i;
  }
  return count;
}

blob::Ref CostumeData::FindAnimGroup(int32_t code) const {
  const uint32_t index = FindAnimGroupIndex(code);
  if (index < GetGroupCount()) return GetGroup(index);
  return GetGroupCount() > 0 ? GetGroup(0) : blob::Ref();
}

blob::Ref CostumeData::FindTrack(blob::Ref group, uint32_t limb) {
  if (group.IsNull()) return blob::Ref();
  const uint32_t count = group.Count(kGroupTracks);
  for (uint32_t i = 0; i < count; ++i) {
    const blob::Ref track = group.Element(kGroupTracks, kTrackBytes, i);
    if (track.U32(kTrackLimb) == limb) return track;
  }
  return blob::Ref();
}

void* LoadCostumeDataResource(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  return name != nullptr ? blob::LoadBlob(name->CStr(), context, ValidateCostumeData) : nullptr;
}

void* LoadLimbAnimDataResource(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  return name != nullptr ? blob::LoadBlob(name->CStr(), context, ValidateLimbAnimData) : nullptr;
}

qon::TypeDescriptor& CostumeDataType() {
  static qon::TypeDescriptor descriptor("CostumeData", nullptr, kHeaderBytes, 0);
  return descriptor;
}

qon::TypeDescriptor& LimbAnimDataType() {
  static qon::TypeDescriptor descriptor("LimbAnimData", nullptr, kLimbBytes, 0);
  return descriptor;
}

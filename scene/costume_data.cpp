/*
 * Checks a costume or limb animation block and then answers lookups in it. The field tables below
 * drive blob::Validate from the header down through limbs, groups, tracks and frames, with custom
 * checks where a value has to agree with another record. The loaders hand a validator to LoadBlob;
 * CostumeData then reads the block through a Ref to its header and repeats none of those checks,
 * so validation has to come first. A lookup goes from an animation code to a group, and from the
 * group and a limb number to a track.
 */
#include "scene/costume_data.h"

#include <string>

#include "runtime/resource_blob.h"
#include "runtime/string.h"
#include "runtime/type_descriptor.h"
#include "scene/blob_load.h"
#include "scene/blob_schema.h"
#include "scene/costume_format.h"

using namespace costume_format;

namespace {

using blob::Field;
using blob::FieldSpec;
using blob::MakeRecord;
using blob::RecordSpec;

// The limit keeps a limb number usable as an index: CheckFramePictures has a table of kMaxLimb + 1
// = 16 entries and looks limbs up in it without a further test. So 15 passes and 16 fails.
bool CheckLimbNumber(blob::Checker& c, int64_t at, const char* field) {
  const uint32_t limb = c.U32(at);
  if (limb > kMaxLimb) return c.Fail(field, at, "limb " + std::to_string(limb) + " is above 15");
  return true;
}
bool CheckLimbRecordNumber(blob::Checker& c, int64_t, int64_t at) { return CheckLimbNumber(c, at, "LimbAnimData.limb"); }
bool CheckTrackLimb(blob::Checker& c, int64_t, int64_t at) { return CheckLimbNumber(c, at, "CostumeTrackRecord.limb"); }

// An atlas's image: as many bytes as the atlas says it holds. Whether it
// decodes is found where it is decoded, once, to be drawn: the texture cache
// then tells the costume's file (an extra decode here would double the work).
bool CheckAtlasImage(blob::Checker& c, int64_t atlas, int64_t at) {
  const uint32_t size = c.U32(atlas + kAtlasSize);
  int64_t image = blob::kNull;
  if (!c.Offset(at, size, "TextureDescriptor.image", &image)) return false;
  // An atlas without an image (its offset 0, whatever size it says) is none
  // the writer makes: its limb's pictures would draw as pale rectangles.
  if (image == blob::kNull) return c.Fail("TextureDescriptor.image", at, "the atlas has no picture");
  return true;
}

// A limb's pictures: each names one of the limb's atlases.
bool CheckPictures(blob::Checker& c, int64_t limb, int64_t at) {
  // Only the count is needed here; the atlases themselves are checked by their own entry in
  // kLimbFields. With two atlases a picture may name 0 or 1, and a limb with none passes only if
  // it has no pictures.
  const uint32_t atlasCount = blob::Ref(c.Data(), c.Size(), static_cast<uint32_t>(limb)).Count(kLimbAtlases);
  uint32_t pictures = 0;
  int64_t first = blob::kNull;
  if (!c.Array(at, kPictureBytes, "LimbAnimData.pictures", &pictures, &first)) return false;
  for (uint32_t i = 0; i < pictures; ++i) {
    const int64_t picture = first + static_cast<int64_t>(i) * kPictureBytes;
    const uint32_t atlas = c.U32(picture + kPictureAtlas);
    if (atlas >= atlasCount) {
      return c.Fail("LimbPictureRecord.atlas", picture + kPictureAtlas,
                    "atlas " + std::to_string(atlas) + " of " + std::to_string(atlasCount));
    }
  }
  return true;
}

// The pair list: 8-byte pairs until one whose first word is the end mark;
// each pair's second word is an offset nothing reads.
bool CheckPairList(blob::Checker& c, int64_t, int64_t field) {
  int64_t pair = blob::kNull;
  if (!c.Offset(field, 4, "CostumeTrackRecord.pairs", &pair)) return false;
  if (pair == blob::kNull) return true;
  while (true) {
    // The end mark is one word, so 4 bytes are asked for first and the full 8 only once the word
    // is known to open a pair. A list of two pairs takes 2 * 8 + 4 = 20 bytes, and its mark may be
    // the last word of the block.
    if (!c.Fits(pair, 4)) return c.Fail("CostumeTrackRecord.pairs", field, "the pair list does not meet its -1 inside the block");
    if (c.U32(pair) == kPairListEnd) return true;
    if (!c.Record(pair, kPairBytes, "CostumeTrackRecord.pairs")) return false;
    if (!c.Charge(kPairBytes, pair, "CostumeTrackRecord.pairs")) return false;
    if (!c.UnreadOffset(pair + 4, "CostumePair.second")) return false;
    pair += kPairBytes;
  }
}

// Frames index the pictures of the first limb record with their track's limb
// (walked after the limbs and groups, so every reference here is checked).
bool CheckFramePictures(blob::Checker& c, int64_t header, int64_t) {
  const blob::Ref costume(c.Data(), c.Size(), static_cast<uint32_t>(header));
  // One slot for each limb number, -1 while no limb record has been seen. Zero cannot serve as
  // that mark: a limb with an empty picture array makes any frame index invalid, while a limb
  // without a record has its frames skipped.
  int64_t pictureCounts[kMaxLimb + 1];
  for (int64_t& count : pictureCounts) count = -1;
  for (uint32_t i = 0; i < costume.Count(kHeaderLimbs); ++i) {
    const blob::Ref limb = costume.Element(kHeaderLimbs, kLimbBytes, i);
    // The first record with a number wins; a later one leaves the slot alone. If limb 3 comes
    // twice, with 10 and then 4 pictures, a frame naming picture 9 passes and one naming 10 fails.
    int64_t& known = pictureCounts[limb.U32(kLimbNumber)];
    if (known < 0) known = limb.Count(kLimbPictures);
  }
  for (uint32_t g = 0; g < costume.Count(kHeaderGroups); ++g) {
    const blob::Ref group = costume.Element(kHeaderGroups, kGroupBytes, g);
    for (uint32_t t = 0; t < group.Count(kGroupTracks); ++t) {
      const blob::Ref track = group.Element(kGroupTracks, kTrackBytes, t);
      const int64_t pictures = pictureCounts[track.U32(kTrackLimb)];
      // Without a limb record the frames are never resolved to pictures.
      for (uint32_t f = 0; pictures >= 0 && f < track.Count(kTrackFrames); ++f) {
        const blob::Ref frame = track.Element(kTrackFrames, kFrameBytes, f);
        const uint32_t picture = frame.U32(kFramePicture);
        if (picture >= pictures) {
          return c.Fail("CostumeFrameRecord.picture", frame.Position() + kFramePicture,
                        "picture " + std::to_string(picture) + " of " + std::to_string(pictures));
        }
      }
    }
  }
  return true;
}

constexpr FieldSpec kAtlasFields[] = {{Field::kCustom, kAtlasImage, "TextureDescriptor.image", nullptr, CheckAtlasImage}};
constexpr RecordSpec kAtlas = MakeRecord("TextureDescriptor", kAtlasBytes, kAtlasFields);

constexpr FieldSpec kLimbFields[] = {
    {Field::kCustom, kLimbNumber, "LimbAnimData.limb", nullptr, CheckLimbRecordNumber},
    {Field::kArray, kLimbAtlases, "LimbAnimData.atlases", &kAtlas},
    {Field::kCustom, kLimbPictures, "LimbAnimData.pictures", nullptr, CheckPictures},
};
constexpr RecordSpec kLimb = MakeRecord("LimbAnimData", kLimbBytes, kLimbFields);

// No field rules: a frame's picture index can be judged only against the limb its track names,
// which a rule for the frame alone does not see. CheckFramePictures does it from the header.
constexpr RecordSpec kFrame = MakeRecord("CostumeFrameRecord", kFrameBytes);

constexpr FieldSpec kTrackFields[] = {
    {Field::kCustom, kTrackLimb, "CostumeTrackRecord.limb", nullptr, CheckTrackLimb},
    {Field::kArray, kTrackFrames, "CostumeTrackRecord.frames", &kFrame},
    {Field::kCustom, kTrackPairs, "CostumeTrackRecord.pairs", nullptr, CheckPairList},
    {Field::kUnread, kTrackUnread, "CostumeTrackRecord.unread"},
};
constexpr RecordSpec kTrack = MakeRecord("CostumeTrackRecord", kTrackBytes, kTrackFields);

constexpr FieldSpec kGroupFields[] = {
    {Field::kUnread, kGroupUnread, "CostumeAnimGroupRecord.unread"},
    {Field::kArray, kGroupTracks, "CostumeAnimGroupRecord.tracks", &kTrack},
};
constexpr RecordSpec kGroup = MakeRecord("CostumeAnimGroupRecord", kGroupBytes, kGroupFields);

constexpr FieldSpec kShadowFields[] = {{Field::kText, kShadowName, "ShadowRecord.name"}};
constexpr RecordSpec kShadow = MakeRecord("ShadowRecord", kShadowBytes, kShadowFields);

// The order matters. The frame check stands after limbs and groups because it follows their arrays
// and uses their limb numbers as indexes without testing them. Its offset of 0 stands for no
// field: the check works from the header position and ignores the field position.
constexpr FieldSpec kHeaderFields[] = {
    {Field::kText, kHeaderName, "CostumeData.name"},
    {Field::kArray, kHeaderLimbs, "CostumeData.limbs", &kLimb},
    {Field::kArray, kHeaderGroups, "CostumeData.groups", &kGroup},
    {Field::kCustom, 0, "CostumeFrameRecord.picture", nullptr, CheckFramePictures},
    {Field::kRecord, kHeaderShadow, "CostumeData.shadow", &kShadow},
};
constexpr RecordSpec kHeader = MakeRecord("CostumeData", kHeaderBytes, kHeaderFields);

}  // namespace

bool ValidateCostumeData(blob::Checker& c) { return blob::Validate(c, kHeader); }

bool ValidateLimbAnimData(blob::Checker& c) { return blob::Validate(c, kLimb); }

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

// A code packs an animation number above a direction in its low two bits. Code 14 gives animation
// 14 / 4 = 3 and direction 14 & 3 = 2, hence mask bit 4, so a group for animation 3 with mask 6
// matches. For -1 the low bits are 3, which gives animation 0 with mask bit 8. The mask lets one
// group serve several directions.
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

// Takes the null Ref that FindAnimGroup gives for a costume without groups, so the two calls can
// be chained. A limb above 15 simply matches no track.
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

// Built on the first call; later calls return the same object. The size is that of the header
// record, not of the whole file, whose length varies.
qon::TypeDescriptor& CostumeDataType() {
  static qon::TypeDescriptor descriptor("CostumeData", nullptr, kHeaderBytes, 0);
  return descriptor;
}

qon::TypeDescriptor& LimbAnimDataType() {
  static qon::TypeDescriptor descriptor("LimbAnimData", nullptr, kLimbBytes, 0);
  return descriptor;
}

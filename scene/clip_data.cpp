/*
 * Describes the clip data layout as nested field tables, which the blob validator checks before a
 * ClipData is built. Both ways in, FromBytes and the resource loader, validate first, because the
 * constructor follows counts and offsets without checking them again. The constructor then gathers
 * the byte positions of the records in the five arrays and sorts them by key, while the bytes
 * themselves stay untouched in the blob.
 */
#include "scene/clip_data.h"

#include <algorithm>

#include "runtime/byte_order.h"
#include "runtime/resource_blob.h"
#include "runtime/string.h"
#include "scene/blob_load.h"
#include "scene/blob_ref.h"

namespace clip_data {

namespace {

using blob::Field;
using blob::FieldSpec;

// Leaves first. Offsets whose targets nothing here reads are only required to
// land inside the block.
constexpr FieldSpec kEntry20Fields[] = {
    {Field::kUnread, 4, "ClipEntry.+4"}, {Field::kUnread, 8, "ClipEntry.+8"},
    {Field::kUnread, 12, "ClipEntry.+12"}, {Field::kUnread, 16, "ClipEntry.+16"}};
constexpr blob::RecordSpec kEntry20 = blob::MakeRecord("ClipEntry", 20, kEntry20Fields);

constexpr FieldSpec kItem16Fields[] = {{Field::kUnread, 4, "ClipItem.+4"}, {Field::kUnread, 12, "ClipItem.+12"}};
constexpr blob::RecordSpec kItem16 = blob::MakeRecord("ClipItem", 16, kItem16Fields);

constexpr FieldSpec kList8Fields[] = {{Field::kArray, 0, "ClipList.entries", &kEntry20}};
constexpr blob::RecordSpec kList8 = blob::MakeRecord("ClipList", 8, kList8Fields);

constexpr FieldSpec kGroup16Fields[] = {{Field::kArray, 8, "ClipGroup.items", &kItem16}};
constexpr blob::RecordSpec kGroup16 = blob::MakeRecord("ClipGroup", 16, kGroup16Fields);

// Combines the entries of a ClipList and the items of a ClipGroup in one record, so it shares
// their element specs.
constexpr FieldSpec kSub20Fields[] = {{Field::kArray, 0, "ClipPart.entries", &kEntry20},
                                      {Field::kArray, 8, "ClipPart.items", &kItem16},
                                      {Field::kUnread, 16, "ClipPart.+16"}};
constexpr blob::RecordSpec kSub20 = blob::MakeRecord("ClipPart", 20, kSub20Fields);

// The five record kinds of the header's arrays.
constexpr FieldSpec kRecord12Fields[] = {{Field::kUnread, 4, "ClipRecord12.elements"}};
constexpr blob::RecordSpec kRecord12 = blob::MakeRecord("ClipRecord12", 12, kRecord12Fields);

constexpr FieldSpec kRecord28Fields[] = {{Field::kUnread, 4, "ClipRecord28.+4"},
                                         {Field::kArray, 12, "ClipRecord28.lists", &kList8},
                                         {Field::kArray, 20, "ClipRecord28.groups", &kGroup16}};
constexpr blob::RecordSpec kRecord28 = blob::MakeRecord("ClipRecord28", 28, kRecord28Fields);

constexpr FieldSpec kRecord32Fields[] = {{Field::kUnread, 4, "ClipRecord32.elements"}};
constexpr blob::RecordSpec kRecord32 = blob::MakeRecord("ClipRecord32", 32, kRecord32Fields);

constexpr FieldSpec kRecord20Fields[] = {{Field::kUnread, 4, "ClipRecord20.+4"},
                                         {Field::kArray, 12, "ClipRecord20.parts", &kSub20}};
constexpr blob::RecordSpec kRecord20 = blob::MakeRecord("ClipRecord20", 20, kRecord20Fields);

constexpr FieldSpec kRecord76Fields[] = {{Field::kUnread, 4, "ClipRecord76.+4"},
                                         {Field::kUnread, 32, "ClipRecord76.+32"}};
constexpr blob::RecordSpec kRecord76 = blob::MakeRecord("ClipRecord76", 76, kRecord76Fields);

// The top record has the same layout as the elements of the fourth array, so both use kRecord20.
// It is validated here but does not enter the sorted list, which is filled from kArrays alone.
constexpr FieldSpec kHeaderFields[] = {
    {Field::kRecord, kTopRecord, "ClipData.top", &kRecord20},
    {Field::kArray, kArrays[0], "ClipData.records12", &kRecord12},
    {Field::kArray, kArrays[1], "ClipData.records28", &kRecord28},
    {Field::kArray, kArrays[2], "ClipData.records32", &kRecord32},
    {Field::kArray, kArrays[3], "ClipData.records20", &kRecord20},
    {Field::kArray, kArrays[4], "ClipData.records76", &kRecord76},
    {Field::kUnread, kLastOffset, "ClipData.+92"},
};

}  // namespace

const blob::RecordSpec kClipDataRecord = blob::MakeRecord("ClipData", kHeaderSize, kHeaderFields);

}  // namespace clip_data

ClipData::ClipData(std::unique_ptr<qon::ResourceBlob> blob) : blob_(std::move(blob)) {
  const blob::Ref header = blob::Ref::Header(*blob_);
  for (uint32_t a = 0; a < 5; ++a) {
    const uint32_t count = header.Count(clip_data::kArrays[a]);
    for (uint32_t i = 0; i < count; ++i) {
      // Stores positions within the block instead of pointers; the element size must match the
      // array, so kArrays and kRecordSizes have to stay in step.
      records_.push_back(header.Element(clip_data::kArrays[a], clip_data::kRecordSizes[a], i).Position());
    }
  }
  const uint8_t* data = blob_->Data();
  // Keys compare as signed words: -100 is stored as 0xFFFFFF9C and would sort last if compared
  // unsigned. The stable sort leaves equal keys in array order, then in their order within the
  // array.
  std::stable_sort(records_.begin(), records_.end(), [data](uint32_t a, uint32_t b) {
    return static_cast<int32_t>(qon::LoadLE32(data + a)) < static_cast<int32_t>(qon::LoadLE32(data + b));
  });
}

// Defined here because the class header only declares ResourceBlob, and destroying the unique_ptr
// needs the complete type.
ClipData::~ClipData() = default;

std::unique_ptr<ClipData> ClipData::FromBytes(const uint8_t* data, uint32_t size, const char* file,
                                              std::string* error) {
  if (!blob::ValidateBytes(data, size, file, clip_data::kClipDataRecord, error)) return nullptr;
  // Copied only once the check has passed. The ClipData owns this copy, so the caller may release
  // its bytes afterwards.
  std::vector<uint8_t> copy(data, data + size);
  return std::make_unique<ClipData>(std::make_unique<qon::ResourceBlob>(std::move(copy)));
}

// The index is not checked and must be below GetRecordCount.
int32_t ClipData::GetRecordKey(uint32_t index) const {
  return static_cast<int32_t>(qon::LoadLE32(blob_->Data() + records_[index]));
}

void* LoadClipDataResource(qon::ResourceManager*, const qon::String* name, qon::ResourceLoadContext* context) {
  std::unique_ptr<qon::ResourceBlob> blob(blob::LoadBlob(name->CStr(), context, clip_data::kClipDataRecord));
  if (!blob) return nullptr;
  // The blob moves into the object, so freeing the ClipData releases the block with it.
  return new ClipData(std::move(blob));
}

void FreeClipDataResource(void* object) { delete static_cast<ClipData*>(object); }

/*
 * Describes the room data file as a tree of constant record specs and validates a loaded file
 * against it. Each spec lists the fields that refer to bytes elsewhere or hold a nested record,
 * and points at the spec of what it refers to, so leaf records are declared first and the room
 * header last. ValidateRoomData runs that tree through the checker, then applies the two count
 * limits the specs don't express.
 */
#include "scene/room_data_format.h"

#include "scene/blob_condition_words.h"
#include "scene/blob_ref.h"

namespace room_data {
namespace {

using blob::Field;
using blob::FieldSpec;
using blob::MakeRecord;
using blob::RecordSpec;

constexpr FieldSpec kPartFields[] = {{Field::kText, kPartTexture, "CompoundSurfacePartRecord.texture"}};
constexpr RecordSpec kPart = MakeRecord("CompoundSurfacePartRecord", kPartSize, kPartFields);

constexpr FieldSpec kCompoundFields[] = {{Field::kArray, kCompoundParts, "CompoundSurfaceRecord.parts", &kPart}};
constexpr RecordSpec kCompound = MakeRecord("CompoundSurfaceRecord", kCompoundSize, kCompoundFields);

// An embedded record has no offset of its own: the compound starts at byte 4 of the layer, so its
// parts array is at 4 + 8 = 12.
constexpr FieldSpec kLayerFields[] = {{Field::kEmbedded, kLayerCompound, "RoomLayerRecord.picture", &kCompound}};
constexpr RecordSpec kLayer = MakeRecord("RoomLayerRecord", kLayerSize, kLayerFields);

constexpr FieldSpec kImageLayerFields[] = {{Field::kText, kImageLayerTexture, "ImageLayerRecord.texture"}};
constexpr RecordSpec kImageLayer = MakeRecord("ImageLayerRecord", kImageLayerSize, kImageLayerFields);

constexpr FieldSpec kImageFields[] = {
    {Field::kText, kImageTexture, "ObjectImageRecord.texture"},
    {Field::kArray, kImageLayers, "ObjectImageRecord.layers", &kImageLayer},
};
constexpr RecordSpec kImage = MakeRecord("ObjectImageRecord", kImageSize, kImageFields);

constexpr FieldSpec kGroupFields[] = {{Field::kArray, kGroupImages, "ObjectImageGroupRecord.images", &kImage}};
constexpr RecordSpec kGroup = MakeRecord("ObjectImageGroupRecord", kGroupSize, kGroupFields);

constexpr FieldSpec kNamedPictureFields[] = {
    {Field::kText, kNamedPictureName, "NamedPictureRecord.name"},
    {Field::kEmbedded, kNamedPictureCompound, "NamedPictureRecord.picture", &kCompound},
};
constexpr RecordSpec kNamedPicture = MakeRecord("NamedPictureRecord", kNamedPictureSize, kNamedPictureFields);

constexpr FieldSpec kPictureFields[] = {{Field::kText, kPictureTexture, "PictureRecord.texture"}};
constexpr RecordSpec kPicture = MakeRecord("PictureRecord", kPictureSize, kPictureFields);

constexpr FieldSpec kFrameFields[] = {
    {Field::kRecord, kFramePicture, "FrameRecord.picture", &kPicture},
    {Field::kRecord, kFrameCompound, "FrameRecord.compound", &kCompound},
};
constexpr RecordSpec kFrame = MakeRecord("FrameRecord", kFrameSize, kFrameFields);

constexpr FieldSpec kFrameListFields[] = {
    {Field::kText, kFrameListName, "FrameListRecord.name"},
    {Field::kArray, kFrameListFrames, "FrameListRecord.frames", &kFrame},
};
constexpr RecordSpec kFrameList = MakeRecord("FrameListRecord", kFrameListSize, kFrameListFields);

// Neither the type nor the payload's layout is described here, so passing this walk doesn't show
// that a payload is long enough for its node type.
constexpr FieldSpec kNodeFields[] = {{Field::kBytes, kNodePayload, "RoomNodeEntry.payload"}};
constexpr RecordSpec kNode = MakeRecord("RoomNodeEntry", kNodeSize, kNodeFields);

// Bounds alone are not enough for a program: one cut to a count of 2 may lie wholly inside the
// file yet end in the middle of an expression, and must still be refused.
bool CheckProgram(blob::Checker& checker, int64_t, int64_t at) {
  return blob::CheckConditionWords(checker, at, "RoomData.programs.words");
}

constexpr FieldSpec kProgramFields[] = {{Field::kCustom, 0, "RoomData.programs.words", nullptr, CheckProgram}};
constexpr RecordSpec kProgram = MakeRecord("BlobArray", kProgramSize, kProgramFields);

constexpr FieldSpec kHeaderFields[] = {
    {Field::kText, kName, "RoomData.name"},
    {Field::kEmbedded, kBackground, "RoomData.background", &kCompound},
    {Field::kArray, kLayers, "RoomData.layers", &kLayer},
    {Field::kArray, kObjectGroups, "RoomData.objectGroups", &kGroup},
    {Field::kArray, kNamedPictures, "RoomData.namedPictures", &kNamedPicture},
    {Field::kArray, kFrameLists, "RoomData.frameLists", &kFrameList},
    {Field::kArray, kNodes, "RoomData.nodes", &kNode},
    {Field::kArray, kPrograms, "RoomData.programs", &kProgram},
};

// A count and offset pair takes 8 bytes, so 92 + 8 = 100; a field added after the programs must
// move this check too.
static_assert(kHeaderSize == kPrograms + 8, "the header ends with the program array");
static_assert(kLayerSize == kLayerCompound + kCompoundSize);
static_assert(kNamedPictureSize == kNamedPictureCompound + kCompoundSize);
static_assert(kImageSize == kImageLayers + 8);

}  // namespace

const RecordSpec kCompoundSurfaceRecord = kCompound;
const RecordSpec kRoomDataRecord = MakeRecord("RoomData", kHeaderSize, kHeaderFields);

// The walk has to come first, because the counts are read straight from the header and a shorter
// file must already have been refused.
bool ValidateRoomData(blob::Checker& checker) {
  if (!blob::Validate(checker, kRoomDataRecord)) return false;
  const blob::Ref header(checker.Data(), checker.Size(), 0);
  // 65,535 still passes; 65,536 is 0x10000, which would become 0 in 16 bits.
  if (header.Count(kObjectGroups) > 0xFFFF) {
    return checker.Fail("RoomData.objectGroups", kObjectGroups, "more than 65,535 object groups");
  }
  if (header.Count(kFrameLists) > 0xFFFF) {
    return checker.Fail("RoomData.frameLists", kFrameLists, "more than 65,535 frame lists");
  }
  return true;
}

}  // namespace room_data

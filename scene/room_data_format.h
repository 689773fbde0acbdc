#pragma once
// The room data file ("roomdata"): the high-resolution picture of one classic
// room, its background and layers, its objects' images, named frame lists,
// the typed nodes of its effect handlers and the condition programs they
// name. A remastered data blob (scene/blob_schema.h); the page is
// docs/formats/room-data.md. Field positions are bytes from the record start.

#include <cstdint>

#include "scene/blob_schema.h"

namespace room_data {

// RoomData header (at byte 0).
inline constexpr uint32_t kHeaderSize = 100;
inline constexpr uint32_t kNumber = 0;          // u32 classic room number
inline constexpr uint32_t kName = 4;            // text
inline constexpr uint32_t kUnread8 = 8;         // u32, not read
inline constexpr uint32_t kUnread12 = 12;       // u32, not read
inline constexpr uint32_t kPictureWidth = 16;   // f32
inline constexpr uint32_t kPictureHeight = 20;  // f32
inline constexpr uint32_t kClassicWidth = 24;   // i32
inline constexpr uint32_t kClassicHeight = 28;  // i32
inline constexpr uint32_t kDisplayKind = 32;    // u32: 1 two-phase blend, 2 classic-only
inline constexpr uint32_t kBackground = 36;     // CompoundSurfaceRecord in place
inline constexpr uint32_t kLayers = 52;         // count, offset: RoomLayerRecord
inline constexpr uint32_t kObjectGroups = 60;   // count, offset: ObjectImageGroupRecord
inline constexpr uint32_t kNamedPictures = 68;  // count, offset: NamedPictureRecord
inline constexpr uint32_t kFrameLists = 76;     // count, offset: FrameListRecord
inline constexpr uint32_t kNodes = 84;          // count, offset: RoomNodeEntry
inline constexpr uint32_t kPrograms = 92;       // count, offset: BlobArray of u32 words

// CompoundSurfaceRecord: a picture assembled from rectangles of textures.
inline constexpr uint32_t kCompoundSize = 16;
inline constexpr uint32_t kCompoundWidth = 0;   // u32
inline constexpr uint32_t kCompoundHeight = 4;  // u32
inline constexpr uint32_t kCompoundParts = 8;   // count, offset: CompoundSurfacePartRecord

// CompoundSurfacePartRecord.
inline constexpr uint32_t kPartSize = 28;
inline constexpr uint32_t kPartX = 0;        // i32, in the picture
inline constexpr uint32_t kPartY = 4;        // i32
inline constexpr uint32_t kPartSourceX = 8;  // i32, texels
inline constexpr uint32_t kPartSourceY = 12;
inline constexpr uint32_t kPartWidth = 16;
inline constexpr uint32_t kPartHeight = 20;
inline constexpr uint32_t kPartTexture = 24;  // text: texture file name

// RoomLayerRecord.
inline constexpr uint32_t kLayerSize = 20;
inline constexpr uint32_t kLayerKey = 0;       // u32
inline constexpr uint32_t kLayerCompound = 4;  // CompoundSurfaceRecord in place

// ObjectImageGroupRecord.
inline constexpr uint32_t kGroupSize = 12;
inline constexpr uint32_t kGroupObject = 0;  // u32 classic object id
inline constexpr uint32_t kGroupImages = 4;  // count, offset: ObjectImageRecord

// ObjectImageRecord.
inline constexpr uint32_t kImageSize = 36;
inline constexpr uint32_t kImageTexture = 0;  // text
inline constexpr uint32_t kImageSourceX = 4;  // i32
inline constexpr uint32_t kImageSourceY = 8;
inline constexpr uint32_t kImageWidth = 12;
inline constexpr uint32_t kImageHeight = 16;
inline constexpr uint32_t kImageX = 20;       // f32, picture pixels from the object's classic position
inline constexpr uint32_t kImageY = 24;       // f32
inline constexpr uint32_t kImageLayers = 28;  // count, offset: ImageLayerRecord

// ImageLayerRecord.
inline constexpr uint32_t kImageLayerSize = 24;
inline constexpr uint32_t kImageLayerTexture = 0;  // text
inline constexpr uint32_t kImageLayerSourceX = 4;
inline constexpr uint32_t kImageLayerSourceY = 8;
inline constexpr uint32_t kImageLayerWidth = 12;
inline constexpr uint32_t kImageLayerHeight = 16;
inline constexpr uint32_t kImageLayerKey = 20;  // u32

// NamedPictureRecord.
inline constexpr uint32_t kNamedPictureSize = 20;
inline constexpr uint32_t kNamedPictureName = 0;      // text
inline constexpr uint32_t kNamedPictureCompound = 4;  // CompoundSurfaceRecord in place

// FrameListRecord.
inline constexpr uint32_t kFrameListSize = 12;
inline constexpr uint32_t kFrameListName = 0;    // text, looked up by its name hash
inline constexpr uint32_t kFrameListFrames = 4;  // count, offset: FrameRecord

// FrameRecord.
inline constexpr uint32_t kFrameSize = 16;
inline constexpr uint32_t kFrameX = 0;         // f32
inline constexpr uint32_t kFrameY = 4;         // f32
inline constexpr uint32_t kFramePicture = 8;   // offset: PictureRecord, or 0
inline constexpr uint32_t kFrameCompound = 12; // offset: CompoundSurfaceRecord, or 0 (used when no picture)

// PictureRecord.
inline constexpr uint32_t kPictureSize = 20;
inline constexpr uint32_t kPictureTexture = 0;  // text
inline constexpr uint32_t kPictureSourceX = 4;
inline constexpr uint32_t kPictureSourceY = 8;
inline constexpr uint32_t kPictureWidth2 = 12;
inline constexpr uint32_t kPictureHeight2 = 16;

// RoomNodeEntry.
inline constexpr uint32_t kNodeSize = 16;
inline constexpr uint32_t kNodeType = 0;     // u32: HashName of the node type's name
inline constexpr uint32_t kNodeId = 4;       // u32
inline constexpr uint32_t kNodePayload = 8;  // byte count, offset: the payload

// BlobArray (a condition program).
inline constexpr uint32_t kProgramSize = 8;  // count, offset: u32 words

// What the room holds at most; more are kept in the file and not built.
inline constexpr uint32_t kMaxObjectImages = 16;
inline constexpr uint32_t kMaxImageLayers = 4;
inline constexpr uint32_t kMaxBackgroundLayers = 4;

// The walk of the whole file, in its order (header fields, then each array's
// records, each record's own references first).
extern const blob::RecordSpec kCompoundSurfaceRecord;  // shared with the presentation bundles
extern const blob::RecordSpec kRoomDataRecord;

// Validates a whole room data file: the walk above, every condition program
// checked as the evaluator would run it, and at most 65,535 object groups and
// frame lists (the room's maps hold no more).
bool ValidateRoomData(blob::Checker& checker);

}  // namespace room_data

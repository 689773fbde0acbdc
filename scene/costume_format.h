#pragma once
// The costume data file ("costumedata" resources, e.g. "costumes/ego.costume")
// and the limb animation file ("limbanimdata", one limb record as its header):
// shared by the reader (scene/costume_data.*) and the writer
// (tools/remaster/costume_writer.*). Layout in docs/formats/costume-data.md.

#include <cstdint>

namespace costume_format {

inline constexpr uint32_t kMaxLimb = 15;  // limb numbers 0 to 15
inline constexpr uint32_t kPairListEnd = 0xFFFFFFFF;
inline constexpr const char* kDefaultShadow = "Textures/Shadows/Round.png";

// CostumeData header (36 bytes).
inline constexpr uint32_t kHeaderBytes = 36;
inline constexpr uint32_t kHeaderName = 4;     // offset of the name
inline constexpr uint32_t kHeaderScaleX = 8;   // f32 high-resolution pixels per classic pixel
inline constexpr uint32_t kHeaderScaleY = 12;  // f32
inline constexpr uint32_t kHeaderLimbs = 16;   // count, offset
inline constexpr uint32_t kHeaderGroups = 24;  // count, offset
inline constexpr uint32_t kHeaderShadow = 32;  // offset of the shadow record, or 0

// LimbAnimData (20 bytes).
inline constexpr uint32_t kLimbBytes = 20;
inline constexpr uint32_t kLimbNumber = 0;
inline constexpr uint32_t kLimbAtlases = 4;    // count, offset
inline constexpr uint32_t kLimbPictures = 12;  // count, offset

// TextureDescriptor (16 bytes): an embedded DXT file.
inline constexpr uint32_t kAtlasBytes = 16;
inline constexpr uint32_t kAtlasWidth = 0;
inline constexpr uint32_t kAtlasHeight = 4;
inline constexpr uint32_t kAtlasSize = 8;   // bytes of the image
inline constexpr uint32_t kAtlasImage = 12; // offset of the image

// LimbPictureRecord (20 bytes).
inline constexpr uint32_t kPictureBytes = 20;
inline constexpr uint32_t kPictureAtlas = 0;
inline constexpr uint32_t kPictureX = 4;
inline constexpr uint32_t kPictureY = 8;
inline constexpr uint32_t kPictureWidth = 12;
inline constexpr uint32_t kPictureHeight = 16;

// CostumeAnimGroupRecord (20 bytes).
inline constexpr uint32_t kGroupBytes = 20;
inline constexpr uint32_t kGroupAnimation = 0;
inline constexpr uint32_t kGroupDirections = 4;
inline constexpr uint32_t kGroupUnread = 8;  // offset nothing reads
inline constexpr uint32_t kGroupTracks = 12;  // count, offset

// CostumeTrackRecord (24 bytes).
inline constexpr uint32_t kTrackBytes = 24;
inline constexpr uint32_t kTrackLimb = 0;
inline constexpr uint32_t kTrackFrames = 8;   // count, offset
inline constexpr uint32_t kTrackPairs = 16;   // offset of the pair list ended by kPairListEnd, or 0
inline constexpr uint32_t kTrackUnread = 20;  // offset nothing reads
inline constexpr uint32_t kPairBytes = 8;     // u32 first word, offset second word

// CostumeFrameRecord (20 bytes).
inline constexpr uint32_t kFrameBytes = 20;
inline constexpr uint32_t kFramePicture = 0;
inline constexpr uint32_t kFrameX = 4;
inline constexpr uint32_t kFrameY = 8;

// Shadow record (8 bytes).
inline constexpr uint32_t kShadowBytes = 8;
inline constexpr uint32_t kShadowName = 4;

}  // namespace costume_format

#pragma once
// The "bundle" file of the presentation: named pictures (compound surfaces)
// and named sprite rectangles of one menu or overlay screen. A remastered
// data blob (scene/blob_schema.h); the page is docs/formats/presentation-bundle.md.
// Field positions are bytes from the record start.

#include <cstdint>

#include "scene/blob_schema.h"

namespace bundle_format {

// Header (at byte 0).
inline constexpr uint32_t kHeaderSize = 16;
inline constexpr uint32_t kPictures = 0;  // count, offset: PictureEntry
inline constexpr uint32_t kSprites = 8;   // count, offset: SpriteEntry

// PictureEntry.
inline constexpr uint32_t kPictureSize = 20;
inline constexpr uint32_t kPictureHash = 0;      // u32 HashName of the picture's name
inline constexpr uint32_t kPictureCompound = 4;  // CompoundSurfaceRecord in place (16 bytes)

// SpriteEntry.
inline constexpr uint32_t kSpriteSize = 24;
inline constexpr uint32_t kSpriteHash = 0;     // u32 HashName of the sprite's name
inline constexpr uint32_t kSpriteSurface = 4;  // text: the surface (texture) it is cut from
inline constexpr uint32_t kSpriteX = 8;        // i32, pixels of the surface
inline constexpr uint32_t kSpriteY = 12;
inline constexpr uint32_t kSpriteWidth = 16;
inline constexpr uint32_t kSpriteHeight = 20;

extern const blob::RecordSpec kBundleRecord;

}  // namespace bundle_format

#pragma once
// The credits file ("credits" and "classiccreditscript" resources): a
// remastered data block (little-endian, self-relative 32-bit offsets, 0 for
// none) of sections of entries with the fonts, colours and pictures they
// name. The byte layout is docs/formats/credits.md; the writer is
// tools/presentation/credits_writer.h. Shared by the reader and the writer.

#include <cstdint>

#include "scene/blob_schema.h"

namespace credits_format {

inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kSectionSize = 44;
inline constexpr uint32_t kEntrySize = 72;
inline constexpr uint32_t kFontSize = 12;
inline constexpr uint32_t kColourSize = 4;
inline constexpr uint32_t kImageSize = 4;

// Header: four counted arrays (count, then offset).
inline constexpr uint32_t kSections = 0;
inline constexpr uint32_t kFonts = 8;
inline constexpr uint32_t kColours = 16;
inline constexpr uint32_t kImages = 24;

// Section.
inline constexpr uint32_t kVerticalAlign = 0;  // 0 top, 1 centre, 2 bottom
inline constexpr uint32_t kStartDelay = 4;     // f32 seconds
inline constexpr uint32_t kHoldTime = 8;       // f32 seconds
inline constexpr uint32_t kNextTime = 12;      // f32 seconds; negative: when this one fades out
inline constexpr uint32_t kFadeInMode = 16;    // 0 cut, 1 linear
inline constexpr uint32_t kFadeInTime = 20;
inline constexpr uint32_t kFadeOutMode = 24;
inline constexpr uint32_t kFadeOutTime = 28;
inline constexpr uint32_t kScrolling = 32;     // non-zero: rolls upward
inline constexpr uint32_t kEntries = 36;       // count, then offset

// Entry.
inline constexpr uint32_t kKind = 0;           // 1 text line, 2 text pair, 3 picture
inline constexpr uint32_t kLineText = 4;
inline constexpr uint32_t kLeftText = 8;
inline constexpr uint32_t kRightText = 12;
inline constexpr uint32_t kTopMargin = 16;     // f32, 720-line virtual units
inline constexpr uint32_t kBottomMargin = 20;
inline constexpr uint32_t kAlign = 24;         // 0 left, 1 centre, 2 right
inline constexpr uint32_t kFont = 28;          // line text, the pair's right text
inline constexpr uint32_t kColour = 32;
inline constexpr uint32_t kGap = 36;           // f32 pixels between a pair's columns
inline constexpr uint32_t kLeftFont = 40;
inline constexpr uint32_t kLeftColour = 44;
inline constexpr uint32_t kLeftVerticalAlign = 48;
inline constexpr uint32_t kRightVerticalAlign = 52;
inline constexpr uint32_t kImage = 56;
inline constexpr uint32_t kSpriteHash = 60;    // HashName of the sprite's name in the image's bundle
inline constexpr uint32_t kPictureWidth = 64;  // i32 virtual units; 0: from the sprite
inline constexpr uint32_t kPictureHeight = 68;

enum EntryKind : uint32_t { kTextLine = 1, kTextPair = 2, kPicture = 3 };

// Font record: face, size, style bits (u32 each).
inline constexpr uint32_t kFontFace = 0;
inline constexpr uint32_t kFontPixels = 4;
inline constexpr uint32_t kFontStyle = 8;

// The whole file's validation: every offset, count x size and text inside the
// block, walked header, sections, entries.
extern const blob::RecordSpec kCreditsRecord;

}  // namespace credits_format

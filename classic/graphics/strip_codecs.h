#pragma once
// Decoders of the classic picture data: image strips (8 pixels wide, a method
// byte then the packed pixels), z-plane mask strips and the row run-length code
// of cursor pictures. Every decoder reads only inside the byte range it is
// given: data that ends before the picture is complete stops the decoder, which
// keeps the pixels it wrote and reports the shortfall. The caller guarantees
// the destination holds the whole picture.

#include <cstddef>
#include <cstdint>

#include "runtime/byte_order.h"

namespace vrask {

inline constexpr int kStripWidth = 8;       // pixels per strip
inline constexpr int kBufferPitch = 320;    // bytes per row of the screen buffers
inline constexpr int kMaskPitch = 40;       // bytes per row of a z-plane

// Blocks of an image ("IM00" of a room, "IMnn" of an object): "SMAP" holds a
// u32 little-endian offset per strip from +8 (counted from the SMAP tag), then
// the strips; "ZP01".."ZP04" hold a u16 offset per strip from +8, then the
// mask strips.
inline constexpr uint32_t kTagSMAP = qon::MakeTag('S', 'M', 'A', 'P');
inline constexpr uint32_t kTagZP01 = qon::MakeTag('Z', 'P', '0', '1');
inline constexpr int kMaxZPlaneBlocks = 4;  // ZP01..ZP04
constexpr uint32_t zPlaneTag(int plane) { return kTagZP01 + (static_cast<uint32_t>(plane - 1) << 24); }

// Method codes (first byte of a strip): 1 raw; code B column order 14-18
// (opaque) and 34-38 (transparent); code B row order 24-28 and 44-48; code A
// 64-68 and 104-108 (opaque), 84-88 and 124-128 (transparent). A literal
// colour has (method - first code of its range + 4) bits.
inline constexpr uint8_t kMethodRaw = 1;
inline constexpr uint8_t kMethodCodeBColumns = 14;
inline constexpr uint8_t kMethodCodeBRows = 24;
inline constexpr uint8_t kMethodCodeBColumnsTransparent = 34;
inline constexpr uint8_t kMethodCodeBRowsTransparent = 44;
inline constexpr uint8_t kMethodCodeA = 64;
inline constexpr uint8_t kMethodCodeATransparent = 84;

enum class StripStatus : uint8_t {
  kDone,        // every pixel was produced
  kTruncated,   // the data ended first; the pixels before that point are written
  kUnknownMethod,  // the method byte names no codec; nothing was written
};

// Decodes one image strip: source[0] is the method code. dest is row 0, column
// 0 of the strip in a kBufferPitch-stride buffer of at least height rows.
// stripIsTransparent reports a method that skips the transparent colour.
StripStatus decodeStrip(const uint8_t* source, size_t size, uint8_t* dest, int height, uint8_t transparentColor,
                        bool* stripIsTransparent);

// Decodes one z-plane strip of height mask bytes going down a kMaskPitch-stride
// plane; orInto ORs them into the mask already there instead of storing them.
StripStatus decodeZPlaneStrip(const uint8_t* source, size_t size, uint8_t* dest, int height, bool orInto);

// Decodes a row run-length picture (cursor images) of width x height pixels
// into dest with the given pitch. Each row starts with its own byte count.
StripStatus decodeRowRunLength(const uint8_t* source, size_t size, uint8_t* dest, int destPitch, int width,
                               int height);

}  // namespace vrask

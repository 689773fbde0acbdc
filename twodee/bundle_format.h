#pragma once
// The sprite bundle file, shared by its reader (twodee/bundle_blob.*) and the
// asset builder's writer. One little-endian blob of 32-bit fields. An offset
// field holds the distance in bytes from the field itself to its target, as a
// signed 32-bit number (targets before the field are allowed); 0 means none.
//
// Header (16 bytes): u32 page count P, offset of the page table,
//                    u32 image count I, offset of the image table.
// Page entry (20 bytes): u32 not read, u32 width, u32 height, u32 frame count F,
//                        offset of the frame table.
// Frame record (28 bytes): i32 x, y (the part's place in the page), i32 source
//                          x, y, width, height (texture pixels), offset of the
//                          texture key (zero-terminated).
// Image entry (24 bytes): u32 not read, offset of the texture key, i32 source
//                         x, y, width, height.

#include <cstdint>

namespace TwoDee {

constexpr uint32_t kBundleHeaderSize = 16;
constexpr uint32_t kBundlePageSize = 20;
constexpr uint32_t kBundleFrameSize = 28;
constexpr uint32_t kBundleImageSize = 24;

// Field positions within their records.
constexpr uint32_t kBundleHeaderPageCount = 0;
constexpr uint32_t kBundleHeaderPageTable = 4;
constexpr uint32_t kBundleHeaderImageCount = 8;
constexpr uint32_t kBundleHeaderImageTable = 12;
constexpr uint32_t kBundlePageWidth = 4;
constexpr uint32_t kBundlePageHeight = 8;
constexpr uint32_t kBundlePageFrameCount = 12;
constexpr uint32_t kBundlePageFrameTable = 16;
constexpr uint32_t kBundleFrameX = 0;
constexpr uint32_t kBundleFrameY = 4;
constexpr uint32_t kBundleFrameSource = 8;  // x, y, width, height
constexpr uint32_t kBundleFrameKey = 24;
constexpr uint32_t kBundleImageKey = 4;
constexpr uint32_t kBundleImageSource = 8;  // x, y, width, height

}  // namespace TwoDee

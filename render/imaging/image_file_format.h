#pragma once
// Constants of the DXT and FTX picture files, shared by the readers and the
// asset builder. All integers are little-endian.
//
// DXT: byte 0 'M' when a u32 level count follows the size; bytes 1-3 "XT5"
// (DXT5), "X1A" (DXT1 with alpha) or anything else (DXT1); u32 width; u32 height;
// [u32 levels]; then every level's blocks, largest first, as one zlib or gzip
// stream. A level has 1 block along a side of 4 pixels or less, else side / 4
// rounded down (Renderer::CompressedBlocks): a 6 x 6 level is one block.
//
// FTX: 3 unexamined bytes; byte 3 '2' for two bytes per pixel (else one); u16
// width; u16 height; u32 decoded size; u32 unexamined; then the pixel rows as one
// zlib or gzip stream.

#include <cstdint>

namespace Renderer::Imaging {

constexpr uint32_t kDxtHeaderBytes = 12;
constexpr uint32_t kDxtMipHeaderBytes = 16;
constexpr char kDxtMipMarker = 'M';
constexpr char kDxt5Tag[3] = {'X', 'T', '5'};
constexpr char kDxt1AlphaTag[3] = {'X', '1', 'A'};
constexpr char kDxt1Tag[3] = {'X', 'T', '1'};  // what the builder writes for plain DXT1
constexpr uint32_t kDxtMaxLevels = 32;
constexpr uint32_t kDxtSlackBytes = 8;  // decoded data carries 8 spare bytes after the last level

constexpr uint32_t kFtxHeaderBytes = 16;
constexpr char kFtxTwoChannelMarker = '2';
constexpr char kFtxMagic[3] = {'F', 'T', 'X'};  // what the builder writes in the unexamined bytes

}  // namespace Renderer::Imaging

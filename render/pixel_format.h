#pragma once
// Pixel-format codes shared by the image readers, the texture upload and the
// texture cache, with what each code uploads as.
//
// Block-compressed levels are laid out in files and in pixel buffers with a
// side's 4x4 blocks counted as 1 for sides of 4 or less, else side / 4
// rounded down (a 6-pixel side is 1 block). GL wants the count rounded up (a
// 6-pixel side is 2 blocks): the upload pads such levels (see
// PadCompressedLevel), the layout stays as it is.

#include <cstdint>

#include "render/gl_api.h"

namespace Renderer {

enum PixelFormat : uint32_t {
  kFormatRgb565 = 1,
  kFormatRgba4444 = 2,
  kFormatRgb888 = 3,
  kFormatRgba8 = 4,     // 4, 5, 6 and 7 are all four bytes per pixel
  kFormatRgba8b = 5,
  kFormatPngRgb = 6,    // from PNG files without alpha (converted to four bytes)
  kFormatPngRgba = 7,   // from PNG files with alpha
  kFormatDxt1 = 10,
  kFormatDxt1Alpha = 11,  // has no upload: the texture stays without an image
  kFormatDxt5 = 12,
  kFormatR8 = 13,
  kFormatRg8 = 14,
};

struct UploadFormat {
  bool uploads = false;      // false: GL gets no image for this code
  bool compressed = false;
  GLint internalFormat = 0;
  GLenum format = 0;         // uncompressed only
  GLenum type = 0;           // uncompressed only
  uint32_t bytesPerPixel = 0;  // uncompressed only
  uint32_t blockBytes = 0;     // compressed only: bytes per 4x4 block
};

UploadFormat UploadFormatFor(uint32_t code);
uint32_t BitsPerPixel(uint32_t code);        // used by the resize copy of UpdatePixels
uint32_t CompressedBlocks(uint32_t side);    // blocks along one side in the layout: 1 up to 4, else side / 4
uint32_t UploadBlocks(uint32_t side);        // blocks along one side that GL needs: ceil(side / 4), at least 1
// Bytes one level of the code takes in a pixel buffer (0 for codes without an
// upload); 64-bit so that hostile sizes cannot wrap.
uint64_t LevelByteSize(uint32_t code, uint32_t width, uint32_t height);
// Bytes GL is given for the level: LevelByteSize, or for compressed codes the
// rounded-up block count.
uint64_t UploadLevelByteSize(uint32_t code, uint32_t width, uint32_t height);
// True when every texel of the level (width x height, laid out as above) has
// full alpha as the sprite effects read it: pictures are stored as (Co, Cg,
// alpha, Y), so alpha is the third channel (blue). Block-compressed levels are
// decoded only as far as their blue channel; one- and two-channel codes and
// codes without an upload answer false.
bool AllTexelsOpaque(uint32_t code, uint32_t width, uint32_t height, const uint8_t* level);
// Widens one compressed level from the layout's blocks to the blocks GL needs:
// the last block of each row is repeated to fill the row, and the last row of
// blocks is repeated to fill the level. `out` holds UploadLevelByteSize bytes.
void PadCompressedLevel(uint32_t code, uint32_t width, uint32_t height, const uint8_t* level, uint8_t* out);

}  // namespace Renderer

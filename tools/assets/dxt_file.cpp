/*
 * Turns a picture into a DXT file in memory. CompressDxtLevels converts the colours if asked, then
 * compresses each level and halves the picture for the next; EncodeDxt refuses an empty picture,
 * deflates the joined levels and puts a header in front. The options must be the same for both
 * steps, since the header's tag and level count are what describe the blocks.
 */
#include "tools/assets/dxt_file.h"

#include <squish.h>
#include <zlib.h>

#include <cstring>

#include "render/imaging/image_file_format.h"
#include "render/imaging/ycocg.h"
#include "render/pixel_format.h"
#include "runtime/byte_order.h"

namespace Assets {

using namespace Renderer::Imaging;

uint32_t MipLevelCount(uint32_t width, uint32_t height) {
  uint32_t levels = 1;
  // Sides halve rounding down and stop at 1: 8 x 3, 4 x 1, 2 x 1, 1 x 1 makes four levels.
  while (width > 1 || height > 1) {
    width = width > 1 ? width / 2 : 1;
    height = height > 1 ? height / 2 : 1;
    ++levels;
  }
  return levels;
}

std::vector<uint8_t> CompressDxtLevels(const AssetImage& source, const DxtOptions& options) {
  // A working copy, overwritten by the colour conversion and later by each smaller level.
  AssetImage level = source;
  if (options.spriteColours)
    for (size_t i = 0; i < level.rgba.size(); i += 4) {
      uint8_t* p = &level.rgba[i];
      RgbaToCoCgAY(p[0], p[1], p[2], p[3], p);
    }
  // Dxt1Alpha is compressed with the same flag as Dxt1; the two differ only in the tag EncodeDxt
  // writes.
  const int flags = options.kind == DxtKind::Dxt5 ? squish::kDxt5 : squish::kDxt1;
  const uint32_t levels = options.mipmaps ? MipLevelCount(source.width, source.height) : 1;
  std::vector<uint8_t> out;
  const size_t blockBytes = options.kind == DxtKind::Dxt5 ? 16 : 8;
  std::vector<uint8_t> blocks;
  for (uint32_t i = 0; i < levels; ++i) {
    const int w = static_cast<int>(level.width), h = static_cast<int>(level.height);
    // squish covers every pixel (blocks rounded up); the file keeps the layout's
    // blocks: the first CompressedBlocks(w) of each of the first CompressedBlocks(h) rows.
    blocks.resize(static_cast<size_t>(squish::GetStorageRequirements(w, h, flags)));
    squish::CompressImage(level.rgba.data(), w, h, blocks.data(), flags);
    const size_t allX = Renderer::UploadBlocks(level.width);
    const size_t keepX = Renderer::CompressedBlocks(level.width);
    const size_t keepY = Renderer::CompressedBlocks(level.height);
    for (size_t y = 0; y < keepY; ++y) {
      // Rows in `blocks` are allX blocks apart even when only keepX are kept; stepping by keepX
      // would shift every row after the first.
      const uint8_t* row = blocks.data() + y * allX * blockBytes;
      out.insert(out.end(), row, row + keepX * blockBytes);
    }
    // Each level is filtered from the converted level above: the conversion is
    // linear enough that filtering either side gives the same picture.
    if (i + 1 < levels) level = level.HalfSize();
  }
  return out;
}

bool EncodeDxt(const AssetImage& image, const DxtOptions& options, std::vector<uint8_t>& out, std::string& error) {
  if (image.width == 0 || image.height == 0) {
    error = "empty picture";
    return false;
  }
  const std::vector<uint8_t> blocks = CompressDxtLevels(image, options);
  // packedSize goes in as the buffer's capacity and comes back as the bytes used, so only that
  // many are appended below.
  uLongf packedSize = compressBound(blocks.size());
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, blocks.data(), blocks.size(), Z_BEST_COMPRESSION) != Z_OK) {
    error = "zlib failed";
    return false;
  }
  const uint32_t header = options.mipmaps ? kDxtMipHeaderBytes : kDxtHeaderBytes;
  out.assign(header, 0);
  const char* tag = options.kind == DxtKind::Dxt5 ? kDxt5Tag : options.kind == DxtKind::Dxt1Alpha ? kDxt1AlphaTag : kDxt1Tag;
  out[0] = options.mipmaps ? static_cast<uint8_t>(kDxtMipMarker) : static_cast<uint8_t>('D');
  std::memcpy(&out[1], tag, 3);
  qon::StoreLE32(&out[4], image.width);
  qon::StoreLE32(&out[8], image.height);
  // Only the longer header has room for this field. The count comes from the same function that
  // set the number of levels compressed.
  if (options.mipmaps) qon::StoreLE32(&out[12], MipLevelCount(image.width, image.height));
  out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
  return true;
}

}  // namespace Assets

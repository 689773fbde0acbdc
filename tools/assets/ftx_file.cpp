/*
 * Packs pixels of one or two bytes into an FTX file: a fixed header followed by one zlib stream.
 * EncodeFtx picks the channels out of an RGBA image and leaves the checks and the writing to
 * EncodeFtxRaw, which also takes ready-made pixels.
 */
#include "tools/assets/ftx_file.h"

#include <zlib.h>

#include <cstring>

#include "render/imaging/image_file_format.h"
#include "runtime/byte_order.h"

namespace Assets {

using namespace Renderer::Imaging;

bool EncodeFtxRaw(uint32_t width, uint32_t height, uint32_t channels, const std::vector<uint8_t>& pixels,
                  std::vector<uint8_t>& out, std::string& error) {
  // The header stores each side in 16 bits. Widening width to size_t keeps the product from
  // wrapping before it is compared.
  if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || (channels != 1 && channels != 2) ||
      pixels.size() != size_t{width} * height * channels) {
    error = "FTX pictures are 1..65535 pixels a side with 1 or 2 bytes per pixel";
    return false;
  }
  uLongf packedSize = compressBound(pixels.size());
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, pixels.data(), pixels.size(), Z_BEST_COMPRESSION) != Z_OK) {
    error = "zlib failed";
    return false;
  }
  out.assign(kFtxHeaderBytes, 0);
  std::memcpy(&out[0], kFtxMagic, 3);
  out[3] = channels == 2 ? static_cast<uint8_t>(kFtxTwoChannelMarker) : static_cast<uint8_t>('1');
  qon::StoreLE16(&out[4], static_cast<uint16_t>(width));
  qon::StoreLE16(&out[6], static_cast<uint16_t>(height));
  // This is the size before compression, not the length of the stream that follows.
  qon::StoreLE32(&out[8], static_cast<uint32_t>(pixels.size()));
  out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
  return true;
}

bool EncodeFtx(const AssetImage& image, uint32_t channels, std::vector<uint8_t>& out, std::string& error) {
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t{image.width} * image.height * channels);
  for (size_t i = 0; i < image.rgba.size(); i += 4) {
    // Two channels keep red and alpha, one keeps alpha alone: (10, 20, 30, 40) becomes 10, 40 or
    // just 40. Other counts are refused by EncodeFtxRaw.
    if (channels == 2) pixels.push_back(image.rgba[i]);
    pixels.push_back(image.rgba[i + 3]);
  }
  return EncodeFtxRaw(image.width, image.height, channels, pixels, out, error);
}

}  // namespace Assets

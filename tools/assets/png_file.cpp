/*
 * Converts between four-byte RGBA pictures in memory and PNG bytes through libpng's simplified
 * API. Both directions return false with libpng's message in error.
 */
#include "tools/assets/png_file.h"

#include <png.h>

namespace Assets {

bool EncodePng(const AssetImage& image, std::vector<uint8_t>& out, std::string& error) {
  bool opaque = true;
  for (size_t i = 3; i < image.rgba.size(); i += 4) opaque = opaque && image.rgba[i] == 255;
  std::vector<uint8_t> pixels;
  // When every alpha is 255 the fourth byte carries nothing, so only three of each four bytes are
  // copied. A picture without pixels also counts as opaque.
  if (opaque) {
    pixels.reserve(size_t{image.width} * image.height * 3);
    for (size_t i = 0; i < image.rgba.size(); i += 4) pixels.insert(pixels.end(), &image.rgba[i], &image.rgba[i] + 3);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
  const void* source = opaque ? pixels.data() : image.rgba.data();
  // One pass into room for the worst case (a first pass only to measure would
  // compress the whole picture twice).
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(png);
  out.resize(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, source, 0, nullptr)) {
    error = png.message;
    return false;
  }
  // The write set size to the bytes really used, so this cuts off the spare room.
  out.resize(size);
  return true;
}

bool DecodePng(const std::vector<uint8_t>& file, AssetImage& out, std::string& error) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
    error = png.message;
    return false;
  }
  // Set after the header is read, because beginning the read fills in the file's own format.
  // PNG_IMAGE_SIZE and the pixel layout below follow from this value.
  png.format = PNG_FORMAT_RGBA;
  out.width = png.width;
  out.height = png.height;
  out.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, out.rgba.data(), 0, nullptr)) {
    error = png.message;
    png_image_free(&png);
    return false;
  }
  return true;
}

}  // namespace Assets

#include "render/imaging/png_reader.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "render/imaging/inflate_exact.h"
#include "render/imaging/ycocg.h"
#include "render/pixel_format.h"
#include "runtime/byte_order.h"
#include "runtime/debug_log.h"

namespace Renderer::Imaging {

struct PngReadCallbacks {
  static void Read(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (count > reader->remaining_) png_error(png, "truncated file");
    std::memcpy(out, reader->cursor_, count);
    reader->cursor_ += count;
    reader->remaining_ -= count;
  }
  static void Error(png_structp png, png_const_charp message) {
    qon::DebugLog("Renderer::Imaging::PngReader: %s\n", message);
    png_longjmp(png, 1);
  }
  static void Warning(png_structp, png_const_charp) {}
};

namespace {

// libpng's part of the read, in two steps so that the rows are allocated
// between them, after their size is known. Both are kept free of C++ objects
// with destructors: an error leaves them through longjmp.

// Reads the header chunks and sets the transforms: palettes, low-bit grey and
// tRNS expanded; 16-bit samples cut to 8; grey to RGB; blue before red (the
// byte order ConvertPixel expects); interlaced pictures read whole.
bool ReadInfoWithLibpng(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_packing(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

// Reads every row into the given row table, then the chunks after the pixels.
bool ReadRowsWithLibpng(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

// The fewest bytes the picture's IHDR says its image data inflates to (pixel
// bits only, no filter bytes); 0 when the file does not start with an IHDR.
uint64_t DeclaredPixelBytes(const uint8_t* file, size_t size) {
  if (size < 8 + 8 + 13 || qon::LoadBE32(file + 8) != 13 || std::memcmp(file + 12, "IHDR", 4) != 0) return 0;
  const uint64_t width = qon::LoadBE32(file + 16);
  const uint64_t height = qon::LoadBE32(file + 20);
  const uint32_t depth = file[24];
  uint32_t samples = 1;  // grey and palette
  switch (file[25]) {
    case PNG_COLOR_TYPE_RGB: samples = 3; break;
    case PNG_COLOR_TYPE_GRAY_ALPHA: samples = 2; break;
    case PNG_COLOR_TYPE_RGB_ALPHA: samples = 4; break;
    default: break;
  }
  if (width > ImageReader::kMaxSide || height > ImageReader::kMaxSide || depth > 16) return 0;  // libpng refuses these
  return width * height * samples * depth / 8;
}

}  // namespace

PngReader::~PngReader() { Release(); }

void PngReader::ConvertPixel(uint8_t* p) {
  const int b = p[0], g = p[1], r = p[2], a = p[3];
  RgbaToCoCgAY(r, g, b, a, p);
}

bool PngReader::Decode(const uint8_t* file, size_t size) {
  Release();
  if (size < 8 || png_sig_cmp(file, 0, 8) != 0) {
    qon::DebugLog("Renderer::Imaging::PngReader: not a PNG file\n");
    return false;
  }
  // The picture's rows are allocated before its data is read: a picture larger
  // than the file's bytes could inflate to is refused first.
  const uint64_t pixelBytes = DeclaredPixelBytes(file, size);
  if (!InflateSizePlausible(size, pixelBytes)) {
    qon::DebugLog("Renderer::Imaging::PngReader: %llu bytes of pixels cannot come from a %zu-byte file\n",
                  static_cast<unsigned long long>(pixelBytes), size);
    return false;
  }
  png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, PngReadCallbacks::Error, PngReadCallbacks::Warning);
  if (!png_) return false;
  info_ = png_create_info_struct(png_);
  if (!info_) {
    Release();
    return false;
  }
  png_set_user_limits(png_, kMaxSide, kMaxSide);
  cursor_ = file;
  remaining_ = size;
  png_set_read_fn(png_, this, PngReadCallbacks::Read);
  if (!ReadInfoWithLibpng(png_, info_)) {
    Release();
    return false;
  }
  const int colourType = png_get_color_type(png_, info_);
  const int bitDepth = png_get_bit_depth(png_, info_);
  if (bitDepth != 8 || (colourType != PNG_COLOR_TYPE_RGB && colourType != PNG_COLOR_TYPE_RGB_ALPHA)) {
    qon::DebugLog("Renderer::Imaging::PngReader: colour type %d at %d bits is not supported\n", colourType, bitDepth);
    Release();
    return false;
  }
  width_ = png_get_image_width(png_, info_);
  height_ = png_get_image_height(png_, info_);
  // The rows as the transforms widen them: a low-bit picture that packs well
  // can ask for far more than its packed pixels.
  const uint64_t rowBytes = png_get_rowbytes(png_, info_);
  const uint64_t decodedBytes = rowBytes * height_;
  if (decodedBytes > kMaxDecodedBytes) {
    qon::DebugLog("Renderer::Imaging::PngReader: %u x %u pixels decode to %llu bytes, more than %llu\n", width_,
                  height_, static_cast<unsigned long long>(decodedBytes),
                  static_cast<unsigned long long>(kMaxDecodedBytes));
    Release();
    return false;
  }
  // No room for the rows fails this picture alone.
  pixels_.reset(new (std::nothrow) uint8_t[static_cast<size_t>(decodedBytes)]);
  rowTable_.reset(new (std::nothrow) uint8_t*[height_]);
  if (!pixels_ || !rowTable_) {
    qon::DebugLog("Renderer::Imaging::PngReader: no room for %llu bytes of rows\n",
                  static_cast<unsigned long long>(decodedBytes));
    Release();
    return false;
  }
  for (uint32_t y = 0; y < height_; ++y) rowTable_[y] = pixels_.get() + static_cast<size_t>(y) * rowBytes;
  if (!ReadRowsWithLibpng(png_, info_, rowTable_.get())) {
    Release();
    return false;
  }
  rows_ = rowTable_.get();
  hasAlpha_ = colourType == PNG_COLOR_TYPE_RGB_ALPHA;
  format_ = hasAlpha_ ? kFormatPngRgba : kFormatPngRgb;
  if (!hasAlpha_) scratch_.resize(size_t{width_} * 4);
  row_ = 0;
  cursor_ = nullptr;
  remaining_ = 0;
  return true;
}

const uint8_t* PngReader::NextRow() {
  if (!rows_ || row_ >= height_) return nullptr;
  uint8_t* row = rows_[row_++];
  if (!hasAlpha_) {
    for (uint32_t x = 0; x < width_; ++x) {
      scratch_[x * 4 + 0] = row[x * 3 + 0];
      scratch_[x * 4 + 1] = row[x * 3 + 1];
      scratch_[x * 4 + 2] = row[x * 3 + 2];
      scratch_[x * 4 + 3] = 255;
    }
    row = scratch_.data();
  }
  for (uint32_t x = 0; x < width_; ++x) ConvertPixel(row + x * 4);
  return row;
}

bool PngReader::Release() {
  if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
  png_ = nullptr;
  info_ = nullptr;
  rows_ = nullptr;
  width_ = height_ = format_ = row_ = 0;
  hasAlpha_ = false;
  scratch_.clear();
  pixels_.reset();
  rowTable_.reset();
  cursor_ = nullptr;
  remaining_ = 0;
  return true;
}

}  // namespace Renderer::Imaging

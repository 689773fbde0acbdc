#pragma once
// Reader of "png" pictures through libpng. Palette, grey, low-bit and 16-bit
// images are expanded to 8-bit RGB or RGBA on reading; rows come out as four
// bytes per pixel in the luma/chroma order (Co, Cg, alpha, Y) that the sprite
// effects decode. libpng errors end the decode as a failure, never the process.

#include <cstdint>
#include <memory>
#include <vector>

#include "render/imaging/image_reader.h"

struct png_struct_def;
struct png_info_def;

namespace Renderer::Imaging {

class PngReader final : public ImageReader {
 public:
  ~PngReader() override;

  const char* Extension() const override { return "png"; }
  uint32_t GetWidth() const override { return width_; }
  uint32_t GetHeight() const override { return height_; }
  uint32_t GetFormat() const override { return format_; }
  uint32_t GetPitch() const override { return width_ * 4; }
  const uint8_t* NextRow() override;
  bool Decode(const uint8_t* file, size_t size) override;
  bool Release() override;

  // (b, g, r, a) in place to (Co, Cg, a, Y), with arithmetic shifts and clamping.
  static void ConvertPixel(uint8_t* bgra);

  // Most bytes a picture's rows may take once expanded to 8-bit RGB or RGBA
  // (8192 x 8192 with alpha); larger pictures are refused before any row is
  // allocated.
  static constexpr uint64_t kMaxDecodedBytes = uint64_t{256} << 20;

 private:
  png_struct_def* png_ = nullptr;
  png_info_def* info_ = nullptr;
  uint8_t** rows_ = nullptr;       // rowTable_'s rows while a picture is decoded
  std::unique_ptr<uint8_t[]> pixels_;     // the decoded rows, one block
  std::unique_ptr<uint8_t*[]> rowTable_;
  uint32_t width_ = 0, height_ = 0, format_ = 0;
  bool hasAlpha_ = false;
  uint32_t row_ = 0;
  std::vector<uint8_t> scratch_;  // RGB images: one row widened to four bytes per pixel
  const uint8_t* cursor_ = nullptr;
  size_t remaining_ = 0;

  friend struct PngReadCallbacks;
};

}  // namespace Renderer::Imaging

// Feeds arbitrary bytes to the PNG, DXT and FTX readers. The first byte picks
// the reader; every decoded row is touched so that out-of-bounds rows show.
#include <cstddef>
#include <cstdint>

#include "render/imaging/dxt_reader.h"
#include "render/imaging/ftx_reader.h"
#include "render/imaging/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Renderer::Imaging::PngReader png;
  Renderer::Imaging::DxtReader dxt;
  Renderer::Imaging::FtxReader ftx;
  Renderer::Imaging::ImageReader* readers[3] = {&png, &dxt, &ftx};
  Renderer::Imaging::ImageReader& reader = *readers[data[0] % 3];
  if (reader.Decode(data + 1, size - 1)) {
    const uint32_t pitch = reader.GetPitch();
    volatile uint32_t sum = 0;
    for (const uint8_t* row = reader.NextRow(); row; row = reader.NextRow())
      for (uint32_t i = 0; i < pitch; i += 61) sum = sum + row[i] + row[pitch - 1];
  }
  reader.Release();
  return 0;
}

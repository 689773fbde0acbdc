// Feeds arbitrary bytes to the PNG, DXT and FTX readers. The first byte picks
// the reader; every decoded row is touched so that out-of-bounds rows show.
// PNG chunks get their checksums set right before decoding, so that mutated
// files reach the decoder instead of stopping at a broken CRC (the reader
// itself checks them as it does in the program).
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/imaging/dxt_reader.h"
#include "render/imaging/ftx_reader.h"
#include "render/imaging/png_reader.h"
#include "runtime/byte_order.h"

namespace {

// Rewrites the CRC of every whole chunk after the 8-byte signature.
void FixChunkChecksums(std::vector<uint8_t>& file) {
  size_t at = 8;
  while (file.size() >= 12 && at <= file.size() - 12) {
    const uint32_t length = qon::LoadBE32(&file[at]);
    if (length > file.size() - 12 - at) break;
    const size_t crcAt = at + 8 + length;
    const uLong crc = crc32(0, &file[at + 4], static_cast<uInt>(4 + length));
    qon::StoreBE32(&file[crcAt], static_cast<uint32_t>(crc));
    at = crcAt + 4;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Renderer::Imaging::PngReader png;
  Renderer::Imaging::DxtReader dxt;
  Renderer::Imaging::FtxReader ftx;
  Renderer::Imaging::ImageReader* readers[3] = {&png, &dxt, &ftx};
  Renderer::Imaging::ImageReader& reader = *readers[data[0] % 3];
  std::vector<uint8_t> file(data + 1, data + size);
  if (&reader == &png) FixChunkChecksums(file);
  if (reader.Decode(file.data(), file.size())) {
    const uint32_t pitch = reader.GetPitch();
    volatile uint32_t sum = 0;
    for (const uint8_t* row = reader.NextRow(); row; row = reader.NextRow())
      for (uint32_t i = 0; i < pitch; i += 61) sum = sum + row[i] + row[pitch - 1];
  }
  reader.Release();
  return 0;
}

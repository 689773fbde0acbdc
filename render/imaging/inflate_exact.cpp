#include "render/imaging/inflate_exact.h"

#include <zlib.h>

#include <climits>

namespace Renderer::Imaging {

bool InflateSizePlausible(size_t inputSize, uint64_t outputSize) {
  return outputSize <= uint64_t{inputSize} * 1040 + 1024;
}

bool InflateExact(const uint8_t* input, size_t inputSize, uint8_t* output, size_t expected) {
  if (inputSize > UINT_MAX || expected > UINT_MAX) return false;
  z_stream stream{};
  // 15 window bits + 32: zlib or gzip header, detected automatically.
  if (inflateInit2(&stream, 15 + 32) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(input);
  stream.avail_in = static_cast<uInt>(inputSize);
  // One spare byte lets a stream that is longer than promised be caught.
  uint8_t spare = 0;
  stream.next_out = output;
  stream.avail_out = static_cast<uInt>(expected);
  int result = Z_OK;
  while (result == Z_OK) {
    if (stream.avail_out == 0) {
      if (stream.next_out == &spare + 1) break;  // overflowed into the spare byte
      if (stream.total_out == expected) {
        stream.next_out = &spare;
        stream.avail_out = 1;
      }
    }
    const uLong before = stream.total_out + stream.total_in;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result == Z_OK && stream.total_out + stream.total_in == before) break;  // no progress: truncated
  }
  const bool ok = result == Z_STREAM_END && stream.total_out == expected;
  inflateEnd(&stream);
  return ok;
}

}  // namespace Renderer::Imaging

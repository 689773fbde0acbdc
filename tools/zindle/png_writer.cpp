/*
 * Packs an RGB image into a PNG held in memory and writes it to disk in one go. WritePng checks
 * the size, compresses the rows with zlib and has chunk frame each part; the file is opened last,
 * so a bad size or failed compression leaves an existing file untouched.
 */
#include "tools/zindle/png_writer.h"

#include <zlib.h>

#include <fstream>

#include "runtime/byte_order.h"

namespace zindle_tools {

namespace {

// The length counts the data alone, while the CRC covers type and data; an empty IEND thus has
// length 0 and a CRC over four bytes.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  uint8_t length[4];
  qon::StoreBE32(length, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), length, length + 4);
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
  uint8_t check[4];
  qon::StoreBE32(check, static_cast<uint32_t>(crc));
  out.insert(out.end(), check, check + 4);
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3) return false;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(height) * (1 + width * 3));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    // With width 2, row 1 is bytes 6 to 11.
    raw.insert(raw.end(), rgb.begin() + static_cast<long>(y) * width * 3, rgb.begin() + static_cast<long>(y + 1) * width * 3);
  }
  // packedSize goes in as the buffer's capacity and comes back as the bytes used, hence the
  // resize.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return false;
  packed.resize(packedSize);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header(13, 0);
  qon::StoreBE32(header.data(), static_cast<uint32_t>(width));
  qon::StoreBE32(header.data() + 4, static_cast<uint32_t>(height));
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  // PNG requires IHDR first and IEND last.
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", {});
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out);
}

}  // namespace zindle_tools

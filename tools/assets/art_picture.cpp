/*
 * Turns a text picture into RGBA bytes in two passes. The first reads lines, filling a 256-entry
 * palette until the picture directive and collecting rows after it. The second checks each row
 * against the first row's width and looks its characters up in the palette. Errors stop the parse
 * with a message, and out may then be partly filled, so it should be used only when the result is
 * true.
 */
#include "tools/assets/art_picture.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace Assets {

bool ParseArtPicture(const std::string& text, AssetImage& out, std::string& error) {
  out = AssetImage{};
  uint32_t palette[256] = {};
  bool known[256] = {};
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool inPicture = false;
  std::vector<std::string> rows;
  while (std::getline(lines, line)) {
    ++number;
    // Files with CRLF line ends would otherwise carry the '\r' into the row and make it one
    // character too long.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string where = "line " + std::to_string(number) + ": ";
    // Rows are taken whole, before any splitting into words, so spaces count as palette
    // characters.
    if (inPicture) {
      if (line.empty()) continue;
      rows.push_back(line);
      continue;
    }
    std::istringstream words(line);
    std::string keyword;
    if (!(words >> keyword) || keyword[0] == '#') continue;
    if (keyword == "picture") {
      inPicture = true;
    } else if (keyword == "colour") {
      std::string symbol, rgba;
      // The comma expression in these returns stores the message and then yields false.
      if (!(words >> symbol >> rgba) || symbol.size() != 1 || rgba.size() != 8)
        return error = where + "colour needs one character and RRGGBBAA", false;
      char* end = nullptr;
      const unsigned long value = std::strtoul(rgba.c_str(), &end, 16);
      if (*end != '\0') return error = where + "colour " + rgba + " is not hexadecimal", false;
      // The cast keeps characters above 127 from becoming negative indexes where char is signed.
      const auto index = static_cast<uint8_t>(symbol[0]);
      palette[index] = static_cast<uint32_t>(value);
      // Kept apart from the palette because 00000000 is a valid colour and cannot mean "not
      // defined".
      known[index] = true;
    } else {
      return error = where + "unknown directive " + keyword, false;
    }
  }
  if (rows.empty()) return error = "no picture rows", false;
  out.width = static_cast<uint32_t>(rows[0].size());
  out.height = static_cast<uint32_t>(rows.size());
  out.rgba.resize(size_t{out.width} * out.height * 4);
  for (uint32_t y = 0; y < out.height; ++y) {
    if (rows[y].size() != out.width)
      return error = "row " + std::to_string(y) + " is not " + std::to_string(out.width) + " characters long", false;
    for (uint32_t x = 0; x < out.width; ++x) {
      const auto symbol = static_cast<uint8_t>(rows[y][x]);
      if (!known[symbol]) return error = "row " + std::to_string(y) + ": no colour for '" + rows[y][x] + "'", false;
      uint8_t* pixel = &out.rgba[(size_t{y} * out.width + x) * 4];
      // Red is the top byte: 11223344 gives the bytes 0x11, 0x22, 0x33, 0x44.
      pixel[0] = static_cast<uint8_t>(palette[symbol] >> 24);
      pixel[1] = static_cast<uint8_t>(palette[symbol] >> 16);
      pixel[2] = static_cast<uint8_t>(palette[symbol] >> 8);
      pixel[3] = static_cast<uint8_t>(palette[symbol]);
    }
  }
  return true;
}

}  // namespace Assets

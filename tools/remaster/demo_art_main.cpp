// zem_demo_art: the demo's remastered pictures as PNG files, which the DXT
// writer then compresses.
//
//   zem_demo_art room <classic source> <room> <width> <height> <top RRGGBB> <bottom RRGGBB> <tile> <out prefix>
//     the classic room's picture scaled smoothly to width x height, tinted from
//     the top colour to the bottom one and cut into tile x tile pieces written
//     as <out prefix>_<column>_<row>.png (sides padded to multiples of 4)
//   zem_demo_art scale <picture.art|picture.png> <width> <height> <out.png>
//     a small picture (docs/formats/art-picture.md) scaled smoothly
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/assets/art_picture.h"
#include "tools/assets/png_file.h"
#include "tools/classic/classic_source.h"
#include "tools/remaster/builder_files.h"
#include "tools/remaster/classic_art.h"

namespace {

// Yields the exit code 1, so a caller can report and leave in one statement; a wrong command line
// ends with 2 instead.
int Fail(const std::string& message) {
  std::fprintf(stderr, "zem_demo_art: %s\n", message.c_str());
  return 1;
}

// Encodes the whole picture in memory first, so a picture that fails to encode never touches the
// file at `path`.
bool WritePng(const std::string& path, const Assets::AssetImage& image, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!Assets::EncodePng(image, bytes, *error)) return false;
  // The comma expression stores the message and then yields false as the result.
  if (!WriteBuiltFile(path, bytes)) return *error = "cannot write " + path, false;
  return true;
}

// Sets `*value` only on success. Base 16 reads the colours: "FF8000" gives 0xFF8000.
bool ParseNumber(const std::string& text, int base, uint32_t* value) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, base);
  // Empty text needs its own test, because strtoul returns 0 for it and leaves `end` on the
  // terminator, just as after a good number. The range test matters where unsigned long has 64
  // bits.
  if (text.empty() || *end != 0 || v > 0xFFFFFFFFul) return false;
  *value = static_cast<uint32_t>(v);
  return true;
}

// Expects the eight arguments after the word "room", a count main has checked.
int Room(const std::vector<std::string>& a) {
  uint32_t room, width, height, top, bottom, tile;
  // A zero tile must be refused here, since the loops below step by it and would never end.
  if (!ParseNumber(a[1], 10, &room) || !ParseNumber(a[2], 10, &width) || !ParseNumber(a[3], 10, &height) ||
      !ParseNumber(a[4], 16, &top) || !ParseNumber(a[5], 16, &bottom) || !ParseNumber(a[6], 10, &tile) || width == 0 ||
      height == 0 || tile == 0 || width > 16384 || height > 16384) {
    return Fail("room: bad number");
  }
  std::string text, error;
  if (!ReadWholeFile(a[0], &text)) return Fail("cannot read " + a[0]);
  classic_builder::ClassicSource source;
  const std::filesystem::path folder = std::filesystem::path(a[0]).parent_path();
  if (!classic_builder::ParseClassicSource(text, folder.string(), &source, &error)) return Fail(a[0] + ": " + error);
  Assets::AssetImage classic;
  if (!classic_art::RenderClassicRoom(source, static_cast<int>(room), &classic, &error)) return Fail(error);
  Assets::AssetImage art = classic_art::ScaleSmoothly(classic, width, height);
  // Tinted before cutting, so one gradient runs down the whole picture instead of starting again
  // in each row of tiles.
  classic_art::TintVertically(&art, top, bottom);
  // The last column and row take what is left: width 1822 with tile 1024 gives pieces 1024 and 798
  // wide. If a write fails, the pieces already written stay on disk.
  for (uint32_t y = 0, row = 0; y < height; y += tile, ++row) {
    for (uint32_t x = 0, column = 0; x < width; x += tile, ++column) {
      const Assets::AssetImage piece =
          classic_art::CutTile(art, x, y, std::min(tile, width - x), std::min(tile, height - y));
      const std::string path = a[7] + "_" + std::to_string(column) + "_" + std::to_string(row) + ".png";
      if (!WritePng(path, piece, &error)) return Fail(error);
    }
  }
  return 0;
}

int Scale(const std::vector<std::string>& a) {
  uint32_t width, height;
  if (!ParseNumber(a[1], 10, &width) || !ParseNumber(a[2], 10, &height) || width == 0 || height == 0 ||
      width > 16384 || height > 16384) {
    return Fail("scale: bad size");
  }
  std::string text, error;
  if (!ReadWholeFile(a[0], &text)) return Fail("cannot read " + a[0]);
  Assets::AssetImage picture;
  // The size test keeps the subtraction from wrapping on short names. The match is case-sensitive,
  // so "door.ART" is read as a PNG.
  const bool art = a[0].size() > 4 && a[0].compare(a[0].size() - 4, 4, ".art") == 0;
  const bool ok = art ? Assets::ParseArtPicture(text, picture, error)
                      : Assets::DecodePng(std::vector<uint8_t>(text.begin(), text.end()), picture, error);
  if (!ok) return Fail(a[0] + ": " + error);
  if (!WritePng(a[3], classic_art::ScaleSmoothly(picture, width, height), &error)) return Fail(error);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The count includes the command word, which is dropped before the call, so `a[0]` is the input
  // file in both commands.
  if (args.size() == 9 && args[0] == "room") return Room({args.begin() + 1, args.end()});
  if (args.size() == 5 && args[0] == "scale") return Scale({args.begin() + 1, args.end()});
  std::fprintf(stderr,
               "usage: zem_demo_art room <classic source> <room> <width> <height> <top RRGGBB> <bottom RRGGBB> <tile> "
               "<out prefix>\n"
               "       zem_demo_art scale <picture.art|picture.png> <width> <height> <out.png>\n");
  return 2;
}

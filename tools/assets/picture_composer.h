#pragma once
// The picture composer: a picture drawn at its real size from a readable
// source of shapes, placed pictures and lettering in a sprite font, so that
// menus and rooms stay sharp at 1920 x 1080 (docs/formats/composed-picture.md).
// One command a line; '#' outside quotes starts a comment:
//   canvas <width> <height> [<colour>]                      first command
//   font <name> <font source>                               a sprite font source and its sheet
//   rect <x> <y> <w> <h> <colour>
//   rounded <x> <y> <w> <h> <radius> <colour>
//   frame <x> <y> <w> <h> <thickness> <colour>               an outline inside the rectangle
//   gradient <x> <y> <w> <h> <from> <to> [down|across]
//   ellipse <cx> <cy> <rx> <ry> <colour>
//   ring <cx> <cy> <rx> <ry> <thickness> <colour>
//   radial <cx> <cy> <rx> <ry> <centre colour> <edge colour>
//   polygon <colour> <x> <y> <x> <y> <x> <y> ...
//   line <x1> <y1> <x2> <y2> <thickness> <colour>
//   text <font> <size> <x> <y> <left|centre|right> <colour> "<text>"
//   textbox <font> <size> <x> <y> <width> <left|centre|right> <colour> "<text>"
//   place <picture> <x> <y> [size <w> <h>] [angle <degrees>] [sharp|smooth]
//   glow <radius> <colour>                                   a halo behind what is drawn so far
//   shadow <dx> <dy> <radius> <colour>                       a soft shadow behind it
//   tint <colour>                                            mixes a colour into what is drawn
// Colours are RRGGBB or RRGGBBAA in hexadecimal. A placed picture is another
// composed source (any other name), an art picture (.art) or a PNG (.png).
// Paths are relative to the file that names them.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/assets/asset_image.h"

namespace Assets {

// Reads a whole file; false when it cannot.
using ComposerFileReader = std::function<bool(const std::string& path, std::string* bytes)>;

// Where the source's own commands drew, in canvas pixels (pictures it places
// keep theirs): what a check for words that run into each other or into a
// rule reads.
struct ComposedBox {
  double x = 0, y = 0, width = 0, height = 0;
  std::string text;  // a lettered line's characters; empty for a rect
};
struct ComposedLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, thickness = 0;
};

struct ComposedPicture {
  AssetImage image;
  std::vector<std::string> inputs;  // every file read, the source first: a build's dependencies
  std::vector<ComposedBox> lettering;  // one box per line of text and textbox, a line step high
  std::vector<ComposedBox> rects;      // the rect and rounded commands
  std::vector<ComposedLine> lines;     // the line commands
  std::vector<ComposedBox> placed;     // the place commands' boxes (unturned), text = the picture's name
};

// Composes the picture of the source at `path`. False with a message naming
// the file and line when a source is wrong or a file cannot be read.
bool ComposePicture(const std::string& path, const ComposerFileReader& read, ComposedPicture* out,
                    std::string* error);

// The same, reading from the file system.
bool ComposePictureFile(const std::string& path, ComposedPicture* out, std::string* error);

}  // namespace Assets

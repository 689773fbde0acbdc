// The picture composer on sources held in memory: shapes land on the pixels
// they name, lettering is the font's glyphs grown by whole factors and placed
// by its alignment, placed pictures grow, shrink and turn the way the menus'
// turned buttons do, halos lie behind, and every wrong source is refused with
// its file and line.
#include "tools/assets/picture_composer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Assets {
namespace {

// A two-glyph font: 'A' a 2 x 3 block with a hole, ' ' empty; line height 3,
// advance 3, so a glyph and its gap are 3 pixels at size 1.
const char* kFontSource =
    "sheet font.art\n"
    "line-height 3\n"
    "glyph 32 0 0 2 3 2 3\n"
    "glyph 'A' 2 0 4 3 2 3\n";
const char* kFontSheet =
    "colour . ffffff00\n"
    "colour # ffffffff\n"
    "picture\n"
    "..##\n"
    "...#\n"
    "..##\n";

class Files {
 public:
  Files() {
    files_["fonts/f.font.txt"] = kFontSource;
    files_["fonts/font.art"] = kFontSheet;
  }
  void Add(const std::string& name, const std::string& text) { files_[name] = text; }
  ComposerFileReader Reader() {
    return [this](const std::string& path, std::string* bytes) {
      const auto found = files_.find(path);
      if (found == files_.end()) return false;
      *bytes = found->second;
      return true;
    };
  }
  // The picture of "main.picture.txt" with the given source.
  bool Compose(const std::string& source, ComposedPicture* out, std::string* error) {
    Add("main.picture.txt", source);
    return ComposePicture("main.picture.txt", Reader(), out, error);
  }

 private:
  std::map<std::string, std::string> files_;
};

uint32_t Pixel(const AssetImage& image, uint32_t x, uint32_t y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The rows of an image as characters: '#' for the colour, '.' for anything else.
std::vector<std::string> Rows(const AssetImage& image, uint32_t colour) {
  std::vector<std::string> rows;
  for (uint32_t y = 0; y < image.height; ++y) {
    std::string row;
    for (uint32_t x = 0; x < image.width; ++x) row += Pixel(image, x, y) == colour ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(PictureComposer, ShapesCoverThePixelsTheyName) {
  Files files;
  ComposedPicture picture;
  std::string error;
  ASSERT_TRUE(files.Compose("canvas 8 6 000000   # black\n"
                            "rect 1 1 3 2 ff0000\n"
                            "frame 4 0 4 4 1 00ff00ff\n"
                            "polygon 0000ff 0 4 8 4 8 6 0 6\n",
                            &picture, &error))
      << error;
  ASSERT_EQ(picture.image.width, 8u);
  ASSERT_EQ(picture.image.height, 6u);
  EXPECT_EQ(Rows(picture.image, 0xFF0000FF), (std::vector<std::string>{"........", ".###....", ".###....", "........",
                                                                       "........", "........"}));
  EXPECT_EQ(Rows(picture.image, 0x00FF00FF), (std::vector<std::string>{"....####", "....#..#", "....#..#", "....####",
                                                                       "........", "........"}));
  EXPECT_EQ(Rows(picture.image, 0x0000FFFF), (std::vector<std::string>{"........", "........", "........", "........",
                                                                       "########", "########"}));
  EXPECT_EQ(Pixel(picture.image, 5, 1), 0x000000FFu) << "the frame's inside stays";
  EXPECT_EQ(picture.inputs, (std::vector<std::string>{"main.picture.txt"}));
}

// Smoothed edges: a pixel half inside a shape gets half its colour.
TEST(PictureComposer, EdgesAreCoveredByTheirShare) {
  Files files;
  ComposedPicture picture;
  std::string error;
  ASSERT_TRUE(files.Compose("canvas 4 1\nrect 0.5 0 2 1 ffffffff\n", &picture, &error)) << error;
  EXPECT_EQ(Pixel(picture.image, 0, 0), 0xFFFFFF80u);  // half of the samples: alpha 128
  EXPECT_EQ(Pixel(picture.image, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(picture.image, 2, 0), 0xFFFFFF80u);
  EXPECT_EQ(Pixel(picture.image, 3, 0), 0x00000000u);

  // An ellipse covers its centre fully, its bounding box's corner not at all.
  ASSERT_TRUE(files.Compose("canvas 20 20\nellipse 10 10 7.5 6 ffffff\n", &picture, &error)) << error;
  EXPECT_EQ(Pixel(picture.image, 10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(picture.image, 2, 4), 0u);
  const uint32_t edge = Pixel(picture.image, 17, 10) & 0xFF;  // the right end crosses this pixel
  EXPECT_GT(edge, 0u);
  EXPECT_LT(edge, 255u);
}

TEST(PictureComposer, GradientsRunBetweenTheirColours) {
  Files files;
  ComposedPicture picture;
  std::string error;
  ASSERT_TRUE(files.Compose("canvas 4 4\n"
                            "gradient 0 0 4 2 000000 ffffff across\n"
                            "gradient 0 2 4 2 ff000000 ff0000ff\n",
                            &picture, &error))
      << error;
  // Across: pixel centres at 1/8, 3/8, 5/8, 7/8 of the way.
  EXPECT_EQ(Pixel(picture.image, 0, 0), 0x202020FFu);
  EXPECT_EQ(Pixel(picture.image, 3, 0), 0xDFDFDFFFu);
  // Down, into transparency: the hue stays red.
  EXPECT_EQ(Pixel(picture.image, 0, 2), 0xFF000040u);
  EXPECT_EQ(Pixel(picture.image, 0, 3), 0xFF0000BFu);
}

// The font's glyph grown by the size, the pen moved by the advance, the line
// placed by its alignment about x; '\n' starts a line one line height lower.
TEST(PictureComposer, LetteringIsTheFontsGlyphsGrownAndAligned) {
  const struct {
    const char* name;
    const char* command;
    std::vector<std::string> rows;
  } cases[] = {
      {"left, size 1", "text f 1 1 0 left ffffff \"AA\"", {".##.##..", "..#..#..", ".##.##..", "........"}},
      {"right end at 8", "text f 1 8 0 right ffffff \"A\"", {".....##.", "......#.", ".....##.", "........"}},
      {"centre at 5", "text f 1 5 0 centre ffffff \"A \"", {"..##....", "...#....", "..##....", "........"}},
      {"size 2 grows each pixel", "text f 2 0 0 left ffffff \"A\"",
       {"####....", "####....", "..##....", "..##....", "####...."}},
      {"a line break", "text f 1 0 0 left ffffff \"A\\n A\"", {"##......", ".#......", "##......", "...##..."}},
      // Centred about a fractional x: the left edge x - width / 2, then rounded.
      {"centre at 4.5, 3 wide", "text f 1 4.5 0 centre ffffff \"A\"", {"...##...", "....#...", "...##...", "........"}},
      {"centre at 4.5, 6 wide", "text f 1 4.5 0 centre ffffff \"AA\"", {"..##.##.", "...#..#.", "..##.##.", "........"}},
      {"a box the words fill exactly", "textbox f 1 0 0 9 left ffffff \"A A\"",
       {"##....##", ".#.....#", "##....##", "........"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Files files;
    ComposedPicture picture;
    std::string error;
    ASSERT_TRUE(files.Compose(std::string("canvas 8 5\nfont f fonts/f.font.txt\n") + c.command + "\n", &picture,
                              &error))
        << error;
    const std::vector<std::string> rows = Rows(picture.image, 0xFFFFFFFF);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(c.rows.size())), c.rows);
    EXPECT_EQ(picture.inputs, (std::vector<std::string>{"main.picture.txt", "fonts/f.font.txt", "fonts/font.art"}));
  }
}

// A text box breaks before the word that would pass its width.
TEST(PictureComposer, ATextBoxBreaksBetweenWords) {
  Files files;
  ComposedPicture picture;
  std::string error;
  // "AA" is 6 wide and "AA A" 12: the box of 10 takes "AA"; "A AA" is 12 again: three lines.
  ASSERT_TRUE(files.Compose("canvas 12 12\nfont f fonts/f.font.txt\n"
                            "textbox f 1 0 0 10 left ffffff \"AA A  AA\"\n",
                            &picture, &error))
      << error;
  const std::vector<std::string> rows = Rows(picture.image, 0xFFFFFFFF);
  EXPECT_EQ(rows[0], "##.##.......");
  EXPECT_EQ(rows[3], "##..........");
  EXPECT_EQ(rows[6], "##.##.......");
  EXPECT_EQ(rows[9], "............");
}

// What the source itself lettered and ruled is reported where it was drawn:
// one box per line, as wide as its glyphs' advances and a line step high,
// placed by its alignment; a placed picture's own words are not the page's.
TEST(PictureComposer, ReportsWhereItsOwnLinesOfWordsAndRulesLie) {
  Files files;
  files.Add("inner.picture.txt", "canvas 6 3\nfont f fonts/f.font.txt\ntext f 1 0 0 left ffffff \"A\"\n");
  ComposedPicture picture;
  std::string error;
  ASSERT_TRUE(files.Compose("canvas 20 20\nfont f fonts/f.font.txt\n"
                            "textbox f 1 20 1 10 right ffffff \"AA A  AA\"\n"
                            "rect 0 12 20 2 ffffffff\n"
                            "line 0 0 5 5 1 ffffff\n"
                            "place inner.picture.txt 0 15\n",
                            &picture, &error))
      << error;
  ASSERT_EQ(picture.lettering.size(), 3u);
  const struct {
    double x, y, width;
    const char* text;
  } lines[] = {{14, 1, 6, "AA"}, {17, 4, 3, "A"}, {14, 7, 6, "AA"}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(picture.lettering[i].x, lines[i].x) << i;
    EXPECT_EQ(picture.lettering[i].y, lines[i].y) << i;
    EXPECT_EQ(picture.lettering[i].width, lines[i].width) << i;
    EXPECT_EQ(picture.lettering[i].height, 3) << i;
    EXPECT_EQ(picture.lettering[i].text, lines[i].text) << i;
  }
  ASSERT_EQ(picture.rects.size(), 1u);
  EXPECT_EQ(picture.rects[0].y, 12);
  EXPECT_EQ(picture.rects[0].height, 2);
  ASSERT_EQ(picture.lines.size(), 1u);
  EXPECT_EQ(picture.lines[0].x2, 5);
  ASSERT_EQ(picture.placed.size(), 1u);
  EXPECT_EQ(picture.placed[0].y, 15);
  EXPECT_EQ(picture.placed[0].width, 6);
  EXPECT_EQ(picture.placed[0].text, "inner.picture.txt");
}

// Placed pictures: composed sources, art pictures, grown sharp, and turned
// counter-clockwise as seen, so that their right edge goes up.
TEST(PictureComposer, PlacedPicturesGrowAndTurnCounterClockwise) {
  Files files;
  files.Add("parts/mark.art", "colour . 000000ff\ncolour r ff0000ff\npicture\n.r\n.r\n");
  files.Add("parts/sign.picture.txt", "canvas 2 2 000000\nplace mark.art 0 0\n");
  ComposedPicture picture;
  std::string error;
  ASSERT_TRUE(files.Compose("canvas 12 4 00000000\n"
                            "place parts/sign.picture.txt 0 0 size 4 4\n"
                            "place parts/mark.art 8 0 size 4 4 angle 90\n",
                            &picture, &error))
      << error;
  EXPECT_EQ(Rows(picture.image, 0xFF0000FF), (std::vector<std::string>{"..##....####", "..##....####",
                                                                        "..##........", "..##........"}));
  EXPECT_EQ(picture.inputs,
            (std::vector<std::string>{"main.picture.txt", "parts/sign.picture.txt", "parts/mark.art"}));
}

// A halo lies behind what casts it: the caster keeps its colour, the halo
// fades with distance; a tint changes colour but not coverage.
TEST(PictureComposer, GlowsLieBehindAndTintsKeepCoverage) {
  Files files;
  ComposedPicture picture;
  std::string error;
  ASSERT_TRUE(files.Compose("canvas 30 9\nrect 10 3 3 3 0000ff\nglow 6 ffff00\n", &picture, &error)) << error;
  EXPECT_EQ(Pixel(picture.image, 11, 4), 0x0000FFFFu);
  const uint32_t near = Pixel(picture.image, 14, 4), far = Pixel(picture.image, 17, 4);
  EXPECT_EQ(near >> 8, 0xFFFF00u);
  EXPECT_GT(near & 0xFF, far & 0xFF);
  EXPECT_GT(far & 0xFF, 0u);
  EXPECT_EQ(Pixel(picture.image, 29, 4), 0u);

  ASSERT_TRUE(files.Compose("canvas 2 1\nrect 0 0 1 1 000000\nrect 1 0 1 1 00000080\ntint ffffff80\n", &picture,
                            &error))
      << error;
  EXPECT_EQ(Pixel(picture.image, 0, 0), 0x808080FFu);
  EXPECT_EQ(Pixel(picture.image, 1, 0), 0x80808080u);
}

TEST(PictureComposer, AWrongSourceIsRefusedWithItsFileAndLine) {
  const struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"rect 0 0 1 1 ffffff\n", "main.picture.txt:1: the first command must be canvas"},
      {"", "main.picture.txt: no canvas"},
      {"canvas 2 2\ncanvas 2 2\n", "main.picture.txt:2: a second canvas"},
      {"canvas 0 2\n", "main.picture.txt:1: a canvas is 1 to 8192 whole pixels a side"},
      {"canvas 9000 2\n", "main.picture.txt:1: a canvas is 1 to 8192 whole pixels a side"},
      {"canvas 2 2\n\n# note\nsquare 0 0 1 ffffff\n", "main.picture.txt:4: unknown command square"},
      {"canvas 2 2\nrect 0 0 1 1 fffff\n", "main.picture.txt:2: bad colour fffff"},
      {"canvas 2 2\nrect 0 0 1 ffffff\n", "main.picture.txt:2: rect <x> <y> <w> <h> <colour>"},
      {"canvas 2 2\ntext f 1 0 0 left ffffff \"A\"\n", "main.picture.txt:2: no font named f"},
      {"canvas 2 2\nfont f fonts/f.font.txt\ntext f 1 0 0 left ffffff \"AB\"\n",
       "main.picture.txt:3: the font has no glyph for 'B'"},
      {"canvas 2 2\nfont f fonts/f.font.txt\ntext f 1 0 0 left ffffff \"A\xC3\xA9\"\n",
       "main.picture.txt:3: the font has no glyph for code 233"},
      {"canvas 2 2\nfont f fonts/f.font.txt\ntext f 1 0 0 left ffffff \"A\xC3\"\n",
       "main.picture.txt:3: the text is not UTF-8"},
      {"canvas 2 2\nfont f fonts/f.font.txt\ntext f 0 0 0 left ffffff \"A\"\n",
       "main.picture.txt:3: a text size is a whole factor of 1 to 64"},
      {"canvas 2 2\nfont f fonts/f.font.txt\ntext f 1 0 0 middle ffffff \"A\"\n",
       "main.picture.txt:3: text <font> <size> <x> <y> <left|centre|right> <colour> \"<text>\""},
      {"canvas 2 2\nfont f fonts/f.font.txt\ntext f 1 0 0 left ffffff \"A\n",
       "main.picture.txt:3: a quoted text has no closing quote"},
      {"canvas 2 2\nfont f fonts/missing.font.txt\n", "main.picture.txt:2: cannot read fonts/missing.font.txt"},
      {"canvas 2 2\nplace gone.png 0 0\n", "main.picture.txt:2: cannot read gone.png"},
      {"canvas 2 2\nplace main.picture.txt 0 0\n", "main.picture.txt:2: main.picture.txt places itself"},
      {"canvas 2 2\nplace loop.picture.txt 0 0\n",
       "main.picture.txt:2: loop.picture.txt:2: main.picture.txt places itself"},
      {"canvas 2 2\nplace bad.art 0 0\n", "main.picture.txt:2: bad.art: "},
      {"canvas 2 2\nplace loop.picture.txt 0 0 turned 5\n",
       "main.picture.txt:2: place <picture> <x> <y> [size <w> <h>] [angle <degrees>] [sharp|smooth]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    Files files;
    files.Add("loop.picture.txt", "canvas 1 1\nplace main.picture.txt 0 0\n");
    files.Add("bad.art", "colour . 00000000\npicture\n.x\n");
    ComposedPicture picture;
    std::string error;
    EXPECT_FALSE(files.Compose(c.source, &picture, &error));
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace Assets

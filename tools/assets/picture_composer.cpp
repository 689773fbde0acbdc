// The picture composer: reads a source line by line and draws each command on
// a canvas (tools/assets/compose_canvas.*). Sections: words and numbers of a
// line; fonts and lettering; the composer with its commands; the entry points.
#include "tools/assets/picture_composer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>

#include "runtime/utf8.h"
#include "tools/assets/art_picture.h"
#include "tools/assets/compose_canvas.h"
#include "tools/assets/png_file.h"
#include "tools/assets/sprite_font_writer.h"

namespace Assets {

namespace {

// Turns the text of a picture source into pixels by running its lines in order on one canvas per
// source. ComposePicture hands the path to Composer::Compose, which splits each line into words
// and passes them to Run; a text command goes on through line breaking and drawing, a place
// command loads another picture and comes back into Compose when that picture is itself a source.
// One Composer serves one call and owns the fonts and pictures it loads, so the raw pointers
// passed around last as long as it does. Failures travel up as false with a message, and each
// source on the way puts its path and line number in front.
constexpr uint32_t kLargestSide = 8192;
// Counts the sources open at once, the outermost included, so a 17th inside the other 16 is
// refused. Art and PNG files are decoded without being opened as sources and do not count.
constexpr int kDeepestNesting = 16;
constexpr uint32_t kLargestTextSize = 64;

// --- Words and numbers of a line ---

struct Word {
  std::string text;
  // Lets a command tell "rect" in quotes from the bare word: Run refuses a quoted command name,
  // and RunText insists that the text itself is quoted.
  bool quoted = false;
};

// Splits a line into words; a quoted word keeps its blanks and knows \" \\ \n.
// A '#' outside quotes ends the line.
bool SplitLine(const std::string& line, std::vector<Word>* words, std::string* error) {
  words->clear();
  size_t at = 0;
  while (at < line.size()) {
    const char c = line[at];
    // '\r' counts as a blank, so files with CRLF line ends give the same words as files with LF.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++at;
      continue;
    }
    // Tested only where a word would begin, so a '#' in the middle of an unquoted word stays part
    // of that word.
    if (c == '#') break;
    Word word;
    if (c == '"') {
      word.quoted = true;
      ++at;
      bool closed = false;
      while (at < line.size()) {
        const char d = line[at++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          word.text += d;
          continue;
        }
        // A backslash as the last character leaves the loop with closed still false and is
        // reported as a missing closing quote.
        if (at >= line.size()) break;
        const char e = line[at++];
        if (e == 'n') word.text += '\n';
        else if (e == '"' || e == '\\') word.text += e;
        else return *error = std::string("unknown escape \\") + e, false;
      }
      // The comma form used throughout: the message is assigned first, then false is what the
      // function returns.
      if (!closed) return *error = "a quoted text has no closing quote", false;
    } else {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '\r') word.text += line[at++];
    }
    // An empty pair of quotes still gives a word, so a command's word count stays right when its
    // text is empty.
    words->push_back(word);
  }
  return true;
}

bool ParseDouble(const std::string& text, double* value) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole word must be a number ("12px" stops strtod at 'p' and fails). NaN and infinity pass
  // strtod, so they are refused here, and the limit of a million keeps later roundings and casts
  // to integers in range. On failure *value is left as it was.
  if (*end != 0 || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
  *value = v;
  return true;
}

// The digit check comes before strtoul because strtoul alone would also take a sign, leading
// blanks or "0x". Six digits get an opaque alpha appended: "ff0000" becomes 0xFF0000FF, while
// "ff000080" is used as written.
bool ParseColour(const std::string& text, PaintColour* colour) {
  if ((text.size() != 6 && text.size() != 8) || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return false;
  uint32_t value = static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16));
  if (text.size() == 6) value = (value << 8) | 0xFF;
  *colour = PaintColour::FromRgba(value);
  return true;
}

// UTF-8 to code points; false on a broken sequence.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>* codes) {
  codes->clear();
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    // The lead byte tells how many continuation bytes follow, and its remaining bits start the
    // code. C3 A9 gives 3 with one byte to come, then 3 << 6 | 0x29 = 233.
    int extra = 0;
    uint32_t code = 0;
    if (b < 0x80) code = b;
    else if ((b & 0xE0) == 0xC0) code = b & 0x1F, extra = 1;
    else if ((b & 0xF0) == 0xE0) code = b & 0x0F, extra = 2;
    else if ((b & 0xF8) == 0xF0) code = b & 0x07, extra = 3;
    else return false;
    // Keeps the loop below from reading past the end when the text stops inside a sequence.
    if (extra > 0 && i + extra >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<uint8_t>(text[i + k]);
      if (!qon::IsUtf8Continuation(c)) return false;
      code = (code << 6) | (c & 0x3F);
    }
    codes->push_back(code);
    i += extra + 1;
  }
  return true;
}

// A code point back to UTF-8, for the lettering boxes' texts.
void AppendUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
    return;
  }
  // The number of continuation bytes, which also picks the lead byte's marker. For 233 it is 1:
  // the lead is 0xC0 | 3 = C3, then 0x80 | 0x29 = A9.
  const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
  const uint8_t lead[4] = {0, 0xC0, 0xE0, 0xF0};
  out->push_back(static_cast<char>(lead[extra] | (code >> (6 * extra))));
  for (int k = extra - 1; k >= 0; --k) out->push_back(static_cast<char>(0x80 | ((code >> (6 * k)) & 0x3F)));
}

std::string Folder(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

// Resolves a name against the folder of the file that mentions it. The normal form matters: the
// caches, the inputs list and the check for a picture placing itself all compare paths as plain
// strings, so "parts/../a" and "a" must come out alike. An absolute name replaces the folder.
std::string Beside(const std::string& from, const std::string& name) {
  const std::filesystem::path folder = Folder(from);
  return (folder.empty() ? std::filesystem::path(name) : folder / name).lexically_normal().string();
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::char_traits<char>::length(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// --- Fonts and lettering ---

struct LetteringFont {
  FontSpec spec;
  AssetImage sheet;
  // Index into spec.glyphs for each code point; several codes may share one glyph.
  std::map<uint32_t, size_t> glyphOfCode;

  // Null when the font lacks the character. The pointer leads into spec.glyphs, so that vector
  // must not change once lettering has begun.
  const FontGlyphSpec* Glyph(uint32_t code) const {
    const auto found = glyphOfCode.find(code);
    return found == glyphOfCode.end() ? nullptr : &spec.glyphs[found->second];
  }
  // Rounded to whole pixels here, so the distance between lines, the height of a drawn glyph and
  // the height of a reported box are the same number.
  int32_t LineStep(uint32_t size) const { return static_cast<int32_t>(std::lround(spec.lineHeight * size)); }
};

std::string Printable(uint32_t code) {
  if (code >= 32 && code < 127) return std::string("'") + static_cast<char>(code) + "'";
  return "code " + std::to_string(code);
}

// A line's width in canvas pixels; false when a character has no glyph.
bool MeasureLine(const LetteringFont& font, const std::vector<uint32_t>& line, uint32_t size, int64_t* width,
                 std::string* error) {
  *width = 0;
  for (const uint32_t code : line) {
    const FontGlyphSpec* glyph = font.Glyph(code);
    if (glyph == nullptr) return *error = "the font has no glyph for " + Printable(code), false;
    *width += static_cast<int64_t>(glyph->advance) * size;
  }
  // The width is the sum of the advances, so it includes the gap after the last glyph: with an
  // advance of 3, "AA" at size 2 measures 12.
  return true;
}

enum class Align { kLeft, kCentre, kRight };

bool ParseAlign(const std::string& text, Align* align) {
  if (text == "left") *align = Align::kLeft;
  else if (text == "centre" || text == "center") *align = Align::kCentre;
  else if (text == "right") *align = Align::kRight;
  else return false;
  return true;
}

// Draws lines one under the other, each placed by the alignment about x, as
// the game's sprite fonts draw them: every glyph's sheet rectangle stretched
// over its width and the line's height, the pen moved by its advance.
bool DrawLines(ComposeCanvas& canvas, const LetteringFont& font, uint32_t size, double x, double y, Align align,
               PaintColour colour, const std::vector<std::vector<uint32_t>>& lines,
               std::vector<ComposedBox>* boxes, std::string* error) {
  int64_t top = std::lround(y);
  for (const std::vector<uint32_t>& line : lines) {
    int64_t width = 0;
    // Measured before anything of this line is drawn, both for the alignment and to make sure that
    // each character has a glyph.
    if (!MeasureLine(font, line, size, &width, error)) return false;
    double left = x;
    if (align == Align::kCentre) left = x - width / 2.0;
    if (align == Align::kRight) left = x - static_cast<double>(width);
    int64_t pen = std::lround(left);
    // Empty lines, such as those between two line breaks, get no box but still move the next line
    // down.
    if (boxes != nullptr && !line.empty()) {
      ComposedBox box;
      box.x = static_cast<double>(pen);
      box.y = static_cast<double>(top);
      box.width = static_cast<double>(width);
      box.height = font.LineStep(size);
      for (const uint32_t code : line) AppendUtf8(code, &box.text);
      boxes->push_back(box);
    }
    for (const uint32_t code : line) {
      // Never null here, because MeasureLine has already looked up the same codes and failed on a
      // missing one.
      const FontGlyphSpec& glyph = *font.Glyph(code);
      // A blank or a glyph with an empty sheet rectangle draws nothing, but the pen still moves on
      // below.
      if (code != ' ' && glyph.width > 0 && glyph.x1 > glyph.x0 && glyph.y1 > glyph.y0) {
        // Size is a whole factor on the font's own pixels: a glyph 2 wide in a font of line height
        // 3 covers 4 x 6 pixels at size 2.
        canvas.Blit(font.sheet, glyph.x0, glyph.y0, glyph.x1 - glyph.x0, glyph.y1 - glyph.y0,
                    static_cast<int32_t>(pen), static_cast<int32_t>(top), static_cast<uint32_t>(glyph.width) * size,
                    static_cast<uint32_t>(std::max(0, font.LineStep(size))), colour);
      }
      pen += static_cast<int64_t>(glyph.advance) * size;
    }
    top += font.LineStep(size);
  }
  return true;
}

// The text's lines: broken at '\n' and, with a width above 0, before the word
// that would pass it (a word longer than the width stands alone).
bool BreakLines(const LetteringFont& font, uint32_t size, const std::vector<uint32_t>& codes, double width,
                std::vector<std::vector<uint32_t>>* lines, std::string* error) {
  // Starts with one empty line so that lines->back() is valid from the first word on; an empty
  // text therefore gives a single empty line.
  lines->assign(1, {});
  std::vector<uint32_t> word;
  // Moves the collected word onto the last line, or onto a new one when it would not fit. It fails
  // only when a character in the measured line has no glyph.
  const auto flushWord = [&]() -> bool {
    if (word.empty()) return true;
    std::vector<uint32_t>& line = lines->back();
    if (width > 0 && !line.empty()) {
      // The joined line is tried on a copy, so the current line stays untouched if the word has to
      // go to the next one. The blank added here is measured as well, so the font needs a glyph
      // for it.
      std::vector<uint32_t> joined = line;
      joined.push_back(' ');
      joined.insert(joined.end(), word.begin(), word.end());
      int64_t measured = 0;
      if (!MeasureLine(font, joined, size, &measured, error)) return false;
      // A line that fills the width exactly stays whole: "A A" with advances of 3 measures 9 and
      // fits a box of 9, but breaks in a box of 8.
      if (measured > width) {
        lines->push_back(word);
        word.clear();
        return true;
      }
      line = joined;
    } else {
      // Reached without a width, or for the first word of a line. That word is not measured here,
      // which is how a word wider than the box gets a line of its own.
      line.insert(line.end(), word.begin(), word.end());
    }
    word.clear();
    return true;
  };
  for (const uint32_t code : codes) {
    if (code == '\n') {
      if (!flushWord()) return false;
      lines->push_back({});
    } else if (code == ' ' && width > 0) {
      // In a box a blank only ends the word, so runs of blanks shrink to the single one added when
      // words are joined, and blanks at the start or end of a line vanish.
      if (!flushWord()) return false;
    } else if (code == ' ') {
      // Without a width the blanks stay as written.
      if (!flushWord()) return false;
      lines->back().push_back(' ');
    } else {
      word.push_back(code);
    }
  }
  // The last word has no blank or line break after it, so it is still waiting here.
  return flushWord();
}

// --- The composer ---

class Composer {
 public:
  // The lists in *out are appended to while composing, so the caller must empty them first, as
  // ComposePicture does.
  Composer(const ComposerFileReader& read, ComposedPicture* out) : read_(read), inputs_(&out->inputs), out_(out) {}

  bool Compose(const std::string& path, ComposeCanvas* out, std::string* error);

 private:
  struct Command {
    std::vector<Word> words;
    size_t Count() const { return words.size(); }
    const std::string& operator[](size_t i) const { return words[i].text; }
  };
  struct FileState {
    std::string path;
    ComposeCanvas canvas;
    bool hasCanvas = false;
    // Font names belong to the source that declares them: a placed source does not see the names
    // of the one placing it. The fonts themselves are owned by fonts_ and shared.
    std::map<std::string, const LetteringFont*> fonts;
  };

  bool Read(const std::string& path, std::string* bytes, std::string* error);
  bool LoadPicture(const std::string& path, const ComposeCanvas** out, std::string* error);
  bool LoadFont(const std::string& path, const LetteringFont** out, std::string* error);
  bool Run(FileState& file, const Command& command, std::string* error);
  bool RunText(FileState& file, const Command& command, bool box, std::string* error);
  bool RunPlace(FileState& file, const Command& command, std::string* error);

  // The outermost source's own drawing goes into out_; placed pictures' not.
  bool IsOutermost() const { return open_.size() == 1; }

  // Held by reference, so the reader must outlive the Composer.
  const ComposerFileReader& read_;
  std::vector<std::string>* inputs_;
  ComposedPicture* out_;
  std::vector<std::string> open_;  // the sources being composed, outermost first
  // Loaded pictures and fonts by normalised path, so a file used repeatedly is read and drawn
  // once. An entry is added only after loading has succeeded.
  std::map<std::string, std::unique_ptr<ComposeCanvas>> pictures_;
  std::map<std::string, std::unique_ptr<LetteringFont>> fonts_;
};

bool Composer::Read(const std::string& path, std::string* bytes, std::string* error) {
  if (!read_(path, bytes)) return *error = "cannot read " + path, false;
  // Only files that were read are listed, each once, in the order of first use; that keeps the
  // outermost source at the front.
  if (std::find(inputs_->begin(), inputs_->end(), path) == inputs_->end()) inputs_->push_back(path);
  return true;
}

bool Composer::LoadPicture(const std::string& path, const ComposeCanvas** out, std::string* error) {
  const auto known = pictures_.find(path);
  if (known != pictures_.end()) return *out = known->second.get(), true;
  auto canvas = std::make_unique<ComposeCanvas>();
  // The ending alone decides, and upper and lower case differ. Any other name is taken for a
  // composed source and goes back through Compose, which makes the loading recursive.
  if (EndsWith(path, ".art") || EndsWith(path, ".png")) {
    std::string bytes;
    if (!Read(path, &bytes, error)) return false;
    AssetImage image;
    std::string why;
    const bool ok = EndsWith(path, ".art")
                        ? ParseArtPicture(bytes, image, why)
                        : DecodePng(std::vector<uint8_t>(bytes.begin(), bytes.end()), image, why);
    if (!ok) return *error = path + ": " + why, false;
    *canvas = ComposeCanvas::FromImage(image);
  } else if (!Compose(path, canvas.get(), error)) {
    return false;
  }
  *out = canvas.get();
  // Moving the unique_ptr into the map does not move the canvas, so the pointer already stored in
  // *out stays valid.
  pictures_[path] = std::move(canvas);
  return true;
}

bool Composer::LoadFont(const std::string& path, const LetteringFont** out, std::string* error) {
  const auto known = fonts_.find(path);
  if (known != fonts_.end()) return *out = known->second.get(), true;
  std::string bytes, why;
  if (!Read(path, &bytes, error)) return false;
  auto font = std::make_unique<LetteringFont>();
  if (!ParseFontSource(bytes, font->spec, why)) return *error = path + ": " + why, false;
  if (font->spec.lineHeight <= 0) return *error = path + ": the font has no line height", false;
  // The sheet is named relative to the font source, not to the picture that uses the font.
  const std::string sheetPath = Beside(path, font->spec.sheetFile);
  std::string sheetBytes;
  if (!Read(sheetPath, &sheetBytes, error)) return false;
  const bool ok = EndsWith(sheetPath, ".art")
                      ? ParseArtPicture(sheetBytes, font->sheet, why)
                      : DecodePng(std::vector<uint8_t>(sheetBytes.begin(), sheetBytes.end()), font->sheet, why);
  if (!ok) return *error = sheetPath + ": " + why, false;
  for (size_t g = 0; g < font->spec.glyphs.size(); ++g) {
    // When two glyphs claim the same code, the later one wins.
    for (const uint32_t code : font->spec.glyphs[g].codes) font->glyphOfCode[code] = g;
  }
  *out = font.get();
  fonts_[path] = std::move(font);
  return true;
}

bool Composer::Compose(const std::string& path, ComposeCanvas* out, std::string* error) {
  // Only sources still open are searched, so placing the same picture twice side by side is fine,
  // while a loop such as main, loop, main is caught at its second main.
  if (std::find(open_.begin(), open_.end(), path) != open_.end()) {
    return *error = path + " places itself", false;
  }
  if (static_cast<int>(open_.size()) >= kDeepestNesting) {
    return *error = path + ": pictures placed more than " + std::to_string(kDeepestNesting) + " deep", false;
  }
  std::string text;
  if (!Read(path, &text, error)) return false;
  // Pushed only after the checks and the read have passed. From here on there is no early return,
  // so the pop below is always reached and the nesting count stays right.
  open_.push_back(path);
  FileState file;
  file.path = path;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool ok = true;
  while (ok && std::getline(lines, line)) {
    ++number;
    Command command;
    std::string why;
    // Blank and comment lines give no words and are skipped here, which also means that Run can
    // rely on a first word. They still count in the line number.
    ok = SplitLine(line, &command.words, &why) && (command.words.empty() || Run(file, command, &why));
    // A message from a nested source already carries its own place, so they chain from the outside
    // in: "main.picture.txt:2: loop.picture.txt:2: ...".
    if (!ok) *error = path + ":" + std::to_string(number) + ": " + why;
  }
  if (ok && !file.hasCanvas) {
    *error = path + ": no canvas";
    ok = false;
  }
  open_.pop_back();
  // The caller's canvas is written only on success.
  if (ok) *out = std::move(file.canvas);
  return ok;
}

bool Composer::Run(FileState& file, const Command& c, std::string* error) {
  const std::string& verb = c[0];
  if (c.words[0].quoted) return *error = "a line must start with a command", false;
  if (verb == "canvas") {
    if (file.hasCanvas) return *error = "a second canvas", false;
    double w = 0, h = 0;
    PaintColour fill;
    if ((c.Count() != 3 && c.Count() != 4) || !ParseDouble(c[1], &w) || !ParseDouble(c[2], &h) ||
        (c.Count() == 4 && !ParseColour(c[3], &fill)))
      return *error = "canvas <width> <height> [<colour>]", false;
    // Checked while still doubles, so the casts below get whole numbers from 1 to 8192.
    if (w != std::floor(w) || h != std::floor(h) || w < 1 || h < 1 || w > kLargestSide || h > kLargestSide)
      return *error = "a canvas is 1 to " + std::to_string(kLargestSide) + " whole pixels a side", false;
    file.canvas = ComposeCanvas(static_cast<uint32_t>(w), static_cast<uint32_t>(h), fill);
    file.hasCanvas = true;
    return true;
  }
  if (!file.hasCanvas) return *error = "the first command must be canvas", false;
  ComposeCanvas& canvas = file.canvas;

  if (verb == "font") {
    if (c.Count() != 3) return *error = "font <name> <font source>", false;
    const LetteringFont* font = nullptr;
    if (!LoadFont(Beside(file.path, c[2]), &font, error)) return false;
    // Declaring a name again makes later text commands use the new font; lettering already drawn
    // is unaffected.
    file.fonts[c[1]] = font;
    return true;
  }
  if (verb == "text" || verb == "textbox") return RunText(file, c, verb == "textbox", error);
  if (verb == "place") return RunPlace(file, c, error);

  // The shapes: numbers, then colours where the command has them.
  struct Shape {
    const char* name;
    const char* usage;
    size_t numbers;      // leading numbers
    size_t colours;      // colours after them
    bool trailingWord;   // gradient's direction
  };
  // Each row gives the word counts that the loop below checks. A new row may have at most five
  // numbers and two colours, the sizes of the arrays n and colour.
  static const Shape kShapes[] = {
      {"rect", "rect <x> <y> <w> <h> <colour>", 4, 1, false},
      {"rounded", "rounded <x> <y> <w> <h> <radius> <colour>", 5, 1, false},
      {"frame", "frame <x> <y> <w> <h> <thickness> <colour>", 5, 1, false},
      {"gradient", "gradient <x> <y> <w> <h> <from> <to> [down|across]", 4, 2, true},
      {"ellipse", "ellipse <cx> <cy> <rx> <ry> <colour>", 4, 1, false},
      {"ring", "ring <cx> <cy> <rx> <ry> <thickness> <colour>", 5, 1, false},
      {"radial", "radial <cx> <cy> <rx> <ry> <centre colour> <edge colour>", 4, 2, false},
      {"line", "line <x1> <y1> <x2> <y2> <thickness> <colour>", 5, 1, false},
      {"glow", "glow <radius> <colour>", 1, 1, false},
      {"shadow", "shadow <dx> <dy> <radius> <colour>", 3, 1, false},
      {"tint", "tint <colour>", 0, 1, false},
  };
  for (const Shape& shape : kShapes) {
    if (verb != shape.name) continue;
    // The command word plus its arguments: rect needs 1 + 4 + 1 = 6 words; gradient needs 7, or 8
    // with its direction, which is then word number 7 counted from 0.
    const size_t fixed = 1 + shape.numbers + shape.colours;
    if (c.Count() != fixed && !(shape.trailingWord && c.Count() == fixed + 1)) return *error = shape.usage, false;
    double n[5] = {};
    PaintColour colour[2];
    for (size_t i = 0; i < shape.numbers; ++i) {
      if (!ParseDouble(c[1 + i], &n[i])) return *error = shape.usage, false;
    }
    for (size_t i = 0; i < shape.colours; ++i) {
      const std::string& word = c[1 + shape.numbers + i];
      if (!ParseColour(word, &colour[i])) return *error = "bad colour " + word, false;
    }
    bool across = false;
    if (c.Count() == fixed + 1) {
      if (c[fixed] != "down" && c[fixed] != "across") return *error = shape.usage, false;
      across = c[fixed] == "across";
    }
    // Recorded as written in the source, before any clipping to the canvas. Frames and the other
    // shapes are not reported.
    if (IsOutermost() && (verb == "rect" || verb == "rounded")) out_->rects.push_back({n[0], n[1], n[2], n[3], ""});
    if (IsOutermost() && verb == "line") out_->lines.push_back({n[0], n[1], n[2], n[3], n[4]});
    // Tint is the final else, so a new row in the table needs its own branch before it or it would
    // tint the canvas.
    if (verb == "rect") canvas.FillRect(n[0], n[1], n[2], n[3], colour[0]);
    else if (verb == "rounded") canvas.FillRounded(n[0], n[1], n[2], n[3], n[4], colour[0]);
    else if (verb == "frame") canvas.Frame(n[0], n[1], n[2], n[3], n[4], colour[0]);
    else if (verb == "gradient") canvas.Gradient(n[0], n[1], n[2], n[3], colour[0], colour[1], across);
    else if (verb == "ellipse") canvas.FillEllipse(n[0], n[1], n[2], n[3], colour[0]);
    else if (verb == "ring") canvas.Ring(n[0], n[1], n[2], n[3], n[4], colour[0]);
    else if (verb == "radial") canvas.Radial(n[0], n[1], n[2], n[3], colour[0], colour[1]);
    else if (verb == "line") canvas.Line({n[0], n[1]}, {n[2], n[3]}, n[4], colour[0]);
    else if (verb == "glow") canvas.Shadow(0, 0, n[0], colour[0]);
    else if (verb == "shadow") canvas.Shadow(n[0], n[1], n[2], colour[0]);
    else canvas.Tint(colour[0]);
    return true;
  }
  if (verb == "polygon") {
    const char* usage = "polygon <colour> <x> <y> <x> <y> <x> <y> ...";
    PaintColour colour;
    // Eight words are the command, the colour and three points, the fewest that enclose an area;
    // beyond that, coordinates must come in pairs.
    if (c.Count() < 8 || (c.Count() - 2) % 2 != 0 || !ParseColour(c[1], &colour)) return *error = usage, false;
    std::vector<PaintPoint> points;
    for (size_t i = 2; i < c.Count(); i += 2) {
      PaintPoint p;
      if (!ParseDouble(c[i], &p.x) || !ParseDouble(c[i + 1], &p.y)) return *error = usage, false;
      points.push_back(p);
    }
    canvas.FillPolygon(points, colour);
    return true;
  }
  return *error = "unknown command " + verb, false;
}

bool Composer::RunText(FileState& file, const Command& c, bool box, std::string* error) {
  const char* usage = box ? "textbox <font> <size> <x> <y> <width> <left|centre|right> <colour> \"<text>\""
                          : "text <font> <size> <x> <y> <left|centre|right> <colour> \"<text>\"";
  const size_t count = box ? 9 : 8;
  if (c.Count() != count || !c.words[count - 1].quoted) return *error = usage, false;
  const auto font = file.fonts.find(c[1]);
  if (font == file.fonts.end()) return *error = "no font named " + c[1], false;
  double size = 0, x = 0, y = 0, width = 0;
  Align align = Align::kLeft;
  PaintColour colour;
  size_t at = 2;
  // The || operands run from left to right, which keeps the at++ steps in the order of the words.
  // The width is consumed only for a textbox, so at ends on the text in both forms.
  if (!ParseDouble(c[at++], &size) || !ParseDouble(c[at++], &x) || !ParseDouble(c[at++], &y) ||
      (box && !ParseDouble(c[at++], &width)) || !ParseAlign(c[at++], &align) || !ParseColour(c[at++], &colour))
    return *error = usage, false;
  if (size != std::floor(size) || size < 1 || size > kLargestTextSize)
    return *error = "a text size is a whole factor of 1 to " + std::to_string(kLargestTextSize), false;
  if (box && width <= 0) return *error = "a text box needs a width above 0", false;
  std::vector<uint32_t> codes;
  if (!DecodeUtf8(c[at], &codes)) return *error = "the text is not UTF-8", false;
  std::vector<std::vector<uint32_t>> lines;
  const auto factor = static_cast<uint32_t>(size);
  // Width 0 tells BreakLines to break only at '\n' and to keep blanks as written.
  return BreakLines(*font->second, factor, codes, box ? width : 0, &lines, error) &&
         DrawLines(file.canvas, *font->second, factor, x, y, align, colour, lines,
                   IsOutermost() ? &out_->lettering : nullptr, error);
}

bool Composer::RunPlace(FileState& file, const Command& c, std::string* error) {
  const char* usage = "place <picture> <x> <y> [size <w> <h>] [angle <degrees>] [sharp|smooth]";
  double x = 0, y = 0;
  if (c.Count() < 4 || !ParseDouble(c[2], &x) || !ParseDouble(c[3], &y)) return *error = usage, false;
  // A negative width means that no size was given; a size option must be above 0, so the two
  // cannot be confused.
  double w = -1, h = -1, degrees = 0;
  bool smooth = false;
  // Options may come in any order, and a repeated one overrides the earlier. A size or angle with
  // a missing or bad number falls through to the usage message.
  for (size_t i = 4; i < c.Count();) {
    if (c[i] == "size" && i + 2 < c.Count() && ParseDouble(c[i + 1], &w) && ParseDouble(c[i + 2], &h) && w > 0 &&
        h > 0) {
      i += 3;
    } else if (c[i] == "angle" && i + 1 < c.Count() && ParseDouble(c[i + 1], &degrees)) {
      i += 2;
    } else if (c[i] == "sharp" || c[i] == "smooth") {
      smooth = c[i] == "smooth";
      ++i;
    } else {
      return *error = usage, false;
    }
  }
  const ComposeCanvas* picture = nullptr;
  if (!LoadPicture(Beside(file.path, c[1]), &picture, error)) return false;
  // Known only after loading: without a size the picture keeps its own pixels one to one.
  if (w < 0) w = picture->Width(), h = picture->Height();
  // The name is reported as the source wrote it, not as the resolved path, and the box ignores the
  // angle.
  if (IsOutermost()) out_->placed.push_back({x, y, w, h, c[1]});
  file.canvas.Place(*picture, x, y, w, h, degrees, smooth);
  return true;
}

}  // namespace

bool ComposePicture(const std::string& path, const ComposerFileReader& read, ComposedPicture* out,
                    std::string* error) {
  // The Composer only appends, so a ComposedPicture used for a second call would otherwise keep
  // the first one's entries.
  out->inputs.clear();
  out->lettering.clear();
  out->rects.clear();
  out->lines.clear();
  out->placed.clear();
  Composer composer(read, out);
  ComposeCanvas canvas;
  // Normalised like the names that Beside returns, so a source started as "./a" is still
  // recognised when it places "a".
  const std::string start = std::filesystem::path(path).lexically_normal().string();
  if (!composer.Compose(start, &canvas, error)) return false;
  out->image = canvas.ToImage();
  return true;
}

bool ComposePictureFile(const std::string& path, ComposedPicture* out, std::string* error) {
  const ComposerFileReader read = [](const std::string& name, std::string* bytes) {
    // Binary mode, since the same reader also delivers PNG files, whose bytes must not pass
    // through line-end translation.
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
  };
  return ComposePicture(path, read, out, error);
}

}  // namespace Assets

/*
 * Compiles a text description of bitmap fonts into the binary charset resource of one of them. The
 * text is parsed line by line into fonts that hold drawn glyphs and "words", which are glyphs
 * described as a text of other glyphs. Once the whole text has been read, the words are composed
 * into ordinary glyphs, so the writer sees a single kind. The writer then picks the font, finds
 * the smallest pixel depth that fits, and packs the glyphs behind a table of offsets. Errors come
 * back as a message, mostly with the source line, and stop the build.
 */
#include "tools/classic/charset_glyphs.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "classic/engine/classic_data_format.h"
#include "runtime/byte_order.h"
#include "tools/classic/classic_text_encoding.h"

namespace classic_builder {

namespace fmt = vrask::format;

namespace {

// Rows keep the characters of the picture, '.' being transparent. After parsing, a glyph has at
// least one row and its rows are equally long, which is why later code may read rows[0] for the
// width.
struct Glyph {
  int xOffset = 0;
  int yOffset = 0;
  std::vector<std::string> rows;
  int line = 0;
};

// A glyph drawn as a text of the font's other glyphs.
struct Word {
  std::string text;
  int line = 0;
};

// A code is defined either as a glyph or as a word, never both in the source; composing then adds
// a glyph under the word's code. A height of 0 means not given, as valid heights start at 1.
struct Font {
  std::string name;
  int height = 0;
  std::vector<int> colours;
  std::map<int, Glyph> glyphs;
  std::map<int, Word> words;
  int line = 0;
};

std::string at(int line) { return "line " + std::to_string(line) + ": "; }

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string word;
  while (in >> word) out.push_back(word);
  return out;
}

// Base 0 lets strtol accept decimal, hexadecimal with 0x and octal with a leading 0, so "0x20" is
// 32 and "010" is 8. Trailing characters such as in "12x" are refused, and out is written only on
// success.
bool number(const std::string& text, long minimum, long maximum, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 0);
  if (*end != 0 || value < minimum || value > maximum) return false;
  *out = static_cast<int>(value);
  return true;
}

// 'c' for one printable character (a letter outside ASCII in UTF-8, which
// takes its code in the classic encoding), else a number 0-255.
bool characterCode(const std::string& text, int* code) {
  // Counts bytes, not characters: a quoted letter outside ASCII is longer than 3 bytes in UTF-8
  // and must shrink to exactly one byte in the classic encoding.
  if (text.size() >= 3 && text.front() == '\'' && text.back() == '\'') {
    const std::string inner = text.substr(1, text.size() - 2);
    std::string encoded;
    std::string ignored;
    if (!ToClassicEncoding(inner, &encoded, &ignored) || encoded.size() != 1) return false;
    *code = static_cast<unsigned char>(encoded[0]);
    return true;
  }
  return number(text, 0, 255, code);
}

// Gives the palette step of a picture character, 0 to 15, or -1 for one that is not a pixel; the
// parser relies on the -1 to refuse bad rows.
int pixelValue(char c) {
  if (c == '.') return 0;
  if (c == '#') return 1;
  if (c >= '1' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The word's glyph: its characters' glyphs where the printer would draw them
// from x 0, each moved by its offsets and advancing by its x offset and width.
bool composeWord(Font* font, int code, const Word& word, std::string* error) {
  struct Placed {
    const Glyph* glyph;
    int x;
  };
  std::vector<Placed> placed;
  // Top and bottom start at 0, so the composed glyph includes the line at y 0 even when the parts
  // lie wholly above or below it.
  int pen = 0, top = 0, bottom = 0;
  for (char c : word.text) {
    const auto found = font->glyphs.find(static_cast<unsigned char>(c));
    if (found == font->glyphs.end()) {
      *error = at(word.line) + "the word's '" + std::string(1, c) + "' has no glyph";
      return false;
    }
    const Glyph& g = found->second;
    // The offset stays in the pen, so it moves the following characters too. With widths 5 and 4
    // and an offset of -1 on the second, the second starts at 4 and the word is 8 wide.
    pen += g.xOffset;
    if (pen < 0) {
      *error = at(word.line) + "the word's '" + std::string(1, c) + "' lies left of its start";
      return false;
    }
    placed.push_back({&g, pen});
    pen += static_cast<int>(g.rows[0].size());
    top = std::min(top, g.yOffset);
    bottom = std::max(bottom, g.yOffset + static_cast<int>(g.rows.size()));
  }
  if (pen > 255 || bottom - top > 255) {
    *error = at(word.line) + "a glyph is at most 255 x 255 pixels";
    return false;
  }
  // The x offset stays 0, because the first character's offset is already part of its place in the
  // picture.
  Glyph composed;
  composed.yOffset = top;
  composed.line = word.line;
  composed.rows.assign(static_cast<size_t>(bottom - top), std::string(static_cast<size_t>(pen), '.'));
  for (const Placed& p : placed) {
    for (size_t r = 0; r < p.glyph->rows.size(); ++r) {
      const std::string& row = p.glyph->rows[r];
      // Subtracting top keeps the row index from going negative. Parts with offset -2 and 5 rows,
      // and offset 0 and 8 rows, give top -2, bottom 8 and 10 rows; the second part starts at row
      // 2.
      std::string& target = composed.rows[r + static_cast<size_t>(p.glyph->yOffset - top)];
      for (size_t i = 0; i < row.size(); ++i) {
        // Transparent pixels are skipped so that overlapping characters do not erase each other;
        // where both have ink, the later one wins.
        if (row[i] != '.') target[static_cast<size_t>(p.x) + i] = row[i];
      }
    }
  }
  font->glyphs.emplace(code, composed);
  return true;
}

// Composes the word of `code` after every word its text uses, whatever their
// codes; a word that uses itself, through others or directly, is refused.
// `composing` holds the words under way on the way down.
bool composeInOrder(Font* font, int code, std::set<int>* composing, std::string* error) {
  // Covers drawn glyphs as well as words already composed for an earlier word, so each word is
  // composed once.
  if (font->glyphs.count(code)) return true;
  const Word& word = font->words.at(code);
  if (!composing->insert(code).second) {
    *error = at(word.line) + "word " + std::to_string(code) + " uses itself, directly or through other words";
    return false;
  }
  for (char c : word.text) {
    const int used = static_cast<unsigned char>(c);
    // A character that is neither word nor glyph passes here and is reported by composeWord.
    if (font->words.count(used) && !composeInOrder(font, used, composing, error)) return false;
  }
  composing->erase(code);
  return composeWord(font, code, word, error);
}

// Reads line by line in two modes: while glyph is set, lines are picture rows up to "end",
// otherwise they start with a keyword. On failure, fonts may hold what was read so far.
bool parseFonts(const std::string& text, std::vector<Font>* fonts, std::string* error) {
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  // Points into the map of the last font. It stays valid because map entries do not move, and no
  // font can be added while a picture is open.
  Glyph* glyph = nullptr;
  while (std::getline(in, raw)) {
    ++lineNumber;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (glyph) {
      const std::string row = words(raw).empty() ? "" : words(raw)[0];
      // Tested before the pixels; "end" can never be a row, since 'n' is not a pixel character.
      if (row == "end") {
        if (glyph->rows.empty()) {
          *error = at(lineNumber) + "a glyph needs at least one row";
          return false;
        }
        glyph = nullptr;
        continue;
      }
      // Blank lines are refused inside a picture, and a '#' there is ink and not a comment.
      if (row.empty() || words(raw).size() != 1) {
        *error = at(lineNumber) + "a glyph row is one word of '.', '#', 1-9 and a-f";
        return false;
      }
      for (char c : row) {
        if (pixelValue(c) < 0) {
          *error = at(lineNumber) + "unknown pixel '" + std::string(1, c) + "'";
          return false;
        }
      }
      if (!glyph->rows.empty() && row.size() != glyph->rows[0].size()) {
        *error = at(lineNumber) + "glyph rows differ in length";
        return false;
      }
      if (row.size() > 255 || glyph->rows.size() >= 255) {
        *error = at(lineNumber) + "a glyph is at most 255 x 255 pixels";
        return false;
      }
      glyph->rows.push_back(row);
      continue;
    }
    // Outside glyph pictures '#' at the start of a word begins a comment.
    size_t hash = 0;
    // Only a '#' at the start or after white space cuts the line, so the quoted character in
    // "glyph '#'" survives.
    while (hash < raw.size() && !(raw[hash] == '#' && (hash == 0 || std::isspace(static_cast<unsigned char>(raw[hash - 1]))))) {
      ++hash;
    }
    const std::vector<std::string> w = words(raw.substr(0, hash));
    if (w.empty()) continue;
    if (w[0] == "font") {
      Font font;
      font.line = lineNumber;
      // The '=' test catches a line like "font height=8", where a field would otherwise be taken
      // as the name.
      if (w.size() < 2 || w[1].find('=') != std::string::npos) {
        *error = at(lineNumber) + "'font' needs a name";
        return false;
      }
      font.name = w[1];
      for (const Font& other : *fonts) {
        if (other.name == font.name) {
          *error = at(lineNumber) + "font '" + font.name + "' given twice";
          return false;
        }
      }
      const Font* extended = nullptr;
      for (size_t i = 2; i < w.size(); ++i) {
        // Without '=', the key is the whole word and the value is empty, which the number checks
        // then refuse.
        const size_t eq = w[i].find('=');
        const std::string key = w[i].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        if (key == "height") {
          if (!number(value, 1, 255, &font.height)) {
            *error = at(lineNumber) + "height is 1-255";
            return false;
          }
        } else if (key == "colours") {
          std::istringstream list(value);
          std::string item;
          while (std::getline(list, item, ',')) {
            int colour = 0;
            if (!number(item, 0, 255, &colour) || font.colours.size() >= fmt::kCharsetColourCount) {
              *error = at(lineNumber) + "colours are up to 15 palette indices 0-255";
              return false;
            }
            font.colours.push_back(colour);
          }
        } else if (key == "extends") {
          const auto base = std::find_if(fonts->begin(), fonts->end(), [&](const Font& f) { return f.name == value; });
          if (base == fonts->end()) {
            *error = at(lineNumber) + "font '" + value + "' to extend is not given before";
            return false;
          }
          // Points into the vector, so it must not be used after the push_back below.
          extended = &*base;
        } else {
          *error = at(lineNumber) + "unknown font field '" + key + "'";
          return false;
        }
      }
      // Applied after all fields are read, so the order of extends, height and colours on the line
      // does not matter.
      if (extended) {
        // The glyphs and words of the base; its height and colours unless given.
        font.glyphs = extended->glyphs;
        // Words are copied before any is composed, so the new font draws its own. Inherited codes
        // count as given, so a later glyph or word cannot replace them.
        font.words = extended->words;
        if (font.height == 0) font.height = extended->height;
        if (font.colours.empty()) font.colours = extended->colours;
      }
      if (font.height == 0) {
        *error = at(lineNumber) + "a font needs height=<pixels>";
        return false;
      }
      fonts->push_back(font);
      continue;
    }
    if (w[0] == "glyph") {
      if (fonts->empty()) {
        *error = at(lineNumber) + "a glyph before any font";
        return false;
      }
      int code = 0;
      if (w.size() < 2 || !characterCode(w[1], &code)) {
        *error = at(lineNumber) + "'glyph' needs a character: 'c' or a number 0-255";
        return false;
      }
      Font& font = fonts->back();
      if (font.glyphs.count(code) || font.words.count(code)) {
        *error = at(lineNumber) + "glyph " + std::to_string(code) + " given twice";
        return false;
      }
      Glyph g;
      g.line = lineNumber;
      for (size_t i = 2; i < w.size(); ++i) {
        const size_t eq = w[i].find('=');
        const std::string key = w[i].substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        // An unknown key leaves target null and shares the error message with a value out of
        // range.
        int* target = key == "x-offset" ? &g.xOffset : key == "y-offset" ? &g.yOffset : nullptr;
        if (!target || !number(value, -128, 127, target)) {
          *error = at(lineNumber) + "glyph fields are x-offset= and y-offset=, -128..127";
          return false;
        }
      }
      glyph = &font.glyphs.emplace(code, g).first->second;
      continue;
    }
    if (w[0] == "word") {
      int code = 0;
      if (fonts->empty()) {
        *error = at(lineNumber) + "a word before any font";
        return false;
      }
      if (w.size() < 3 || !characterCode(w[1], &code)) {
        *error = at(lineNumber) + "'word' needs a character ('c' or a number 0-255) and a text";
        return false;
      }
      Font& font = fonts->back();
      if (font.glyphs.count(code) || font.words.count(code)) {
        *error = at(lineNumber) + "glyph " + std::to_string(code) + " given twice";
        return false;
      }
      Word word;
      word.line = lineNumber;
      // Rejoins the text with single spaces however many the source had; each space then needs a
      // glyph for code 32 in the font.
      for (size_t i = 2; i < w.size(); ++i) word.text += (i > 2 ? " " : "") + w[i];
      font.words.emplace(code, word);
      continue;
    }
    *error = at(lineNumber) + "unknown keyword '" + w[0] + "'";
    return false;
  }
  if (glyph) {
    *error = at(glyph->line) + "glyph without 'end'";
    return false;
  }
  // Words are drawn once every glyph of their font is known.
  for (Font& font : *fonts) {
    std::set<int> composing;
    for (const auto& entry : font.words) {
      if (!composeInOrder(&font, entry.first, &composing, error)) return false;
    }
  }
  return true;
}

}  // namespace

// Parses the whole source, so an error in one font stops the build of another. An empty fontName
// is accepted only when the source holds exactly one font. Contents is written only on success.
bool BuildCharset(const std::string& glyphSource, const std::string& fontName, std::vector<uint8_t>* contents,
                  std::string* error) {
  std::vector<Font> fonts;
  if (!parseFonts(glyphSource, &fonts, error)) return false;
  const Font* font = nullptr;
  for (const Font& f : fonts) {
    if (f.name == fontName || (fontName.empty() && fonts.size() == 1)) font = &f;
  }
  if (!font) {
    *error = fontName.empty() ? "the glyph source holds " + std::to_string(fonts.size()) + " fonts: name one"
                              : "no font '" + fontName + "' in the glyph source";
    return false;
  }
  int largest = 1;
  for (const auto& entry : font->glyphs) {
    for (const std::string& row : entry.second.rows) {
      for (char c : row) largest = std::max(largest, pixelValue(c));
    }
  }
  // Finds the fewest bits that hold the largest value: 1 needs 1 bit, 3 needs 2, 5 needs 3 and 15
  // needs 4.
  int depth = 1;
  while ((1 << depth) <= largest) ++depth;

  // Block offsets; the contents start after the 8-byte header.
  const uint32_t header = fmt::kBlockHeaderSize;
  // The table is zero-filled, so a code without a glyph keeps offset 0.
  std::vector<uint8_t> block(fmt::kCharsetGlyphTableAt + 4 * fmt::kCharsetGlyphCount, 0);
  for (size_t i = 0; i < font->colours.size(); ++i) block[fmt::kCharsetColoursAt + i] = static_cast<uint8_t>(font->colours[i]);
  block[fmt::kCharsetDepthAt] = static_cast<uint8_t>(depth);
  block[fmt::kCharsetFontHeightAt] = static_cast<uint8_t>(font->height);
  for (const auto& entry : font->glyphs) {
    const Glyph& g = entry.second;
    const uint32_t start = static_cast<uint32_t>(block.size());
    // Offsets count from the depth byte, not from the start of the block.
    qon::StoreLE32(block.data() + fmt::kCharsetGlyphTableAt + 4 * entry.first, start - fmt::kCharsetDepthAt);
    const int width = static_cast<int>(g.rows[0].size());
    const int height = static_cast<int>(g.rows.size());
    block.push_back(static_cast<uint8_t>(width));
    block.push_back(static_cast<uint8_t>(height));
    block.push_back(static_cast<uint8_t>(static_cast<int8_t>(g.xOffset)));
    block.push_back(static_cast<uint8_t>(static_cast<int8_t>(g.yOffset)));
    // Pixels row after row, most significant bit first, no filler between rows.
    uint32_t bit = 0;
    // Kept as an index because growing the block may move its storage.
    const size_t pixelsAt = block.size();
    // Adding 7 rounds up to whole bytes: 5 x 7 pixels at depth 2 are 70 bits, and 77 / 8 gives 9
    // bytes.
    block.resize(pixelsAt + (static_cast<size_t>(width) * height * depth + 7) / 8, 0);
    for (const std::string& row : g.rows) {
      for (char c : row) {
        const int value = pixelValue(c);
        // The bit counter runs on across pixels and rows, so a pixel may straddle two bytes; at
        // depth 3 the third pixel takes bits 6 to 8.
        for (int b = depth - 1; b >= 0; --b, ++bit) {
          if ((value >> b) & 1) block[pixelsAt + bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
        }
      }
    }
  }
  if (block.size() > fmt::kMaxResourceSize) {
    *error = "font '" + font->name + "' makes a charset above " + std::to_string(fmt::kMaxResourceSize) + " bytes";
    return false;
  }
  // The header space was there only to keep the block offsets true; the caller gets the bytes
  // after it.
  contents->assign(block.begin() + header, block.end());
  return true;
}

}  // namespace classic_builder

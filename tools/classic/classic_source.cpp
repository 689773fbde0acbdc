/*
 * Turns the text of a classic source into a ClassicSource, one line at a time. Each line is split
 * into tokens, and its first word picks the method that checks the fields and appends a record, or
 * packs bytes into a room's chunks. Pictures, glyph files, music and effects are converted while
 * the line is read, so the result already holds finished resource bytes. Order matters: rooms come
 * before the lines that add chunks to them, a palette 0 before pictures reduced to it, and a
 * picture costume before its animations. The first error ends the parse and is reported with its
 * line number.
 */
#include "tools/classic/classic_source.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/resource_memory.h"
#include "tools/classic/charset_glyphs.h"
#include "tools/classic/classic_text_encoding.h"
#include "tools/classic/costume_figure.h"
#include "tools/classic/picture_reduction.h"
#include "tools/classic/room_image_source.h"
#include "tools/classic/sound_source.h"
#include "tools/classic/source_line_tokens.h"
#include "tools/classic/strip_encoder.h"
#include "classic/graphics/palette_format.h"

namespace classic_builder {

// Sections: tokens, values, resource contents, one line per keyword.

namespace {

namespace fmt = vrask::format;

using Token = source_tokens::Token;

// A costume picture's pixels that are costume colour 0 (never drawn) hold
// room index 0 once reduced; its other pixels take other entries.
constexpr int kCostumeTransparentIndex = 0;

// Base 0 lets strtoll read the prefix: "0x4000" is 16384, "300" is 300, and a leading zero means
// octal, so "010" is 8. The whole text has to be used up, which refuses "12a", and on failure the
// output is left untouched.
bool parseNumber(const std::string& text, int64_t* value) {
  if (text.empty()) return false;
  // strtoll sets errno to ERANGE on overflow but does not clear it on success, so an old error
  // would otherwise make a good number fail.
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 0);
  if (errno != 0 || *end != 0) return false;
  *value = parsed;
  return true;
}

// Appends to the output, so several calls join their bytes. "0a1b" adds 0A 1B, an empty text adds
// nothing and succeeds, and an odd length is refused before a byte is added. When a later pair is
// bad the earlier ones have been appended already, so callers give up on the whole line.
bool parseHex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const long byte = std::strtol(pair.c_str(), &end, 16);
    // For "0g" strtol stops at the 'g', and end then does not point at the terminating zero.
    if (*end != 0) return false;
    out->push_back(static_cast<uint8_t>(byte));
  }
  return true;
}

// One parser lives for the whole source. The line number, the tokens and the error pointer belong
// to the current Parse call, while the picture costumes are remembered across lines so that later
// animation lines can extend them.
class LineParser {
 public:
  // The folder is copied, but the source is kept as a plain pointer, so it has to outlive the
  // parser.
  LineParser(const std::string& baseFolder, ClassicSource* source) : baseFolder_(baseFolder), source_(source) {}

  // Needs at least one token, and an empty error string: Resource() tells a failed sound field
  // from a good one by looking at whether a message has appeared. The token pointer is valid only
  // during this call.
  bool Parse(int lineNumber, const std::vector<Token>& tokens, std::string* error) {
    line_ = lineNumber;
    error_ = error;
    tokens_ = &tokens;
    const std::string& keyword = tokens[0].value;
    if (keyword == "maxs") return Maxs();
    if (keyword == "room") return Room();
    if (keyword == "chunk") return Chunk();
    if (keyword == "room-object") return RoomObject();
    if (keyword == "walk-box") return WalkBoxLine();
    if (keyword == "scale-slot") return ScaleSlot();
    if (keyword == "room-image") return RoomImage();
    // Scripts, costumes, sounds and charsets share one method. The type decides which extra fields
    // are allowed, and the tag names the block that will hold the contents.
    if (keyword == "script") return Resource(vrask::kResScript, fmt::kTagSCRP);
    if (keyword == "costume") return Resource(vrask::kResCostume, fmt::kTagCOST);
    if (keyword == "costume-anim") return CostumeAnim();
    if (keyword == "sound") return Resource(vrask::kResSound, fmt::kTagSOUN);
    if (keyword == "charset") return Resource(vrask::kResCharset, fmt::kTagCHAR);
    if (keyword == "object") return Object();
    if (keyword == "array") return Array();
    if (keyword == "text") return Text();
    if (keyword == "replacement-charset") return ReplacementCharset();
    if (keyword == "palette") return Palette();
    if (keyword == "color-cycle") return ColorCycle();
    if (keyword == "digital-fx") return DigitalFx();
    return Fail("unknown keyword '" + keyword + "'");
  }

 private:
  // Returns false so that a check can end with "return Fail(...)". The message carries no line
  // number; ParseClassicSource puts it in front.
  bool Fail(const std::string& message) {
    *error_ = message;
    return false;
  }

  // A charset's contents built from a glyph file (beside the source when the
  // source has a folder) in the named font; false, the line failed naming the
  // file, when it does not read or its glyphs do not build.
  bool CharsetFromGlyphs(const std::string& glyphFile, const std::string& fontName, std::vector<uint8_t>* contents) {
    const std::string path = baseFolder_.empty() ? glyphFile : baseFolder_ + "/" + glyphFile;
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail("cannot read '" + path + "'");
    const std::string glyphs((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string problem;
    // Problems inside the glyph file are prefixed with its path, since the line number added later
    // refers to the source and not to that file.
    if (!BuildCharset(glyphs, fontName, contents, &problem)) return Fail(path + ": " + problem);
    return true;
  }

  // The number after the keyword.
  bool Number(int64_t minimum, int64_t maximum, int* out) {
    // A bare word has an empty key, so "room name=a" without a number is refused here instead of
    // taking the name as one. Methods that call this start their field loop at token 2.
    int64_t value = 0;
    if (tokens_->size() < 2 || !(*tokens_)[1].key.empty() || !parseNumber((*tokens_)[1].value, &value)) {
      return Fail("'" + (*tokens_)[0].value + "' needs a number");
    }
    if (value < minimum || value > maximum) {
      return Fail("number " + std::to_string(value) + " out of range " + std::to_string(minimum) + ".." +
                  std::to_string(maximum));
    }
    *out = static_cast<int>(value);
    return true;
  }

  // The output is written before the range is checked, so a caller must not use it after a false
  // result. The message quotes the value as it was typed, such as 0x10000, and not in decimal.
  bool Value(const Token& token, int64_t minimum, int64_t maximum, int64_t* out) {
    if (!parseNumber(token.value, out)) return Fail("'" + token.key + "' needs a number");
    if (*out < minimum || *out > maximum) {
      return Fail("'" + token.key + "' value " + token.value + " out of range " + std::to_string(minimum) + ".." +
                  std::to_string(maximum));
    }
    return true;
  }

  // Appends the bytes a data argument names; false when the token is not one.
  bool Contents(const Token& token, std::vector<uint8_t>* out, bool* handled) {
    *handled = true;
    // There are two answers. A false result means that a data argument was recognised but failed,
    // with the message set; true with handled left false means that the key is something else for
    // the caller to examine. Data is appended, so hex=01 text="ab" on one line gives 01 61 62.
    if (token.key == "hex") {
      if (!parseHex(token.value, out)) return Fail("bad hex bytes");
      return true;
    }
    if (token.key == "text") {
      out->insert(out->end(), token.value.begin(), token.value.end());
      return true;
    }
    if (token.key == "size") {
      int64_t size = 0;
      // The limit is checked before the zeros are added, so a mistyped size cannot ask for a huge
      // buffer.
      if (!Value(token, 0, fmt::kMaxResourceSize, &size)) return false;
      out->insert(out->end(), static_cast<size_t>(size), 0);
      return true;
    }
    if (token.key == "file") {
      const std::string path = baseFolder_.empty() ? token.value : baseFolder_ + "/" + token.value;
      std::ifstream file(path, std::ios::binary);
      if (!file) return Fail("cannot read '" + path + "'");
      out->insert(out->end(), std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      return true;
    }
    *handled = false;
    return true;
  }

  bool Maxs() {
    // The position in this list is the field's number in the maxs array. Position 0 is a
    // placeholder, which lets 0 mean "no such name" below. The loop runs up to kMaxsFieldCount,
    // which therefore must not exceed 15, the last position here.
    static const char* const kNames[16] = {"",         "variables", "reserved", "bit-variables", "room-objects",
                                           "arrays",   "ignored",   "verbs",    "flobjects",     "inventory",
                                           "rooms",    "scripts",   "sounds",   "charsets",      "costumes",
                                           "objects"};
    for (size_t i = 1; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      int field = 0;
      for (int f = 1; f <= fmt::kMaxsFieldCount; ++f) {
        if (token.key == kNames[f]) field = f;
      }
      if (field == 0) return Fail("unknown maxs field '" + token.key + "'");
      int64_t value = 0;
      if (!Value(token, 0, 0xFFFF, &value)) return false;
      // Just the named fields are written, so the limits can be spread over several lines; a field
      // given again takes the later value.
      source_->maxs[field] = static_cast<uint32_t>(value);
    }
    return true;
  }

  // Checks the fields one by one but not how they fit together. A room with both or neither of
  // disk= and loose, an overlong name or a name used twice passes here and is refused when the
  // data is built.
  bool Room() {
    SourceRoom room;
    room.line = line_;
    if (!Number(1, 255, &room.number)) return false;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      int64_t value = 0;
      // "loose" is a bare word, so its key is empty and the word itself is in the value.
      if (token.key.empty() && token.value == "loose") {
        room.loose = true;
      } else if (token.key == "name") {
        room.name = token.value;
      } else if (token.key == "disk") {
        if (!Value(token, 1, 255, &value)) return false;
        room.disk = static_cast<int>(value);
      } else if (token.key == "width" || token.key == "height" || token.key == "objects") {
        if (!Value(token, 0, 0xFFFF, &value)) return false;
        (token.key == "width" ? room.width : token.key == "height" ? room.height : room.objects) =
            static_cast<uint16_t>(value);
      } else {
        return Fail("unknown room field '" + token.key + token.value + "'");
      }
    }
    source_->rooms.push_back(room);
    return true;
  }

  // The tag and the data may come in either order, and several data arguments join into one chunk.
  // Data may be absent, which gives an empty chunk, but the tag is required. The room is looked up
  // after the fields, so a bad field is reported before an undeclared room.
  bool Chunk() {
    int room = 0;
    if (!Number(1, 255, &room)) return false;
    uint32_t tag = 0;
    std::vector<uint8_t> contents;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      bool handled = false;
      if (!Contents(token, &contents, &handled)) return false;
      if (handled) continue;
      if (token.key != "tag" || token.value.size() != 4) return Fail("a chunk needs tag=XXXX and its data");
      tag = qon::MakeTag(token.value[0], token.value[1], token.value[2], token.value[3]);
    }
    // Zero stands for "no tag seen", so a line with data alone ends here.
    if (tag == 0) return Fail("a chunk needs tag=XXXX");
    SourceRoom* target = DeclaredRoom(room, "chunk");
    if (!target) return false;
    target->chunks.emplace_back(tag, contents);
    return true;
  }

  // The room a line adds to; null, with the message, when it is not declared yet.
  SourceRoom* DeclaredRoom(int64_t room, const char* keyword) {
    // The pointer leads into the rooms vector and may dangle once another room line is added, so
    // use it within the current line only. Declared numbers start at 1; a line that omits room=
    // searches for 0, finds nothing and gets the message below.
    for (SourceRoom& r : source_->rooms) {
      if (r.number == room) return &r;
    }
    Fail(std::string(keyword) + " for room " + std::to_string(room) + " before the room is declared");
    return nullptr;
  }

  // A room's palette 0 as declared so far; null when it has none yet.
  const std::vector<uint8_t>* RoomPalette(int room) const {
    // The pointer leads into the palettes vector and is good until the next palette line.
    // Searching what has been read so far is why a palette must stand above the lines that need
    // it.
    for (const SourcePalette& palette : source_->palettes) {
      if (palette.room == room && palette.index == 0) return &palette.rgb;
    }
    return nullptr;
  }

  // The colour a room's transparent strips leave out: its "TRNS" chunk's, else the engine's default.
  static int TransparentColour(const SourceRoom& room) {
    // Looks at the chunks the room has at this moment, so a "TRNS" chunk line must come before an
    // object that relies on it; otherwise the default is used.
    for (const auto& [tag, contents] : room.chunks) {
      if (tag == fmt::kTagTRNS && !contents.empty()) return contents[0];
    }
    return fmt::kDefaultTransparentColour;
  }

  // A composed picture (picture=) reduced to the palette 0 of `room` over
  // the entries of colours= (all when not given); `what` names the line's kind.
  bool ComposedPicture(const std::string& file, const std::string& colours, int room, int width, int height,
                       int transparent, const char* what, IndexedPicture* picture) {
    // Shared by object images and picture costumes. It finds the palette, narrows the usable
    // entries if colours= was given, and then composes the file. An object passes its own size,
    // while a costume passes 0 x 0 and afterwards reads the size from the finished picture.
    const std::vector<uint8_t>* palette = RoomPalette(room);
    if (palette == nullptr) {
      return Fail(std::string("a ") + what + " from picture= needs room " + std::to_string(room) +
                  "'s palette 0 declared before it");
    }
    // The default is a single range over all 256 entries, and it stays in force when colours= is
    // empty.
    PaletteEntries entries{{{0, 255}}};
    std::string message;
    if (!colours.empty() && !ParsePaletteEntries(colours, &entries, &message)) return Fail(message);
    const std::string path = baseFolder_.empty() ? file : baseFolder_ + "/" + file;
    if (!ComposeIndexedPicture(path, width, height, *palette, entries, transparent, picture, &message)) {
      return Fail(message);
    }
    return true;
  }

  // One scale slot (1-4) of a room's "SCAL" chunk: the scale s1 at row y1 and
  // s2 at row y2. The chunk always holds all four slots; slots never given stay zero.
  bool ScaleSlot() {
    int slot = 0;
    if (!Number(1, 4, &slot)) return false;
    int64_t room = 0, s1 = 0, y1 = 0, s2 = 0, y2 = 0;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      // Maps the key to the variable it fills. The same pointer then tells room= from the four
      // scale values, which may use the full 16 bits.
      int64_t* out = token.key == "room" ? &room
                     : token.key == "s1" ? &s1
                     : token.key == "y1" ? &y1
                     : token.key == "s2" ? &s2
                     : token.key == "y2" ? &y2
                                         : nullptr;
      if (!out) return Fail("unknown scale-slot field '" + token.key + token.value + "'");
      if (!Value(token, 0, out == &room ? 255 : 0xFFFF, out)) return false;
    }
    SourceRoom* target = DeclaredRoom(room, "scale-slot");
    if (!target) return false;
    constexpr uint32_t kTagSCAL = qon::MakeTag('S', 'C', 'A', 'L');
    std::vector<uint8_t>* records = nullptr;
    // Looks for the chunk an earlier scale-slot line of this room created, so that all four slots
    // end up in one chunk.
    for (auto& chunk : target->chunks) {
      if (chunk.first == kTagSCAL) records = &chunk.second;
    }
    if (!records) {
      // Four slots of four 16-bit values are 32 bytes. The vector is sized at once, so the slots
      // can be filled in any order.
      target->chunks.emplace_back(kTagSCAL, std::vector<uint8_t>(32, 0));
      records = &target->chunks.back().second;
    }
    // Slots count from 1 and take 8 bytes each: slot 3 starts at byte 16.
    uint8_t* record = records->data() + (slot - 1) * 8;
    // The chunk itself is the only record of which slots were filled, so a nonzero byte means that
    // an earlier line has set this one.
    for (int i = 0; i < 8; ++i) {
      if (record[i] != 0) return Fail("scale slot " + std::to_string(slot) + " given twice");
    }
    const int64_t values[4] = {s1, y1, s2, y2};
    for (int i = 0; i < 4; ++i) qon::StoreLE16(record + 2 * i, static_cast<uint16_t>(values[i]));
    return true;
  }

  // A room's background picture: one RMIM chunk (RMIH and IM00) per room.
  bool RoomImage() {
    // Needs the room line before it for the width and height, and passes palette 0 if one has been
    // declared, or null if not. The existing chunk is looked for first, so a second picture is
    // refused before any file is converted.
    int room = 0;
    if (!Number(1, 255, &room)) return false;
    SourceRoom* target = DeclaredRoom(room, "room-image");
    if (!target) return false;
    for (const auto& chunk : target->chunks) {
      if (chunk.first == fmt::kTagRMIM) return Fail("room " + std::to_string(room) + " has a room-image already");
    }
    std::vector<std::pair<std::string, std::string>> fields;
    // The fields are handed over unchecked as key and value pairs; which ones are valid is decided
    // by BuildRoomImageChunk.
    for (size_t i = 2; i < tokens_->size(); ++i) fields.emplace_back((*tokens_)[i].key, (*tokens_)[i].value);
    std::vector<uint8_t> rmim;
    std::string message;
    if (!BuildRoomImageChunk(fields, baseFolder_, target->width, target->height, RoomPalette(room), &rmim,
                             &message)) {
      return Fail(message);
    }
    target->chunks.emplace_back(fmt::kTagRMIM, rmim);
    return true;
  }

  // An object of a room: its OBCD (CDHD, VERB, OBNA) and OBIM (IMHD) chunks
  // join the room's children and the room's object count grows by one.
  bool RoomObject() {
    // Works in two stages. The loop only collects fields, because width=, height= and room= may
    // stand after the image on the line; the chunks are laid out afterwards, when everything is
    // known.
    int number = 0;
    if (!Number(1, 0xFFFF, &number)) return false;
    int room = 0;
    int64_t x = 0, y = 0, width = 0, height = 0, flags = 0, parent = 0, direction = 0, hotX = 0, hotY = 0;
    std::string name;
    std::vector<std::pair<int, std::vector<uint8_t>>> verbs;
    bool imageGiven = false;
    int fillColour = -1;
    IndexedPicture picture;
    std::string composed, colours;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      int64_t value = 0;
      struct Field {
        const char* key;
        int64_t minimum, maximum;
        int64_t* out;
      };
      // The plain numeric fields are table-driven: each row holds the key, its range and the
      // variable to fill. Signed values such as y=-1 are later stored in 16 bits as FF FF.
      const Field fields[] = {{"x", 0, 0xFFFF, &x},           {"y", -32768, 32767, &y},
                              {"width", 0, 0xFFFF, &width},   {"height", 0, 0xFFFF, &height},
                              {"flags", 0, 255, &flags},      {"parent", 0, 255, &parent},
                              {"direction", 0, 255, &direction}, {"hotspot-x", -32768, 32767, &hotX},
                              {"hotspot-y", -32768, 32767, &hotY}};
      bool handled = false;
      for (const Field& field : fields) {
        if (token.key != field.key) continue;
        if (!Value(token, field.minimum, field.maximum, field.out)) return false;
        handled = true;
      }
      if (handled) continue;
      if (token.key == "room") {
        if (!Value(token, 1, 255, &value)) return false;
        room = static_cast<int>(value);
      } else if (token.key == "name") {
        name = token.value;
      } else if (token.key == "image" || token.key == "image-fill" || token.key == "picture") {
        // Tracks that an image was given, whichever of the three keys was used, so a second one is
        // refused even when it repeats the same key.
        if (imageGiven) return Fail("a room-object takes one of image=, image-fill= or picture=");
        imageGiven = true;
        if (token.key == "picture") {
          // Only the name is kept for now. Composing needs the object's size, the room's palette
          // and its transparent colour, which are available after the loop.
          composed = token.value;
        } else if (token.key == "image") {
          const std::string path = baseFolder_.empty() ? token.value : baseFolder_ + "/" + token.value;
          std::string message;
          if (!ReadIndexedPicture(path, &picture, &message)) return Fail(message);
        } else {
          if (!Value(token, 0, 255, &value)) return false;
          fillColour = static_cast<int>(value);
        }
      } else if (token.key == "colours") {
        colours = token.value;
      } else if (token.key == "verb") {
        // verb=<number>:<hex code>
        const size_t colon = token.value.find(':');
        std::vector<uint8_t> code;
        if (colon == std::string::npos || !parseHex(token.value.substr(colon + 1), &code)) {
          return Fail("a verb needs verb=<number>:<hex code>");
        }
        // atoi gives 0 for text that is not a number, and 0 is refused by the check below. The
        // number is decimal only, unlike the other fields.
        const int verb = std::atoi(token.value.substr(0, colon).c_str());
        if (verb < 1 || verb > 255) return Fail("verb number outside 1..255");
        verbs.emplace_back(verb, code);
      } else {
        return Fail("unknown room-object field '" + token.key + token.value + "'");
      }
    }
    SourceRoom* target = DeclaredRoom(room, "room-object");
    if (!target) return false;
    if (!colours.empty() && composed.empty()) return Fail("colours= belongs to picture=");
    std::vector<uint8_t> header;
    // The CDHD contents are 17 bytes: five 16-bit values (number, x, y, width, height) in bytes
    // 0-9, flags at 10, parent at 11, zeros up to 15, and direction at 16.
    for (int64_t v : {static_cast<int64_t>(number), x, y, width, height}) putLE16(&header, static_cast<uint16_t>(v));
    header.push_back(static_cast<uint8_t>(flags));
    header.push_back(static_cast<uint8_t>(parent));
    header.resize(16, 0);
    header.push_back(static_cast<uint8_t>(direction));
    std::vector<uint8_t> verbTable;
    // Code offsets count from the VERB chunk's tag: header, entries, end byte.
    uint32_t codeAt = fmt::kBlockHeaderSize + fmt::kVerbEntrySize * static_cast<uint32_t>(verbs.size()) + 1;
    std::vector<uint8_t> code;
    // Each entry is the verb number and a 16-bit code offset, 3 bytes. With two verbs of 4 and 6
    // code bytes the first offset is 8 + 2 * 3 + 1 = 15 and the second 15 + 4 = 19. The code is
    // gathered separately, as it can only be added after the whole table.
    for (const auto& verb : verbs) {
      verbTable.push_back(static_cast<uint8_t>(verb.first));
      putLE16(&verbTable, static_cast<uint16_t>(codeAt));
      codeAt += static_cast<uint32_t>(verb.second.size());
      code.insert(code.end(), verb.second.begin(), verb.second.end());
    }
    // Zero marks the end of the entries, which is why verb numbers start at 1. This is the one
    // extra byte counted in the first code offset.
    verbTable.push_back(0);
    verbTable.insert(verbTable.end(), code.begin(), code.end());
    std::vector<uint8_t> nameBytes(name.begin(), name.end());
    // The name is stored with a terminating zero, so an object without name= still has a one-byte
    // OBNA.
    nameBytes.push_back(0);
    std::vector<uint8_t> obcd = block("CDHD", header);
    appendBytes(&obcd, block("VERB", verbTable));
    appendBytes(&obcd, block("OBNA", nameBytes));
    std::vector<uint8_t> image;
    putLE16(&image, static_cast<uint16_t>(number));
    // The object number, then zeros up to byte 18, where the two hotspot values follow. The width
    // and height fields lie among these zeros and stay 0 unless an image is given.
    image.resize(18, 0);
    putLE16(&image, static_cast<uint16_t>(hotX));
    putLE16(&image, static_cast<uint16_t>(hotY));
    std::vector<uint8_t> obim = block("IMHD", image);
    if (imageGiven) {
      // The picture of state 1, the object's own size in whole strips and 8-row units.
      if (width % 8 != 0 || height % 8 != 0 || width == 0 || height == 0 || height > 255) {
        // 248 is the largest multiple of 8 that is not above 255.
        return Fail("an object image needs a width and height that are multiples of 8 (height at most 248)");
      }
      if (!composed.empty()) {
        // Pixels less than half opaque show the room behind: its transparent colour.
        if (!ComposedPicture(composed, colours, room, static_cast<int>(width), static_cast<int>(height),
                             TransparentColour(*target), "room-object", &picture)) {
          return false;
        }
      } else if (fillColour >= 0) {
        // image-fill= makes a picture of one colour in the object's size, so it needs no file and
        // cannot mismatch.
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        picture.pixels.assign(static_cast<size_t>(width * height), static_cast<uint8_t>(fillColour));
      } else if (picture.width != width || picture.height != height) {
        // An image read from a file is not scaled; it has to match the declared size exactly.
        return Fail("the object image is " + std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                    ", the object " + std::to_string(width) + " x " + std::to_string(height));
      }
      std::vector<uint8_t> im01;
      std::string message;
      if (!EncodeRoomImage(picture, {}, &im01, &message)) return Fail(message);
      // IMHD width at 20 and height at 22 (counted from its tag), as verb images read them.
      qon::StoreLE16(obim.data() + 20, static_cast<uint16_t>(width));
      // At this point obim holds just the IMHD block, so positions count from its tag. Byte 22 is
      // byte 14 of the contents, still in the zero part and ahead of the hotspot at content byte
      // 18.
      qon::StoreLE16(obim.data() + 22, static_cast<uint16_t>(height));
      appendBytes(&obim, block("IM01", im01));
    }
    target->chunks.emplace_back(qon::MakeTag('O', 'B', 'C', 'D'), obcd);
    target->chunks.emplace_back(qon::MakeTag('O', 'B', 'I', 'M'), obim);
    // Adds to whatever objects= on the room line gave, so a source that declares its objects this
    // way should not count them there as well.
    ++target->objects;
    return true;
  }

  // walk-box room=<n> box=<n> ul=x,y ur=x,y lr=x,y ll=x,y [mask=] [flags=] [scale= | scale-table=]
  bool WalkBoxLine() {
    SourceWalkBox walkBox;
    walkBox.line = line_;
    vrask::WalkBox& box = walkBox.box;
    // Box 0 is a valid number, so -1 marks a line without box=.
    int64_t room = 0, number = -1;
    bool cornerSeen[4] = {};
    bool scaleSeen = false;
    static const char* const kCorners[4] = {"ul", "ur", "lr", "ll"};
    // In the same order as the names above, which is also the order round the box, so one index
    // serves both the parsing and the area check.
    vrask::BoxPoint* corners[4] = {&box.ul, &box.ur, &box.lr, &box.ll};
    for (size_t i = 1; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      int64_t value = 0;
      int corner = -1;
      for (int c = 0; c < 4; ++c) {
        if (token.key == kCorners[c]) corner = c;
      }
      if (corner >= 0) {
        const size_t comma = token.value.find(',');
        int64_t x = 0, y = 0;
        if (comma == std::string::npos || !parseNumber(token.value.substr(0, comma), &x) ||
            !parseNumber(token.value.substr(comma + 1), &y) || x < -32768 || x > 32767 || y < -32768 || y > 32767) {
          return Fail("'" + token.key + "' needs x,y within -32768..32767");
        }
        *corners[corner] = {static_cast<int>(x), static_cast<int>(y)};
        cornerSeen[corner] = true;
      } else if (token.key == "room") {
        if (!Value(token, 1, 255, &room)) return false;
      } else if (token.key == "box") {
        if (!Value(token, 0, vrask::kMaxWalkBoxes - 1, &number)) return false;
      } else if (token.key == "mask" || token.key == "flags") {
        if (!Value(token, 0, 255, &value)) return false;
        (token.key == "mask" ? box.mask : box.flags) = static_cast<uint8_t>(value);
      } else if (token.key == "scale" || token.key == "scale-table") {
        if (scaleSeen) return Fail("a walk box takes one of scale= and scale-table=");
        scaleSeen = true;
        if (!Value(token, token.key == "scale" ? 0 : 1, token.key == "scale" ? 255 : 4, &value)) return false;
        // scale= stores the plain value 0-255. scale-table= names a slot from 1 to 4 and is stored
        // as the flag with the slot counted from 0, so scale-table=3 becomes the flag plus 2.
        box.scale = static_cast<uint16_t>(token.key == "scale" ? value : vrask::kBoxScaleTableFlag | (value - 1));
      } else {
        return Fail("unknown walk-box field '" + token.key + token.value + "'");
      }
    }
    if (number < 0 || !(cornerSeen[0] && cornerSeen[1] && cornerSeen[2] && cornerSeen[3])) {
      return Fail("a walk box needs box=<n> and its corners ul=, ur=, lr=, ll=");
    }
    // Twice the signed area: negative when the corners run anticlockwise on screen.
    int64_t area = 0;
    // Sums the cross product of each corner with the next one, the last wrapping round to the
    // first. For (0,0), (10,0), (10,10), (0,10) the terms are 0, 100, 100 and 0, so 200, twice the
    // area. Screen y grows downwards, which makes clockwise positive. An area of zero passes, so a
    // box may be a line or a point.
    for (int c = 0; c < 4; ++c) {
      const vrask::BoxPoint& p = *corners[c];
      const vrask::BoxPoint& q = *corners[(c + 1) % 4];
      area += static_cast<int64_t>(p.x) * q.y - static_cast<int64_t>(q.x) * p.y;
    }
    if (area < 0) return Fail("walk box corners must go clockwise on screen: ul, ur, lr, ll");
    SourceRoom* target = DeclaredRoom(room, "walk-box");
    if (!target) return false;
    // The next free number equals the count of boxes so far, so the position in the vector is the
    // box number and no gaps or repeats can arise.
    if (number != static_cast<int64_t>(target->walkBoxes.size())) {
      return Fail("walk box " + std::to_string(number) + " of room " + std::to_string(room) + " must be box " +
                  std::to_string(target->walkBoxes.size()) + " (boxes go in order from 0)");
    }
    target->walkBoxes.push_back(walkBox);
    return true;
  }

  // Low byte first: 0x1234 is appended as 34 12.
  static void putLE16(std::vector<uint8_t>* out, uint16_t value) {
    out->push_back(static_cast<uint8_t>(value));
    out->push_back(static_cast<uint8_t>(value >> 8));
  }
  static void appendBytes(std::vector<uint8_t>* out, const std::vector<uint8_t>& more) {
    out->insert(out->end(), more.begin(), more.end());
  }
  // A chunk: the tag in file order, the big-endian size with the header, then the bytes.
  static std::vector<uint8_t> block(const char* tag, const std::vector<uint8_t>& contents) {
    // Takes exactly four characters of the tag and no terminating zero. The size counts the 8
    // header bytes: 300 bytes of contents give 308, written as 00 00 01 34.
    std::vector<uint8_t> out(tag, tag + 4);
    const uint32_t size = static_cast<uint32_t>(contents.size()) + 8;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(size >> shift));
    appendBytes(&out, contents);
    return out;
  }

  // "WxH", each side 1..kFigureMaxSide.
  bool FigureSize(const Token& token, int* width, int* height) {
    // The value is split at its first 'x', so "24x40" gives 24 and 40. Because of that a width in
    // 0x notation cannot be used here. The outputs are set only when both sides are in range.
    const size_t x = token.value.find('x');
    int64_t w = 0, h = 0;
    if (x == std::string::npos || !parseNumber(token.value.substr(0, x), &w) ||
        !parseNumber(token.value.substr(x + 1), &h) || w < 1 || h < 1 || w > kFigureMaxSide || h > kFigureMaxSide) {
      return Fail(token.key + "= needs WxH, each 1.." + std::to_string(kFigureMaxSide));
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
  }

  // The fields of a sound resource built from a source: music=<file>, or a
  // digital effect from effect=<file> / effect-hex=<hex> with rate= and priority=.
  struct SoundFields {
    std::string music;
    std::vector<uint8_t> samples;
    // A separate flag, because an effect with no sample bytes still has to count as given.
    bool effect = false;
    // -1 means not given, as 0 is a valid code. The rate is required for an effect, while a
    // missing priority becomes 0.
    int rate = -1;
    int priority = -1;
  };

  // True when the token is a sound field (an error, if any, is left in error_).
  bool SoundField(const Token& token, SoundFields* sound) {
    // True means only that the key belongs to sounds, even if its value was bad. The caller has to
    // check the error string afterwards.
    int64_t value = 0;
    if (token.key == "music") {
      sound->music = token.value;
    } else if (token.key == "effect" || token.key == "effect-hex") {
      sound->effect = true;
      bool handled = false;
      Token contents = token;
      // Renames the key so that Contents() does the reading: effect= acts as file= and effect-hex=
      // as hex=, with the samples appended to their own buffer and not to the raw contents.
      contents.key = token.key == "effect" ? "file" : "hex";
      Contents(contents, &sound->samples, &handled);
    } else if (token.key == "rate" || token.key == "priority") {
      if (Value(token, 0, 255, &value)) (token.key == "rate" ? sound->rate : sound->priority) = static_cast<int>(value);
    } else {
      return false;
    }
    return true;
  }

  // Runs after the whole line is read, so the fields may come in any order. With neither music nor
  // an effect the raw contents stay as they are; otherwise exactly one of the three forms may be
  // present.
  bool BuildSound(const SoundFields& sound, SourceResource* resource) {
    if (sound.music.empty() && !sound.effect) {
      if (sound.rate >= 0 || sound.priority >= 0) return Fail("rate= and priority= belong to effect=");
      return true;
    }
    if (!resource->contents.empty() || (!sound.music.empty() && sound.effect)) {
      return Fail("a sound takes one of music=, effect= or raw contents");
    }
    if (sound.effect) {
      // Checked here and not while reading, because rate= may follow effect= on the line.
      if (sound.rate < 0) return Fail("an effect needs rate=<code>");
      resource->contents = BuildDigitalEffectSound(sound);
      return true;
    }
    if (sound.rate >= 0 || sound.priority >= 0) return Fail("rate= and priority= belong to effect=");
    const std::string path = baseFolder_.empty() ? sound.music : baseFolder_ + "/" + sound.music;
    std::ifstream file(path);
    if (!file) return Fail("cannot read '" + path + "'");
    std::stringstream text;
    text << file.rdbuf();
    std::string message;
    if (!BuildMusicSound(text.str(), &resource->contents, &message)) return Fail(path + ": " + message);
    return true;
  }

  // The caller has made sure that the rate was given, so the cast cannot turn -1 into 255; a
  // missing priority is replaced by 0 for the same reason.
  static std::vector<uint8_t> BuildDigitalEffectSound(const SoundFields& sound) {
    return MakeDigitalSound(sound.samples, static_cast<uint8_t>(sound.rate),
                            static_cast<uint8_t>(sound.priority < 0 ? 0 : sound.priority));
  }

  // digital-fx rate=<code> file=<samples> | hex=<samples>: one record of "classic/monster.sou".
  bool DigitalFx() {
    // Samples from several file= and hex= arguments join into one record. Records are kept in the
    // order of their lines.
    std::vector<uint8_t> samples;
    int64_t rate = -1;
    for (size_t i = 1; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      bool handled = false;
      if (token.key == "file" || token.key == "hex") {
        if (!Contents(token, &samples, &handled)) return false;
      } else if (token.key == "rate") {
        if (!Value(token, 0, 255, &rate)) return false;
      } else {
        return Fail("unknown digital-fx field '" + token.key + "'");
      }
    }
    if (rate < 0) return Fail("digital-fx needs rate=<code>");
    source_->digitalEffects.push_back(MakeEffectRecord(samples, static_cast<uint8_t>(rate)));
    return true;
  }

  bool Resource(int type, uint32_t tag) {
    // Reads the fields first and builds the contents afterwards. Raw data goes straight into the
    // resource, while picture, figure, glyph and sound fields are only noted, so each builder
    // below can refuse a line that also gave raw bytes.
    int figureWidth = 0, figureHeight = 0, figureColour = -1, cellWidth = 0, cellHeight = 0;
    std::string glyphFile, fontName, pictureFile, colours;
    bool fontGiven = false;
    SoundFields sound;
    SourceResource resource;
    resource.type = type;
    resource.tag = tag;
    resource.line = line_;
    if (!Number(1, 0xFFFF, &resource.number)) return false;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      bool handled = false;
      if (!Contents(token, &resource.contents, &handled)) return false;
      if (handled) continue;
      int64_t value = 0;
      if (token.key == "room") {
        if (!Value(token, 1, 255, &value)) return false;
        resource.room = static_cast<int>(value);
      } else if (token.key == "tag" && type == vrask::kResCostume && (token.value == "ANIM" || token.value == "COST")) {
        // A costume may name one of its two tags. Other resource types, and other tags, fall
        // through to the "unknown field" message.
        resource.tag = qon::MakeTag(token.value[0], token.value[1], token.value[2], token.value[3]);
      } else if (token.key == "figure" && type == vrask::kResCostume) {
        if (!FigureSize(token, &figureWidth, &figureHeight)) return false;
      } else if ((token.key == "picture" || token.key == "colours") && type == vrask::kResCostume) {
        (token.key == "picture" ? pictureFile : colours) = token.value;
      } else if (token.key == "cell" && type == vrask::kResCostume) {
        if (!FigureSize(token, &cellWidth, &cellHeight)) return false;
      } else if (token.key == "colour" && type == vrask::kResCostume) {
        if (!Value(token, 0, 255, &value)) return false;
        figureColour = static_cast<int>(value);
      } else if (token.key == "glyphs" && type == vrask::kResCharset) {
        glyphFile = token.value;
      } else if (token.key == "font" && type == vrask::kResCharset) {
        fontName = token.value;
        // Remembered apart from the name, so that font="" without glyphs= is still noticed.
        fontGiven = true;
      } else if (type == vrask::kResSound && SoundField(token, &sound)) {
        // SoundField() also returns true for a bad value, and the message it left is the only
        // sign. This relies on the error string being empty when the line starts.
        if (!error_->empty()) return false;
      } else {
        return Fail("unknown field '" + token.key + "'");
      }
    }
    if (resource.room == 0) return Fail("a resource needs room=<n>");
    if (type == vrask::kResSound && !BuildSound(sound, &resource)) return false;
    if (!pictureFile.empty()) {
      // Checked before composing, so that a line mixing kinds of contents is refused without
      // reading the picture.
      if (!resource.contents.empty() || figureWidth != 0 || figureColour >= 0) {
        return Fail("a picture costume takes no other contents");
      }
      // Pixels less than half opaque are the costume's colour 0, which is never drawn.
      SheetCostume sheet;
      // A size of 0 x 0 states no expected size; the cell below takes the picture's own
      // dimensions. The room needs its palette 0 above this line, even though the room itself is
      // not looked up here.
      if (!ComposedPicture(pictureFile, colours, resource.room, 0, 0, kCostumeTransparentIndex, "costume",
                           &sheet.picture)) {
        return false;
      }
      // Without cell= the whole picture is one cell.
      sheet.cellWidth = cellWidth != 0 ? cellWidth : sheet.picture.width;
      sheet.cellHeight = cellHeight != 0 ? cellHeight : sheet.picture.height;
      // The resource is appended at the end of this method, so the present size is the index it
      // will get. An index stays right when the vector grows, where a pointer would not.
      sheet.resource = source_->resources.size();
      std::string message;
      // Built once without animations, so the costume is complete even if no costume-anim line
      // follows.
      if (!BuildSheetCostume(sheet.picture, sheet.cellWidth, sheet.cellHeight, {}, &resource.contents, &message)) {
        return Fail(message);
      }
      sheets_[resource.number] = std::move(sheet);
    } else if (!colours.empty() || cellWidth != 0) {
      // Reached only without picture=, so these fields would otherwise be dropped silently.
      return Fail(std::string(cellWidth != 0 ? "cell=" : "colours=") + " belongs to picture=");
    } else if (figureWidth != 0) {
      if (!resource.contents.empty()) return Fail("a figure costume takes no other contents");
      resource.contents = BuildFigureCostume(figureWidth, figureHeight, static_cast<uint8_t>(figureColour));
    } else if (figureColour >= 0) {
      return Fail("colour= belongs to figure=");
    }
    if (!glyphFile.empty()) {
      if (!resource.contents.empty()) return Fail("a charset from glyphs= takes no other contents");
      if (!CharsetFromGlyphs(glyphFile, fontName, &resource.contents)) return false;
    } else if (fontGiven) {
      return Fail("font= belongs to glyphs=");
    }
    // Must stay the single place in this method that appends: a picture costume has already
    // recorded this position as its own.
    source_->resources.push_back(resource);
    return true;
  }

  // costume-anim <costume> frame=<0-63> facing=<left|right|down|up|side>[,...] limb<n>=<image>[,<image>...] ...:
  // the entries of an earlier picture costume; the costume is built again with them.
  bool CostumeAnim() {
    int number = 0;
    if (!Number(1, 0xFFFF, &number)) return false;
    // Only costumes built from picture= are in this map. One made from raw bytes or a figure has
    // no kept picture to build from again, and is refused like an unknown number.
    const auto found = sheets_.find(number);
    if (found == sheets_.end()) {
      return Fail("costume-anim needs costume " + std::to_string(number) + " from picture= before it");
    }
    SheetCostume& sheet = found->second;
    int64_t frame = -1;
    std::vector<int> facings;
    std::vector<std::pair<int, std::vector<int>>> limbs;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      if (token.key == "frame") {
        if (!Value(token, 0, kCostumeEntries / 4 - 1, &frame)) return false;
      } else if (token.key == "facing") {
        for (const std::string& name : Split(token.value)) {
          static const char* const kFacings[4] = {"left", "right", "down", "up"};
          const size_t before = facings.size();
          for (int f = 0; f < 4; ++f) {
            // "side" matches both left and right, so it adds facings 0 and 1 and the same images
            // serve both directions.
            if (name == kFacings[f] || (name == "side" && f < 2)) facings.push_back(f);
          }
          // A list that has not grown means that the word matched none of the names, an empty word
          // included.
          if (facings.size() == before) return Fail("facing= takes left, right, down, up or side, not '" + name + "'");
        }
      } else if (int64_t limb = 0; token.key.rfind("limb", 0) == 0 && parseNumber(token.key.substr(4), &limb) &&
                                    limb >= 0 && limb < kCostumeLimbs) {
        // The digits after "limb" give the limb number, so limb2=3,4 is limb 2 showing image 3 and
        // then image 4. Each image number has to fit in a byte.
        std::vector<int> images;
        for (const std::string& image : Split(token.value)) {
          int64_t value = 0;
          if (!parseNumber(image, &value) || value < 0 || value > 0xFF) {
            return Fail(token.key + "= needs image numbers separated by commas, not '" + token.value + "'");
          }
          images.push_back(static_cast<int>(value));
        }
        limbs.emplace_back(static_cast<int>(limb), images);
      } else {
        return Fail("unknown costume-anim field '" + (token.key.empty() ? token.value : token.key) + "'");
      }
    }
    if (frame < 0 || facings.empty() || limbs.empty()) return Fail("costume-anim needs frame=, facing= and a limb<n>=");
    // Four entries per frame, one for each facing: frame 2 facing down (2) is entry 2 * 4 + 2 =
    // 10. All facings on the line get the same limbs.
    for (int facing : facings) sheet.animations.push_back({static_cast<int>(frame) * 4 + facing, limbs});
    std::string message;
    // The costume is built from the kept picture with the full list of animations, those of
    // earlier lines included, and the result goes into the resource already stored in the source.
    if (!BuildSheetCostume(sheet.picture, sheet.cellWidth, sheet.cellHeight, sheet.animations,
                           &source_->resources[sheet.resource].contents, &message)) {
      return Fail(message);
    }
    return true;
  }

  // The comma-separated words of a value.
  static std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> words;
    // The <= makes an empty list, or one ending in a comma, yield a final empty word, which
    // callers then refuse. For "1,2" the start runs 0, 2, 4 and stops, as 4 is past the size of 3.
    for (size_t start = 0; start <= list.size();) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      words.push_back(list.substr(start, comma - start));
      start = comma + 1;
    }
    return words;
  }

  bool Object() {
    SourceObject object;
    object.line = line_;
    if (!Number(1, 0xFFFF, &object.number)) return false;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      int64_t value = 0;
      if (token.key == "owner" || token.key == "state") {
        // Owner and state are each limited to 4 bits, 0-15; the class value may use all 32 bits.
        if (!Value(token, 0, 15, &value)) return false;
        (token.key == "owner" ? object.owner : object.state) = static_cast<int>(value);
      } else if (token.key == "class") {
        if (!Value(token, 0, 0xFFFFFFFFll, &value)) return false;
        object.classes = static_cast<uint32_t>(value);
      } else {
        return Fail("unknown object field '" + token.key + "'");
      }
    }
    source_->objects.push_back(object);
    return true;
  }

  bool Array() {
    SourceArray array;
    array.line = line_;
    // Bounds only the variable number itself. Whether it lies below the declared count of
    // variables is checked when the data is built, since a maxs line may still follow.
    if (!Number(1, 0x0FFF, &array.variable)) return false;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      int64_t value = 0;
      if (token.key == "a" || token.key == "b") {
        if (!Value(token, 0, 0xFFFE, &value)) return false;
        (token.key == "a" ? array.a : array.b) = static_cast<int>(value);
      } else if (token.key == "kind" && (token.value == "byte" || token.value == "word")) {
        array.kind = token.value == "byte" ? fmt::kArrayKindBytes : 2;
      } else {
        return Fail("unknown array field '" + token.key + "'");
      }
    }
    source_->arrays.push_back(array);
    return true;
  }

  bool Text() {
    // The position is the language number: en is 0 and de is 3.
    static const char* const kLanguageKeys[5] = {"en", "fr", "it", "de", "es"};
    // The key has to be quoted, so a bare word or a field in its place is refused instead of being
    // taken as the text.
    if (tokens_->size() < 2 || !(*tokens_)[1].key.empty() || !(*tokens_)[1].quoted) {
      return Fail("'text' needs the quoted text it replaces");
    }
    SourceText text;
    text.line = line_;
    std::string problem;
    // The key is converted like the translations, so both are held in the same encoding.
    if (!ToClassicEncoding((*tokens_)[1].value, &text.key, &problem)) return Fail(problem);
    // Every language starts as the key text and a given translation replaces it, so a language
    // left out shows the original and not an empty text.
    for (std::string& language : text.languages) language = text.key;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      int language = -1;
      for (int l = 0; l < 5; ++l) {
        if (token.key == kLanguageKeys[l]) language = l;
      }
      if (language < 0) return Fail("unknown language '" + token.key + "'");
      if (!ToClassicEncoding(token.value, &text.languages[language], &problem)) return Fail(problem);
    }
    source_->texts.push_back(text);
    return true;
  }

  // replacement-charset <1-6> languages=<l>,<l>,... glyphs=<file> font=<name>
  bool ReplacementCharset() {
    SourceReplacementCharset replacement;
    replacement.line = line_;
    if (!Number(1, fmt::kReplacementCharsets, &replacement.charset)) return false;
    std::string glyphFile, fontName;
    for (size_t i = 2; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      if (token.key == "languages") {
        std::istringstream list(token.value);
        std::string item;
        // getline splits at commas, and an empty item, as in "1,,2", goes on to the check below.
        while (std::getline(list, item, ',')) {
          // Just a single character is accepted: "3" gives 3, while "12" or an empty item becomes
          // 0 and fails the range check.
          const int language = item.size() == 1 ? item[0] - '0' : 0;
          if (language < 1 || language > fmt::kReplacementLanguages) {
            return Fail("languages are 1-" + std::to_string(fmt::kReplacementLanguages) + ", got '" + item + "'");
          }
          replacement.languages.push_back(language);
        }
      } else if (token.key == "glyphs") {
        glyphFile = token.value;
      } else if (token.key == "font") {
        fontName = token.value;
      } else {
        return Fail("unknown replacement-charset field '" + token.key + "'");
      }
    }
    if (replacement.languages.empty()) return Fail("a replacement charset needs languages=<1-4>,...");
    if (glyphFile.empty()) return Fail("a replacement charset needs glyphs=<file>");
    // Compares with the earlier lines before any glyph file is read. A charset may appear on
    // several lines as long as the languages do not overlap, since a language and charset pair has
    // room for one replacement.
    for (const SourceReplacementCharset& other : source_->replacementCharsets) {
      if (other.charset != replacement.charset) continue;
      for (int language : replacement.languages) {
        if (std::find(other.languages.begin(), other.languages.end(), language) != other.languages.end()) {
          return Fail("charset " + std::to_string(replacement.charset) + " of language " + std::to_string(language) +
                      " is replaced on line " + std::to_string(other.line) + " already");
        }
      }
    }
    if (!CharsetFromGlyphs(glyphFile, fontName, &replacement.contents)) return false;
    source_->replacementCharsets.push_back(std::move(replacement));
    return true;
  }

  // --- palettes and colour cycles ---

  // palette room=<n> index=<n> colors=rrggbb,rrggbb,... (hex=, file=, text=, size= add raw RGB bytes)
  bool Palette() {
    SourcePalette palette;
    palette.line = line_;
    // Room and index start at -1 because index 0 is valid and a missing field must be told apart
    // from it. Whether the room exists is left to the builder, so a palette line may stand above
    // its room line.
    palette.room = -1;
    palette.index = -1;
    for (size_t i = 1; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      bool handled = false;
      if (!Contents(token, &palette.rgb, &handled)) return false;
      if (handled) continue;
      int64_t value = 0;
      if (token.key == "room" || token.key == "index") {
        if (!Value(token, token.key == "room" ? 1 : 0, 255, &value)) return false;
        (token.key == "room" ? palette.room : palette.index) = static_cast<int>(value);
      } else if (token.key == "colors") {
        std::string list = token.value;
        // Same splitting as in Split(): an empty list or a trailing comma gives an empty colour,
        // which the length check refuses.
        for (size_t start = 0; start <= list.size();) {
          size_t comma = list.find(',', start);
          if (comma == std::string::npos) comma = list.size();
          const std::string colour = list.substr(start, comma - start);
          // The length is tested first, as parseHex would accept any even number of digits and
          // "0000" would add two bytes. "fcfcfc" adds FC FC FC.
          if (colour.size() != 6 || !parseHex(colour, &palette.rgb)) {
            return Fail("colors= needs rrggbb colours separated by commas, not '" + colour + "'");
          }
          start = comma + 1;
        }
      } else {
        return Fail("unknown palette field '" + token.key + token.value + "'");
      }
    }
    if (palette.room < 0 || palette.index < 0) return Fail("a palette needs room=<n> and index=<n>");
    // Tested on the total, since colors= and the raw data arguments on one line add to the same
    // bytes.
    if (palette.rgb.size() % 3 != 0) return Fail("palette bytes are not whole RGB triplets");
    if (palette.rgb.size() > 3u * vrask::format::kMaxPaletteColors) {
      return Fail("palette has " + std::to_string(palette.rgb.size() / 3) + " colours, more than " +
                  std::to_string(vrask::format::kMaxPaletteColors));
    }
    source_->palettes.push_back(palette);
    return true;
  }

  // color-cycle room=<n> slot=<1-16> delay=<n> [flags=<n>] first=<n> last=<n> [backwards]
  bool ColorCycle() {
    SourceColorCycle cycle;
    cycle.line = line_;
    // -1 marks the required fields as not given. flags= is optional and starts at 0.
    int64_t room = -1, slot = -1, delay = -1, flags = 0, first = -1, last = -1;
    bool backwards = false;
    for (size_t i = 1; i < tokens_->size(); ++i) {
      const Token& token = (*tokens_)[i];
      if (token.key.empty() && token.value == "backwards") {
        backwards = true;
        continue;
      }
      struct Field {
        const char* key;
        int64_t minimum, maximum;
        int64_t* out;
      };
      const Field fields[] = {{"room", 1, 255, &room},       {"slot", 1, vrask::format::kCycleSlots, &slot},
                              {"delay", 0, 0xFFFF, &delay},  {"flags", 0, 0xFFFF, &flags},
                              {"first", 0, 255, &first},     {"last", 0, 255, &last}};
      bool handled = false;
      for (const Field& field : fields) {
        if (token.key != field.key) continue;
        if (!Value(token, field.minimum, field.maximum, field.out)) return false;
        handled = true;
      }
      if (!handled) return Fail("unknown color-cycle field '" + token.key + token.value + "'");
    }
    if (room < 0 || slot < 0 || delay < 0 || first < 0 || last < 0) {
      return Fail("a color-cycle needs room=, slot=, delay=, first= and last=");
    }
    // Equal values are allowed and describe a range of one entry.
    if (first > last) return Fail("color-cycle first " + std::to_string(first) + " is above last " + std::to_string(last));
    cycle.room = static_cast<int>(room);
    cycle.slot = static_cast<int>(slot);
    cycle.delay = static_cast<int>(delay);
    // The word "backwards" sets one bit on top of flags=, so it adds to the given flags and does
    // not replace them.
    cycle.flags = static_cast<int>(flags) | (backwards ? vrask::format::kCycleBackwards : 0);
    cycle.first = static_cast<int>(first);
    cycle.last = static_cast<int>(last);
    source_->colorCycles.push_back(cycle);
    return true;
  }

  // A picture costume as the costume-anim lines after it build it again.
  struct SheetCostume {
    // Kept in full, because each costume-anim line encodes the costume again from these pixels.
    IndexedPicture picture;
    int cellWidth = 0, cellHeight = 0;
    size_t resource = 0;  // in source_->resources
    // Grows with each animation line of the costume, and is passed whole to every rebuild.
    std::vector<CostumeAnimation> animations;
  };

  std::string baseFolder_;
  ClassicSource* source_;
  // A later picture costume with the same number takes the place of the earlier one, so animation
  // lines extend the latest.
  std::map<int, SheetCostume> sheets_;  // by costume number
  const std::vector<Token>* tokens_ = nullptr;
  // Points to the message string of the line being parsed, and is set at the start of Parse().
  std::string* error_ = nullptr;
  int line_ = 0;
};

}  // namespace

// Appends to the given source and stops at the first bad line, leaving the records of the lines
// before it in place, so the source should not be used after a false result. An empty text
// succeeds and adds nothing.
bool ParseClassicSource(const std::string& text, const std::string& baseFolder, ClassicSource* source,
                        std::string* error) {
  LineParser parser(baseFolder, source);
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  while (std::getline(lines, line)) {
    // Counted before the line is looked at, so blank lines count too and the number matches what a
    // text editor shows.
    ++lineNumber;
    std::vector<Token> tokens;
    // A new string for every line, which gives the parser the empty message it relies on.
    std::string message;
    bool ok = source_tokens::TokenizeLine(line, &tokens, &message);
    // A line that yields no tokens is skipped, which also keeps Parse() from reading a first token
    // that is not there.
    if (ok && !tokens.empty()) ok = parser.Parse(lineNumber, tokens, &message);
    if (!ok) {
      *error = "line " + std::to_string(lineNumber) + ": " + message;
      return false;
    }
  }
  return true;
}

}  // namespace classic_builder

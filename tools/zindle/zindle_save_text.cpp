/*
 * Converts a saved game between a readable line-by-line description and its binary image, and adds
 * or removes the XOR that slot files carry. WriteSaveFromText splits each line into words and
 * gives them to Parser, which fills one SavedGame and a list of Records; the image is laid out
 * only after the last line has been read, so most lines may come in any order. DumpSave has
 * ZindleReadSaveImage decode an image, then prints it in the same line syntax. An image passes
 * through ScrambleForSlot on its way to a slot file, and a slot file through UnscrambleSlot before
 * DumpSave.
 */
#include "tools/zindle/zindle_save_text.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include "tools/classic/option_numbers.h"
#include "zindle/save_stream.h"
#include "zindle/zindle_format.h"

namespace zindle_save {

namespace {

using zindle::SavedGame;

// The least size of a slot file; ScrambleForSlot fills a shorter image up to it.
constexpr size_t kSlotBytes = 8192;

// One variable-length entry that follows the fixed part. Strings and inventory copies carry data,
// and inventory copies an object too; the room, costume, script and sound entries carry only the
// use byte.
struct Record {
  uint8_t type = 0;
  uint8_t number = 0;
  uint16_t object = 0;
  std::vector<uint8_t> data;  // block bytes 4 onward
  uint8_t use = 0;
};

// Splits "a b key=value "quoted text"" into words; quotes keep blanks.
std::vector<std::string> words(const std::string& line) {
  // A quote only switches the mode and is not kept, and there is no escape for it, so a word
  // cannot contain one. For example, string 3 "a b" gives the three words string, 3 and a b.
  std::vector<std::string> out;
  std::string current;
  // any tells an empty quoted word from no word at all: "" still counts as a word, while a run of
  // blanks adds none.
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
      continue;
    }
    // Outside quotes a # ends the line's content, so a line with only a remark gives no words and
    // the caller skips it.
    if (!quoted && c == '#') break;
    // The carriage return counts as a blank, so lines ending in CR LF do not leave it stuck to
    // their last word.
    if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (any) out.push_back(current);
      current.clear();
      any = false;
      continue;
    }
    current.push_back(c);
    any = true;
  }
  if (any) out.push_back(current);
  return out;
}

// Turns one split line at a time into changes to the game or new entries in the record list. Both
// are borrowed from the caller and must outlive the parser. Values are stored as they are read, so
// a failed line may leave earlier fields of that line changed; the caller gives up on the whole
// description then.
class Parser {
 public:
  Parser(SavedGame* game, std::vector<Record>* records) : g_(game), records_(records) {}

  bool Line(const std::vector<std::string>& w, std::string* why) {
    // Needs at least one word; WriteSaveFromText skips empty lines before calling this.
    const std::string& what = w[0];
    if (what == "version") return Set(w, 1, 0, 255, &g_->version, why);
    if (what == "var") return Indexed(w, zindle::kSavedVariables, 0xFFFF, g_->vars, why);
    if (what == "flags") return Indexed(w, zindle::fmt::kMaxObjects, 255, g_->objectFlags, why);
    if (what == "alias") return Indexed(w, zindle::kAliasEntries, 255, g_->alias, why);
    if (what == "current") return Set(w, 1, 0, 255, &g_->current, why);
    if (what == "interface") return Set(w, 1, 0, 255, &g_->interfaceFlags, why);
    // The first list holds the byte fields (0 to 255), the second the 16-bit ones (0 to 65535). So
    // timer=300 is taken here, while state=300 is refused.
    if (what == "message") return Fields(w, 1, {{"state", &g_->messageState}, {"position", &g_->messagePosition}, {"speed-step", &g_->speedStep}}, {{"timer", &g_->messageTimer}, {"speed-base", &g_->speedBase}}, why);
    if (what == "override") return Fields(w, 1, {{"slot", &g_->overrideSlot}}, {{"position", &g_->overridePosition}}, why);
    if (what == "cutscene") return Fields(w, 1, {{"slot", &g_->cutsceneSlot}, {"var21", &g_->cutsceneVar21}, {"flags", &g_->cutsceneFlags}, {"room", &g_->cutsceneRoom}, {"camera", &g_->cutsceneCameraMode}}, {}, why);
    if (what == "actor") return Actor(w, why);
    if (what == "slot") return Slot(w, why);
    if (what == "verb") return Verb(w, why);
    if (what == "string") return Block(w, zindle::kSavedStrings, why);
    if (what == "inventory") return Block(w, zindle::kSavedInventory, why);
    if (what == "use") return Use(w, why);
    *why = "unknown line '" + what + "'";
    return false;
  }

 private:
  // Reads the word at index `at`, which must be the line's last. The range given has to fit T,
  // because the cast would drop higher bits: current 300 is refused by the limit of 255 rather
  // than stored as 44.
  template <typename T>
  bool Set(const std::vector<std::string>& w, size_t at, long low, long high, T* out, std::string* why) {
    long v = 0;
    if (w.size() != at + 1 || !option_numbers::ParseNumberInRange(w[at], low, high, &v)) {
      *why = "'" + w[0] + "' takes a number from " + std::to_string(low) + " to " + std::to_string(high);
      return false;
    }
    *out = static_cast<T>(v);
    return true;
  }
  template <typename T>
  bool Indexed(const std::vector<std::string>& w, int count, long high, T* table, std::string* why) {
    long n = 0;
    if (w.size() != 3 || !option_numbers::ParseNumberInRange(w[1], 0, count - 1, &n)) {
      *why = "'" + w[0] + "' takes an index below " + std::to_string(count) + " and a value";
      return false;
    }
    // Set parses the third word and checks its range. For var 25 300, n is 25 and 300 goes into
    // table[25].
    return Set(w, 2, 0, high, &table[n], why);
  }
  // key=value words from `from` on; bytes and words by name.
  bool Fields(const std::vector<std::string>& w, size_t from, std::map<std::string, uint8_t*> bytes,
              std::map<std::string, uint16_t*> wordsByName, std::string* why) {
    // Each word is tried as a byte field, then as a 16-bit field, then as a list through Extra. A
    // word without = gets an empty value. Fields not named keep what they had, and a name given
    // twice keeps the last value.
    for (size_t i = from; i < w.size(); ++i) {
      const size_t eq = w[i].find('=');
      const std::string key = w[i].substr(0, eq);
      const std::string value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
      long v = 0;
      if (auto b = bytes.find(key); b != bytes.end() && option_numbers::ParseNumberInRange(value, 0, 255, &v)) {
        *b->second = static_cast<uint8_t>(v);
      } else if (auto wd = wordsByName.find(key); wd != wordsByName.end() && option_numbers::ParseNumberInRange(value, 0, 0xFFFF, &v)) {
        *wd->second = static_cast<uint16_t>(v);
      } else if (!Extra(key, value)) {
        *why = "'" + w[0] + "': '" + w[i] + "' is not one of its fields or out of range";
        return false;
      }
    }
    // extra_ points at a map local to Actor or Slot, so it must not outlast their call. Clearing
    // it also keeps those list names from being accepted on a later verb or message line.
    extra_ = nullptr;
    return true;
  }
  // Lists of bytes (old=a,b; remap=16 values; delay=lo,mid,hi) for the record being read.
  bool Extra(const std::string& key, const std::string& value) {
    // Without a list map, as for verb or message lines, an unknown name is simply an error.
    if (!extra_) return false;
    auto it = extra_->find(key);
    if (it == extra_->end()) return false;
    std::vector<uint8_t> list;
    std::stringstream in(value);
    std::string item;
    while (std::getline(in, item, ',')) {
      long v = 0;
      if (!option_numbers::ParseNumberInRange(item, 0, 255, &v)) return false;
      list.push_back(static_cast<uint8_t>(v));
    }
    // The count must match exactly, and nothing is stored until the whole list has parsed:
    // delay=1,2 is refused and leaves the slot's delay as it was.
    if (list.size() != it->second.second) return false;
    for (size_t i = 0; i < list.size(); ++i) it->second.first[i] = list[i];
    return true;
  }
  // Checks the index in the second word for actor, slot and verb lines; their fields start at the
  // third word.
  bool Record(const std::vector<std::string>& w, int count, long* n, std::string* why) {
    if (w.size() < 2 || !option_numbers::ParseNumberInRange(w[1], 0, count - 1, n)) {
      *why = "'" + w[0] + "' takes a number below " + std::to_string(count);
      return false;
    }
    return true;
  }
  bool Actor(const std::vector<std::string>& w, std::string* why) {
    long n = 0;
    if (!Record(w, zindle::kActors, &n, why)) return false;
    zindle::Actor& a = g_->actors[n];
    // Maps each list name to where its bytes go and how many there must be. Both names are taken
    // whatever the game's version is.
    std::map<std::string, std::pair<uint8_t*, size_t>> lists = {{"old", {a.oldSaveBytes, 2}}, {"remap", {a.remap, 16}}};
    extra_ = &lists;
    return Fields(w, 2, {{"facing", &a.facing}, {"slot", &a.slot}, {"room", &a.room}, {"costume", &a.costume}, {"x", &a.x}, {"y", &a.y}, {"elevation", &a.elevation}, {"colour", &a.talkColour}, {"sound", &a.talkSound}}, {}, why);
  }
  bool Slot(const std::vector<std::string>& w, std::string* why) {
    long n = 0;
    if (!Record(w, zindle::kScriptSlots, &n, why)) return false;
    zindle::ScriptSlot& s = g_->slots[n];
    std::map<std::string, std::pair<uint8_t*, size_t>> lists = {{"delay", {s.delay, 3}}};
    extra_ = &lists;
    return Fields(w, 2, {{"status", &s.status}, {"kind", &s.kind}, {"number", &s.number}}, {{"offset", &s.offset}}, why);
  }
  bool Verb(const std::vector<std::string>& w, std::string* why) {
    long n = 0;
    if (!Record(w, zindle::kVerbSlots, &n, why)) return false;
    zindle::VerbSlot& v = g_->verbs[n];
    return Fields(w, 2, {{"key", &v.key}, {"row", &v.row}, {"end-row", &v.endRow}, {"column", &v.column}, {"end-column", &v.endColumn}, {"id", &v.id}, {"kind", &v.kind}}, {}, why);
  }
  // string ENTRY "text"   or   inventory SLOT OBJECT hex
  bool Block(const std::vector<std::string>& w, uint8_t type, std::string* why) {
    // The qualified name is needed because the method Record hides the type of the same name
    // inside this class.
    zindle_save::Record r;
    r.type = type;
    long n = 0, object = 0;
    const bool strings = type == zindle::kSavedStrings;
    // A string line has three words and an inventory line four. The object is parsed only for
    // inventory lines, so it stays 0 for strings.
    if (w.size() != (strings ? 3u : 4u) || !option_numbers::ParseNumberInRange(w[1], 0, strings ? zindle::kStringEntries - 1 : zindle::kInventorySlots - 1, &n) ||
        (!strings && !option_numbers::ParseNumberInRange(w[2], 0, 0xFFFF, &object))) {
      *why = strings ? "'string' takes an entry and a quoted text" : "'inventory' takes a slot, an object and hex bytes";
      return false;
    }
    r.number = static_cast<uint8_t>(n);
    r.object = static_cast<uint16_t>(object);
    const std::string& data = w.back();
    if (strings) {
      r.data.assign(data.begin(), data.end());
      // The closing zero is part of the stored text; DumpSave stops at it and so leaves out the
      // padding behind it.
      r.data.push_back(0);
    } else {
      if (data.size() % 2 != 0) {
        *why = "'inventory': hex bytes come in pairs";
        return false;
      }
      for (size_t i = 0; i < data.size(); i += 2) {
        long v = 0;
        // The 0x prefix has the pair read as hexadecimal, so 1f becomes 31.
        if (!option_numbers::ParseNumberInRange("0x" + data.substr(i, 2), 0, 255, &v)) {
          *why = "'inventory': '" + data.substr(i, 2) + "' is not a hex byte";
          return false;
        }
        r.data.push_back(static_cast<uint8_t>(v));
      }
    }
    while ((r.data.size() + 4) % 8 != 0) r.data.push_back(0);  // heap sizes are multiples of 8
    records_->push_back(r);
    return true;
  }
  bool Use(const std::vector<std::string>& w, std::string* why) {
    static const std::map<std::string, uint8_t> kTypes = {{"room", zindle::kSavedRoomAge}, {"costume", zindle::kSavedCostumeUse}, {"script", zindle::kSavedScriptUse}, {"sound", zindle::kSavedSoundUse}};
    long n = 0, use = 0;
    // The word count is checked before w[1] is read; a wrong count ends up as an unknown type and
    // gives the same message.
    auto type = w.size() == 4 ? kTypes.find(w[1]) : kTypes.end();
    if (type == kTypes.end() || !option_numbers::ParseNumberInRange(w[2], 0, 255, &n) || !option_numbers::ParseNumberInRange(w[3], 0, 255, &use)) {
      *why = "'use' takes room, costume, script or sound, a number and a use byte";
      return false;
    }
    zindle_save::Record r;
    r.type = type->second;
    r.number = static_cast<uint8_t>(n);
    r.use = static_cast<uint8_t>(use);
    records_->push_back(r);
    return true;
  }

  SavedGame* g_;
  std::vector<zindle_save::Record>* records_;
  std::map<std::string, std::pair<uint8_t*, size_t>>* extra_ = nullptr;
};

// Appends a 16-bit value low byte first: 0x1234 becomes 34 12.
void put(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}

}  // namespace

// Returns false at the first bad line, with its number in error. The image is left untouched by a
// bad line, but has already been filled when a poke turns out to lie past its end.
bool WriteSaveFromText(const std::string& text, std::vector<uint8_t>* image, std::string* error) {
  auto game = std::make_unique<SavedGame>();
  // Starting values for whatever the description leaves out: no current, cutscene or override
  // slot, and a remap that sends each entry to itself.
  game->version = zindle::kSaveVersion;
  game->current = game->cutsceneSlot = game->overrideSlot = zindle::kNoSlot;
  game->speedBase = 60;
  game->speedStep = 6;
  for (zindle::Actor& a : game->actors) {
    for (int i = 0; i < 16; ++i) a.remap[i] = static_cast<uint8_t>(i);
  }
  std::vector<Record> records;
  // Pokes and the length are held back until the image is complete, since their offsets refer to
  // the finished bytes. A length of -1 means none was given.
  std::vector<std::pair<size_t, uint8_t>> pokes;
  long length = -1;
  Parser parser(game.get(), &records);
  std::istringstream in(text);
  std::string line;
  // n also counts blank and remark lines, so the number in an error matches the line in the text.
  for (int n = 1; std::getline(in, line); ++n) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    std::string why;
    long at = 0, value = 0;
    bool ok = true;
    if (w[0] == "poke") {
      ok = w.size() == 3 && option_numbers::ParseNumberInRange(w[1], 0, 65535, &at) && option_numbers::ParseNumberInRange(w[2], 0, 255, &value);
      if (ok) pokes.emplace_back(static_cast<size_t>(at), static_cast<uint8_t>(value));
      // why is set even when the line is good; it is used only if ok is false.
      why = "'poke' takes an offset and a byte";
    } else if (w[0] == "length") {
      ok = w.size() == 2 && option_numbers::ParseNumberInRange(w[1], 0, 65535, &length);
      why = "'length' takes a number up to 65535";
    } else {
      ok = parser.Line(w, &why);
    }
    if (!ok) {
      *error = "line " + std::to_string(n) + ": " + why;
      return false;
    }
  }
  image->clear();
  zindle::ZindleWriteSaveFixedPart(*game, image);
  // Blocks first (strings, then inventory copies), then the use records as listed.
  for (uint8_t type : {zindle::kSavedStrings, zindle::kSavedInventory}) {
    // Keeps the listed order within each type. After type, number and, for inventory, the object
    // comes the block itself: its size with header, a zero, the number again, then the data.
    // String 3 "Hello" gives type, 3, 16 0, 0, 3 and 12 data bytes.
    for (const Record& r : records) {
      if (r.type != type) continue;
      image->push_back(r.type);
      image->push_back(r.number);
      if (type == zindle::kSavedInventory) put(image, r.object);
      put(image, static_cast<uint16_t>(r.data.size() + 4));
      image->push_back(0);
      image->push_back(r.number);
      image->insert(image->end(), r.data.begin(), r.data.end());
    }
  }
  for (const Record& r : records) {
    if (r.type == zindle::kSavedStrings || r.type == zindle::kSavedInventory) continue;
    image->insert(image->end(), {r.type, r.number, r.use});
  }
  image->push_back(zindle::kSaveEnd);
  zindle::ZindleFinishSaveImage(image);
  // Done after ZindleFinishSaveImage so that the given value is what stays in the first two bytes,
  // low byte first: 300 is stored as 44 1. The image itself is not cut or extended to match.
  if (length >= 0) {
    (*image)[0] = static_cast<uint8_t>(length);
    (*image)[1] = static_cast<uint8_t>(length >> 8);
  }
  // Pokes come last, so they can also replace the length bytes, and a later poke at the same
  // offset wins. They change existing bytes only and never make the image longer.
  for (const auto& [at, value] : pokes) {
    if (at >= image->size()) {
      *error = "poke at " + std::to_string(at) + " is past the image of " + std::to_string(image->size()) + " bytes";
      return false;
    }
    (*image)[at] = value;
  }
  return true;
}

// On a refused image, returns false with the reader's reason in error and leaves out unchanged.
bool DumpSave(const std::vector<uint8_t>& image, std::string* out, std::string* error) {
  auto game = std::make_unique<SavedGame>();
  if (!zindle::ZindleReadSaveImage(image.data(), image.size(), zindle::fmt::kRoomEntries, game.get(), error)) return false;
  const SavedGame& g = *game;
  std::ostringstream o;
  o << "# " << g.length << " bytes\n";
  // The int casts matter throughout: a uint8_t sent to a stream is printed as a character, not as
  // a number.
  o << "version " << int(g.version) << "\n";
  o << "message state=" << int(g.messageState) << " position=" << int(g.messagePosition) << " timer=" << g.messageTimer
    << " speed-base=" << g.speedBase << " speed-step=" << int(g.speedStep) << "\n";
  o << "override slot=" << int(g.overrideSlot) << " position=" << g.overridePosition << "\n";
  o << "cutscene slot=" << int(g.cutsceneSlot) << " var21=" << int(g.cutsceneVar21) << " flags=" << int(g.cutsceneFlags)
    << " room=" << int(g.cutsceneRoom) << " camera=" << int(g.cutsceneCameraMode) << "\n";
  o << "interface " << int(g.interfaceFlags) << "\n";
  o << "current " << int(g.current) << "\n";
  // Entries of 0 are left out of the variables, flags and aliases to keep the text short; reading
  // it back relies on a new SavedGame holding 0 there.
  for (int i = 0; i < zindle::kSavedVariables; ++i) {
    if (g.vars[i] != 0) o << "var " << i << " " << g.vars[i] << "\n";
  }
  for (int i = 0; i < zindle::fmt::kMaxObjects; ++i) {
    if (g.objectFlags[i] != 0) o << "flags " << i << " " << int(g.objectFlags[i]) << "\n";
  }
  for (int i = 0; i < zindle::kAliasEntries; ++i) {
    if (g.alias[i] != 0) o << "alias " << i << " " << int(g.alias[i]) << "\n";
  }
  for (int i = 0; i < zindle::kActors; ++i) {
    const zindle::Actor& a = g.actors[i];
    o << "actor " << i << " facing=" << int(a.facing) << " slot=" << int(a.slot) << " room=" << int(a.room)
      << " costume=" << int(a.costume) << " x=" << int(a.x) << " y=" << int(a.y) << " elevation=" << int(a.elevation)
      << " colour=" << int(a.talkColour) << " sound=" << int(a.talkSound);
    // A version 0 game prints its two old bytes in place of the 16 remap entries.
    if (g.version == 0) {
      o << " old=" << int(a.oldSaveBytes[0]) << "," << int(a.oldSaveBytes[1]);
    } else {
      o << " remap=";
      for (int k = 0; k < 16; ++k) o << (k ? "," : "") << int(a.remap[k]);
    }
    o << "\n";
  }
  for (int i = 0; i < zindle::kScriptSlots; ++i) {
    const zindle::ScriptSlot& s = g.slots[i];
    // A slot counts as unused when status, offset and number are all 0; its delay and kind are not
    // looked at.
    if (s.status == 0 && s.offset == 0 && s.number == 0) continue;
    o << "slot " << i << " offset=" << s.offset << " status=" << int(s.status) << " delay=" << int(s.delay[0]) << ","
      << int(s.delay[1]) << "," << int(s.delay[2]) << " kind=" << int(s.kind) << " number=" << int(s.number) << "\n";
  }
  for (int i = 0; i < zindle::kVerbSlots; ++i) {
    const zindle::VerbSlot& v = g.verbs[i];
    o << "verb " << i << " key=" << int(v.key) << " row=" << int(v.row) << " end-row=" << int(v.endRow) << " column="
      << int(v.column) << " end-column=" << int(v.endColumn) << " id=" << int(v.id) << " kind=" << int(v.kind) << "\n";
  }
  for (const zindle::SavedBlock& b : g.blocks) {
    // imageAt is where the block's 4-byte header starts, and b.size includes that header. The
    // loops below have no bounds check of their own, so they rely on sizes of at least 4 that stay
    // inside the image.
    const uint8_t* data = image.data() + b.imageAt + 4;
    const size_t size = b.size - 4u;
    if (b.type == zindle::kSavedStrings) {
      std::string text;
      for (size_t i = 0; i < size && data[i] != 0; ++i) text.push_back(static_cast<char>(data[i]));
      o << "string " << int(b.number) << " \"" << text << "\"\n";
    } else {
      o << "inventory " << int(b.number) << " " << b.object << " ";
      char hex[3];
      // Prints the padding too. A block whose size is a multiple of 8 therefore gets no further
      // padding when Block reads it back.
      for (size_t i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof(hex), "%02x", data[i]);
        o << hex;
      }
      o << "\n";
    }
  }
  // Indexed by record type, so the positions must agree with the kSaved constants, and the names
  // with those in Parser::Use.
  static const char* const kUseNames[] = {"", "", "costume", "room", "", "script", "sound"};
  for (const zindle::SavedUse& u : g.uses) o << "use " << kUseNames[u.type] << " " << int(u.number) << " " << int(u.use) << "\n";
  *out = o.str();
  return true;
}

// Only the image is XORed; the fill behind it stays plain zero. An image of 1,000 bytes gives
// 1,000 scrambled bytes and 7,192 zeros, and one longer than a slot is kept whole rather than cut.
std::vector<uint8_t> ScrambleForSlot(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> out(image.size() > kSlotBytes ? image.size() : kSlotBytes, 0);
  for (size_t i = 0; i < image.size(); ++i) out[i] = static_cast<uint8_t>(image[i] ^ zindle::fmt::kDataKey);
  return out;
}

// XOR with the same key undoes ScrambleForSlot. The fill is XORed as well and becomes meaningless
// bytes, which the cut to the stored length removes.
std::vector<uint8_t> UnscrambleSlot(const std::vector<uint8_t>& slot) {
  std::vector<uint8_t> out;
  for (uint8_t b : slot) out.push_back(static_cast<uint8_t>(b ^ zindle::fmt::kDataKey));
  if (out.size() >= 2) {
    const size_t length = static_cast<size_t>(out[0] | (out[1] << 8));
    // A length beyond the data cuts nothing, so the reader gets all the bytes there are and judges
    // them itself. Input shorter than 2 bytes has no length to read and is returned at its own
    // size.
    if (length <= out.size()) out.resize(length);
  }
  return out;
}

}  // namespace zindle_save

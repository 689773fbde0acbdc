#include "classic/host/classic_localization.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "classic/engine/classic_data_format.h"
#include "classic/engine/vrask_state.h"
#include "classic/host/classic_file_shim.h"
#include "classic/host/host_hooks.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"

namespace vrask {

// Sections: built-in verb data, file loading and validation, lookups.

namespace {

constexpr int kVerbCount = 9;
constexpr int kLanguages = format::kLocalizationLanguages;
// The localisation file is small; anything larger than this is refused as corrupt.
constexpr uint32_t kMaxLocalizationBytes = 16u << 20;
constexpr uint32_t kReadPieceBytes = 64u << 10;

struct VerbText {
  const char* text;
  uint32_t length;  // counts the terminating zero (and, for language 0, the zero padding)
};

struct BuiltInVerb {
  uint32_t key;
  VerbText languages[kLanguages];
};

// Language 0 is one glyph of the classic charset followed by zeros; the other
// texts are in the classic charset's encoding (0x81, 0x85, 0x99, 0xE1 are letters).
const BuiltInVerb kBuiltInVerbs[kVerbCount] = {
    {0xe9f07aac, {{"\xF2\0\0\0\0", 6}, {"Donner", 7}, {"Dai", 4}, {"Gib", 4}, {"Dar", 4}}},
    {0x0905ed9a, {{"\xF3\0\0\0", 5}, {"Ouvrir", 7}, {"Apri", 5}, {"\x99" "ffne", 6}, {"Abrir", 6}}},
    {0x344cae48, {{"\xF4\0\0\0\0", 6}, {"Fermer", 7}, {"Chiudi", 7}, {"Schlie\xE1" "e", 9}, {"Cerrar", 7}}},
    {0xf29663f9, {{"\xF5\0\0\0\0\0\0", 8}, {"Prendre", 8}, {"Raccogli", 9}, {"Nimm", 5}, {"Coger", 6}}},
    {0x1e611fb1, {{"\xF6\0\0\0\0\0", 7}, {"Regarder", 9}, {"Esamina", 8}, {"Schau an", 9}, {"Mirar", 6}}},
    {0x78fdf518, {{"\xF7\0\0\0\0\0\0", 8}, {"Parler \x85", 9}, {"Parla con", 10}, {"Rede mit", 9}, {"Hablar con", 11}}},
    {0x1f27d439, {{"\xF8\0\0", 4}, {"Utiliser", 9}, {"Usa", 4}, {"Benutze", 8}, {"Usar", 5}}},
    {0x929a65bf, {{"\xF9\0\0\0", 5}, {"Pousser", 8}, {"Spingi", 7}, {"Dr\x81" "cke", 6}, {"Empujar", 8}}},
    {0x18e2e3eb, {{"\xFA\0\0", 4}, {"Tirer", 6}, {"Tira", 5}, {"Ziehe", 6}, {"Tirar", 6}}},
};

struct VerbBox {
  int16_t left, top, right, bottom;
};

// Verb slots 2-10 per language, in classic screen pixels.
const VerbBox kVerbLayout[kLanguages][9] = {
    {{20, 168, 38, 183}, {20, 184, 38, 199}, {20, 152, 36, 167}, {124, 168, 142, 183}, {124, 184, 139, 199},
     {124, 152, 136, 167}, {72, 168, 101, 183}, {72, 152, 88, 167}, {72, 184, 101, 199}},
    {{20, 152, 38, 164}, {20, 168, 39, 180}, {124, 152, 144, 164}, {72, 184, 96, 196}, {124, 184, 138, 196},
     {72, 168, 93, 180}, {72, 152, 97, 165}, {124, 168, 144, 180}, {20, 184, 37, 196}},
    {{20, 168, 32, 181}, {20, 184, 38, 196}, {20, 152, 29, 164}, {124, 168, 142, 182}, {124, 184, 136, 196},
     {124, 152, 134, 164}, {72, 168, 95, 180}, {72, 152, 95, 165}, {72, 184, 87, 196}},
    {{20, 168, 38, 182}, {72, 168, 102, 183}, {124, 168, 135, 183}, {72, 184, 99, 199}, {20, 184, 38, 199},
     {72, 152, 102, 167}, {20, 152, 38, 167}, {124, 152, 142, 167}, {124, 184, 140, 198}},
    {{124, 184, 142, 196}, {72, 184, 95, 196}, {20, 184, 31, 196}, {72, 168, 99, 182}, {124, 168, 142, 180},
     {124, 152, 139, 164}, {20, 152, 38, 164}, {72, 152, 99, 166}, {20, 168, 38, 180}},
};

// The 3 x 3 verb grid without its first cell: (left, top) of cells 1-8.
const int16_t kVerbCells[8][2] = {{72, 152}, {124, 152}, {20, 168}, {72, 168},
                                  {124, 168}, {20, 184}, {72, 184}, {124, 184}};

ClassicLocalizationState& loc() { return vraskState().localization; }

int currentLanguage() {
  const int language = hostLanguageIndex();
  return language >= 0 && language < kLanguages ? language : 0;
}

}  // namespace

bool validateClassicLocalization(const uint8_t* data, uint32_t size, uint32_t* entryCount) {
  if (size < static_cast<uint32_t>(format::kLocalizationHeaderSize)) return false;
  const uint32_t n = qon::LoadLE32(data + 4);
  const uint32_t count = qon::LoadLE32(data + 8);
  if (n < 4 || n > kMaxLocalizationBytes || size - 8 < n) return false;
  const uint32_t tableBytes = n - 4;
  if (count > tableBytes / format::kLocalizationEntrySize) return false;
  const uint8_t* table = data + format::kLocalizationHeaderSize;
  uint32_t previousKey = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = table + i * format::kLocalizationEntrySize;
    const uint32_t key = qon::LoadLE32(entry);
    if (i > 0 && key < previousKey) return false;  // the lookup bisects
    previousKey = key;
    for (int pair = 0; pair < kLanguages; ++pair) {
      const uint32_t offset = qon::LoadLE32(entry + 4 + 8 * pair);
      const uint32_t length = qon::LoadLE32(entry + 8 + 8 * pair);
      if (offset > tableBytes || length > tableBytes - offset) return false;
    }
  }
  *entryCount = count;
  return true;
}

bool validateReplacementCharsets(const uint8_t* data, uint32_t size, std::string* why) {
  const auto refuse = [why](std::string text) {
    if (why != nullptr) *why = std::move(text);
    return false;
  };
  if (size < format::kReplacementTableSize) {
    return refuse("the file is shorter than its table of " + std::to_string(format::kReplacementTableSize) + " bytes");
  }
  for (uint32_t entry = 0; entry < format::kReplacementTableSize; entry += 4) {
    const uint32_t offset = qon::LoadLE32(data + entry);
    if (offset == 0) continue;
    const std::string where = "entry " + std::to_string(entry / 4) + " names a block at byte " + std::to_string(offset);
    if (offset < format::kReplacementTableSize || offset > size || size - offset < format::kBlockHeaderSize) {
      return refuse(where + ", outside the file's blocks");
    }
    const uint32_t length = qon::LoadBE32(data + offset + 4);
    // The glyph reader checks each glyph against the block's length; the
    // header and the offset table must be there whole.
    if (qon::LoadLE32(data + offset) != format::kTagCHAR) return refuse(where + " without the CHAR tag");
    if (length > size - offset) return refuse(where + " whose length " + std::to_string(length) + " runs past the end");
    if (length < format::kCharsetGlyphTableAt + 4u * format::kCharsetGlyphCount) {
      return refuse(where + " whose length " + std::to_string(length) + " does not hold its glyph table");
    }
  }
  return true;
}

namespace {

// Reads the whole file (at most kMaxLocalizationBytes); false when it is
// missing (why left empty) or larger (why says so).
bool readWholeFile(const char* name, std::vector<uint8_t>* image, std::string* why) {
  ClassicFileHandle* file = ClassicFileShim::Open(name, 0);
  if (!file) return false;
  image->clear();
  bool ok = true;
  for (;;) {
    const size_t have = image->size();
    if (have > kMaxLocalizationBytes) {
      *why = "the file is larger than " + std::to_string(kMaxLocalizationBytes) + " bytes";
      ok = false;
      break;
    }
    image->resize(have + kReadPieceBytes);
    const uint32_t read = ClassicFileShim::Read(image->data() + have, kReadPieceBytes, file);
    image->resize(have + read);
    if (read < kReadPieceBytes) break;
  }
  ClassicFileShim::Close(file);
  return ok;
}

// The replacement charsets are used only when their whole file is sound:
// a damaged one leaves every language with the data files' charsets, and the
// player is told which file it is (the accented letters are gone), whatever
// the debug switch, as for any damaged data file.
void loadReplacementCharsets() {
  ClassicLocalizationState& s = loc();
  if (!s.charsets.empty()) return;
  std::vector<uint8_t> image;
  std::string why;
  const bool opened = readWholeFile(format::kReplacementCharsetsName, &image, &why);
  if (!opened && why.empty()) return;  // no file: the data files' charsets are all there is
  if (opened && validateReplacementCharsets(image.data(), static_cast<uint32_t>(image.size()), &why)) {
    s.charsets = std::move(image);
    return;
  }
  std::string name = format::kReplacementCharsetsName;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));  // its data name
  std::fprintf(stderr, "zembrolia: %s: %s; the classic look draws the data files' own letters\n", name.c_str(),
               why.c_str());
}

}  // namespace

bool loadClassicLocalization() {
  loadReplacementCharsets();
  ClassicLocalizationState& s = loc();
  if (s.loaded) return true;
  ClassicFileHandle* file = ClassicFileShim::Open(format::kLocalizationName, 0);
  if (!file) return false;
  std::vector<uint8_t> image(format::kLocalizationHeaderSize);
  bool ok = ClassicFileShim::Read(image.data(), format::kLocalizationHeaderSize, file) ==
            static_cast<uint32_t>(format::kLocalizationHeaderSize);
  const uint32_t n = ok ? qon::LoadLE32(image.data() + 4) : 0;
  ok = ok && n >= 4 && n <= kMaxLocalizationBytes;
  // Read in pieces: a count larger than the file fails at the file's end,
  // having made room only for the bytes that were there.
  for (uint32_t have = 0; ok && have < n - 4;) {
    const uint32_t piece = std::min(n - 4 - have, kReadPieceBytes);
    image.resize(format::kLocalizationHeaderSize + have + piece);
    ok = ClassicFileShim::Read(image.data() + format::kLocalizationHeaderSize + have, piece, file) == piece;
    have += piece;
  }
  ClassicFileShim::Close(file);
  uint32_t count = 0;
  if (!ok || !validateClassicLocalization(image.data(), static_cast<uint32_t>(image.size()), &count)) return false;
  s.table.assign(image.begin() + format::kLocalizationHeaderSize, image.end());
  s.entryCount = count;
  s.loaded = true;
  return true;
}

bool freeClassicLocalization() {
  ClassicLocalizationState& s = loc();
  const bool wasLoaded = s.loaded;
  s.table.clear();
  s.table.shrink_to_fit();
  s.entryCount = 0;
  s.loaded = false;
  s.charsets.clear();
  s.charsets.shrink_to_fit();
  return wasLoaded;
}

bool findClassicLocalizedText(const uint8_t* text, uint32_t length, const uint8_t** outText, uint32_t* outLength) {
  ClassicLocalizationState& s = loc();
  const uint32_t key = qon::HashNameBytes(text, length);
  const int language = s.firstLanguage ? 0 : currentLanguage();
  if (s.builtInVerbTexts) {
    for (const BuiltInVerb& verb : kBuiltInVerbs) {
      if (verb.key != key) continue;
      *outText = reinterpret_cast<const uint8_t*>(verb.languages[language].text);
      *outLength = verb.languages[language].length;
      return true;
    }
    // A verb the built-in names lack (a game's own verbs) is a text like any
    // other: without this its name would stay in the first language.
  }
  if (!s.loaded) return false;
  uint32_t low = 0;
  uint32_t high = s.entryCount;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    const uint8_t* entry = s.table.data() + middle * format::kLocalizationEntrySize;
    const uint32_t entryKey = qon::LoadLE32(entry);
    if (entryKey < key) {
      low = middle + 1;
    } else if (entryKey > key) {
      high = middle;
    } else {
      const int pair = format::kLocalizationPairOfLanguage[language];
      *outText = s.table.data() + qon::LoadLE32(entry + 4 + 8 * pair);
      *outLength = qon::LoadLE32(entry + 8 + 8 * pair);
      return true;
    }
  }
  return false;
}

void classicVerbLayout(int slot, int16_t* left, int16_t* top, int16_t* right, int16_t* bottom) {
  if (slot < 2 || slot > 10) return;
  const VerbBox& box = kVerbLayout[currentLanguage()][slot - 2];
  *left = box.left;
  *top = box.top;
  *right = box.right;
  *bottom = box.bottom;
}

int classicVerbCell(int slot) {
  if (slot < 2 || slot > 10) return 0;
  const VerbBox& box = kVerbLayout[currentLanguage()][slot - 2];
  for (int cell = 0; cell < 8; ++cell) {
    if (kVerbCells[cell][0] == box.left && kVerbCells[cell][1] == box.top) return cell + 1;
  }
  return 0;
}

const uint8_t* classicCharsetBlock(int charset) {
  const ClassicLocalizationState& s = loc();
  const int language = currentLanguage();
  if (s.charsets.empty() || language < 1 || language > format::kReplacementLanguages || charset < 1 ||
      charset > format::kReplacementCharsets) {
    return nullptr;
  }
  const uint32_t offset = qon::LoadLE32(s.charsets.data() + 4 * ((language - 1) * format::kReplacementCharsets + charset - 1));
  return offset != 0 ? s.charsets.data() + offset : nullptr;
}

}  // namespace vrask

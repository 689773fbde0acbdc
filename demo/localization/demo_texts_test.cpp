// The demo's five languages against the program that shows them: every text
// key the program's code asks for, and every word of the classic demo the
// overlay and the talk texts look up, has a text in each language's table;
// the classic data's own table says the same in the classic look, with a
// glyph for each letter; and every character of every table is drawn by
// every size of the demo's font, rendered on a real GL context and read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/text/localization.h"
#include "render/render_device.h"
#include "render/render_resources.h"
#include "runtime/byte_order.h"
#include "runtime/latin1_text.h"
#include "tools/classic/classic_text_encoding.h"
#include "twodee/sprite_buffer.h"
#include "twodee/text/sprite_font.h"
#include "twodee/twodee_resources.h"
#include "twodee/twodee_test_world.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One language's two tables, read from the demo's staged archive members.
struct Tables {
  explicit Tables(int32_t language) : code(Localization::LanguageName(language)) {
    const fs::path folder = fs::path(ZEM_DEMO_ARCHIVE_DIR) / "localization";
    const std::string texts = ReadFile(folder / (code + ".uitext.info"));
    const std::string speech = ReadFile(folder / (code + ".speech.info"));
    loaded = table.AdoptTextTable(reinterpret_cast<const uint8_t*>(texts.data()), static_cast<uint32_t>(texts.size()),
                                  code.c_str()) &&
             table.AdoptSpeechTable(reinterpret_cast<const uint8_t*>(speech.data()),
                                    static_cast<uint32_t>(speech.size()), code.c_str());
  }
  std::string code;
  Localization table;
  bool loaded = false;
};

// --- The keys ---

// Text keys written in the program's code: the literals of its key families
// in every source file but the tests. The menu TV's sound shares the prefix.
std::set<std::string> KeysInTheCode() {
  const std::regex key("\"((?:MENU|VERB|COMMENTARY|ROOM_NAME)_[A-Z0-9_]+)\"");
  const std::set<std::string> notTexts = {"MENU_TV_CHANNELSWITCH"};
  std::set<std::string> keys;
  for (const char* folder : {"ui", "game", "app", "classic", "scene", "zindle"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ZEM_SOURCE_DIR) / folder)) {
      const std::string name = entry.path().filename().string();
      const bool source = name.ends_with(".cpp") || name.ends_with(".h");
      if (!entry.is_regular_file() || !source || name.find("_test") != std::string::npos ||
          name.find("for_tests") != std::string::npos) {
        continue;
      }
      const std::string text = ReadFile(entry.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it) {
        if (!notTexts.contains((*it)[1].str())) keys.insert((*it)[1].str());
      }
    }
  }
  return keys;
}

// A classic script string with its escapes ("\xNN") turned into bytes.
std::string Unescaped(const std::string& literal) {
  std::string out;
  for (size_t i = 0; i < literal.size(); ++i) {
    if (literal[i] == '\\' && i + 3 < literal.size() && literal[i + 1] == 'x') {
      out.push_back(static_cast<char>(std::stoi(literal.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(literal[i]);
    }
  }
  return out;
}

// The readable parts of a classic message: its control codes (0xFF, a code,
// and for most codes a two-byte argument) split it.
std::vector<std::string> MessageParts(const std::string& message) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < message.size(); ++i) {
    if (static_cast<uint8_t>(message[i]) != 0xFF) {
      parts.back().push_back(message[i]);
      continue;
    }
    const uint8_t code = i + 1 < message.size() ? static_cast<uint8_t>(message[i + 1]) : 0;
    i += (code == 1 || code == 2 || code == 3 || code == 8) ? 1 : 3;
    parts.emplace_back();
  }
  std::vector<std::string> words;
  for (const std::string& part : parts) {
    if (!part.empty()) words.push_back(part);
  }
  return words;
}

// The classic demo's words the overlay, the sentence line and the talk texts
// look up by their first-language text: object names, verb captions, talk and
// dialogue lines (the butler's printed over him too); and its rooms' names for
// the save slots.
std::set<std::string> ClassicWords() {
  std::set<std::string> words;
  const std::string source = ReadFile(fs::path(ZEM_SOURCE_DIR) / "demo" / "demo.source");
  const std::regex name("name=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), name); it != std::sregex_iterator(); ++it) {
    words.insert((*it)[1].str());
  }
  const std::regex room("^room ([0-9]+) ", std::regex::multiline);
  for (auto it = std::sregex_iterator(source.begin(), source.end(), room); it != std::sregex_iterator(); ++it) {
    words.insert("ROOM_NAME_" + (*it)[1].str());
  }
  const std::string script = ReadFile(fs::path(ZEM_SOURCE_DIR) / "demo" / "demo.asm");
  const std::regex shown("^\\s*(?:verb 125|talk|print_talk 75) \"((?:[^\"\\\\]|\\\\.)*)\"", std::regex::multiline);
  for (auto it = std::sregex_iterator(script.begin(), script.end(), shown); it != std::sregex_iterator(); ++it) {
    for (const std::string& part : MessageParts(Unescaped((*it)[1].str()))) {
      // Blanks and control characters alone name nothing (the classic
      // inventory's arrows are one such glyph each): nothing looks them up.
      if (std::any_of(part.begin(), part.end(), [](char c) { return static_cast<uint8_t>(c) > ' '; })) {
        words.insert(part);
      }
    }
  }
  return words;
}

TEST(DemoTexts, EveryKeyTheProgramAsksForHasATextInEveryLanguage) {
  std::set<std::string> keys = KeysInTheCode();
  ASSERT_TRUE(keys.contains("MENU_BACK") && keys.contains("VERB_OPEN")) << "the code was not found";
  const std::set<std::string> words = ClassicWords();
  ASSERT_TRUE(words.contains("key") && words.contains("Pick up") && words.contains("It might open that door."))
      << "the classic demo's words were not found";
  keys.insert(words.begin(), words.end());
  for (int32_t language = 0; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    ASSERT_TRUE(tables.loaded) << tables.code << ": " << tables.table.GetLastError();
    std::string missing;
    for (const std::string& key : keys) {
      bool found = false;
      tables.table.Lookup(key.c_str(), &found);
      if (!found) missing += " \"" + key + "\"";
    }
    EXPECT_TRUE(missing.empty()) << tables.code << " has no text for" << missing;
  }
}

// A table that only copies the English texts leaves its menus English: a text
// equal to the English one must be a word the language shares.
TEST(DemoTexts, EveryLanguageSaysItsMenusInItsOwnWords) {
  const std::map<std::string, std::set<std::string>> shared = {
      {"fr", {"MENU_OK", "MENU_VOLUME"}},
      {"it", {"MENU_OK", "MENU_NO", "MENU_VOLUME"}},
      {"de", {"MENU_OK", "MENU_START"}},
      {"sp", {"MENU_NO"}},
  };
  Tables english(0);
  ASSERT_TRUE(english.loaded);
  for (int32_t language = 1; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    ASSERT_TRUE(tables.loaded) << tables.code;
    const std::set<std::string>& allowed = shared.at(tables.code);
    std::string english_texts;
    for (uint32_t pair = 0; pair < tables.table.GetPairCount(); ++pair) {
      const char* key = tables.table.GetPairKey(pair);
      const char* text = tables.table.GetPairText(pair);
      if (key == nullptr || text == nullptr || !std::string(key).starts_with("MENU_") || allowed.contains(key)) {
        continue;
      }
      bool found = false;
      const std::string first = english.table.Lookup(key, &found);
      if (found && first == tables.table.Lookup(key)) english_texts += " " + std::string(key) + "=\"" + first + "\"";
    }
    EXPECT_TRUE(english_texts.empty()) << tables.code << " says in English:" << english_texts;
  }
}

// Words the save rows and the settings show, where a near word says
// something else: the progress is how much of the game is complete, not
// that it is finished.
TEST(DemoTexts, TheProgressAndTheLookAreSaidInTheLanguagesWords) {
  const struct {
    int32_t language;
    const char* key;
    const char* text;
  } cases[] = {
      {1, "MENU_PERCENT_COMPLETE", "Complété"},     {2, "MENU_PERCENT_COMPLETE", "Completato"},
      {3, "MENU_PERCENT_COMPLETE", "Abgeschlossen"}, {4, "MENU_PERCENT_COMPLETE", "Completado"},
      {3, "MENU_REMASTERED", "Überarbeitet"},
  };
  for (const auto& c : cases) {
    Tables tables(c.language);
    ASSERT_TRUE(tables.loaded) << tables.code;
    EXPECT_STREQ(tables.table.Lookup(c.key), c.text) << tables.code << ": " << c.key;
  }
}

// The subtitle row switches the voices' subtitles: each language says so with
// the word its voice rows use.
TEST(DemoTexts, TheSubtitleRowSaysItIsTheVoicesSubtitlesInEveryLanguage) {
  const std::map<std::string, std::string> voice = {
      {"en", "Voice"}, {"fr", "voix"}, {"it", "voci"}, {"de", "Sprach"}, {"sp", "voces"}};
  for (int32_t language = 0; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    ASSERT_TRUE(tables.loaded) << tables.code;
    const std::string word = voice.at(tables.code);
    ASSERT_NE(std::string(tables.table.Lookup("MENU_VOICE_VOLUME")).find(word), std::string::npos) << tables.code;
    const std::string row = tables.table.Lookup("MENU_SETTINGS_SUBTITLES");
    EXPECT_NE(row.find(word), std::string::npos) << tables.code << ": \"" << row << "\" does not name the voices";
  }
}

// Every language speaks the same lines: its speech table holds the English
// one's talk keys and lines, groups and variants, each under the same event
// (a mistyped event name leaves its line silent in that language alone).
TEST(DemoTexts, EverySpeechTableHoldsTheEnglishLinesUnderTheirEvents) {
  const auto lines = [](const Tables& tables) {
    std::set<std::string> out;
    for (uint32_t i = 0; i < tables.table.GetSpeechCount(); ++i) {
      const SpeechLine line = tables.table.GetSpeechLine(i);
      const char* event = line.EventName();
      std::ostringstream text;
      text << line.TalkKey() << " | " << line.LineNumber() << " | " << line.Group() << " | " << line.Variant() << " | "
           << (event != nullptr ? event : "(none)");
      out.insert(text.str());
    }
    return out;
  };
  Tables english(0);
  ASSERT_TRUE(english.loaded);
  const std::set<std::string> expected = lines(english);
  ASSERT_FALSE(expected.empty());
  for (int32_t language = 1; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    ASSERT_TRUE(tables.loaded) << tables.code;
    EXPECT_EQ(lines(tables), expected) << tables.code;
  }
}

// --- The classic look ---

// The classic data's localisation table (localization/classicloc.bin, a
// member of the demo's archive):
// each entry's five texts by language, the first language's being the text
// the game prints; the layout is classicloc.md's.
std::vector<std::array<std::string, 5>> ClassicTable() {
  const std::string file = ReadFile(fs::path(ZEM_DEMO_ARCHIVE_DIR) / "localization" / "classicloc.bin");
  std::vector<std::array<std::string, 5>> entries;
  if (file.size() < 12) return entries;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const uint8_t* table = bytes + 12;
  static const int kPair[5] = {0, 3, 4, 1, 2};  // languages 0-4 in the entry's pair order
  for (uint32_t i = 0; i < qon::LoadLE32(bytes + 8); ++i) {
    const uint8_t* entry = table + 44 * i;
    std::array<std::string, 5> texts;
    for (int language = 0; language < 5; ++language) {
      const uint32_t offset = qon::LoadLE32(entry + 4 + 8 * kPair[language]);
      const uint32_t length = qon::LoadLE32(entry + 8 + 8 * kPair[language]);
      if (offset + length > file.size() - 12 || length == 0) return {};
      texts[language] = std::string(reinterpret_cast<const char*>(table + offset), length - 1);
    }
    entries.push_back(texts);
  }
  return entries;
}

// In the classic look the game prints its own words and lines, translated
// by the classic table; where the remastered look shows the same word or
// line (its language tables, looked up by the first-language text) both say
// the same, letter for letter in the classic charsets' encoding; and every
// word and line of the classic demo has its entry.
TEST(DemoTexts, TheClassicTableSaysWhatTheLanguageTablesSay) {
  const auto classic = ClassicTable();
  ASSERT_FALSE(classic.empty()) << "the demo's classic data have no localisation table";
  std::set<std::string> covered;
  for (int32_t language = 1; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    ASSERT_TRUE(tables.loaded) << tables.code;
    for (const auto& entry : classic) {
      const std::vector<std::string> english = MessageParts(entry[0]), translated = MessageParts(entry[language]);
      ASSERT_EQ(english.size(), translated.size()) << tables.code << ": \"" << entry[0] << "\" loses its codes";
      EXPECT_NE(entry[language], entry[0]) << tables.code << " prints \"" << entry[0] << "\" in English";
      for (size_t part = 0; part < english.size(); ++part) {
        bool found = false;
        const std::string text = tables.table.Lookup(english[part].c_str(), &found);
        if (!found) continue;
        std::string encoded, error;
        ASSERT_TRUE(classic_builder::ToClassicEncoding(text, &encoded, &error)) << error;
        EXPECT_EQ(translated[part], encoded) << tables.code << ": \"" << english[part] << "\"";
        covered.insert(english[part]);
      }
    }
  }
  std::string missing;
  for (const std::string& word : ClassicWords()) {
    if (!word.starts_with("ROOM_NAME_") && !covered.contains(word)) missing += " \"" + word + "\"";
  }
  EXPECT_TRUE(missing.empty()) << "the classic table does not translate" << missing;
}

// The remastered look offers the butler's questions as spoken lines, found by
// their first-language text: in every language the line the player clicks
// says what the ego then says.
TEST(DemoTexts, TheButlersQuestionsAreOfferedInEveryLanguage) {
  for (int32_t language = 0; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    ASSERT_TRUE(tables.loaded) << tables.code;
    for (const char* question : {"Who are you?", "What is behind that door?", "Goodbye."}) {
      const SpeechLine line = tables.table.FindSpeechByText(question);
      ASSERT_TRUE(line) << tables.code << ": \"" << question << "\" is no spoken line";
      EXPECT_STREQ(line.Text(), tables.table.Lookup(question)) << tables.code;
      if (language > 0) {
        EXPECT_STRNE(line.Text(), question) << tables.code;
      }
    }
  }
}

// The glyph table of charset `charset`'s replacement in `language`
// (localization/classicchr.bin, classicchr.md), or null.
const uint8_t* ReplacementGlyphTable(const std::string& file, int language, int charset) {
  if (file.size() < 96) return nullptr;
  const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
  const uint32_t offset = qon::LoadLE32(bytes + 4 * ((language - 1) * 6 + charset - 1));
  return offset != 0 && offset + 33 + 1024 <= file.size() ? bytes + offset + 33 : nullptr;
}

// Every letter the classic table prints in a language has a glyph in that
// language's replacement of the charsets that print it: talk, the sentence
// line and the questions (2), the message boxes (1); the grid's captions
// (3) for the verbs' names.
TEST(DemoTexts, EveryLetterOfTheClassicTableHasItsGlyph) {
  const std::string file = ReadFile(fs::path(ZEM_DEMO_ARCHIVE_DIR) / "localization" / "classicchr.bin");
  ASSERT_FALSE(file.empty()) << "the demo's classic data replace no charset";
  ASSERT_FALSE(ClassicTable().empty()) << "the demo's classic data have no localisation table";
  const std::set<std::string> captions = {"Go through", "Close", "Give",    "Push",   "Pull",
                                          "Use",        "Look at", "Pick up", "Talk to"};
  for (int language = 1; language < 5; ++language) {
    for (const auto& entry : ClassicTable()) {
      std::vector<int> charsets = {1, 2};
      if (captions.contains(entry[0])) charsets.push_back(3);
      for (int charset : charsets) {
        const uint8_t* glyphs = ReplacementGlyphTable(file, language, charset);
        ASSERT_NE(glyphs, nullptr) << "language " << language << " replaces no charset " << charset;
        std::string undrawn;
        for (const std::string& part : MessageParts(entry[language])) {
          for (char c : part) {
            if (c != ' ' && qon::LoadLE32(glyphs + 4 * static_cast<uint8_t>(c)) == 0) undrawn.push_back(c);
          }
        }
        EXPECT_EQ(undrawn, "") << "language " << language << ", charset " << charset << ": \"" << entry[0] << "\"";
      }
    }
  }
}

// --- The characters ---

// Every character the tables write, as its bytes in the table (UTF-8), with
// the languages that use it; blanks draw nothing and are left out.
std::map<uint8_t, std::pair<std::string, std::string>> CharactersOfTheTables() {
  std::map<uint8_t, std::pair<std::string, std::string>> characters;
  const auto add = [&](const char* text, const std::string& code) {
    if (text == nullptr) return;
    const std::string bytes(text);
    for (size_t i = 0; i < bytes.size();) {
      const size_t start = i;
      const uint8_t c = qon::NextLatin1Character(bytes.data(), bytes.size(), i);
      if (c == ' ' || c == '\n' || c == '\t' || c == 160) continue;
      auto& entry = characters[c];
      entry.first = bytes.substr(start, i - start);
      if (entry.second.find(code) == std::string::npos) entry.second += " " + code;
    }
  };
  for (int32_t language = 0; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    EXPECT_TRUE(tables.loaded) << tables.code;
    for (uint32_t pair = 0; pair < tables.table.GetPairCount(); ++pair) add(tables.table.GetPairText(pair), tables.code);
    for (uint32_t line = 0; line < tables.table.GetSpeechCount(); ++line) {
      add(tables.table.GetSpeechLine(line).Text(), tables.code);
    }
  }
  return characters;
}

class DemoFontDrawing : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoFontDrawing, EveryCharacterOfEveryTableLeavesInk) {
  ZEM_REQUIRE_GL();
  const auto characters = CharactersOfTheTables();
  ASSERT_GT(characters.size(), 60u);
  ASSERT_TRUE(characters.contains(0xFC)) << "the German tables write u umlaut";

  TwoDee::Testing::TestWorld world(true);
  ASSERT_TRUE(world.Ready());
  const std::string name = GetParam();
  for (const char* extension : {".font", ".ftx"}) {
    const std::string file = ReadFile(fs::path(ZEM_DEMO_DATA_DIR) / "fonts" / (name + extension));
    ASSERT_FALSE(file.empty()) << name << extension;
    world.WriteFile("fonts/" + name + extension, std::vector<uint8_t>(file.begin(), file.end()));
  }
  qon::ResourceHandle handle = TwoDee::GetFont(("fonts/" + name + ".font").c_str());
  ASSERT_TRUE(world.Manager().EnsureLoaded(handle));
  const TwoDee::Text::SpriteFont* font = TwoDee::GetReadyFont(handle);
  ASSERT_NE(font, nullptr);

  // One character to a cell of a line's height each way.
  const int cell = static_cast<int>(font->GetLineHeight());
  constexpr int kSize = 1024;
  const int perRow = kSize / cell;
  ASSERT_LE(static_cast<int>(characters.size()), perRow * perRow);
  TwoDee::Testing::PixelTarget target(kSize, kSize);
  TwoDee::SpriteBuffer buffer(512, 0, false, true);
  int index = 0;
  for (const auto& [code, entry] : characters) {
    const qon::Vector2 at(static_cast<float>(index % perRow * cell), static_cast<float>(index / perRow * cell));
    font->DrawString(&buffer, entry.first.c_str(), at, 0.5f, qon::Colour(1, 1, 1, 1));
    ++index;
  }
  buffer.Flush(Renderer::GetDefaultEffect(false, true));
  std::vector<uint8_t> pixels(size_t{kSize} * kSize * 4);
  Renderer::Gl().ReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

  std::string empty;
  index = 0;
  for (const auto& [code, entry] : characters) {
    const int left = index % perRow * cell, top = index / perRow * cell;
    int ink = 0;
    for (int y = top; y < top + cell; ++y) {
      for (int x = left; x < left + cell; ++x) ink += pixels[(size_t(kSize - 1 - y) * kSize + x) * 4] >= 128 ? 1 : 0;
    }
    // One character: as wide as one letter, not a glyph for each byte.
    const bool one = font->MeasureString(entry.first.c_str()).x == font->MeasureString("e").x;
    if (ink == 0 || !one) empty += " '" + entry.first + "' (" + std::to_string(code) + "," + entry.second + ")";
    ++index;
  }
  EXPECT_TRUE(empty.empty()) << name << " draws no single glyph for" << empty;
  handle.Reset();
}

// A font drawn at a size between its sheet's pixels samples half a pixel past
// each glyph's edges: the sheet there must be blank, or a glyph shows a piece
// of its neighbour (an accent of the glyph below as a dash under the letter).
TEST(DemoTexts, EveryGlyphOfTheFontSheetHasBlankPixelsAroundIt) {
  const fs::path folder = fs::path(ZEM_SOURCE_DIR) / "demo" / "twodee";
  std::vector<std::string> sheet;
  {
    std::istringstream lines(ReadFile(folder / "demo_font.art"));
    std::string line;
    bool picture = false;
    while (std::getline(lines, line)) {
      if (picture && !line.empty()) sheet.push_back(line);
      if (line == "picture") picture = true;
    }
  }
  ASSERT_GT(sheet.size(), 100u) << "the font's sheet was not read";
  const auto ink = [&sheet](int x, int y) {
    if (y < 0 || y >= static_cast<int>(sheet.size()) || x < 0 || x >= static_cast<int>(sheet[y].size())) return false;
    return sheet[y][x] != '.';
  };
  std::istringstream lines(ReadFile(folder / "demo_font.font.txt"));
  std::string line, touching;
  int glyphs = 0;
  const std::regex glyph("^glyph (\\S+) (\\d+) (\\d+) (\\d+) (\\d+) ");
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, glyph)) continue;
    ++glyphs;
    const int x0 = std::stoi(m[2]), y0 = std::stoi(m[3]), x1 = std::stoi(m[4]), y1 = std::stoi(m[5]);
    bool touches = false;
    for (int x = x0 - 1; x <= x1; ++x) touches = touches || ink(x, y0 - 1) || ink(x, y1);
    for (int y = y0 - 1; y <= y1; ++y) touches = touches || ink(x0 - 1, y) || ink(x1, y);
    if (touches) touching += " " + m[1].str();
  }
  ASSERT_GT(glyphs, 150) << "the font's glyphs were not read";
  EXPECT_EQ(touching, "") << "glyphs whose sheet rectangle has ink right outside it";
}

size_t CharacterCount(const std::string& text) {
  size_t count = 0;
  for (size_t at = 0; at < text.size(); ++count) qon::NextLatin1Character(text.data(), text.size(), at);
  return count;
}

// The font the font directory gives a face at a size (the entry of that size).
std::string FontFileFor(int face, int size) {
  std::istringstream lines(ReadFile(fs::path(ZEM_SOURCE_DIR) / "demo" / "fonts.dir.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    int f = -1, style = -1, s = -1;
    std::string name;
    if (line.starts_with("#") || !(fields >> f >> style >> s >> name)) continue;
    if (f == face && s == size) return name;
  }
  return "";
}

// A save slot's first row: the room line (the slot's name and its room, cut to
// 19 characters and "..." past 22) on the left, the date on the right, both in
// the slot font (face 6 at 40) in a row 850 units wide. For every language's
// longest room name, drawn and read back, the two stay apart.
TEST(DemoTexts, EveryLanguagesLongestRoomLineAndTheDateStayApart) {
  ZEM_REQUIRE_GL();
  const std::string fontFile = FontFileFor(6, 40);
  ASSERT_FALSE(fontFile.empty()) << "no font for the slot lines";
  TwoDee::Testing::TestWorld world(true);
  ASSERT_TRUE(world.Ready());
  const std::string stem = fontFile.substr(0, fontFile.size() - std::string(".font").size());
  for (const char* extension : {".font", ".ftx"}) {
    const std::string file = ReadFile(fs::path(ZEM_DEMO_DATA_DIR) / (stem + extension));
    ASSERT_FALSE(file.empty()) << stem << extension;
    world.WriteFile(stem + extension, std::vector<uint8_t>(file.begin(), file.end()));
  }
  qon::ResourceHandle handle = TwoDee::GetFont(fontFile.c_str());
  ASSERT_TRUE(world.Manager().EnsureLoaded(handle));
  const TwoDee::Text::SpriteFont* font = TwoDee::GetReadyFont(handle);
  ASSERT_NE(font, nullptr);

  constexpr int kRow = 850, kWidth = 1024;
  const int height = static_cast<int>(font->GetLineHeight()) + 2;
  const std::string date = "12/16/2026 23:58";
  for (int32_t language = 0; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    ASSERT_TRUE(tables.loaded) << tables.code;
    std::string longest;
    size_t longestCharacters = 0;
    for (uint32_t pair = 0; pair < tables.table.GetPairCount(); ++pair) {
      const char* key = tables.table.GetPairKey(pair);
      const char* text = tables.table.GetPairText(pair);
      if (key == nullptr || text == nullptr || !std::string(key).starts_with("ROOM_NAME_")) continue;
      const size_t characters = CharacterCount(text);
      if (characters > longestCharacters) longest = text, longestCharacters = characters;
    }
    ASSERT_FALSE(longest.empty()) << tables.code << " names no room";
    // The slot names: the autosave's (the longest) and a letter's.
    for (const std::string& name : {std::string(tables.table.Lookup("MENU_AUTOSAVE")), std::string("a")}) {
      std::string line = name + ":\\> " + longest;
      if (CharacterCount(line) > 22) {
        size_t at = 0;
        for (int i = 0; i < 19; ++i) qon::NextLatin1Character(line.data(), line.size(), at);
        line = line.substr(0, at) + "...";
      }
      TwoDee::Testing::PixelTarget target(kWidth, height);
      TwoDee::SpriteBuffer buffer(512, 0, false, true);
      font->DrawString(&buffer, line.c_str(), qon::Vector2(0, 0), 0.5f, qon::Colour(1, 0, 0, 1));
      const float dateWidth = font->MeasureString(date.c_str()).x;
      font->DrawString(&buffer, date.c_str(), qon::Vector2(kRow - dateWidth, 0), 0.5f, qon::Colour(0, 1, 0, 1));
      buffer.Flush(Renderer::GetDefaultEffect(false, true));
      std::vector<uint8_t> pixels(size_t{kWidth} * height * 4);
      Renderer::Gl().ReadPixels(0, 0, kWidth, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
      int lineRight = -1, dateLeft = kWidth;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const uint8_t* p = &pixels[(size_t{static_cast<size_t>(y)} * kWidth + x) * 4];
          if (p[0] >= 128) lineRight = std::max(lineRight, x);
          if (p[1] >= 128) dateLeft = std::min(dateLeft, x);
        }
      }
      ASSERT_GE(lineRight, 0) << tables.code << ": the room line drew nothing";
      EXPECT_LT(lineRight, dateLeft) << tables.code << ": \"" << line << "\" runs into the date";
      EXPECT_GE(dateLeft - lineRight, static_cast<int>(font->MeasureString(" ").x))
          << tables.code << ": \"" << line << "\" and the date are not a blank apart";
    }
  }
  handle.Reset();
}

// The earlier game's load screen names the autosave "<its name>:\> AUTO.SAV"
// and cuts a label longer than 22 letters: in every language the name leaves
// the file's whole.
TEST(DemoTexts, TheEarlierGamesAutosaveLineIsWholeInEveryLanguage) {
  for (int32_t language = 0; language < Localization::kLanguageCount; ++language) {
    Tables tables(language);
    ASSERT_TRUE(tables.loaded) << tables.code;
    const std::string line = std::string(tables.table.Lookup("MENU_AUTOSAVE")) + ":\\> AUTO.SAV";
    EXPECT_LE(CharacterCount(line), 22u) << tables.code << ": \"" << line << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(EverySize, DemoFontDrawing,
                         ::testing::Values("demo", "demo_20", "demo_30", "demo_40", "demo_50", "demo_60",
                                           "demo_narrow_40"));

}  // namespace

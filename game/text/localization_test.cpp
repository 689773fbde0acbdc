/*
 * Checks the localization tables first on bytes in memory, then through files, the shell service
 * and the demo's archive. The memory tests hand a table to AdoptTextTable or AdoptSpeechTable and
 * query the same object; some tables come from the builder's writer and others are laid out by
 * hand, so the reader is also checked apart from the writer. The file tests work in a scratch
 * folder, because the table paths are relative to the working folder. That folder and the file
 * system are shared by the whole process, so a test that changes them has to put them back.
 */
#include "game/text/localization.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "game/text/localization_service.h"
#include "game/text/localization_text.h"
#include "platform/file.h"
#include "runtime/hash_name.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/memory_manager.h"
#include "tools/localization/localization_writer.h"

namespace {

using localization_builder::SpeechEntry;
using localization_builder::TextPair;

std::vector<uint8_t> TextTable(const std::vector<TextPair>& pairs) {
  return localization_builder::WriteTextTable(pairs);
}

// --- The interface-text table ---

TEST(Localization, ReadsAHandWrittenTwoPairTable) {
  // count 2; pair 0 at 4 (key -> 20, text -> 23); pair 1 at 12 (key -> 28,
  // text -> 30); each offset counts from its own field.
  const uint8_t bytes[] = {
      2, 0, 0, 0,                                      // count
      16, 0, 0, 0, 15, 0, 0, 0,                        // 4 + 16 = 20, 8 + 15 = 23
      16, 0, 0, 0, 14, 0, 0, 0,                        // 12 + 16 = 28, 16 + 14 = 30
      'O', 'K', 0,                                     // 20
      'F', 'i', 'n', 'e', 0,                           // 23
      'Q', 0,                                          // 28
      'a', '\\', 'n', 'b', '`', 'c', '`', 0};          // 30
  Localization texts;
  ASSERT_TRUE(texts.AdoptTextTable(bytes, sizeof(bytes), "two.uitext.info"));
  EXPECT_EQ(texts.GetPairCount(), 2u);
  bool found = false;
  // The key is stored as "OK", so this also needs the lookup to ignore case.
  EXPECT_STREQ(texts.Lookup("ok", &found), "Fine");
  EXPECT_TRUE(found);
  // The text is stored with a backslash and n and with backquotes; Lookup hands it out already
  // unescaped, as a newline and double quotes.
  EXPECT_STREQ(texts.Lookup("Q"), "a\nb\"c\"");
}

TEST(Localization, LookupMatchesKeysIgnoringCaseAndPassesOverEmptyTexts) {
  Localization texts;
  // MENU_BACK stands here three times in different case: the first has no text, so the second must
  // answer and the third must never be seen. The last key holds UTF-8 capitals, whose bytes are
  // compared as they are.
  const std::vector<uint8_t> bytes = TextTable({{"MENU_OK", "OK"},
                                                {"MENU_BACK", ""},
                                                {"menu_back", "Back"},
                                                {"Menu_Back", "Later"},
                                                {"TITLE", "First"},
                                                {"title", "Second"},
                                                {"MENU_@", "at"},
                                                {"CL\xC3\x89_DU_CH\xC3\x82TEAU", "castle key"}});
  ASSERT_TRUE(texts.AdoptTextTable(bytes.data(), static_cast<uint32_t>(bytes.size()), "t.uitext.info"));
  struct Case {
    const char* key;
    const char* text;
    bool found;
  };
  const Case cases[] = {
      {"menu_ok", "OK", true},
      {"MENU_BACK", "Back", true},  // the empty text falls through to the next pair
      {"Title", "First", true},     // the first pair in file order wins
      {"MENU_`", "MENU_`", false},  // '`' and '@' share their low five bits, not their case
      {"MENU_@", "at", true},
      {"MENU_NONE", "MENU_NONE", false},
      {"MENU_O", "MENU_O", false},
      {"cl\xC3\x89_du_ch\xC3\x82teau", "castle key", true},
      {"cl\xC3\xA9_du_ch\xC3\x82teau", "cl\xC3\xA9_du_ch\xC3\x82teau", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a Lookup that leaves the flag unwritten fails
    // the test.
    bool found = !c.found;
    const char* text = texts.Lookup(c.key, &found);
    EXPECT_STREQ(text, c.text) << c.key;
    EXPECT_EQ(found, c.found) << c.key;
    if (!c.found) {
      // This compares pointers, not characters: a caller may rely on getting its own key back, not
      // a copy of it.
      EXPECT_EQ(text, c.key) << "a miss returns the key itself";
    }
  }
  const char* empty = "";
  // An empty key and a null key are misses as well, and each comes back as the same pointer.
  EXPECT_EQ(texts.Lookup(empty), empty);
  EXPECT_EQ(texts.Lookup(nullptr), nullptr);
}

TEST(Localization, AnEmptyTextStoredAsAStringIsPassedOverToo) {
  // Written by hand: the builder stores an empty text as offset 0, but a table
  // may point a text at an empty string. Pairs at 4, 12 and 20; strings from 28.
  std::vector<uint8_t> bytes(28);
  // Writes a 32-bit value with the lowest byte first, the byte order of the table's fields.
  auto put = [&bytes](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  auto add = [&bytes](const std::string& text) {
    // The result is the string's position from the start of the table, so the field's own position
    // has to be subtracted before it is stored.
    const size_t at = bytes.size();
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return at;
  };
  const size_t back = add("MENU_BACK");
  const size_t empty = add("");
  const size_t lower = add("menu_back");
  const size_t text = add("Back");
  const size_t title = add("TITLE");
  // The strings land at 28, 38, 39, 49 and 54. An offset counts from the field that holds it, so
  // the one empty string at 38 is written as 30 in the field at 8 and as 14 in the field at 24.
  put(0, 3);
  put(4, static_cast<uint32_t>(back - 4));
  put(8, static_cast<uint32_t>(empty - 8));
  put(12, static_cast<uint32_t>(lower - 12));
  put(16, static_cast<uint32_t>(text - 16));
  put(20, static_cast<uint32_t>(title - 20));
  put(24, static_cast<uint32_t>(empty - 24));
  Localization texts;
  ASSERT_TRUE(texts.AdoptTextTable(bytes.data(), static_cast<uint32_t>(bytes.size()), "t.uitext.info"))
      << texts.GetLastError();
  bool found = false;
  EXPECT_STREQ(texts.Lookup("MENU_BACK", &found), "Back");
  EXPECT_TRUE(found);
  EXPECT_STREQ(texts.Lookup("TITLE", &found), "TITLE") << "a key whose only text is empty answers with itself";
  EXPECT_FALSE(found);
}

TEST(Localization, IndexedLookupAnswersAsTheSearchInFileOrder) {
  // Many keys that differ only in case, repeated, some with empty texts: the
  // answer of each must be the first non-empty pair in file order.
  std::vector<TextPair> pairs;
  // Without regard to case these are four keys, so six rounds give each of them twelve pairs to
  // choose from.
  const char* stems[] = {"KEY_A", "key_a", "Key_B", "KEY_B", "k", "K", "MENU_1", "menu_1"};
  for (int round = 0; round < 6; ++round) {
    for (int s = 0; s < 8; ++s) {
      // In round 0 the stems 0, 3 and 6 get no text. KEY_A must then answer "key_a#0" from the
      // pair after its own, and KEY_B must answer "Key_B#0" from the pair before its own.
      const bool empty = (round + s) % 3 == 0;
      pairs.push_back({stems[s], empty ? "" : std::string(stems[s]) + "#" + std::to_string(round)});
    }
  }
  // With the 48 pairs from the stems the table holds 348.
  for (int i = 0; i < 300; ++i) pairs.push_back({"FILL_" + std::to_string(i), "f" + std::to_string(i)});
  Localization texts;
  const std::vector<uint8_t> bytes = TextTable(pairs);
  ASSERT_TRUE(texts.AdoptTextTable(bytes.data(), static_cast<uint32_t>(bytes.size()), "t.uitext.info"));
  // A plain scan of the source pairs gives the answer to compare with: pairs without text are
  // skipped, the first match without regard to case wins, and a miss returns the key.
  auto fileOrder = [&pairs](const std::string& key) -> std::string {
    for (const TextPair& pair : pairs) {
      if (pair.text.empty() || pair.key.size() != key.size()) continue;
      if (strcasecmp(pair.key.c_str(), key.c_str()) == 0) return pair.text;
    }
    return key;
  };
  // FILL_300 is one past the last filler and KEY_ is only the beginning of stored keys, so both
  // must come back unchanged. The spellings key_b and fill_299 are not stored in that case but
  // must still be found.
  std::vector<std::string> probes = {"KEY_A", "key_b", "k", "menu_1", "FILL_7", "fill_299", "FILL_300", "KEY_"};
  for (const TextPair& pair : pairs) probes.push_back(pair.key);
  for (const std::string& key : probes) EXPECT_EQ(texts.Lookup(key.c_str()), fileOrder(key)) << key;
}

TEST(Localization, RefusesDamagedTablesWhole) {
  // Each table is refused before use; lookups then answer with their keys.
  std::vector<uint8_t> good = TextTable({{"A", "x"}, {"B", "y"}});
  // Copies the good table and overwrites one 32-bit field, so each case differs from a valid table
  // in that field alone.
  auto with = [&good](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
  };
  std::vector<uint8_t> unterminated = good;
  // The last byte of the table is the terminator of its last string; without it that string has no
  // end inside the table.
  unterminated.back() = 'z';
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;  // in the message
  };
  // With a count of 2 the pairs fill bytes 4 to 19 and the strings start at 20. A count of 3 moves
  // that border to 28, a count of 4 to 36. A key offset of 4 in the field at 4 points to byte 8,
  // among the pairs, and -8 points before the table. A text offset of size - 8 in the field at 8
  // points exactly one past the last byte, the nearest position that must be refused.
  const Case cases[] = {
      {"empty", {}, "shorter than its count"},
      {"three bytes", {1, 0, 0}, "shorter than its count"},
      {"a count whose records cover the strings", with(0, 3), "leaves the strings"},
      {"count past the end", with(0, 4), "does not fit"},
      {"huge count", with(0, 0xFFFFFFFFu), "does not fit"},
      {"key offset into the pairs", with(4, 4), "leaves the strings"},
      {"key offset before the blob", with(4, static_cast<uint32_t>(-8)), "leaves the strings"},
      {"text offset past the end", with(8, 1000), "leaves the strings"},
      {"text offset at the very end", with(8, static_cast<uint32_t>(good.size() - 8)), "leaves the strings"},
      {"last string not terminated", unterminated, "runs past the end"},
  };
  for (const Case& c : cases) {
    Localization texts;
    EXPECT_FALSE(texts.AdoptTextTable(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "fr.uitext.info"))
        << c.name;
    // The message has to name the table that was passed in as well as the reason.
    EXPECT_NE(texts.GetLastError().find("fr.uitext.info"), std::string::npos) << c.name;
    EXPECT_NE(texts.GetLastError().find(c.why), std::string::npos) << c.name << ": " << texts.GetLastError();
    // Nothing of a refused table may stay in use: no pairs are counted, and "A" answers with
    // itself although the undamaged table has a text for it.
    EXPECT_EQ(texts.GetPairCount(), 0u) << c.name;
    EXPECT_STREQ(texts.Lookup("A"), "A") << c.name;
    // The same bytes must be refused as a speech table too, and a search after that must find
    // nothing.
    EXPECT_FALSE(texts.AdoptSpeechTable(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), "fr.speech.info"))
        << c.name;
    EXPECT_FALSE(texts.FindSpeechByKey(1, 0)) << c.name;
  }
  Localization texts;
  EXPECT_TRUE(texts.AdoptTextTable(good.data(), static_cast<uint32_t>(good.size()), "fr.uitext.info"));
  EXPECT_TRUE(texts.GetLastError().empty());
  // Zero offsets are allowed: no key never matches, no text counts as empty.
  const std::vector<uint8_t> holes = with(4, 0);
  ASSERT_TRUE(texts.AdoptTextTable(holes.data(), static_cast<uint32_t>(holes.size()), "fr.uitext.info"));
  EXPECT_STREQ(texts.Lookup("B"), "y");
}

// --- Spoken lines ---

std::vector<SpeechEntry> SpeechEntries() {
  // Each entry holds the hash of the classic text, the talk key, the three numbers FindSpeechByIds
  // takes, the event name and the subtitle. The last of the three numbers is also the line
  // FindSpeechByKey asks for. Entries 0 and 2 share a hash, and entry 3 has talk key 0 and
  // negative numbers.
  std::vector<SpeechEntry> entries(4);
  entries[0] = {HashTextKey("A brass key!"), 7, 1, 0, 0, "HRO_1", "Une cl\xC3\xA9 !"};
  entries[1] = {HashTextKey("It might open that door."), 7, 1, 0, 1, "HRO_1", "Elle `peut` ouvrir\\nla porte."};
  entries[2] = {HashTextKey("A brass key!"), 9, 1002, 3, 4, "COMMENTARY_2", ""};
  entries[3] = {HashTextKey("Later"), 0, -1, -2, -3, "", "Plus tard"};
  return entries;
}

TEST(Localization, FindsSpokenLinesByKeyTextAndIds) {
  Localization texts;
  const std::vector<uint8_t> bytes = localization_builder::WriteSpeechTable(SpeechEntries());
  ASSERT_TRUE(texts.AdoptSpeechTable(bytes.data(), static_cast<uint32_t>(bytes.size()), "fr.speech.info"));
  ASSERT_EQ(texts.GetSpeechCount(), 4u);

  SpeechLine line = texts.FindSpeechByKey(7, 1);
  ASSERT_TRUE(line);
  EXPECT_STREQ(line.Text(), "Elle \"peut\" ouvrir\nla porte.");  // subtitles are unescaped
  EXPECT_STREQ(line.EventName(), "HRO_1");
  EXPECT_FALSE(texts.FindSpeechByKey(7, 2));
  EXPECT_FALSE(texts.FindSpeechByKey(0, -3)) << "talk key 0 finds nothing, even where a record holds it";

  // The index starts at a value no search here can return, so the checks below show that the call
  // wrote it.
  int32_t index = 99;
  line = texts.FindSpeechByText("a brass KEY", &index);  // punctuation and case do not count
  ASSERT_TRUE(line);
  // Records 0 and 2 both hold this text's hash; the search must stop at the first one.
  EXPECT_EQ(index, 0);
  EXPECT_EQ(line.TalkKey(), 7u);
  EXPECT_TRUE(texts.IsSpeechText(1, "It might open that door"));
  EXPECT_FALSE(texts.IsSpeechText(1, "A brass key!"));
  // Four records have the indexes 0 to 3, so 4 and -1 lie just outside; both must answer false
  // even though the text itself is in the table.
  EXPECT_FALSE(texts.IsSpeechText(4, "Later"));
  EXPECT_FALSE(texts.IsSpeechText(-1, "Later"));

  struct Miss {
    const char* text;
  };
  // The first two texts have no letter or digit and hash to 0; the other two hash to something no
  // record holds. A miss must also set the index to -1.
  const Miss misses[] = {{""}, {"?!"}, {"x&ter"}, {"Nothing like it"}};
  for (const Miss& m : misses) {
    index = 99;
    EXPECT_FALSE(texts.FindSpeechByText(m.text, &index)) << m.text;
    EXPECT_EQ(index, -1) << m.text;
  }

  line = texts.FindSpeechByIds(1002, 3, 4);
  ASSERT_TRUE(line);
  // An empty subtitle or event name in the entry comes back as null, not as an empty string, so a
  // caller can find a record and still have nothing to show.
  EXPECT_EQ(line.Text(), nullptr);
  EXPECT_STREQ(line.EventName(), "COMMENTARY_2");
  line = texts.FindSpeechByIds(-1, -2, -3);
  ASSERT_TRUE(line);
  EXPECT_STREQ(line.Text(), "Plus tard");
  EXPECT_EQ(line.EventName(), nullptr);
  EXPECT_FALSE(texts.FindSpeechByIds(1, 0, 2));
}

TEST(Localization, NamesAndHashesFollowTheTextLanguage) {
  Localization texts;
  qon::String name;
  // No table has been loaded: the language starts as English, and the code goes in after the last
  // slash, directly before the name itself.
  texts.LocalizeName(name, "ui/TitleScreen");
  EXPECT_STREQ(name.CStr(), "ui/en.TitleScreen");
  texts.SetTextLanguage(4);
  texts.LocalizeName(name, "TitleScreen");
  EXPECT_STREQ(name.CStr(), "sp.TitleScreen");
  texts.LocalizeName(name, "a/b/Splash");
  EXPECT_STREQ(name.CStr(), "a/b/sp.Splash");
  EXPECT_EQ(texts.LanguageHash(), qon::HashName("Spanish"));
  // SetTextLanguage keeps an index outside 0 to 4, which hashes as "Unknown", whereas Load turns
  // such an index into English.
  texts.SetTextLanguage(9);
  EXPECT_EQ(texts.LanguageHash(), qon::HashName("Unknown"));
  const char* codes[] = {"en", "fr", "it", "de", "sp"};
  for (int i = 0; i < 5; ++i) EXPECT_STREQ(Localization::LanguageName(i), codes[i]);
}

// --- Files ---

// A scratch working folder for the file tests, with the file system over it.
class LocalizationFiles : public ::testing::Test {
 protected:
  // The order matters: the working folder is changed first, because mkdir and the table paths are
  // relative to it, and the old one is saved so that TearDown can return to it.
  void SetUp() override {
    char previous[PATH_MAX];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    previous_ = previous;
    // This has to be a writable array, because mkdtemp replaces the X characters in place with the
    // name it chose.
    char folder[] = "/tmp/zem-localization-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    ASSERT_EQ(chdir(folder), 0);
    mkdir("localization", 0700);
    qon::FileSystem::Instance().Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
  }
  void TearDown() override {
    // The shared instance goes while the file system is still up, and the scratch folder is left
    // before it is removed.
    DestroyLocalization();
    qon::FileSystem::Instance().Shutdown();
    ASSERT_EQ(chdir(previous_.c_str()), 0);
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  static void Write(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::string previous_;
  std::string folder_;
};

TEST_F(LocalizationFiles, LoadsTheLanguagesTablesAndFallsBackToEnglish) {
  Write("localization/fr.uitext.info", TextTable({{"MENU_YES", "Oui"}}));
  Write("localization/fr.speech.info", localization_builder::WriteSpeechTable(SpeechEntries()));
  Write("localization/en.uitext.info", TextTable({{"MENU_YES", "Yes"}}));
  Localization texts;
  ASSERT_TRUE(texts.Load(1, nullptr));
  EXPECT_TRUE(texts.IsLoaded());
  EXPECT_STREQ(texts.Lookup("menu_yes"), "Oui");
  // Load reads the interface texts only; the spoken lines take this second call, which uses the
  // language of the last Load.
  ASSERT_TRUE(texts.LoadSpeech());
  EXPECT_TRUE(texts.FindSpeechByKey(7, 0));
  EXPECT_EQ(texts.GetSpeechLanguage(), 1);

  ASSERT_TRUE(texts.Load(12, nullptr));  // outside 0-4: English
  EXPECT_EQ(texts.GetTextLanguage(), 0);
  EXPECT_STREQ(texts.Lookup("MENU_YES"), "Yes");
  EXPECT_FALSE(texts.LoadSpeech());
  EXPECT_NE(texts.GetLastError().find("localization/en.speech.info"), std::string::npos);
  EXPECT_FALSE(texts.FindSpeechByKey(7, 0)) << "the French lines went with the language";
}

TEST_F(LocalizationFiles, AMissingTableFailsTheLoadAndShowsKeys) {
  // The heap takes 64 KB from the global heap and is used by this test alone, so its free total
  // shows whether the tables were given back.
  qon::Heap heap;
  ASSERT_TRUE(heap.Initialize("Localization test", 1 << 16, 0, qon::MemoryManager::Instance().GetGlobalHeap()));
  const uint32_t freeBefore = heap.GetTotalFree();
  {
    // The inner block ends the Localization before the free total is compared, since a loaded
    // table still holds memory.
    Localization texts;
    EXPECT_FALSE(texts.Load(3, &heap));
    // IsLoaded is true even after a Load that failed, so it does not tell whether there are texts;
    // the result of Load does.
    EXPECT_TRUE(texts.IsLoaded());
    EXPECT_NE(texts.GetLastError().find("localization/de.uitext.info"), std::string::npos);
    EXPECT_STREQ(texts.Lookup("MENU_YES"), "MENU_YES");
    // A count of 5 needs 4 + 5 * 8 = 44 bytes and the file has 6, so it is found but refused as
    // damaged.
    Write("localization/de.uitext.info", {5, 0, 0, 0, 0, 0});
    EXPECT_FALSE(texts.Load(3, &heap));
    EXPECT_NE(texts.GetLastError().find("damaged"), std::string::npos);
    Write("localization/de.uitext.info", TextTable({{"MENU_YES", "Ja"}}));
    // The same object must recover from both failures once the file is good.
    EXPECT_TRUE(texts.Load(3, &heap));
    EXPECT_STREQ(texts.Lookup("MENU_YES"), "Ja");
  }
  // Every block went back to the heap.
  EXPECT_EQ(heap.GetTotalFree(), freeBefore);
  heap.Shutdown();
}

// A table the system would not open for want of file descriptors is named
// with that cause, not called missing.
TEST_F(LocalizationFiles, ATableNotOpenedForWantOfDescriptorsIsNotCalledMissing) {
  Write("localization/en.uitext.info", TextTable({{"MENU_YES", "Yes"}}));
  platform::ForgetDescriptorRefusalsForTesting();
  Localization texts;
  platform::SetFileOpenFaultForTesting(EMFILE);
  // The result is kept and checked only after the fault is switched off, so the fault covers this
  // one Load and cannot reach later tests.
  const bool loaded = texts.Load(0, nullptr);
  platform::SetFileOpenFaultForTesting(0);
  EXPECT_FALSE(loaded);
  // The reason holds a ": " of its own, so whoever splits this message has to split at the first
  // one, as the shell service does.
  EXPECT_EQ(texts.GetLastError(), "localization/en.uitext.info: the file could not be opened: too many files are open");
  platform::ForgetDescriptorRefusalsForTesting();
}

TEST_F(LocalizationFiles, TheShellServiceRebuildsTheInstanceForEachLanguage) {
  Write("localization/fr.uitext.info", TextTable({{"Splash", "Ecran"}}));
  Write("localization/fr.speech.info", localization_builder::WriteSpeechTable(SpeechEntries()));
  Write("localization/en.uitext.info", TextTable({{"Splash", "Screen"}}));
  LocalizationShellService service;
  ASSERT_TRUE(service.Load(1, nullptr));
  EXPECT_TRUE(service.IsLoaded());
  EXPECT_STREQ(service.Lookup("SPLASH"), "Ecran");
  EXPECT_STREQ(service.LocalizeName("ui/TitleScreen"), "ui/fr.TitleScreen");
  EXPECT_STREQ(service.FindSpokenLine(7, 0), "Une cl\xC3\xA9 !");
  EXPECT_EQ(service.FindSpokenLine(0, 0), nullptr);
  // The second Load must leave nothing of the French instance behind. The missing speech table
  // does not make it fail.
  ASSERT_TRUE(service.Load(0, nullptr));  // no English speech table: lines are gone, texts load
  EXPECT_STREQ(service.Lookup("splash"), "Screen");
  EXPECT_EQ(service.FindSpokenLine(7, 0), nullptr);
  EXPECT_STREQ(service.LocalizeName("TitleScreen"), "en.TitleScreen");
  // The service's destructor and TearDown destroy the instance again after this, so destroying it
  // repeatedly must do no harm.
  service.Destroy();
  EXPECT_FALSE(service.IsLoaded());
}

// The demo's archive holds English and French tables with the same keys.
TEST(LocalizationDemo, TheDemoArchiveHoldsEnglishAndFrenchTables) {
  // This test does without the scratch folder, so it saves and restores the working folder itself.
  char previous[PATH_MAX];
  ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
  ASSERT_EQ(chdir(ZEM_DEMO_DATA_DIR), 0);
  qon::FileSystem& files = qon::FileSystem::Instance();
  files.Initialize(qon::MemoryManager::Instance().GetGlobalHeap(), true);
  ASSERT_TRUE(files.Mount(qon::Path("quorb.ant"), qon::FileSystem::RootMountPoint()));
  // Two separate objects hold both languages at once, which the single shared instance could not
  // do.
  Localization english, french;
  EXPECT_TRUE(english.Load(0, nullptr));
  EXPECT_TRUE(english.LoadSpeech());
  EXPECT_TRUE(french.Load(1, nullptr));
  EXPECT_TRUE(french.LoadSpeech());
  // The file system is shut down before the first lookup, so the tables must be usable from memory
  // without their archive.
  files.Shutdown();
  ASSERT_EQ(chdir(previous), 0);

  EXPECT_STREQ(english.Lookup("MENU_YES"), "Yes");
  EXPECT_STREQ(french.Lookup("MENU_YES"), "Oui");
  EXPECT_STREQ(french.Lookup("Pick up"), "Prendre");
  const SpeechLine line = french.FindSpeechByKey(1, 1);  // the demo's two-part line, voice 1
  ASSERT_TRUE(line);
  EXPECT_STREQ(line.Text(), "Elle pourrait ouvrir cette porte.");
  const char* shellKeys[] = {"MENU_OK", "MENU_YES", "MENU_NO", "MENU_FAIL_MIN_REQ", "MENU_ERR_CODE",
                             "MENU_APP_EXIT_NOW", "MENU_AUDIO_INIT_FAIL", "MENU_ZL_GAME_OVER", "MENU_HOLD_TO_SKIP"};
  // Only the presence of these keys is checked, not their wording. Lookup returns the key on a
  // miss, so the flag is what tells a missing text apart.
  for (const char* key : shellKeys) {
    bool found = false;
    english.Lookup(key, &found);
    EXPECT_TRUE(found) << "en " << key;
    french.Lookup(key, &found);
    EXPECT_TRUE(found) << "fr " << key;
  }
}

}  // namespace

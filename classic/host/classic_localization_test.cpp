#include "classic/host/classic_localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "classic/engine/vrask_state.h"
#include "classic/host/classic_host_services.h"
#include "classic/host/headless_host.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "tools/classic/classic_test_data.h"

namespace vrask {
namespace {

using classic_builder::BuildTestData;
using classic_builder::ScopedDataFolder;

class ClassicLocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetVraskState();
    SetClassicHostServices({&shell_, nullptr, nullptr});
  }
  void TearDown() override {
    SetClassicHostServices({});
    resetVraskState();
  }

  // Looks a text up (with its terminating zero, as the message code passes it).
  std::string lookup(const std::string& text, bool* hit = nullptr) {
    const uint8_t* out = reinterpret_cast<const uint8_t*>("untouched");
    uint32_t length = 10;
    const bool found = findClassicLocalizedText(reinterpret_cast<const uint8_t*>(text.c_str()),
                                                static_cast<uint32_t>(text.size() + 1), &out, &length);
    if (hit) *hit = found;
    return std::string(reinterpret_cast<const char*>(out), length - 1);
  }

  HeadlessClassicShell shell_;
  ScopedDataFolder folder_;
};

TEST_F(ClassicLocalizationTest, LooksUpEachLanguageAndKeepsTheTextOnAMiss) {
  folder_.Write(BuildTestData(std::string(classic_builder::StandardTestSource()) +
                              "text \"Look\" en=\"Look!\" fr=\"Regarde\" it=\"Guarda\" de=\"Schau\" es=\"Mira\"\n"));
  ASSERT_TRUE(loadClassicLocalization());
  const char* expected[5] = {"Look!", "Regarde", "Guarda", "Schau", "Mira"};
  for (int language = 0; language < 5; ++language) {
    shell_.localization.languageIndex = language;
    EXPECT_EQ(lookup("Look"), expected[language]) << language;
    EXPECT_EQ(lookup("LOOK"), expected[language]) << "keys fold case";
  }
  shell_.localization.languageIndex = 2;
  EXPECT_EQ(lookup("Hello"), "Ciao");
  bool hit = true;
  EXPECT_EQ(lookup("Goodbye", &hit), "untouched");
  EXPECT_FALSE(hit);
  vraskState().localization.firstLanguage = true;
  EXPECT_EQ(lookup("Look"), "Look!");
  EXPECT_TRUE(freeClassicLocalization());
  EXPECT_FALSE(freeClassicLocalization());
}

TEST_F(ClassicLocalizationTest, AFileWrittenByHandIsReadInItsLanguageOrder) {
  // Two entries of 44 bytes from byte 12; each is a key and five (offset,
  // length) pairs for languages 0, 3, 4, 1, 2, offsets counted from byte 12.
  // The texts follow the 88 bytes of entries: "Yes" at 88-111, "No" at 112-132.
  struct Pair {
    uint32_t offset, length;
  };
  const Pair yes[5] = {{88, 5}, {93, 3}, {96, 6}, {102, 4}, {106, 6}};     // Yes!, Ja, Claro, Oui, Certo
  const Pair no[5] = {{112, 4}, {116, 5}, {121, 5}, {126, 4}, {130, 3}};  // No!, Nein, Nada, Non, No
  const char texts[] = "Yes!\0Ja\0Claro\0Oui\0Certo\0No!\0Nein\0Nada\0Non\0No";  // 45 bytes with the last zero
  const uint32_t yesKey = qon::HashNameBytes("Yes", 4);  // the key covers the text's zero
  const uint32_t noKey = qon::HashNameBytes("No", 3);
  std::vector<uint8_t> file(12 + 88 + 45, 0);
  qon::StoreLE32(file.data() + 4, 4 + 88 + 45);
  qon::StoreLE32(file.data() + 8, 2);
  const bool yesFirst = yesKey < noKey;  // entries sorted by key
  for (int e = 0; e < 2; ++e) {
    const bool isYes = (e == 0) == yesFirst;
    uint8_t* entry = file.data() + 12 + 44 * e;
    qon::StoreLE32(entry, isYes ? yesKey : noKey);
    for (int pair = 0; pair < 5; ++pair) {
      const Pair& p = (isYes ? yes : no)[pair];
      qon::StoreLE32(entry + 4 + 8 * pair, p.offset);
      qon::StoreLE32(entry + 8 + 8 * pair, p.length);
    }
  }
  std::memcpy(file.data() + 100, texts, 45);
  folder_.WriteFile("localization/classicloc.bin", file);
  ASSERT_TRUE(loadClassicLocalization());
  const char* expectedYes[5] = {"Yes!", "Oui", "Certo", "Ja", "Claro"};
  const char* expectedNo[5] = {"No!", "Non", "No", "Nein", "Nada"};
  for (int language = 0; language < 5; ++language) {
    shell_.localization.languageIndex = language;
    EXPECT_EQ(lookup("Yes"), expectedYes[language]) << language;
    EXPECT_EQ(lookup("No"), expectedNo[language]) << language;
  }
}

TEST_F(ClassicLocalizationTest, WithoutTheFileEveryLookupMisses) {
  EXPECT_FALSE(loadClassicLocalization());
  bool hit = true;
  EXPECT_EQ(lookup("Hello", &hit), "untouched");
  EXPECT_FALSE(hit);
}

TEST_F(ClassicLocalizationTest, DamagedFilesAreRefusedWhole) {
  const std::vector<uint8_t> good = BuildTestData(classic_builder::StandardTestSource()).localization;
  uint32_t count = 0;
  ASSERT_TRUE(validateClassicLocalization(good.data(), static_cast<uint32_t>(good.size()), &count));
  EXPECT_EQ(count, 1u);
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
  };
  const Case cases[] = {
      {"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
      {"size below four", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 4, 3); }},
      {"more entries than bytes", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 8, 1000); }},
      {"text past the end", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 12 + 4, 0xFFFFFFF0); }},
      {"length past the end", [](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + 12 + 8, 0x7FFFFFFF); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    c.damage(bad);
    EXPECT_FALSE(validateClassicLocalization(bad.data(), static_cast<uint32_t>(bad.size()), &count)) << c.name;
    folder_.WriteFile("localization/classicloc.bin", bad);
    EXPECT_FALSE(loadClassicLocalization()) << c.name;
  }
}

// The count and every (offset, length) at the edge of what the file holds:
// the last byte that fits passes, one more is refused. Each image is an exact
// heap copy, so a read past it shows under the sanitizers.
TEST_F(ClassicLocalizationTest, CountsOffsetsAndLengthsAreCheckedToTheByte) {
  // count entries of zeros (key 0, every text empty at offset 0) and `texts`
  // zero bytes after them; the first entry's language-0 pair is (offset, length).
  auto image = [](uint32_t count, uint32_t entries, uint32_t texts, uint32_t offset, uint32_t length) {
    const uint32_t tableBytes = entries * 44 + texts;
    std::vector<uint8_t> file(12 + tableBytes, 0);
    qon::StoreLE32(file.data() + 4, 4 + tableBytes);
    qon::StoreLE32(file.data() + 8, count);
    qon::StoreLE32(file.data() + 12 + 4, offset);
    qon::StoreLE32(file.data() + 12 + 8, length);
    return file;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool accepted;
  };
  const Case cases[] = {
      {"two entries in 88 bytes", image(2, 2, 0, 0, 0), true},
      {"two entries in 87 bytes", image(2, 1, 43, 0, 0), false},
      {"three entries in 132 bytes", image(3, 3, 0, 0, 0), true},
      {"three entries in 131 bytes", image(3, 2, 43, 0, 0), false},
      {"a text ending at the last byte", image(1, 1, 6, 46, 4), true},
      {"a text one byte past the end", image(1, 1, 6, 46, 5), false},
      {"an empty text at the very end", image(1, 1, 6, 50, 0), true},
      {"an empty text past the end", image(1, 1, 6, 51, 0), false},
      {"a text of every byte", image(1, 1, 6, 0, 50), true},
      {"a text of every byte and one more", image(1, 1, 6, 0, 51), false},
      {"a length that wraps past the offset", image(1, 1, 6, 2, 0xFFFFFFFFu), false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.file.size()]);
    std::memcpy(exact.get(), c.file.data(), c.file.size());
    uint32_t count = 0;
    EXPECT_EQ(validateClassicLocalization(exact.get(), static_cast<uint32_t>(c.file.size()), &count), c.accepted)
        << c.name;
    folder_.WriteFile("localization/classicloc.bin", c.file);
    EXPECT_EQ(loadClassicLocalization(), c.accepted) << c.name;
    freeClassicLocalization();
  }
}

TEST_F(ClassicLocalizationTest, BuiltInVerbTextsFollowTheLanguage) {
  vraskState().localization.builtInVerbTexts = true;
  shell_.localization.languageIndex = 3;
  EXPECT_EQ(lookup("give"), "Gib");
  EXPECT_EQ(lookup("open"), "\x99" "ffne");
  shell_.localization.languageIndex = 0;
  const uint8_t* out = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(findClassicLocalizedText(reinterpret_cast<const uint8_t*>("close"), 6, &out, &length));
  EXPECT_EQ(out[0], 0xF4);
  EXPECT_EQ(length, 6u);
  bool hit = true;
  lookup("Hello", &hit);
  EXPECT_FALSE(hit);  // without a table only the nine verbs answer
}

// A game's own verb (the demo's "Go through") is named from the table in the
// sentence line; the nine built-in names still answer before the table.
TEST_F(ClassicLocalizationTest, AVerbTheBuiltInNamesLackIsLookedUpInTheTable) {
  folder_.Write(BuildTestData(std::string(classic_builder::StandardTestSource()) +
                              "text \"Go through\" fr=\"Traverser\" de=\"Gehe durch\"\n"
                              "text \"Give\" fr=\"Offrir\"\n"));
  ASSERT_TRUE(loadClassicLocalization());
  vraskState().localization.builtInVerbTexts = true;
  shell_.localization.languageIndex = 1;
  EXPECT_EQ(lookup("Go through"), "Traverser");
  EXPECT_EQ(lookup("Give"), "Donner");
  shell_.localization.languageIndex = 3;
  EXPECT_EQ(lookup("Go through"), "Gehe durch");
  shell_.localization.languageIndex = 0;
  EXPECT_EQ(lookup("Go through"), "Go through");
}

// "classicchr.bin" by hand: the 24 offsets (language 1-4 by charset 1-6) and
// one 1057-byte CHAR block (no glyphs) that languages 1 and 3 share for
// charset 2, with its font height 7 to know it by.
// With `gap` zero bytes between the table and the block.
std::vector<uint8_t> ReplacementFile(uint32_t gap = 0) {
  constexpr uint32_t kTable = 96, kBlock = 1057;
  const uint32_t at = kTable + gap;
  std::vector<uint8_t> file(at + kBlock, 0);
  qon::StoreLE32(file.data() + 4 * (0 * 6 + 1), at);  // language 1, charset 2
  qon::StoreLE32(file.data() + 4 * (2 * 6 + 1), at);  // language 3, charset 2
  std::memcpy(file.data() + at, "CHAR", 4);
  qon::StoreBE32(file.data() + at + 4, kBlock);
  file[at + 29] = 1;  // depth
  file[at + 30] = 7;  // font height
  return file;
}

TEST_F(ClassicLocalizationTest, ALanguagesReplacementCharsetIsHandedOutForItsCharsetOnly) {
  folder_.WriteFile("localization/classicchr.bin", ReplacementFile());
  EXPECT_FALSE(loadClassicLocalization());  // no text table: the charsets load all the same
  const struct {
    int language, charset;
    bool replaced;
  } cases[] = {{1, 2, true}, {3, 2, true}, {0, 2, false}, {2, 2, false}, {4, 2, false},
               {1, 1, false}, {1, 6, false}, {1, 0, false}, {1, 7, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("language " + std::to_string(c.language) + ", charset " + std::to_string(c.charset));
    shell_.localization.languageIndex = c.language;
    const uint8_t* block = classicCharsetBlock(c.charset);
    ASSERT_EQ(block != nullptr, c.replaced);
    if (block) {
      EXPECT_EQ(block[30], 7);
    }
  }
  freeClassicLocalization();
  shell_.localization.languageIndex = 1;
  EXPECT_EQ(classicCharsetBlock(2), nullptr) << "freed with the table";
}

TEST_F(ClassicLocalizationTest, ADamagedReplacementCharsetFileIsRefusedWhole) {
  const std::vector<uint8_t> good = ReplacementFile();
  ASSERT_TRUE(validateReplacementCharsets(good.data(), static_cast<uint32_t>(good.size())));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* why;  // what stderr says is wrong with it
  };
  // A copy of the good file with four bytes at `at` replaced.
  const auto changed = [&](size_t at, uint32_t value, bool bigEndian) {
    std::vector<uint8_t> file = good;
    for (size_t i = 0; i < 4; ++i) file.at(at + i) = static_cast<uint8_t>(value >> (8 * (bigEndian ? 3 - i : i)));
    return file;
  };
  const std::vector<Case> cases = {
      {"shorter than its table", std::vector<uint8_t>(good.begin(), good.begin() + 95),
       "the file is shorter than its table of 96 bytes"},
      {"an offset inside the table", changed(8, 40, false),  // language 1, charset 3
       "entry 2 names a block at byte 40, outside the file's blocks"},
      {"a block cut in its header", changed(8, static_cast<uint32_t>(good.size()) - 4, false),
       "outside the file's blocks"},
      {"a block without its tag", changed(96, 0x52414858, false), "names a block at byte 96 without the CHAR tag"},  // "XHAR"
      {"a block longer than the file", changed(100, 1058, true), "whose length 1058 runs past the end"},
      {"a block without its whole glyph table", changed(100, 1056, true),
       "whose length 1056 does not hold its glyph table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(validateReplacementCharsets(c.file.data(), static_cast<uint32_t>(c.file.size())));
    folder_.WriteFile("localization/classicchr.bin", c.file);
    // Refused, the file is named: the classic look's accented letters are gone.
    ::testing::internal::CaptureStderr();
    loadClassicLocalization();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("zembrolia: localization/classicchr.bin: "), std::string::npos) << told;
    EXPECT_NE(told.find(c.why), std::string::npos) << told;
    shell_.localization.languageIndex = 1;
    EXPECT_EQ(classicCharsetBlock(2), nullptr);
    freeClassicLocalization();
  }
}

// A file larger than any the game has is refused unread past that size, and
// told: no replacement charsets, the file named.
TEST_F(ClassicLocalizationTest, AReplacementCharsetFileTooLargeIsRefusedAndTold) {
  std::vector<uint8_t> huge = ReplacementFile();
  huge.resize((16u << 20) + (64u << 10) + 1u, 0);
  folder_.WriteFile("localization/classicchr.bin", huge);
  ::testing::internal::CaptureStderr();
  loadClassicLocalization();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zembrolia: localization/classicchr.bin: the file is larger than 16777216 bytes; the classic look draws "
            "the data files' own letters\n");
  shell_.localization.languageIndex = 1;
  EXPECT_EQ(classicCharsetBlock(2), nullptr);
  freeClassicLocalization();
}

// The file is read whole however large it is (it is read in pieces of
// 64 KiB): a block past the first piece is there, and the file is sound.
TEST_F(ClassicLocalizationTest, AReplacementCharsetFileOverOnePieceIsReadWhole) {
  for (const uint32_t gap : {65536u - 96u - 1057u + 1u, 65536u, 200000u}) {
    SCOPED_TRACE("gap " + std::to_string(gap));
    folder_.WriteFile("localization/classicchr.bin", ReplacementFile(gap));
    ::testing::internal::CaptureStderr();
    loadClassicLocalization();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    shell_.localization.languageIndex = 1;
    const uint8_t* block = classicCharsetBlock(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[30], 7);
    freeClassicLocalization();
  }
}

// Without the file there is nothing to tell: the data files' charsets serve.
TEST_F(ClassicLocalizationTest, NoReplacementCharsetFileIsNotAFault) {
  ::testing::internal::CaptureStderr();
  loadClassicLocalization();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(ClassicLocalizationTest, VerbLayoutAndCells) {
  int16_t left = -1, top = -1, right = -1, bottom = -1;
  shell_.localization.languageIndex = 1;
  classicVerbLayout(4, &left, &top, &right, &bottom);
  EXPECT_EQ(std::vector<int>({left, top, right, bottom}), std::vector<int>({124, 152, 144, 164}));
  EXPECT_EQ(classicVerbCell(4), 2);
  EXPECT_EQ(classicVerbCell(2), 0);  // (20, 152): the grid's first cell has no number
  classicVerbLayout(11, &left, &top, &right, &bottom);
  EXPECT_EQ(left, 124);              // other slots leave the outputs alone
  EXPECT_EQ(classicVerbCell(1), 0);
  shell_.localization.languageIndex = 0;
  EXPECT_EQ(classicVerbCell(10), 7);  // (72, 184)
  EXPECT_EQ(classicCharsetBlock(1), nullptr);
}

}  // namespace
}  // namespace vrask

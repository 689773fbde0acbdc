/*
 * Exercises the classic data builder from source text to finished bytes. Most tests append a few
 * lines to a fixed block of limits, parse and build them, then read the produced files back at
 * byte level to check tags, offsets, lengths and encodings. Table-driven tests feed one faulty
 * source at a time and look for a fragment of the message, which may come from the parser or from
 * the builder. The replacement charset tests share a fixture that creates a temporary folder with
 * a glyph file, because those lines read from disk.
 */
#include "tools/classic/classic_data_builder.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "classic/engine/chunk_search.h"
#include "classic/engine/classic_data_format.h"
#include "classic/graphics/palette_format.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"
#include "tools/classic/classic_source.h"
#include "tools/classic/classic_test_data.h"

namespace classic_builder {
namespace {

namespace fmt = vrask::format;

const char kMaxs[] =
    "maxs variables=100 bit-variables=64 room-objects=10 arrays=5 verbs=10 flobjects=4 inventory=10\n"
    "maxs rooms=10 scripts=10 sounds=10 charsets=4 costumes=10 objects=20\n";

// Parses with an empty base folder and then builds. The && stops after a parse failure, so the
// parser's message is still in error when the caller looks at it, and a false result can come from
// either stage.
bool build(const std::string& text, ClassicData* data, std::string* error) {
  ClassicSource source;
  return ParseClassicSource(text, "", &source, error) && BuildClassicData(source, data, error);
}

TEST(ClassicDataBuilderTest, DiskFileListsItsRoomsAtTheirOffsets) {
  const ClassicData data = BuildTestData(StandardTestSource());
  ASSERT_EQ(data.disks.size(), 1u);
  std::vector<uint8_t> disk = data.disks.at(1);
  // The builder hands out disk files scrambled with a one-byte XOR. Applying the same key to a
  // copy restores the plain bytes, since XOR undoes itself.
  for (uint8_t& b : disk) b ^= fmt::kDataFileKey;
  EXPECT_EQ(qon::LoadLE32(disk.data()), fmt::kTagDISK);
  EXPECT_EQ(qon::LoadBE32(disk.data() + 4), disk.size());
  EXPECT_EQ(qon::LoadLE32(disk.data() + fmt::kRoomOffsetListPosition), fmt::kTagROFF);
  ASSERT_EQ(disk[fmt::kRoomOffsetCountPosition], 2);
  for (int i = 0; i < 2; ++i) {
    // An offset list entry takes five bytes after the count byte: the room number, then a
    // little-endian 32-bit offset. The second entry (i = 1) therefore starts 6 bytes after the
    // count position.
    const uint8_t* entry = disk.data() + fmt::kRoomOffsetCountPosition + 1 + 5 * i;
    EXPECT_EQ(entry[0], i + 1);
    const uint32_t offset = qon::LoadLE32(entry + 1);
    // An ASSERT rather than an EXPECT, because the next line reads the disk at this offset and
    // must not run when it lies outside the file.
    ASSERT_LT(offset, disk.size());
    EXPECT_EQ(qon::LoadLE32(disk.data() + offset), fmt::kTagROOM);
  }
  // The index starts with RNAM and holds the nine blocks in order.
  const auto blocks = IndexBlocks(data.index, fmt::kDataFileKey);
  const uint32_t order[] = {fmt::kTagRNAM, fmt::kTagMAXS, fmt::kTagDOBJ, fmt::kTagDROO, fmt::kTagDSCR,
                            fmt::kTagDCHR, fmt::kTagDCOS, fmt::kTagDSOU, fmt::kTagAARY};
  ASSERT_EQ(blocks.size(), 9u);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(blocks[i].tag, order[i]);
  // The last block has to end exactly where the index ends, so bytes left over after the ninth
  // block would fail here.
  EXPECT_EQ(blocks.back().start + blocks.back().length, data.index.size());
}

TEST(ClassicDataBuilderTest, LocalizationEntriesAreSortedAndPointAtTheirTexts) {
  std::string source = kMaxs;
  // The keys are given as b, a, c, so the order checked below cannot simply be the order of the
  // source. The last text has no translation at all and must still get an entry, which makes the
  // count 3.
  source += "text \"b\" fr=\"B1\"\ntext \"a\" fr=\"A1\" de=\"A3\"\ntext \"c\"\n";
  ClassicData data;
  std::string error;
  ASSERT_TRUE(build(source, &data, &error)) << error;
  const std::vector<uint8_t>& loc = data.localization;
  ASSERT_GE(loc.size(), 12u);
  // The size field at byte 4 leaves out the first 8 bytes of the file, unlike the block lengths
  // elsewhere, which count their own header.
  EXPECT_EQ(qon::LoadLE32(loc.data() + 4), loc.size() - 8);
  ASSERT_EQ(qon::LoadLE32(loc.data() + 8), 3u);
  const uint8_t* table = loc.data() + fmt::kLocalizationHeaderSize;
  uint32_t previous = 0;
  for (int i = 0; i < 3; ++i) {
    const uint8_t* entry = table + i * fmt::kLocalizationEntrySize;
    EXPECT_GE(qon::LoadLE32(entry), previous);
    previous = qon::LoadLE32(entry);
  }
  // The hash covers two bytes, the letter and its terminating zero. Hashing one byte would look
  // for a different key.
  const uint32_t keyA = qon::HashNameBytes("a", 2);
  for (int i = 0; i < 3; ++i) {
    const uint8_t* entry = table + i * fmt::kLocalizationEntrySize;
    if (qon::LoadLE32(entry) != keyA) continue;
    // German (language 3) sits in the second pair.
    const uint32_t offset = qon::LoadLE32(entry + 4 + 8);
    // An entry is the 4-byte key hash followed by pairs of offset and length, 8 bytes per pair.
    // For the second pair the offset is at 4 + 8 = 12 and the length at 8 + 8 = 16.
    const uint32_t length = qon::LoadLE32(entry + 8 + 8);
    // Offsets count from the start of the table, not of the file. The stored length includes the
    // terminating zero, so the expected string is built with 3 bytes: 'A', '3' and zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table + offset), length), std::string("A3", 3));
  }
}

// The texts of a language, read back from the table by the key's text.
std::string storedText(const std::vector<uint8_t>& loc, const std::string& key, int language) {
  const uint8_t* table = loc.data() + fmt::kLocalizationHeaderSize;
  // size() + 1 takes in the zero that c_str() guarantees, matching the way the builder's keys are
  // hashed.
  const uint32_t hash = qon::HashNameBytes(key.c_str(), key.size() + 1);
  for (uint32_t i = 0; i < qon::LoadLE32(loc.data() + 8); ++i) {
    const uint8_t* entry = table + i * fmt::kLocalizationEntrySize;
    if (qon::LoadLE32(entry) != hash) continue;
    // The pairs are not in language order: a lookup table gives the pair for a language number,
    // for example the second pair for language 3, as the test above reads it.
    const int pair = fmt::kLocalizationPairOfLanguage[language];
    const uint32_t offset = qon::LoadLE32(entry + 4 + 8 * pair), length = qon::LoadLE32(entry + 8 + 8 * pair);
    // The length counts the terminating zero, and one less returns the text alone. Callers can
    // then compare it with a plain literal.
    return std::string(reinterpret_cast<const char*>(table + offset), length - 1);
  }
  // A missing key gives a visible word instead of an empty string, so a failing comparison shows
  // that the entry itself was not found.
  return "(none)";
}

// Texts are written in UTF-8 and stored in the classic charsets' encoding;
// a byte given as an escape that starts no UTF-8 letter stays as it is.
TEST(ClassicDataBuilderTest, TextsAreStoredInTheClassicEncoding) {
  ClassicData data;
  std::string error;
  ASSERT_TRUE(build(std::string(kMaxs) +
                        "text \"key\" fr=\"clé\" it=\"È chiusa\" de=\"Schlüssel\" es=\"¿\\xFF\\x03ñ\"\n",
                    &data, &error))
      << error;
  // Each accented letter shrinks from two UTF-8 bytes to one charset byte, so the stored French
  // text has three characters: 'c', 'l' and 0x82.
  EXPECT_EQ(storedText(data.localization, "key", 1), "cl\x82");
  EXPECT_EQ(storedText(data.localization, "key", 2), "\xD4 chiusa");
  EXPECT_EQ(storedText(data.localization, "key", 3), "Schl\x81ssel");
  // Four bytes from mixed input: the converted inverted question mark, the two escaped bytes 0xFF
  // and 0x03 passed through unchanged, and the converted n with tilde.
  EXPECT_EQ(storedText(data.localization, "key", 4), "\xA8\xFF\x03\xA4");
  // No en= was given, and the parser fills a language without a translation with the key text
  // itself.
  EXPECT_EQ(storedText(data.localization, "key", 0), "key");
  // A letter with no place in the charsets is refused rather than replaced, and the message shows
  // the letter and the source line.
  EXPECT_FALSE(build(std::string(kMaxs) + "text \"heart\" fr=\"cœur\"\n", &data, &error));
  EXPECT_NE(error.find("line 3: the classic charsets have no 'œ'"), std::string::npos) << error;
}

// A folder with one glyph source of two fonts, for replacement charsets.
class ReplacementCharsets : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/zem_replacement_charsets_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    // The stream is a temporary that closes at the end of this statement, so the glyph file is
    // complete on disk before a test reads it. The font "accented" takes over the glyphs of
    // "plain" and adds one; "other" has a different height so that the two blocks can be told
    // apart.
    std::ofstream(folder_ + "/f.glyphs") << "font plain height=7\nglyph 'e'\n#\nend\n"
                                         << "font accented extends=plain\nglyph 'é'\n##\nend\n"
                                         << "font other height=5\nglyph 'x'\n#\nend\n";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Does what the free build function does, but passes the temporary folder as base folder, which
  // is how glyphs=f.glyphs finds the file written in SetUp.
  bool Build(const std::string& lines, ClassicData* data, std::string* error) {
    ClassicSource source;
    return ParseClassicSource(std::string(kMaxs) + lines, folder_, &source, error) &&
           BuildClassicData(source, data, error);
  }

  std::string folder_;
};

// One block per line, at the offset of each language it names in the table
// of languages 1-4 by charsets 1-6; every other entry 0.
TEST_F(ReplacementCharsets, EachLineIsOneBlockNamedForItsLanguages) {
  ClassicData data;
  std::string error;
  ASSERT_TRUE(Build("replacement-charset 2 languages=1,3 glyphs=f.glyphs font=accented\n"
                    "replacement-charset 6 languages=4 glyphs=f.glyphs font=other\n",
                    &data, &error))
      << error;
  const std::vector<uint8_t>& file = data.replacementCharsets;
  ASSERT_GE(file.size(), 96u);
  const auto offset = [&](int language, int charset) {
    // Four languages of six charsets with 4 bytes each make 96 bytes. Language 4 with charset 6 is
    // the last entry, at 4 * (3 * 6 + 5) = 92.
    return qon::LoadLE32(file.data() + 4 * ((language - 1) * 6 + charset - 1));
  };
  // Languages 1 and 3 come from one source line and share one block, which starts directly behind
  // the 96-byte table.
  EXPECT_EQ(offset(1, 2), 96u);
  EXPECT_EQ(offset(3, 2), 96u);
  const uint32_t second = offset(4, 6);
  ASSERT_GT(second, 96u);
  for (int language = 1; language <= 4; ++language) {
    for (int charset = 1; charset <= 6; ++charset) {
      if ((charset == 2 && (language == 1 || language == 3)) || (charset == 6 && language == 4)) continue;
      EXPECT_EQ(offset(language, charset), 0u) << language << ", " << charset;
    }
  }
  // Each block: "CHAR", its big-endian length, then the font's contents.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 96), 4), "CHAR");
  // The block length includes its 8 header bytes, so start plus length is the start of the next
  // block, with no padding between them; the next check applies the same rule to the end of the
  // file.
  EXPECT_EQ(96 + qon::LoadBE32(file.data() + 100), second);
  EXPECT_EQ(second + qon::LoadBE32(file.data() + second + 4), file.size());
  // The character offsets start 33 bytes into the block, 4 bytes per character code. The accented
  // letter has code 0x82, and a zero entry there would mean that the font has no such glyph.
  EXPECT_NE(qon::LoadLE32(file.data() + 96 + 33 + 4 * 0x82), 0u) << "the accented font's e acute";
  EXPECT_EQ(file[second + 30], 5) << "the other font's height";
  // The same data object is built again on purpose: the table of the earlier build must be gone,
  // not merely left untouched.
  EXPECT_TRUE(Build("", &data, &error));
  EXPECT_TRUE(data.replacementCharsets.empty()) << "no file without replacements";
}

// Data written again without texts or replacements leave no table of the
// earlier data behind: the engine would go on reading it.
TEST_F(ReplacementCharsets, WritingAgainWithoutThemRemovesTheTables) {
  ClassicData data;
  std::string error;
  ASSERT_TRUE(Build("text \"a\" fr=\"b\"\nreplacement-charset 1 languages=1 glyphs=f.glyphs font=plain\n", &data, &error))
      << error;
  const std::string out = folder_ + "/out";
  ASSERT_TRUE(WriteClassicData(data, out, &error)) << error;
  ASSERT_TRUE(std::filesystem::exists(out + "/" + LocalizationFileName()));
  ASSERT_TRUE(std::filesystem::exists(out + "/" + ReplacementCharsetsFileName()));
  // An empty set of lines leaves both tables empty. Writing this into the folder that already
  // holds both files is what puts their removal to the test.
  ASSERT_TRUE(Build("", &data, &error)) << error;
  ASSERT_TRUE(WriteClassicData(data, out, &error)) << error;
  EXPECT_FALSE(std::filesystem::exists(out + "/" + LocalizationFileName()));
  EXPECT_FALSE(std::filesystem::exists(out + "/" + ReplacementCharsetsFileName()));
}

TEST_F(ReplacementCharsets, RefusesBadLinesNamingThem) {
  const struct {
    const char* name;
    const char* lines;
    const char* error;
  } cases[] = {
      {"charset 7", "replacement-charset 7 languages=1 glyphs=f.glyphs font=plain\n", "line 3"},
      {"language 0", "replacement-charset 1 languages=0 glyphs=f.glyphs font=plain\n", "languages are 1-4, got '0'"},
      {"language 5", "replacement-charset 1 languages=1,5 glyphs=f.glyphs font=plain\n", "languages are 1-4, got '5'"},
      {"no languages", "replacement-charset 1 glyphs=f.glyphs font=plain\n", "needs languages="},
      {"no glyphs", "replacement-charset 1 languages=1\n", "needs glyphs="},
      {"missing file", "replacement-charset 1 languages=1 glyphs=none.glyphs\n", "cannot read"},
      {"missing font", "replacement-charset 1 languages=1 glyphs=f.glyphs font=bold\n", "no font 'bold'"},
      {"unknown field", "replacement-charset 1 languages=1 glyphs=f.glyphs room=1\n", "unknown replacement-charset field"},
      {"twice", "replacement-charset 1 languages=1,2 glyphs=f.glyphs font=plain\n"
                "replacement-charset 1 languages=3,2 glyphs=f.glyphs font=other\n",
       "charset 1 of language 2 is replaced on line 3 already"},
  };
  for (const auto& c : cases) {
    ClassicData data;
    std::string error;
    EXPECT_FALSE(Build(c.lines, &data, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ClassicDataBuilderTest, RefusesSourcesBeyondTheEnginesLimits) {
  // The lines are a std::string and the expected error a fragment, so a case pins the wording that
  // matters without repeating the whole message.
  struct Case {
    const char* name;
    std::string lines;
    const char* error;  // a part of the message
  };
  // The limits are exclusive: with rooms=10 the number 10 is refused, and with arrays=5 a fifth
  // array is one too many. The oversized sound passes the parser with 299993 bytes and is refused
  // by the builder, since the 8 header bytes bring it to 300001, above 300000.
  const Case cases[] = {
      {"unknown keyword", "rom 1 name=a disk=1\n", "line 3: unknown keyword 'rom'"},
      {"room beyond maxs", "room 10 name=a disk=1\n", "room 10 is not below maxs rooms 10"},
      {"room name too long", "room 1 name=abcdefghij disk=1\n", "room name 'abcdefghij'"},
      {"room name in capitals", "room 1 name=Intro disk=1\n", "room name 'Intro'"},
      {"neither disk nor loose", "room 1 name=a\n", "needs either disk"},
      {"disk and loose", "room 1 name=a disk=1 loose\n", "needs either disk"},
      {"same name twice", "room 1 name=a disk=1\nroom 2 name=a disk=1\n", "declared twice"},
      {"resource in no room", "script 1 room=4 hex=00\n", "room 4 is not declared"},
      {"script beyond maxs", "room 1 name=a disk=1\nscript 10 room=1 hex=00\n", "script 10 is not below maxs scripts 10"},
      {"resource too large", "room 1 name=a disk=1\nsound 1 room=1 size=299993\n", "above 300000"},
      {"count over 512", "maxs costumes=513\n", "maxs costumes 513 is above 512"},
      {"variable table wraps", "maxs variables=40000\n", "more than 16 bits"},
      {"object beyond maxs", "object 20\n", "object 20 is not below maxs objects 20"},
      {"too many arrays", "array 1 b=1\narray 2 b=1\narray 3 b=1\narray 4 b=1\narray 5 b=1\n", "5 arrays need"},
      {"array variable beyond maxs", "array 100 b=1\n", "array variable 100"},
      {"costume tag", "room 1 name=a disk=1\ncostume 1 room=1 tag=XXXX hex=00\n", "unknown field 'tag'"},
      {"texts with one key", "text \"Hello\"\ntext \"HELLO\"\n", "has the same key as line 3"},
      {"bad hex", "room 1 name=a disk=1\nscript 1 room=1 hex=0g\n", "bad hex"},
      {"open quote", "text \"Hello\n", "unterminated"},
      {"room object in no room", "room-object 5 room=4\n", "room-object for room 4 before the room is declared"},
      {"room object verb without code", "room 1 name=a disk=1\nroom-object 5 room=1 verb=3\n", "verb=<number>:<hex code>"},
      {"room object verb zero", "room 1 name=a disk=1\nroom-object 5 room=1 verb=0:01\n", "verb number outside"},
      {"room object field", "room 1 name=a disk=1\nroom-object 5 room=1 colour=2\n", "unknown room-object field"},
      {"scale slot five", "room 1 name=a disk=1\nscale-slot 5 room=1 s1=1\n", "line 4"},
      {"scale slot in no room", "scale-slot 1 room=4 s1=1\n", "scale-slot for room 4 before the room is declared"},
      {"scale slot twice", "room 1 name=a disk=1\nscale-slot 2 room=1 s1=1\nscale-slot 2 room=1 y1=3\n",
       "scale slot 2 given twice"},
      {"scale slot field", "room 1 name=a disk=1\nscale-slot 1 room=1 scale=3\n", "unknown scale-slot field"},
  };
  // Data and error are fresh for each case, so a message left over from an earlier case cannot
  // satisfy the search.
  for (const Case& c : cases) {
    ClassicData data;
    std::string error;
    EXPECT_FALSE(build(std::string(kMaxs) + c.lines, &data, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

// Palette 1 is declared before palette 0, and palette 0 joins colors= with hex=, to show that the
// index decides the place and that data arguments add up. The room is loose, so its file is plain
// and can be searched without removing a key.
TEST(ClassicDataBuilderTest, PalettesAndCyclesBecomeTheRoomsPalsAndCyclBlocks) {
  std::string source = kMaxs;
  source +=
      "room 1 name=a loose\n"
      "palette room=1 index=1 colors=102030\n"
      "palette room=1 index=0 colors=000000,fcfcfc hex=aabbcc\n"
      "color-cycle room=1 slot=16 delay=0x4000 first=16 last=31\n"
      "color-cycle room=1 slot=2 delay=300 flags=0x10 first=40 last=40 backwards\n";
  ClassicData data;
  std::string error;
  ASSERT_TRUE(build(source, &data, &error)) << error;
  const std::vector<uint8_t>& room = data.looseRooms.at("a");
  const uint8_t* pals = vrask::findChunk(fmt::kTagPALS, room.data());
  ASSERT_NE(pals, nullptr);
  struct Expected {
    int index;
    std::vector<uint8_t> rgb;
  };
  for (const Expected& e : {Expected{0, {0, 0, 0, 0xfc, 0xfc, 0xfc, 0xaa, 0xbb, 0xcc}}, Expected{1, {0x10, 0x20, 0x30}}}) {
    const uint8_t* palette = vrask::findOffsetEntry(pals, e.index);
    ASSERT_NE(palette, nullptr) << e.index;
    EXPECT_EQ(qon::LoadLE32(palette), fmt::kTagAPAL);
    ASSERT_EQ(qon::LoadBE32(palette + 4), 8 + e.rgb.size());
    EXPECT_EQ(std::vector<uint8_t>(palette + 8, palette + 8 + e.rgb.size()), e.rgb) << e.index;
  }
  // Only indexes 0 and 1 were declared, so looking up a third palette must find nothing.
  EXPECT_EQ(vrask::findOffsetEntry(pals, 2), nullptr);
  const uint8_t* cycl = vrask::findChunk(fmt::kTagCYCL, room.data());
  ASSERT_NE(cycl, nullptr);
  // A record has nine bytes: slot, two zeros, big-endian delay, big-endian flags, first and last.
  // Delay 300 becomes 01 2C, and flags 0x10 with "backwards" becomes 0x14. Records keep the order
  // of the source, slot 16 before slot 2, and a record of zeros ends the block.
  const std::vector<uint8_t> records = {16, 0, 0, 0x40, 0x00, 0x00, 0x00, 16, 31,
                                        2,  0, 0, 0x01, 0x2c, 0x00, 0x14, 40, 40,
                                        0,  0, 0, 0,    0,    0,    0,    0,  0};
  ASSERT_EQ(qon::LoadBE32(cycl + 4), 8 + records.size());
  EXPECT_EQ(std::vector<uint8_t>(cycl + 8, cycl + 8 + records.size()), records);
}

TEST(ClassicDataBuilderTest, RefusesBadPalettesAndColorCycles) {
  struct Case {
    const char* name;
    std::string lines;
    const char* error;
  };
  std::string colours = "000000";
  // One colour is in the string already and the loop adds 256 more, giving 257, one above the
  // limit.
  for (int i = 1; i < 257; ++i) colours += ",000000";
  // Values out of range fail in the parser. Undeclared rooms, duplicates and gaps between palettes
  // pass it, because these lines are only collected there, and are refused by the builder, which
  // still names the source line.
  const Case cases[] = {
      {"palette without index", "room 1 name=a disk=1\npalette room=1 colors=000000\n", "needs room=<n> and index=<n>"},
      {"palette in no room", "palette room=4 index=0 colors=000000\n", "line 3: room 4 is not declared"},
      {"colour not rrggbb", "room 1 name=a disk=1\npalette room=1 index=0 colors=00000\n", "rrggbb"},
      {"bytes not triplets", "room 1 name=a disk=1\npalette room=1 index=0 hex=0000\n", "whole RGB triplets"},
      {"257 colours", "room 1 name=a disk=1\npalette room=1 index=0 colors=" + colours + "\n",
       "257 colours, more than 256"},
      {"palette twice", "room 1 name=a disk=1\npalette room=1 index=0\npalette room=1 index=0\n",
       "line 5: palette 0 of room 1 is declared twice"},
      {"palette gap", "room 1 name=a disk=1\npalette room=1 index=0\npalette room=1 index=2\n",
       "line 5: room 1 has no palette 1"},
      {"palette field", "room 1 name=a disk=1\npalette room=1 index=0 shade=2\n", "unknown palette field"},
      {"cycle slot 0", "room 1 name=a disk=1\ncolor-cycle room=1 slot=0 delay=1 first=1 last=2\n",
       "line 4: 'slot' value 0 out of range 1..16"},
      {"cycle slot 17", "room 1 name=a disk=1\ncolor-cycle room=1 slot=17 delay=1 first=1 last=2\n",
       "'slot' value 17 out of range 1..16"},
      {"cycle delay", "room 1 name=a disk=1\ncolor-cycle room=1 slot=1 delay=65536 first=1 last=2\n",
       "'delay' value 65536"},
      {"cycle last", "room 1 name=a disk=1\ncolor-cycle room=1 slot=1 delay=1 first=1 last=256\n", "'last' value 256"},
      {"cycle reversed", "room 1 name=a disk=1\ncolor-cycle room=1 slot=1 delay=1 first=9 last=2\n",
       "first 9 is above last 2"},
      {"cycle without delay", "room 1 name=a disk=1\ncolor-cycle room=1 slot=1 first=1 last=2\n", "needs room="},
      {"cycle slot twice",
       "room 1 name=a disk=1\ncolor-cycle room=1 slot=1 delay=1 first=1 last=2\n"
       "color-cycle room=1 slot=1 delay=1 first=1 last=2\n",
       "line 5: color-cycle slot 1 of room 1 is declared twice"},
      {"cycle in no room", "color-cycle room=2 slot=1 delay=1 first=1 last=2\n", "room 2 is not declared"},
      {"cycle field", "room 1 name=a disk=1\ncolor-cycle room=1 slot=1 delay=1 first=1 last=2 fast\n",
       "unknown color-cycle field 'fast'"},
  };
  for (const Case& c : cases) {
    ClassicData data;
    std::string error;
    EXPECT_FALSE(build(std::string(kMaxs) + c.lines, &data, &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

// Four slots of four u16 each, s1 y1 s2 y2, little-endian; slots never given stay zero.
TEST(ClassicDataBuilderTest, ScaleSlotsFillOneScalChunk) {
  // Only the parser runs here, as the scale slots are already packed into chunk bytes while the
  // source is read.
  ClassicSource source;
  std::string error;
  ASSERT_TRUE(ParseClassicSource(std::string(kMaxs) + "room 1 name=a disk=1\n"
                                     "scale-slot 2 room=1 s1=0x1234 y1=2 s2=255 y2=399\n"
                                     "scale-slot 4 room=1 s1=1\n",
                                 "", &source, &error))
      << error;
  // Two scale-slot lines must share one chunk; a second chunk would mean that the first was not
  // found again.
  ASSERT_EQ(source.rooms[0].chunks.size(), 1u);
  EXPECT_EQ(source.rooms[0].chunks[0].first, qon::MakeTag('S', 'C', 'A', 'L'));
  // 32 bytes in all. In slot 2, 0x1234 is stored as 34 12, and 399, which is 0x018F, as 8F 01.
  const std::vector<uint8_t> expected = {0, 0,    0, 0, 0, 0,    0, 0,     // slot 1
                                         0x34, 0x12, 2, 0, 255, 0, 0x8F, 1,  // slot 2
                                         0, 0,    0, 0, 0, 0,    0, 0,     // slot 3
                                         1, 0,    0, 0, 0, 0,    0, 0};    // slot 4
  EXPECT_EQ(source.rooms[0].chunks[0].second, expected);
}

}  // namespace
}  // namespace classic_builder

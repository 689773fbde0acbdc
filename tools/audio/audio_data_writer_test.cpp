/*
 * Tests the path from source text to tree to bytes and back. The build helper runs parser and
 * writer together; the tests then compare the tree read back, the exact bytes of a small blob, and
 * the messages for bad sources and for a tree of the wrong shape.
 */
#include "tools/audio/audio_data_writer.h"

#include <gtest/gtest.h>

#include "audio/audio_data_test_sources.h"

namespace audiotools {
namespace {

struct Built {
  audiodata::Kind kind = audiodata::Kind::kSettings;
  DataRecord tree;
  std::vector<uint8_t> bytes;
};

// Uses EXPECT, so a failure is recorded with its message and the test goes on with whatever was
// built.
Built build(const char* source) {
  Built built;
  std::string error;
  EXPECT_TRUE(ParseAudioData(source, &built.kind, &built.tree, &error)) << error;
  EXPECT_TRUE(WriteAudioData(built.tree, &built.bytes, &error)) << error;
  return built;
}

TEST(AudioDataWriter, EveryKindComesBackAsItWasWritten) {
  struct Case {
    const char* source;
    audiodata::Kind kind;
  };
  const Case cases[] = {{audiotest::kWaveBankSource, audiodata::Kind::kWaveBank},
                        {audiotest::kSettingsSource, audiodata::Kind::kSettings},
                        {audiotest::kSoundBankSource, audiodata::Kind::kSoundBank}};
  for (const Case& c : cases) {
    const Built built = build(c.source);
    EXPECT_EQ(built.kind, c.kind);
    std::string error;
    // ASSERT ends the test here on a bad blob, since ReadAudioData below follows counts and
    // offsets without checking them.
    ASSERT_TRUE(ValidateAudioData(c.kind, built.bytes.data(), static_cast<uint32_t>(built.bytes.size()), &error)) << error;
    const AudioDataRecord header(built.bytes.data(), static_cast<uint32_t>(built.bytes.size()), audiodata::HeaderOf(c.kind), 0);
    EXPECT_EQ(ReadAudioData(header), built.tree);
  }

  // The parsed tree holds what the source says, field by field.
  const Built bank = build(audiotest::kSoundBankSource);
  const DataRecord& door = bank.tree.fields[1].records[0];
  EXPECT_EQ(door.fields[1].text, "door_open");
  EXPECT_EQ(door.fields[4].records.size(), 2u);                      // layers
  // Each .records step enters another array, so this reaches a record four arrays deep, and the
  // second in its list. It shows that nesting and order both survive parsing.
  EXPECT_EQ(door.fields[4].records[0].fields[2].records[0].fields[6].records[1].fields[2].value, 6u);  // clip entry
  EXPECT_EQ(door.fields[5].records[1].fields[0].text, "door_ref_2");  // references
  EXPECT_FALSE(bank.tree.fields[1].records[1].fields[1].hasText);     // "-": no offset
  const Built waves = build(audiotest::kWaveBankSource);
  // Both waves must hold the same 32 bits; the second of them is written as -1, which the parser
  // wraps to two's complement.
  EXPECT_EQ(waves.tree.fields[1].records[1].fields[2].value, 0xFFFFFFFFu);
  EXPECT_EQ(waves.tree.fields[1].records[2].fields[2].value, 0xFFFFFFFFu);  // -1
}

TEST(AudioDataWriter, WritesTheBytesOfTheLayout) {
  // Header (name, 1 wave at 12), the wave, then the texts in the order the walk met them.
  const uint8_t expected[] = {24, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0,             // header
                              17, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0,             // wave
                              'B', 'a', 'n', 'k', 0, 'w', 0};
  EXPECT_EQ(build(R"(wavebank "Bank" { wave "w" 7 9 })").bytes,
            std::vector<uint8_t>(expected, expected + sizeof(expected)));
}

TEST(AudioDataWriter, SourceErrorsNameTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Each expected text is only a part of the message. The sources with line breaks check that
  // lines are counted, and 4294967296 is the first number that no longer fits in 32 bits. In the
  // last case the second wavebank is left over once the first record has ended.
  const Case cases[] = {
      {"", "line 1: the source must start"},
      {"wave \"x\" 1 2", "must start with settings, wavebank or soundbank, not \"wave\""},
      {"wavebank \"x\" {\n  sound \"y\" - 1 2\n}", "line 2: wavebank holds no \"sound\" records"},
      {"wavebank \"x\" {\n wave \"y\" one 2 }", "line 2: wave: field 2 must be a 32-bit number"},
      {"wavebank \"x\" { wave \"y\" 4294967296 2 }", "field 2 must be a 32-bit number"},
      {"wavebank x", "wavebank: field 1 must be a \"text\" or -"},
      {"wavebank \"x", "line 1: text without its closing quote"},
      {"wavebank - { wave - 1 2 ", "a record keyword or } expected"},
      {"wavebank - wavebank -", "one blob per source"},
  };
  for (const Case& c : cases) {
    audiodata::Kind kind;
    DataRecord tree;
    std::string error;
    EXPECT_FALSE(ParseAudioData(c.source, &kind, &tree, &error)) << c.source;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.source << " -> " << error;
  }

  // A tree that does not match its record types is refused by the writer.
  DataRecord wrong = EmptyRecord(audiodata::kWaveBankHeader);
  wrong.fields[1].records.push_back(EmptyRecord(audiodata::kSound));
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(WriteAudioData(wrong, &bytes, &error));
  EXPECT_NE(error.find("holds only wave records"), std::string::npos) << error;
}

}  // namespace
}  // namespace audiotools

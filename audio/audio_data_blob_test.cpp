#include "audio/audio_data_blob.h"

#include <gtest/gtest.h>

#include <functional>

#include "audio/audio_data_test_sources.h"
#include "runtime/byte_order.h"
#include "tools/audio/audio_data_writer.h"

namespace audiotest {
namespace {

std::vector<uint8_t> built(const char* source) {
  audiodata::Kind kind;
  audiotools::DataRecord tree;
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(audiotools::ParseAudioData(source, &kind, &tree, &error)) << error;
  EXPECT_TRUE(audiotools::WriteAudioData(tree, &bytes, &error)) << error;
  return bytes;
}

bool valid(audiodata::Kind kind, const std::vector<uint8_t>& bytes, std::string* error) {
  return ValidateAudioData(kind, bytes.data(), static_cast<uint32_t>(bytes.size()), error);
}

// Byte positions in the sound bank of kSoundBankSource: header (20), two sounds
// (64), then the door's two layers (80), its clips (64), the clip's entries
// (24), its 20-, 16- and 8-byte records, its references, the groups.
constexpr uint32_t kFirstSound = 20;
constexpr uint32_t kFirstLayer = 84;
constexpr uint32_t kFirstClip = 164;

TEST(AudioDataBlob, ReadsHandWrittenBytes) {
  const uint8_t bytes[] = {24, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0,  // name at 24, one wave at 8 + 4
                           17, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0,  // its name at 12 + 17
                           'B', 'a', 'n', 'k', 0, 'w', 0};
  std::string error;
  ASSERT_TRUE(ValidateAudioData(audiodata::Kind::kWaveBank, bytes, sizeof(bytes), &error)) << error;
  const AudioDataRecord header(bytes, sizeof(bytes), audiodata::kWaveBankHeader, 0);
  EXPECT_STREQ(header.Text(0), "Bank");
  ASSERT_EQ(header.Count(1), 1u);
  const AudioDataRecord wave = header.Element(1, 0);
  EXPECT_EQ(wave.Position(), 12u);
  EXPECT_EQ(wave.Target(0), 29);
  EXPECT_STREQ(wave.Text(0), "w");
  EXPECT_EQ(wave.Value(1), 7u);
  EXPECT_EQ(wave.Value(2), 9u);
}

TEST(AudioDataBlob, CorruptBlobsAreRefusedWithTheirFault) {
  using Patch = std::function<void(std::vector<uint8_t>&)>;
  auto store = [](uint32_t at, uint32_t value) { return [=](std::vector<uint8_t>& b) { qon::StoreLE32(b.data() + at, value); }; };
  struct Case {
    const char* what;
    audiodata::Kind kind;
    Patch patch;
    const char* error;
  };
  const Case cases[] = {
      {"empty", audiodata::Kind::kSoundBank, [](std::vector<uint8_t>& b) { b.clear(); }, "the header field at byte 0 does not fit"},
      {"cut header", audiodata::Kind::kSoundBank, [](std::vector<uint8_t>& b) { b.resize(19); }, "does not fit"},
      {"name past the end", audiodata::Kind::kSoundBank, store(0, 100000), "soundbank field at byte 0 points outside"},
      {"name before the start", audiodata::Kind::kSoundBank, store(0, static_cast<uint32_t>(-1)), "points outside"},
      {"sounds past the end", audiodata::Kind::kSoundBank, store(4, 0xFFFFFFFF), "soundbank field at byte 4 has more records than fit"},
      {"sounds without an offset", audiodata::Kind::kSoundBank, store(8, 0), "soundbank field at byte 4 has records but no offset"},
      {"a sound's second offset past the end", audiodata::Kind::kSoundBank, store(kFirstSound + 4, 1u << 30),
       "sound field at byte 24 points outside"},
      {"layers past the end", audiodata::Kind::kSoundBank, store(kFirstSound + 16, 1u << 20), "sound field at byte 36 has more records"},
      {"a clip's entries without an offset", audiodata::Kind::kSoundBank, store(kFirstClip + 28, 0),
       "clip field at byte 188 has records but no offset"},
      {"a layer's clip count too large", audiodata::Kind::kSoundBank, store(kFirstLayer + 8, 1000), "layer field at byte 92 has more records"},
      {"arrays over the same bytes", audiodata::Kind::kSoundBank,
       [](std::vector<uint8_t>& b) {
         // Groups laid over the sounds and all that follows them: each record fits, together they do not.
         qon::StoreLE32(b.data() + 12, static_cast<uint32_t>(b.size() - kFirstSound) / 20);
         qon::StoreLE32(b.data() + 16, kFirstSound - 16);
       },
       "past the size of the blob"},
      {"cut wave bank header", audiodata::Kind::kWaveBank, [](std::vector<uint8_t>& b) { b.resize(11); }, "does not fit"},
  };
  const std::vector<uint8_t> good = built(kSoundBankSource);
  std::string error;
  ASSERT_TRUE(valid(audiodata::Kind::kSoundBank, good, &error)) << error;
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    c.patch(bytes);
    error.clear();
    EXPECT_FALSE(valid(c.kind, bytes, &error)) << c.what;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST(AudioDataBlob, EmptyArraysAndTextsWithoutAnEnd) {
  // A count of 0 leaves its offset unread: at the blob's end, past it or before its start.
  std::vector<uint8_t> bytes = built(R"(wavebank - )");
  ASSERT_EQ(bytes.size(), 12u);
  std::string error;
  for (uint32_t offset : {4u, 1000u, 0x7FFFFFFFu, static_cast<uint32_t>(-100)}) {
    qon::StoreLE32(bytes.data() + 8, offset);  // the wave array's offset, count 0
    EXPECT_TRUE(valid(audiodata::Kind::kWaveBank, bytes, &error)) << offset << ": " << error;
  }
  qon::StoreLE32(bytes.data(), 12);  // the name at the end: outside
  EXPECT_FALSE(valid(audiodata::Kind::kWaveBank, bytes, &error));

  // The same deep in a sound bank: a layer's empty arrays with wild offsets.
  std::vector<uint8_t> sounds = built(kSoundBankSource);
  const uint32_t layer = kFirstLayer;
  for (uint32_t field : {16u, 24u}) {  // the 20- and 16-byte record arrays (count, offset)
    qon::StoreLE32(sounds.data() + layer + field, 0);
    qon::StoreLE32(sounds.data() + layer + field + 4, 0x40000000);
  }
  EXPECT_TRUE(valid(audiodata::Kind::kSoundBank, sounds, &error)) << error;

  // A text that runs to the end without its zero is no text.
  bytes = built(R"(wavebank "abc")");
  bytes.pop_back();
  ASSERT_TRUE(valid(audiodata::Kind::kWaveBank, bytes, &error)) << error;
  const AudioDataRecord header(bytes.data(), static_cast<uint32_t>(bytes.size()), audiodata::kWaveBankHeader, 0);
  EXPECT_EQ(header.Target(0), 12);
  EXPECT_EQ(header.Text(0), nullptr);
}

}  // namespace
}  // namespace audiotest

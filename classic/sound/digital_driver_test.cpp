#include "classic/sound/digital_driver.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "classic/sound/sound_format.h"
#include "classic/sound/sound_test_fixture.h"
#include "tools/classic/sound_source.h"

namespace vrask {
namespace {

using sound_test::SoundFixture;
namespace sf = sound_format;
using Bytes = std::vector<uint8_t>;

constexpr int kStart = 8, kStop = 9, kStatus = 13, kSetGroup = 16, kGroupVolume = 17, kMaster = 6;
constexpr int kDigital = 512;

class DigitalDriverTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    Effect(1, {0, 255, 0, 255}, 0xA5, 5);
    Effect(2, {10, 20}, 0x80, 5);
    Effect(3, {10, 20}, 0x80, 4);
    ASSERT_NE(StartUp(), -1);
  }
  const DigitalDriverState& D() { return soundSystem().digital; }
};

TEST_F(DigitalDriverTest, RateCodesGiveTheirStepsAt22050Hz) {
  struct Case {
    int code;
    uint32_t step;
  } cases[] = {
      {0xA5, 32661},    // 10,989 Hz: 10,989 x 65,536 / 22,050 = 32,661.04
      {0x00, 11609},    // 3,906 Hz
      {0x80, 23218},    // 7,812 Hz
      {0xF1, 198141},   // 66,666 Hz: the product passes 32 bits
      {0xFF, 2972154},  // 1,000,000 Hz
  };
  for (const Case& c : cases) EXPECT_EQ(digitalStepForRate(c.code), c.step) << c.code;
  EXPECT_EQ(digital.rate, 22050);
  EXPECT_EQ(digital.bits, 8);
  EXPECT_EQ(digital.bufferBytes, 2048);
}

TEST_F(DigitalDriverTest, AnEqualPriorityReplacesTheSampleAndALowerOneIsRefused) {
  ASSERT_EQ(SoundCommand(kStart, 2), 0);
  EXPECT_EQ(SoundCommand(kStart, 3), -1);  // priority 4 under 5
  EXPECT_EQ(SoundCommand(kStatus, 2), 1);
  EXPECT_EQ(SoundCommand(kStart, 1), 0);   // 5 again
  EXPECT_EQ(SoundCommand(kStatus, 2), 0);
  EXPECT_EQ(SoundCommand(kStatus, 1), 1);
  EXPECT_EQ(SoundCommand(kStop, 2), -1);
  EXPECT_EQ(SoundCommand(kStop, 1), 0);
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);
  EXPECT_EQ(SoundCommand(kStart, 3), 0);   // nothing plays: any priority starts
}

TEST_F(DigitalDriverTest, VolumesOfZeroStopTheSampleButNotAStart) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  SoundCommand(kGroupVolume, 1, 0);
  ASSERT_EQ(SoundCommand(kSetGroup, 1, 1), 0);  // group 1 at 0 stops the sample
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);
  EXPECT_EQ(D().digitalVolume, 0);
  ASSERT_EQ(SoundCommand(kStart, 1), 0);  // the volume stays 0, the start still plays
  EXPECT_EQ(SoundCommand(kStatus, 1), 1);
  SoundCommand(kMaster, 100);              // back in no group: the master's 100
  EXPECT_EQ(D().digitalVolume, 100);
  SoundCommand(kMaster, 0);
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);
  EXPECT_EQ(SoundCommand(kStart, 1), 0);   // with the master at 0 nothing starts
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);
  EXPECT_EQ(SoundCommand(kSetGroup, 2, 1), -1);  // not the current sound
}

TEST_F(DigitalDriverTest, TheTimerFillsABufferThatTheOutputTakes) {
  ASSERT_NE(digital.fill, nullptr);
  uint8_t out[2048];
  // Before anything was filled the output gets silence.
  EXPECT_EQ(digital.fill(out, 2048), 1024);
  EXPECT_EQ(out[0], 128);
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  Step();
  EXPECT_EQ(D().bufferState, 1);
  EXPECT_EQ(D().filledBuffers, 1);
  Step();  // not taken yet: only marked ready
  EXPECT_EQ(D().bufferState, 2);
  EXPECT_EQ(D().filledBuffers, 1);
  ASSERT_EQ(digital.fill(out, 2048), 1024);
  EXPECT_EQ(D().bufferState, 0);
  // Samples 0, 255, 0, 255 from the 128 before them, step 32,661, volume 127:
  // 128; (128 x 32,875) >> 16 = 64 -> (-64 x 127 >> 7) + 128 = 64;
  // (128 x 214) >> 16 = 0 -> 1; (255 x 32,447) >> 16 = 126 -> 126.
  EXPECT_EQ(out[0], 128);
  EXPECT_EQ(out[1], 64);
  EXPECT_EQ(out[2], 1);
  EXPECT_EQ(out[3], 126);
  // Four samples last nine output bytes (9 x 32,661 passes 4 x 65,536); the rest is silence.
  for (int i = 9; i < 2048; ++i) ASSERT_EQ(out[i], 128) << i;
  EXPECT_EQ(SoundCommand(kStatus, 1), 0);
}

TEST_F(DigitalDriverTest, ASoundWrittenByHandPlaysItsSamples) {
  // Chunk lengths inside a sound count only their data. "WVhd": priority 5 at
  // byte 4. "WVdt": 27 zero bytes, n = 6 (two parameter bytes and four
  // samples) little-endian, rate code 0xA5, a zero, the samples 0, 255, 0,
  // 255 and two zero bytes: 38 bytes.
  const Bytes wvhd = {'W', 'V', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 0, 5, 0, 0, 0};
  Bytes wvdt = {'W', 'V', 'd', 't', 0, 0, 0, 38};
  wvdt.insert(wvdt.end(), 27, 0);
  wvdt.insert(wvdt.end(), {6, 0, 0, 0xA5, 0, 0, 255, 0, 255, 0, 0});
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const struct {
    const char* name;
    Bytes contents;
  } cases[] = {
      // "SOU ", the list's length (16 + 46), the list.
      {"plain list", join({{'S', 'O', 'U', ' ', 0, 0, 0, 62}, wvhd, wvdt})},
      // A list that starts with a device chunk is searched inside its "GMD " chunk.
      {"inside GMD after ADL", join({{'S', 'O', 'U', ' ', 0, 0, 0, 80, 'A', 'D', 'L', ' ', 0, 0, 0, 2, 0xAA, 0xBB},
                                     {'G', 'M', 'D', ' ', 0, 0, 0, 62},
                                     wvhd,
                                     wvdt})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    table.Set(6, c.contents);
    ASSERT_EQ(SoundCommand(kStart, 6), 0);
    EXPECT_EQ(D().currentPriority, 5);
    EXPECT_EQ(D().sampleCount, 4);
    EXPECT_EQ(D().step, 32661u);
    Step(2);  // filled, then ready
    uint8_t out[2048];
    ASSERT_EQ(digital.fill(out, 2048), 1024);
    // As the same samples built by the builder play (see above).
    const uint8_t expected[4] = {128, 64, 1, 126};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], expected[i]) << i;
    for (int i = 9; i < 2048; ++i) ASSERT_EQ(out[i], 128) << i;
    EXPECT_EQ(SoundCommand(kStatus, 6), 0);
  }
}

TEST_F(DigitalDriverTest, PausedOrIdleBuffersAreSilence) {
  ASSERT_EQ(SoundCommand(kStart, 1), 0);
  ASSERT_EQ(SoundCommand(2), 0);  // pause
  Step(2);
  uint8_t out[16];
  digital.fill(out, 16);
  for (uint8_t byte : out) EXPECT_EQ(byte, 128);
  EXPECT_EQ(SoundCommand(kStatus, 1), 1);  // paused, not ended
}

TEST_F(DigitalDriverTest, DriverCommandsReadAndWriteTheirBytes) {
  ASSERT_EQ(SoundCommand(kStart, 2), 0);
  struct Case {
    int command, a1, a2, result;
  } cases[] = {
      {kDigital + 0, 2, 0, 5},    // priority of the playing sound
      {kDigital + 0, 1, 0, -1},   // not playing
      {kDigital + 0, 2, 1, 0},    // byte 4 of "WVdt" as built
      {kDigital + 0, 2, 2, -1},
      {kDigital + 0, 9, 1, -1},   // no such sound
      {kDigital + 2, 2, 77, 0},   // written into byte 4 of "WVdt"
      {kDigital + 0, 2, 1, 77},
      {kDigital + 1, 2, 9, 0},    // the playing sound's priority
      {kDigital + 0, 2, 0, 9},
      {kDigital + 1, 1, 9, -1},
      {kDigital + 3, 2, 0, 0},
      {kDigital + 3, 1, 0, -1},
      {kDigital + 4, 2, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundCommand(c.command, c.a1, c.a2), c.result) << c.command << " " << c.a1;
  EXPECT_EQ(SoundCommand(kStart, 3), -1);  // priority 4 under the new 9
}

TEST_F(DigitalDriverTest, ARecordWhoseSamplesDoNotFitIsRefused) {
  auto sound = [](uint32_t length, size_t recordBytes) {
    std::vector<uint8_t> record(recordBytes, 0);
    if (recordBytes > sf::kEffectLength + 2) {
      record[sf::kEffectLength] = static_cast<uint8_t>(length);
      record[sf::kEffectLength + 1] = static_cast<uint8_t>(length >> 8);
      record[sf::kEffectLength + 2] = static_cast<uint8_t>(length >> 16);
    }
    std::vector<uint8_t> list = classic_builder::MakeSoundChunk(sf::kTagWVhd, std::vector<uint8_t>(8, 0));
    const std::vector<uint8_t> data = classic_builder::MakeSoundChunk(sf::kTagWVdt, record);
    list.insert(list.end(), data.begin(), data.end());
    return classic_builder::MakeSoundContents(list);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> contents;
    int result;
  } cases[] = {
      {"two parameter bytes, no samples", sound(2, 32), 0},
      {"ten samples in a record of 42", sound(12, 42), 0},
      {"length below 2", sound(1, 40), -1},
      {"samples past the chunk", sound(12, 41), -1},
      {"record shorter than its head", sound(2, 20), -1},
      {"no WVdt", classic_builder::MakeSoundContents(
                      classic_builder::MakeSoundChunk(sf::kTagWVhd, std::vector<uint8_t>(8, 0))), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.Set(5, c.contents);
    EXPECT_EQ(SoundCommand(kStart, 5), c.result);
    SoundCommand(kStop, 5);
  }
  // A sample without samples ends at its first buffer.
  table.Set(5, sound(2, 32));
  ASSERT_EQ(SoundCommand(kStart, 5), 0);
  Step();
  EXPECT_EQ(SoundCommand(kStatus, 5), 0);
}

}  // namespace
}  // namespace vrask

#include "classic/sound/gm_port.h"

#include <gtest/gtest.h>

#include "classic/sound/sound_test_fixture.h"

namespace vrask {
namespace {

using sound_test::Cue;
using sound_test::SoundFixture;
using Bytes = std::vector<uint8_t>;

class GmPortTest : public SoundFixture {
 protected:
  void SetUp() override {
    SoundFixture::SetUp();
    Music(1, "track\n0 on ch=0 key=1 vel=1\n9999 off ch=0 key=1\n");
    ASSERT_NE(StartUp(), -1);
    ASSERT_EQ(SoundCommand(8, 1), 0);  // player 0 plays sound 1
    TakeMidi();
    TakeCalls();
  }
  const PlayerPart& Part(int channel) { return soundSystem().port.parts[findPlayerPart(0, channel)]; }
  // A melodic part on the track channel: a program change takes it off the percussion channel.
  void Melodic(int channel, int program = 5) {
    SoundLockGuard guard;
    partProgramChange(0, channel, program);
  }
};

using GmPortStartTest = SoundFixture;

TEST_F(GmPortStartTest, StartUpSetsEveryChannelAndProgramZeroOnPercussion) {
  Music(1, "track\n0 on ch=0 key=1 vel=1\n");
  ASSERT_NE(StartUp(), -1);
  const Bytes stream = TakeMidi();
  ASSERT_EQ(stream.size(), 16u * 36 + 2);
  const Bytes channelZero = {0xB0, 100, 0, 0xB0, 101, 0, 0xB0, 6,  16, 0xB0, 7,  127, 0xB0, 10, 63, 0xE0, 0x00, 0x40,
                             0xB0, 1,   0, 0xB0, 64,  0, 0xB0, 91, 64, 0xB0, 93, 0,   0xB0, 0,  0,  0xB0, 123,  0};
  EXPECT_EQ(Bytes(stream.begin(), stream.begin() + 36), channelZero);
  EXPECT_EQ(stream[15 * 36], 0xBF);
  EXPECT_EQ(stream[15 * 36 + 15], 0xEF);
  EXPECT_EQ(Bytes(stream.end() - 2, stream.end()), (Bytes{0xC9, 0}));
  EXPECT_EQ(midi.opens, 1);
  EXPECT_EQ(midi.port, 0);
  ASSERT_EQ(SoundCommand(8, 1), 0);
  Step();  // the percussion note on channel 9
  TakeMidi();
  EXPECT_EQ(SoundCommand(1), 0);
  const Bytes stop = TakeMidi();
  ASSERT_EQ(stop.size(), 48u);  // all notes off on all 16 channels
  EXPECT_EQ(Bytes(stop.end() - 3, stop.end()), (Bytes{0xBF, 123, 0}));
  EXPECT_EQ(midi.closes, 1);
}

TEST_F(GmPortTest, APartWithoutAProgramChangePlaysOnThePercussionChannel) {
  SoundLockGuard guard;
  partNoteOn(0, 3, 38, 90);
  partNoteOff(0, 3, 38);
  EXPECT_EQ(TakeMidi(), (Bytes{0x99, 38, 90, 0x89, 38, 64}));
  applyPartVolume(0, 3, 63);  // the percussion volume goes out with the next note
  partProgramAndBank(0, 3, 0x0100 | 130);
  partNoteOn(0, 3, 40, 70);
  // 127 x 64 / 128 = 63; program 130 is kept but not sent, the part stays percussion,
  // and its bank 1 goes out as the percussion program.
  EXPECT_EQ(TakeMidi(), (Bytes{0xB9, 7, 63, 0xC9, 1, 0x99, 40, 70}));
  EXPECT_EQ(Part(3).program, 130);
  EXPECT_EQ(Part(3).percussion, 1);
}

TEST_F(GmPortTest, AProgramChangeGivesThePartAChannelWithItsState) {
  {
    SoundLockGuard guard;
    partController(0, 2, 91, 30);  // stored while the part has no channel
    applyPartVolume(0, 2, 100);
  }
  Melodic(2, 24);
  // Channel 0 is the first free one; only what differs from its shadow is sent, then the program.
  EXPECT_EQ(TakeMidi(), (Bytes{0xB0, 7, 100, 0xB0, 91, 30, 0xC0, 24}));  // 127 x 101 / 128
  SoundLockGuard guard;
  partNoteOn(0, 2, 60, 100);
  partNoteOff(0, 2, 60);
  EXPECT_EQ(TakeMidi(), (Bytes{0x90, 60, 100, 0x80, 60, 64}));
}

TEST_F(GmPortTest, PansAndPitchGoOutAsTheirDataBytes) {
  Melodic(0);
  TakeMidi();
  SoundLockGuard guard;
  struct Case {
    int controllerValue;
    uint8_t sent;
  } pans[] = {{64, 64}, {0, 0}, {127, 127}};  // offsets 0, -64 and 63
  for (const auto& c : pans) {
    partPan(0, 0, c.controllerValue - 64);
    EXPECT_EQ(TakeMidi(), (Bytes{0xB0, 10, c.sent})) << c.controllerValue;
  }
  partTranspose(0, 0, 0, 12);
  partDetune(0, 0, 64);
  const Bytes pitch = TakeMidi();
  EXPECT_EQ(Part(0).pitch, 1600);  // 64 + 12 x 128
  EXPECT_EQ(Bytes(pitch.end() - 3, pitch.end()), (Bytes{0xE0, 0x00, 0x72}));
  // Transpose and detune reach the client as separate entries, the step 2^(1/12) raised in single precision.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Cue("SetMusicCueTranspose", 0, 1, "2.000001"),
                                                   Cue("SetMusicCueDetune", 0, 1, "1.122462")}));
  partBendRange(0, 0, 2);
  partPitchBend(0, 0, 8191);  // 8191 x 2 >> 6 = 255 on top
  EXPECT_EQ(Part(0).pitch, 1855);
  partTranspose(0, 0, 0, 25);  // out of range: nothing
  EXPECT_EQ(Part(0).partTranspose, 12);
}

TEST_F(GmPortTest, TheLowestOfSixteenMelodicPartsWaitsForAFreedChannel) {
  SoundLockGuard guard;
  for (int channel = 0; channel < 16; ++channel) {
    partPriority(0, channel, channel == 7 ? -10 : channel);  // channel 7 is the lowest
    partProgramChange(0, channel, 10 + channel);
  }
  EXPECT_LT(Part(7).synthChannel, 0);
  for (int channel = 0; channel < 16; ++channel) {
    if (channel != 7) {
      EXPECT_GE(Part(channel).synthChannel, 0) << channel;
    }
  }
  applyPartVolume(0, 7, 40);  // 127 x 41 / 128 = 40: waits in the part
  partNoteOn(0, 7, 60, 100);  // a melodic part without a channel drops its notes
  const int freed = Part(3).synthChannel;
  const uint8_t number = soundSystem().port.channels[freed].number;
  TakeMidi();
  EXPECT_EQ(partOn(0, 3, 0), 0);
  EXPECT_EQ(Part(7).synthChannel, freed);
  EXPECT_EQ(TakeMidi(), (Bytes{static_cast<uint8_t>(0xB0 | number), 64, 0, static_cast<uint8_t>(0xB0 | number), 123, 0,
                               static_cast<uint8_t>(0xB0 | number), 7, 40, static_cast<uint8_t>(0xC0 | number), 17}));
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Cue("SetMusicCueLayerOn", 0, 1, "3 0")}));
}

TEST_F(GmPortTest, PartVolumeReportsTheLayerFirstAndChannel16MeansEveryPart) {
  Melodic(1);
  Melodic(4);
  TakeMidi();
  SoundLockGuard guard;
  EXPECT_EQ(partVolume(0, 1, 64), 0);
  EXPECT_EQ(TakeMidi(), (Bytes{0xB0, 7, 64}));  // 127 x 65 / 128
  EXPECT_EQ(partVolume(0, kEveryPart, 100), 0);
  EXPECT_EQ(TakeMidi(), (Bytes{0xB1, 7, 100, 0xB0, 7, 50}));  // newest part first: 100 x 128 / 128, 100 x 65 / 128
  EXPECT_EQ(partVolume(0, 17, 100), -1);
  EXPECT_EQ(partVolume(0, 2, 300), 0);  // clamped to 127
  EXPECT_EQ(Part(2).partVolume, 127);
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Cue("SetMusicCueLayerVolume", 0, 1, "1 0.503937"),
                                                   Cue("SetMusicCueLayerVolume", 0, 1, "16 0.787402"),
                                                   Cue("SetMusicCueLayerVolume", 0, 1, "2 1.000000")}));
}

TEST_F(GmPortTest, AFullPoolGivesNoPartToAPlayerOfLowerPriority) {
  Music(2, "track\n0 on ch=0 key=1 vel=1\n9999 off ch=0 key=1\n");
  Music(3, "track\n0 on ch=0 key=1 vel=1\n9999 off ch=0 key=1\n");
  ASSERT_EQ(SoundCommand(8, 2), 0);  // player 1
  ASSERT_EQ(SoundCommand(8, 3), 0);  // player 2
  ASSERT_EQ(SoundCommand(256 + 1, 2, 200), 0);  // players 1 and 2 above player 0's 128
  ASSERT_EQ(SoundCommand(256 + 1, 3, 200), 0);
  {
    SoundLockGuard guard;
    for (int channel = 0; channel < 16; ++channel) {
      ASSERT_GE(partFor(1, channel), 0);
      ASSERT_GE(partFor(2, channel), 0);
    }
  }
  // Player 0 (priority 128) finds all 32 parts above it.
  EXPECT_EQ(SoundCommand(256 + 11, 1, 5, 0), -1);
  EXPECT_EQ(SoundCommand(256 + 22, 1, 5, 50), -1);
  EXPECT_EQ(SoundCommand(256 + 11, 1, 16, 0), -1);  // no channel 16 for a part
  // Raised above the others, it takes the lowest in-use part (the later on a tie).
  ASSERT_EQ(SoundCommand(256 + 1, 1, 250), 0);
  EXPECT_EQ(SoundCommand(256 + 11, 1, 5, 0), 0);
  EXPECT_EQ(findPlayerPart(2, 15), -1);
  EXPECT_EQ(soundSystem().port.parts[findPlayerPart(0, 5)].owner, 0);
}

}  // namespace
}  // namespace vrask

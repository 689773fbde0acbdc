// Music cues on streamed parts, the stream pool, menu music and the PCM stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "audio/orvel_client_test_support.h"

namespace audiotest {
namespace {

constexpr int64_t kPlayer = 0x7F0000001234;  // a 64-bit player key

uint32_t positionOf(const mixer::Channel& channel) {
  uint32_t ms = 0;
  channel.GetPosition(&ms);
  return ms;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST_F(ClientTest, EffectCuesPlayTheirEffectByTheMusicMode) {
  struct Case {
    int cue;
    int mode;
    const char* plays;
  };
  const Case cases[] = {{40, 1, "hq_sfx_ticker"}, {40, 0, "classic_sfx_ticker"}, {26, 1, "hq_sfx_hamhit"}, {41, 0, "classic_sfx_tocker"}};
  for (const Case& c : cases) {
    client_->StopSfxGroup();
    client_->musicModeCopy = c.mode;
    EXPECT_TRUE(client_->StartMusicCue(kPlayer, c.cue));
    EXPECT_EQ(Playing("SFX/InMenu"), std::vector<std::string>{c.plays});
    EXPECT_EQ(client_->PlayerEntry(0).cue, c.cue);
    client_->JumpMusicCue(kPlayer, c.cue, 0, 0.0f);  // nothing to jump in
    EXPECT_TRUE(Playing("Music").empty());
  }
}

TEST_F(ClientTest, NinthPlayerIsIgnoredUntilAllCuesStop) {
  for (int64_t p = 1; p <= 8; ++p) EXPECT_TRUE(client_->StartMusicCue(p, 29));
  EXPECT_FALSE(client_->StartMusicCue(9, 29));
  client_->JumpMusicCue(9, 29, 0, 0.0f);
  EXPECT_TRUE(Playing("Music").empty());
  EXPECT_FALSE(client_->StartMusicCue(0, 29));  // no player
  client_->StopAllMusicCues();
  EXPECT_EQ(client_->PlayerEntry(7).player, 0);
  EXPECT_TRUE(client_->StartMusicCue(9, 29));
}

TEST_F(ClientTest, JumpStartsBothRecordingsWithLayersModuloTheirLength) {
  ASSERT_TRUE(client_->StartMusicCue(kPlayer, 29));
  client_->JumpMusicCue(kPlayer, 29, 0, 5250.9f);
  const std::vector<std::string> classic = Playing("Music/Classic");
  const std::vector<std::string> hq = Playing("Music/HQ");
  EXPECT_TRUE(contains(classic, "Classic_CONVHALL_00") && contains(classic, "Classic_CONVHALL_00_12"));
  EXPECT_TRUE(contains(hq, "HQ_CONVHALL_00") && contains(hq, "HQ_CONVHALL_00_12"));
  const MusicCuePart& part = client_->CueRow(29).parts[0];
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(positionOf(part.channels[side]), 5250u);
    EXPECT_EQ(positionOf(part.layers[0].channels[side]), 250u);  // the layer is 1,000 ms long
    EXPECT_FALSE(part.channels[side].GetPaused());
  }
  EXPECT_EQ(client_->CueRow(29).currentPart, 0);
  Run(6000);  // the 0.25 s fade-in is half way
  EXPECT_NEAR(part.channels[0].GetAudibility(), 0.5f, 0.05f);

  // The next jump fades the old part out over 1 s; the new part takes its place.
  mixer::Channel old = part.channels[0];
  client_->JumpMusicCue(kPlayer, 29, 1, 0.0f);
  EXPECT_TRUE(contains(Playing("Music/Classic"), "Classic_CONVHALL_01"));
  Run(24000);  // half way from where it was (0.5) to 0
  EXPECT_NEAR(old.GetAudibility(), 0.25f, 0.05f);
  Run(25000);
  EXPECT_FALSE(old.IsPlaying());
  EXPECT_TRUE(part.channels[0].IsNull());  // the stopped part's slot was cleared
  EXPECT_EQ(client_->PlayerEntry(0).part, 1);
}

TEST_F(ClientTest, SpeedChangesTheRateAndCompensatesThePitch) {
  struct Case {
    float ratio;
    float frequency;
    float compensation;
  };
  const Case cases[] = {{0.25f, 8000.0f, 1.0f}, {0.5f, 4000.0f, 2.0f}, {2.0f, 16000.0f, 0.5f}};
  for (const Case& c : cases) {
    client_->StartMusicCue(kPlayer, 29);
    client_->JumpMusicCue(kPlayer, 29, 0, 0.0f);
    client_->SetMusicCueTranspose(kPlayer, 29, 1.5f);
    client_->SetMusicCueSpeed(kPlayer, 29, c.ratio);
    const MusicCue& row = client_->CueRow(29);
    EXPECT_EQ(row.parts[0].channels[0].GetFrequency(), c.frequency) << c.ratio;
    EXPECT_EQ(row.parts[0].channels[1].GetFrequency(), c.frequency) << c.ratio;
    EXPECT_EQ(row.speedCompensation, c.compensation) << c.ratio;
    mixer::Dsp* dsp = row.parts[0].channels[0].GetDsp(0);
    ASSERT_NE(dsp, nullptr);
    EXPECT_FLOAT_EQ(dsp->GetParameterFloat(mixer::Dsp::kPitch), 1.5f * c.compensation) << c.ratio;
    EXPECT_EQ(row.parts[0].layers[0].channels[0].GetDsp(0), nullptr);  // layers play without the shifter
    client_->StopAllMusicCues();
  }
}

// The classic player keeps its speed when it jumps: the new part plays at it
// too, pitch compensated; a new start of the cue plays at its own speed again.
TEST_F(ClientTest, AJumpKeepsTheSpeedOfTheCue) {
  client_->StartMusicCue(kPlayer, 29);
  client_->JumpMusicCue(kPlayer, 29, 0, 0.0f);
  client_->SetMusicCueSpeed(kPlayer, 29, 0.75f);
  client_->JumpMusicCue(kPlayer, 29, 1, 0.0f);
  const MusicCue& row = client_->CueRow(29);
  const MusicCuePart& part = row.parts[1];
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(part.channels[side].GetFrequency(), 6000.0f) << side;
    EXPECT_FLOAT_EQ(part.channels[side].GetDsp(0)->GetParameterFloat(mixer::Dsp::kPitch), 1.0f / 0.75f) << side;
    EXPECT_EQ(part.layers[0].channels[side].GetFrequency(), 8000.0f) << side;  // layers keep their rate
  }
  client_->JumpMusicCue(kPlayer, 29, 1, 500.0f);  // again, into the same part
  EXPECT_EQ(row.parts[1].channels[0].GetFrequency(), 6000.0f);

  client_->StartMusicCue(kPlayer, 29);
  client_->JumpMusicCue(kPlayer, 29, 0, 0.0f);
  EXPECT_EQ(row.parts[0].channels[0].GetFrequency(), 8000.0f);
  EXPECT_EQ(row.speedCompensation, 1.0f);
}

TEST_F(ClientTest, CommandsBeforeTheFirstJumpWaitForIt) {
  client_->StartMusicCue(kPlayer, 29);
  client_->SetMusicCueSpeed(kPlayer, 29, 0.5f);
  client_->SetMusicCueLayerOn(kPlayer, 29, 12, 1);
  EXPECT_EQ(client_->CueRow(29).parts[0].speedPending, 1);
  client_->JumpMusicCue(kPlayer, 29, 0, 0.0f);
  const MusicCuePart& part = client_->CueRow(29).parts[0];
  EXPECT_EQ(part.speedPending, 0);
  EXPECT_EQ(part.channels[0].GetFrequency(), 4000.0f);
  EXPECT_EQ(part.layers[0].channels[0].GetVolume(), 0.0f);  // switching a layer silences it
  EXPECT_EQ(part.layers[0].on, 1);
  EXPECT_EQ(part.channels[0].GetVolume(), 1.0f);
}

TEST_F(ClientTest, JumpOpensTheFourStreamsOfAPartAtTheirPositions) {
  // A layer of 3 s under a part of 8 s.
  client_.reset();
  std::vector<audiotools::BankSound> music;
  for (const std::string side : {"Classic", "HQ"}) {
    music.push_back(ConstantSound(side + "_CONVHALL_00", 1000, 8 * 8000, 8000));
    music.push_back(ConstantSound(side + "_CONVHALL_00_12", 500, 3 * 8000, 8000));
  }
  folder_.WriteBank("audio/orvelclient_music.fsb", music);
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  ASSERT_TRUE(client_->Start());

  ASSERT_TRUE(client_->StartMusicCue(kPlayer, 29));
  client_->JumpMusicCue(kPlayer, 29, 0, 5000.0f);
  EXPECT_EQ(Playing("Music/Classic"), (std::vector<std::string>{"Classic_CONVHALL_00", "Classic_CONVHALL_00_12"}));
  EXPECT_EQ(Playing("Music/HQ"), (std::vector<std::string>{"HQ_CONVHALL_00", "HQ_CONVHALL_00_12"}));
  const MusicCuePart& part = client_->CueRow(29).parts[0];
  for (int side = 0; side < 2; ++side) {
    const mixer::Channel& layer = part.layers[0].channels[side];
    EXPECT_EQ(positionOf(part.channels[side]), 5000u) << side;
    EXPECT_EQ(positionOf(layer), 2000u) << side;  // 5,000 modulo its 3,000 ms
    EXPECT_NE(part.channels[side].GetDsp(0), nullptr) << side;  // the pitch unit sits on parts only
    EXPECT_EQ(layer.GetDsp(0), nullptr) << side;
    EXPECT_FALSE(part.channels[side].GetPaused() || layer.GetPaused()) << side;
    EXPECT_EQ(part.channels[side].GetAudibility(), 0.0f) << side;
    EXPECT_EQ(layer.GetAudibility(), 0.0f) << side;
  }
  Run(6000);  // all four fade in over 0.25 s
  for (int side = 0; side < 2; ++side) {
    EXPECT_NEAR(part.channels[side].GetAudibility(), 0.5f, 0.05f) << side;
    EXPECT_NEAR(part.layers[0].channels[side].GetAudibility(), 0.5f, 0.05f) << side;
  }
}

TEST_F(ClientTest, ASpeedBeforeTheFirstJumpAndThePitchUnits) {
  ASSERT_TRUE(client_->StartMusicCue(kPlayer, 29));
  client_->SetMusicCueSpeed(kPlayer, 29, 2.0f);  // nothing plays yet: kept for the jump
  client_->JumpMusicCue(kPlayer, 29, 0, 0.0f);
  const MusicCue& row = client_->CueRow(29);
  const MusicCuePart& part = row.parts[0];
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(part.channels[side].GetFrequency(), 16000.0f) << side;
    EXPECT_FLOAT_EQ(part.channels[side].GetDsp(0)->GetParameterFloat(mixer::Dsp::kPitch), 0.5f) << side;
    EXPECT_EQ(part.layers[0].channels[side].GetFrequency(), 8000.0f) << side;  // layers keep their rate
  }
  client_->SetMusicCueTranspose(kPlayer, 29, 1.5f);
  client_->SetMusicCueDetune(kPlayer, 29, 1.25f);
  for (int side = 0; side < 2; ++side) {
    EXPECT_FLOAT_EQ(part.channels[side].GetDsp(0)->GetParameterFloat(mixer::Dsp::kPitch), 1.5f * 0.5f * 1.25f) << side;
  }

  // Stopping resets the three factors and fades the part and its layer out over 1 s.
  const mixer::Channel layer = part.layers[0].channels[1];
  Run(12000);  // the layer's fade-in is over
  client_->StopMusicCue(kPlayer, 29);
  EXPECT_EQ(row.speedCompensation, 1.0f);
  EXPECT_EQ(row.transpose, 1.0f);
  EXPECT_EQ(row.detune, 1.0f);
  EXPECT_TRUE(part.layers[0].channels[1].IsNull());
  Run(24000);
  EXPECT_NEAR(layer.GetAudibility(), 0.5f, 0.05f);
  Run(25000);
  EXPECT_FALSE(layer.IsPlaying());
  EXPECT_TRUE(Playing("Music").empty());
}

TEST_F(ClientTest, LayerVolumeForOneLayerOrAll) {
  client_->StartMusicCue(kPlayer, 63);  // three layers: 7, 8, 9
  client_->JumpMusicCue(kPlayer, 63, 0, 0.0f);
  const MusicCuePart& part = client_->CueRow(63).parts[0];
  ASSERT_EQ(part.layers.size(), 3u);
  client_->SetMusicCueLayerVolume(kPlayer, 63, 16, 0.25f);
  for (const MusicCueLayer& layer : part.layers) EXPECT_EQ(layer.channels[1].GetVolume(), 0.25f);
  client_->SetMusicCueLayerVolume(kPlayer, 63, 8, 0.75f);
  EXPECT_EQ(part.layers[0].channels[0].GetVolume(), 0.25f);
  EXPECT_EQ(part.layers[1].channels[0].GetVolume(), 0.75f);
  client_->SetMusicCueVolume(kPlayer, 63, 0.5f);  // the part's own channels, not the layers
  EXPECT_EQ(part.channels[0].GetVolume(), 0.5f);
  EXPECT_EQ(part.layers[2].channels[0].GetVolume(), 0.25f);
}

TEST_F(ClientTest, LayerOfNoLengthStartsAtItsBeginning) {
  client_->StartMusicCue(kPlayer, 24);
  client_->JumpMusicCue(kPlayer, 24, 0, 750.0f);
  const MusicCuePart& part = client_->CueRow(24).parts[0];
  EXPECT_EQ(positionOf(part.channels[0]), 750u);
  Run(1024);
  EXPECT_TRUE(part.layers[0].channels[0].IsNull());  // it ended at once and its slot was cleared
  EXPECT_TRUE(contains(Playing("Music/Classic"), "Classic_CUE024_00"));
}

TEST_F(ClientTest, PartMissingFromTheBankLeavesSilence) {
  client_->StartMusicCue(kPlayer, 101);  // four variants, parts 00 and 01 in the bank
  client_->JumpMusicCue(kPlayer, 101, 0, 0.0f);
  EXPECT_TRUE(contains(Playing("Music/HQ"), "HQ_MEDLEY_00"));
  client_->JumpMusicCue(kPlayer, 101, 2, 0.0f);
  EXPECT_TRUE(client_->CueRow(101).parts[2].channels[0].IsNull());
  Run(49000);
  EXPECT_TRUE(Playing("Music").empty());
  // A part beyond the table stops the playing part and opens nothing; the
  // current part stays.
  client_->JumpMusicCue(kPlayer, 101, 1, 0.0f);
  Run(12000);  // faded in
  mixer::Channel playing = client_->CueRow(101).parts[1].channels[1];
  client_->JumpMusicCue(kPlayer, 101, 4, 0.0f);
  EXPECT_TRUE(client_->CueRow(101).parts[1].channels[1].IsNull());
  EXPECT_EQ(client_->CueRow(101).currentPart, 1);
  EXPECT_EQ(client_->PlayerEntry(0).part, 1);
  Run(24000);
  EXPECT_NEAR(playing.GetAudibility(), 0.5f, 0.05f);  // the 1 s fade-out
  Run(25000);
  EXPECT_TRUE(Playing("Music").empty());
  client_->JumpMusicCue(kPlayer, 101, -1, 0.0f);  // a negative part is not below the count either
  EXPECT_TRUE(Playing("Music").empty());
}

TEST_F(ClientTest, StreamPoolHasThirtyTwoEntries) {
  EXPECT_EQ(client_->PlayMusicStream("HQ_NOT_IN_THE_BANK", false, true), nullptr);
  for (int i = 0; i < OrvelClientImpl::kStreamPoolSize; ++i) EXPECT_EQ(client_->PoolEntry(i).inUse, 0);
  std::vector<OrvelClient::MusicStream*> taken;
  for (int i = 0; i < 32; ++i) {
    taken.push_back(client_->TakeStreamEntry(false));
    ASSERT_NE(taken.back(), nullptr) << i;
  }
  EXPECT_EQ(client_->TakeStreamEntry(false), nullptr);
  EXPECT_EQ(client_->PlayMusicStream("HQ_MEDLEY_LOOP", true, true), nullptr);  // a 33rd stream
  for (OrvelClient::MusicStream* entry : taken) entry->inUse = 0;

  // Sixteen channels: a seventeenth stream takes the oldest one's channel, and
  // that stream's entry comes back at the next update.
  std::vector<OrvelClient::MusicStream*> streams;
  for (int i = 0; i < 16; ++i) {
    streams.push_back(client_->PlayMusicStream("HQ_MEDLEY_LOOP", true, true));
    ASSERT_NE(streams.back(), nullptr) << i;
  }
  OrvelClient::MusicStream* seventeenth = client_->PlayMusicStream("HQ_MEDLEY_LOOP", true, true);
  ASSERT_NE(seventeenth, nullptr);
  EXPECT_TRUE(seventeenth->channel.IsPlaying());
  EXPECT_FALSE(streams[0]->channel.IsPlaying());
  client_->Update();
  EXPECT_EQ(streams[0]->inUse, 0);
  int inUse = 0;
  for (int i = 0; i < OrvelClientImpl::kStreamPoolSize; ++i) inUse += client_->PoolEntry(i).inUse;
  EXPECT_EQ(inUse, 16);

  // A stream that gets no channel at all (every channel plays something more
  // important) gives its entry back at once.
  for (int i = 0; i < OrvelClientImpl::kChannels; ++i) client_->Mixer().GetChannel(i).SetPriority(mixer::kMostImportant);
  EXPECT_EQ(client_->PlayMusicStream("HQ_MEDLEY_LOOP", true, true), nullptr);
  inUse = 0;
  for (int i = 0; i < OrvelClientImpl::kStreamPoolSize; ++i) inUse += client_->PoolEntry(i).inUse;
  EXPECT_EQ(inUse, 16);
  for (int i = 0; i < OrvelClientImpl::kChannels; ++i) client_->Mixer().GetChannel(i).SetPriority(mixer::kDefaultPriority);

  // A fade-out stops the channel and gives the entry back.
  OrvelClient::MusicStream* first = const_cast<OrvelClient::MusicStream*>(&client_->PoolEntry(0));
  client_->FadeOutMusicStream(first);
  Run(24000 + 1024);
  EXPECT_EQ(first->inUse, 0);
  EXPECT_NE(client_->PlayMusicStream("HQ_MEDLEY_LOOP_TV", false, false), nullptr);
}

TEST_F(ClientTest, MenuMusicLoopsAndCrossFades) {
  OrvelClient::MusicStream* medley = client_->PlayMusicStream("HQ_MEDLEY_LOOP", true, true);
  OrvelClient::MusicStream* tv = client_->PlayMusicStream("HQ_MEDLEY_LOOP_TV", true, true);
  client_->SetMusicStreamVolume(medley, 1.0f);
  client_->SetMusicStreamVolume(tv, 0.0f);
  client_->SetMusicStreamPaused(medley, false);
  client_->SetMusicStreamPaused(tv, false);
  client_->FadeMusicStream(tv, 1.0f, 1.0f, false);
  const std::vector<float> out = Run(3 * 48000);  // a one-second stream loops
  EXPECT_TRUE(medley->channel.IsPlaying());
  EXPECT_FLOAT_EQ(tv->channel.GetAudibility(), 1.0f);
  EXPECT_NEAR(out[(2 * 48000 + 100) * 2], 800 / 32768.0f, 1e-6f);  // the second stream is at volume 0
}

std::atomic<int> g_fills{0};
void fillTone(void* data, uint32_t bytes) {
  ++g_fills;
  std::fill(static_cast<int8_t*>(data), static_cast<int8_t*>(data) + bytes, static_cast<int8_t>(64));
}

TEST_F(ClientTest, PcmStreamPlaysOutsideMusicAndMusicComesBack) {
  client_->musicVolume = 50;
  client_->SetMusicVolume(50);
  client_->StartMusicCue(kPlayer, 29);
  client_->JumpMusicCue(kPlayer, 29, 0, 0.0f);
  ASSERT_TRUE(client_->StartPcmStream(fillTone));
  Run(24000 + 1024);
  EXPECT_FLOAT_EQ(client_->Group("Music")->GetAudibility(), 0.0f);
  client_->Group("Music")->SetPaused(true);
  const std::vector<float> out = Run(4096);
  EXPECT_FLOAT_EQ(out[4000 * 2], 0.5f * 0.5f);  // 64 / 128 at the music volume, on the master
  EXPECT_GT(g_fills.load(), 2);
  client_->Group("Music")->SetPaused(false);
  client_->StopPcmStream();
  Run(24000 + 1024);
  // The group already carries the music volume: its fade returns to 1, not to the volume again.
  EXPECT_FLOAT_EQ(client_->Group("Music")->GetAudibility(), 1.0f);
  EXPECT_FLOAT_EQ(client_->Group("Music")->GetVolume(), 0.5f);
}

TEST_F(ClientTest, WithoutDspSpeedChangesOnlyTheRate) {
  client_.reset();
  SetAudioDspEnabled(false);
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  client_->Start();
  client_->StartMusicCue(kPlayer, 29);
  client_->JumpMusicCue(kPlayer, 29, 0, 0.0f);
  client_->SetMusicCueSpeed(kPlayer, 29, 0.5f);
  const MusicCuePart& part = client_->CueRow(29).parts[0];
  EXPECT_EQ(part.channels[0].GetFrequency(), 4000.0f);
  EXPECT_EQ(part.channels[0].GetDsp(0), nullptr);
  SetAudioDspEnabled(true);
}

}  // namespace
}  // namespace audiotest

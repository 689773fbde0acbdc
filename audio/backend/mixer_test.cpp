// The mixer in manual mode: frames pulled by the test come back exactly as the
// sounds, fades, delays, frequencies and DSPs make them, the master limiter's
// look-ahead later than they are mixed.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "audio/audio_test_banks.h"
#include "audio/backend/system.h"
#include "tools/audio/bank_writer.h"
#include "tools/audio/signals.h"

namespace mixer {
namespace {

using audiotest::ConstantSound;
using audiotest::PcmSound;
using audiotest::ToneSound;

constexpr uint32_t kLate = MasterLimiter::kLookAheadFrames;

std::vector<ChannelEvent> g_events;
void record(const ChannelEvent& event) { g_events.push_back(event); }

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    ASSERT_EQ(system_.Init(16, OutputMode::kManual), Result::kOk);
  }
  Sound* Bank(const std::vector<audiotools::BankSound>& sounds, uint32_t mode = kLoopOff) {
    folder_.WriteBank("bank.fsb", sounds);
    Sound* bank = nullptr;
    EXPECT_EQ(system_.CreateSound("bank.fsb", mode, &bank), Result::kOk);
    return bank;
  }
  // Frames as they come out. A pull on a fresh mixer leaves out the lead of
  // silence the limiter's look-ahead puts first, so sounds started before it
  // come out from its first frame.
  std::vector<float> Pull(uint32_t frames) {
    if (system_.GetDspClock() == 0) {
      std::vector<float> lead(static_cast<size_t>(kLate) * 2);
      system_.Mix(lead.data(), kLate);
    }
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    system_.Mix(out.data(), frames);
    return out;
  }
  // The frame of the next pull where what starts or changes now comes out:
  // on a fresh mixer the first, else the look-ahead's frames in (the mixer
  // has mixed that far ahead of what came out).
  uint32_t StartsAt() { return system_.GetDspClock() == 0 ? 0 : kLate; }
  Channel Play(Sound* sound, ChannelGroup* group = nullptr) {
    Channel channel;
    EXPECT_EQ(system_.PlaySound(sound, group, true, &channel), Result::kOk);
    channel.SetCallback(record);
    return channel;
  }

  audiotest::DataFolder folder_;
  System system_;
};

TEST_F(MixerTest, PcmEffectComesBackExactly) {
  std::vector<int16_t> samples(3000);  // under the limiter's ceiling, which full scale is not
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i * 7919) % 64000 - 32000);
  Sound* bank = Bank({PcmSound("effect", samples)});
  Channel channel = Play(bank->GetSubSound(0));
  channel.SetPaused(false);
  const std::vector<float> out = Pull(4000);
  for (size_t i = 0; i < samples.size(); ++i) {
    ASSERT_EQ(out[i * 2], samples[i] / 32768.0f) << i;
    ASSERT_EQ(out[i * 2 + 1], samples[i] / 32768.0f) << i;
  }
  for (size_t i = samples.size(); i < 4000; ++i) ASSERT_EQ(out[i * 2], 0.0f);
  EXPECT_FALSE(channel.IsPlaying());
  system_.Update();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].type, ChannelEventType::kEnd);
  EXPECT_EQ(g_events[0].sound, bank->GetSubSound(0)->Id());
}

TEST_F(MixerTest, FadeIsLinearOverItsFrames) {
  Sound* bank = Bank({ConstantSound("dc", 16384, 48000)});
  Channel channel = Play(bank->GetSubSound(0));
  const uint64_t now = channel.GetDspClock();
  channel.AddFadePoint(now, 0.0f);
  channel.AddFadePoint(now + 12000, 1.0f);  // 0.25 s
  channel.SetPaused(false);
  const std::vector<float> out = Pull(13000);
  for (uint32_t k = 0; k <= 12000; ++k) ASSERT_NEAR(out[k * 2], 0.5 * k / 12000.0, 1e-6) << k;
  for (uint32_t k = 12000; k < 13000; ++k) ASSERT_EQ(out[k * 2], 0.5f);
  EXPECT_FLOAT_EQ(channel.GetAudibility(), 1.0f);
}

TEST_F(MixerTest, StopDelayEndsOnItsFrame) {
  Sound* bank = Bank({ConstantSound("dc", 8192, 4800)}, kLoopNormal);
  Channel channel = Play(bank->GetSubSound(0));
  channel.SetPaused(false);
  Pull(333);  // the delay counts on the mixer's clock, not from the play
  const uint32_t at = StartsAt() + 1000;
  channel.SetDelay(0, channel.GetDspClock() + 1000, true);
  const std::vector<float> out = Pull(2048);
  for (uint32_t k = 0; k < at; ++k) ASSERT_EQ(out[k * 2], 0.25f) << k;
  for (uint32_t k = at; k < 2048; ++k) ASSERT_EQ(out[k * 2], 0.0f) << k;
  system_.Update();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].type, ChannelEventType::kEnd);
}

TEST_F(MixerTest, FrequencySetsTheRate) {
  std::vector<int16_t> samples(2400);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 13);
  Sound* bank = Bank({PcmSound("slow", samples, 1, 24000)});
  Sound* sound = bank->GetSubSound(0);
  EXPECT_EQ(sound->GetDefaultFrequency(), 24000.0f);
  EXPECT_EQ(sound->GetLengthMs(), 100u);

  // At twice its rate a 24 kHz sound plays one frame per output frame: exactly.
  Channel fast = Play(sound);
  fast.SetFrequency(48000.0f);
  fast.SetPaused(false);
  std::vector<float> out = Pull(2500);
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(out[i * 2], samples[i] / 32768.0f) << i;
  EXPECT_FALSE(fast.IsPlaying());

  // At its own rate it lasts twice as long, halfway frames interpolated.
  Channel normal = Play(sound);
  normal.SetPaused(false);
  const uint32_t at = StartsAt();
  out = Pull(4799);
  EXPECT_TRUE(normal.IsPlaying());
  EXPECT_EQ(out[(at + 200) * 2], samples[100] / 32768.0f);
  EXPECT_FLOAT_EQ(out[(at + 201) * 2], (samples[100] + samples[101]) / 2.0f / 32768.0f);
  Pull(1);
  EXPECT_FALSE(normal.IsPlaying());
}

// Left and right differ, so a side mixed into the other or a frame off shows.
TEST_F(MixerTest, StereoSidesKeepApartThroughResamplingVolumesAndFades) {
  std::vector<int16_t> samples(2400 * 2);
  for (int i = 0; i < 2400; ++i) {
    samples[static_cast<size_t>(i) * 2] = static_cast<int16_t>(i * 13);
    samples[static_cast<size_t>(i) * 2 + 1] = static_cast<int16_t>(-i * 7 + 5);
  }
  Sound* bank = Bank({PcmSound("stereo", samples, 2, 24000)});
  ChannelGroup* music = nullptr;
  system_.CreateChannelGroup("Music", &music);
  music->SetVolume(0.5f);
  Channel channel = Play(bank->GetSubSound(0), music);
  channel.SetVolume(0.5f);
  channel.SetPaused(false);
  // At half the output rate every other frame is a midpoint.
  auto expected = [&](uint32_t frame, int side) {
    const float a = samples[(frame / 2) * 2 + side] / 32768.0f;
    if (frame % 2 == 0) return a;
    const float b = samples[(frame / 2 + 1) * 2 + side] / 32768.0f;
    return a + (b - a) * 0.5f;
  };
  std::vector<float> out = Pull(1000);
  for (uint32_t k = 0; k < 1000; ++k) {
    ASSERT_EQ(out[k * 2], expected(k, 0) * 0.25f) << k;
    ASSERT_EQ(out[k * 2 + 1], expected(k, 1) * 0.25f) << k;
  }
  // A group fade to silence over 480 frames, starting mid-block.
  const uint64_t now = music->GetDspClock();
  const uint32_t at = StartsAt();
  music->AddFadePoint(now + 100, 1.0f);
  music->AddFadePoint(now + 580, 0.0f);
  out = Pull(1000);
  for (uint32_t k = 0; k < 1000; ++k) {
    const float f = static_cast<float>(k) - static_cast<float>(at);  // frames from now on the mixer's clock
    const float gain = f <= 100 ? 1.0f : f >= 580 ? 0.0f : 1.0f - (f - 100) / 480.0f;
    ASSERT_NEAR(out[k * 2], expected(1000 + k, 0) * 0.25f * gain, 1e-6) << k;
    ASSERT_NEAR(out[k * 2 + 1], expected(1000 + k, 1) * 0.25f * gain, 1e-6) << k;
  }
}

// libvorbisfile over a byte buffer, as the reference decode.
struct MemoryBytes {
  const std::vector<uint8_t>* bytes;
  size_t at;
};
size_t memoryRead(void* out, size_t size, size_t count, void* source) {
  auto& m = *static_cast<MemoryBytes*>(source);
  const size_t n = std::min(size * count, m.bytes->size() - m.at);
  std::memcpy(out, m.bytes->data() + m.at, n);
  m.at += n;
  return n / size;
}
int memorySeek(void* source, ogg_int64_t offset, int whence) {
  auto& m = *static_cast<MemoryBytes*>(source);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(m.at) : static_cast<int64_t>(m.bytes->size());
  m.at = static_cast<size_t>(base + offset);
  return 0;
}
long memoryTell(void* source) { return static_cast<long>(static_cast<MemoryBytes*>(source)->at); }

std::vector<float> referenceDecode(const std::vector<uint8_t>& bytes, int channels) {
  MemoryBytes source{&bytes, 0};
  OggVorbis_File file;
  EXPECT_EQ(ov_open_callbacks(&source, &file, nullptr, 0, ov_callbacks{memoryRead, memorySeek, nullptr, memoryTell}), 0);
  std::vector<float> out;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&file, &pcm, 1024, &section);
    if (n <= 0) break;
    for (long i = 0; i < n; ++i) {
      for (int c = 0; c < channels; ++c) out.push_back(pcm[c][i]);
    }
  }
  ov_clear(&file);
  return out;
}

TEST_F(MixerTest, VorbisEqualsTheLibraryDecodeInMemoryAndStreamed) {
  audiotools::BankSound tone = ToneSound("tone", 523.25, 20000, 2, 48000, Codec::kVorbis);
  std::vector<uint8_t> encoded;
  ASSERT_TRUE(audiotools::EncodeVorbis(tone.samples, 2, 48000, tone.vorbisQuality, &encoded));
  const std::vector<float> reference = referenceDecode(encoded, 2);
  ASSERT_EQ(reference.size(), 40000u);  // sample-exact length

  for (uint32_t mode : {uint32_t{kLoopOff}, uint32_t{kLoopOff | kCreateStream}}) {
    Sound* bank = Bank({tone}, mode);
    Sound* sound = bank->GetSubSound(0);
    ASSERT_TRUE(sound->IsPlayable());
    EXPECT_EQ(sound->GetLengthFrames(), 20000u);
    Channel channel = Play(sound);
    channel.SetPaused(false);
    const uint32_t first = StartsAt();
    const std::vector<float> out = Pull(20100);
    for (size_t i = 0; i < reference.size(); ++i) {
      ASSERT_EQ(out[first * 2 + i], reference[i]) << "mode " << mode << " at " << i;
    }
    EXPECT_FALSE(channel.IsPlaying());

    // A position in ms lands on its frame: 250 ms is frame 12,000.
    channel = Play(sound);
    ASSERT_EQ(channel.SetPosition(250), Result::kOk);
    channel.SetPaused(false);
    const uint32_t at = StartsAt();
    const std::vector<float> later = Pull(100 + at);
    for (size_t i = 0; i < 200; ++i) ASSERT_EQ(later[at * 2 + i], reference[24000 + i]) << i;
    system_.ReleaseSound(bank);
  }
}

// Dominant frequency by zero crossings of the left channel over a stretch.
double crossingsHertz(const std::vector<float>& out, size_t from, size_t to) {
  int crossings = 0;
  for (size_t k = from + 1; k < to; ++k) {
    if ((out[(k - 1) * 2] < 0) != (out[k * 2] < 0)) ++crossings;
  }
  return crossings / 2.0 / ((to - from) / 48000.0);
}

TEST_F(MixerTest, PitchTwoDoublesAToneAtTheSameLength) {
  Sound* bank = Bank({ToneSound("a440", 440.0, 48000)});
  Dsp* dsp = nullptr;
  ASSERT_EQ(system_.CreatePitchShift(&dsp), Result::kOk);
  dsp->SetParameterFloat(Dsp::kFftSize, 4096.0f);
  dsp->SetParameterFloat(Dsp::kPitch, 2.0f);
  dsp->SetActive(true);
  Channel channel = Play(bank->GetSubSound(0));
  ASSERT_EQ(channel.AddDsp(0, dsp), Result::kOk);
  channel.SetPaused(false);
  const std::vector<float> out = Pull(48000);
  EXPECT_FALSE(channel.IsPlaying());  // the length is the sound's own
  EXPECT_NEAR(crossingsHertz(out, 12000, 44000), 880.0, 880.0 * 0.02);
  float peak = 0;
  for (size_t k = 12000; k < 44000; ++k) peak = std::max(peak, std::fabs(out[k * 2]));
  EXPECT_NEAR(peak, 0.5f, 0.15f);

  // At pitch 1.0 the signal passes untouched.
  dsp->SetParameterFloat(Dsp::kPitch, 1.0f);
  channel = Play(bank->GetSubSound(0));
  channel.AddDsp(0, dsp);
  channel.SetPaused(false);
  const uint32_t at = StartsAt();
  const std::vector<float> plain = Pull(100 + at);
  const std::vector<int16_t> tone = audiotools::MakeTone(audiotools::Wave::kSine, 440.0, 100, 1, 48000, 0.5, false);
  for (size_t k = 0; k < 100; ++k) ASSERT_EQ(plain[(at + k) * 2], tone[k] / 32768.0f);
}

TEST_F(MixerTest, GroupsScalePauseAndStopTheirChannels) {
  Sound* bank = Bank({ConstantSound("dc", 16384, 48000)});
  ChannelGroup* music = nullptr;
  ChannelGroup* hq = nullptr;
  system_.CreateChannelGroup("Music", &music);
  system_.CreateChannelGroup("HQ", &hq);
  music->AddGroup(hq);
  music->SetVolume(0.5f);
  Channel channel = Play(bank->GetSubSound(0), hq);
  channel.SetVolume(0.5f);
  channel.SetPaused(false);
  EXPECT_EQ(Pull(10)[0], 0.125f);

  // A paused parent holds the channel where it is.
  music->SetPaused(true);
  uint32_t before = 0;
  channel.GetPosition(&before);
  EXPECT_EQ(Pull(4800)[StartsAt() * 2], 0.0f);
  uint32_t after = 0;
  channel.GetPosition(&after);
  EXPECT_EQ(before, after);
  music->SetPaused(false);

  // A group fade is the group's audibility.
  const uint64_t now = music->GetDspClock();
  music->AddFadePoint(now, 1.0f);
  music->AddFadePoint(now + 4800, 0.0f);
  Pull(2400);
  EXPECT_NEAR(music->GetAudibility(), 0.5f, 1e-4);

  music->Stop();
  EXPECT_FALSE(channel.IsPlaying());
  EXPECT_EQ(channel.SetVolume(1.0f), Result::kInvalidHandle);  // the handle went stale
  system_.Update();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].channel, channel.Value());
}

TEST_F(MixerTest, SyncPointsFireOnTheirFrame) {
  Sound* bank = Bank({ConstantSound("dc", 100, 9600)});
  Sound* sound = bank->GetSubSound(0);
  sound->AddSyncPoint(20, "point");  // frame 960
  Channel channel = Play(sound);
  channel.SetPaused(false);
  // Mixed the look-ahead before it comes out: the first pull mixes that much more.
  Pull(959 - kLate);
  system_.Update();
  EXPECT_TRUE(g_events.empty());
  Pull(1);  // the position reaches 20 ms
  system_.Update();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].type, ChannelEventType::kSyncPoint);
  EXPECT_EQ(g_events[0].syncPoint, 0);
}

// A sync point on the frame where one pull ends and the next begins fires in
// the first and not again in the second.
TEST_F(MixerTest, SyncPointOnABlockBoundaryFiresOnce) {
  Sound* bank = Bank({ConstantSound("dc", 100, 9600)});
  Sound* sound = bank->GetSubSound(0);
  sound->AddSyncPoint(20, "point");  // frame 960
  Channel channel = Play(sound);
  channel.SetPaused(false);
  Pull(960);
  system_.Update();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].type, ChannelEventType::kSyncPoint);
  Pull(960);
  Pull(960);
  system_.Update();
  EXPECT_EQ(g_events.size(), 1u);

  // 64 ms is frame 3,072: where the mixer's third block of 1,024 frames ends inside one pull.
  g_events.clear();
  Sound* other = Bank({ConstantSound("dc", 100, 9600)})->GetSubSound(0);
  other->AddSyncPoint(64, "point");
  Play(other).SetPaused(false);
  Pull(6144);
  system_.Update();
  EXPECT_EQ(g_events.size(), 1u);
}

// When all sixteen channels play, a new sound takes the channel of the least
// important sound, the oldest among equals; that channel's owner hears its end.
TEST_F(MixerTest, ANewSoundTakesTheLeastImportantOldestChannel) {
  Sound* bank = Bank({ConstantSound("a", 100, 48000), ConstantSound("b", 200, 48000)});
  Sound* a = bank->GetSubSound(0);
  Sound* b = bank->GetSubSound(1);
  std::vector<Channel> channels;
  for (int i = 0; i < 16; ++i) channels.push_back(Play(a));
  EXPECT_EQ(system_.PlayingChannels(), 16);

  // Equal priorities: the oldest goes.
  Channel first;
  ASSERT_EQ(system_.PlaySound(b, nullptr, true, &first), Result::kOk);
  EXPECT_FALSE(channels[0].IsPlaying());
  EXPECT_EQ(first.GetCurrentSound(), b);
  for (int i = 1; i < 16; ++i) EXPECT_TRUE(channels[static_cast<size_t>(i)].IsPlaying()) << i;
  system_.Update();
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].type, ChannelEventType::kEnd);
  EXPECT_EQ(g_events[0].channel, channels[0].Value());
  EXPECT_EQ(g_events[0].sound, a->Id());

  // A less important channel goes before older ones of the default priority.
  ASSERT_EQ(channels[9].SetPriority(200), Result::kOk);
  Channel second;
  ASSERT_EQ(system_.PlaySound(b, nullptr, true, &second), Result::kOk);
  EXPECT_FALSE(channels[9].IsPlaying());
  EXPECT_TRUE(channels[1].IsPlaying());
  // Then the oldest again (the one that took the first slot is younger).
  Channel third;
  ASSERT_EQ(system_.PlaySound(b, nullptr, true, &third), Result::kOk);
  EXPECT_FALSE(channels[1].IsPlaying());
  EXPECT_TRUE(first.IsPlaying());

  // Channels more important than a new sound are never taken.
  for (int i = 0; i < 16; ++i) system_.GetChannel(i).SetPriority(kMostImportant);
  Channel none;
  EXPECT_EQ(system_.PlaySound(b, nullptr, true, &none), Result::kNoChannel);
  EXPECT_TRUE(none.IsNull());
  EXPECT_EQ(system_.PlayingChannels(), 16);
  EXPECT_EQ(first.SetPriority(kLeastImportant + 1), Result::kInvalidParam);
}

// A stream plays one sub-sound at a time: playing another sub-sound of it ends
// the first, and with all channels busy the new play takes that channel
// rather than another sound's.
TEST_F(MixerTest, AStreamReplacesItsOwnSoundBeforeTakingAnotherChannel) {
  Sound* memory = Bank({ConstantSound("dc", 100, 48000)});
  folder_.WriteBank("stream.fsb", {ConstantSound("one", 300, 48000), ConstantSound("two", 400, 48000)});
  Sound* stream = nullptr;
  ASSERT_EQ(system_.CreateStream("stream.fsb", kLoopOff, &stream), Result::kOk);
  std::vector<Channel> others;  // older than the stream's first sound
  for (int i = 0; i < 15; ++i) others.push_back(Play(memory->GetSubSound(0)));
  Channel one = Play(stream->GetSubSound(0));
  Channel two = Play(stream->GetSubSound(1));
  EXPECT_FALSE(one.IsPlaying());
  EXPECT_TRUE(two.IsPlaying());
  for (const Channel& other : others) EXPECT_TRUE(other.IsPlaying());
  two.SetPaused(false);
  EXPECT_EQ(Pull(10)[0], 400 / 32768.0f);
}

// A finite loop count plays the sound that many times more, then it ends; a
// sync point fires in every pass, the last one too. Memory sounds and streams.
TEST_F(MixerTest, AFiniteLoopCountEndsTheSound) {
  std::vector<int16_t> samples(960);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i + 1);
  for (uint32_t mode : {uint32_t{kLoopNormal}, uint32_t{kLoopNormal | kCreateStream}}) {
    SCOPED_TRACE(mode);
    g_events.clear();
    Sound* bank = Bank({PcmSound("ramp", samples)}, mode);  // 20 ms
    Sound* sound = bank->GetSubSound(0);
    sound->AddSyncPoint(10, "middle");
    Channel channel = Play(sound);
    ASSERT_EQ(channel.SetLoopCount(2), Result::kOk);
    channel.SetPaused(false);
    const uint32_t at = StartsAt();
    const std::vector<float> out = Pull(4000);
    for (uint32_t k = 0; k < 2880; ++k) ASSERT_EQ(out[(at + k) * 2], samples[k % 960] / 32768.0f) << k;
    for (uint32_t k = at + 2880; k < 4000; ++k) ASSERT_EQ(out[k * 2], 0.0f) << k;
    EXPECT_FALSE(channel.IsPlaying());
    system_.Update();
    ASSERT_EQ(g_events.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g_events[static_cast<size_t>(i)].type, ChannelEventType::kSyncPoint) << i;
    EXPECT_EQ(g_events[3].type, ChannelEventType::kEnd);

    // A count given while it plays counts from where it is.
    g_events.clear();
    channel = Play(sound);
    channel.SetPaused(false);
    Pull(960 * 3 + 480);  // in the fourth pass
    EXPECT_EQ(channel.SetLoopCount(-2), Result::kInvalidParam);
    ASSERT_EQ(channel.SetLoopCount(1), Result::kOk);
    Pull(960);
    EXPECT_TRUE(channel.IsPlaying());
    Pull(480);
    EXPECT_FALSE(channel.IsPlaying());
    system_.Update();
    EXPECT_EQ(g_events.size(), 6u);  // five passes heard the sync point
    system_.ReleaseSound(bank);
  }
}

// While a group fades, each mono sound beneath it is added to both sides.
TEST_F(MixerTest, MonoSoundsInAFadingGroupReachBothSides) {
  Sound* bank = Bank({ConstantSound("a", 8192, 48000), ConstantSound("b", 4096, 48000)});
  ChannelGroup* group = nullptr;
  system_.CreateChannelGroup("Voice", &group);
  const uint64_t now = group->GetDspClock();
  group->AddFadePoint(now, 1.0f);
  group->AddFadePoint(now + 1000, 0.0f);
  Play(bank->GetSubSound(0), group).SetPaused(false);
  Play(bank->GetSubSound(1), group).SetPaused(false);
  const std::vector<float> out = Pull(1000);
  for (uint32_t k = 0; k < 1000; ++k) {
    const float expected = 0.375f * (1.0f - k / 1000.0f);
    ASSERT_NEAR(out[k * 2], expected, 1e-6) << k;
    ASSERT_NEAR(out[k * 2 + 1], expected, 1e-6) << k;
  }
}

// A position exactly at the end is allowed and ends the sound at once; one
// past it is refused. Memory sounds and streams alike.
TEST_F(MixerTest, SeekingToASoundsEndEndsIt) {
  for (uint32_t mode : {uint32_t{kLoopOff}, uint32_t{kLoopOff | kCreateStream}}) {
    SCOPED_TRACE(mode);
    g_events.clear();
    Sound* bank = Bank({ConstantSound("dc", 100, 9600)}, mode);  // 200 ms
    Channel channel = Play(bank->GetSubSound(0));
    EXPECT_EQ(channel.SetPosition(201), Result::kInvalidPosition);
    ASSERT_EQ(channel.SetPosition(200), Result::kOk);
    uint32_t ms = 0;
    channel.GetPosition(&ms);
    EXPECT_EQ(ms, 200u);
    channel.SetPaused(false);
    const std::vector<float> out = Pull(1024);
    for (uint32_t k = 0; k < 1024; ++k) ASSERT_EQ(out[k * 2], 0.0f) << k;
    EXPECT_FALSE(channel.IsPlaying());
    system_.Update();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].type, ChannelEventType::kEnd);
    system_.ReleaseSound(bank);
  }
}

// Sixteen loud sounds starting on the same frame add up far past full scale:
// the master bus keeps every sample below full scale (the limiter's gain is
// down before the first loud frame comes out) and still reaches its ceiling,
// for sums that stay on one side, that swing, and that jump between the two.
TEST_F(MixerTest, SixteenLoudChannelsStartingTogetherStayBelowFullScale) {
  struct Case {
    const char* name;
    std::vector<int16_t> (*samples)(int i);
  };
  const Case cases[] = {
      {"constants", [](int) { return std::vector<int16_t>(48000, 30000); }},
      {"tones of sixteen pitches",
       [](int i) { return audiotools::MakeTone(audiotools::Wave::kSine, 110.0 * (i + 1), 48000, 1, 48000, 0.95, false); }},
      {"squares of sixteen pitches",
       [](int i) { return audiotools::MakeTone(audiotools::Wave::kSquare, 55.0 * (i + 1), 48000, 1, 48000, 0.95, false); }},
  };
  for (const Case& c : cases) {
    std::vector<audiotools::BankSound> sounds;
    for (int i = 0; i < 16; ++i) sounds.push_back(PcmSound("loud" + std::to_string(i), c.samples(i)));
    Sound* bank = Bank(sounds);
    for (int i = 0; i < 16; ++i) Play(bank->GetSubSound(i)).SetPaused(false);
    EXPECT_EQ(system_.PlayingChannels(), 16) << c.name;
    const std::vector<float> out = Pull(48000);
    float loudest = 0.0f;
    for (size_t i = 0; i < out.size(); ++i) {
      ASSERT_LT(std::fabs(out[i]), 0.999f) << c.name << " sample " << i;
      loudest = std::max(loudest, std::fabs(out[i]));
    }
    EXPECT_GT(loudest, MasterLimiter::kCeiling - 1e-4f) << c.name << ": the limited sum should reach the ceiling";
    system_.ReleaseSound(bank);
  }
}

// A burst past full scale is brought down to the limiter's ceiling; the quiet
// tone under it is held down only for a moment after, then comes through
// sample for sample.
TEST_F(MixerTest, QuietMaterialPassesUnchangedOnceALoudBurstIsOver) {
  const std::vector<int16_t> tone = audiotools::MakeTone(audiotools::Wave::kSine, 440.0, 96000, 1, 48000, 0.25, false);
  Sound* bank = Bank({PcmSound("tone", tone), ConstantSound("burst", 24576, 4800), ConstantSound("burst2", 24576, 4800)});
  for (int i = 0; i < 3; ++i) Play(bank->GetSubSound(i)).SetPaused(false);
  const std::vector<float> out = Pull(96000);
  float burstPeak = 0.0f;
  for (uint32_t k = 0; k < 4800; ++k) burstPeak = std::max(burstPeak, std::fabs(out[k * 2]));
  EXPECT_LE(burstPeak, MasterLimiter::kCeiling);
  EXPECT_GT(burstPeak, MasterLimiter::kCeiling - 1e-4f);
  EXPECT_LT(std::fabs(out[5000 * 2]), std::fabs(tone[5000] / 32768.0f)) << "the tone right after the burst is held down";
  for (uint32_t k = 60000; k < 96000; ++k) {
    ASSERT_EQ(out[k * 2], tone[k] / 32768.0f) << k;
    ASSERT_EQ(out[k * 2 + 1], tone[k] / 32768.0f) << k;
  }
}

// The limiter's gain belongs to the mix it limited: a mixer started again
// passes its first quiet sound as it is.
TEST_F(MixerTest, AMixerStartedAgainKeepsNoGainFromTheLimiter) {
  Sound* loud = Bank({ConstantSound("burst", 24576, 4800), ConstantSound("burst2", 24576, 4800)});
  for (int i = 0; i < 2; ++i) Play(loud->GetSubSound(i)).SetPaused(false);
  ASSERT_FLOAT_EQ(Pull(4800)[2 * 4799], MasterLimiter::kCeiling) << "the burst is limited";
  system_.Close();
  ASSERT_EQ(system_.Init(16, OutputMode::kManual), Result::kOk);
  Sound* quiet = Bank({ConstantSound("quiet", 8192, 480)});
  Play(quiet->GetSubSound(0)).SetPaused(false);
  const std::vector<float> out = Pull(480);
  EXPECT_EQ(out[0], 0.25f);
  EXPECT_EQ(out[1], 0.25f);
}

std::vector<int8_t> g_pcm;
void fillPcm(void* data, uint32_t bytes, void*) {
  g_pcm.resize(g_pcm.size() + 1);
  EXPECT_EQ(bytes, 2048u);
  auto* out = static_cast<int8_t*>(data);
  for (uint32_t i = 0; i < bytes; ++i) out[i] = static_cast<int8_t>(static_cast<int>(i % 256) - 128);
}

TEST_F(MixerTest, UserStreamPlaysSignedBytesInWholeRequests) {
  g_pcm.clear();
  system_.SetStreamBufferSize(8192);
  UserStreamInfo info;
  info.read = fillPcm;
  Sound* stream = nullptr;
  ASSERT_EQ(system_.CreateUserStream(info, kLoopNormal, &stream), Result::kOk);
  Channel channel;
  ASSERT_EQ(system_.PlaySound(stream, nullptr, true, &channel), Result::kOk);
  channel.SetVolume(0.5f);  // -128 is full scale, over the limiter's ceiling
  channel.SetPaused(false);
  const std::vector<float> out = Pull(5000);
  for (uint32_t k = 0; k < 5000; ++k) ASSERT_EQ(out[k * 2], (static_cast<int>(k % 256) - 128) / 256.0f) << k;
  EXPECT_TRUE(channel.IsPlaying());
  EXPECT_GE(g_pcm.size(), 3u);
}

}  // namespace
}  // namespace mixer

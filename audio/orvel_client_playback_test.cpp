// Commentary, named interface sounds, pauses, and classic sounds by room and
// quality, read back from the mixer in manual mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "audio/backend/bank_format.h"
#include "audio/orvel_client_test_support.h"
#include "tools/audio/bank_writer.h"
#include "tools/audio/effect_names.h"

namespace audiotest {
namespace {

// The channels playing beneath a group.
std::vector<mixer::Channel> channelsIn(OrvelClientImpl& client, const char* group) {
  std::vector<mixer::Channel> found;
  mixer::ChannelGroup* target = client.Group(group);
  for (int index = 0; index < OrvelClientImpl::kChannels; ++index) {
    mixer::Channel channel = client.Mixer().GetChannel(index);
    if (channel.IsNull()) continue;
    for (mixer::ChannelGroup* g = channel.GetChannelGroup(); g; g = g->Parent()) {
      if (g == target) {
        found.push_back(channel);
        break;
      }
    }
  }
  return found;
}

uint32_t positionOf(const mixer::Channel& channel) {
  uint32_t ms = 0;
  channel.GetPosition(&ms);
  return ms;
}

using Names = std::vector<std::string>;

TEST_F(ClientTest, CommentaryPlaysByNameAndEndsItsPredecessor) {
  EXPECT_EQ(client_->PlayCommentary("CMM_1001_commentary_1_2"), 500u);  // 24,000 frames
  EXPECT_TRUE(client_->IsCommentaryPlaying());
  EXPECT_EQ(Playing("Voice/Commentary"), Names{"CMM_1001_commentary_1_2"});
  Run(4800);
  EXPECT_EQ(client_->GetCommentaryPosition(), 100u);

  // An unknown name plays nothing and leaves the playing one alone.
  EXPECT_EQ(client_->PlayCommentary("CMM_1001_commentary_9_9"), 0u);
  EXPECT_EQ(client_->PlayCommentary(nullptr), 0u);
  EXPECT_TRUE(client_->IsCommentaryPlaying());
  EXPECT_EQ(client_->GetCommentaryPosition(), 100u);

  // A known one ends the playing one; the old one's end does not end the new.
  EXPECT_EQ(client_->PlayCommentary("cmm_1001_COMMENTARY_1_1"), 166u);
  Run(1024);
  EXPECT_TRUE(client_->IsCommentaryPlaying());
  EXPECT_EQ(Playing("Voice/Commentary"), Names{"CMM_1001_commentary_1_1"});
  Run(8000);
  EXPECT_FALSE(client_->IsCommentaryPlaying());
  EXPECT_EQ(client_->GetCommentaryPosition(), 0u);

  client_->PlayCommentary("CMM_1001_commentary_1_2");
  client_->StopCommentary();
  EXPECT_FALSE(client_->IsCommentaryPlaying());
  Run(1024);
  EXPECT_TRUE(Playing("Voice/Commentary").empty());
  EXPECT_FALSE(client_->IsCommentaryPlaying());
}

// The earlier commentary ends as soon as a known one is asked for, even when
// the new one then cannot play (its data is damaged).
TEST_F(ClientTest, ASecondCommentaryStopsTheFirstEvenWhenItCannotPlay) {
  client_.reset();
  std::vector<uint8_t> bank;
  std::string error;
  ASSERT_TRUE(audiotools::WriteBank({ConstantSound("CMM_1001_commentary_1_2", 200, 24000),
                                     ConstantSound("CMM_1002_commentary_2_1", 300, 4800)},
                                    &bank, &error))
      << error;
  bank[mixer::kBankHeaderSize + mixer::kBankEntrySize + 64] = 7;  // the second line's codec: unknown
  folder_.Write("audio/orvelclient_commentary.fsb", bank);
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  ASSERT_TRUE(client_->Start());

  EXPECT_EQ(client_->PlayCommentary("CMM_1001_commentary_1_2"), 500u);
  Run(1024);
  EXPECT_EQ(client_->PlayCommentary("CMM_1002_commentary_2_1"), 0u);
  EXPECT_TRUE(Playing("Voice/Commentary").empty());
  const std::vector<float> out = Run(1024);
  EXPECT_EQ(out[100 * 2], 0.0f);
  EXPECT_FALSE(client_->IsCommentaryPlaying());
}

TEST_F(ClientTest, ANewCommentaryKeepsThePausedFlag) {
  client_->PauseCommentary();
  EXPECT_TRUE(client_->IsCommentaryPaused());
  EXPECT_EQ(client_->PlayCommentary("CMM_1001_commentary_1_2"), 500u);
  EXPECT_TRUE(client_->IsCommentaryPaused());
  Run(4800);
  EXPECT_EQ(client_->GetCommentaryPosition(), 0u);  // the group holds it
  client_->ResumeCommentary();
  EXPECT_FALSE(client_->IsCommentaryPaused());
  Run(4800);
  EXPECT_EQ(client_->GetCommentaryPosition(), 100u);
}

TEST_F(ClientTest, CommentaryWithoutAFreeChannelDoesNotClaimToPlay) {
  OrvelClientImpl::EffectPlay play;
  for (int i = 0; i < OrvelClientImpl::kChannels; ++i) ASSERT_TRUE(client_->PlayEffectSubSound(263, 1, &play)) << i;
  // Every channel plays something more important: the line gets none.
  for (int i = 0; i < OrvelClientImpl::kChannels; ++i) client_->Mixer().GetChannel(i).SetPriority(mixer::kMostImportant);
  EXPECT_EQ(client_->PlayCommentary("CMM_1001_commentary_1_2"), 0u);
  EXPECT_FALSE(client_->IsCommentaryPlaying());
  // Of equal importance, the oldest effect gives its channel up.
  client_->Mixer().GetChannel(0).SetPriority(mixer::kDefaultPriority);
  EXPECT_EQ(client_->PlayCommentary("CMM_1001_commentary_1_2"), 500u);
  EXPECT_TRUE(client_->IsCommentaryPlaying());
  EXPECT_EQ(Playing("Voice/Commentary"), Names{"CMM_1001_commentary_1_2"});
}

// With every channel taken by music, a voice line and an interface sound still
// play: each takes the channel of the oldest music stream.
TEST_F(ClientTest, AVoiceLineAndAnInterfaceSoundPlayOverSixteenMusicStreams) {
  std::vector<OrvelClient::MusicStream*> streams;
  for (int i = 0; i < OrvelClientImpl::kChannels; ++i) {
    streams.push_back(client_->PlayMusicStream("HQ_MEDLEY_LOOP", false, true));
    ASSERT_NE(streams.back(), nullptr) << i;
  }
  Run(1024);
  EXPECT_EQ(Playing("Music").size(), 16u);

  client_->SetMusicVolume(0.0f);  // what is left to hear is the line and the click
  client_->StartSound(1, 0);      // "EN_HRO_1_hall_1_1", a constant 1,000
  EXPECT_TRUE(client_->IsSpeechPlaying());
  EXPECT_EQ(Playing("Voice/InGame"), Names{"EN_HRO_1_hall_1_1"});
  ASSERT_TRUE(client_->PlaySfx("UI_Back"));
  ASSERT_EQ(Playing("SFX/InMenu").size(), 1u);
  EXPECT_EQ(Playing("SFX/InMenu")[0], "UI_Back");
  EXPECT_FALSE(streams[0]->channel.IsPlaying());  // the two oldest streams gave way
  EXPECT_FALSE(streams[1]->channel.IsPlaying());
  EXPECT_EQ(Playing("Music").size(), 14u);

  const uint32_t uiBack = client_->EffectIndex("UI_Back");
  const std::vector<float> out = Run(1024);
  EXPECT_NEAR(out[100 * 2], (1000 + 100 + static_cast<int>(uiBack)) / 32768.0f, 1e-6f);
  EXPECT_NEAR(out[100 * 2 + 1], out[100 * 2], 1e-9f);
  EXPECT_TRUE(client_->IsSpeechPlaying());
}

TEST_F(ClientTest, InterfaceSoundsPlayByEffectOrGroupName) {
  struct Case {
    const char* name;
    float volume;
    bool plays;
    const char* prefix;  // of the sound that plays
  };
  const Case cases[] = {
      {"UI_Back", 0.5f, true, "UI_Back"},
      {"ui_back", 1.0f, true, "UI_Back"},                         // names are case-blind
      {"UI_Highlight_Door", 0.25f, true, "UI_Highlight_Door_"},   // a random member of the group
      {"UI_Highlight_Poster", 1.0f, true, "UI_Highlight_Poster_"},
      {"UI_Highlight_Poster_B", 1.0f, true, "UI_Highlight_Poster_B"},  // a member by its own name
      {"UI_NOT_IN_ANY_BANK", 1.0f, false, ""},
      {"", 1.0f, false, ""},
  };
  for (const Case& c : cases) {
    client_->StopSfxGroup();
    Run(1024);  // the stopped sounds' ends free their limits
    EXPECT_EQ(client_->PlaySfxVolume(c.name, c.volume), c.plays) << c.name;
    const std::vector<mixer::Channel> menu = channelsIn(*client_, "SFX/InMenu");
    ASSERT_EQ(menu.size(), c.plays ? 1u : 0u) << c.name;
    if (!c.plays) continue;
    EXPECT_EQ(menu[0].GetCurrentSound()->Name().rfind(c.prefix, 0), 0u) << c.name;
    EXPECT_FLOAT_EQ(menu[0].GetVolume(), c.volume) << c.name;
    EXPECT_FALSE(menu[0].GetPaused()) << c.name;
  }
}

TEST_F(ClientTest, AGroupSoundCannotOverlapItselfAndGameEffectsPlayOn) {
  ASSERT_TRUE(client_->StartSound(3, 0));  // a game effect
  ASSERT_TRUE(client_->PlaySfx("UI_Highlight_Door"));
  EXPECT_FALSE(client_->PlaySfx("UI_Highlight_Door"));  // before its 100 ms sync point
  EXPECT_EQ(Playing("SFX/InGame").size(), 1u);          // menu sounds stop nothing first
  Run(4800 + 1024);
  EXPECT_TRUE(client_->PlaySfx("UI_Highlight_Door"));
  EXPECT_EQ(Playing("SFX/InMenu").size(), 2u);
}

TEST_F(ClientTest, PausesTouchOnlyTheirGroups) {
  using Op = void (OrvelClientImpl::*)();
  struct Case {
    const char* what;
    Op pause;
    Op resume;
    std::set<std::string> paused;
  };
  const Case cases[] = {
      {"voice", &OrvelClientImpl::PauseVoice, &OrvelClientImpl::ResumeVoice, {"Voice/InGame", "Voice/Commentary"}},
      {"sfx", &OrvelClientImpl::PauseSfx, &OrvelClientImpl::ResumeSfx, {"SFX/InGame"}},
      {"music", &OrvelClientImpl::PauseMusic, &OrvelClientImpl::ResumeMusic, {"Music/Classic", "Music/HQ"}},
      {"commentary", &OrvelClientImpl::PauseCommentary, &OrvelClientImpl::ResumeCommentary, {"Voice/Commentary"}},
  };
  const char* groups[] = {"Music", "Voice", "SFX", "Music/Classic", "Music/HQ", "Voice/InGame",
                          "Voice/Commentary", "SFX/InGame", "SFX/InMenu"};
  for (const Case& c : cases) {
    (client_.get()->*c.pause)();
    for (const char* group : groups) EXPECT_EQ(client_->Group(group)->GetPaused(), c.paused.count(group) == 1) << c.what << " " << group;
    EXPECT_EQ(client_->IsMusicPaused(), std::string(c.what) == "music");
    (client_.get()->*c.resume)();
    for (const char* group : groups) EXPECT_FALSE(client_->Group(group)->GetPaused()) << c.what << " " << group;
    EXPECT_FALSE(client_->IsMusicPaused());
  }

  // With effects paused a menu sound still plays on; the game effect holds its place.
  ASSERT_TRUE(client_->StartSound(3, 0));
  ASSERT_TRUE(client_->PlaySfx("UI_Back"));
  client_->PauseSfx();
  Run(4800);
  EXPECT_EQ(positionOf(channelsIn(*client_, "SFX/InGame")[0]), 0u);
  EXPECT_NEAR(static_cast<int>(positionOf(channelsIn(*client_, "SFX/InMenu")[0])), 100, 2);
}

TEST_F(ClientTest, ClassicSoundsByKindQualityLanguageAndRoom) {
  struct Case {
    int number;  // 1 voice line, 3 classic effect, 4 language-specific effect, 5 "sfx_57", 6 "sfx_90"
    int quality;
    int german;
    int room;
    Names voice;
    Names effect;
    bool started;
  };
  const Case cases[] = {
      {5, 1, 0, 29, {}, {"Drop_Coffee"}, true},
      {5, 1, 1, 42, {}, {"Drop_MagnifyingGlass"}, true},
      {5, 1, 0, 51, {}, {"sfx_57"}, true},
      {5, 0, 0, 29, {}, {"classic_sfx_57"}, true},  // the classic recording has no stand-in
      {6, 1, 0, 51, {}, {"Kennels_ForceField"}, true},
      {6, 1, 0, 29, {}, {"sfx_90"}, true},
      {1, 1, 1, 29, {"DE_HRO_1_hall_1_1"}, {}, false},
      {4, 0, 0, 42, {"EN_sfx_94"}, {}, false},
  };
  for (const Case& c : cases) {
    client_->StopSpeech();
    client_->StopSfxGroup();
    g_room = c.room;
    client_->effectsQuality = c.quality;
    client_->germanVoice = c.german;
    EXPECT_EQ(client_->StartSound(c.number, 0), c.started) << c.number << " room " << c.room;
    EXPECT_EQ(Playing("Voice/InGame"), c.voice) << c.number << " room " << c.room;
    EXPECT_EQ(Playing("SFX/InGame"), c.effect) << c.number << " room " << c.room;
    for (const mixer::Channel& channel : channelsIn(*client_, "SFX/InGame")) EXPECT_FALSE(channel.GetPaused());
  }
}

// Counts rising zero crossings of the left channel: the tone's frequency.
double measuredHertz(const std::vector<float>& stereo, uint32_t firstFrame, uint32_t frames) {
  int rising = 0;
  for (uint32_t i = firstFrame + 1; i < firstFrame + frames; ++i) {
    if (stereo[(i - 1) * 2] < 0.0f && stereo[i * 2] >= 0.0f) ++rising;
  }
  return rising * 48000.0 / frames;
}

TEST_F(ClientTest, TheStandInIsHeardInTheMix) {
  // Every effect a tone of its own: 100 Hz + 10 Hz per index.
  client_.reset();
  std::vector<audiotools::BankSound> effects;
  const std::vector<std::string> names = audiotools::StandardEffectNames();
  for (size_t i = 0; i < names.size(); ++i) effects.push_back(ToneSound(names[i], 100.0 + 10.0 * i, 3600, 1, 8000));
  folder_.WriteBank("audio/orvelclient_sfx.fsb", effects);
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  ASSERT_TRUE(client_->Start());

  struct Case {
    int room;
    double hertz;
  };
  const Case cases[] = {{29, 100.0 + 10.0 * 114}, {42, 100.0 + 10.0 * 115}, {30, 100.0 + 10.0 * 190}};
  for (const Case& c : cases) {
    g_room = c.room;
    ASSERT_TRUE(client_->StartSound(5, 0));
    const std::vector<float> out = Run(19200);
    EXPECT_NEAR(measuredHertz(out, 2400, 14400), c.hertz, c.hertz * 0.02) << "room " << c.room;
  }
}

}  // namespace
}  // namespace audiotest

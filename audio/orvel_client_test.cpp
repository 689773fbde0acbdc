// Start-up, classic sounds, effect limits, room substitutions and the audio mapping.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "audio/audio_mapping.h"
#include "audio/audio_mapping_format.h"
#include "audio/classic_audio_services.h"
#include "audio/format_text.h"
#include "audio/orvel_client_test_support.h"
#include "platform/file.h"
#include "runtime/byte_order.h"
#include "runtime/hash_name.h"

namespace audiotest {

std::vector<std::string> ClientTest::Playing(const char* group) {
  std::vector<std::string> names;
  mixer::ChannelGroup* target = client_->Group(group);
  mixer::System& system = client_->Mixer();
  for (int index = 0; index < OrvelClientImpl::kChannels; ++index) {
    mixer::Channel channel = system.GetChannel(index);
    if (channel.IsNull()) continue;
    for (mixer::ChannelGroup* g = channel.GetChannelGroup(); g; g = g->Parent()) {
      if (g == target) {
        names.push_back(channel.GetCurrentSound()->Name());
        break;
      }
    }
  }
  return names;
}

namespace {

TEST_F(ClientTest, StartBuildsTheGroupTreeAndNameMaps) {
  EXPECT_EQ(client_->Group("Music/Classic")->Parent(), client_->Group("Music"));
  EXPECT_EQ(client_->Group("Voice/Commentary")->Parent(), client_->Group("Voice"));
  EXPECT_EQ(client_->Group("SFX/InMenu")->Parent(), client_->Group("SFX"));
  EXPECT_EQ(client_->Group("Music")->Parent(), client_->Mixer().GetMasterChannelGroup());
  // Maps take the bank's own names in bank order, ignoring letter case.
  EXPECT_EQ(client_->EffectIndex("sfx_57"), 190u);
  EXPECT_EQ(client_->EffectIndex("UI_HIGHLIGHT_DEFAULT"), 240u);
  EXPECT_EQ(client_->MusicIndex("HQ_MENU_TV_AMBIENCE"), client_->MusicIndex("HQ_MENU_TV_Ambience"));
  EXPECT_EQ(client_->VoiceIndex("DE_HRO_1_hall_1_1"), 1u);
  EXPECT_EQ(client_->Mapping().Count(), 6u);
}

TEST_F(ClientTest, InterfaceSoundWithALimitPlaysOnceUntilItsSyncPoint) {
  OrvelClientImpl::EffectPlay play;
  ASSERT_TRUE(client_->PlayEffectSubSound(240, 1, &play));  // "UI_Highlight_Default", 20 ms
  play.channel.SetPaused(false);
  EXPECT_FALSE(client_->PlayEffectSubSound(240, 1, &play));
  Run(959);
  EXPECT_FALSE(client_->PlayEffectSubSound(240, 1, &play));  // 20 ms is frame 960 of the output
  Run(2);
  EXPECT_TRUE(client_->PlayEffectSubSound(240, 1, &play));

  // Without a limit any number of instances overlap.
  EXPECT_EQ(client_->LimitCount(263), -1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(client_->PlayEffectSubSound(263, 1, &play));
  EXPECT_EQ(Playing("SFX/InMenu").size(), 5u);
}

TEST_F(ClientTest, StoppedInterfaceSoundFreesItsLimit) {
  OrvelClientImpl::EffectPlay play;
  ASSERT_TRUE(client_->PlayEffectSubSound(239, 1, &play));  // 400 ms delay
  play.channel.SetPaused(false);
  Run(100);
  client_->StopSfxGroup();  // stops "InMenu" too, before the sync point
  Run(10);
  EXPECT_EQ(client_->LimitCount(239), 0);
  EXPECT_TRUE(client_->PlayEffectSubSound(239, 1, &play));
}

TEST_F(ClientTest, SoundGroupPlaysOneRandomMemberAtATime) {
  OrvelClientImpl::EffectPlay play;
  ASSERT_TRUE(client_->PlayGroupVariant(1, 1, &play));  // "UI_Highlight_Door"
  play.channel.SetPaused(false);
  EXPECT_EQ(play.sound->Name().rfind("UI_Highlight_Door_", 0), 0u);
  EXPECT_FALSE(client_->PlayGroupVariant(1, 1, &play));
  EXPECT_TRUE(client_->PlayGroupVariant(0, 1, &play));  // the poster group has its own limit
  EXPECT_FALSE(client_->PlayGroupVariant(2, 1, &play));
  EXPECT_FALSE(client_->PlayEffectSubSound(3, 2, &play));  // no such target
}

TEST_F(ClientTest, GameEffectStopsTheLastButNotMenuSounds) {
  OrvelClientImpl::EffectPlay play;
  ASSERT_TRUE(client_->PlayEffectSubSound(263, 1, &play));
  play.channel.SetPaused(false);
  ASSERT_TRUE(client_->PlayEffectSubSound(10, 0, &play));
  play.channel.SetPaused(false);
  ASSERT_TRUE(client_->PlayEffectSubSound(11, 0, &play));
  play.channel.SetPaused(false);
  EXPECT_EQ(Playing("SFX/InGame"), std::vector<std::string>{play.sound->Name()});
  EXPECT_EQ(Playing("SFX/InMenu").size(), 1u);
}

TEST_F(ClientTest, RoomSubstitutionsReplaceThreeEffects) {
  struct Case {
    int room;
    int index;
    const char* plays;
  };
  const Case cases[] = {
      {29, 190, "Drop_Coffee"}, {42, 190, "Drop_MagnifyingGlass"}, {51, 227, "Kennels_ForceField"},
      {30, 190, "sfx_57"},      {29, 227, "sfx_90"},               {51, 190, "sfx_57"},
  };
  for (const Case& c : cases) {
    g_room = c.room;
    OrvelClientImpl::EffectPlay play;
    ASSERT_TRUE(client_->PlayEffectSubSound(c.index, 0, &play));
    EXPECT_EQ(play.sound->Name(), c.plays) << "room " << c.room;
  }
}

TEST_F(ClientTest, StartSoundPlaysVoiceAndEffectByTheMapping) {
  struct Case {
    int number;
    int german;
    int quality;
    std::vector<std::string> voice;
    std::vector<std::string> effect;
    bool effectStarted;
  };
  const Case cases[] = {
      {1, 0, 1, {"EN_HRO_1_hall_1_1"}, {}, false},
      {1, 1, 1, {"DE_HRO_1_hall_1_1"}, {}, false},
      {3, 0, 0, {}, {"classic_sfx_12"}, true},
      {3, 0, 1, {}, {"sfx_12"}, true},
      {3, 1, 1, {}, {"sfx_12"}, true},          // a classic effect has no German line
      {4, 1, 1, {"DE_sfx_94"}, {}, false},      // language-specific effects play as voice lines
      {99, 0, 1, {}, {}, false},                // no mapping entry
  };
  for (const Case& c : cases) {
    client_->StopSpeech();
    client_->StopSfxGroup();
    client_->germanVoice = c.german;
    client_->effectsQuality = c.quality;
    EXPECT_EQ(client_->StartSound(c.number, 0), c.effectStarted) << c.number;
    EXPECT_EQ(Playing("Voice/InGame"), c.voice) << c.number;
    EXPECT_EQ(Playing("SFX/InGame"), c.effect) << c.number;
    EXPECT_EQ(client_->IsSpeechPlaying(), !c.voice.empty()) << c.number;
  }
}

TEST_F(ClientTest, NewVoiceLineCutsTheOldAndKeepsTheSpeechFlag) {
  client_->StartSound(1, 0);
  client_->StartSound(2, 0);  // the first line's end comes in the next tick
  Run(10);
  EXPECT_TRUE(client_->IsSpeechPlaying());
  EXPECT_EQ(Playing("Voice/InGame"), std::vector<std::string>{"EN_HRO_1_hall_1_2"});
  Run(4800);  // the line is 100 ms long
  EXPECT_FALSE(client_->IsSpeechPlaying());
  // An effect entry leaves a voice line alone.
  client_->StartSound(1, 0);
  client_->StartSound(3, 0);
  EXPECT_EQ(Playing("Voice/InGame").size(), 1u);
}

TEST_F(ClientTest, VolumesAndQualityMoveTheirGroups) {
  client_->SetMusicVolume(50);
  client_->SetSfxVolume(25);
  client_->SetVoiceVolume(80);
  client_->SetSpeechVolume(10);
  EXPECT_FLOAT_EQ(client_->Group("Music")->GetVolume(), 0.5f);
  EXPECT_FLOAT_EQ(client_->Group("SFX")->GetVolume(), 0.25f);
  EXPECT_FLOAT_EQ(client_->Group("Voice")->GetVolume(), 0.8f);
  EXPECT_FLOAT_EQ(client_->Group("Voice/InGame")->GetVolume(), 0.1f);

  client_->musicQuality = 1;
  client_->SetMusicQuality(1);
  Run(12000);  // half of the 0.5 s cross-fade
  EXPECT_NEAR(client_->Group("Music/Classic")->GetAudibility(), 0.5f, 0.03f);
  client_->musicQuality = 0;
  client_->SetMusicQuality(0);  // from where each group is now
  EXPECT_NEAR(client_->Group("Music/Classic")->GetAudibility(), 0.5f, 0.03f);
  Run(24000);
  EXPECT_FLOAT_EQ(client_->Group("Music/Classic")->GetAudibility(), 1.0f);
  EXPECT_FLOAT_EQ(client_->Group("Music/HQ")->GetAudibility(), 0.0f);
  EXPECT_EQ(client_->musicModeCopy, 0);
}

TEST_F(ClientTest, MissingBanksLeaveEverythingCallable) {
  client_.reset();
  std::filesystem::remove_all(folder_.Path() + "/audio");
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  EXPECT_TRUE(client_->Start());
  EXPECT_FALSE(client_->StartSound(1, 0));
  EXPECT_TRUE(client_->StartMusicCue(7, 29));
  client_->JumpMusicCue(7, 29, 0, 100.0f);
  EXPECT_EQ(client_->PlayMusicStream("HQ_MEDLEY_LOOP", false, true), nullptr);
  EXPECT_TRUE(client_->StartPcmStream(nullptr));
  client_->StopPcmStream();
  Run(2048);
}

// A bank that is not there leaves its own sounds silent and the rest playing,
// and the player is told on stderr which file it is (whatever the debug
// switch), once, when the client starts.
TEST_F(ClientTest, AMissingBankIsNamedOnStderrAndTheOtherBanksPlay) {
  client_.reset();
  ASSERT_TRUE(std::filesystem::remove(folder_.Path() + "/audio/orvelclient_sfx.fsb"));
  ASSERT_TRUE(std::filesystem::remove(folder_.Path() + "/audio/orvelclient_music.fsb"));
  testing::internal::CaptureStderr();
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  EXPECT_TRUE(client_->Start());
  client_->StartMusicCue(7, 29);  // its parts each want a stream of the music bank
  client_->StartMusicCue(8, 13);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(errors,
            "zembrolia: audio/orvelclient_sfx.fsb: the file is missing; its sounds will not play\n"
            "zembrolia: audio/orvelclient_music.fsb: the file is missing; its sounds will not play\n");
  EXPECT_FALSE(client_->StartSound(3, 0));  // an effect
  EXPECT_FALSE(client_->StartSound(1, 0));  // a voice line: starts, but says false as voice lines do
  EXPECT_EQ(Playing("Voice/InGame"), std::vector<std::string>{"EN_HRO_1_hall_1_1"});
}

// A bank the system would not open for want of file descriptors is whole:
// it is named with that cause, not called missing or unreadable.
TEST_F(ClientTest, ABankNotOpenedForWantOfDescriptorsIsNamedWithThatCause) {
  client_.reset();
  platform::ForgetDescriptorRefusalsForTesting();
  testing::internal::CaptureStderr();
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  platform::SetFileOpenFaultForTesting(EMFILE);
  client_->Start();
  platform::SetFileOpenFaultForTesting(0);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("zembrolia: audio/orvelclient_sfx.fsb: the file could not be opened: too many files are open; "
                        "its sounds will not play\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("missing"), std::string::npos) << errors;
  platform::ForgetDescriptorRefusalsForTesting();
}

// A bank cut short keeps its table whole, so it opens; the sounds whose data
// is gone do not play, and the player is told which file it is (the effects
// all went silent without a word).
TEST_F(ClientTest, ABankCutShortIsNamedOnStderr) {
  client_.reset();
  for (const char* bank : {"/audio/orvelclient_sfx.fsb", "/audio/orvelclient_music.fsb"}) {
    const std::string path = folder_.Path() + bank;
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
  }
  testing::internal::CaptureStderr();
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  EXPECT_TRUE(client_->Start());
  const std::string errors = testing::internal::GetCapturedStderr();
  for (const char* bank : {"audio/orvelclient_sfx.fsb", "audio/orvelclient_music.fsb"}) {
    const std::string line = std::string("zembrolia: ") + bank + ": the file is damaged; ";
    const size_t at = errors.find(line);
    ASSERT_NE(at, std::string::npos) << errors;
    EXPECT_NE(errors.find(" sounds will not play\n", at), std::string::npos) << errors;
  }
  EXPECT_EQ(errors.find("orvelclient_voice"), std::string::npos) << "a whole bank is not told: " << errors;
}

// One sound lost is told as well: a bank one byte short loses its last sound.
TEST_F(ClientTest, ABankThatLosesOneSoundIsNamedWithTheCount) {
  client_.reset();
  for (const char* bank : {"/audio/orvelclient_sfx.fsb", "/audio/orvelclient_music.fsb"}) {
    const std::string path = folder_.Path() + bank;
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
  }
  testing::internal::CaptureStderr();
  client_ = std::make_unique<OrvelClientImpl>(mixer::OutputMode::kManual);
  EXPECT_TRUE(client_->Start());
  const std::string errors = testing::internal::GetCapturedStderr();
  for (const char* bank : {"audio/orvelclient_sfx.fsb", "audio/orvelclient_music.fsb"}) {
    EXPECT_NE(errors.find(std::string("zembrolia: ") + bank + ": the file is damaged; 1 of its "), std::string::npos)
        << errors;
  }
}

TEST(AudioMapping, RecordsEmptySlotsAndReplacements) {
  auto record = [](uint32_t number, const char* name, uint32_t flag) {
    std::vector<uint8_t> r(audiomap::kRecordSize, 0);
    qon::StoreLE32(r.data(), number);
    std::memcpy(r.data() + 4, name, std::strlen(name));
    qon::StoreLE32(r.data() + 68, flag);
    return r;
  };
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < 73; ++i) {
    const std::vector<uint8_t> r = record(i, i == 72 ? "HRO_9_x_9_9" : "sfx_1", i % 2);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  bytes.resize(bytes.size() + 10, 0x41);  // a trailing partial record
  AudioMappingMap map;
  EXPECT_EQ(ParseAudioMapping(bytes, &map), 73u);
  EXPECT_EQ(map.Count(), 73u);

  // The later of two records with one number wins; empty slots and names
  // without a terminator are skipped.
  std::vector<uint8_t> more = record(5, "sfx_57", 1);
  std::vector<uint8_t> empty = record(200, "", 0);
  std::fill(empty.begin() + 10, empty.begin() + 22, 0xFF);
  std::vector<uint8_t> unterminated = record(201, "", 0);
  std::fill(unterminated.begin() + 4, unterminated.begin() + 68, 'a');
  more.insert(more.end(), empty.begin(), empty.end());
  more.insert(more.end(), unterminated.begin(), unterminated.end());
  EXPECT_EQ(ParseAudioMapping(more, &map), 1u);
  const AudioMappingEntry* entry = map.FindValue(5u);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->primaryHash, qon::HashName("classic_sfx_57"));
  EXPECT_EQ(entry->nameHash, qon::HashName("sfx_57"));
  EXPECT_EQ(entry->germanHash, 0u);
  EXPECT_EQ(map.FindValue(200u), nullptr);
  EXPECT_EQ(map.FindValue(201u), nullptr);
  const AudioMappingEntry* voice = map.FindValue(72u);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->primaryHash, qon::HashName("EN_HRO_9_x_9_9"));
  EXPECT_EQ(voice->germanHash, qon::HashName("DE_HRO_9_x_9_9"));
}

TEST(FormatText, AlwaysTerminates) {
  char buffer[8];
  EXPECT_EQ(FormatText(buffer, sizeof(buffer), "%s_%02i", "ab", 3), 5);
  EXPECT_STREQ(buffer, "ab_03");
  EXPECT_EQ(FormatText(buffer, sizeof(buffer), "%s", "too long for it"), -1);
  EXPECT_STREQ(buffer, "too lon");
  EXPECT_EQ(FormatText(buffer, 0, "%s", "x"), -1);
}

}  // namespace
}  // namespace audiotest

namespace audiotest {
namespace {

TEST(AudioClientInstance, HooksBeforeStartCreateAClientThatPlaysNothing) {
  EXPECT_EQ(DestroyAudioClient(), 0);  // none yet: nothing to do
  ClassicAudioServicesOverClient services;
  const int player = 0;
  {
    qon::ScopedLock lock(services.AudioLock());
    IClassicAudioClient* classic = services.GetAudioClient();
    EXPECT_FALSE(classic->IsSpeechPlaying());
    classic->StartSound(1, 0);
    classic->StartMusicCue(&player, 29);
    classic->JumpMusicCue(&player, 29, 0, 10.0f);
    classic->SetMusicCueTranspose(&player, 29, 2.0f);
    classic->StopAllMusicCues();
  }
  OrvelClient* client = GetAudioClient();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(GetAudioClient(), client);  // one instance
  EXPECT_EQ(&services.AudioLock(), &OrvelAudioLock());
  client->Update();
  EXPECT_EQ(DestroyAudioClient(), 0);
  EXPECT_NE(GetAudioClient(), nullptr);  // a later request makes a fresh one
  DestroyAudioClient();
}

}  // namespace
}  // namespace audiotest

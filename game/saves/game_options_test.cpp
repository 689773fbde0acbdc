/*
 * Checks GameOptions through its getters and through what it passes on. A recording audio client
 * notes the volume calls, a silent one shows the voice flag, and the shared command ring gives
 * back the subtitle commands. Tables of inputs and expected results cover the volume threshold,
 * the languages and the recording modes.
 */
#include "game/saves/game_options.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "classic/host/classic_command_ring.h"
#include "game/services/shell_audio.h"

namespace {

// Records what reaches the client, on top of the stored values.
class RecordingAudio : public SilentShellAudio {
 public:
  // The overrides note only the direct volume calls. The Store functions stay those of the base
  // class, so the comparison with the stored volume still works in these tests.
  void SetMusicVolume(float percent) override { music.push_back(percent); }
  void SetSfxVolume(float percent) override { sfx.push_back(percent); }
  void SetVoiceVolume(float percent) override { voice.push_back(percent); }
  std::vector<float> music, sfx, voice;
};

TEST(GameOptions, StartsWithTheDefaultsOfAFreshRun) {
  GameOptions options(nullptr);
  EXPECT_EQ(options.GetMusicVolume(), 100.0f);
  EXPECT_EQ(options.GetEffectsVolume(), 100.0f);
  EXPECT_EQ(options.GetVoiceVolume(), 100.0f);
  EXPECT_EQ(options.GetVoiceLanguage(), 0);
  EXPECT_EQ(options.GetMusicMode(), 0);
  EXPECT_EQ(options.GetSfxMode(), 0);
  EXPECT_EQ(options.GetSubtitles(), 0);
  EXPECT_EQ(options.GetCommentary(), 1);
  EXPECT_EQ(options.GetRemasteredArt(), 1);
  EXPECT_EQ(options.GetHighlightFlag(), 1);
  EXPECT_EQ(options.GetInterfaceFlagA(), 0);
  EXPECT_EQ(options.GetInterfaceFlagB(), 1);
}

TEST(GameOptions, VolumesOfFiveOrLessAndNotANumberAreStoredAsSilence) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 5 and 5.5 lie on either side of the threshold, and the NaN case fails if the comparison in
  // Audible is turned round.
  const struct {
    float given, stored;
  } cases[] = {{5.0f, 0.0f}, {5.5f, 5.5f}, {-20.0f, 0.0f}, {nan, 0.0f}, {100.0f, 100.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) {
    // A new client for each case keeps the recorded lists to a single call and starts the change
    // check from the same stored value.
    RecordingAudio audio;
    GameOptions options(&audio);
    options.SetMusicVolume(c.given);
    options.SetEffectsVolume(c.given);
    options.SetVoiceVolume(c.given);
    EXPECT_EQ(options.GetMusicVolume(), c.stored) << c.given;
    EXPECT_EQ(options.GetEffectsVolume(), c.stored) << c.given;
    EXPECT_EQ(options.GetVoiceVolume(), c.stored) << c.given;
    EXPECT_EQ(audio.GetStoredMusicVolume(), c.stored) << c.given;  // the client had 1.0: every case changes it
    EXPECT_EQ(audio.music, std::vector<float>{c.stored}) << c.given;
    EXPECT_EQ(audio.sfx, std::vector<float>{c.stored}) << c.given;
    EXPECT_EQ(audio.voice, std::vector<float>{c.stored}) << c.given;
  }
}

TEST(GameOptions, MusicAndEffectsReachTheClientOnlyOnChangeTheVoiceEveryTime) {
  RecordingAudio audio;
  GameOptions options(&audio);
  // In the second round music finds 40 already stored and effects find 0, so neither is sent
  // again; the voice has no such check and is recorded twice.
  for (int i = 0; i < 2; ++i) {
    options.SetMusicVolume(40.0f);
    options.SetEffectsVolume(3.0f);  // 0
    options.SetVoiceVolume(60.0f);
  }
  EXPECT_EQ(audio.music, std::vector<float>{40.0f});
  EXPECT_EQ(audio.sfx, std::vector<float>{0.0f});
  EXPECT_EQ(audio.voice, (std::vector<float>{60.0f, 60.0f}));
  EXPECT_EQ(audio.GetStoredVoiceVolume(), 60.0f);
}

TEST(GameOptions, OnlyEnglishAndGermanMoveTheGermanVoiceFlag) {
  SilentShellAudio audio;
  GameOptions options(&audio);
  // The order of the steps matters, because one client lives through them all: 1 and 2 after
  // German must keep the flag set, and 4 after English must keep it clear.
  const struct {
    int32_t language;
    bool german;
  } steps[] = {{3, true}, {1, true}, {2, true}, {0, false}, {4, false}, {3, true}};
  for (const auto& step : steps) {
    options.SetVoiceLanguage(step.language);
    EXPECT_EQ(options.GetVoiceLanguage(), step.language);
    EXPECT_EQ(audio.IsGermanVoice(), step.german) << step.language;
  }
}

TEST(GameOptions, SubtitlesStoreTheByteAndTellTheEngineOnOrOff) {
  // SetSubtitles posts through a static function to one shared ring, so the ring is created before
  // the first call.
  vrask::ClassicCommandRing::Create();
  GameOptions options(nullptr);
  // A 2 shows that any non-zero byte is posted as 1.
  options.SetSubtitles(2);
  options.SetSubtitles(0);
  EXPECT_EQ(options.GetSubtitles(), 0);
  vrask::ClassicCommand command;
  // Commands come out in the order they were posted: first the 1, then the 0.
  ASSERT_TRUE(vrask::ClassicCommandRing::Instance()->Pop(&command));
  EXPECT_EQ(command.code, 8);
  EXPECT_EQ(command.value, 1);
  EXPECT_EQ(command.callback, nullptr);
  ASSERT_TRUE(vrask::ClassicCommandRing::Instance()->Pop(&command));
  EXPECT_EQ(command.value, 0);
  vrask::ClassicCommandRing::Destroy();
}

TEST(GameOptions, ModesSelectRecordingsByLook) {
  // Mode 0 gives a different result for each look, while modes 1 and 2 give the same result for
  // both.
  const struct {
    int32_t mode;
    int32_t classicLook, remasteredLook;
  } table[] = {{0, 0, 1}, {1, 0, 0}, {2, 1, 1}};
  for (const auto& row : table) {
    EXPECT_EQ(GameOptions::QualityFor(row.mode, true), row.classicLook) << row.mode;
    EXPECT_EQ(GameOptions::QualityFor(row.mode, false), row.remasteredLook) << row.mode;
  }
}

}  // namespace

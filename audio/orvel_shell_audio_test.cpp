/*
 * Drives the shell wrapper against a real client and checks both ends: values stored through the
 * shell must appear in the client's fields, and group, pause and stream calls must show in the
 * client's mixer groups and pool. The client is process-wide, so the test destroys it at the end.
 */
#include "audio/orvel_shell_audio.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/audio_test_banks.h"
#include "audio/orvel_client_impl.h"

namespace audiotest {
namespace {

TEST(OrvelShellAudio, TheShellSeamIsTheOneClient) {
  // Set before Start() so that SDL opens its dummy driver and the test needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  DataFolder folder;
  WriteClientBanks(folder);
  OrvelShellAudio shell;
  EXPECT_TRUE(shell.Start());
  auto* client = dynamic_cast<OrvelClientImpl*>(GetAudioClient());
  ASSERT_NE(client, nullptr);

  shell.StoreMusicVolume(40);
  shell.StoreSfxVolume(30);
  shell.StoreVoiceVolume(20);
  EXPECT_EQ(client->musicVolume, 40.0f);
  EXPECT_EQ(shell.GetStoredMusicVolume(), 40.0f);
  EXPECT_EQ(shell.GetStoredSfxVolume(), 30.0f);
  EXPECT_EQ(client->voiceVolume, 20.0f);
  shell.SetMusicVolume(40);
  EXPECT_FLOAT_EQ(client->Group("Music")->GetVolume(), 0.4f);
  shell.SetGermanVoice(true);
  EXPECT_EQ(client->germanVoice, 1);
  EXPECT_TRUE(shell.IsGermanVoice());
  shell.StoreMusicQuality(0);
  shell.StoreSfxQuality(0);
  EXPECT_EQ(client->musicQuality, 0);
  EXPECT_EQ(client->effectsQuality, 0);

  shell.PauseMusic();
  shell.PauseSfx();
  EXPECT_TRUE(client->Group("Music/HQ")->GetPaused());
  EXPECT_TRUE(client->Group("SFX/InGame")->GetPaused());
  EXPECT_FALSE(client->Group("SFX/InMenu")->GetPaused());
  shell.ResumeMusic();
  shell.ResumeSfx();
  EXPECT_FALSE(client->IsMusicPaused());

  ShellMusicStream* stream = shell.PlayMusicStream("HQ_MEDLEY_LOOP", true, true);
  ASSERT_NE(stream, nullptr);
  // The handle must be the very address of pool entry 0, which the next check relies on when it
  // reads the volume there.
  EXPECT_EQ(reinterpret_cast<const void*>(stream), static_cast<const void*>(&client->PoolEntry(0)));
  shell.SetMusicStreamVolume(stream, 0.5f);
  EXPECT_FLOAT_EQ(client->PoolEntry(0).channel.GetVolume(), 0.5f);
  EXPECT_EQ(shell.PlayMusicStream("HQ_NOT_IN_THE_BANK", false, false), nullptr);
  DestroyAudioClient();
}

}  // namespace
}  // namespace audiotest

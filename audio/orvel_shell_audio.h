#pragma once
// OrvelShellAudio: the game shell's audio seam (game/services/shell_audio.h) over the
// one audio client. Every call forwards to GetAudioClient(); the stored
// values are the client's own fields, so the shell and the rest of the
// program see the same volumes and qualities. Holds nothing itself, so it
// may be made before the client exists.

#include "game/services/shell_audio.h"

class OrvelShellAudio : public ShellAudio {
 public:
  bool Start() override;
  void Update() override;

  float GetStoredMusicVolume() override;
  void StoreMusicVolume(float percent) override;
  float GetStoredSfxVolume() override;
  void StoreSfxVolume(float percent) override;
  void StoreVoiceVolume(float percent) override;
  void SetMusicVolume(float percent) override;
  void SetSfxVolume(float percent) override;
  void SetVoiceVolume(float percent) override;
  void SetGermanVoice(bool german) override;
  bool IsGermanVoice() override;

  void StoreMusicQuality(int32_t quality) override;
  void SetMusicQuality(int32_t quality) override;
  void StoreSfxQuality(int32_t quality) override;

  void PauseVoice() override;
  void PauseSfx() override;
  void PauseMusic() override;
  void ResumeVoice() override;
  void ResumeSfx() override;
  void ResumeMusic() override;
  bool IsSpeechPlaying() override;
  void StopSpeechIfPlaying() override;

  void PlaySfx(const char* name) override;
  void PlaySfxVolume(const char* name, float volume) override;

  ShellMusicStream* PlayMusicStream(const char* name, bool startPaused, bool loop) override;
  void SetMusicStreamVolume(ShellMusicStream* stream, float volume) override;
  void SetMusicStreamPaused(ShellMusicStream* stream, bool paused) override;
  void FadeMusicStream(ShellMusicStream* stream, float target, float seconds, bool stopAtEnd) override;
  void FadeOutMusicStream(ShellMusicStream* stream) override;

  uint32_t PlayCommentary(const char* name) override;
  bool IsCommentaryPlaying() override;
  uint32_t GetCommentaryPosition() override;
  void StopCommentary() override;
  void PauseCommentary() override;
  void ResumeCommentary() override;
  bool IsCommentaryPaused() override;
  float GetStoredSpeechVolume() override;
  void StoreSpeechVolume(float percent) override;
  void SetSpeechVolume(float percent) override;
  void StopSfxGroup() override;
};

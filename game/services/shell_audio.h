#pragma once
// ShellAudio: what the game shell asks of the audio client. The client keeps
// the volumes the shell last stored (percents) beside its groups; the shell
// compares against them to avoid calls that change nothing. The program points
// this at the real client; SilentShellAudio stands in where there is none
// (tests, machines without sound, start-up before the client exists).
// Main thread only.

#include <cstdint>

// An opaque named music stream; null is "none".
struct ShellMusicStream;

class ShellAudio {
 public:
  virtual ~ShellAudio() = default;

  virtual bool Start() = 0;   // start-up: init and the audio mapping; answers true
  // The Game's shutdown takes the client down while the file system and the
  // heaps its streams read through are still there.
  virtual void Destroy() {}
  virtual void Update() = 0;  // once per game tick

  // Stored values (percents 0-100), written by the shell before the matching call.
  virtual float GetStoredMusicVolume() = 0;
  virtual void StoreMusicVolume(float percent) = 0;
  virtual float GetStoredSfxVolume() = 0;
  virtual void StoreSfxVolume(float percent) = 0;
  virtual void StoreVoiceVolume(float percent) = 0;
  virtual void SetMusicVolume(float percent) = 0;
  virtual void SetSfxVolume(float percent) = 0;
  virtual void SetVoiceVolume(float percent) = 0;
  virtual void SetGermanVoice(bool german) = 0;
  virtual bool IsGermanVoice() = 0;

  // 0 classic recordings, 1 remastered: the caller stores, then the music call fades the groups.
  virtual void StoreMusicQuality(int32_t quality) = 0;
  virtual void SetMusicQuality(int32_t quality) = 0;
  virtual void StoreSfxQuality(int32_t quality) = 0;

  virtual void PauseVoice() = 0;
  virtual void PauseSfx() = 0;
  virtual void PauseMusic() = 0;
  virtual void ResumeVoice() = 0;
  virtual void ResumeSfx() = 0;
  virtual void ResumeMusic() = 0;
  virtual bool IsSpeechPlaying() = 0;
  virtual void StopSpeechIfPlaying() = 0;

  virtual void PlaySfx(const char* name) = 0;  // volume 1; unknown names play nothing
  virtual void PlaySfxVolume(const char* name, float volume) = 0;

  virtual ShellMusicStream* PlayMusicStream(const char* name, bool startPaused, bool loop) = 0;  // null: unknown
  virtual void SetMusicStreamVolume(ShellMusicStream* stream, float volume) = 0;  // null is ignored
  virtual void SetMusicStreamPaused(ShellMusicStream* stream, bool paused) = 0;
  virtual void FadeMusicStream(ShellMusicStream* stream, float target, float seconds, bool stopAtEnd) = 0;
  virtual void FadeOutMusicStream(ShellMusicStream* stream) = 0;  // to 0 over 0.5 s, then stopped

  // The developer commentary (the "Voice" group's commentary channel), the
  // in-game speech volume it ducks, and the effects a skipped cue stops.
  virtual uint32_t PlayCommentary(const char* name) { (void)name; return 0; }  // length in ms; 0: unknown name
  virtual bool IsCommentaryPlaying() { return false; }  // a paused one counts
  virtual uint32_t GetCommentaryPosition() { return 0; }  // ms
  virtual void StopCommentary() {}
  virtual void PauseCommentary() {}
  virtual void ResumeCommentary() {}
  virtual bool IsCommentaryPaused() { return false; }
  virtual float GetStoredSpeechVolume() { return speechVolume_; }
  virtual void StoreSpeechVolume(float percent) { speechVolume_ = percent; }
  virtual void SetSpeechVolume(float percent) { (void)percent; }
  virtual void StopSfxGroup() {}  // every effect, in game and in the menus

 private:
  float speechVolume_ = 1.0f;  // the client's construction value
};

// Keeps the stored values and plays nothing: every stream request answers null.
class SilentShellAudio : public ShellAudio {
 public:
  bool Start() override { return true; }
  void Update() override {}
  float GetStoredMusicVolume() override { return musicVolume_; }
  void StoreMusicVolume(float percent) override { musicVolume_ = percent; }
  float GetStoredSfxVolume() override { return sfxVolume_; }
  void StoreSfxVolume(float percent) override { sfxVolume_ = percent; }
  void StoreVoiceVolume(float percent) override { voiceVolume_ = percent; }
  void SetMusicVolume(float) override {}
  void SetSfxVolume(float) override {}
  void SetVoiceVolume(float) override {}
  void SetGermanVoice(bool german) override { german_ = german; }
  bool IsGermanVoice() override { return german_; }
  void StoreMusicQuality(int32_t quality) override { musicQuality_ = quality; }
  void SetMusicQuality(int32_t) override {}
  void StoreSfxQuality(int32_t quality) override { sfxQuality_ = quality; }
  void PauseVoice() override {}
  void PauseSfx() override {}
  void PauseMusic() override {}
  void ResumeVoice() override {}
  void ResumeSfx() override {}
  void ResumeMusic() override {}
  bool IsSpeechPlaying() override { return false; }
  void StopSpeechIfPlaying() override {}
  void PlaySfx(const char*) override {}
  void PlaySfxVolume(const char*, float) override {}
  ShellMusicStream* PlayMusicStream(const char*, bool, bool) override { return nullptr; }
  void SetMusicStreamVolume(ShellMusicStream*, float) override {}
  void SetMusicStreamPaused(ShellMusicStream*, bool) override {}
  void FadeMusicStream(ShellMusicStream*, float, float, bool) override {}
  void FadeOutMusicStream(ShellMusicStream*) override {}

  int32_t GetMusicQuality() const { return musicQuality_; }
  int32_t GetSfxQuality() const { return sfxQuality_; }
  float GetStoredVoiceVolume() const { return voiceVolume_; }

 private:
  // The client's construction values.
  float musicVolume_ = 1.0f;
  float sfxVolume_ = 1.0f;
  float voiceVolume_ = 1.0f;
  int32_t musicQuality_ = 1;
  int32_t sfxQuality_ = 1;
  bool german_ = false;
};

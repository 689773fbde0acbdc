#pragma once
// Headless stand-ins for the services of the game shell, the room presentation
// and the audio client. The engine falls back to them when the program hands in
// nothing; tests and tools set their fields and read what the engine asked for.

#include <string>
#include <vector>

#include "classic/host/classic_host_services.h"

// A localization with no tables: every lookup returns its key.
class HeadlessClassicLocalization : public IClassicLocalization {
 public:
  bool IsLoaded() override { return loaded; }
  int GetLanguageIndex() override { return languageIndex; }
  const char* Lookup(const char* key, uint8_t* found) override;
  const LocalizedSpokenLine* LookupLine(uint32_t, uint16_t) override { return nullptr; }

  bool loaded = false;
  int languageIndex = 0;
};

class HeadlessClassicShell : public IClassicShellServices {
 public:
  const char* FormatSaveSlotName(int slot) override;
  uint8_t GetSubtitles() override { return subtitles; }
  uint8_t GetInterfaceFlagA() override { return interfaceFlagA; }
  uint8_t ClassicPictureShown() override { return classicPictureShown; }
  float ArtFadeCurrent() override { return artFadeCurrent; }
  float ArtFadeTarget() override { return artFadeTarget; }
  IClassicLocalization* GetLocalization() override { return &localization; }
  void CapitalizeFirstLetter(qon::String& text) override;
  void ClearClassicObjectMap() override { ++objectMapClears; }
  void OpenZindleMenuFromGame() override { ++zindleMenuOpens; }
  void* StartMultimediaTimer(int, void (*callback)()) override;  // never ticks on its own: tests call the callback
  void StopMultimediaTimer(void* handle) override;

  uint8_t subtitles = 0;
  uint8_t interfaceFlagA = 0;
  uint8_t classicPictureShown = 0;
  float artFadeCurrent = 0;
  float artFadeTarget = 0;
  HeadlessClassicLocalization localization;
  int objectMapClears = 0;
  int zindleMenuOpens = 0;
  void (*timerCallback)() = nullptr;

 private:
  char slotName_[32] = {};
  int timerToken_ = 0;
};

class HeadlessClassicPresentation : public IClassicPresentationServices {
 public:
  bool SpecialSubtitlesTime(float* seconds) override;

  bool hasSubtitlesHandler = false;
  float subtitleSeconds = 0;
};

// Records every call as a line of text ("StartMusicCue 7") for tests to compare.
class HeadlessClassicAudioClient : public IClassicAudioClient {
 public:
  bool IsSpeechPlaying() override { return speechPlaying; }
  void StopSfxGroup() override { calls.push_back("StopSfxGroup"); }
  void StopAllMusicCues() override { calls.push_back("StopAllMusicCues"); }
  void StopMusicGroup() override { calls.push_back("StopMusicGroup"); }
  void StopSpeech() override;
  void StartSound(int voiceId, int kind) override;
  void StartMusicCue(const void* player, int sound) override;
  void StopMusicCue(const void* player, int sound) override;
  void SetMusicCueVolume(const void* player, int sound, float volume) override;
  void SetMusicCueLayerOn(const void* player, int sound, int channel, int on) override;
  void SetMusicCueLayerVolume(const void* player, int sound, int channel, float volume) override;
  void SetMusicCueSpeed(const void* player, int sound, float speed) override;
  void SetMusicCueTranspose(const void* player, int sound, float factor) override;
  void SetMusicCueDetune(const void* player, int sound, float factor) override;
  void JumpMusicCue(const void* player, int sound, int track, float milliseconds) override;

  bool speechPlaying = false;
  std::vector<std::string> calls;
};

class HeadlessClassicAudio : public IClassicAudioServices {
 public:
  IClassicAudioClient* GetAudioClient() override { return &client; }
  qon::CriticalSection& AudioLock() override { return lock; }

  HeadlessClassicAudioClient client;
  qon::CriticalSection lock;
};

// Does nothing and says no speech plays: for a shell without sound, and for
// measuring the engine without a client's cost.
class SilentClassicAudioClient : public IClassicAudioClient {
 public:
  bool IsSpeechPlaying() override { return false; }
  void StopSfxGroup() override {}
  void StopAllMusicCues() override {}
  void StopMusicGroup() override {}
  void StopSpeech() override {}
  void StartSound(int, int) override {}
  void StartMusicCue(const void*, int) override {}
  void StopMusicCue(const void*, int) override {}
  void SetMusicCueVolume(const void*, int, float) override {}
  void SetMusicCueLayerOn(const void*, int, int, int) override {}
  void SetMusicCueLayerVolume(const void*, int, int, float) override {}
  void SetMusicCueSpeed(const void*, int, float) override {}
  void SetMusicCueTranspose(const void*, int, float) override {}
  void SetMusicCueDetune(const void*, int, float) override {}
  void JumpMusicCue(const void*, int, int, float) override {}
};

class SilentClassicAudio : public IClassicAudioServices {
 public:
  IClassicAudioClient* GetAudioClient() override { return &client; }
  qon::CriticalSection& AudioLock() override { return lock; }

  SilentClassicAudioClient client;
  qon::CriticalSection lock;
};


#pragma once
// The classic engine's audio services over the audio client: the program hands
// this to the engine (ClassicHostServices::audio). Players become 64-bit keys;
// the lock is the client's main audio lock.

#include "classic/host/classic_host_services.h"

class OrvelClient;

class ClassicAudioClientOverOrvel : public IClassicAudioClient {
 public:
  // Null: the single client of GetAudioClient (the program); tests pass their own.
  explicit ClassicAudioClientOverOrvel(OrvelClient* client = nullptr) : client_(client) {}
  bool IsSpeechPlaying() override;
  void StopSfxGroup() override;
  void StopAllMusicCues() override;
  void StopMusicGroup() override;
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

 private:
  OrvelClient* client_;
};

class ClassicAudioServicesOverClient : public IClassicAudioServices {
 public:
  explicit ClassicAudioServicesOverClient(OrvelClient* client = nullptr) : client_(client) {}
  IClassicAudioClient* GetAudioClient() override { return &client_; }
  qon::CriticalSection& AudioLock() override;

 private:
  ClassicAudioClientOverOrvel client_;
};

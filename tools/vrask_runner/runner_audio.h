#pragma once
// The runner's stand-ins for the game shell's sound timer and the audio
// client: the sound system's 3 ms timer is stepped by the frame time (as the
// shell's timer thread would step it), every audio-client call becomes a line
// naming the player by its index, and the sounds' status is watched so that
// starts and ends (digital effects included, which the audio client never
// hears of) are printed too.

#include <string>
#include <vector>

#include "classic/host/headless_host.h"

namespace vrask_runner {

class RunnerAudioClient : public IClassicAudioClient {
 public:
  bool IsSpeechPlaying() override { return false; }
  void StopSfxGroup() override { lines.push_back("StopSfxGroup"); }
  void StopAllMusicCues() override { lines.push_back("StopAllMusicCues"); }
  void StopMusicGroup() override { lines.push_back("StopMusicGroup"); }
  void StopSpeech() override { lines.push_back("StopSpeech"); }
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

  std::vector<std::string> lines;
};

class RunnerAudio : public IClassicAudioServices {
 public:
  IClassicAudioClient* GetAudioClient() override { return &client; }
  qon::CriticalSection& AudioLock() override { return lock; }
  RunnerAudioClient client;
  qon::CriticalSection lock;
};

// Steps the sound timer for a frame of the given 240 Hz ticks (3,000 us a period).
class SoundTimerPump {
 public:
  explicit SoundTimerPump(HeadlessClassicShell* shell) : shell_(shell) {}
  void Frame(int ticks);

 private:
  HeadlessClassicShell* shell_;
  long long microseconds_ = 0;
};

// Lines for the sounds whose status changed since the last call ("sound 3 plays (digital)").
std::vector<std::string> soundStatusChanges(std::vector<int>* lastStatus);

}  // namespace vrask_runner

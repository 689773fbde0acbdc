#pragma once
// mixer::System: our own software mixer. It owns sounds, channels, channel
// groups, sound groups and DSP units, mixes 48 kHz stereo float frames on a
// 64-bit clock of output frames, and plays them through an SDL2 device.
//
// Output modes: kDevice (SDL2; when no device opens, a silent clock runs in
// real time instead, so sounds still end), kSilentClock (that clock alone),
// kManual (no device: the caller pulls frames with Mix, and streams decode on
// the pulling thread). In the other modes streams decode ahead on the
// "Mixer Streams" thread.
//
// Threads: every call takes the system lock; the mixer takes it per block.
// Channel callbacks are queued by the mixer and run inside Update on the
// caller's thread, without the system lock. File callbacks run wherever a
// sound or stream reads (the caller, the stream thread or the puller).
//
// Index: lifetime; files and sounds; groups and DSPs; playing; mixing; internals.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/backend/bank_format.h"
#include "audio/backend/channel.h"
#include "audio/backend/channel_group.h"
#include "audio/backend/dsp.h"
#include "audio/backend/master_limiter.h"
#include "audio/backend/mixer_types.h"
#include "audio/backend/sound.h"

namespace mixer {

class OutputDevice;
class StreamSource;

enum class OutputMode { kDevice, kSilentClock, kManual };

struct UserStreamInfo {
  int channels = 1;
  int rate = kOutputRate;
  int bytesPerSample = 1;         // 1: signed 8-bit, 2: signed 16-bit little-endian
  uint32_t requestBytes = 2048;   // bytes per call of read
  void (*read)(void* data, uint32_t bytes, void* context) = nullptr;
  void* context = nullptr;
};

class System {
 public:
  System();
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  Result Init(int maxChannels, OutputMode mode);
  void Close();                                       // stops output and threads, releases everything
  OutputMode ActiveOutput() const { return active_; } // kSilentClock when the device did not open
  int GetSoftwareRate() const { return kOutputRate; }

  void SetFileSystem(const FileCallbacks& callbacks, uint32_t blockAlign);  // before creating sounds
  void SetStreamBufferSize(uint32_t rawBytes);        // file window of streams opened afterwards
  // A bank: its sub-sounds decode into memory, or play as a stream with kCreateStream.
  Result CreateSound(const char* name, uint32_t mode, Sound** sound);
  Result CreateStream(const char* name, uint32_t mode, Sound** sound) { return CreateSound(name, mode | kCreateStream, sound); }
  Result CreateUserStream(const UserStreamInfo& info, uint32_t mode, Sound** sound);
  Result ReleaseSound(Sound* sound);                  // a top sound; its channels stop first
  Sound* FindSound(SoundId id);                       // null once released
  // The bank's table alone, read through the file callbacks (for name maps).
  Result ReadBankEntries(const char* name, std::vector<BankEntry>* entries);

  Result CreateChannelGroup(const char* name, ChannelGroup** group);
  ChannelGroup* GetMasterChannelGroup() { return master_; }
  Result CreateSoundGroup(const char* name, SoundGroup** group);
  Result CreatePitchShift(Dsp** dsp);

  // Plays on a free channel; when every channel is busy, on the channel taken
  // from the least important sound, the oldest among equals (its end event is
  // queued as for a stop). kNoChannel when all that play matter more.
  Result PlaySound(Sound* sound, ChannelGroup* group, bool paused, Channel* channel);  // group null: master
  void Update();                                      // runs the queued channel callbacks here
  uint64_t GetDspClock();                             // frames mixed so far (heard the look-ahead later)
  // Mixes frames of interleaved stereo into out and advances the clock; the
  // sum stays below full scale (MasterLimiter), and comes out the limiter's
  // look-ahead after it is mixed (kLookAheadFrames behind the clock). The
  // output thread calls it; in manual mode the caller does.
  void Mix(float* out, uint32_t frames);
  int PlayingChannels();
  Channel GetChannel(int index);                      // the channel in slot index; null when it is free

  std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock<std::recursive_mutex>(mutex_); }

 private:
  friend class Channel;
  friend class ChannelGroup;
  friend class Dsp;
  struct ChannelState;

  ChannelState* Resolve(uint32_t value);              // system lock held
  void EndChannel(ChannelState& state);               // queues the end event; lock held
  ChannelState* TakeChannel(int priority);            // a free slot, else one stolen (ended); null if none; lock held
  void StopGroupLocked(ChannelGroup* group);
  bool GroupPaused(const ChannelGroup* group) const;
  bool UnderGroup(const ChannelGroup* group, const ChannelGroup* ancestor) const;
  Result SetChannelPosition(ChannelState& state, uint64_t frame);
  void MixBlock(float* out, uint32_t frames);
  void MixChannel(ChannelState& state, float* out, uint32_t frames);
  // Adds frames of the channel's samples (channels 1 or 2) to target under its volumes and fades from clock on.
  void AddToOutput(const ChannelState& state, uint64_t clock, const float* source, uint32_t frames, int channels,
                   float* target);
  uint32_t FetchSource(ChannelState& state, float* out, uint32_t frames, bool* ended);
  void StreamThreadMain();
  void SilentClockMain();
  Sound* NewSound();
  void RegisterSound(Sound* sound);

  std::recursive_mutex mutex_;
  OutputMode active_ = OutputMode::kManual;
  bool initialised_ = false;
  FileCallbacks files_;
  uint32_t blockAlign_ = 2048;
  uint32_t streamBufferBytes_ = 16384;
  uint64_t clock_ = 0;
  uint64_t playSerial_ = 0;                                    // counts plays: the age of channels
  MasterLimiter limiter_;

  std::vector<std::unique_ptr<ChannelState>> channels_;
  std::vector<std::unique_ptr<Sound>> sounds_;                 // top sounds
  std::vector<std::pair<SoundId, Sound*>> soundIds_;           // every live sound, sorted by id
  SoundId nextSoundId_ = 1;
  std::vector<std::unique_ptr<ChannelGroup>> groups_;
  ChannelGroup* master_ = nullptr;
  std::vector<std::unique_ptr<SoundGroup>> soundGroups_;
  std::vector<std::unique_ptr<Dsp>> dsps_;
  std::vector<ChannelEvent> events_;
  std::vector<ChannelCallback> eventCallbacks_;

  // Scratch of the mixer (sized once per block length).
  std::vector<float> mixGains_, groupGains_, resampled_, fetched_;

  // Stream sources the stream thread keeps full.
  std::mutex streamsMutex_;
  std::vector<std::shared_ptr<StreamSource>> streams_;
  std::thread streamThread_;
  std::thread clockThread_;
  std::atomic<bool> stopThreads_{false};
  std::unique_ptr<OutputDevice> device_;
};

}  // namespace mixer

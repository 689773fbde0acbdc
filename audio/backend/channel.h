#pragma once
// A playing voice of the mixer, held by value. The handle carries a generation,
// so a handle kept past its channel's end reaches nothing: its setters return
// kInvalidHandle and its getters give neutral values.

#include <cstdint>

#include "audio/backend/mixer_types.h"

namespace mixer {

class ChannelGroup;
class Dsp;
class Sound;
class System;

class Channel {
 public:
  Channel() = default;
  Channel(System* system, uint32_t value) : system_(system), value_(value) {}

  bool IsNull() const { return value_ == 0; }
  uint32_t Value() const { return value_; }
  bool operator==(const Channel& other) const { return system_ == other.system_ && value_ == other.value_; }

  bool IsPlaying() const;
  Result Stop();
  Result SetPaused(bool paused);
  bool GetPaused() const;
  Result SetVolume(float volume);
  float GetVolume() const;
  Result SetFrequency(float hertz);                 // playback rate; the sound's rate is the default
  float GetFrequency() const;
  Result SetPosition(uint32_t milliseconds);        // kInvalidPosition past the end
  Result GetPosition(uint32_t* milliseconds) const;
  Result SetMode(uint32_t mode);                    // the loop bits count
  Result SetLoopCount(int count);                   // -1 forever
  Result SetPriority(int priority);                 // 0 most important ... 256 least; kInvalidParam outside
  int GetPriority() const;                          // kLeastImportant for a stale handle
  Result SetUserData(uint64_t data);
  uint64_t GetUserData() const;
  Result SetCallback(ChannelCallback callback);
  Sound* GetCurrentSound() const;
  ChannelGroup* GetChannelGroup() const;
  Result AddDsp(int index, Dsp* dsp);               // index 0: the head of the chain (the only place)
  Dsp* GetDsp(int index) const;
  Result AddFadePoint(uint64_t clock, float volume);
  Result RemoveFadePoints(uint64_t from, uint64_t to);
  Result SetDelay(uint64_t startClock, uint64_t endClock, bool stopChannel);  // end 0 = none
  uint64_t GetDspClock() const;
  float GetAudibility() const;                      // the fade gain at the current clock

 private:
  System* system_ = nullptr;
  uint32_t value_ = 0;
};

}  // namespace mixer

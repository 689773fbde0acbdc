#pragma once
// A node of the channel-group tree: its volume, pause, fade points and stop
// delay apply to every channel beneath it. Groups are made by the System and
// live until it closes.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/backend/fade_curve.h"
#include "audio/backend/mixer_types.h"

namespace mixer {

class System;

class ChannelGroup {
 public:
  const std::string& Name() const { return name_; }
  Result AddGroup(ChannelGroup* child);  // moves child under this group; the clock is shared
  ChannelGroup* Parent() const { return parent_; }
  Result Stop();                         // every channel beneath stops (end callbacks follow)
  Result SetPaused(bool paused);
  bool GetPaused() const;
  Result SetVolume(float volume);
  float GetVolume() const;
  Result AddFadePoint(uint64_t clock, float volume);
  Result RemoveFadePoints(uint64_t from, uint64_t to);
  Result SetDelay(uint64_t startClock, uint64_t endClock, bool stopChannels);  // end 0 = none
  uint64_t GetDspClock() const;
  float GetAudibility() const;           // the fade gain at the current clock

 private:
  friend class System;
  ChannelGroup(System* system, std::string name) : system_(system), name_(std::move(name)) {}

  System* system_;
  std::string name_;
  ChannelGroup* parent_ = nullptr;
  std::vector<ChannelGroup*> children_;
  float volume_ = 1.0f;
  bool paused_ = false;
  FadeCurve fade_;
  uint64_t delayStart_ = 0;
  uint64_t delayEnd_ = 0;
  bool delayStop_ = false;
};

}  // namespace mixer

#pragma once
// Internal record of one channel slot of the mixer (system.cpp, channel.cpp).

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/backend/fade_curve.h"
#include "audio/backend/mixer_types.h"
#include "audio/backend/system.h"

namespace mixer {

struct System::ChannelState {
  static constexpr uint32_t kIndexBits = 5;  // at most 32 channels

  uint32_t index = 0;
  uint32_t generation = 0;  // bumped by every play, so old handles go stale
  bool playing = false;
  uint64_t started = 0;     // play order: the oldest channel has the smallest
  int priority = kDefaultPriority;
  Sound* sound = nullptr;
  ChannelGroup* group = nullptr;
  float volume = 1.0f;
  bool paused = false;
  float frequency = 0.0f;
  uint32_t mode = kLoopOff;
  int loopCount = -1;       // loops left at the play position (-1 forever)
  uint64_t userData = 0;
  ChannelCallback callback = nullptr;
  FadeCurve fade;
  uint64_t delayStart = 0;
  uint64_t delayEnd = 0;  // 0 = none
  bool delayStop = false;
  Dsp* dsp = nullptr;
  std::shared_ptr<StreamSource> stream;

  // Playback: position is the sound frame under the resampler (window[0]);
  // frac the fraction past it; window holds frames fetched from position on.
  uint64_t position = 0;
  double frac = 0.0;
  std::vector<float> window;
  uint32_t windowFrames = 0;
  uint64_t fetchPosition = 0;  // memory sounds: the next frame to fetch
  int fetchLoopsLeft = -1;     // memory sounds: loops left at the fetch position
  bool sourceEnded = false;

  uint32_t Value() const { return generation << kIndexBits | index; }
  bool Looping() const { return (mode & kLoopNormal) != 0 && loopCount != 0; }
  int SourceLoops() const { return (mode & kLoopNormal) != 0 ? loopCount : 0; }  // what the stream may still loop
};

}  // namespace mixer

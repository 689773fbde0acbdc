#pragma once
// A DSP unit of the mixer. The one kind is the pitch shifter: parameter 0 is
// the pitch (0.5-2.0 typical; 1.0 passes the signal), parameter 1 the FFT size.
// A unit sits on at most one channel at a time.

#include <cstdint>

#include "audio/backend/mixer_types.h"
#include "audio/backend/pitch_shifter.h"

namespace mixer {

class System;

class Dsp {
 public:
  enum Parameter : int { kPitch = 0, kFftSize = 1 };

  Result SetParameterFloat(int index, float value);
  float GetParameterFloat(int index) const;
  Result SetActive(bool active);
  bool GetActive() const;
  Result Reset();          // clears the shifter's history
  Result DisconnectAll();  // leaves the channel it sits on

 private:
  friend class Channel;
  friend class System;
  explicit Dsp(System* system) : system_(system) {}

  System* system_;
  PitchShifter shifter_;
  bool active_ = false;
  uint32_t channel_ = 0;  // handle value of the channel it sits on, 0 = none
};

}  // namespace mixer

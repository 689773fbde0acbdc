#pragma once
// The SDL2 audio device the mixer plays through: 48 kHz, stereo, 32-bit float,
// pulled by SDL's audio thread.

#include <memory>
#include <string>

namespace mixer {

class System;

class OutputDevice {
 public:
  static std::unique_ptr<OutputDevice> Open(System* system, std::string* error);  // null when no device opens
  ~OutputDevice();
  OutputDevice(const OutputDevice&) = delete;
  OutputDevice& operator=(const OutputDevice&) = delete;

 private:
  OutputDevice() = default;
  uint32_t device_ = 0;
};

}  // namespace mixer

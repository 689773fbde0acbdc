#pragma once
// The digital driver: the sound system's slot-2 driver, owner of every sound
// with a "WVhd" chunk. It plays one 8-bit unsigned sample at a time, resampled
// by linear interpolation to 22,050 Hz into a 2,048-byte buffer that the 3 ms
// timer refills and the output's fill routine takes. The sample is kept as its
// sound number and checked length, and its "WVdt" chunk is found again at every
// refill.

#include <cstdint>

namespace vrask {

struct SoundDriver;

inline constexpr int kDigitalRate = 22050;
inline constexpr int kDigitalBufferBytes = 2048;
inline constexpr int kDigitalDriverId = 0x10;
inline constexpr int kDigitalPlaying = 0xFFFF;

struct DigitalDriverState {
  int currentSound = 0;
  int currentGroup = 0xFFFF;
  uint8_t currentPriority = 0;
  int playing = 0;            // 0xFFFF while a sample plays
  bool paused = false;
  int digitalVolume = 127;
  int sampleCount = 0;
  int position = 0;
  uint32_t phase = 0;         // 16-bit fraction
  uint32_t step = 0;          // 16.16 input samples per output sample
  uint8_t previousSample = 128;
  uint8_t outputBuffer[kDigitalBufferBytes] = {};
  int bufferState = 0;        // 0 empty, 1 filled, 2 ready
  int filledBuffers = 0;
  bool outputOpen = false;
};

const SoundDriver& digitalDriver();
void digitalBufferStep();                          // the timer's refill
int digitalFill(uint8_t* destination, int length); // the output's fill routine; answers length / 2
uint32_t digitalStepForRate(int rateCode);         // 16.16 step for a "WVdt" rate code

}  // namespace vrask

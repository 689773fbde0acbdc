#pragma once
// Pitch shift without change of length: a phase vocoder over frames of the
// FFT size with four-fold overlap, one state per audio channel. At pitch 1.0
// the signal passes untouched (and the state is cleared), so music that is not
// shifted has no added delay; a shifted signal lags by FFT size - FFT size / 4
// frames.

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/backend/fft.h"

namespace mixer {

class PitchShifter {
 public:
  static constexpr uint32_t kDefaultFftSize = 4096;
  static constexpr uint32_t kOverlap = 4;

  void SetPitch(float pitch) { pitch_ = pitch; }
  float Pitch() const { return pitch_; }
  void SetFftSize(uint32_t size);  // a power of two from 256 to 8192; others are ignored
  uint32_t FftSize() const { return fftSize_; }
  void Reset();
  // Shifts frames of interleaved samples with the given channel count (1 or 2) in place.
  void Process(float* samples, uint32_t frames, int channels);

 private:
  struct ChannelState {
    std::vector<float> inFifo, outFifo, accum, lastPhase, sumPhase;
    std::vector<float> binRe, binIm;  // the channel's half spectrum, bins 0..N/2
  };
  void Prepare(int channels);
  void ProcessFrame(int channels);  // one hop of every channel: stereo shares one complex FFT
  void Analyse(ChannelState& state);     // its bins -> magnitude_, frequency_
  void Synthesise(ChannelState& state);  // the shifted bins back into binRe, binIm

  float pitch_ = 1.0f;
  uint32_t fftSize_ = kDefaultFftSize;
  int channels_ = 0;
  bool active_ = false;
  uint32_t rover_ = 0;  // write position in every channel's input fifo
  uint32_t bins_ = 0;   // N/2 + 1
  uint32_t padded_ = 0; // bins_ rounded up to a multiple of four: the per-bin loops run that far
  std::unique_ptr<Fft> fft_;
  std::vector<float> window_;
  std::vector<float> binPhase_;  // phase advance of each bin per hop, modulo 2 pi
  std::vector<float> re_, im_, magnitude_, frequency_, synMagnitude_, synFrequency_;
  ChannelState states_[2];
};

}  // namespace mixer

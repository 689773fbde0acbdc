#include "audio/backend/pitch_shifter.h"

#include <algorithm>
#include <cmath>

namespace mixer {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
}  // namespace

void PitchShifter::SetFftSize(uint32_t size) {
  if (size < 256 || size > 8192 || (size & (size - 1)) != 0 || size == fftSize_) return;
  fftSize_ = size;
  channels_ = 0;  // rebuilt on the next shifted block
  fft_.reset();
}

void PitchShifter::Reset() {
  for (ChannelState& state : states_) {
    std::fill(state.inFifo.begin(), state.inFifo.end(), 0.0f);
    std::fill(state.outFifo.begin(), state.outFifo.end(), 0.0f);
    std::fill(state.accum.begin(), state.accum.end(), 0.0f);
    std::fill(state.lastPhase.begin(), state.lastPhase.end(), 0.0f);
    std::fill(state.sumPhase.begin(), state.sumPhase.end(), 0.0f);
    state.rover = fftSize_ - fftSize_ / kOverlap;
  }
  active_ = false;
}

void PitchShifter::Prepare(int channels) {
  if (fft_ && channels_ == channels) return;
  const uint32_t n = fftSize_;
  fft_ = std::make_unique<Fft>(n);
  window_.resize(n);
  for (uint32_t k = 0; k < n; ++k) window_[k] = 0.5f - 0.5f * std::cos(kTwoPi * static_cast<float>(k) / static_cast<float>(n));
  re_.assign(n, 0.0f);
  im_.assign(n, 0.0f);
  magnitude_.assign(n / 2 + 1, 0.0f);
  frequency_.assign(n / 2 + 1, 0.0f);
  synMagnitude_.assign(n / 2 + 1, 0.0f);
  synFrequency_.assign(n / 2 + 1, 0.0f);
  for (ChannelState& state : states_) {
    state.inFifo.assign(n, 0.0f);
    state.outFifo.assign(n, 0.0f);
    state.accum.assign(2 * n, 0.0f);
    state.lastPhase.assign(n / 2 + 1, 0.0f);
    state.sumPhase.assign(n / 2 + 1, 0.0f);
    state.rover = n - n / kOverlap;
  }
  channels_ = channels;
}

void PitchShifter::Process(float* samples, uint32_t frames, int channels) {
  if (channels < 1 || channels > 2) return;
  if (pitch_ == 1.0f || !(pitch_ > 0.0f)) {
    if (active_) Reset();
    return;
  }
  Prepare(channels);
  active_ = true;
  const uint32_t n = fftSize_;
  const uint32_t latency = n - n / kOverlap;
  for (int c = 0; c < channels; ++c) {
    ChannelState& state = states_[c];
    for (uint32_t i = 0; i < frames; ++i) {
      float& sample = samples[i * static_cast<uint32_t>(channels) + static_cast<uint32_t>(c)];
      state.inFifo[state.rover] = sample;
      sample = state.outFifo[state.rover - latency];
      if (++state.rover >= n) {
        state.rover = latency;
        ProcessFrame(state);
      }
    }
  }
}

void PitchShifter::ProcessFrame(ChannelState& state) {
  const uint32_t n = fftSize_;
  const uint32_t half = n / 2;
  const uint32_t hop = n / kOverlap;
  const float expected = kTwoPi * static_cast<float>(hop) / static_cast<float>(n);  // phase advance of bin 1 per hop

  for (uint32_t k = 0; k < n; ++k) {
    re_[k] = state.inFifo[k] * window_[k];
    im_[k] = 0.0f;
  }
  fft_->Forward(re_.data(), im_.data());

  // Analysis: magnitude and true frequency (in bins) of every bin.
  for (uint32_t k = 0; k <= half; ++k) {
    const float magnitude = std::sqrt(re_[k] * re_[k] + im_[k] * im_[k]);
    const float phase = std::atan2(im_[k], re_[k]);
    float delta = phase - state.lastPhase[k] - static_cast<float>(k) * expected;
    state.lastPhase[k] = phase;
    delta -= kTwoPi * std::nearbyint(delta / kTwoPi);
    magnitude_[k] = magnitude;
    frequency_[k] = static_cast<float>(k) + delta * static_cast<float>(kOverlap) / kTwoPi;
  }

  // Shift: bin k moves to bin k x pitch.
  std::fill(synMagnitude_.begin(), synMagnitude_.end(), 0.0f);
  std::fill(synFrequency_.begin(), synFrequency_.end(), 0.0f);
  for (uint32_t k = 0; k <= half; ++k) {
    const uint32_t target = static_cast<uint32_t>(static_cast<float>(k) * pitch_ + 0.5f);
    if (target > half) break;
    synMagnitude_[target] += magnitude_[k];
    synFrequency_[target] = frequency_[k] * pitch_;
  }

  // Synthesis: accumulate each bin's phase from its frequency; a Hermitian spectrum gives a real signal.
  for (uint32_t k = 0; k <= half; ++k) {
    const float deviation = synFrequency_[k] - static_cast<float>(k);
    state.sumPhase[k] += kTwoPi * deviation / static_cast<float>(kOverlap) + static_cast<float>(k) * expected;
    state.sumPhase[k] -= kTwoPi * std::nearbyint(state.sumPhase[k] / kTwoPi);  // keep the float precise
    re_[k] = synMagnitude_[k] * std::cos(state.sumPhase[k]);
    im_[k] = synMagnitude_[k] * std::sin(state.sumPhase[k]);
  }
  for (uint32_t k = half + 1; k < n; ++k) {
    re_[k] = re_[n - k];
    im_[k] = -im_[n - k];
  }
  fft_->Inverse(re_.data(), im_.data());

  // Overlap-add: the squared Hann window sums to 1.5 over four overlaps.
  const float scale = 1.0f / (static_cast<float>(n) * 1.5f);
  for (uint32_t k = 0; k < n; ++k) state.accum[k] += window_[k] * re_[k] * scale;
  std::copy(state.accum.begin(), state.accum.begin() + hop, state.outFifo.begin());
  std::copy(state.accum.begin() + hop, state.accum.begin() + hop + n, state.accum.begin());
  std::copy(state.inFifo.begin() + hop, state.inFifo.end(), state.inFifo.begin());
}

}  // namespace mixer

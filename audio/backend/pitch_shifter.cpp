#include "audio/backend/pitch_shifter.h"

#include <algorithm>
#include <cmath>

namespace mixer {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = 0.5f * kPi;

// Polynomial atan2, sine and cosine: errors near 1e-5, far below what the
// vocoder's own smearing leaves, at a fraction of the library's cost.
float fastAtan2(float y, float x) {
  const float ax = std::fabs(x);
  const float ay = std::fabs(y);
  const float big = std::max(ax, ay);
  if (big == 0.0f) return 0.0f;
  const float a = std::min(ax, ay) / big;
  const float s = a * a;
  float r = ((-0.0464964749f * s + 0.15931422f) * s - 0.327622764f) * s * a + a;
  if (ay > ax) r = kHalfPi - r;
  if (x < 0.0f) r = kPi - r;
  return y < 0.0f ? -r : r;
}

// x in [-pi, pi].
void fastSinCos(float x, float* sine, float* cosine) {
  float sign = 1.0f;
  if (x > kHalfPi) {  // fold into [-pi/2, pi/2]: sin keeps, cos flips
    x = kPi - x;
    sign = -1.0f;
  } else if (x < -kHalfPi) {
    x = -kPi - x;
    sign = -1.0f;
  }
  const float s = x * x;
  *sine = x * (1.0f + s * (-1.0f / 6 + s * (1.0f / 120 + s * (-1.0f / 5040 + s * (1.0f / 362880)))));
  *cosine = sign * (1.0f + s * (-0.5f + s * (1.0f / 24 + s * (-1.0f / 720 + s * (1.0f / 40320 - s / 3628800)))));
}

float wrapPhase(float phase) { return phase - kTwoPi * std::nearbyint(phase / kTwoPi); }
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
  for (int c = 0; c < 2; ++c) {
    binRe_[c].assign(n / 2 + 1, 0.0f);
    binIm_[c].assign(n / 2 + 1, 0.0f);
  }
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
  // Every channel's rover moves together, so one hop processes them all.
  for (uint32_t i = 0; i < frames; ++i) {
    uint32_t rover = 0;
    for (int c = 0; c < channels; ++c) {
      ChannelState& state = states_[c];
      float& sample = samples[i * static_cast<uint32_t>(channels) + static_cast<uint32_t>(c)];
      state.inFifo[state.rover] = sample;
      sample = state.outFifo[state.rover - latency];
      rover = ++state.rover;
    }
    if (rover >= n) {
      for (int c = 0; c < channels; ++c) states_[c].rover = latency;
      ProcessFrame(channels);
    }
  }
}

void PitchShifter::Analyse(int channel, const float* re, const float* im) {
  ChannelState& state = states_[channel];
  const uint32_t half = fftSize_ / 2;
  const float expected = kTwoPi / static_cast<float>(kOverlap);  // phase advance of bin 1 per hop
  for (uint32_t k = 0; k <= half; ++k) {
    const float phase = fastAtan2(im[k], re[k]);
    const float delta = wrapPhase(phase - state.lastPhase[k] - static_cast<float>(k % kOverlap) * expected);
    state.lastPhase[k] = phase;
    magnitude_[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
    frequency_[k] = static_cast<float>(k) + delta * static_cast<float>(kOverlap) / kTwoPi;  // in bins
  }
}

void PitchShifter::Synthesise(int channel, float* re, float* im) {
  ChannelState& state = states_[channel];
  const uint32_t half = fftSize_ / 2;
  // Bin k moves to bin k x pitch.
  std::fill(synMagnitude_.begin(), synMagnitude_.end(), 0.0f);
  std::fill(synFrequency_.begin(), synFrequency_.end(), 0.0f);
  for (uint32_t k = 0; k <= half; ++k) {
    const uint32_t target = static_cast<uint32_t>(static_cast<float>(k) * pitch_ + 0.5f);
    if (target > half) break;
    synMagnitude_[target] += magnitude_[k];
    synFrequency_[target] = frequency_[k] * pitch_;
  }
  // Each bin's phase runs on at its frequency.
  for (uint32_t k = 0; k <= half; ++k) {
    state.sumPhase[k] = wrapPhase(state.sumPhase[k] + kTwoPi * synFrequency_[k] / static_cast<float>(kOverlap));
    float sine = 0.0f;
    float cosine = 0.0f;
    fastSinCos(state.sumPhase[k], &sine, &cosine);
    re[k] = synMagnitude_[k] * cosine;
    im[k] = synMagnitude_[k] * sine;
  }
}

void PitchShifter::ProcessFrame(int channels) {
  const uint32_t n = fftSize_;
  const uint32_t half = n / 2;
  const uint32_t hop = n / kOverlap;

  // Two real channels share one complex transform: left in the real part, right in the imaginary.
  for (uint32_t k = 0; k < n; ++k) {
    re_[k] = states_[0].inFifo[k] * window_[k];
    im_[k] = channels == 2 ? states_[1].inFifo[k] * window_[k] : 0.0f;
  }
  fft_->Forward(re_.data(), im_.data());
  for (uint32_t k = 0; k <= half; ++k) {
    const uint32_t m = (n - k) & (n - 1);
    if (channels == 2) {
      binRe_[0][k] = 0.5f * (re_[k] + re_[m]);
      binIm_[0][k] = 0.5f * (im_[k] - im_[m]);
      binRe_[1][k] = 0.5f * (im_[k] + im_[m]);
      binIm_[1][k] = -0.5f * (re_[k] - re_[m]);
    } else {
      binRe_[0][k] = re_[k];
      binIm_[0][k] = im_[k];
    }
  }
  for (int c = 0; c < channels; ++c) {
    Analyse(c, binRe_[c].data(), binIm_[c].data());
    Synthesise(c, binRe_[c].data(), binIm_[c].data());
  }
  // Back to one complex spectrum whose real part is the left output and imaginary part the right.
  for (uint32_t k = 0; k <= half; ++k) {
    const float lr = binRe_[0][k], li = binIm_[0][k];
    const float rr = channels == 2 ? binRe_[1][k] : 0.0f, ri = channels == 2 ? binIm_[1][k] : 0.0f;
    re_[k] = lr - ri;
    im_[k] = li + rr;
    if (k > 0 && k < half) {
      re_[n - k] = lr + ri;
      im_[n - k] = -li + rr;
    }
  }
  fft_->Inverse(re_.data(), im_.data());

  // Overlap-add: the squared Hann window sums to 1.5 over four overlaps.
  const float scale = 1.0f / (static_cast<float>(n) * 1.5f);
  for (int c = 0; c < channels; ++c) {
    ChannelState& state = states_[c];
    const float* out = c == 0 ? re_.data() : im_.data();
    for (uint32_t k = 0; k < n; ++k) state.accum[k] += window_[k] * out[k] * scale;
    std::copy(state.accum.begin(), state.accum.begin() + hop, state.outFifo.begin());
    std::copy(state.accum.begin() + hop, state.accum.begin() + hop + n, state.accum.begin());
    std::copy(state.inFifo.begin() + hop, state.inFifo.end(), state.inFifo.begin());
  }
}

}  // namespace mixer

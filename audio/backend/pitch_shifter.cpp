#include "audio/backend/pitch_shifter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mixer {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kHalfPi = 0.5f * kPi;
constexpr float kOverlapFactor = static_cast<float>(PitchShifter::kOverlap);

// Polynomial atan2, sine and cosine: errors near 1e-5, far below what the
// vocoder's own smearing leaves, at a fraction of the library's cost. They
// choose with selects, not branches, so the per-bin loops vectorise.
inline float fastAtan2(float y, float x) {
  const float ax = std::fabs(x);
  const float ay = std::fabs(y);
  const float big = ax > ay ? ax : ay;
  const float small = ax > ay ? ay : ax;
  // 0 at the origin; a subnormal divisor (a bin of silence) counts as the smallest normal one.
  const float a = small / std::max(big, std::numeric_limits<float>::min());
  const float s = a * a;
  float r = ((-0.0464964749f * s + 0.15931422f) * s - 0.327622764f) * s * a + a;
  // c - r as a select of c or 0 plus a select of -r or r (the same value, and
  // no arithmetic under a condition, which the compiler will not if-convert).
  const bool steep = ay > ax;
  r = (steep ? kHalfPi : 0.0f) + (steep ? -r : r);
  const bool left = x < 0.0f;
  r = (left ? kPi : 0.0f) + (left ? -r : r);
  return y < 0.0f ? -r : r;
}

// Rounds to the nearest integer, ties to even, as nearbyint does in the
// default rounding mode: adding 1.5 x 2^23 leaves no fraction bits. Exact for
// |v| < 2^22, far beyond any phase here.
inline float roundNearest(float v) {
  constexpr float kShift = 12582912.0f;
  return (v + kShift) - kShift;
}

// x in [-pi, pi] (a wrapped phase; anything below 3 pi / 2 in size works).
// Folded into [-pi/2, pi/2] by a whole half turn, which flips both signs, so
// no branch is needed.
inline void fastSinCos(float x, float* sine, float* cosine) {
  const float turns = roundNearest(x * (1.0f / kPi));  // -1, 0 or 1
  x -= turns * kPi;
  const float sign = 1.0f - 2.0f * turns * turns;
  const float s = x * x;
  *sine = sign * x * (1.0f + s * (-1.0f / 6 + s * (1.0f / 120 + s * (-1.0f / 5040 + s * (1.0f / 362880)))));
  *cosine = sign * (1.0f + s * (-0.5f + s * (1.0f / 24 + s * (-1.0f / 720 + s * (1.0f / 40320 - s * (1.0f / 3628800))))));
}

inline float wrapPhase(float phase) { return phase - kTwoPi * roundNearest(phase * (1.0f / kTwoPi)); }

// The per-bin and per-sample loops take restrict pointers and a count that is
// a multiple of four (`& ~3u` tells the compiler), so they vectorise without
// alias checks or remainder loops; noinline keeps that knowledge intact.

// Phase difference to the last hop -> true frequency in bins; the power for the magnitude.
[[gnu::noinline]] void analyseBins(const float* __restrict re, const float* __restrict im, float* __restrict lastPhase,
                                   const float* __restrict binPhase, float* __restrict power,
                                   float* __restrict frequency, uint32_t padded) {
  const uint32_t count = padded & ~3u;
  for (uint32_t k = 0; k < count; ++k) {
    const float phase = fastAtan2(im[k], re[k]);
    const float delta = wrapPhase(phase - lastPhase[k] - binPhase[k]);
    lastPhase[k] = phase;
    power[k] = re[k] * re[k] + im[k] * im[k];
    frequency[k] = static_cast<float>(k) + delta * kOverlapFactor / kTwoPi;
  }
}

// Each bin's phase runs on at its frequency; magnitude and phase back to a complex bin.
[[gnu::noinline]] void synthesiseBins(const float* __restrict magnitude, const float* __restrict frequency,
                                      float* __restrict sumPhase, float* __restrict re, float* __restrict im,
                                      uint32_t padded) {
  const uint32_t count = padded & ~3u;
  for (uint32_t k = 0; k < count; ++k) {
    const float phase = wrapPhase(sumPhase[k] + kTwoPi * frequency[k] / kOverlapFactor);
    sumPhase[k] = phase;
    float sine = 0.0f;
    float cosine = 0.0f;
    fastSinCos(phase, &sine, &cosine);
    re[k] = magnitude[k] * cosine;
    im[k] = magnitude[k] * sine;
  }
}

[[gnu::noinline]] void windowed(const float* __restrict in, const float* __restrict window, float* __restrict out,
                                uint32_t size) {
  const uint32_t count = size & ~3u;
  for (uint32_t k = 0; k < count; ++k) out[k] = in[k] * window[k];
}

[[gnu::noinline]] void overlapAdd(float* __restrict accum, const float* __restrict window, const float* __restrict in,
                                  float scale, uint32_t size) {
  const uint32_t count = size & ~3u;
  for (uint32_t k = 0; k < count; ++k) accum[k] += window[k] * in[k] * scale;
}

// Powers to magnitudes in place, four at a time where the target has SSE2: the
// compiler keeps sqrt scalar for errno's sake, and the vector square root is
// just as exactly rounded, so the values are the same.
[[gnu::noinline]] void squareRoots(float* __restrict values, uint32_t padded) {
  const uint32_t count = padded & ~3u;
#if defined(__SSE2__)
  for (uint32_t k = 0; k < count; k += 4) _mm_storeu_ps(values + k, _mm_sqrt_ps(_mm_loadu_ps(values + k)));
#else
  for (uint32_t k = 0; k < count; ++k) values[k] = std::sqrt(values[k]);
#endif
}

// The shared spectrum of two real channels (left in the real part, right in
// the imaginary; bin k at slot[k]) split into their half spectra, bins 0..n/2.
[[gnu::noinline]] void splitSpectrum(const float* __restrict re, const float* __restrict im,
                                     const uint32_t* __restrict slot, uint32_t n, float* __restrict leftRe,
                                     float* __restrict leftIm, float* __restrict rightRe, float* __restrict rightIm) {
  for (uint32_t k = 0; k <= n / 2; ++k) {
    const uint32_t a = slot[k];
    const uint32_t b = slot[(n - k) & (n - 1)];
    leftRe[k] = 0.5f * (re[a] + re[b]);
    leftIm[k] = 0.5f * (im[a] - im[b]);
    rightRe[k] = 0.5f * (im[a] + im[b]);
    rightIm[k] = -0.5f * (re[a] - re[b]);
  }
}

// Its inverse: one spectrum whose real part is the left signal and imaginary part the right.
[[gnu::noinline]] void joinSpectrum(const float* __restrict leftRe, const float* __restrict leftIm,
                                    const float* __restrict rightRe, const float* __restrict rightIm,
                                    const uint32_t* __restrict slot, uint32_t n, float* __restrict re,
                                    float* __restrict im) {
  const uint32_t half = n / 2;
  for (uint32_t k = 0; k <= half; ++k) {
    const float lr = leftRe[k], li = leftIm[k], rr = rightRe[k], ri = rightIm[k];
    re[slot[k]] = lr - ri;
    im[slot[k]] = li + rr;
    if (k > 0 && k < half) {
      re[slot[n - k]] = lr + ri;
      im[slot[n - k]] = -li + rr;
    }
  }
}

// One real channel: its half spectrum out of the transform's order, and back
// (the upper half mirrored as the conjugate).
[[gnu::noinline]] void gatherSpectrum(const float* __restrict re, const float* __restrict im,
                                      const uint32_t* __restrict slot, uint32_t n, float* __restrict binRe,
                                      float* __restrict binIm) {
  for (uint32_t k = 0; k <= n / 2; ++k) {
    binRe[k] = re[slot[k]];
    binIm[k] = im[slot[k]];
  }
}

[[gnu::noinline]] void scatterSpectrum(const float* __restrict binRe, const float* __restrict binIm,
                                       const uint32_t* __restrict slot, uint32_t n, float* __restrict re,
                                       float* __restrict im) {
  const uint32_t half = n / 2;
  for (uint32_t k = 0; k <= half; ++k) {
    re[slot[k]] = binRe[k];
    im[slot[k]] = binIm[k];
    if (k > 0 && k < half) {
      re[slot[n - k]] = binRe[k];
      im[slot[n - k]] = -binIm[k];
    }
  }
}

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
  }
  rover_ = fftSize_ - fftSize_ / kOverlap;
  active_ = false;
}

void PitchShifter::Prepare(int channels) {
  if (fft_ && channels_ == channels) return;
  const uint32_t n = fftSize_;
  bins_ = n / 2 + 1;
  padded_ = (bins_ + 3) & ~3u;
  fft_ = std::make_unique<Fft>(n);
  window_.resize(n);
  for (uint32_t k = 0; k < n; ++k) window_[k] = 0.5f - 0.5f * std::cos(kTwoPi * static_cast<float>(k) / static_cast<float>(n));
  binPhase_.assign(padded_, 0.0f);
  for (uint32_t k = 0; k < padded_; ++k) binPhase_[k] = static_cast<float>(k % kOverlap) * (kTwoPi / kOverlapFactor);
  re_.assign(n, 0.0f);
  im_.assign(n, 0.0f);
  magnitude_.assign(padded_, 0.0f);
  frequency_.assign(padded_, 0.0f);
  synMagnitude_.assign(padded_, 0.0f);
  synFrequency_.assign(padded_, 0.0f);
  for (ChannelState& state : states_) {
    state.inFifo.assign(n, 0.0f);
    state.outFifo.assign(n, 0.0f);
    state.accum.assign(2 * n, 0.0f);
    state.lastPhase.assign(padded_, 0.0f);
    state.sumPhase.assign(padded_, 0.0f);
    state.binRe.assign(padded_, 0.0f);
    state.binIm.assign(padded_, 0.0f);
  }
  rover_ = n - n / kOverlap;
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
  const uint32_t stride = static_cast<uint32_t>(channels);
  // Every channel's fifo moves together: each stretch up to the next hop goes in
  // and comes out at once, then one hop processes all channels.
  uint32_t done = 0;
  while (done < frames) {
    const uint32_t take = std::min(frames - done, n - rover_);
    float* block = samples + static_cast<size_t>(done) * stride;
    for (uint32_t c = 0; c < stride; ++c) {
      float* in = states_[c].inFifo.data() + rover_;
      const float* out = states_[c].outFifo.data() + (rover_ - latency);
      for (uint32_t i = 0; i < take; ++i) {
        float& sample = block[i * stride + c];
        in[i] = sample;
        sample = out[i];
      }
    }
    rover_ += take;
    done += take;
    if (rover_ >= n) {
      rover_ = latency;
      ProcessFrame(channels);
    }
  }
}

void PitchShifter::Analyse(ChannelState& state) {
  analyseBins(state.binRe.data(), state.binIm.data(), state.lastPhase.data(), binPhase_.data(), magnitude_.data(),
              frequency_.data(), padded_);
  squareRoots(magnitude_.data(), padded_);
}

void PitchShifter::Synthesise(ChannelState& state) {
  const uint32_t half = fftSize_ / 2;
  // Bin k moves to bin k x pitch.
  std::fill(synMagnitude_.begin(), synMagnitude_.end(), 0.0f);
  std::fill(synFrequency_.begin(), synFrequency_.end(), 0.0f);
  const float limit = static_cast<float>(half + 1);
  for (uint32_t k = 0; k <= half; ++k) {
    const float position = static_cast<float>(k) * pitch_ + 0.5f;
    if (!(position < limit)) break;
    const uint32_t target = static_cast<uint32_t>(static_cast<int32_t>(position));
    synMagnitude_[target] += magnitude_[k];
    synFrequency_[target] = frequency_[k] * pitch_;
  }
  synthesiseBins(synMagnitude_.data(), synFrequency_.data(), state.sumPhase.data(), state.binRe.data(),
                 state.binIm.data(), padded_);
}

void PitchShifter::ProcessFrame(int channels) {
  const uint32_t n = fftSize_;
  const uint32_t hop = n / kOverlap;
  const uint32_t* slot = fft_->Slots();
  ChannelState& left = states_[0];
  ChannelState& right = states_[1];
  const bool stereo = channels == 2;

  // Two real channels share one complex transform: left in the real part, right
  // in the imaginary. The spectrum stays in the transform's own order; bins are
  // read and written through their slots.
  windowed(left.inFifo.data(), window_.data(), re_.data(), n);
  if (stereo) windowed(right.inFifo.data(), window_.data(), im_.data(), n);
  else std::fill(im_.begin(), im_.end(), 0.0f);
  fft_->ForwardToSlots(re_.data(), im_.data());
  if (stereo) {
    splitSpectrum(re_.data(), im_.data(), slot, n, left.binRe.data(), left.binIm.data(), right.binRe.data(),
                  right.binIm.data());
  } else {
    gatherSpectrum(re_.data(), im_.data(), slot, n, left.binRe.data(), left.binIm.data());
  }
  for (int c = 0; c < channels; ++c) {
    Analyse(states_[c]);
    Synthesise(states_[c]);
  }
  if (stereo) {
    joinSpectrum(left.binRe.data(), left.binIm.data(), right.binRe.data(), right.binIm.data(), slot, n, re_.data(),
                 im_.data());
  } else {
    scatterSpectrum(left.binRe.data(), left.binIm.data(), slot, n, re_.data(), im_.data());
  }
  fft_->InverseFromSlots(re_.data(), im_.data());

  // Overlap-add: the squared Hann window sums to 1.5 over four overlaps.
  const float scale = 1.0f / (static_cast<float>(n) * 1.5f);
  for (int c = 0; c < channels; ++c) {
    ChannelState& state = states_[c];
    overlapAdd(state.accum.data(), window_.data(), c == 0 ? re_.data() : im_.data(), scale, n);
    std::copy(state.accum.begin(), state.accum.begin() + hop, state.outFifo.begin());
    std::copy(state.accum.begin() + hop, state.accum.begin() + hop + n, state.accum.begin());
    std::copy(state.inFifo.begin() + hop, state.inFifo.end(), state.inFifo.begin());
  }
}

}  // namespace mixer

/*
 * Computes a complex FFT in place on split real and imaginary arrays as a chain of radix-4 passes,
 * led by one radix-2 pass when the size is an odd power of two. The constructor plans the passes
 * and fills one shared twiddle table plus the map from bin to output position. The forward
 * direction walks the passes from the whole array down to the smallest blocks, and the inverse
 * walks the same list backwards, undoing each pass up to a factor of its radix. Those factors
 * multiply up to the size, which is the gain of a round trip. The natural-order versions wrap the
 * same passes in a permutation through scratch arrays.
 */
#include "audio/backend/fft.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace mixer {

namespace {

// The loops below take their arrays as restrict pointers and a count that is a
// multiple of four (`count & ~3u` says so to the compiler), so they vectorise
// without alias checks or a remainder loop.

// One radix-4 butterfly column of the forward pass: the four quarters of a
// block in, their sums out, twiddled by w^j, w^2j, w^3j (w = e^(-2 pi i / span)).
[[gnu::noinline]] void forwardRadix4(float* __restrict r0, float* __restrict r1, float* __restrict r2, float* __restrict r3,
                   float* __restrict i0, float* __restrict i1, float* __restrict i2, float* __restrict i3,
                   const float* __restrict c1, const float* __restrict s1, const float* __restrict c2,
                   const float* __restrict s2, const float* __restrict c3, const float* __restrict s3, uint32_t q) {
  assert(q % 4 == 0);
  // The mask changes nothing while the assert holds; with another count the last one to three
  // columns would stay untransformed.
  const uint32_t count = q & ~3u;
  for (uint32_t j = 0; j < count; ++j) {
    const float t0r = r0[j] + r2[j], t0i = i0[j] + i2[j];
    const float t1r = r0[j] - r2[j], t1i = i0[j] - i2[j];
    const float t2r = r1[j] + r3[j], t2i = i1[j] + i3[j];
    const float t3r = i1[j] - i3[j], t3i = r3[j] - r1[j];  // (a1 - a3) x -i
    r0[j] = t0r + t2r;
    i0[j] = t0i + t2i;
    const float y1r = t1r + t3r, y1i = t1i + t3i;
    const float y2r = t0r - t2r, y2i = t0i - t2i;
    const float y3r = t1r - t3r, y3i = t1i - t3i;
    // The table holds cos and plain sin, so multiplying by w means (yr + i yi)(c - i s). Quarter 1
    // now carries the bins that are 1 modulo 4, quarter 2 those that are 2, quarter 3 those that
    // are 3, which is where the digit-reversed order comes from.
    r1[j] = y1r * c1[j] + y1i * s1[j];
    i1[j] = y1i * c1[j] - y1r * s1[j];
    r2[j] = y2r * c2[j] + y2i * s2[j];
    i2[j] = y2i * c2[j] - y2r * s2[j];
    r3[j] = y3r * c3[j] + y3i * s3[j];
    i3[j] = y3i * c3[j] - y3r * s3[j];
  }
}

// Its mirror in the inverse pass: the quarters untwiddled by conj(w)^j.., then summed with +i.
[[gnu::noinline]] void inverseRadix4(float* __restrict r0, float* __restrict r1, float* __restrict r2, float* __restrict r3,
                   float* __restrict i0, float* __restrict i1, float* __restrict i2, float* __restrict i3,
                   const float* __restrict c1, const float* __restrict s1, const float* __restrict c2,
                   const float* __restrict s2, const float* __restrict c3, const float* __restrict s3, uint32_t q) {
  assert(q % 4 == 0);
  const uint32_t count = q & ~3u;
  for (uint32_t j = 0; j < count; ++j) {
    // Multiplying by c + i s cancels the forward rotation, so both directions share one table.
    // Quarter 0 was never rotated and is used as it is.
    const float y1r = r1[j] * c1[j] - i1[j] * s1[j], y1i = i1[j] * c1[j] + r1[j] * s1[j];
    const float y2r = r2[j] * c2[j] - i2[j] * s2[j], y2i = i2[j] * c2[j] + r2[j] * s2[j];
    const float y3r = r3[j] * c3[j] - i3[j] * s3[j], y3i = i3[j] * c3[j] + r3[j] * s3[j];
    const float t0r = r0[j] + y2r, t0i = i0[j] + y2i;
    const float t1r = r0[j] - y2r, t1i = i0[j] - y2i;
    const float t2r = y1r + y3r, t2i = y1i + y3i;
    const float t3r = y3i - y1i, t3i = y1r - y3r;  // (y1 - y3) x i
    r0[j] = t0r + t2r;
    i0[j] = t0i + t2i;
    r1[j] = t1r + t3r;
    i1[j] = t1i + t3i;
    r2[j] = t0r - t2r;
    i2[j] = t0i - t2i;
    r3[j] = t1r - t3r;
    i3[j] = t1i - t3i;
  }
}

// Radix-2 step of the forward pass: the first half receives the sums, whose transform gives the
// even bins, and the second half the differences times w^j, which give the odd ones.
[[gnu::noinline]] void forwardRadix2(float* __restrict r0, float* __restrict r1, float* __restrict i0, float* __restrict i1,
                   const float* __restrict c, const float* __restrict s, uint32_t h) {
  assert(h % 4 == 0);
  const uint32_t count = h & ~3u;
  for (uint32_t j = 0; j < count; ++j) {
    // The differences must be taken before the sums overwrite the first half.
    const float dr = r0[j] - r1[j], di = i0[j] - i1[j];
    r0[j] += r1[j];
    i0[j] += i1[j];
    r1[j] = dr * c[j] + di * s[j];
    i1[j] = di * c[j] - dr * s[j];
  }
}

// Undoes forwardRadix2 up to a factor of 2: it removes the twiddle from the second half, then
// forms sum and difference.
[[gnu::noinline]] void inverseRadix2(float* __restrict r0, float* __restrict r1, float* __restrict i0, float* __restrict i1,
                   const float* __restrict c, const float* __restrict s, uint32_t h) {
  assert(h % 4 == 0);
  const uint32_t count = h & ~3u;
  for (uint32_t j = 0; j < count; ++j) {
    const float yr = r1[j] * c[j] - i1[j] * s[j], yi = i1[j] * c[j] + r1[j] * s[j];
    // The second half is written first because it still needs the old value of the first half.
    r1[j] = r0[j] - yr;
    i1[j] = i0[j] - yi;
    r0[j] += yr;
    i0[j] += yi;
  }
}

// The last forward (first inverse) pass: 4-point blocks need no twiddles.
// sign -1 is the forward direction, +1 the inverse.
template <int sign>
void plainRadix4(float* __restrict re, float* __restrict im, uint32_t size) {
  for (uint32_t b = 0; b < size; b += 4) {
    float* r = re + b;
    float* i = im + b;
    const float t0r = r[0] + r[2], t0i = i[0] + i[2];
    const float t1r = r[0] - r[2], t1i = i[0] - i[2];
    const float t2r = r[1] + r[3], t2i = i[1] + i[3];
    const float t3r = sign < 0 ? i[1] - i[3] : i[3] - i[1];  // (a1 - a3) x sign i
    const float t3i = sign < 0 ? r[3] - r[1] : r[1] - r[3];
    r[0] = t0r + t2r;
    i[0] = t0i + t2i;
    r[1] = t1r + t3r;
    i[1] = t1i + t3i;
    r[2] = t0r - t2r;
    i[2] = t0i - t2i;
    r[3] = t1r - t3r;
    i[3] = t1i - t3i;
  }
}

// Serves both directions, since sum and difference applied twice return twice the input: (3, 1)
// becomes (4, 2), then (6, 2). It is reached only for size 2, the one size whose radix-2 pass has
// halves of one element.
void plainRadix2(float* __restrict re, float* __restrict im, uint32_t size) {
  for (uint32_t b = 0; b < size; b += 2) {
    const float dr = re[b] - re[b + 1], di = im[b] - im[b + 1];
    re[b] += re[b + 1];
    im[b] += im[b + 1];
    re[b + 1] = dr;
    im[b + 1] = di;
  }
}

}  // namespace

Fft::Fft(uint32_t size) : size_(size), slot_(size), scratchRe_(size), scratchIm_(size) {
  assert(size >= 2 && (size & (size - 1)) == 0);
  uint32_t bits = 0;
  while ((1u << bits) < size) ++bits;
  // An odd power of two starts with one radix-2 pass, so every radix-4 pass but
  // the plain last one has quarters of at least four.
  uint32_t span = size;
  uint32_t twiddles = 0;
  // For size 8 this gives a radix-2 pass of span 8 with twiddles at 0..3, then a radix-4 pass of
  // span 4 with twiddles at 4..6. For size 2 the span drops to 1 and no radix-4 pass follows.
  if (bits % 2 == 1) {
    passes_.push_back(Pass{span, 2, twiddles});
    twiddles += span / 2;
    span /= 2;
  }
  for (; span >= 4; span /= 4) {
    passes_.push_back(Pass{span, 4, twiddles});
    // The last pass gets its three entries too, all for angle 0, although plainRadix4 does not
    // read them.
    twiddles += 3 * (span / 4);
  }
  cos_.resize(twiddles);
  sin_.resize(twiddles);
  for (const Pass& pass : passes_) {
    const uint32_t column = pass.span / pass.radix;
    const double step = 2.0 * 3.14159265358979323846 / pass.span;
    // Row 0 would be all ones, so it is not stored and row r sits at offset (r - 1) * column.
    for (uint32_t row = 1; row < pass.radix; ++row) {
      for (uint32_t j = 0; j < column; ++j) {
        // Each angle is computed directly in double, so no error builds up along a row. The
        // product row * j stays below the span and cannot overflow.
        const double angle = step * static_cast<double>(row * j);
        cos_[pass.twiddle + (row - 1) * column + j] = static_cast<float>(std::cos(angle));
        sin_[pass.twiddle + (row - 1) * column + j] = static_cast<float>(std::sin(angle));
      }
    }
  }
  // Slot p holds the bin whose digits (in the passes' radices, first pass
  // lowest) are p's digits read from the top.
  for (uint32_t p = 0; p < size; ++p) {
    uint32_t rest = p;
    uint32_t block = size;
    uint32_t bin = 0;
    uint32_t weight = 1;
    for (const Pass& pass : passes_) {
      // For size 8 and p = 5: block 4 gives digit 1, so bin = 1 with 1 left over; block 1 gives
      // digit 1 at weight 2, so bin = 3 and slot_[3] = 5.
      block /= pass.radix;
      bin += rest / block * weight;
      rest %= block;
      weight *= pass.radix;
    }
    slot_[bin] = p;
  }
}

// Works in place without the scratch arrays, so it can be const. re and im must each hold size_
// values and must not overlap, because the kernels take them as restrict pointers.
void Fft::ForwardToSlots(float* re, float* im) const {
  for (const Pass& pass : passes_) {
    const uint32_t span = pass.span;
    const float* c = cos_.data() + pass.twiddle;
    const float* s = sin_.data() + pass.twiddle;
    if (pass.radix == 2) {
      const uint32_t h = span / 2;
      if (h == 1) {
        plainRadix2(re, im, size_);
        continue;
      }
      for (uint32_t b = 0; b < size_; b += span) forwardRadix2(re + b, re + b + h, im + b, im + b + h, c, s, h);
      continue;
    }
    const uint32_t q = span / 4;
    if (q == 1) {
      plainRadix4<-1>(re, im, size_);
      continue;
    }
    for (uint32_t b = 0; b < size_; b += span) {
      float* r = re + b;
      float* i = im + b;
      // The three twiddle rows lie q entries apart: w^j at c, w^2j at c + q, w^3j at c + 2 * q.
      forwardRadix4(r, r + q, r + 2 * q, r + 3 * q, i, i + q, i + 2 * q, i + 3 * q, c, s, c + q, s + q, c + 2 * q,
                    s + 2 * q, q);
    }
  }
}

void Fft::InverseFromSlots(float* re, float* im) const {
  // The order must be the exact reverse of the forward one, because each pass expects the layout
  // that its forward counterpart left behind.
  for (auto it = passes_.rbegin(); it != passes_.rend(); ++it) {
    const Pass& pass = *it;
    const uint32_t span = pass.span;
    const float* c = cos_.data() + pass.twiddle;
    const float* s = sin_.data() + pass.twiddle;
    if (pass.radix == 2) {
      const uint32_t h = span / 2;
      if (h == 1) {
        plainRadix2(re, im, size_);
        continue;
      }
      for (uint32_t b = 0; b < size_; b += span) inverseRadix2(re + b, re + b + h, im + b, im + b + h, c, s, h);
      continue;
    }
    const uint32_t q = span / 4;
    if (q == 1) {
      plainRadix4<1>(re, im, size_);
      continue;
    }
    for (uint32_t b = 0; b < size_; b += span) {
      float* r = re + b;
      float* i = im + b;
      inverseRadix4(r, r + q, r + 2 * q, r + 3 * q, i, i + q, i + 2 * q, i + 3 * q, c, s, c + q, s + q, c + 2 * q,
                    s + 2 * q, q);
    }
  }
}

// Overwrites the object's scratch arrays, so calls of Forward and Inverse on one object must not
// overlap in time.
void Fft::Forward(float* re, float* im) {
  ForwardToSlots(re, im);
  std::copy(re, re + size_, scratchRe_.begin());
  std::copy(im, im + size_, scratchIm_.begin());
  for (uint32_t k = 0; k < size_; ++k) {
    // Gathers each bin from its slot. Reading from the copy matters, as writing re[k] directly
    // could destroy a value that a later bin still needs.
    re[k] = scratchRe_[slot_[k]];
    im[k] = scratchIm_[slot_[k]];
  }
}

void Fft::Inverse(float* re, float* im) {
  std::copy(re, re + size_, scratchRe_.begin());
  std::copy(im, im + size_, scratchIm_.begin());
  for (uint32_t k = 0; k < size_; ++k) {
    // The scatter that mirrors Forward's gather: bin k goes back to the slot where
    // InverseFromSlots looks for it.
    re[slot_[k]] = scratchRe_[k];
    im[slot_[k]] = scratchIm_[k];
  }
  InverseFromSlots(re, im);
}

}  // namespace mixer

/*
 * Keeps gain points sorted by clock and interpolates linearly between them. Add maintains the
 * order and allows one point per clock, which the binary searches and the division in GainAt rely
 * on. Fill and Steady evaluate whole blocks, and Prune drops points that are no longer needed. It
 * takes no lock itself.
 */
#include "audio/backend/fade_curve.h"

#include <algorithm>

namespace mixer {

void FadeCurve::Add(uint64_t clock, float gain) {
  auto it = std::lower_bound(points_.begin(), points_.end(), clock,
                             [](const Point& p, uint64_t c) { return p.clock < c; });
  if (it != points_.end() && it->clock == clock) {
    it->gain = gain;
    return;
  }
  points_.insert(it, Point{clock, gain});
}

// The range is half open: Remove(100, 200) takes a point at 100 and leaves one at 200.
void FadeCurve::Remove(uint64_t from, uint64_t to) {
  points_.erase(std::remove_if(points_.begin(), points_.end(),
                               [&](const Point& p) { return p.clock >= from && p.clock < to; }),
                points_.end());
}

float FadeCurve::GainAt(uint64_t clock) const {
  if (points_.empty()) return 1.0f;
  if (clock <= points_.front().clock) return points_.front().gain;
  if (clock >= points_.back().clock) return points_.back().gain;
  // The checks above put clock strictly between the first and last points, so next is neither
  // begin nor end and next - 1 exists.
  auto next = std::upper_bound(points_.begin(), points_.end(), clock,
                               [](uint64_t c, const Point& p) { return c < p.clock; });
  const Point& b = *next;
  const Point& a = *(next - 1);
  // Between gain 0 at clock 1000 and gain 1 at 2000, clock 1250 gives t = 0.25 and a gain of 0.25.
  const double t = static_cast<double>(clock - a.clock) / static_cast<double>(b.clock - a.clock);
  return static_cast<float>(a.gain + (static_cast<double>(b.gain) - a.gain) * t);
}

void FadeCurve::Fill(uint64_t start, uint32_t count, float* gains) const {
  if (points_.empty()) {
    std::fill(gains, gains + count, 1.0f);
    return;
  }
  // Constant stretches are filled at once; ramps frame by frame.
  uint32_t i = 0;
  while (i < count) {
    const uint64_t clock = start + i;
    if (clock >= points_.back().clock || clock < points_.front().clock) {
      const float g = GainAt(clock);
      uint32_t end = count;
      // With start 1000 and the first point at 1100, frames 0 to 99 are filled in one go. The
      // minimum is taken in 64 bits, so a far-off point is not cut short by the cast.
      if (clock < points_.front().clock) end = static_cast<uint32_t>(std::min<uint64_t>(count, points_.front().clock - start));
      std::fill(gains + i, gains + end, g);
      i = end;
      continue;
    }
    gains[i] = GainAt(clock);
    ++i;
  }
}

// On false, gain is left unset and the block needs Fill.
bool FadeCurve::Steady(uint64_t start, uint32_t count, float* gain) const {
  if (points_.empty()) {
    *gain = 1.0f;
    return true;
  }
  if (start >= points_.back().clock) {
    *gain = points_.back().gain;
    return true;
  }
  // The last frame may fall on the first point itself, where the gain is still constant.
  if (count > 0 && start + count - 1 <= points_.front().clock) {
    *gain = points_.front().gain;
    return true;
  }
  return false;
}

void FadeCurve::Prune(uint64_t clock) {
  // Keep the last point at or before clock: it anchors the ramp that runs now.
  size_t keepFrom = 0;
  for (size_t i = 0; i < points_.size(); ++i) {
    if (points_[i].clock <= clock) keepFrom = i;
  }
  // With points at 100, 200 and 300, clock 250 drops only the one at 100. If all lie later,
  // nothing goes.
  if (keepFrom > 0) points_.erase(points_.begin(), points_.begin() + static_cast<long>(keepFrom));
}

}  // namespace mixer

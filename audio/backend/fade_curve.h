#pragma once
// Fade points of a channel or a group on the output-frame clock: the gain is
// linear between points, holds the first point's value before it and the last
// point's value after it, and is 1 without points.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mixer {

class FadeCurve {
 public:
  void Add(uint64_t clock, float gain);            // replaces a point at the same clock
  void Remove(uint64_t from, uint64_t to);         // drops points with from <= clock < to
  void Clear() { points_.clear(); }
  bool Empty() const { return points_.empty(); }
  float GainAt(uint64_t clock) const;
  // gains[i] = GainAt(start + i) for i < count.
  void Fill(uint64_t start, uint32_t count, float* gains) const;
  // True, with that gain, when GainAt holds one value for start .. start + count - 1.
  bool Steady(uint64_t start, uint32_t count, float* gain) const;
  void Prune(uint64_t clock);                      // forgets points that no longer shape the gain from clock on
  size_t Count() const { return points_.size(); }

 private:
  struct Point {
    uint64_t clock;
    float gain;
  };
  std::vector<Point> points_;  // ascending clocks
};

}  // namespace mixer

#pragma once
// Scalar helpers of the maths types. Each is computed in double precision and
// rounded to float once, so results do not depend on the float library's accuracy.

#include <cmath>

namespace qon {

inline float Abs(float x) { return static_cast<float>(std::fabs(static_cast<double>(x))); }
inline float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(x))); }

}  // namespace qon

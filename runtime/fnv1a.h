#pragma once
// FNV-1a in 64 bits: a quick fingerprint of bytes, for telling one content
// from another (not for anything chosen to collide).

#include <cstddef>
#include <cstdint>

namespace qon {

inline constexpr uint64_t kFnv1aOffsetBasis = 14695981039346656037ull;
inline constexpr uint64_t kFnv1aPrime = 1099511628211ull;

// Folds `size` bytes into `hash`; a fingerprint starts from the offset basis.
inline uint64_t Fnv1a64(const uint8_t* bytes, size_t size, uint64_t hash = kFnv1aOffsetBasis) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnv1aPrime;
  return hash;
}

}  // namespace qon

#pragma once
// Series whose sums show the order of their additions in the last bits, and
// a bit-for-bit comparison, for the tests that guard the order of a sum.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tervok_test {

// n values of mixed magnitudes (2^-13 to 2^11) and signs, one in thirteen a
// negative zero, from a linear congruential sequence started at seed.
inline std::vector<float> awkward_series(std::size_t n, std::uint32_t seed) {
  const auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  std::vector<float> x(n);
  for (float& v : x) {
    const std::uint32_t r = next();
    const float mantissa = static_cast<float>(r >> 8) / 16777216.0f - 0.5f;
    const int scale = static_cast<int>(r % 7) * 4 - 12;
    v = (r % 13 == 0) ? -0.0f : std::ldexp(mantissa, scale);
  }
  return x;
}

// The number of values of two series that differ in any bit, a difference
// of length counting once.
inline std::size_t bits_differing(const std::vector<float>& a, const std::vector<float>& b) {
  std::size_t differing = a.size() == b.size() ? 0 : 1;
  for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
    if (std::bit_cast<std::uint32_t>(a[k]) != std::bit_cast<std::uint32_t>(b[k])) ++differing;
  }
  return differing;
}

}  // namespace tervok_test

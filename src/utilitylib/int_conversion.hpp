#pragma once
// Real-to-integer conversions with a defined result for every input.

#include <cmath>
#include <cstdint>
#include <limits>

namespace utilitylib {

// Truncates toward zero into a 32-bit integer. NaN gives 0; a value beyond
// the 32-bit range gives the nearest limit.
inline std::int32_t trunc_int(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}
inline std::int32_t trunc_int(float x) { return trunc_int(static_cast<double>(x)); }

// A 64-bit integer as a 32-bit one, held at the nearest limit beyond them.
inline std::int32_t saturate_int(std::int64_t v) {
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

}  // namespace utilitylib

#pragma once
// Narrowing of 64-bit integer results to the library's 32-bit integers.

#include <cstdint>
#include <limits>

namespace meridlib {

// A 64-bit value as a 32-bit integer, held at the nearest 32-bit limit when
// it lies beyond them.
inline int saturate_int(std::int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace meridlib

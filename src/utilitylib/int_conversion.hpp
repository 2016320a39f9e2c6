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

// Whole microseconds in x seconds, truncated toward zero, as an integral
// double. x is a binary value computed at the magnitude scale (x itself for
// a value read from decimal digits, the whole code for a second code split
// into fields), so it may lie a few units in the last place of scale below
// the decimal value it stands for: an x that lies at most four such units
// below a whole microsecond (in magnitude) counts as that microsecond. From
// a scale of 2^30 s on, where four units reach half a microsecond, x is
// truncated as it stands. NaN and infinities come back as x * 1e6.
inline double whole_microseconds(double x, double scale) {
  const double us = std::fabs(x) * 1.0e6;
  if (!std::isfinite(us)) return x * 1.0e6;
  const double s = std::fabs(scale);
  const double ulp = std::nextafter(s, std::numeric_limits<double>::infinity()) - s;
  double tolerance = 4.0 * ulp * 1.0e6;
  if (!(tolerance < 0.5)) tolerance = 0.0;
  const double whole = std::floor(us);
  const double next = whole + 1.0;
  return std::copysign(next - us <= tolerance ? next : whole, x);
}

// Milliseconds and microseconds of a whole number of microseconds us (as
// whole_microseconds gives it). Beyond the 32-bit range ims saturates and
// imc is the saturated difference of the saturated count and 1000 * ims; NaN
// gives zeros.
inline void split_microseconds(double us, std::int32_t& ims, std::int32_t& imc) {
  ims = trunc_int(us / 1000.0);
  imc = saturate_int(std::int64_t{trunc_int(us)} - 1000 * std::int64_t{ims});
}

// Milliseconds and microseconds of a fraction of a second held as a binary
// value. For the value nearest to a decimal fraction of up to six digits
// they are exactly its digits; further digits are truncated.
inline void split_fraction(double secfrac, std::int32_t& ims, std::int32_t& imc) {
  split_microseconds(whole_microseconds(secfrac, secfrac), ims, imc);
}

}  // namespace utilitylib

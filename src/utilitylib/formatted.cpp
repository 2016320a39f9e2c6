#include "formatted.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace utilitylib {
namespace {

// ---------------------------------------------------------------------------
// Output conversions

// A double has at most 767 significant decimal digits and at most 1074
// decimals; asking for more only adds zeros, which are appended by hand.
constexpr int exact_digit_limit = 780;
constexpr int exact_decimal_limit = 1080;

// Powers of five that fit in a 53-bit mantissa.
constexpr std::uint64_t pow5[] = {1ULL,
                                  5ULL,
                                  25ULL,
                                  125ULL,
                                  625ULL,
                                  3125ULL,
                                  15625ULL,
                                  78125ULL,
                                  390625ULL,
                                  1953125ULL,
                                  9765625ULL,
                                  48828125ULL,
                                  244140625ULL,
                                  1220703125ULL,
                                  6103515625ULL,
                                  30517578125ULL,
                                  152587890625ULL,
                                  762939453125ULL,
                                  3814697265625ULL,
                                  19073486328125ULL,
                                  95367431640625ULL,
                                  476837158203125ULL,
                                  2384185791015625ULL};

// Splits a finite positive value into an odd integer M and an exponent E with
// value = M * 2^E.
void odd_mantissa(double m, std::uint64_t& mant, int& e2) {
  const auto bits = std::bit_cast<std::uint64_t>(m);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  mant = bits & ((1ULL << 52) - 1);
  if (biased == 0) {
    e2 = -1074;
  } else {
    mant |= 1ULL << 52;
    e2 = biased - 1075;
  }
  const int tz = std::countr_zero(mant);
  mant >>= tz;
  e2 += tz;
}

// Tells whether m lies exactly halfway between two multiples of 10^p, and if
// so whether the lower multiple K (counted in units of 10^p) is even: then
// 2m / 10^p = 2K + 1 is an odd integer, and K is even when that integer is 1
// modulo 4, which is M modulo 4 since 5 is 1 modulo 4.
bool exact_half(double m, int p, bool& lower_even) {
  if (m == 0.0) return false;
  std::uint64_t mant = 0;
  int e2 = 0;
  odd_mantissa(m, mant, e2);
  if (e2 + 1 != p) return false;
  if (p > 0 && (p > 22 || mant % pow5[p] != 0)) return false;
  lower_even = (mant % 4) == 1;
  return true;
}

// Adds one unit in the last place of a digit string (points are skipped);
// returns true when the carry runs out of the first digit.
bool increment_digits(char* first, char* last) {
  for (char* c = last; c != first;) {
    --c;
    if (*c == '.') continue;
    if (*c != '9') {
      ++*c;
      return false;
    }
    *c = '0';
  }
  return true;
}

void append_asterisks(std::string& out, int w) { out.append(static_cast<std::size_t>(w), '*'); }

// Writes NaN and infinities; returns false for a finite value.
bool edit_special(std::string& out, double value, int w) {
  if (std::isfinite(value)) return false;
  if (w < 3) {
    append_asterisks(out, w);
    return true;
  }
  const auto pad = [&](std::string_view s) {
    out.append(static_cast<std::size_t>(w) - s.size(), ' ');
    out.append(s);
  };
  if (std::isnan(value)) {
    pad("NaN");
    return true;
  }
  const bool neg = value < 0;
  if (w == 3) {
    if (neg) {
      append_asterisks(out, w);
    } else {
      pad("Inf");
    }
  } else if (w >= 9) {
    pad(neg ? "-Infinity" : "+Infinity");
  } else {
    pad(neg ? "-Inf" : "+Inf");
  }
  return true;
}

// Rounds m >= 0 to n significant digits (any n >= 1) into digits[0..n-1].
void round_digits(double m, int n, char* digits, int& exponent) {
  if (m == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(n));
    exponent = 0;
    return;
  }
  const int exact = std::min(n, exact_digit_limit);
  char buf[exact_digit_limit + 16];
  const auto res = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, exact - 1);
  // The text is d[.ddd]e±xx: copy the digits, then read the exponent.
  const char* c = buf;
  int k = 0;
  digits[k++] = *c++;
  if (*c == '.') ++c;
  while (*c != 'e') digits[k++] = *c++;
  ++c;
  int x = 0;
  std::from_chars(*c == '+' ? c + 1 : c, res.ptr, x);
  // The library breaks exact ties to even; exact binary halves go away from zero.
  bool lower_even = false;
  if (exact == n && exact_half(m, x - n + 1, lower_even)) {
    const bool got_even = ((digits[n - 1] - '0') % 2) == 0;
    if (got_even == lower_even && increment_digits(digits, digits + n)) {
      digits[0] = '1';
      ++x;
    }
  }
  std::memset(digits + exact, '0', static_cast<std::size_t>(n - exact));
  exponent = x + 1;
}

}  // namespace

void edit_integer(std::string& out, std::int32_t value, int w, int m) {
  if (m == 0 && value == 0) {
    out.append(static_cast<std::size_t>(w), ' ');
    return;
  }
  // The magnitude of the most negative value does not fit in 32 bits.
  auto mag = static_cast<std::uint64_t>(value < 0 ? -static_cast<std::int64_t>(value) : value);
  char buf[16];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + mag % 10);
    mag /= 10;
  } while (mag != 0);
  const int ndig = std::max(n, m);
  const int len = ndig + (value < 0 ? 1 : 0);
  if (len > w) {
    append_asterisks(out, w);
    return;
  }
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (value < 0) out.push_back('-');
  out.append(static_cast<std::size_t>(ndig - n), '0');
  while (n > 0) out.push_back(buf[--n]);
}

void round_significant(double m, int n, char* digits, int& exponent) {
  round_digits(m, n, digits, exponent);
}

void edit_fixed(std::string& out, double value, int w, int d) {
  if (edit_special(out, value, w)) return;
  const double m = std::fabs(value);
  const int exact = std::min(d, exact_decimal_limit);
  // 309 integer digits, the point and the exact decimals.
  char buf[320 + exact_decimal_limit];
  const auto res = std::to_chars(buf + 1, buf + sizeof buf, m, std::chars_format::fixed, exact);
  char* first = buf + 1;
  char* last = res.ptr;
  // The library breaks exact ties to even; exact binary halves go away from zero.
  bool lower_even = false;
  if (exact == d && exact_half(m, -d, lower_even)) {
    const bool got_even = ((last[-1] - '0') % 2) == 0;
    if (got_even == lower_even && increment_digits(first, last)) *--first = '1';
  }
  const auto int_digits = static_cast<int>((d > 0 ? std::find(first, last, '.') : last) - first);
  bool all_zero = true;
  for (const char* c = first; c != last; ++c) {
    if (*c != '.' && *c != '0') all_zero = false;
  }
  const bool minus = value < 0 && !all_zero;
  // The zero before the point is dropped when the field is full without it.
  const bool lead_zero = int_digits == 1 && *first == '0';
  const int full = (minus ? 1 : 0) + int_digits + 1 + d;
  int len = full;
  if (len > w && lead_zero) len = full - 1;
  if (len > w) {
    append_asterisks(out, w);
    return;
  }
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (minus) out.push_back('-');
  if (len == full) out.append(first, static_cast<std::size_t>(int_digits));
  out.push_back('.');
  if (d > 0) {
    out.append(first + int_digits + 1, last);
    out.append(static_cast<std::size_t>(d - exact), '0');
  }
}

void edit_exponent(std::string& out, double value, int w, int d) {
  if (edit_special(out, value, w)) return;
  if (d < 1) {
    // No significant digit can be shown.
    append_asterisks(out, w);
    return;
  }
  const double m = std::fabs(value);
  const int exact = std::min(d, exact_digit_limit);
  char digits[exact_digit_limit];
  int e = 0;
  round_digits(m, exact, digits, e);
  const int ae = e < 0 ? -e : e;
  if (ae > 999) {
    append_asterisks(out, w);
    return;
  }
  const bool minus = value < 0;
  const int full = (minus ? 1 : 0) + 2 + d + 4;
  int len = full;
  if (len > w) len = full - 1;
  if (len > w) {
    append_asterisks(out, w);
    return;
  }
  out.append(static_cast<std::size_t>(w - len), ' ');
  if (minus) out.push_back('-');
  if (len == full) out.push_back('0');
  out.push_back('.');
  out.append(digits, static_cast<std::size_t>(exact));
  out.append(static_cast<std::size_t>(d - exact), '0');
  // Exponents of three digits give up the letter to keep the field width.
  if (ae <= 99) out.push_back('E');
  out.push_back(e < 0 ? '-' : '+');
  if (ae > 99) out.push_back(static_cast<char>('0' + ae / 100));
  out.push_back(static_cast<char>('0' + ae / 10 % 10));
  out.push_back(static_cast<char>('0' + ae % 10));
}

}  // namespace utilitylib

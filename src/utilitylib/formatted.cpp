#include "utilitylib/formatted.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <unordered_map>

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

// Rounds m >= 0 to n significant digits (any n >= 1) into digits[0..n-1],
// from the digits the library prints exactly.
void round_digits_exact(double m, int n, char* digits, int& exponent) {
  if (m == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(n));
    exponent = 0;
    return;
  }
  const int exact = std::min(n, exact_digit_limit);
  char buf[exact_digit_limit + 16];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, exact - 1);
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

// The powers of ten that a double holds exactly.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint32_t integer_powers[] = {1,      10,      100,      1000,      10000,
                                            100000, 1000000, 10000000, 100000000, 1000000000};
constexpr int product_digit_limit = 9;

// m times 10^k in one correctly rounded operation; false for a power of ten
// that a double does not hold exactly.
bool scaled_by_power(double m, int k, double& p) {
  constexpr int top = static_cast<int>(std::size(exact_powers)) - 1;
  if (k < -top || k > top) return false;
  p = k >= 0 ? m * exact_powers[k] : m / exact_powers[-k];
  return true;
}

// Rounds a normal m > 0 to n <= 9 significant digits through p, the one
// correctly rounded product of m and 10^(n-e), where 10^(e-1) <= m < 10^e.
// p lies below 2^30, within 2^-24 of the exact product, so the two round
// alike unless p is that near a tie; near one, for subnormals and beyond the
// exact powers of ten the result is false and the exact path decides. An
// exponent e one off still gives the digits of the exact path once p lies in
// [10^(n-1), 10^n): the exact product is then within 2^-24 of that range,
// where both paths round to 10^(n-1) at the same exponent.
bool round_digits_by_product(double m, int n, char* digits, int& exponent) {
  const auto biased = static_cast<int>((std::bit_cast<std::uint64_t>(m) >> 52) & 0x7ff);
  if (biased == 0) return false;
  // With 2^b <= m < 2^(b+1), floor(b log10 2) + 1 is e or one below it.
  const int b = biased - 1023;
  int e = ((b * 78913) >> 18) + 1;
  double p = 0;
  if (!scaled_by_power(m, n - e, p)) return false;
  if (p >= exact_powers[n]) {
    ++e;
    if (!scaled_by_power(m, n - e, p)) return false;
  }
  if (!(p >= exact_powers[n - 1] && p < exact_powers[n])) return false;
  const auto whole = static_cast<std::uint32_t>(p);
  const double fraction = p - static_cast<double>(whole);
  if (std::fabs(fraction - 0.5) <= 0x1p-20) return false;
  std::uint32_t v = whole + (fraction > 0.5 ? 1 : 0);
  if (v == integer_powers[n]) {
    v = integer_powers[n - 1];
    ++e;
  }
  for (int i = n; i-- > 0;) {
    digits[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  exponent = e;
  return true;
}

// Rounds m >= 0 to n significant digits (any n >= 1) into digits[0..n-1].
void round_digits(double m, int n, char* digits, int& exponent) {
  if (m != 0.0 && n <= product_digit_limit && round_digits_by_product(m, n, digits, exponent)) {
    return;
  }
  round_digits_exact(m, n, digits, exponent);
}

// Writes Ew.d of a finite value into the w characters at field.
void put_exponent(char* field, double value, int w, int d) {
  const auto asterisks = [&] { std::memset(field, '*', static_cast<std::size_t>(w)); };
  if (d < 1) {
    // No significant digit can be shown.
    asterisks();
    return;
  }
  const bool minus = value < 0;
  const std::int64_t full = (minus ? 1 : 0) + 2 + static_cast<std::int64_t>(d) + 4;
  std::int64_t len = full;
  if (len > w) len = full - 1;
  if (len > w) {
    asterisks();
    return;
  }
  char* c = field;
  std::memset(c, ' ', static_cast<std::size_t>(w - len));
  c += w - len;
  if (minus) *c++ = '-';
  if (len == full) *c++ = '0';
  *c++ = '.';
  // The digits go straight into the field.
  const int exact = std::min(d, exact_digit_limit);
  int e = 0;
  round_digits(std::fabs(value), exact, c, e);
  c += exact;
  std::memset(c, '0', static_cast<std::size_t>(d - exact));
  c += d - exact;
  const int ae = e < 0 ? -e : e;
  if (ae > 999) {
    asterisks();
    return;
  }
  // Exponents of three digits give up the letter to keep the field width.
  if (ae <= 99) *c++ = 'E';
  *c++ = e < 0 ? '-' : '+';
  if (ae > 99) *c++ = static_cast<char>('0' + ae / 100);
  *c++ = static_cast<char>('0' + ae / 10 % 10);
  *c = static_cast<char>('0' + ae % 10);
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
  const std::int64_t full = (minus ? 1 : 0) + int_digits + 1 + static_cast<std::int64_t>(d);
  std::int64_t len = full;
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
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(w));
  put_exponent(out.data() + at, value, w, d);
}

namespace detail {

void round_significant_exact(double m, int n, char* digits, int& exponent) {
  round_digits_exact(m, n, digits, exponent);
}

}  // namespace detail

}  // namespace utilitylib

namespace utilitylib {
namespace {

// ---------------------------------------------------------------------------
// Format texts

// Counts, widths and digits of a format text saturate here, so that no
// hostile number overflows; column counts of nX groups saturate far above.
constexpr std::int64_t number_cap = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t skip_cap = std::int64_t{1} << 62;

std::int64_t saturated_sum(std::int64_t a, std::int64_t b) { return std::min(a + b, skip_cap); }
std::int64_t saturated_product(std::int64_t a, std::int64_t b) {
  if (a == 0 || b == 0) return 0;
  return a > skip_cap / b ? skip_cap : a * b;
}

constexpr const char* unexpected_element = "Unexpected element in format";
constexpr const char* unexpected_end = "Unexpected end of format string";
constexpr const char* positive_width = "Positive width required in format";

enum class op : std::uint8_t { a, i, f, e, x, literal, slash, open, close };

// One element of a parsed format. Data descriptors keep their repeat count
// instead of being copied, and groups keep theirs with the index of their
// other parenthesis.
struct node {
  op kind;
  std::int64_t rep = 1;   // copies of a data descriptor, repeats of a group
  std::int64_t w = 0;     // field width (0 for A: the item's length); columns of
                          // nX; columns of a whole group made only of nX
  std::int64_t d = 0;     // decimals of F and E, minimum digits of I
  std::size_t match = 0;  // group: index of the other parenthesis
  std::size_t text = 0;   // literal: offset and length in the literal store
  std::size_t length = 0;
  bool pure_skip = false;  // group made only of nX and such groups
};

// A data descriptor of a plain format (below), with the columns that the nX
// before it skip.
struct plain_field {
  std::size_t node;
  std::int64_t skip;
};

struct parsed_format {
  std::vector<node> nodes;  // nodes[0] and the last node: the outer parentheses
  std::string literals;
  std::size_t restart = 1;  // where the walk starts again when items remain
  bool has_data = false;
  bool restart_has_data = false;
  std::size_t depth = 0;         // deepest nesting of inner groups
  const char* reason = nullptr;  // a malformed text: the reason and its column
  std::size_t column = 0;
  // A format of data descriptors and nX alone, without literal or "/": the
  // fields of its first record (at most plain_limit) in the order the walk
  // takes them. A statement with no more items than these transfers them in
  // that order and does nothing else, so it is read without the walk.
  bool plain = false;
  std::vector<plain_field> fields;
};

constexpr std::size_t plain_limit = 64;

bool is_digit_char(char c) { return c >= '0' && c <= '9'; }
char upper_char(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class format_parser {
 public:
  format_parser(std::string_view t, parsed_format& f) : t_(t), f_(f) {}

  // Parses the whole text; on failure the reason and column are set.
  bool parse();

 private:
  bool fail(const char* reason, std::size_t column) {
    f_.reason = reason;
    f_.column = column;
    return false;
  }
  // Moves past blanks; true when the text has ended.
  bool at_end() {
    while (p_ < t_.size() && t_[p_] == ' ') ++p_;
    return p_ == t_.size();
  }
  bool digit_next() { return !at_end() && is_digit_char(t_[p_]); }
  // Digits, blanks between them ignored, saturated.
  std::int64_t number() {
    std::int64_t v = 0;
    while (digit_next()) v = std::min(v * 10 + (t_[p_++] - '0'), number_cap);
    return v;
  }
  bool literal(std::size_t col);
  bool descriptor(char k, std::int64_t rep);
  // True when the E at the current position is followed by digits and no
  // point after them: an exponent width, where the next Ew.d has its point.
  bool exponent_width_next() const;
  void summarise();

  std::string_view t_;
  parsed_format& f_;
  std::size_t p_ = 0;
};

bool format_parser::literal(std::size_t col) {
  const char q = t_[p_++];
  node n{op::literal};
  n.text = f_.literals.size();
  while (true) {
    if (p_ == t_.size()) return fail("Unterminated character constant in format", col);
    if (t_[p_] == q) {
      // A doubled quote inside the literal stands for one quote.
      if (p_ + 1 < t_.size() && t_[p_ + 1] == q) {
        f_.literals.push_back(q);
        p_ += 2;
        continue;
      }
      ++p_;
      break;
    }
    f_.literals.push_back(t_[p_++]);
  }
  n.length = f_.literals.size() - n.text;
  f_.nodes.push_back(n);
  return true;
}

bool format_parser::descriptor(char k, std::int64_t rep) {
  node n{k == 'A' ? op::a : k == 'I' ? op::i : k == 'F' ? op::f : op::e};
  n.rep = rep;
  if (k == 'A') {
    // A without a width takes the declared length of its item.
    if (digit_next()) {
      const std::size_t wcol = p_;
      n.w = number();
      if (n.w == 0) return fail(positive_width, wcol);
    }
    f_.nodes.push_back(n);
    return true;
  }
  if (at_end()) return fail(unexpected_end, p_);
  if (!is_digit_char(t_[p_])) return fail(positive_width, p_);
  const std::size_t wcol = p_;
  n.w = number();
  if (n.w == 0) return fail(positive_width, wcol);
  if (k == 'I') {
    n.d = 1;
    if (!at_end() && t_[p_] == '.') {
      ++p_;
      if (at_end()) return fail(unexpected_end, p_);
      if (!is_digit_char(t_[p_])) return fail(unexpected_element, p_);
      const std::size_t mcol = p_;
      n.d = number();
      if (n.d > n.w) return fail("Minimum digits exceeds field width", mcol);
    }
    f_.nodes.push_back(n);
    return true;
  }
  if (at_end()) return fail(unexpected_end, p_);
  if (t_[p_] != '.') return fail("Period required in format", p_);
  ++p_;
  if (at_end()) return fail(unexpected_end, p_);
  if (!is_digit_char(t_[p_])) return fail(unexpected_element, p_);
  n.d = number();
  // An E right after Ew.d begins the next element, the comma being left out,
  // unless it is an exponent width (Ew.dEe), which is not part of the
  // accepted notation.
  if (k == 'E' && !at_end() && upper_char(t_[p_]) == 'E' && exponent_width_next()) {
    return fail(unexpected_element, p_);
  }
  f_.nodes.push_back(n);
  return true;
}

bool format_parser::exponent_width_next() const {
  std::size_t q = p_ + 1;
  bool digits = false;
  while (q < t_.size() && (t_[q] == ' ' || is_digit_char(t_[q]))) {
    if (t_[q] != ' ') digits = true;
    ++q;
  }
  return digits && (q == t_.size() || t_[q] != '.');
}

bool format_parser::parse() {
  if (at_end() || t_[p_] != '(') return fail("Missing initial left parenthesis in format", p_);
  ++p_;
  std::vector<std::size_t> opens{0};
  f_.nodes.push_back(node{op::open});
  bool after_open = true;
  bool after_comma = false;
  while (true) {
    if (at_end()) return fail(unexpected_end, p_);
    const std::size_t col = p_;
    const char c = upper_char(t_[p_]);
    if (c == ',') {
      if (after_open || after_comma) return fail(unexpected_element, col);
      after_comma = true;
      ++p_;
      continue;
    }
    if (c == ')') {
      if (after_comma) return fail(unexpected_element, col);
      ++p_;
      const std::size_t open = opens.back();
      opens.pop_back();
      node close{op::close};
      close.match = open;
      f_.nodes[open].match = f_.nodes.size();
      f_.nodes.push_back(close);
      // What follows the parenthesis closing the first one is not read.
      if (opens.empty()) break;
      after_open = false;
      after_comma = false;
      continue;
    }
    after_open = false;
    after_comma = false;
    if (c == '\'' || c == '"') {
      if (!literal(col)) return false;
      continue;
    }
    if (c == '/') {
      f_.nodes.push_back(node{op::slash});
      ++p_;
      continue;
    }
    std::int64_t rep = 1;
    const bool counted = is_digit_char(c);
    if (counted) {
      rep = number();
      if (at_end()) return fail(unexpected_end, p_);
    }
    const std::size_t kcol = p_;
    const char k = upper_char(t_[p_]);
    if (k == 'X') {
      ++p_;
      node n{op::x};
      n.w = rep;
      f_.nodes.push_back(n);
    } else if (counted && rep == 0) {
      return fail(unexpected_element, col);
    } else if (k == '(') {
      ++p_;
      node n{op::open};
      n.rep = rep;
      // The walk starts again at the last group of the outer list.
      if (opens.size() == 1) f_.restart = f_.nodes.size();
      opens.push_back(f_.nodes.size());
      f_.nodes.push_back(n);
      f_.depth = std::max(f_.depth, opens.size() - 1);
      after_open = true;
    } else if (k == 'A' || k == 'I' || k == 'F' || k == 'E') {
      ++p_;
      if (!descriptor(k, rep)) return false;
    } else {
      return fail(unexpected_element, kcol);
    }
  }
  summarise();
  return true;
}

// Marks the groups made only of nX with their total columns, and notes where
// data descriptors stand.
void format_parser::summarise() {
  struct group_sum {
    bool data = false;
    bool pure = true;
    std::int64_t skip = 0;
  };
  std::vector<group_sum> open_groups;
  std::vector<node>& nodes = f_.nodes;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    node& n = nodes[i];
    switch (n.kind) {
      case op::open:
        open_groups.emplace_back();
        break;
      case op::close: {
        const group_sum g = open_groups.back();
        open_groups.pop_back();
        node& o = nodes[n.match];
        o.pure_skip = g.pure;
        o.w = saturated_product(o.rep, g.skip);
        if (open_groups.empty()) {
          f_.has_data = g.data;
          break;
        }
        group_sum& parent = open_groups.back();
        parent.data = parent.data || g.data;
        parent.pure = parent.pure && g.pure;
        if (g.pure) parent.skip = saturated_sum(parent.skip, o.w);
        break;
      }
      case op::x:
        open_groups.back().skip = saturated_sum(open_groups.back().skip, n.w);
        break;
      case op::literal:
      case op::slash:
        open_groups.back().pure = false;
        break;
      default:
        open_groups.back().data = true;
        open_groups.back().pure = false;
        if (i >= f_.restart) f_.restart_has_data = true;
        break;
    }
  }
  // The outer parentheses are never skipped as a group.
  nodes[0].pure_skip = false;
}

// The characters of a format up to the parenthesis closing the first one
// (the whole text when it has none): the part that is parsed and the key of
// the cache.
std::string_view format_key(std::string_view t) {
  std::size_t p = 0;
  while (p < t.size() && t[p] == ' ') ++p;
  if (p == t.size() || t[p] != '(') return t;
  int depth = 0;
  for (; p < t.size(); ++p) {
    const char c = t[p];
    if (c == '\'' || c == '"') {
      const std::size_t q = t.find(c, p + 1);
      if (q == std::string_view::npos) return t;
      p = q;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')' && --depth == 0) {
      return t.substr(0, p + 1);
    }
  }
  return t;
}

struct key_hash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

void find_plain_fields(parsed_format& f);

// Each distinct format text is parsed once for the whole process; the few
// texts used last are found again without hashing, the last one first, since
// statements often repeat one format or alternate between two.
const parsed_format& parsed(std::string_view format) {
  static std::unordered_map<std::string, std::unique_ptr<parsed_format>, key_hash, std::equal_to<>>
      cache;
  struct recent_format {
    const parsed_format* f = nullptr;
    std::string key;
  };
  static std::array<recent_format, 4> slots;
  // The slots in order of use, the last one used first.
  static std::array<recent_format*, 4> recent = {&slots[0], &slots[1], &slots[2], &slots[3]};
  const auto to_front = [](std::size_t i) {
    const auto at = recent.begin() + static_cast<std::ptrdiff_t>(i);
    std::rotate(recent.begin(), at, at + 1);
  };
  // A well-formed key ends at its closing parenthesis, so a text that begins
  // with it has that key.
  for (std::size_t i = 0; i < recent.size(); ++i) {
    const recent_format& r = *recent[i];
    if (r.f != nullptr && r.f->reason == nullptr && format.starts_with(r.key)) {
      if (i > 0) to_front(i);
      return *r.f;
    }
  }
  const std::string_view key = format_key(format);
  auto it = cache.find(key);
  if (it == cache.end()) {
    auto f = std::make_unique<parsed_format>();
    if (format_parser(key, *f).parse()) find_plain_fields(*f);
    it = cache.emplace(std::string(key), std::move(f)).first;
  }
  // The text used longest ago gives up its place.
  recent_format& slot = *recent.back();
  slot.f = it->second.get();
  slot.key.assign(key);
  to_front(recent.size() - 1);
  return *slot.f;
}

// ---------------------------------------------------------------------------
// Walking a format

// The items of a statement, array elements one by one.
struct item_cursor {
  std::span<const item> items;
  std::size_t i = 0;
  std::size_t k = 0;
  int number = 1;  // of the current element within the statement, from 1

  explicit item_cursor(std::span<const item> list) : items(list) { settle(); }
  void settle() {
    while (i < items.size() && k >= items[i].count) {
      ++i;
      k = 0;
    }
  }
  bool done() const { return i >= items.size(); }
  void next() {
    ++k;
    ++number;
    settle();
  }
};

bool has_items(std::span<const item> items) { return !item_cursor(items).done(); }

struct frame {
  std::size_t open;
  std::int64_t left;
  std::uint64_t effects;  // the walk's count of effects when this pass began
};

// Walks the format against the items; the handler does the transfers. A
// nonzero result of the handler ends the walk and is returned.
//
// Every transfer, non-empty literal, slash and move counts as an effect. A
// pass through a group that had none (its literals are empty, or it holds
// nothing else) leaves all as it was, and so would every further pass: the
// group is left at once, so that "(2000000000(''))" ends as soon as it begins.
template <class H>
int walk(const parsed_format& f, std::span<const item> items, H& h) {
  static std::vector<frame> frames;
  if (frames.size() < f.depth + 1) frames.resize(f.depth + 1);
  item_cursor cur(items);
  std::size_t top = 0;
  std::size_t pc = 1;
  std::int64_t left = 0;
  bool restarted = false;
  std::uint64_t effects = 0;
  while (true) {
    const node& n = f.nodes[pc];
    switch (n.kind) {
      case op::a:
      case op::i:
      case op::f:
      case op::e: {
        if (cur.done()) return 0;
        if (left == 0) left = n.rep;
        if (const int st = h.data(n, cur.items[cur.i], cur.k, cur.number)) return st;
        ++effects;
        cur.next();
        if (--left == 0) ++pc;
        // After a restart nothing follows the last item.
        if (restarted && cur.done()) return 0;
        break;
      }
      case op::x:
        h.skip(n.w);
        if (n.w > 0) ++effects;
        ++pc;
        break;
      case op::literal:
        if (const int st = h.literal(std::string_view(f.literals).substr(n.text, n.length))) {
          return st;
        }
        if (n.length > 0) ++effects;
        ++pc;
        break;
      case op::slash:
        if (const int st = h.slash()) return st;
        ++effects;
        ++pc;
        break;
      case op::open:
        // A group of nX alone moves the position once by all its columns.
        if (n.pure_skip) {
          h.skip(n.w);
          if (n.w > 0) ++effects;
          pc = n.match + 1;
        } else {
          frames[top++] = {pc, n.rep, effects};
          ++pc;
        }
        break;
      case op::close:
        if (top == 0) {
          if (cur.done()) return 0;
          if (!f.restart_has_data) return h.exhausted();
          if (const int st = h.slash()) return st;
          restarted = true;
          pc = f.restart;
        } else if (--frames[top - 1].left > 0 && frames[top - 1].effects != effects) {
          frames[top - 1].effects = effects;
          pc = frames[top - 1].open + 1;
        } else {
          --top;
          ++pc;
        }
        break;
    }
  }
}

// Takes down the transfers of a walk with the skips before each, instead of
// doing them; a literal, a "/" or the restart ends it.
class field_recorder {
 public:
  explicit field_recorder(parsed_format& f) : f_(f) {}
  int data(const node& n, const item&, std::size_t, int) {
    f_.fields.push_back({static_cast<std::size_t>(&n - f_.nodes.data()), skip_});
    skip_ = 0;
    return 0;
  }
  void skip(std::int64_t n) { skip_ = saturated_sum(skip_, n); }
  int literal(std::string_view) { return 1; }
  int slash() { return 1; }
  int exhausted() { return 1; }

 private:
  parsed_format& f_;
  std::int64_t skip_ = 0;
};

void find_plain_fields(parsed_format& f) {
  for (const node& n : f.nodes) {
    if (n.kind == op::literal || n.kind == op::slash) return;
  }
  // Stand-in items enough for plain_limit fields: the walk takes the same
  // steps whatever the items are, until they run out.
  const item stand_in{item_kind::real, nullptr, plain_limit, 0};
  field_recorder r(f);
  walk(f, std::span<const item>(&stand_in, 1), r);
  f.plain = true;
}

std::size_t element_count(std::span<const item> items) {
  std::size_t n = 0;
  for (const item& it : items) n += it.count;
  return n;
}

const char* kind_name(item_kind k) {
  switch (k) {
    case item_kind::integer:
      return "INTEGER";
    case item_kind::real:
    case item_kind::double_real:
      return "REAL";
    case item_kind::text:
      return "CHARACTER";
  }
  return "";
}

// The kind a data descriptor takes, or null when the item fits.
const char* kind_misfit(const node& n, const item& it) {
  switch (n.kind) {
    case op::a:
      return it.kind == item_kind::text ? nullptr : "CHARACTER";
    case op::i:
      return it.kind == item_kind::integer ? nullptr : "INTEGER";
    default:
      return (it.kind == item_kind::real || it.kind == item_kind::double_real) ? nullptr : "REAL";
  }
}

std::string misfit_reason(const char* expected, const item& it, int number) {
  return std::string("Expected ") + expected + " for item " + std::to_string(number) +
         " in formatted transfer, got " + kind_name(it.kind);
}

double real_value(const item& it, std::size_t k) {
  return it.kind == item_kind::real ? static_cast<double>(static_cast<const float*>(it.data)[k])
                                    : static_cast<const double*>(it.data)[k];
}

// ---------------------------------------------------------------------------
// Writing

// Builds the records of one output statement. nX only adds pending blanks,
// written when something is written after them in the same record.
class record_writer {
 public:
  record_writer(unit u, std::string& out, std::size_t limit, bool text)
      : u_(u), out_(out), limit_(limit), text_(text) {}

  int data(const node& n, const item& it, std::size_t k, int number) {
    if (const char* expected = kind_misfit(n, it))
      fatal_error(u_, misfit_reason(expected, it, number));
    const std::int64_t w =
        (n.kind == op::a && n.w == 0) ? static_cast<std::int64_t>(it.length) : n.w;
    place(w);
    const int wi = static_cast<int>(w);
    const int di = static_cast<int>(n.d);
    switch (n.kind) {
      case op::a: {
        const char* s = static_cast<const char*>(it.data) + k * it.length;
        const auto len = static_cast<std::int64_t>(it.length);
        if (w >= len) {
          out_.append(static_cast<std::size_t>(w - len), ' ');
          out_.append(s, it.length);
        } else {
          out_.append(s, static_cast<std::size_t>(w));
        }
        break;
      }
      case op::i:
        edit_integer(out_, static_cast<const std::int32_t*>(it.data)[k], wi, di);
        break;
      case op::f:
        edit_fixed(out_, real_value(it, k), wi, di);
        break;
      default:
        edit_exponent(out_, real_value(it, k), wi, di);
        break;
    }
    return 0;
  }
  void skip(std::int64_t n) { pending_ = saturated_sum(pending_, n); }
  int literal(std::string_view s) {
    place(static_cast<std::int64_t>(s.size()));
    out_.append(s);
    return 0;
  }
  int slash() {
    if (text_) fatal_error(u_, "End of record");
    write_record(u_, out_);
    out_.clear();
    pending_ = 0;
    return 0;
  }
  int exhausted() { fatal_error(u_, "Exhausted data descriptors in format"); }

 private:
  // Writes the pending blanks before a field of w columns, which must fit the
  // record: a text record, or the longest record of a channel.
  void place(std::int64_t w) {
    if (static_cast<std::int64_t>(out_.size()) + pending_ + w > static_cast<std::int64_t>(limit_)) {
      fatal_error(u_, "End of record");
    }
    out_.append(static_cast<std::size_t>(pending_), ' ');
    pending_ = 0;
  }

  unit u_;
  std::string& out_;
  std::size_t limit_;
  bool text_;
  std::int64_t pending_ = 0;
};

// The longest record written on a channel, 2^20 characters, far above any
// record of the system: a format whose widths, skips or repeated literals
// would build a longer one ends in "End of record" at once, instead of
// exhausting the memory or writing for minutes.
constexpr std::size_t max_record_length = std::size_t{1} << 20;

std::string& output_buffer() {
  static std::string out;
  out.clear();
  return out;
}

// Parses or finds the format of a write; a malformed one is fatal.
const parsed_format& write_format(const unit& u, std::string_view format,
                                  std::span<const item> items) {
  const parsed_format& f = parsed(format);
  if (f.reason != nullptr) fatal_format_error(u, f.reason, format, f.column);
  if (!f.has_data && has_items(items)) fatal_error(u, "Exhausted data descriptors in format");
  return f;
}

// ---------------------------------------------------------------------------
// Reading

// Reads an I field: 0, or 1 for a bad character, 2 for a value beyond 32 bits.
int read_integer(std::string_view field, std::int32_t& value) {
  std::size_t i = 0;
  const auto next = [&]() -> int {
    while (i < field.size() && field[i] == ' ') ++i;
    return i < field.size() ? static_cast<unsigned char>(field[i++]) : -1;
  };
  int c = next();
  if (c == -1) {
    value = 0;
    return 0;
  }
  bool neg = false;
  if (c == '+' || c == '-') {
    neg = c == '-';
    c = next();
  }
  if (c == -1) return 1;
  std::int64_t v = 0;
  for (; c != -1; c = next()) {
    if (c < '0' || c > '9') return 1;
    // Saturating above the 32-bit range keeps the sum from overflowing.
    v = std::min<std::int64_t>(v * 10 + (c - '0'), std::int64_t{1} << 32);
  }
  if (neg) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max()) {
    return 2;
  }
  value = static_cast<std::int32_t>(v);
  return 0;
}

// Significant digits kept from a real field: more than any double needs to be
// rounded correctly; the rest only counts, and marks whether it was zero.
constexpr std::size_t kept_digit_limit = 800;

// The widest integers and the powers of ten that a float and a double hold
// exactly: a decimal within them is one correctly rounded division or
// multiplication away from its nearest value.
template <class T>
struct exact_decimal;
template <>
struct exact_decimal<float> {
  static constexpr std::uint64_t mantissa = std::uint64_t{1} << 24;
  static constexpr float powers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                     1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
};
template <>
struct exact_decimal<double> {
  static constexpr std::uint64_t mantissa = std::uint64_t{1} << 53;
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
};

// Reads the usual shape of an F or E field: blanks around a sign, digits with
// at most one point and an exponent, no blank inside, the digits and the
// power of ten exact in T. False for anything else, which read_real then reads.
template <class T>
bool read_exact_real(std::string_view field, std::int64_t d, T& value) {
  using exact = exact_decimal<T>;
  const char* c = field.data();
  const char* end = c + field.size();
  while (c != end && *c == ' ') ++c;
  while (end != c && end[-1] == ' ') --end;
  bool neg = false;
  if (c != end && (*c == '+' || *c == '-')) {
    neg = *c == '-';
    ++c;
  }
  // The digits are counted, so that a mantissa that wrapped around is refused.
  std::uint64_t mantissa = 0;
  const auto take_digits = [&] {
    const char* first = c;
    for (; c != end; ++c) {
      const unsigned digit = static_cast<unsigned char>(*c) - unsigned{'0'};
      if (digit > 9) break;
      mantissa = mantissa * 10 + digit;
    }
    return c - first;
  };
  std::int64_t count = take_digits();
  const bool point = c != end && *c == '.';
  // Without a point the field carries d implied decimals.
  std::int64_t scale = -d;
  if (point) {
    ++c;
    scale = -take_digits();
    count -= scale;
  }
  if (count == 0 || count > 19 || mantissa > exact::mantissa) return false;
  if (c != end) {
    // The exponent: a letter and an optional sign, or a sign; then 1 to 3 digits.
    const char k = *c++;
    bool eneg = false;
    if (k == 'E' || k == 'e' || k == 'D' || k == 'd') {
      if (c != end && (*c == '+' || *c == '-')) eneg = *c++ == '-';
    } else if (k == '+' || k == '-') {
      eneg = k == '-';
    } else {
      return false;
    }
    if (c == end || end - c > 3) return false;
    std::int64_t ex = 0;
    for (; c != end; ++c) {
      const unsigned digit = static_cast<unsigned char>(*c) - unsigned{'0'};
      if (digit > 9) return false;
      ex = ex * 10 + digit;
    }
    scale += eneg ? -ex : ex;
  }
  constexpr auto top = static_cast<std::int64_t>(std::size(exact::powers)) - 1;
  if (scale < -top || scale > top) return false;
  T v = static_cast<T>(mantissa);
  if (scale < 0) {
    v /= exact::powers[static_cast<std::size_t>(-scale)];
  } else {
    v *= exact::powers[static_cast<std::size_t>(scale)];
  }
  value = neg ? -v : v;
  return true;
}

// Reads an F or E field with d implied decimals in any shape, through the
// digits kept and the library's correctly rounded conversion; false when it
// is no number.
template <class T>
bool read_any_real(std::string_view field, std::int64_t d, T& value) {
  std::size_t i = 0;
  const auto next = [&]() -> int {
    while (i < field.size() && field[i] == ' ') ++i;
    return i < field.size() ? static_cast<unsigned char>(field[i++]) : -1;
  };
  const auto digit = [](int c) { return c >= '0' && c <= '9'; };
  int c = next();
  if (c == -1) {
    value = 0;
    return true;
  }
  bool neg = false;
  if (c == '+' || c == '-') {
    neg = c == '-';
    c = next();
  }
  char buf[kept_digit_limit + 32];
  std::size_t kept = 0;
  std::int64_t scale = 0;  // power of ten that multiplies the kept digits
  bool any = false;
  bool point = false;
  bool sticky = false;
  for (;; c = next()) {
    if (digit(c)) {
      any = true;
      if (point) --scale;
      if (kept == 0 && c == '0') continue;
      if (kept < kept_digit_limit) {
        buf[kept++] = static_cast<char>(c);
      } else {
        ++scale;
        sticky = sticky || c != '0';
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return false;
  // Without a point the field carries d implied decimals.
  if (!point) scale -= d;
  if (c != -1) {
    bool eneg = false;
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      c = next();
      if (c == '+' || c == '-') {
        eneg = c == '-';
        c = next();
      }
    } else if (c == '+' || c == '-') {
      eneg = c == '-';
      c = next();
    } else {
      return false;
    }
    if (!digit(c)) return false;
    std::int64_t ex = 0;
    for (; digit(c); c = next()) ex = std::min<std::int64_t>(ex * 10 + (c - '0'), 1000000000);
    if (c != -1) return false;
    scale += eneg ? -ex : ex;
  }
  T v = 0;
  if (kept > 0) {
    // A nonzero digit beyond those kept only breaks a tie, as a last 1 does.
    if (sticky) {
      buf[kept++] = '1';
      --scale;
    }
    const std::int64_t magnitude = scale + static_cast<std::int64_t>(kept);
    if (magnitude > 400) {
      v = std::numeric_limits<T>::infinity();
    } else if (magnitude >= -400) {
      buf[kept] = 'e';
      const auto end = std::to_chars(buf + kept + 1, buf + sizeof buf, scale).ptr;
      const auto r = std::from_chars(buf, end, v, std::chars_format::scientific);
      if (r.ec == std::errc::result_out_of_range) {
        v = magnitude > 0 ? std::numeric_limits<T>::infinity() : T{0};
      }
    }
  }
  value = neg ? -v : v;
  return true;
}

// Reads an F or E field with d implied decimals; false when it is no number.
template <class T>
bool read_real(std::string_view field, std::int64_t d, T& value) {
  return read_exact_real(field, d, value) || read_any_real(field, d, value);
}

// Reads the fields of one input statement from its records. A text record
// ends at its declared length, blanks standing after its characters; a file
// record ends with its characters.
class record_reader {
 public:
  record_reader(unit u, read_handling h, std::string_view rec, std::size_t end, bool text)
      : u_(u), h_(h), rec_(rec), end_(end), text_(text) {}

  // The status of a failure its handling covers; fatal otherwise.
  int fail(bool end_of_file, std::string_view reason) {
    if (end_of_file) {
      if (h_ == read_handling::status || h_ == read_handling::end_branch) return read_end_of_file;
    } else if (h_ == read_handling::status || h_ == read_handling::error_branch) {
      return 1;
    }
    fatal_error(u_, reason);
  }
  int first_record() {
    if (text_) return 0;
    if (read_record(u_, rec_) != read_ok) return fail(true, "End of file");
    end_ = rec_.size();
    return 0;
  }

  int data(const node& n, const item& it, std::size_t k, int number) {
    if (const char* expected = kind_misfit(n, it))
      return fail(false, misfit_reason(expected, it, number));
    const std::int64_t w =
        (n.kind == op::a && n.w == 0) ? static_cast<std::int64_t>(it.length) : n.w;
    // A text record ends the input at its end; a file record is padded with blanks.
    if (text_ && pos_ == end_) return fail(true, "End of file");
    const std::size_t columns = static_cast<std::size_t>(
        std::min<std::int64_t>(w, static_cast<std::int64_t>(end_ - pos_)));
    // The blanks after the characters of a text record count as missing.
    const std::string_view field = rec_.substr(std::min(pos_, rec_.size()), columns);
    pos_ += columns;
    switch (n.kind) {
      case op::a:
        read_text_field(field, w, static_cast<char*>(it.data) + k * it.length, it.length);
        return 0;
      case op::i: {
        const int r = read_integer(field, static_cast<std::int32_t*>(it.data)[k]);
        if (r == 1) return fail(false, "Bad value during integer read");
        if (r == 2) return fail(false, "Value overflowed during integer read");
        return 0;
      }
      default: {
        const bool ok = it.kind == item_kind::real
                            ? read_real(field, n.d, static_cast<float*>(it.data)[k])
                            : read_real(field, n.d, static_cast<double*>(it.data)[k]);
        return ok ? 0 : fail(false, "Bad value during floating point read");
      }
    }
  }
  void skip(std::int64_t n) {
    pos_ += static_cast<std::size_t>(
        std::min<std::int64_t>(n, static_cast<std::int64_t>(end_ - pos_)));
  }
  int literal(std::string_view) { return fail(false, "Constant string in input format"); }
  int slash() {
    if (text_ || read_record(u_, rec_) != read_ok) return fail(true, "End of file");
    end_ = rec_.size();
    pos_ = 0;
    return 0;
  }
  int exhausted() { return fail(false, "Exhausted data descriptors in format"); }

 private:
  // An A field of w columns, of which the record holds the first
  // field.size(): a field at least as long as the item gives its rightmost
  // characters, a shorter one goes to the left of the item, blanks elsewhere.
  static void read_text_field(std::string_view field, std::int64_t w, char* dest,
                              std::size_t length) {
    const auto len = static_cast<std::int64_t>(length);
    const auto present = static_cast<std::int64_t>(field.size());
    std::int64_t from = 0;
    if (w >= len) from = w - len;
    const std::int64_t n = std::min(std::max<std::int64_t>(present - from, 0), len);
    // The item may share its characters with the record being read.
    if (n > 0) std::memmove(dest, field.data() + from, static_cast<std::size_t>(n));
    std::memset(dest + n, ' ', static_cast<std::size_t>(len - n));
  }

  unit u_;
  read_handling h_;
  std::string_view rec_;
  std::size_t end_;
  std::size_t pos_ = 0;
  bool text_;
};

// Reads a statement along the plain fields of its format: the transfers and
// skips of the walk, in its order, without going through the format.
int read_plain(const parsed_format& f, std::span<const item> items, record_reader& r) {
  item_cursor cur(items);
  for (const plain_field& p : f.fields) {
    if (cur.done()) break;
    r.skip(p.skip);
    if (const int st = r.data(f.nodes[p.node], cur.items[cur.i], cur.k, cur.number)) return st;
    cur.next();
  }
  return 0;
}

// Reads one statement: the format first, then its records.
int read_statement(record_reader& r, const unit& u, read_handling h, std::string_view format,
                   std::span<const item> items, bool plain = true) {
  const parsed_format& f = parsed(format);
  if (f.reason != nullptr) {
    if (h == read_handling::status || h == read_handling::error_branch) return 1;
    fatal_format_error(u, f.reason, format, f.column);
  }
  if (!f.has_data && has_items(items)) return r.exhausted();
  if (const int st = r.first_record()) return st;
  if (plain && f.plain && element_count(items) <= f.fields.size()) return read_plain(f, items, r);
  return walk(f, items, r);
}

}  // namespace

void write_formatted_items(unit u, std::string_view format, std::span<const item> items) {
  const parsed_format& f = write_format(u, format, items);
  std::string& out = output_buffer();
  record_writer w(u, out, max_record_length, false);
  walk(f, items, w);
  write_record(u, out);
}

void write_text_items(text_record rec, std::string_view format, std::span<const item> items) {
  const unit u(internal_unit, rec.where);
  const parsed_format& f = write_format(u, format, items);
  std::string& out = output_buffer();
  record_writer w(u, out, rec.chars.size(), true);
  walk(f, items, w);
  // The record is built apart, so an item may be the text being written.
  std::copy(out.begin(), out.end(), rec.chars.begin());
  std::fill(rec.chars.begin() + static_cast<std::ptrdiff_t>(out.size()), rec.chars.end(), ' ');
}

int read_formatted_items(unit u, read_handling h, std::string_view format,
                         std::span<const item> items) {
  record_reader r(u, h, {}, 0, false);
  return read_statement(r, u, h, format, items);
}

int read_text_items(text_source src, read_handling h, std::string_view format,
                    std::span<const item> items) {
  const unit u(internal_unit, src.where);
  record_reader r(u, h, src.chars, src.length, true);
  return read_statement(r, u, h, format, items);
}

namespace detail {

bool read_exact_real(std::string_view field, std::int64_t d, float& value) {
  return utilitylib::read_exact_real(field, d, value);
}
bool read_exact_real(std::string_view field, std::int64_t d, double& value) {
  return utilitylib::read_exact_real(field, d, value);
}
bool read_any_real(std::string_view field, std::int64_t d, float& value) {
  return utilitylib::read_any_real(field, d, value);
}
bool read_any_real(std::string_view field, std::int64_t d, double& value) {
  return utilitylib::read_any_real(field, d, value);
}

int read_text_items_walked(text_source src, read_handling h, std::string_view format,
                           std::span<const item> items) {
  const unit u(internal_unit, src.where);
  record_reader r(u, h, src.chars, src.length, true);
  return read_statement(r, u, h, format, items, false);
}

}  // namespace detail

}  // namespace utilitylib

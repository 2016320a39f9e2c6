#include "utilitylib/free_form.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace utilitylib {

namespace {

// ---------------------------------------------------------------------------
// Writing

// Layout of a free-form real: w columns in all, d significant digits in the
// fixed form, the fixed form in w - trailing columns followed by that many
// blanks, and the exponent written with exponent_digits digits.
struct real_layout {
  int w;
  int d;
  int trailing;
  int exponent_digits;
};
constexpr real_layout single_layout{14, 7, 4, 2};
constexpr real_layout double_layout{23, 15, 5, 3};

// Appends the exponent form: sign or blank, d + 1 significant digits with the
// point after the first, "E", the exponent's sign and its digits.
void edit_free_exponent(std::string& out, double value, const real_layout& f) {
  char digits[16];
  int e = 0;
  round_significant(std::fabs(value), f.d + 1, digits, e);
  out += std::signbit(value) ? '-' : ' ';
  out += digits[0];
  out += '.';
  out.append(digits + 1, static_cast<std::size_t>(f.d));
  out += 'E';
  // The digits stand for 0.d1d2... times 10^e, so the written exponent is e - 1.
  int x = e - 1;
  out += x < 0 ? '-' : '+';
  x = std::abs(x);
  char tail[3];
  for (int k = f.exponent_digits - 1; k >= 0; --k) {
    tail[k] = static_cast<char>('0' + x % 10);
    x /= 10;
  }
  out.append(tail, static_cast<std::size_t>(f.exponent_digits));
}

// Appends one real in its w columns, in the fixed form when its value rounded
// to d significant digits lies from 0.1 up to below 10^d, else in the
// exponent form.
void edit_free_real(std::string& out, double value, const real_layout& f) {
  if (!std::isfinite(value)) {
    edit_fixed(out, value, f.w, f.d);
    return;
  }
  const double m = std::fabs(value);
  const int wf = f.w - f.trailing;
  if (m == 0.0) {
    edit_fixed(out, value, wf, f.d - 1);
    out.append(static_cast<std::size_t>(f.trailing), ' ');
    return;
  }
  // Rounding to d significant digits gives 0.d1...dd times 10^e; e is then the
  // number of digits before the point, and 0 to d is the whole fixed range.
  char digits[16];
  int e = 0;
  round_significant(m, f.d, digits, e);
  if (e >= 0 && e <= f.d) {
    edit_fixed(out, value, wf, f.d - e);
    out.append(static_cast<std::size_t>(f.trailing), ' ');
  } else {
    edit_free_exponent(out, value, f);
  }
}

// Columns that one element of an item takes, without its separating blank.
std::size_t free_width(const item& it) {
  switch (it.kind) {
    case item_kind::integer:
      return 11;
    case item_kind::real:
      return static_cast<std::size_t>(single_layout.w);
    case item_kind::double_real:
      return static_cast<std::size_t>(double_layout.w);
    case item_kind::text:
      break;
  }
  return it.length;
}

// ---------------------------------------------------------------------------
// Reading

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool is_separator(char c) { return is_blank(c) || c == ',' || c == '/'; }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The input of one statement: the current record and the position in it.
struct list_input {
  unit u;
  std::string_view record{};
  std::size_t pos = 0;
  // The last value was followed by blanks or a record end only, so that a
  // comma still to come belongs to its separator and is no null value.
  bool comma_open = false;
  // The characters of the last quoted text, its quotes undone.
  std::string quoted{};
};

[[noreturn]] void item_error(const list_input& in, const char* before, std::size_t item_no,
                             const char* after) {
  fatal_error(in.u, std::string(before) + std::to_string(item_no) + after);
}

void next_record(list_input& in) {
  if (read_record(in.u, in.record) != read_ok) fatal_error(in.u, "End of file");
  in.pos = 0;
}

bool at_end(const list_input& in) { return in.pos >= in.record.size(); }
char current(const list_input& in) { return in.record[in.pos]; }

void skip_blanks(list_input& in) {
  while (!at_end(in) && is_blank(current(in))) ++in.pos;
}

// Skips blanks, tabs and record ends up to the next character of a value, a
// comma or a slash.
void skip_to_value(list_input& in) {
  skip_blanks(in);
  while (at_end(in)) {
    next_record(in);
    skip_blanks(in);
  }
}

// Passes over the separator after a value: blanks and at most one comma; a
// slash and a record end stay for the next value.
void skip_separator(list_input& in) {
  skip_blanks(in);
  in.comma_open = at_end(in) || current(in) != ',';
  if (!in.comma_open) ++in.pos;
}

// One value of the input, given to as many items as its repeat count says.
struct list_value {
  bool null = true;
  bool quoted = false;
  std::string_view chars{};
};

// Reads a quoted text whose opening quote is at the current position; record
// ends inside it are dropped, a doubled quote stands for one.
void read_quoted(list_input& in, std::size_t item_no, list_value& value) {
  const char q = current(in);
  ++in.pos;
  in.quoted.clear();
  for (;;) {
    if (at_end(in)) {
      next_record(in);
      continue;
    }
    const std::string_view rest = in.record.substr(in.pos);
    const std::size_t k = rest.find(q);
    if (k == std::string_view::npos) {
      in.quoted.append(rest);
      in.pos = in.record.size();
      continue;
    }
    in.quoted.append(rest.substr(0, k));
    in.pos += k + 1;
    if (!at_end(in) && current(in) == q) {
      in.quoted += q;
      ++in.pos;
      continue;
    }
    break;
  }
  if (!at_end(in) && !is_separator(current(in))) {
    item_error(in, "Invalid string input in item ", item_no, "");
  }
  value.null = false;
  value.quoted = true;
  value.chars = in.quoted;
}

// Reads the next value for item item_no and its repeat count. Returns false
// when a slash ends the statement.
bool next_value(list_input& in, const item& it, std::size_t item_no, list_value& value,
                std::size_t& repeat) {
  skip_to_value(in);
  // A record end counts as a blank: a comma after it may still end the last value.
  if (in.comma_open && current(in) == ',') {
    ++in.pos;
    skip_to_value(in);
  }
  in.comma_open = false;
  const char c = current(in);
  if (c == '/') return false;
  value = list_value{};
  repeat = 1;
  if (c == ',') {
    // A comma with no value before it stands for one null value.
    ++in.pos;
    return true;
  }
  // Digits directly followed by '*' are a repeat count.
  std::size_t j = in.pos;
  while (j < in.record.size() && is_digit(in.record[j])) ++j;
  if (j > in.pos && j < in.record.size() && in.record[j] == '*') {
    // The count saturates: the statement's items run out long before.
    constexpr std::size_t limit = std::numeric_limits<std::size_t>::max();
    std::size_t r = 0;
    for (std::size_t k = in.pos; k < j; ++k) {
      const auto digit = static_cast<std::size_t>(in.record[k] - '0');
      r = r > (limit - digit) / 10 ? limit : r * 10 + digit;
    }
    if (r == 0) item_error(in, "Zero repeat count in item ", item_no, " of list input");
    repeat = r;
    in.pos = j + 1;
    if (at_end(in) || is_separator(current(in))) {
      skip_separator(in);
      return true;
    }
  }
  if (it.kind == item_kind::text && (current(in) == '\'' || current(in) == '"')) {
    read_quoted(in, item_no, value);
  } else {
    const std::size_t start = in.pos;
    while (!at_end(in) && !is_separator(current(in))) ++in.pos;
    value.null = false;
    value.chars = in.record.substr(start, in.pos - start);
  }
  skip_separator(in);
  return true;
}

enum class conversion { good, bad, overflow };

// An optional sign and digits, in the 32-bit range.
conversion convert_integer(std::string_view s, std::int32_t& v) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++i;
  if (i == s.size()) return conversion::bad;
  // Every character is checked before the range, so that 99999999999x is bad.
  constexpr std::uint64_t beyond = 2147483649u;
  std::uint64_t acc = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return conversion::bad;
    if (acc < beyond) acc = acc * 10 + static_cast<std::uint64_t>(s[i] - '0');
  }
  const std::uint64_t most = negative ? 2147483648u : 2147483647u;
  if (acc > most) return conversion::overflow;
  v = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(acc)
                                         : static_cast<std::int64_t>(acc));
  return conversion::good;
}

// Significant digits kept for the conversion; a longer mantissa is cut and,
// when a dropped digit is not zero, marked by one more digit 1, which keeps the
// nearest value: no halfway point between two doubles needs more digits.
constexpr std::size_t kept_digits = 800;
// Exponents beyond this give zero or an infinity whatever the kept digits.
constexpr std::int64_t exponent_limit = 100000;

// An optional sign, digits with at most one point, and an optional exponent
// (E, e, D or d with an optional sign and digits, or a sign and digits);
// the nearest value of F.
template <class F>
bool convert_real(std::string_view s, F& v) {
  std::size_t i = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) ++i;

  // The mantissa becomes an integer of significant digits times 10^scale.
  char buf[kept_digits + 16];
  std::size_t k = 0;
  std::int64_t scale = 0;
  bool any_digit = false;
  bool point = false;
  bool sticky = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (!is_digit(c)) break;
    any_digit = true;
    if (k == 0 && c == '0') {
      if (point) --scale;
    } else if (k < kept_digits) {
      buf[k++] = c;
      if (point) --scale;
    } else {
      if (c != '0') sticky = true;
      if (!point) ++scale;
    }
  }
  if (!any_digit) return false;

  std::int64_t exponent = 0;
  if (i < s.size()) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
      c = i < s.size() ? s[i] : '\0';
    }
    bool exponent_negative = false;
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      ++i;
    }
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return false;
      if (exponent < exponent_limit) exponent = exponent * 10 + (s[i] - '0');
    }
    if (exponent_negative) exponent = -exponent;
  }

  if (k == 0) {
    v = negative ? -F(0) : F(0);
    return true;
  }
  if (sticky) {
    buf[k++] = '1';
    --scale;
  }
  const std::int64_t e = std::clamp(scale + exponent, -exponent_limit, exponent_limit);
  buf[k++] = 'e';
  const auto [end, ec] = std::to_chars(buf + k, buf + sizeof buf, e);
  (void)ec;
  F x{};
  const auto r = std::from_chars(buf, end, x);
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range of F the nearest value is an infinity, below it zero.
    const auto digits = static_cast<std::int64_t>(k - 1);
    x = digits + e > 0 ? std::numeric_limits<F>::infinity() : F(0);
  }
  v = negative ? -x : x;
  return true;
}

// Gives one value to element n of an item.
void assign(const list_input& in, const item& it, std::size_t n, const list_value& value,
            std::size_t item_no) {
  switch (it.kind) {
    case item_kind::integer: {
      auto& v = static_cast<std::int32_t*>(it.data)[n];
      const conversion c = value.quoted ? conversion::bad : convert_integer(value.chars, v);
      if (c == conversion::bad) item_error(in, "Bad integer for item ", item_no, " in list input");
      if (c == conversion::overflow) {
        item_error(in, "Integer overflow while reading item ", item_no, "");
      }
      break;
    }
    case item_kind::real:
      if (value.quoted || !convert_real(value.chars, static_cast<float*>(it.data)[n])) {
        item_error(in, "Bad real number in item ", item_no, " of list input");
      }
      break;
    case item_kind::double_real:
      if (value.quoted || !convert_real(value.chars, static_cast<double*>(it.data)[n])) {
        item_error(in, "Bad real number in item ", item_no, " of list input");
      }
      break;
    case item_kind::text: {
      char* t = static_cast<char*>(it.data) + n * it.length;
      const std::size_t m = std::min(it.length, value.chars.size());
      std::memcpy(t, value.chars.data(), m);
      std::memset(t + m, ' ', it.length - m);
      break;
    }
  }
}

}  // namespace

void write_free_items(unit u, std::span<const item> items) {
  std::string out;
  // The record is sized once, so that no item makes it grow.
  std::size_t size = 0;
  for (const item& it : items) size += it.count * (1 + free_width(it));
  out.reserve(size);
  bool first = true;
  bool after_text = false;
  for (const item& it : items) {
    for (std::size_t n = 0; n < it.count; ++n) {
      // A text directly after a text follows it without a blank.
      const bool text = it.kind == item_kind::text;
      if (first || !(text && after_text)) out += ' ';
      first = false;
      after_text = text;
      switch (it.kind) {
        case item_kind::integer:
          edit_integer(out, static_cast<const std::int32_t*>(it.data)[n], 11, 1);
          break;
        case item_kind::real:
          edit_free_real(out, static_cast<double>(static_cast<const float*>(it.data)[n]),
                         single_layout);
          break;
        case item_kind::double_real:
          edit_free_real(out, static_cast<const double*>(it.data)[n], double_layout);
          break;
        case item_kind::text:
          out.append(static_cast<const char*>(it.data) + n * it.length, it.length);
          break;
      }
    }
  }
  write_record(u, out);
}

void read_free_items(unit u, std::span<const item> items) {
  list_input in{u};
  std::size_t total = 0;
  for (const item& it : items) total += it.count;
  // A statement without items still takes one record.
  if (total == 0) {
    next_record(in);
    return;
  }
  list_value value;
  std::size_t repeat = 0;
  std::size_t item_no = 0;
  for (const item& it : items) {
    for (std::size_t n = 0; n < it.count; ++n) {
      ++item_no;
      if (repeat == 0 && !next_value(in, it, item_no, value, repeat)) return;
      --repeat;
      if (!value.null) assign(in, it, n, value, item_no);
    }
  }
}

}  // namespace utilitylib

#include "utilitylib/format_builders.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/int_conversion.hpp"
#include "utilitylib/slots.hpp"
#include "utilitylib/text_utils.hpp"

namespace utilitylib {

namespace {

// The descriptors of the numbers of the latest lines, slot k for the k-th
// number; kept for the whole process and never cleared.
std::array<fixed_text<10>, 255> for_;

// Writes characters into a field from its first column, dropping what does
// not fit, so that a built format is cut to the declared length.
class text_writer {
 public:
  explicit text_writer(std::span<char> field) : field_(field) {
    std::fill(field_.begin(), field_.end(), ' ');
  }
  void put(char c) {
    if (n_ < field_.size()) field_[n_] = c;
    ++n_;
  }
  void put(std::string_view s) {
    for (char c : s) put(c);
  }
  // A count of 0 to 99 in as many digits as it needs; anything else as the
  // asterisks that a one- or two-digit field shows for it.
  void put_count(int v) {
    if (v < 0) {
      put('*');
    } else if (v <= 9) {
      put(static_cast<char>('0' + v));
    } else if (v <= 99) {
      put(static_cast<char>('0' + v / 10));
      put(static_cast<char>('0' + v % 10));
    } else {
      put("**");
    }
  }

 private:
  std::span<char> field_;
  std::size_t n_ = 0;
};

// The three lines and the stop of a format argument too short for a format.
[[noreturn]] void stop_short_format(std::size_t length, std::string_view stop_text) {
  const int declared = static_cast<int>(std::min<std::size_t>(length, 2147483647));
  write_free(6, "***/ VARIABLE FORMAT LENGTH IS:", declared);
  write_free(6, "***/ BUT SHOULD BE 8 OR MORE");
  write_free(6, "             premature ending");
  stop(stop_text);
}

// The single-precision value nearest to 10^n, for n from -38 to 38.
float power_of_ten(int n) { return static_cast<float>(std::pow(10.0, n)); }

}  // namespace

void coforstr(std::string_view line, std::span<char> format) {
  const std::string_view work = line.substr(0, 255);
  const std::size_t size = work.size();
  int k = 1;
  // The tokens are taken from the front of the line; start is the first
  // column not yet cut off.
  std::size_t start = 0;
  while (k <= 255) {
    const std::size_t first = work.find_first_not_of(' ', start);
    if (first == std::string_view::npos) break;
    const int nb = static_cast<int>(first - start);
    std::size_t end = work.find(' ', first);
    if (end == std::string_view::npos) end = size;
    const int w = static_cast<int>(end - start);
    const std::string_view token = work.substr(first, end - first);
    start = end;

    int p = 0;
    int pE = 0;
    int pe = 0;
    strpos(token, ".", p);
    strpos(token, "E", pE);
    strpos(token, "e", pe);

    fixed_text<10>& slot = for_[slot_of(k)];
    slot.blank();
    if (w <= 99) {
      text_writer desc(slot);
      if (p == 0 && pE == 0 && pe == 0) {
        desc.put('I');
        desc.put_count(w);
      } else {
        int d = 0;
        if (pE == 0 && pe == 0) {
          desc.put('F');
          d = w - nb - p;
        } else {
          desc.put('E');
          d = p > 0 ? pE + pe - p - 1 : 0;
        }
        desc.put_count(w);
        desc.put('.');
        desc.put_count(d);
      }
    }
    ++k;
  }

  text_writer out(format);
  out.put('(');
  int i = 1;
  while (i <= k - 1) {
    const fixed_text<10>& slot = for_[slot_of(i)];
    int run = 1;
    while (i + run <= k - 1 && for_[slot_of(i + run)] == slot) ++run;
    // A run too long for a two-digit count is left out, count and descriptor.
    if (run <= 99) {
      out.put_count(run);
      out.put(slot.trimmed());
    }
    i += run;
    if (i <= k - 1) out.put(',');
  }
  out.put(')');
}

void cbestfor(float value, std::span<char> format) {
  if (format.size() < 8) {
    stop_short_format(format.size(),
                      "CBESTFOR       *** ABORTED ! FORMAT < 8 CHARACTERS      ***");
  }
  // NaN and the infinities have no digits; the field holds "NaN", "+Inf" or "-Inf".
  if (std::isnan(value)) {
    write_text(format, "('(f3.0)')");
    return;
  }
  if (std::isinf(value)) {
    write_text(format, "('(f4.0)')");
    return;
  }
  const float x = std::fabs(value);
  if (x < 1.0e-36f) {
    write_text(format, "('(f2.0)')");
    return;
  }

  int n = trunc_int(std::log10(x)) + 1;
  // 10^39 is beyond single precision, so the largest values divide in two steps.
  float m = n <= 38 ? x / power_of_ten(n) : x / power_of_ten(38) / power_of_ten(n - 38);
  if (m < 0.1f) {
    m = m * 10.0f;
    n = n - 1;
  } else if (m >= 1.0f) {
    m = m / 10.0f;
    n = n + 1;
  }

  fixed_text<15> mantissa;
  write_text(mantissa, "(f9.6)", m);
  // The six decimals stand in columns 4 to 9.
  int s = 0;
  for (int i = 1; i <= 6; ++i) {
    if (mantissa[slot_of(3 + i)] != '0') s = i;
  }
  // A mantissa that rounds up to 1.000000 belongs to the next power of ten
  // (0.1 with n + 1) where, counted as having no decimals, it would give an
  // exponent form without digits, or an f field of n integer digits that
  // the value rounded to a unit (half away from zero) overflows; a value
  // just below 1 (n of 0) keeps (f2.0), which shows "1.", and one whose
  // units fit in the field keeps it (9999995 shows as "9999995.").
  const bool units_fit = n + 1 <= 8 && static_cast<double>(x) + 0.5 <
                                           static_cast<double>(power_of_ten(n));
  if (mantissa[1] == '1' && ((x >= 1.0f && !units_fit) || n < 0)) {
    n = n + 1;
    s = 1;
  }

  int w = 0;
  int limit = 0;
  if (x < 1.0f) {
    w = std::abs(n) + s + 2;
    limit = 9;
  } else {
    w = std::max(s + 1, n + 1);
    limit = 8;
  }
  const char* kind = "f";
  int d = 0;
  if (w > limit) {
    kind = "e";
    w = s + 6;
    d = s;
  } else {
    d = x < 1.0f ? std::abs(n) + s : w - n - 1;
  }
  if (value < 0.0f) w = w + 1;

  const fixed_text<1> letter(kind);
  if (w <= 9) {
    write_text(format, "('(',a1,i1,'.',i1,')')", letter, w, d);
  } else {
    write_text(format, "('(',a1,i2,'.',i1,')')", letter, w, d);
  }
}

void cbestfori(std::int32_t value, std::span<char> format) {
  if (format.size() < 8) {
    stop_short_format(format.size(),
                      "CBESTFORI      *** ABORTED ! FORMAT < 8 CHARACTERS      ***");
  }
  if (value == 0) {
    write_text(format, "('(i1)')");
    return;
  }
  // The magnitude is taken in single precision, where the most negative
  // integer has a magnitude as well.
  const float x = std::fabs(static_cast<float>(value));
  int w = trunc_int(std::log10(x)) + 1;
  if (value < 0) w = w + 1;
  if (w <= 9) {
    write_text(format, "('(i',i1,')')", w);
  } else {
    write_text(format, "('(i',i2,')')", w);
  }
}

void int_to_char(std::int32_t value, std::span<char> text, int& length) {
  // Width 1 holds 0 to 9, and each further power of ten one more digit;
  // a negative value needs one column more for its sign.
  static constexpr std::array<std::int32_t, 9> limits = {
      9, 99, 999, 9999, 99999, 999999, 9999999, 99999999, 999999999};
  static constexpr std::array<const char*, 11> formats = {
      "(i1 )", "(i2 )", "(i3 )", "(i4 )", "(i5 )", "(i6 )",
      "(i7 )", "(i8 )", "(i9 )", "(i10)", "(i11)"};
  int width = 10;
  for (std::size_t i = 0; i < limits.size(); ++i) {
    if (value >= 0 ? value <= limits[i] : value >= -limits[i]) {
      width = static_cast<int>(i) + 1;
      break;
    }
  }
  if (value < 0) width = width + 1;
  const fixed_text<8> fmt(formats[slot_of(width)]);
  write_text(text, fmt, value);
  strlen(std::string_view(text.data(), text.size()), length);
}

void real_to_string(float value, std::span<char> text, int& length) {
  fixed_text<8> fmt;
  cbestfor(value, fmt);
  write_text(text, fmt, value);
  strlen(std::string_view(text.data(), text.size()), length);
}

void uencfor_(std::span<char> format, std::string_view kind, int width, int decimals) {
  if (format.size() < 8) stop("UENCFOR :      *** ABORTED ! FORMAT < 8 CHARACTERS      ***");
  const fixed_text<1> letter(kind);
  if (letter[0] == 'i') {
    if (width <= 9) {
      write_text(format, "('(i',i1,')',4x)", width);
    } else {
      write_text(format, "('(i',i2,')',3x)", width);
    }
  } else if (width <= 9) {
    write_text(format, "('(',a1,i1,'.',i1,')',2x)", letter, width, decimals);
  } else if (decimals <= 9) {
    write_text(format, "('(',a1,i2,'.',i1,')',1x)", letter, width, decimals);
  } else {
    write_text(format, "('(',a1,i2,'.',i2,')')", letter, width, decimals);
  }
}

void udecfor_(std::string_view format, std::span<char> kind, int& width, int& decimals) {
  std::array<fixed_text<1>, 8> c;
  read_text(format, "(8a1)", c);
  std::fill(kind.begin(), kind.end(), ' ');
  if (!kind.empty()) kind[0] = c[1][0];
  if (c[1][0] == 'i') {
    decimals = 0;
    if (c[3][0] == ')') {
      read_text(format, "(2x,i1,5x)", width);
    } else if (c[4][0] == ')') {
      read_text(format, "(2x,i2,4x)", width);
    }
  } else if (c[3][0] == '.') {
    read_text(format, "(2x,i1,1x,i1,3x)", width, decimals);
  } else if (c[6][0] == ')') {
    // "(f10.5) ": the closing parenthesis is the 7th character.
    read_text(format, "(2x,i2,1x,i1,2x)", width, decimals);
  } else if (c[7][0] == ')') {
    // "(f12.10)": the closing parenthesis is the last character.
    read_text(format, "(2x,i2,1x,i2,1x)", width, decimals);
  }
}

}  // namespace utilitylib

#pragma once
// Formatted records: statements that read and write records of a channel or
// of a text variable through a format text in the edit-descriptor notation
// (A, Aw, Iw, Iw.m, Fw.d, Ew.d, nX, quoted literals, "/", repeat counts and
// nested groups). Each distinct format text is parsed once and kept.

#include <array>
#include <cstddef>
#include <cstdint>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"

namespace utilitylib {

// One item of a statement: a reference to a caller's variable, or to an array
// whose elements count as successive items in index order.
enum class item_kind : std::uint8_t { integer, real, double_real, text };

struct item {
  item_kind kind;
  void* data;          // first element
  std::size_t count;   // number of elements
  std::size_t length;  // declared length of one text element (0 for numbers)
};

namespace detail {

template <class T>
struct is_fixed_text : std::false_type {};
template <std::size_t N>
struct is_fixed_text<fixed_text<N>> : std::true_type {};

template <class T>
struct is_span : std::false_type {};
template <class T, std::size_t E>
struct is_span<std::span<T, E>> : std::true_type {};

template <class E>
item item_of_elements(E* p, std::size_t n) {
  using V = std::remove_const_t<E>;
  void* d = const_cast<V*>(p);
  if constexpr (std::is_same_v<V, std::int32_t>) {
    return {item_kind::integer, d, n, 0};
  } else if constexpr (std::is_same_v<V, float>) {
    return {item_kind::real, d, n, 0};
  } else if constexpr (std::is_same_v<V, double>) {
    return {item_kind::double_real, d, n, 0};
  } else if constexpr (is_fixed_text<V>::value) {
    return {item_kind::text, static_cast<void*>(const_cast<V*>(p)->data()), n, V::size()};
  } else {
    static_assert(sizeof(V) == 0, "an item is an int32, a float, a double or a fixed_text");
  }
}

// Turns one argument of a statement into an item. Texts given as
// std::string_view, std::span<char> or a string literal count as fixed-length
// texts of their own length; spans and std::vector of numbers or of
// fixed_text give arrays.
template <class T>
item item_of(T& x) {
  using V = std::remove_const_t<T>;
  if constexpr (std::is_same_v<V, std::string_view> || std::is_same_v<V, std::string>) {
    return {item_kind::text, const_cast<char*>(x.data()), 1, x.size()};
  } else if constexpr (std::is_same_v<V, std::span<char>> ||
                       std::is_same_v<V, std::span<const char>>) {
    return {item_kind::text, const_cast<char*>(x.data()), 1, x.size()};
  } else if constexpr (std::is_array_v<V> && std::is_same_v<std::remove_extent_t<V>, char>) {
    // A string literal: its characters without the terminating NUL.
    return {item_kind::text, const_cast<char*>(&x[0]), 1, std::extent_v<V> - 1};
  } else if constexpr (is_span<V>::value) {
    return item_of_elements(x.data(), x.size());
  } else if constexpr (std::is_array_v<V>) {
    return item_of_elements(&x[0], std::extent_v<V>);
  } else if constexpr (requires { x.data(); x.size(); typename V::value_type; } &&
                       !is_fixed_text<V>::value) {
    return item_of_elements(x.data(), x.size());
  } else {
    return item_of_elements(&x, 1);
  }
}

template <class T>
constexpr bool is_read_target = !std::is_const_v<T> && !std::is_same_v<T, std::string_view> &&
                                !std::is_same_v<T, std::string>;

}  // namespace detail

// A text variable used as one record: the destination of an internal write
// or the source of an internal read, with the place of the statement.
struct text_record {
  std::span<char> chars;
  std::source_location where;
  template <std::size_t N>
  text_record(fixed_text<N>& t,  // NOLINT: implicit
              std::source_location w = std::source_location::current())
      : chars(t.span()), where(w) {}
  text_record(std::span<char> s,  // NOLINT: implicit
              std::source_location w = std::source_location::current())
      : chars(s), where(w) {}
};

// A text read as one record: its characters, then blanks up to its declared
// length.
struct text_source {
  std::string_view chars;
  std::size_t length;
  std::source_location where;
  template <std::size_t N>
  text_source(const fixed_text<N>& t,  // NOLINT: implicit
              std::source_location w = std::source_location::current())
      : chars(t.view()), length(N), where(w) {}
  text_source(std::string_view s,  // NOLINT: implicit
              std::source_location w = std::source_location::current())
      : chars(s), length(s.size()), where(w) {}
  text_source(const char* s,  // NOLINT: implicit
              std::source_location w = std::source_location::current())
      : chars(s), length(chars.size()), where(w) {}
  // The text of n characters that the characters of s, cut to n, begin and
  // blanks fill: what "(a)" would read from a record into a text of n
  // characters, without the copy.
  text_source(std::string_view s, std::size_t n,
              std::source_location w = std::source_location::current())
      : chars(s.substr(0, n)), length(n), where(w) {}
};

// The non-template statements behind the templates below.
void write_formatted_items(unit u, std::string_view format, std::span<const item> items);
int read_formatted_items(unit u, read_handling h, std::string_view format,
                         std::span<const item> items);
void write_text_items(text_record rec, std::string_view format, std::span<const item> items);
int read_text_items(text_source src, read_handling h, std::string_view format,
                    std::span<const item> items);

// Writes one or more records on a channel through a format text.
//   Given:  u       channel and statement position
//           format  the format text; what follows the parenthesis closing the
//                   first one is ignored
//           items   the values, in order
//   Fatal (exit 2) on a malformed format, a kind that does not fit its
//   descriptor, or a failed write.
template <class... T>
void write_formatted(unit u, std::string_view format, const T&... items) {
  const std::array<item, sizeof...(T)> list{detail::item_of(items)...};
  write_formatted_items(u, format, list);
}

// Reads one or more records of a channel into the items through a format
// text. Without a read handling every failure is fatal; with one, the result
// is the status (0 good, negative at end of file, positive otherwise) of the
// failures that handling covers.
template <class... T>
void read_formatted(unit u, std::string_view format, T&... items) {
  static_assert((detail::is_read_target<T> && ...), "read items must be variables");
  const std::array<item, sizeof...(T)> list{detail::item_of(items)...};
  read_formatted_items(u, read_handling::none, format, list);
}
template <class... T>
int read_formatted(unit u, read_handling h, std::string_view format, T&... items) {
  static_assert((detail::is_read_target<T> && ...), "read items must be variables");
  const std::array<item, sizeof...(T)> list{detail::item_of(items)...};
  return read_formatted_items(u, h, format, list);
}

// Writes into a text variable: the whole variable is blanked, then written
// from its first column. Writing past its end, or a second record, is the
// fatal "End of record".
template <class... T>
void write_text(text_record rec, std::string_view format, const T&... items) {
  const std::array<item, sizeof...(T)> list{detail::item_of(items)...};
  write_text_items(rec, format, list);
}

// Reads the characters of a text as one record.
template <class... T>
void read_text(text_source src, std::string_view format, T&... items) {
  static_assert((detail::is_read_target<T> && ...), "read items must be variables");
  const std::array<item, sizeof...(T)> list{detail::item_of(items)...};
  read_text_items(src, read_handling::none, format, list);
}
template <class... T>
int read_text(text_source src, read_handling h, std::string_view format, T&... items) {
  static_assert((detail::is_read_target<T> && ...), "read items must be variables");
  const std::array<item, sizeof...(T)> list{detail::item_of(items)...};
  return read_text_items(src, h, format, list);
}

namespace detail {

// The two readers behind an F or E input field with d implied decimals, held
// to each other by the tests: the exact one takes the usual shape of a field
// whose digits and power of ten are exact in the item's precision, and is
// false when it leaves the field to the general one; the general one takes
// every field and is false for one that is no number.
bool read_exact_real(std::string_view field, std::int64_t d, float& value);
bool read_exact_real(std::string_view field, std::int64_t d, double& value);
bool read_any_real(std::string_view field, std::int64_t d, float& value);
bool read_any_real(std::string_view field, std::int64_t d, double& value);

// read_text_items through the walk of the format alone, never along the
// fields recorded for a plain format.
int read_text_items_walked(text_source src, read_handling h, std::string_view format,
                           std::span<const item> items);

// round_significant from the digits the library prints exactly, never from
// the quicker product with a power of ten.
void round_significant_exact(double m, int n, char* digits, int& exponent);

}  // namespace detail

// Output conversions shared with free-form writing. Each appends exactly w
// characters to out (w asterisks when the field cannot hold the value).
//   edit_integer  Iw.m of a 32-bit integer
//   edit_fixed    Fw.d of a value (single-precision values are passed exactly
//                 as doubles); exact binary halves round away from zero
//   edit_exponent Ew.d
// NaN and infinities are written as "NaN", "Inf"/"Infinity" with their sign.
void edit_integer(std::string& out, std::int32_t value, int w, int m);
// Rounds a finite value of magnitude m >= 0 to n significant decimal digits
// (1 <= n <= 40), exact binary halves away from zero.
//   Returned:  digits    n characters '0' to '9', the first not '0' unless m is 0
//              exponent  e such that the rounded value is 0.d1d2...dn times 10^e
//                        (0 when m is 0)
void round_significant(double m, int n, char* digits, int& exponent);
void edit_fixed(std::string& out, double value, int w, int d);
void edit_exponent(std::string& out, double value, int w, int d);

}  // namespace utilitylib

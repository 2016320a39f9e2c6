#pragma once
// Fixed-length texts: character fields of a declared length, padded with blanks.

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace utilitylib {

// Length of a text: the position (from 1) of its last character other than a
// blank, or 0 when every character is blank.
inline std::size_t text_length(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// True when two texts are equal once the shorter is padded with blanks.
inline bool padded_equal(std::string_view a, std::string_view b) {
  if (a.size() < b.size()) std::swap(a, b);
  return a.substr(0, b.size()) == b && text_length(a.substr(b.size())) == 0;
}

// A text of N characters. Assignment copies a value and cuts it to N
// characters or pads it with blanks; the field never holds anything else.
template <std::size_t N>
class fixed_text {
 public:
  fixed_text() { chars_.fill(' '); }
  fixed_text(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose
  fixed_text(const char* s) { assign(s); }       // NOLINT: implicit on purpose

  fixed_text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  fixed_text& operator=(const char* s) {
    assign(s);
    return *this;
  }

  void assign(std::string_view s) {
    const std::size_t n = std::min(N, s.size());
    std::copy_n(s.data(), n, chars_.data());
    std::fill(chars_.begin() + static_cast<std::ptrdiff_t>(n), chars_.end(), ' ');
  }
  void blank() { chars_.fill(' '); }

  static constexpr std::size_t size() { return N; }
  char* data() { return chars_.data(); }
  const char* data() const { return chars_.data(); }

  // Character i counted from 0; callers that follow a 1-based formula write
  // t[i - 1] once.
  char& operator[](std::size_t i) { return chars_[i]; }
  char operator[](std::size_t i) const { return chars_[i]; }

  // The whole field, trailing blanks included.
  std::string_view view() const { return {chars_.data(), N}; }
  std::span<char> span() { return {chars_.data(), N}; }
  // The field up to its length (without its trailing blanks).
  std::string_view trimmed() const { return view().substr(0, text_length(view())); }
  std::string str() const { return std::string(view()); }

  operator std::string_view() const { return view(); }  // NOLINT: implicit on purpose
  operator std::span<char>() { return span(); }           // NOLINT: implicit on purpose

  // Texts compare as the shorter one padded with blanks to the longer's length.
  friend bool operator==(const fixed_text& a, const fixed_text& b) { return a.chars_ == b.chars_; }
  friend bool operator==(const fixed_text& a, std::string_view b) { return padded_equal(a.view(), b); }
  friend bool operator==(const fixed_text& a, const char* b) {
    return padded_equal(a.view(), std::string_view(b));
  }

 private:
  std::array<char, N> chars_;
};

}  // namespace utilitylib

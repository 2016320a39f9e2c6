// The record layer reads the usual fields along quicker paths than the
// general ones: real fields whose digits and power of ten are exact, formats
// whose first record is read field by field without the walk, and lines read
// in place as texts of a declared length. These tests hold each quick path to
// the general one over large generated tables, bit for bit.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "utilitylib/formatted.hpp"

namespace {

using utilitylib::fixed_text;
using utilitylib::item;
using utilitylib::read_handling;

// A small deterministic generator, the same on every machine.
class generator {
 public:
  explicit generator(std::uint64_t seed) : state_(seed) {}
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  bool chance(int percent) { return below(100) < percent; }
  char digit() { return static_cast<char>('0' + below(10)); }

 private:
  std::uint64_t state_;
};

// A real field of the shapes met in data files and of odd ones: blanks
// around and inside, signs, points, the exponent forms E, e, D, d and a bare
// sign, long and overlong exponents, many digits, stray characters.
std::string real_field(generator& g) {
  std::string s;
  s.append(static_cast<std::size_t>(g.chance(60) ? g.below(6) : 0), ' ');
  if (g.chance(40)) s.push_back(g.chance(50) ? '-' : '+');
  if (g.chance(3)) s.push_back(' ');
  const int before = g.chance(10) ? g.below(25) : g.below(9);
  for (int i = 0; i < before; ++i) s.push_back(g.chance(15) ? '0' : g.digit());
  if (g.chance(70)) {
    s.push_back('.');
    const int after = g.chance(10) ? g.below(25) : g.below(9);
    for (int i = 0; i < after; ++i) s.push_back(g.chance(10) ? '0' : g.digit());
  }
  if (!s.empty() && g.chance(3)) s.insert(s.size() - static_cast<std::size_t>(g.below(2)), 1, ' ');
  if (g.chance(45)) {
    static constexpr std::string_view letters = "EeDd+-";
    const char letter = letters[static_cast<std::size_t>(g.below(6))];
    s.push_back(letter);
    if (letter != '+' && letter != '-') {
      if (g.chance(3)) s.push_back(' ');
      if (g.chance(60)) s.push_back(g.chance(50) ? '-' : '+');
    }
    const int digits = g.chance(10) ? g.below(6) : 1 + g.below(3);
    for (int i = 0; i < digits; ++i) s.push_back(g.chance(20) ? '0' : g.digit());
  }
  if (g.chance(2)) s.insert(static_cast<std::size_t>(g.below(static_cast<int>(s.size()) + 1)), 1,
                            "x.,*E"[g.below(5)]);
  s.append(static_cast<std::size_t>(g.chance(30) ? g.below(5) : 0), ' ');
  return s;
}

template <class T>
auto bits_of(T v) {
  if constexpr (sizeof(T) == 4) {
    return std::bit_cast<std::uint32_t>(v);
  } else {
    return std::bit_cast<std::uint64_t>(v);
  }
}

// Every field that the exact reader takes gets from it the bits the general
// reader gives; taken counts those it took.
template <class T>
void exact_reads_agree(const std::vector<std::string>& fields, std::int64_t d, int& taken) {
  taken = 0;
  for (const std::string& field : fields) {
    T exact = 7;
    if (!utilitylib::detail::read_exact_real(field, d, exact)) continue;
    ++taken;
    T general = 7;
    const bool ok = utilitylib::detail::read_any_real(field, d, general);
    ASSERT_TRUE(ok) << '"' << field << "\" d=" << d;
    ASSERT_EQ(bits_of(exact), bits_of(general)) << '"' << field << "\" d=" << d;
  }
}

TEST(ExactRealRead, GivesTheBitsOfTheGeneralReaderOnGeneratedFields) {
  generator g(20240611);
  std::vector<std::string> fields;
  for (int i = 0; i < 200000; ++i) fields.push_back(real_field(g));
  // Fields of the usual data widths, cut or padded as a record gives them.
  for (const int w : {8, 9, 10, 13, 14, 20}) {
    for (int i = 0; i < 20000; ++i) {
      std::string f = real_field(g);
      f.resize(static_cast<std::size_t>(w), ' ');
      fields.push_back(f);
    }
  }
  // The implied decimals of the program's formats and a few beyond.
  for (const std::int64_t d : {0, 1, 2, 3, 4, 5, 6, 7, 9, 13, 25}) {
    int floats = 0;
    int doubles = 0;
    exact_reads_agree<float>(fields, d, floats);
    exact_reads_agree<double>(fields, d, doubles);
    if (HasFatalFailure()) return;
    // The table reaches the exact reader often, and leaves it often.
    EXPECT_GT(floats, 40000) << d;
    EXPECT_GT(doubles, floats) << d;
    EXPECT_LT(doubles, static_cast<int>(fields.size()) * 9 / 10) << d;
  }
}

TEST(ExactRealRead, HandTableOfShapes) {
  struct case_t {
    const char* field;
    std::int64_t d;
    float want;
  };
  // Expected values worked out by hand from the input rules.
  const case_t cases[] = {
      {"  1.5  ", 2, 1.5f},    {"123", 2, 1.23f},      {"-123", 0, -123.0f},
      {"1.0+05", 0, 1.0e5f},   {"1.0D5", 0, 1.0e5f},   {"1.0e-5", 0, 1.0e-5f},
      {"15E1", 1, 15.0f},      {"15-1", 2, 0.015f},    {"+.25", 6, 0.25f},
      {"7.", 3, 7.0f},         {"16777216", 0, 16777216.0f},
  };
  for (const case_t& c : cases) {
    float v = 0;
    EXPECT_TRUE(utilitylib::detail::read_exact_real(c.field, c.d, v)) << c.field;
    EXPECT_EQ(v, c.want) << c.field;
  }
  // Signs of zero are kept on both paths.
  for (const char* zero : {"-0", "-0.000", "-.0E+03", "-0D-2"}) {
    float e = 1, a = 1;
    ASSERT_TRUE(utilitylib::detail::read_exact_real(zero, 2, e)) << zero;
    ASSERT_TRUE(utilitylib::detail::read_any_real(zero, 2, a)) << zero;
    EXPECT_TRUE(std::signbit(e) && e == 0 && std::signbit(a) && a == 0) << zero;
  }
  // Shapes left to the general reader: blanks inside, no digit, a mantissa
  // or a power of ten not exact in a float, exponents of four digits.
  for (const char* other : {"1 5", "- 1", "1.0E 5", "", "   ", "+", ".", "E5", "16777217",
                            "1.0E12", "1.0E-11", "1.0E0005", "12345678901234567890"}) {
    float v = 0;
    EXPECT_FALSE(utilitylib::detail::read_exact_real(other, 0, v)) << other;
  }
}

TEST(GeneralRealRead, RoundsOnceToTheItemsPrecision) {
  // 1 + 2^-24 is halfway between two floats and is a double; a decimal a
  // little above it must give the float above, not 1 through the double.
  float f = 0;
  ASSERT_TRUE(utilitylib::detail::read_any_real("1.000000059604644775390626", 0, f));
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
  ASSERT_TRUE(utilitylib::detail::read_any_real("1.000000059604644775390624", 0, f));
  EXPECT_EQ(f, 1.0f);
  // Overlong exponents saturate to an infinity or a zero of the field's sign.
  ASSERT_TRUE(utilitylib::detail::read_any_real("-1.0E99999999999", 0, f));
  EXPECT_EQ(f, -std::numeric_limits<float>::infinity());
  ASSERT_TRUE(utilitylib::detail::read_any_real("-1.0E-99999999999", 0, f));
  EXPECT_TRUE(f == 0 && std::signbit(f));
}

// The items of a statement, of the kinds given by letters: i integer, f float,
// d double, t text of 29 characters, s text of 5. Every element starts from
// the same filling, so that what a read leaves alone compares too.
struct item_set {
  std::array<std::int32_t, 16> ints{};
  std::array<float, 16> floats{};
  std::array<double, 16> doubles{};
  std::array<fixed_text<29>, 16> long_texts{};
  std::array<fixed_text<5>, 16> short_texts{};
  std::vector<item> items;

  explicit item_set(std::string_view kinds) {
    ints.fill(-7);
    floats.fill(-7.0f);
    doubles.fill(-7.0);
    for (auto& t : long_texts) t = fixed_text<29>("#");
    for (auto& t : short_texts) t = fixed_text<5>("#");
    std::size_t n[5] = {};
    for (const char k : kinds) {
      switch (k) {
        case 'i':
          items.push_back(utilitylib::detail::item_of(ints[n[0]++]));
          break;
        case 'f':
          items.push_back(utilitylib::detail::item_of(floats[n[1]++]));
          break;
        case 'd':
          items.push_back(utilitylib::detail::item_of(doubles[n[2]++]));
          break;
        case 't':
          items.push_back(utilitylib::detail::item_of(long_texts[n[3]++]));
          break;
        default:
          items.push_back(utilitylib::detail::item_of(short_texts[n[4]++]));
          break;
      }
    }
  }
  bool operator==(const item_set& o) const {
    return ints == o.ints && std::memcmp(&floats, &o.floats, sizeof floats) == 0 &&
           std::memcmp(&doubles, &o.doubles, sizeof doubles) == 0 &&
           std::memcmp(&long_texts, &o.long_texts, sizeof long_texts) == 0 &&
           std::memcmp(&short_texts, &o.short_texts, sizeof short_texts) == 0;
  }
};

// A record of digits, blanks, points, signs, exponent letters and separators,
// often shorter than the fields that read it.
std::string odd_record(generator& g) {
  static constexpr std::string_view chars = "0123456789012345678901234567890123456789     .+-E:T";
  std::string s;
  const int n = g.chance(20) ? g.below(8) : g.below(120);
  for (int i = 0; i < n; ++i) s.push_back(chars[static_cast<std::size_t>(g.below(51))]);
  return s;
}

// A time-vector record as the level-1 files hold it, sometimes damaged.
std::string time_vector_record(generator& g) {
  std::string s = "2001-02-03T04:05:06.789123Z";
  s += "   25.000";
  for (int i = 0; i < 4; ++i) {
    s += ' ';
    std::string v = std::to_string(g.below(20000) - 10000) + "." + std::to_string(g.below(999999));
    if (g.chance(5)) v += "E-" + std::to_string(g.below(20));
    s += std::string(v.size() < 10 ? 10 - v.size() : 0, ' ') + v;
  }
  if (g.chance(10)) s.resize(static_cast<std::size_t>(g.below(static_cast<int>(s.size()))));
  if (g.chance(5)) s[static_cast<std::size_t>(g.below(static_cast<int>(s.size()) + 1))] = 'x';
  return s;
}

TEST(PlainFieldRead, GivesTheValuesAndStatusesOfTheWalk) {
  struct case_t {
    const char* format;
    const char* kinds;  // the items given, which may be fewer or more than the fields
  };
  const case_t cases[] = {
      // The data record formats of the level-1 files.
      {"(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))", "tfdfff"},
      {"(A27,F9.3,F10.4,3E14.6)", "tfdfff"},
      {"(a24,1x,f9.4,1x,f10.5,3(1x,e14.6))", "tfdfff"},
      // Formats built for lines of numbers and for time texts and codes.
      {"(1I2,1F4.1,1E10.2)", "ifd"},
      {"(1F7.6)", "d"},
      {"(1I1,2I2)", "iii"},
      {"(i4,5(1x,i2))", "iiiiii"},
      {"(2x,i1,5x)", "i"},
      {"(2i3.2,i5,3x,i2.2,1x,i2.2,1x,i2.2,11x,f8.2)", "iiiiiif"},
      {"(a37,a14,e13.6)", "tsf"},
      {"(a37,a14,e20.13)", "ttd"},
      {"(a37,i7)", "ti"},
      {"(E14.6, E14.6, E14.6)", "ddd"},
      {"(8a1)", "ssssssss"},
      {"(a)", "t"},
      // Fewer items than fields, more (the walk restarts), groups, nX
      // groups, repeat counts, kinds that do not fit.
      {"(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))", "tf"},
      {"(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))", "tfdffffff"},
      {"(i4,5(1x,i2))", "iiiiiiiii"},
      {"(2(i2,2x),3(2x),f5.1,2(2(1x,i1)))", "iifiiii"},
      {"(3x,2(2x)a5,i3,f4.0)", "sif"},
      {"(3e14.5)", "ffffff"},
      {"(i3,f5.2)", "fi"},
      {"(a5,i3)", "st"},
      {"(i3,a)", "it"},
      {"(4x)", ""},
      {"(f6.2,1x)", "ddd"},
  };
  generator g(77);
  for (const case_t& c : cases) {
    for (int n = 0; n < 3000; ++n) {
      const std::string record = n % 3 == 0 ? time_vector_record(g) : odd_record(g);
      for (const std::size_t length : {record.size(), std::size_t{255}}) {
        const utilitylib::text_source src(record, length);
        item_set plain(c.kinds), walked(c.kinds);
        const int st_plain =
            utilitylib::read_text_items(src, read_handling::status, c.format, plain.items);
        const int st_walked = utilitylib::detail::read_text_items_walked(
            src, read_handling::status, c.format, walked.items);
        ASSERT_EQ(st_plain, st_walked) << c.format << " \"" << record << "\" " << length;
        ASSERT_TRUE(plain == walked) << c.format << " \"" << record << "\" " << length;
      }
    }
  }
}

TEST(TextSourceRead, ALineInPlaceReadsAsItsPaddedCopy) {
  // What the window reader does with each line compared with what it did:
  // the line copied into a 255-character text, then read.
  const char* format = "(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))";
  generator g(5);
  for (int n = 0; n < 20000; ++n) {
    std::string line = n % 2 == 0 ? time_vector_record(g) : odd_record(g);
    if (n % 50 == 0) line.append(static_cast<std::size_t>(200 + g.below(200)), '7');
    fixed_text<255> copy;
    copy.assign(line);
    item_set in_place("tfdfff"), copied("tfdfff");
    const int st_in_place =
        utilitylib::read_text_items({line, 255}, read_handling::status, format, in_place.items);
    const int st_copied =
        utilitylib::read_text_items(copy, read_handling::status, format, copied.items);
    ASSERT_EQ(st_in_place, st_copied) << '"' << line << '"';
    ASSERT_TRUE(in_place == copied) << '"' << line << '"';
  }
}

TEST(TextSourceRead, DeclaredLengthBoundsTheRecord) {
  fixed_text<5> a;
  fixed_text<5> b;
  std::int32_t k = 9;
  // Blanks stand after a shorter line up to the declared length.
  ASSERT_EQ(utilitylib::read_text({std::string_view("ab"), 12}, read_handling::status,
                                  "(a5,i3,a5)", a, k, b),
            0);
  EXPECT_EQ(a.view(), "ab   ");
  EXPECT_EQ(k, 0);
  EXPECT_EQ(b.view(), "     ");  // the four columns left of the twelve are blank
  // A field that begins at the declared length is the end of the file.
  EXPECT_EQ(utilitylib::read_text({std::string_view("ab"), 5}, read_handling::status,
                                  "(a5,i3)", a, k),
            utilitylib::read_end_of_file);
  // A longer line is cut at the declared length.
  k = 9;
  ASSERT_EQ(utilitylib::read_text({std::string_view("abcde12345"), 7}, read_handling::status,
                                  "(5x,i5)", k),
            0);
  EXPECT_EQ(k, 12);
}

// The digits and exponent of round_significant match those of the exact
// path; the first mismatch is reported.
void expect_exact_digits(double m, int n) {
  char quick[16];
  char exact[16];
  int quick_e = 0;
  int exact_e = 0;
  utilitylib::round_significant(m, n, quick, quick_e);
  utilitylib::detail::round_significant_exact(m, n, exact, exact_e);
  ASSERT_TRUE(std::string_view(quick, static_cast<std::size_t>(n)) ==
                  std::string_view(exact, static_cast<std::size_t>(n)) &&
              quick_e == exact_e)
      << std::hexfloat << m << " n=" << n << ": " << std::string_view(quick, n) << " e" << quick_e
      << " instead of " << std::string_view(exact, n) << " e" << exact_e;
}

TEST(ExponentDigits, EveryFloatOfWholeBinadesAtTheProgramsDigits) {
  // Binades of the curve values of the result file, all their floats, at
  // the digits of its panels and headers.
  for (const int n : {5, 6}) {
    for (const float first : {1.0f, 0x1p-7f, 0x1p13f}) {
      if (n == 6 && first != 1.0f) continue;
      const auto from = std::bit_cast<std::uint32_t>(first);
      const auto to = std::bit_cast<std::uint32_t>(2 * first);
      for (std::uint32_t b = from; b < to; ++b) {
        expect_exact_digits(static_cast<double>(std::bit_cast<float>(b)), n);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST(ExponentDigits, FloatsAcrossTheRangeAndNearEveryTie) {
  // Every 4099th positive float, subnormals and the largest included.
  for (std::uint64_t b = 1; b < 0x7f800000; b += 4099) {
    for (int n = 1; n <= 10; ++n) {
      expect_exact_digits(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(b))),
                          n);
      if (HasFatalFailure()) return;
    }
  }
  // The floats around decimals that end in a half at the rounded digit, and
  // around powers of ten, where the product is nearest a tie or a carry.
  generator g(99);
  for (int i = 0; i < 200000; ++i) {
    const int n = 1 + g.below(9);
    const int e = g.below(60) - 30;
    const double lead = static_cast<double>(g.next() % 900000000u + 100000000u) / 1e9;
    const double half = std::floor(lead * std::pow(10.0, n)) + (g.chance(20) ? 0.0 : 0.5);
    const auto f = static_cast<float>(half * std::pow(10.0, e - n));
    for (int step = -3; step <= 3; ++step) {
      auto b = std::bit_cast<std::uint32_t>(f);
      b = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) + step);
      const float v = std::bit_cast<float>(b);
      if (!std::isfinite(v) || v <= 0) continue;
      expect_exact_digits(static_cast<double>(v), n);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(ExponentDigits, RandomDoublesAndExactHalves) {
  generator g(3);
  for (int i = 0; i < 300000; ++i) {
    const std::uint64_t bits =
        (static_cast<std::uint64_t>(g.next()) << 32 | g.next()) & 0x7fffffffffffffffULL;
    const double m = std::bit_cast<double>(bits);
    if (!std::isfinite(m)) continue;
    expect_exact_digits(m, 1 + g.below(9));
    // Values of a few binades from the tenth to the thousands.
    expect_exact_digits(std::ldexp(1.0 + std::ldexp(static_cast<double>(g.next()), -32),
                                   g.below(14) - 4),
                        1 + g.below(9));
    if (HasFatalFailure()) return;
  }
  // Exact binary halves go away from zero, as the exact path rounds them.
  const std::pair<double, const char*> halves[] = {
      {0.125, "13"}, {2.5, "3"}, {0.0625, "63"}, {1.5, "2"}, {1234.5, "1235"}, {0.5, "5"}};
  for (const auto& [m, digits] : halves) {
    const int n = static_cast<int>(std::strlen(digits));
    char got[16];
    int e = 0;
    utilitylib::round_significant(m, n, got, e);
    EXPECT_EQ(std::string_view(got, static_cast<std::size_t>(n)), digits) << m;
    expect_exact_digits(m, n);
  }
}

}  // namespace

#include "formatted.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

using utilitylib::edit_exponent;
using utilitylib::edit_fixed;
using utilitylib::edit_integer;
using utilitylib::round_significant;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// Output conversions

TEST(EditInteger, DigitsMinimumDigitsAndAsterisks) {
  struct Case {
    std::int32_t value;
    int w, m;
    const char* expected;
  } cases[] = {
      {5, 2, 2, "05"},
      {5, 2, 1, " 5"},
      {0, 3, 1, "  0"},
      {1234, 3, 1, "***"},
      {-5, 4, 4, "****"},
      {-5, 3, 2, "-05"},
      {0, 5, 0, "     "},
      {7, 1, 0, "7"},
      {-7, 2, 1, "-7"},
      {-7, 1, 1, "*"},
      {2147483647, 10, 1, "2147483647"},
      {std::numeric_limits<std::int32_t>::min(), 11, 1, "-2147483648"},
      {std::numeric_limits<std::int32_t>::min(), 10, 1, "**********"},
      {42, 8, 5, "   00042"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " I" << c.w << "." << c.m);
    std::string out = "x";
    edit_integer(out, c.value, c.w, c.m);
    EXPECT_EQ(out, std::string("x") + c.expected);
  }
}

TEST(EditFixed, RoundingExactHalvesAwayFromZero) {
  struct Case {
    double value;
    int w, d;
    const char* expected;
  } cases[] = {
      // Boundary pairs: just below an exact binary half, and at it.
      {0.1249, 4, 2, "0.12"},
      {0.125, 4, 2, "0.13"},
      {-0.1249, 5, 2, "-0.12"},
      {-0.125, 5, 2, "-0.13"},
      {0.624, 4, 2, "0.62"},
      {0.625, 4, 2, "0.63"},
      {0.375, 4, 2, "0.38"},
      {std::nextafter(2.5, 0.0), 3, 0, " 2."},
      {2.5, 3, 0, " 3."},
      {0.49999999999999994, 2, 0, "0."},
      {0.5, 2, 0, "1."},
      {1.5, 3, 0, " 2."},
      {1234.5, 5, 0, "1235."},
      // 2^-10 = 0.0009765625 exactly: a half in the tenth decimal.
      {0.0009765625, 11, 9, "0.000976563"},
      {std::nextafter(0.0009765625, 0.0), 11, 9, "0.000976562"},
      // 0.005 is slightly above its decimal value in binary.
      {0.005, 4, 2, "0.01"},
      // 1.005 is slightly below its decimal value in binary.
      {1.005, 4, 2, "1.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " F" << c.w << "." << c.d);
    std::string out;
    edit_fixed(out, c.value, c.w, c.d);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(EditFixed, SignLeadingZeroAndAsterisks) {
  struct Case {
    double value;
    int w, d;
    const char* expected;
  } cases[] = {
      {-0.001, 6, 2, "  0.00"},
      {-0.0, 5, 2, " 0.00"},
      {0.5, 4, 3, ".500"},
      {0.5, 5, 3, "0.500"},
      {-0.5, 3, 1, "-.5"},
      {-0.5, 4, 1, "-0.5"},
      {-1.5, 3, 1, "***"},
      {0.2, 6, 2, "  0.20"},
      {12.5, 7, 2, "  12.50"},
      {12345.0, 5, 0, "*****"},
      {12345.0, 6, 0, "12345."},
      {0.3, 1, 0, "."},
      {1e300, 10, 2, "**********"},
      {1.0 / 3.0, 10, 7, " 0.3333333"},
      // A single-precision value is shown exactly as the double it is.
      {static_cast<double>(0.1f), 12, 10, "0.1000000015"},
      {123.456, 8, 3, " 123.456"},
      {-123.456, 8, 3, "-123.456"},
      {-123.456, 7, 3, "*******"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " F" << c.w << "." << c.d);
    std::string out;
    edit_fixed(out, c.value, c.w, c.d);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(EditFixed, ManyDecimalsAreExact) {
  // 2^-60 has exactly 60 decimals; beyond them come zeros.
  std::string out;
  edit_fixed(out, std::ldexp(1.0, -60), 72, 70);
  EXPECT_EQ(out, "0.0000000000000000008673617379884035472059622406959533691406250000000000");
  out.clear();
  edit_fixed(out, std::ldexp(1.0, -60), 1300, 1290);
  const std::string exact = "0.000000000000000000867361737988403547205962240695953369140625";
  EXPECT_EQ(out, std::string(8, ' ') + exact + std::string(1290 - 60, '0'));
}

TEST(EditExponent, FormsRoundingAndExponents) {
  struct Case {
    double value;
    int w, d;
    const char* expected;
  } cases[] = {
      {-123.456, 11, 3, " -0.123E+03"},
      {0.0, 10, 3, " 0.000E+00"},
      {-1.234e-5, 9, 3, "-.123E-04"},
      {-1.234e-5, 10, 3, "-0.123E-04"},
      {0.1249, 8, 2, "0.12E+00"},
      {0.125, 8, 2, "0.13E+00"},
      {124.9, 8, 2, "0.12E+03"},
      {125.0, 8, 2, "0.13E+03"},
      {-125.0, 9, 2, "-0.13E+03"},
      {9.9996, 10, 3, " 0.100E+02"},
      {1.5, 14, 5, "   0.15000E+01"},
      {static_cast<double>(1.0e10f), 14, 5, "   0.10000E+11"},
      {1e-100, 10, 3, " 0.100E-99"},
      {1e-101, 10, 3, " 0.100-100"},
      {-1e100, 10, 3, "-0.100+101"},
      {1.0, 4, 1, "****"},
      {1.0, 6, 1, ".1E+01"},
      {1.0, 5, 0, "*****"},
      {4.9406564584124654e-324, 12, 3, "   0.494-323"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " E" << c.w << "." << c.d);
    std::string out;
    edit_exponent(out, c.value, c.w, c.d);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(EditSpecial, NaNAndInfinitiesInEveryWidth) {
  struct Case {
    double value;
    int w;
    const char* expected;
  } cases[] = {
      {nan, 5, "  NaN"},   {nan, 3, "NaN"},          {nan, 2, "**"},
      {inf, 3, "Inf"},     {-inf, 3, "***"},         {inf, 4, "+Inf"},
      {-inf, 8, "    -Inf"}, {inf, 9, "+Infinity"}, {-inf, 10, " -Infinity"},
      {inf, 2, "**"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " w=" << c.w);
    std::string f, e, ff;
    edit_fixed(f, c.value, c.w, 1);
    edit_exponent(e, c.value, c.w, 1);
    EXPECT_EQ(f, c.expected);
    EXPECT_EQ(e, c.expected);
  }
}

TEST(RoundSignificant, DigitsAndExponent) {
  struct Case {
    double m;
    int n;
    const char* digits;
    int exponent;
  } cases[] = {
      {0.125, 2, "13", 0},
      {0.1249, 2, "12", 0},
      {125.0, 2, "13", 3},
      {4.5, 1, "5", 1},
      {std::nextafter(4.5, 0.0), 1, "4", 1},
      {2.5, 1, "3", 1},
      {9.5, 1, "1", 2},
      {0.5, 1, "5", 0},
      {0.0009765625, 6, "976563", -3},
      {std::nextafter(0.0009765625, 0.0), 6, "976562", -3},
      // The single-precision 0.05 written with 8 significant digits.
      {static_cast<double>(0.05f), 8, "50000001", -1},
      {1.0e10, 8, "10000000", 11},
      {0.0, 3, "000", 0},
      {4.9406564584124654e-324, 3, "494", -323},
      {1.0 / 3.0, 40, "3333333333333333148296162562473909929395", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.m << " to " << c.n);
    char digits[40];
    int e = 99;
    round_significant(c.m, c.n, digits, e);
    EXPECT_EQ(std::string(digits, static_cast<std::size_t>(c.n)), c.digits);
    EXPECT_EQ(e, c.exponent);
  }
}

}  // namespace

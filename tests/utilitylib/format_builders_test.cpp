#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "utilitylib/channels.hpp"
#include "support/console.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/format_builders.hpp"
#include "utilitylib/formatted.hpp"

namespace {

using utilitylib::fixed_text;

using FormatBuilders = tervok_test::ConsoleTest;

std::string built_format(std::string_view line) {
  fixed_text<255> format;
  utilitylib::coforstr(line, format);
  return std::string(format.trimmed());
}

std::string repeat(std::string_view s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A token's width counts the blanks in front of it, since the reader goes by columns: " 3.5" in
// the first row fills 4 columns with 1 decimal and gives F4.1. Neighbours with the same descriptor
// share one count, so "1 2 3" becomes 1I1,2I2.
TEST_F(FormatBuilders, LineFormats) {
  struct Case {
    std::string line;
    std::string format;
  };
  // The rows with 99 and 100 repeats stand on both sides of the largest two-digit count; at 100
  // nothing follows the comma. In the last row 345 starts in column 256, one past the part that is
  // looked at.
  const Case cases[] = {
      {"12 3.5 -1.25E+03", "(1I2,1F4.1,1E10.2)"},
      {"1 2 3", "(1I1,2I2)"},
      {".123456", "(1F7.6)"},
      {"1e5", "(1E3.0)"},
      {"1.5e3", "(1E5.1)"},
      {"-7", "(1I2)"},
      {"   12", "(1I5)"},
      {"1.0 2.0 3.0 4.0", "(1F3.1,3F4.1)"},
      {"  0.100000E+00  0.123456E+01 -0.987654E-02", "(3E14.6)"},
      {"12.    7", "(1F3.0,1I5)"},
      {"", "()"},
      {std::string(255, ' '), "()"},
      // Tokens that are no numbers still get a descriptor; the read with it fails.
      {"abc", "(1I3)"},
      {"1d5", "(1I3)"},
      {"1\t2", "(1I3)"},
      {"1e5.3", "(1E5.*)"},
      // A token wider than 99 columns leaves a count without descriptor.
      {std::string(100, '7'), "(1)"},
      {"5 " + std::string(99, '7'), "(1I1,1)"},
      {std::string(99, '7'), "(1I99)"},
      {"1" + repeat(" 2", 99), "(1I1,99I2)"},
      {"1" + repeat(" 2", 100), "(1I1,)"},
      // Only the first 255 characters are looked at.
      {"12" + std::string(252, ' ') + " 345", "(1I2)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line [" + c.line + "]");
    EXPECT_EQ(built_format(c.line), c.format);
  }
  EXPECT_EQ(out_.str(), "");
}

TEST_F(FormatBuilders, LineFormatReadsItsLine) {
  // Widths by hand: 5 blanks and 0.500 make 10, 3 blanks and 1.25E-02 make 11, 2 blanks and -3
  // make 4. Blanks after the last token add no descriptor.
  const fixed_text<72> line("     0.500   1.25E-02  -3    ");
  fixed_text<255> format;
  utilitylib::coforstr(line, format);
  EXPECT_EQ(format.trimmed(), "(1F10.3,1E11.2,1I4)");
  float f = 0.0f;
  float e = 0.0f;
  std::int32_t i = 0;
  EXPECT_EQ(utilitylib::read_text(line, utilitylib::read_handling::error_branch, format, f, e, i),
            0);
  EXPECT_EQ(f, 0.5f);
  EXPECT_EQ(e, 1.25e-2f);
  EXPECT_EQ(i, -3);

  double big = 0.0;
  // The variable is used again, so the shorter format has to blank out the rest of the earlier
  // one.
  utilitylib::coforstr("1e5", format);
  EXPECT_EQ(utilitylib::read_text("1e5", utilitylib::read_handling::error_branch, format, big), 0);
  EXPECT_EQ(big, 100000.0);

  // What cannot be read as numbers comes back through the error branch.
  const std::string wide_line(100, '7');
  const std::string_view wide(wide_line);
  // A hundred digits give the format (1), a count with nothing to repeat, and the failure shows up
  // at the read as a positive status.
  utilitylib::coforstr(wide, format);
  EXPECT_GT(utilitylib::read_text(wide, utilitylib::read_handling::error_branch, format, big), 0);
  // Here the format (1I3) is well formed, but the letter d is no digit for an integer field.
  utilitylib::coforstr("1d5", format);
  std::int32_t n = 0;
  EXPECT_GT(utilitylib::read_text("1d5", utilitylib::read_handling::error_branch, format, n), 0);
}

// Lines of four, two and one tokens run in this order, so that anything kept from a longer line
// would turn up as an extra descriptor or a wrong count.
TEST_F(FormatBuilders, LineFormatOfAShorterLineUsesOnlyItsOwnSlots) {
  EXPECT_EQ(built_format("1 2 3 4"), "(1I1,3I2)");
  EXPECT_EQ(built_format("5 6"), "(1I1,1I2)");
  EXPECT_EQ(built_format("1.5"), "(1F3.1)");
}

// The whole format would be (1I2,1F4.1); a field of six characters takes its beginning without
// stopping the run, although that is no longer a usable format.
TEST_F(FormatBuilders, LineFormatIsCutToItsField) {
  fixed_text<6> format("######");
  utilitylib::coforstr("12 3.5", format);
  EXPECT_EQ(format.str(), "(1I2,1");
  fixed_text<9> wide("#########");
  utilitylib::coforstr("12", wide);
  EXPECT_EQ(wide.str(), "(1I2)    ");
}

// The single-precision value just below v.
float below(float v) { return std::nextafter(v, 0.0f); }

TEST_F(FormatBuilders, BestRealFormat) {
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  struct Case {
    float value;
    std::string format;
    std::string written;  // the value written with it by real_to_string
  };
  const Case cases[] = {
      {12.5f, "(f4.1)", "12.5"},
      {-12.5f, "(f5.1)", "-12.5"},
      {0.05f, "(f4.2)", "0.05"},
      {0.5f, "(f3.1)", "0.5"},
      {0.1f, "(f3.1)", "0.1"},
      {123.456f, "(f7.3)", "123.456"},
      {1.0f, "(f2.0)", "1."},
      {1000.0f, "(f5.0)", "1000."},
      {1.5e6f, "(f8.0)", "1500000."},
      {1.5e7f, "(e8.2)", "0.15E+08"},
      {1.0e10f, "(e7.1)", "0.1E+11"},
      {-1.0e10f, "(e8.1)", "-0.1E+11"},
      {1.23456e-5f, "(e12.6)", "0.123456E-04"},
      {0.0f, "(f2.0)", "0."},
      {1.0e-37f, "(f2.0)", "0."},
      {-1.0e-37f, "(f2.0)", "0."},
      // Near the single-precision limit 10^39 cannot be formed.
      {3.0e38f, "(e7.1)", "0.3E+39"},
      {big, "(e12.6)", "0.340282E+39"},
      {-big, "(e13.6)", "-0.340282E+39"},
      // Mantissas that round up to 1.000000 take the next power of ten.
      {below(10.0f), "(f3.0)", "10."},
      {below(1.0e6f), "(f8.0)", "1000000."},
      {-below(1.0e6f), "(f9.0)", "-1000000."},
      {below(1.0e-11f), "(e7.1)", "0.1E-10"},
      {below(0.01f), "(f4.2)", "0.01"},
      {below(1.0f), "(f2.0)", "1."},
      {below(1.0e8f), "(e7.1)", "0.1E+09"},
      // ... but only where the field of their own power would not show them:
      // from 9999995 to 9999999 the mantissa rounds up, the value does not.
      {9999994.0f, "(f8.0)", "9999994."},
      {9999995.0f, "(f8.0)", "9999995."},
      {9999997.0f, "(f8.0)", "9999997."},
      {9999999.0f, "(f8.0)", "9999999."},
      {-9999995.0f, "(f9.0)", "-9999995."},
      {-9999999.0f, "(f9.0)", "-9999999."},
      {1.0e7f, "(e7.1)", "0.1E+08"},
      {-1.0e7f, "(e8.1)", "-0.1E+08"},
      // No digits to count: the field holds the word.
      {std::nanf(""), "(f3.0)", "NaN"},
      {inf, "(f4.0)", "+Inf"},
      {-inf, "(f4.0)", "-Inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    fixed_text<8> format("########");
    utilitylib::cbestfor(c.value, format);
    EXPECT_EQ(format.trimmed(), c.format);
    fixed_text<13> text;
    int length = -1;
    utilitylib::real_to_string(c.value, text, length);
    EXPECT_EQ(text.trimmed(), c.written);
    EXPECT_EQ(length, static_cast<int>(c.written.size()));
  }
  fixed_text<12> longer("############");
  utilitylib::cbestfor(12.5f, longer);
  EXPECT_EQ(longer.str(), "(f4.1)      ");
  EXPECT_EQ(out_.str(), "");
}

// The width includes the minus sign, so -45 needs 3 columns and INT_MIN needs 11.
TEST_F(FormatBuilders, BestIntegerFormat) {
  struct Case {
    std::int32_t value;
    std::string format;
  };
  const Case cases[] = {
      {0, "(i1)"},         {7, "(i1)"},          {-45, "(i3)"},
      {-1, "(i2)"},        {10, "(i2)"},         {99, "(i2)"},
      {100, "(i3)"},       {1000, "(i4)"},       {100000000, "(i9)"},
      {1000000000, "(i10)"}, {INT_MAX, "(i10)"}, {-1000000000, "(i11)"},
      {INT_MIN, "(i11)"},
      // In single precision 999999999 is 10^9, one digit more than it has.
      {999999999, "(i10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    fixed_text<8> format("########");
    utilitylib::cbestfori(c.value, format);
    EXPECT_EQ(format.trimmed(), c.format);
    // The value fits the format.
    fixed_text<11> text;
    utilitylib::write_text(text, format, c.value);
    // The writer puts asterisks into a field that is too narrow, so their absence proves that the
    // width suffices.
    EXPECT_EQ(text.trimmed().find('*'), std::string_view::npos);
  }
  fixed_text<8> format;
  utilitylib::cbestfori(INT_MIN, format);
  fixed_text<11> text;
  utilitylib::write_text(text, format, INT_MIN);
  EXPECT_EQ(text.str(), "-2147483648");
}

// Seven characters are one short of the 8 required. The run ends with status 0; cbestfor and
// cbestfori explain themselves on standard output as well, while uencfor_ writes its STOP line
// alone.
TEST_F(FormatBuilders, ShortFormatArgumentsStop) {
  const std::string lines =
      " ***/ VARIABLE FORMAT LENGTH IS:           7\n"
      " ***/ BUT SHOULD BE 8 OR MORE\n"
      "              premature ending\n";
  fixed_text<7> format("#######");
  EXPECT_EQ(end_status([&] { utilitylib::cbestfor(1.0f, format); }), 0);
  EXPECT_EQ(out_.str(), lines);
  EXPECT_EQ(err_.str(), "STOP CBESTFOR       *** ABORTED ! FORMAT < 8 CHARACTERS      ***\n");

  // The streams keep adding up, so they are emptied before the next exact comparison.
  out_.str("");
  err_.str("");
  EXPECT_EQ(end_status([&] { utilitylib::cbestfori(1, format); }), 0);
  EXPECT_EQ(out_.str(), lines);
  EXPECT_EQ(err_.str(), "STOP CBESTFORI      *** ABORTED ! FORMAT < 8 CHARACTERS      ***\n");

  out_.str("");
  err_.str("");
  EXPECT_EQ(end_status([&] { utilitylib::uencfor_(format, "f", 9, 6); }), 0);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "STOP UENCFOR :      *** ABORTED ! FORMAT < 8 CHARACTERS      ***\n");
  EXPECT_EQ(format.str(), "#######");
}

// The digits start at the left and length leaves out the padding. 999999999 must come without a
// leading blank, although cbestfori gives it ten columns.
TEST_F(FormatBuilders, IntegerTexts) {
  struct Case {
    std::int32_t value;
    std::string text;
  };
  const Case cases[] = {
      {0, "0"},          {9, "9"},           {10, "10"},
      {99, "99"},        {-1, "-1"},         {-9, "-9"},
      {-10, "-10"},      {999999999, "999999999"}, {1000000000, "1000000000"},
      {INT_MAX, "2147483647"}, {-999999999, "-999999999"},
      {-1000000000, "-1000000000"}, {INT_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value " + std::to_string(c.value));
    fixed_text<12> text("############");
    int length = -1;
    utilitylib::int_to_char(c.value, text, length);
    EXPECT_EQ(text.str(), c.text + std::string(12 - c.text.size(), ' '));
    EXPECT_EQ(length, static_cast<int>(c.text.size()));
  }
}

// Five characters cannot go into four columns: 12345 and -12.5 end the run with status 2 instead
// of being cut or turned into asterisks.
TEST_F(FormatBuilders, NumberTextTooShortIsEndOfRecord) {
  fixed_text<4> text;
  int length = 0;
  EXPECT_EQ(end_status([&] { utilitylib::int_to_char(12345, text, length); }), 2);
  EXPECT_NE(err_.str().find("End of record"), std::string::npos);
  err_.str("");
  EXPECT_EQ(end_status([&] { utilitylib::real_to_string(-12.5f, text, length); }), 2);
  EXPECT_NE(err_.str().find("End of record"), std::string::npos);
}

TEST_F(FormatBuilders, FormatCodes) {
  struct Case {
    std::string kind;
    int width;
    int decimals;
    std::string code;
  };
  const Case cases[] = {
      {"i", 5, 0, "(i5)    "},   {"i", 12, 3, "(i12)   "},
      {"f", 9, 6, "(f9.6)  "},   {"e", 12, 5, "(e12.5) "},
      {"f", 12, 10, "(f12.10)"}, {"I", 5, 0, "(I5.0)  "},
      {"e", 99, 99, "(e99.99)"}, {"f", 1, 0, "(f1.0)  "},
      {"i", 100, 0, "(i**)   "}, {"f", 5, 12, "(f5.*)  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fixed_text<8> code("########");
    utilitylib::uencfor_(code, c.kind, c.width, c.decimals);
    EXPECT_EQ(code.str(), c.code);
  }
  fixed_text<10> longer("##########");
  utilitylib::uencfor_(longer, "f", 9, 6);
  EXPECT_EQ(longer.str(), "(f9.6)    ");
}

TEST_F(FormatBuilders, FormatCodesReadBackToTheirDescriptor) {
  // Every layout: integer widths of one and two digits, real widths of one
  // digit, and two-digit widths with one- and two-digit decimals.
  for (const char* kind : {"i", "f", "e", "a"}) {
    for (int width = 1; width <= 99; ++width) {
      // A one-digit width leaves one digit for the decimals, a longer one leaves two. Decimals
      // beyond the width, as in f1.9, are included because the code is just text here.
      const int last = kind[0] == 'i' ? 0 : (width <= 9 ? 9 : 99);
      for (int decimals = 0; decimals <= last; ++decimals) {
        fixed_text<8> code;
        utilitylib::uencfor_(code, kind, width, decimals);
        fixed_text<1> k;
        int w = -1;
        int d = -1;
        utilitylib::udecfor_(code, k, w, d);
        ASSERT_EQ(k.str(), kind) << code.str();
        ASSERT_EQ(w, width) << code.str();
        ASSERT_EQ(d, decimals) << code.str();
      }
    }
  }
}

TEST_F(FormatBuilders, FormatCodeOfNoLayoutLeavesItsNumbers) {
  struct Case {
    std::string code;
    std::string kind;
    int width;
    int decimals;
  };
  const Case cases[] = {
      {"abcdefgh", "b", 3, 4},  // nothing matches: width and decimals stay
      {"(i123)  ", "i", 3, 0},  // kind i sets its decimals even then
      {"(f123456", "f", 3, 4},
      {"        ", " ", 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    fixed_text<1> k("#");
    int w = 3;
    int d = 4;
    utilitylib::udecfor_(c.code, k, w, d);
    EXPECT_EQ(k.str(), c.kind);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(d, c.decimals);
  }
  fixed_text<1> k;
  int w = 0;
  int d = 0;
  EXPECT_EQ(end_status([&] { utilitylib::udecfor_("(fx.6)  ", k, w, d); }), 2);
  EXPECT_NE(err_.str().find("Bad value during integer read"), std::string::npos);
}

}  // namespace

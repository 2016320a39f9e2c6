#include "utilitylib/free_form.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/console.hpp"

namespace {

using utilitylib::fixed_text;
using utilitylib::read_free;
using utilitylib::write_free;

// A real and the field it is written in.
template <class T>
struct RealCase {
  T value;
  const char* field;
};

class FreeFormTest : public tervok_test::ConsoleTest {
 protected:
  void input(const std::string& text) { console_.input(text); }
  // The record that one free-form statement wrote on standard output.
  template <class... T>
  std::string written(const T&... items) {
    out_.str("");
    write_free(6, items...);
    return out_.str();
  }
  // Each value alone makes a record of its separating blank and its field.
  template <class T, std::size_t N>
  void expect_fields(const RealCase<T> (&cases)[N]) {
    for (const RealCase<T>& c : cases) {
      SCOPED_TRACE(c.field);
      EXPECT_EQ(written(c.value), std::string(" ") + c.field + "\n");
    }
  }
  // Runs a statement that must end the run with a fatal error of the given
  // reason: the position line, then the reason line, and exit status 2.
  void expect_fatal(const std::function<void()>& statement, const std::string& reason) {
    err_.str("");
    EXPECT_FATAL(statement(), 2) << "expected: " << reason;
    const std::string err = err_.str();
    EXPECT_EQ(err.rfind("At line ", 0), 0u) << err;
    const std::string tail = "\nRuntime error: " + reason + "\n";
    ASSERT_GE(err.size(), tail.size()) << err;
    EXPECT_EQ(err.substr(err.size() - tail.size()), tail) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  }

};

// ---------------------------------------------------------------------------
// Writing

TEST_F(FreeFormTest, WritesIntegersAndTextsWithTheirBlanks) {
  const std::int32_t five = 5;
  EXPECT_EQ(written(five), "           5\n");
  EXPECT_EQ(written(std::string_view("abc"), five), " abc           5\n");
  EXPECT_EQ(written(std::string_view("ab"), std::string_view("cd")), " abcd\n");
  EXPECT_EQ(written(five, std::string_view("ab")), "           5 ab\n");
  EXPECT_EQ(written(std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()),
            " -2147483648  2147483647\n");
  EXPECT_EQ(written(std::string_view("\a")), " \a\n");
  EXPECT_EQ(written(), "\n");
  // A text keeps its trailing blanks.
  const fixed_text<6> t("ab");
  EXPECT_EQ(written(t, five), " ab               5\n");
}

TEST_F(FreeFormTest, ArrayElementsAreSuccessiveItems) {
  const std::vector<fixed_text<1>> dashes(72, fixed_text<1>("-"));
  EXPECT_EQ(written(dashes), " " + std::string(72, '-') + "\n");
  const std::int32_t counts[3] = {1, -22, 333};
  EXPECT_EQ(written(counts), "           1         -22         333\n");
}

// Expected fields worked out by hand and with exact decimal arithmetic on the
// binary values; each is the record after its separating blank.
TEST_F(FreeFormTest, SinglePrecisionRealsTakeFourteenColumns) {
  const RealCase<float> cases[] = {
      {1.5f, "  1.500000    "},
      {0.2f, " 0.2000000    "},
      {-1.5f, " -1.500000    "},
      {-0.2f, "-0.2000000    "},
      {0.05f, " 5.0000001E-02"},
      {0.0f, "  0.000000    "},
      {-0.0f, "  0.000000    "},
      {1.0e10f, " 1.0000000E+10"},
      // Both sides of 0.1 - 0.5e-8: the float just below it, and 0.1f above.
      {0.099999994f, " 9.9999994E-02"},
      {0.1f, " 0.1000000    "},
      // Both sides of 1e7 - 0.5.
      {9999999.0f, "  9999999.    "},
      {10000000.0f, " 1.0000000E+07"},
      // A rounding carry moves the point: 9.9999990 then 10.0.
      {9.999999f, "  9.999999    "},
      {10.0f, "  10.00000    "},
      {0.99999994f, " 0.9999999    "},
      // Exact binary halves round away from zero, in both forms.
      {1234568.5f, "  1234569.    "},
      {0.0244140625f, " 2.4414063E-02"},
      {std::numeric_limits<float>::max(), " 3.4028235E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.4012985E-45"},
      {std::numeric_limits<float>::quiet_NaN(), "           NaN"},
      {std::numeric_limits<float>::infinity(), "     +Infinity"},
      {-std::numeric_limits<float>::infinity(), "     -Infinity"},
  };
  expect_fields(cases);
}

TEST_F(FreeFormTest, DoublePrecisionRealsTakeTwentyThreeColumns) {
  const RealCase<double> cases[] = {
      {1.5, "  1.50000000000000     "},
      {-0.3, "-0.300000000000000     "},
      {0.0, "  0.00000000000000     "},
      {1.0e20, " 1.000000000000000E+020"},
      // 1e10 lies inside the fixed range of double precision.
      {1.0e10, "  10000000000.0000     "},
      // Both sides of 0.1 - 0.5e-16.
      {0.09999999999999994, " 9.999999999999994E-002"},
      {0.09999999999999995, " 0.100000000000000     "},
      // Both sides of 1e15 - 0.5, which is itself a double.
      {999999999999999.375, "  999999999999999.     "},
      {999999999999999.5, " 9.999999999999995E+014"},
      {123456789012344.5, "  123456789012345.     "},
      {1234567890123456.5, " 1.234567890123457E+015"},
      {1.0e-300, " 1.000000000000000E-300"},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465E-324"},
      {std::numeric_limits<double>::quiet_NaN(), "                    NaN"},
      {-std::numeric_limits<double>::infinity(), "              -Infinity"},
  };
  expect_fields(cases);
}

TEST_F(FreeFormTest, MixedItemsMakeOneRecord) {
  const std::int32_t n = 3;
  const float x = 1.5f;
  const double y = 1.5;
  EXPECT_EQ(written(std::string_view("n="), n, x, y),
            " n=           3   1.500000       1.50000000000000     \n");
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(FreeFormTest, ReadsTheAnswersOfTheDialogue) {
  input("2000 09 24\n15,10,55.0025\n15 10\n55.0025\n\n   \n7 8 9\n10\n");
  std::int32_t year = 0, month = 0, day = 0;
  read_free(5, year, month, day);
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(month, 9);
  EXPECT_EQ(day, 24);
  std::int32_t h = 0, m = 0;
  double s = 0;
  read_free(5, h, m, s);
  EXPECT_EQ(h, 15);
  EXPECT_EQ(m, 10);
  EXPECT_EQ(s, 55.0025);
  h = m = 0;
  s = 0;
  read_free(5, h, m, s);
  EXPECT_EQ(h, 15);
  EXPECT_EQ(m, 10);
  EXPECT_EQ(s, 55.0025);
  // Empty and blank records are skipped; the rest of a record is not read.
  std::int32_t a = 0;
  read_free(5, a);
  EXPECT_EQ(a, 7);
  read_free(5, a);
  EXPECT_EQ(a, 10);
}

TEST_F(FreeFormTest, SeparatorsNullValuesAndSlash) {
  struct Case {
    const char* line;
    std::int32_t expected[3];
  };
  // Each starts from 7, 8, 9: an item left alone keeps its value.
  const Case cases[] = {
      {"1 2 3", {1, 2, 3}},
      {"\t1\t\t2 \t3\t", {1, 2, 3}},
      {"1,2,3", {1, 2, 3}},
      {"1 , 2\t,\t3", {1, 2, 3}},
      {"1,,3", {1, 8, 3}},
      {"1, ,3", {1, 8, 3}},
      {",2,3", {7, 2, 3}},
      {",,3", {7, 8, 3}},
      {",,\n3", {7, 8, 3}},
      {"1,\n,3", {1, 8, 3}},
      {"1,\n3\n4", {1, 3, 4}},
      {"1\n,2,3", {1, 2, 3}},
      {"1\n ,,3", {1, 8, 3}},
      {"1 ,\n,3", {1, 8, 3}},
      {"1 /", {1, 8, 9}},
      {"1/ 2 3", {1, 8, 9}},
      {"1,/", {1, 8, 9}},
      {"\n\n1\n\n2\n/", {1, 2, 9}},
      {"/", {7, 8, 9}},
      {"3*4", {4, 4, 4}},
      {"2*5 6", {5, 5, 6}},
      {"2* 6", {7, 8, 6}},
      {"2*,6", {7, 8, 6}},
      {"1 2*", {1, 8, 9}},
      {"3*", {7, 8, 9}},
      {"1 2*/", {1, 8, 9}},
      {"2*1/", {1, 1, 9}},
      {"2000000000*4", {4, 4, 4}},
      {"99999999999999999999999999*4", {4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    input(std::string(c.line) + "\n-1 -2 -3\n");
    std::int32_t v[3] = {7, 8, 9};
    read_free(5, v);
    EXPECT_EQ(v[0], c.expected[0]);
    EXPECT_EQ(v[1], c.expected[1]);
    EXPECT_EQ(v[2], c.expected[2]);
    // The next statement starts with the next record.
    std::int32_t next = 0;
    read_free(5, next);
    EXPECT_EQ(next, -1);
  }
}

TEST_F(FreeFormTest, RealsAndSlash) {
  input("0.2 /\n3*1.5\n2*2048\n");
  double a = -1, b = -1;
  read_free(5, a, b);
  EXPECT_EQ(a, 0.2);
  EXPECT_EQ(b, -1);
  float x[3] = {};
  read_free(5, x);
  EXPECT_EQ(x[0], 1.5f);
  EXPECT_EQ(x[1], 1.5f);
  EXPECT_EQ(x[2], 1.5f);
  // One repeated value fills items of different kinds.
  std::int32_t i = 0;
  float f = 0;
  read_free(5, i, f);
  EXPECT_EQ(i, 2048);
  EXPECT_EQ(f, 2048.0f);
}

TEST_F(FreeFormTest, RealForms) {
  struct Case {
    const char* text;
    double value;  // the double nearest to the text
  };
  const Case cases[] = {
      {"0.3", 0.3},         {"5", 5.0},          {"-5", -5.0},       {"+.5", 0.5},
      {"5.", 5.0},          {"1.5-3", 1.5e-3},   {"1.5+3", 1.5e3},   {"1.5E3", 1.5e3},
      {"1.5e-3", 1.5e-3},   {"1.5D2", 150.0},    {"1.5d+2", 150.0},  {"-.25E1", -2.5},
      {"007.50", 7.5},      {"0.000", 0.0},      {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
      {"1e-400", 0.0},      {"1e99999999999999999999", HUGE_VAL},
      {"1e-99999999999999999999", 0.0},           {"0e99999999999999999999", 0.0},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    input(std::string(c.text) + "\n" + c.text + "\n");
    double d = -7;
    read_free(5, d);
    EXPECT_EQ(d, c.value);
    float f = -7;
    read_free(5, f);
    // Within the float range the float nearest to the text is that of the
    // short texts above, which round once either way.
    EXPECT_EQ(f, static_cast<float>(c.value));
  }
  input("-0.0\n");
  double z = 1;
  read_free(5, z);
  EXPECT_TRUE(z == 0.0 && std::signbit(z));
}

TEST_F(FreeFormTest, RealsAreTheNearestValueOfTheirOwnPrecision) {
  // Just above the half between 1 and the next float: rounding through a
  // double would fall on the half and go to 1.
  input("1.00000005960464477539062500001\n1e39\n3.4028235e38\n");
  float f = 0;
  read_free(5, f);
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
  read_free(5, f);
  EXPECT_EQ(f, std::numeric_limits<float>::infinity());
  read_free(5, f);
  EXPECT_EQ(f, std::numeric_limits<float>::max());

  // 1 + 2^-53 is the half between 1 and the next double: it goes to 1, and
  // anything above it, however far down the digits, goes up.
  const std::string half = "1.00000000000000011102230246251565404236316680908203125";
  const std::string zeros(1000, '0');
  input(half + zeros + "\n" + half + zeros + "1\n");
  double d = 0;
  read_free(5, d);
  EXPECT_EQ(d, 1.0);
  read_free(5, d);
  EXPECT_EQ(d, std::nextafter(1.0, 2.0));
  input("0." + std::string(5000, '0') + "1e5000\n");
  read_free(5, d);
  EXPECT_EQ(d, 0.1);
}

TEST_F(FreeFormTest, IntegerLimits) {
  input("-2147483648 2147483647 +12 -0\n");
  std::int32_t v[4] = {};
  read_free(5, v);
  EXPECT_EQ(v[0], std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(v[1], std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(v[2], 12);
  EXPECT_EQ(v[3], 0);
}

TEST_F(FreeFormTest, Texts) {
  struct Case {
    const char* input;
    const char* first;
    const char* second;
  };
  // Each fills two 5-character texts that start as "?????".
  const Case cases[] = {
      {"abc def", "abc  ", "def  "},
      {"abc,def", "abc  ", "def  "},
      {"abcdefgh/", "abcde", "?????"},
      {"'a b' \"c,d\"", "a b  ", "c,d  "},
      {"'it''s' \"say \"\"x\"\"\"", "it's ", "say \""},
      {"\"it's\" 'x\"y'", "it's ", "x\"y  "},
      {"'ab\ncd' e", "abcd ", "e    "},
      {"'ab\n\n' e", "ab   ", "e    "},
      {"'' e", "     ", "e    "},
      {"'a/b',,", "a/b  ", "?????"},
      {"2*'xy'", "xy   ", "xy   "},
      {"2*ab", "ab   ", "ab   "},
      {"1.5 -2", "1.5  ", "-2   "},
      {"a'b c", "a'b  ", "c    "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    input(std::string(c.input) + "\nnext\n");
    fixed_text<5> a("?????"), b("?????");
    read_free(5, a, b);
    EXPECT_EQ(a.str(), c.first);
    EXPECT_EQ(b.str(), c.second);
    fixed_text<5> n;
    read_free(5, n);
    EXPECT_EQ(n.str(), "next ");
  }
}

TEST_F(FreeFormTest, ValuesRunOverRecordsOfAFile) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() / "free_form_test_values.txt";
  std::ofstream(path, std::ios::binary) << "  1.5E+00  2.5\r\n\r\n 3.5 skipped\r\n4\r\n";
  utilitylib::open_channel(1, path.string());
  float x[3] = {};
  read_free(1, x);
  EXPECT_EQ(x[0], 1.5f);
  EXPECT_EQ(x[1], 2.5f);
  EXPECT_EQ(x[2], 3.5f);
  std::int32_t n = 0;
  read_free(1, n);
  EXPECT_EQ(n, 4);
  expect_fatal([&] { read_free(1, n); }, "End of file");
  utilitylib::close_channel(1);
  fs::remove(path);
}

TEST_F(FreeFormTest, AStatementWithoutItemsTakesOneRecord) {
  input("1 2\n3\n");
  read_free(5);
  std::int32_t a = 0;
  read_free(5, a);
  EXPECT_EQ(a, 3);
}

TEST_F(FreeFormTest, FatalErrorsNameTheirItem) {
  struct Case {
    const char* input;
    const char* reason;
  };
  // Read into an integer, a float, a double and a 4-character text.
  const Case cases[] = {
      {"2048.", "Bad integer for item 1 in list input"},
      {"12a", "Bad integer for item 1 in list input"},
      {"+", "Bad integer for item 1 in list input"},
      {"--1", "Bad integer for item 1 in list input"},
      {"1e3", "Bad integer for item 1 in list input"},
      {"'1'", "Bad integer for item 1 in list input"},
      {"2147483648", "Integer overflow while reading item 1"},
      {"-2147483649", "Integer overflow while reading item 1"},
      {"99999999999999999999999", "Integer overflow while reading item 1"},
      {"99999999999999999999999x", "Bad integer for item 1 in list input"},
      {"1 x", "Bad real number in item 2 of list input"},
      {"1 1.5e", "Bad real number in item 2 of list input"},
      {"1 1..5", "Bad real number in item 2 of list input"},
      {"1 .", "Bad real number in item 2 of list input"},
      {"1 e5", "Bad real number in item 2 of list input"},
      {"1 1.5e+", "Bad real number in item 2 of list input"},
      {"1 1.5x3", "Bad real number in item 2 of list input"},
      {"1 Inf", "Bad real number in item 2 of list input"},
      {"1 1.5 'x'", "Bad real number in item 3 of list input"},
      {"1 2*'x'", "Bad real number in item 2 of list input"},
      {"1 2 3D0D0", "Bad real number in item 3 of list input"},
      {"0*5", "Zero repeat count in item 1 of list input"},
      {"1 2 00*", "Zero repeat count in item 3 of list input"},
      {"1 2 3 'ab'c", "Invalid string input in item 4"},
      {"1 2 3 'ab''", "End of file"},
      {"", "End of file"},
      {"1 2\n\n  \n", "End of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    input(std::string(c.input) + "\n");
    std::int32_t i = 0;
    float f = 0;
    double d = 0;
    fixed_text<4> t;
    expect_fatal([&] { read_free(5, i, f, d, t); }, c.reason);
  }
}

TEST_F(FreeFormTest, StandardInputAtItsEndIsFatalEveryTime) {
  input("");
  std::int32_t i = 0;
  expect_fatal([&] { read_free(5, i); }, "End of file");
  expect_fatal([&] { read_free(5, i); }, "End of file");
}

TEST_F(FreeFormTest, OddInputEndsInAFatalErrorOrAValue) {
  // A very long record of junk, bytes of every value, and a value far along a
  // very long record of blanks.
  std::string junk(200000, '9');
  junk[100000] = '.';
  junk[150000] = '.';
  input(junk + "\n");
  double d = 0;
  expect_fatal([&] { read_free(5, d); }, "Bad real number in item 1 of list input");

  std::string bytes;
  for (int c = 1; c < 256; ++c) {
    if (c != '\n' && c != '\r' && c != ' ' && c != '\t' && c != ',' && c != '/' && c != '\'' &&
        c != '"') {
      bytes += static_cast<char>(c);
    }
  }
  input(std::string("\0", 1) + bytes + "\n");
  std::int32_t i = 0;
  expect_fatal([&] { read_free(5, i); }, "Bad integer for item 1 in list input");
  input(bytes + "\n");
  fixed_text<300> t;
  read_free(5, t);
  EXPECT_EQ(t.trimmed(), bytes);

  input(std::string(100000, ' ') + "42\n");
  read_free(5, i);
  EXPECT_EQ(i, 42);
}

}  // namespace

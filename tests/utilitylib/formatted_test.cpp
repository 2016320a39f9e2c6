/*
 * Pins down Fortran-style formatted reading and writing by comparing exact characters, values,
 * statuses and error texts. The first tests call the output conversions directly, and each
 * conversion appends one field to a string. The rest run whole statements, which pair items with
 * the descriptors of a format, against channel 6, a file on channel 1 or a text variable. Their
 * fixture captures the console streams, and output() empties what it returns, so a check sees only
 * what was written since the previous one. Tests that read channel 1 have to call open_input
 * first.
 */
#include "utilitylib/formatted.hpp"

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

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "support/console.hpp"
#include "support/scratch_folder.hpp"

namespace {

using utilitylib::edit_exponent;
using utilitylib::edit_fixed;
using utilitylib::edit_integer;
using utilitylib::fixed_text;
using utilitylib::read_end_of_file;
using utilitylib::read_formatted;
using utilitylib::read_handling;
using utilitylib::read_text;
using utilitylib::round_significant;
using utilitylib::write_formatted;
using utilitylib::write_text;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------
// Output conversions

TEST(EditInteger, DigitsMinimumDigitsAndAsterisks) {
  // The field is w columns wide and shows at least m digits, with the sign on top of them: -5 with
  // w = 4 and m = 4 needs five columns, so the field fills with asterisks. Zero with m = 0 has no
  // digit to show and gives a blank field. The smallest 32-bit value needs eleven columns; its
  // magnitude does not fit a positive 32-bit integer, so negating it in that type would overflow.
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
    // The string starts with a character of its own, so the check also proves that the conversion
    // appends and leaves earlier text alone.
    std::string out = "x";
    edit_integer(out, c.value, c.w, c.m);
    EXPECT_EQ(out, std::string("x") + c.expected);
  }
}

TEST(EditFixed, RoundingExactHalvesAwayFromZero) {
  // Rounding follows the exact binary value, not the decimal as typed. 0.125 is an exact half at
  // two decimals and goes up to 0.13, while nextafter(2.5, 0.0) stays at 2. The row
  // 0.49999999999999994 rules out adding 0.5 and truncating: in double arithmetic that sum is
  // already 1.0, yet the right result is 0.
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
  // A value that rounds to zero loses its minus sign, as -0.001 does with two decimals. The zero
  // before the point is optional and is dropped when the width has no room for it: 0.5 with three
  // decimals is .500 in four columns and 0.500 in five. With w = 1 and d = 0 only the point is
  // left. A sign or a nonzero digit that does not fit turns the whole field into asterisks.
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
  // A zero, a point and 70 decimals fill the 72 columns exactly, so the field has no leading
  // blank.
  edit_fixed(out, std::ldexp(1.0, -60), 72, 70);
  EXPECT_EQ(out, "0.0000000000000000008673617379884035472059622406959533691406250000000000");
  // Without this the next field would be appended to the first one.
  out.clear();
  // Here 1290 decimals, the point and the zero take 1292 of the 1300 columns, which leaves the
  // eight leading blanks expected below.
  edit_fixed(out, std::ldexp(1.0, -60), 1300, 1290);
  const std::string exact = "0.000000000000000000867361737988403547205962240695953369140625";
  EXPECT_EQ(out, std::string(8, ' ') + exact + std::string(1290 - 60, '0'));
}

TEST(EditExponent, FormsRoundingAndExponents) {
  // The mantissa lies below one, so d counts its significant digits. A carry moves the exponent:
  // 9.9996 is 0.99996E+01, rounds to 1.000 at three digits and is written 0.100E+02. An exponent
  // of three digits takes the place of the letter E: 1e-101 is 0.1 times ten to the -100 and ends
  // in -100 alone. The leading zero goes first when space is short, so 1.0 with one digit fits six
  // columns as .1E+01 but not four.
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
  // The name depends on the width. Plus infinity is Inf in three columns, +Inf from four and
  // +Infinity from nine. The minus sign may not be dropped, so minus infinity already fails in
  // three columns and is still -Inf in eight. NaN carries no sign and needs three columns.
  struct Case {
    double value;
    int w;
    const char* expected;
  } cases[] = {
      {nan, 5, "  NaN"},        {nan, 3, "NaN"},  {nan, 2, "**"},        {inf, 3, "Inf"},
      {-inf, 3, "***"},         {inf, 4, "+Inf"}, {-inf, 8, "    -Inf"}, {inf, 9, "+Infinity"},
      {-inf, 10, " -Infinity"}, {inf, 2, "**"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " w=" << c.w);
    std::string f, e, ff;
    // The number of decimals has no part in the result, and the fixed and exponent conversions
    // have to agree on these values.
    edit_fixed(f, c.value, c.w, 1);
    edit_exponent(e, c.value, c.w, 1);
    EXPECT_EQ(f, c.expected);
    EXPECT_EQ(e, c.expected);
  }
}

TEST(RoundSignificant, DigitsAndExponent) {
  // The result stands for 0.digits times ten to the exponent: 125 to two digits is 13 with
  // exponent 3, that is 0.13E+03. If rounding carries past the first digit, the exponent grows by
  // one: 9.5 to one digit gives 1 with exponent 2. Zero gives n zeros and exponent 0.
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
    // The longest row asks for 40 digits, which fills the buffer with no room for a terminator;
    // that is why the string below is built with an explicit length. A row with more digits needs
    // a larger buffer.
    char digits[40];
    // No row expects 99, so an exponent left unset shows up as a failure.
    int e = 99;
    round_significant(c.m, c.n, digits, e);
    EXPECT_EQ(std::string(digits, static_cast<std::size_t>(c.n)), c.digits);
    EXPECT_EQ(e, c.exponent);
  }
}

// ---------------------------------------------------------------------------
// Statements

namespace fs = std::filesystem;

// Fatal messages name the file of the calling statement, and message() puts this text in the
// expected one. It must stay equal to the path the messages give, or the checks made through
// expect_fatal fail.
constexpr const char* source_file = "tests/utilitylib/formatted_test.cpp";

// Gives each test captured output and error streams, taken from the base class, and a folder for
// its input file. Statements are passed as callables so that a fatal end can be caught and its
// text compared.
class FormattedTest : public tervok_test::ConsoleTest {
 protected:

  // Opens channel 1 on a file holding the given bytes.
  void open_input(const std::string& bytes) {
    // The name is the same on each call, so a second open_input in a test replaces the first
    // file's contents.
    const std::string path = (dir_ / "input.txt").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the channel is opened on it. Binary mode keeps carriage returns and other odd
    // bytes exactly as the test gives them.
    std::ofstream(path, std::ios::binary) << bytes;
    utilitylib::open_channel(1, path);
  }

  // Standard output written since the last call.
  std::string output() {
    // The text is copied before the stream is emptied; the other order would return nothing.
    std::string s = out_.str();
    out_.str("");
    return s;
  }

  // Runs a statement that must end the process with status 2; returns the
  // error stream it wrote.
  std::string fatal(const std::function<void()>& statement) {
    // Emptying the error stream first keeps messages of earlier fatal statements in the same test
    // out of the result.
    err_.str("");
    EXPECT_FATAL(statement(), 2);
    return err_.str();
  }

  // Runs a statement that must be fatal and checks the lines it wrote; the
  // statement sets line to its own line number in the same expression as the
  // call (line = __LINE__, call), so that both always stand on one line.
  void expect_fatal(const std::function<void()>& statement, const int& line,
                    const std::string& unit, const std::string& reason,
                    const std::string& format_lines = "") {
    // The statement has to run before the expected message is built. It assigns line while
    // running, and line is a reference to the caller's variable, so message() sees the new value;
    // passed by value it would still hold the old one.
    const std::string err = fatal(statement);
    EXPECT_EQ(err, message(line, unit, reason) + format_lines);
  }

  // The two lines of a fatal error of the statement at the given line.
  static std::string message(int line, const std::string& unit, const std::string& reason) {
    return "At line " + std::to_string(line) + " of file " + source_file + " " + unit +
           "\nRuntime error: " + reason + "\n";
  }

  tervok_test::scratch_folder dir_{"formatted_test"};
};

TEST_F(FormattedTest, WritesRecordsOfTheWorkedExamples) {
  // Two items use two of the three fields, and the record ends there.
  write_formatted(6, "(3e14.6)", 1.5f, -2.0f);
  EXPECT_EQ(output(), "  0.150000E+01 -0.200000E+01\n");

  const std::vector<float> seven{1, 2, 3, 4, 5, 6, 7};
  // A vector counts as one item per element. The seven values run through the format three times,
  // and each restart begins a new record.
  write_formatted(6, "(3e14.6)", seven);
  EXPECT_EQ(output(),
            "  0.100000E+01  0.200000E+01  0.300000E+01\n"
            "  0.400000E+01  0.500000E+01  0.600000E+01\n"
            "  0.700000E+01\n");

  write_formatted(6, "(a,' (',f6.2,'-',f7.2,' Hz)')", "Band", 0.2f, 12.5f);
  EXPECT_EQ(output(), "Band (  0.20-  12.50 Hz)\n");

  write_formatted(6, "(i2.2,':',i2.2,':',i2.2)", 5, 7, 0);
  write_formatted(6, "(i2  ,':',i2.2,':',i2.2)", 5, 7, 0);
  EXPECT_EQ(output(), "05:07:00\n 5:07:00\n");

  // A format built at run time, in upper case.
  write_formatted(6, "(1I2,1F4.1,1E10.2)", 12, 3.5f, -1.25e3f);
  EXPECT_EQ(output(), "12 3.5 -0.13E+04\n");

  // The fixed text brings its blank padding along: an A without a width writes its five
  // characters, so three blanks stand before the bar. With a width, a shorter item moves to the
  // right of the field and a longer one keeps its first characters.
  fixed_text<5> ab("ab");
  write_formatted(6, "(a5)", "abc");
  write_formatted(6, "(a2)", "abc");
  write_formatted(6, "(a,'|')", ab);
  EXPECT_EQ(output(), "  abc\nab\nab   |\n");

  write_formatted(6, "(79('-'))");
  EXPECT_EQ(output(), std::string(79, '-') + "\n");

  // Characters of an item are written as they are, so both quotes appear. In the next statement
  // the doubled quote stands inside a literal and means one quote, and a quote of the other kind
  // stands for itself.
  write_formatted(6, "(' anom. ',i3,' : ',a)", 7, "d''onde");
  write_formatted(6, "('d''onde',\"x\"\"y\",'\"')");
  EXPECT_EQ(output(), " anom.   7 : d''onde\nd'ondex\"y\"\n");

  // The header title line: the fields cut and right-justify, the
  // descriptors without items are not reached.
  write_formatted(6, "(a29,2x,a10,1x,a10,1x,a9,1x,a9)", "Time Stat file", "Spin period",
                  "Spin right ascension", "Spin declination");
  EXPECT_EQ(output(), std::string(15, ' ') + "Time Stat file  Spin perio Spin right Spin decl\n");
}

TEST_F(FormattedTest, WalkStopsRestartsAndDefersBlanks) {
  // Where the walk ends depends on whether the format has restarted. On the first pass, literals
  // after the last item are still written up to the next data descriptor, so one item with (i3,'
  // a',i3,' b') gives ' a'. After a restart the record ends right at the last item: in the row
  // with seven items and 2(i1,'-') the last record is 6-7 without a closing dash. Each slash ends
  // a record and so does the end of the statement, so three slashes with no items make four
  // records.
  struct Case {
    const char* format;
    std::vector<std::int32_t> items;
    const char* expected;
  } cases[] = {
      // Blanks of nX at the end of a record are never written.
      {"(3(i6,4x))", {1, 2, 3}, "     1         2         3\n"},
      {"(i3,5x,/,i3)", {1, 2}, "  1\n  2\n"},
      {"(i1,5x,'|')", {1}, "1     |\n"},
      // Literals after the last item are written up to the next descriptor.
      {"(i3,' a',i3,' b')", {1}, "  1 a\n"},
      {"(2(i1,'x'),' end')", {1}, "1x\n"},
      // Restart at the last group of the outer list, with its repeat count.
      {"(i4,5(1x,i2))", {2000, 9, 24, 15, 10, 55, 11, 12}, "2000  9 24 15 10 55\n 11 12\n"},
      {"(i1,2(i1,'-'))", {1, 2, 3, 4, 5, 6, 7}, "12-3-\n4-5-\n6-7\n"},
      {"(i1,2(i1,'-'),'|')", {1, 2, 3, 4, 5, 6}, "12-3-|\n4-5-|\n6\n"},
      // No group: the whole format again; nothing after the last item.
      {"(i2,' x')", {1, 2}, " 1 x\n 2\n"},
      {"(2(i1,2(i1)),i1)", {1, 2, 3, 4, 5, 6, 7}, "1234567\n"},
      {"(i1 i1/i1)", {1, 2, 3}, "12\n3\n"},
      {"()", {}, "\n"},
      {"(i3)", {}, "\n"},
      {"('a',/,'b',//)", {}, "a\nb\n\n\n"},
      {"(1x)", {}, "\n"},
      {"(i3) what follows ( is ignored", {5}, "  5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    write_formatted(6, c.format, c.items);
    EXPECT_EQ(output(), c.expected);
  }
}

TEST_F(FormattedTest, WritesIntoTextVariables) {
  // Filling the text with x shows that a write blanks the columns it does not reach.
  fixed_text<10> t("xxxxxxxxxx");
  write_text(t, "(i3)", 5);
  EXPECT_EQ(t.view(), "  5       ");
  // The sign and nine digits fill the ten columns exactly, the largest record this text can take.
  write_text(t, "(i10)", -123456789);
  EXPECT_EQ(t.view(), "-123456789");
  // Pending blanks beyond the end are never written, so they do no harm.
  write_text(t, "(i3,20x)", 7);
  EXPECT_EQ(t.view(), "  7       ");
  // The item may be the text being written.
  fixed_text<10> u("abc");
  write_text(u, "('<',a8)", u.trimmed());
  EXPECT_EQ(u.view(), "<     abc ");

  // A text variable is one record of fixed length. The statements below fail in turn on a field of
  // 12 columns in a text of 10, on a slash and on a restart that would each need a second record,
  // and on a literal in column 12, which makes the pending blanks count after all.
  int line = 0;
  expect_fatal([&] { line = __LINE__, write_text(t, "(i12)", 1); }, line, "(internal unit)",
               "End of record");
  expect_fatal([&] { line = __LINE__, write_text(t, "(i3,/,i3)", 1, 2); }, line, "(internal unit)",
               "End of record");
  expect_fatal([&] { line = __LINE__, write_text(t, "(i3)", 1, 2); }, line, "(internal unit)",
               "End of record");
  expect_fatal([&] { line = __LINE__, write_text(t, "(i3,8x,'a')", 1); }, line, "(internal unit)",
               "End of record");
}

TEST_F(FormattedTest, WriteFailuresAreFatalWithTheirReasons) {
  // Items are numbered from one, and the reason names the kind the descriptor wanted and the kind
  // it got. In (i3,2(1x)) the restart goes back to the last group, which has no data descriptor,
  // so the second item can never be placed. In (i3,f5.1) the first item converts before the second
  // fails, and the empty output at the end shows that the record is held back until the statement
  // succeeds.
  struct Case {
    std::function<void()> statement;
    const char* reason;
  };
  // The lambdas in the table hold a reference to this variable, so it has to be declared before
  // them and outlive them.
  int line = 0;
  const Case cases[] = {
      {[&] { line = __LINE__, write_formatted(6, "(i3)", 1.5f); },
       "Expected INTEGER for item 1 in formatted transfer, got REAL"},
      {[&] { line = __LINE__, write_formatted(6, "(i3,f5.1)", 1, 2); },
       "Expected REAL for item 2 in formatted transfer, got INTEGER"},
      {[&] { line = __LINE__, write_formatted(6, "(2i3,a)", 1, 2, 3.0); },
       "Expected CHARACTER for item 3 in formatted transfer, got REAL"},
      {[&] { line = __LINE__, write_formatted(6, "(e10.3)", "x"); },
       "Expected REAL for item 1 in formatted transfer, got CHARACTER"},
      {[&] { line = __LINE__, write_formatted(6, "('no data')", 1); },
       "Exhausted data descriptors in format"},
      {[&] { line = __LINE__, write_formatted(6, "(2000000000(1x))", 1); },
       "Exhausted data descriptors in format"},
      {[&] { line = __LINE__, write_formatted(6, "(i3,2(1x))", 1, 2); },
       "Exhausted data descriptors in format"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    expect_fatal(c.statement, line, "(unit = 6)", c.reason);
  }
  // A failing statement writes nothing.
  EXPECT_EQ(output(), "");
}

TEST_F(FormattedTest, MalformedFormatsAreFatalWithCaret) {
  // The column counts from zero and says where the caret goes under the echoed format. It points
  // at the character that could not be accepted, at the opening quote of an unterminated literal,
  // or one past the last character when the text ends too early: (i3 has three characters and its
  // caret is in column 3.
  struct Case {
    const char* format;
    const char* reason;
    std::size_t column;
  } cases[] = {
      {"i3)", "Missing initial left parenthesis in format", 0},
      {"  i3", "Missing initial left parenthesis in format", 2},
      {"", "Missing initial left parenthesis in format", 0},
      {"(f6)", "Period required in format", 3},
      {"(E14 , 6)", "Period required in format", 5},
      {"(i0)", "Positive width required in format", 2},
      {"(i)", "Positive width required in format", 2},
      {"(f.2)", "Positive width required in format", 2},
      {"(a0)", "Positive width required in format", 2},
      {"(i2.3)", "Minimum digits exceeds field width", 4},
      {"(i3", "Unexpected end of format string", 3},
      {"(i3,'ab'   ", "Unexpected end of format string", 11},
      {"((i3)", "Unexpected end of format string", 5},
      {"(f10.", "Unexpected end of format string", 5},
      {"(i3,'ab)", "Unterminated character constant in format", 4},
      {"(\"x'')", "Unterminated character constant in format", 1},
      {"(g10.3)", "Unexpected element in format", 1},
      {"(l1)", "Unexpected element in format", 1},
      {"(d10.3)", "Unexpected element in format", 1},
      {"(t5,i2)", "Unexpected element in format", 1},
      {"(tr5,i2)", "Unexpected element in format", 1},
      {"(1p,e10.3)", "Unexpected element in format", 2},
      {"(sp,i2)", "Unexpected element in format", 1},
      {"(ss,i2)", "Unexpected element in format", 1},
      {"(s,i2)", "Unexpected element in format", 1},
      {"(bn,i2)", "Unexpected element in format", 1},
      {"(bz,i2)", "Unexpected element in format", 1},
      {"(5habcde)", "Unexpected element in format", 2},
      {"(i3:)", "Unexpected element in format", 3},
      {"(i3$)", "Unexpected element in format", 3},
      // An exponent width is refused where its letter stands; a second E
      // without a width as in "(e10.3,e)".
      {"(e10.3e2)", "Unexpected element in format", 6},
      {"(e10.3E2)", "Unexpected element in format", 6},
      {"(e10.3 e 2)", "Unexpected element in format", 7},
      {"(2e10.3e10)", "Unexpected element in format", 7},
      {"(e10.3e2,e10.3)", "Unexpected element in format", 6},
      {"(e10.3e2", "Unexpected element in format", 6},
      {"(e10.3e)", "Positive width required in format", 7},
      {"(i3,,i3)", "Unexpected element in format", 4},
      {"(,i3)", "Unexpected element in format", 1},
      {"(i3,)", "Unexpected element in format", 4},
      {"(0i3)", "Unexpected element in format", 1},
      {"(2/)", "Unexpected element in format", 2},
      {"(i3.)", "Unexpected element in format", 4},
      {"(f6.x)", "Unexpected element in format", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    int line = 0;
    expect_fatal([&] { line = __LINE__, write_formatted(6, c.format, 1); }, line, "(unit = 6)",
                 c.reason, std::string(c.format) + "\n" + std::string(c.column, ' ') + "^\n");
    // With a read handling, a malformed format is a positive status.
    std::int32_t k = 0;
    // End of file is the negative status, so a positive value also tells that the malformed format
    // is not mistaken for it.
    EXPECT_GT(read_text("1", read_handling::status, c.format, k), 0);
    EXPECT_GT(read_text("1", read_handling::error_branch, c.format, k), 0);
  }
  EXPECT_EQ(output(), "");
}

TEST_F(FormattedTest, FormatNotationDetails) {
  // Blanks outside literals, either case, omitted commas, text after the
  // closing parenthesis and a 64-character blank-padded variable.
  const fixed_text<64> padded("(A 2 4 , 1 X , F 9 . 3)");
  // Blanks inside a number are skipped too, so 2 4 is the width 24. The five blanks before 1.250
  // are the one of 1X and four from the field of nine columns.
  write_formatted(6, padded, "2000-01-01T00:00:00.000Z", 1.25);
  write_formatted(6, "(2(i1)'|'i1) )(", 1, 2, 3);
  write_formatted(6, "(X,A)", "bare x is one column");
  EXPECT_EQ(output(), "2000-01-01T00:00:00.000Z     1.250\n12|3\n bare x is one column\n");
}

// The comma between two elements may be left out after an E field as after
// any other: "e10.3e10.3" is two fields. Only E and digits with no point
// after them (an exponent width, Ew.dEe) stay a format error.
TEST_F(FormattedTest, AnEFieldDirectlyAfterAnotherIsTheNextField) {
  // A one-column exponent field cannot hold any number, so each item becomes one asterisk; two of
  // them prove that the format was split into two fields.
  write_formatted(6, "(e1.1e1.1)", 1.0f, 2.0f);
  // Three fields serve four items, so the last value restarts the format and goes to a second
  // record.
  write_formatted(6, "(2e10.3e10.3)", 1.25f, -0.25f, 0.005f, 1.0f);
  write_formatted(6, "(f10.3e10.3)", 1.5f, 1.5f);
  write_formatted(6, "(2E10.3 E 10 . 3)", 1.25f, -0.25f, 0.005f);
  EXPECT_EQ(output(),
            "**\n"
            " 0.125E+01-0.250E+00 0.500E-02\n"
            " 0.100E+01\n"
            "     1.500 0.150E+01\n"
            " 0.125E+01-0.250E+00 0.500E-02\n");

  float a = 0, b = 0, c = 0;
  // Each field is one column with one implied decimal, so the digit 1 is read as 0.1 and the digit
  // 2 as 0.2.
  read_text("12", "(e1.1e1.1)", a, b);
  EXPECT_EQ(a, 0.1f);
  EXPECT_EQ(b, 0.2f);
  read_text(" 0.125E+01-0.250E+00 0.500E-02", "(2e10.3e10.3)", a, b, c);
  EXPECT_EQ(a, 1.25f);
  EXPECT_EQ(b, -0.25f);
  EXPECT_EQ(c, 0.005f);

  // A data record format of a level-1 file written that way.
  const char* format = "(a27,1x,f9.4,1x,f14.9,e17.9e17.9e17.9)";
  const std::string record =
      "2000-09-24T15:10:00.062500Z   16.0000    0.497592000  0.125000000E+00 "
      "-0.150000000E+01  0.102400000E+04";
  write_formatted(6, format, "2000-09-24T15:10:00.062500Z", 16.0f, 0.497592, 0.125f, -1.5f,
                  1024.0f);
  EXPECT_EQ(output(), record + "\n");
  fixed_text<27> time;
  float rate = 0;
  double phase = 0;
  float xyz[3] = {0, 0, 0};
  // The array counts as three items, which take the three adjoining exponent fields.
  EXPECT_EQ(read_text(std::string_view(record), read_handling::status, format, time, rate, phase,
                      xyz),
            0);
  EXPECT_EQ(time.view(), "2000-09-24T15:10:00.062500Z");
  EXPECT_EQ(rate, 16.0f);
  EXPECT_EQ(phase, 0.497592);
  EXPECT_EQ(xyz[0], 0.125f);
  EXPECT_EQ(xyz[1], -1.5f);
  EXPECT_EQ(xyz[2], 1024.0f);

  EXPECT_EQ(output(), "");
}

TEST_F(FormattedTest, ReadsTheIsoTimeFieldsWhateverTheSeparators) {
  // The starting values are not valid results, so an element the read leaves alone would be
  // noticed.
  std::int32_t v[6] = {-1, -1, -1, -1, -1, -1};
  // Each 1x passes over one column without looking at it, be it a dash, the T or a colon. The
  // fraction after the seconds is not covered by any field and is ignored.
  read_text("2000-09-24T15:10:55.002Z", "(i4,5(1x,i2))", v);
  EXPECT_EQ(std::vector<std::int32_t>(v, v + 6),
            (std::vector<std::int32_t>{2000, 9, 24, 15, 10, 55}));
  const fixed_text<29> year_only("2000");
  // The text is padded to 29 characters, so the later fields lie inside the record and read as
  // blank, which is zero. A text of only four characters would end the record before them.
  read_text(year_only, "(i4,5(1x,i2))", v);
  EXPECT_EQ(std::vector<std::int32_t>(v, v + 6), (std::vector<std::int32_t>{2000, 0, 0, 0, 0, 0}));
  std::int32_t width = 0;
  // The text read here is itself a format; the field picks its third character, the digit of the
  // width.
  read_text("(I8)    ", "(2x,i1,5x)", width);
  EXPECT_EQ(width, 8);
  read_text("(A1)    ", "(2x,i1,5x)", width);
  EXPECT_EQ(width, 1);
}

TEST_F(FormattedTest, ReadsIntegerFields) {
  // Blanks in a field are ignored, so ' 1 2' is 12, and a field of blanks only is zero. Leading
  // zeros do not count towards overflow, as the 25-character row shows.
  struct Case {
    const char* field;
    std::int32_t expected;
  } cases[] = {
      {" 1 2", 12},
      {"    ", 0},
      {"-7", -7},
      {"+ 7", 7},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483647", 2147483647},
      {"0000000000000000000000042", 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::int32_t k = -99;
    // The width is the length of the field, so the whole text is read. The lower bound of one
    // keeps an empty field from producing i0, which is a format error.
    const std::string format =
        "(i" + std::to_string(std::max<std::size_t>(1, std::string(c.field).size())) + ")";
    EXPECT_EQ(read_text(std::string_view(c.field), read_handling::status, format, k), 0);
    EXPECT_EQ(k, c.expected);
  }
}

TEST_F(FormattedTest, ReadsRealFields) {
  // The decimals of the format apply only to a field without a point: 123 under f6.2 is 1.23, but
  // 1.5 stays 1.5. They combine with an exponent, so 15E1 under f6.1 is 1.5 times ten. The
  // exponent may begin with E or D in either case or with just a sign. Out-of-range values give an
  // infinity or zero with status 0, not an error.
  struct Case {
    const char* format;
    const char* field;
    double expected;
  } cases[] = {
      {"(f6.2)", "   123", 1.23},
      {"(f6.2)", "   1.5", 1.5},
      {"(f7.6)", ".123456", 0.123456},
      {"(f6.2)", "      ", 0.0},
      {"(f6.2)", "-1 2 3", -1.23},
      {"(e10.3)", "1.5E2", 150.0},
      {"(e10.3)", "1.5e+2", 150.0},
      {"(e10.3)", "1.5D2", 150.0},
      {"(e10.3)", "1.5d-2", 0.015},
      {"(e10.3)", "1.5+2", 150.0},
      {"(e10.3)", "1.5-2", 0.015},
      {"(e10.3)", " -1.5 E 2", -150.0},
      {"(f6.1)", "15E1", 15.0},
      {"(f6.1)", "15", 1.5},
      {"(f9.0)", "+0.25e+1", 2.5},
      {"(e14.7)", "0.1234567E+01", 1.234567},
      {"(f5.0)", "1e999", std::numeric_limits<double>::infinity()},
      {"(f6.0)", "-1e999", -std::numeric_limits<double>::infinity()},
      {"(f6.0)", "1e-999", 0.0},
      {"(f14.0)", "1e99999999999", std::numeric_limits<double>::infinity()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " '" << c.field << "'");
    double x = -99;
    float y = -99;
    EXPECT_EQ(read_text(std::string_view(c.field), read_handling::status, c.format, x), 0);
    EXPECT_EQ(x, c.expected);
    EXPECT_EQ(read_text(std::string_view(c.field), read_handling::status, c.format, y), 0);
    // Casting the expected double rounds a second time, which is good enough for these rows. The
    // next test holds a decimal for which the detour gives the wrong float.
    EXPECT_EQ(y, static_cast<float>(c.expected));
  }
}

TEST_F(FormattedTest, RealFieldsGiveTheNearestValueOfTheItemsPrecision) {
  // Just above the half between 1 and the next float: a float read rounds up,
  // a detour through the nearest double (exactly that half) would round down.
  const char* above_half = "1.00000005960464477539062500000001";
  float y = 0;
  double x = 0;
  read_text(above_half, "(f40.0)", y);
  read_text(above_half, "(f40.0)", x);
  EXPECT_EQ(y, std::nextafter(1.0f, 2.0f));
  // For a double the digits beyond the half are too small to matter, so the result is exactly the
  // midpoint between the two floats.
  EXPECT_EQ(x, 1.0 + std::ldexp(1.0, -24));
  // A thousand digits are still rounded correctly.
  const std::string third = "0." + std::string(1000, '3');
  read_text(std::string_view(third), "(f1100.0)", x);
  EXPECT_EQ(x, 1.0 / 3.0);
  read_text(std::string_view(third), "(f1100.0)", y);
  EXPECT_EQ(y, 1.0f / 3.0f);
  // The 900 digits alone exceed the range of a double. Only a reader that takes digits and
  // exponent together arrives at 1.11 instead of an infinity.
  const std::string long_integer = std::string(900, '1') + "e-899";
  read_text(std::string_view(long_integer), "(f1000.0)", x);
  EXPECT_EQ(x, 1.1111111111111112);
}

TEST_F(FormattedTest, ReadsTextFields) {
  fixed_text<5> t;
  read_text("abcdef", "(a3)", t);
  EXPECT_EQ(t.view(), "abc  ");
  // A field wider than its item gives the item its last characters: the five rightmost of eight
  // are defgh. A narrower field, as above, is padded with blanks on the right.
  read_text("abcdefgh", "(a8)", t);
  EXPECT_EQ(t.view(), "defgh");
  read_text("abcdef", "(a)", t);
  EXPECT_EQ(t.view(), "abcde");
  // A field longer than the rest of a text record gets what is there.
  read_text("abcdef", "(2x,a8)", t);
  // The field covers columns 3 to 10, which hold cdef and four blanks, and the item takes the last
  // five of these.
  EXPECT_EQ(t.view(), "f    ");
  read_text("abcdefgh", "(2x,a6)", t);
  EXPECT_EQ(t.view(), "defgh");
  fixed_text<37> label;
  fixed_text<64> value;
  const std::string line = std::string(37, 'L') + "value text";
  read_text(std::string_view(line), "(a37,a)", label, value);
  EXPECT_EQ(label.view(), std::string(37, 'L'));
  EXPECT_EQ(value.trimmed(), "value text");
  // The item may be the text being read.
  fixed_text<8> same("12345678");
  read_text(same, "(2x,a5)", same);
  EXPECT_EQ(same.view(), "34567   ");
}

TEST_F(FormattedTest, ReadsFileRecords) {
  const std::string long_line(300, 'x');
  // The bytes mix three ways to end a record: a newline, a carriage return with a newline, and a
  // carriage return alone. Because of the last, 'last' and 'cr end' are two records, and the slash
  // in the format below moves from one to the other.
  open_input(long_line + "\nnext\r\nlast\rcr end\nshort\n1.5\n");
  fixed_text<255> text;
  read_formatted(1, "(a)", text);
  // The width of the field is the length of the item, so the first 255 characters are taken. The
  // other 45 are dropped with their record, and the next read starts at the next one.
  EXPECT_EQ(text.view(), std::string(255, 'x'));
  read_formatted(1, "(a)", text);
  EXPECT_EQ(text.trimmed(), "next");
  fixed_text<4> a;
  fixed_text<4> b;
  read_formatted(1, "(a4,/,a4)", a, b);
  EXPECT_EQ(a.view(), "last");
  EXPECT_EQ(b.view(), "cr e");
  // Fields beyond the end of a file record are blank.
  fixed_text<5> c;
  std::int32_t k = -1;
  float r = -1;
  read_formatted(1, "(a,i5,f6.2)", c, k, r);
  EXPECT_EQ(c.view(), "short");
  EXPECT_EQ(k, 0);
  EXPECT_EQ(r, 0.0f);
  // A statement with no item skips a record.
  read_formatted(1, "(a)");
  EXPECT_EQ(read_formatted(1, read_handling::status, "(f4.1)", r), read_end_of_file);
  // Reading again at the end reports the end of file once more.
  EXPECT_EQ(read_formatted(1, read_handling::end_branch, "(f4.1)", r), read_end_of_file);
}

TEST_F(FormattedTest, CarriageReturnNeverReachesAnItem) {
  open_input("ab\r\nab\n12\r\n");
  fixed_text<4> crlf;
  fixed_text<4> lf;
  std::int32_t k = 0;
  read_formatted(1, "(a)", crlf);
  read_formatted(1, "(a)", lf);
  // A carriage return left in the record would stand in the third column of this field, where it
  // is no part of an integer.
  read_formatted(1, "(i4)", k);
  EXPECT_EQ(crlf.view(), "ab  ");
  EXPECT_EQ(crlf.view(), lf.view());
  EXPECT_EQ(k, 12);
}

TEST_F(FormattedTest, ReadFailuresUnderEachHandling) {
  // The flag says which kind of failure a row is: the end of the input with status -1, or an error
  // with status 1. A field that would begin past the end of a text is the end of file, as with
  // (5x,i1) on two characters, whereas the same field in a file record reads as blank. The reason
  // must come out the same for every handling that leaves the failure fatal.
  struct Case {
    const char* text;
    const char* format;
    bool end_of_file;
    const char* reason;
  } cases[] = {
      {"1.", "(i2)", false, "Bad value during integer read"},
      {"-", "(i1)", false, "Bad value during integer read"},
      {"\xff\x01", "(i2)", false, "Bad value during integer read"},
      {"2147483648", "(i10)", false, "Value overflowed during integer read"},
      {"-99999999999999999999", "(i21)", false, "Value overflowed during integer read"},
      {"01.5Q2", "(i1,f5.1)", false, "Bad value during floating point read"},
      {"01..5", "(i1,f4.1)", false, "Bad value during floating point read"},
      {"01.5E", "(i1,f4.1)", false, "Bad value during floating point read"},
      {"0+", "(i1,f1.0)", false, "Bad value during floating point read"},
      {"0.", "(i1,f1.0)", false, "Bad value during floating point read"},
      {"0Inf", "(i1,f3.0)", false, "Bad value during floating point read"},
      {"1 2", "(i1,i2)", false, "Expected INTEGER for item 2 in formatted transfer, got REAL"},
      {"1 2", "(i1,' ',i1)", false, "Constant string in input format"},
      {"1", "('x')", false, "Exhausted data descriptors in format"},
      {"1 2", "(i1,2(1x))", false, "Exhausted data descriptors in format"},
      {"1", "(i1,f1.0)", true, "End of file"},
      {"12", "(i1,/,f1.0)", true, "End of file"},
      {"12", "(5x,i1)", true, "End of file"},
      {"", "(i1)", true, "End of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << " '" << c.text << "'");
    std::int32_t k = 0;
    float r = 0;
    const std::string_view text(c.text);
    // An integer and a float are passed for each row, so formats with an integer second field fail
    // on the kind of the item before its text matters.
    EXPECT_EQ(read_text(text, read_handling::status, c.format, k, r), c.end_of_file ? -1 : 1);
    if (c.end_of_file) {
      EXPECT_EQ(read_text(text, read_handling::end_branch, c.format, k, r), -1);
    } else {
      EXPECT_EQ(read_text(text, read_handling::error_branch, c.format, k, r), 1);
    }
    int line = 0;
    const auto none = [&] { line = __LINE__, read_text(text, c.format, k, r); };
    expect_fatal(none, line, "(internal unit)", c.reason);
    // The other branch does not cover the failure.
    const read_handling other =
        c.end_of_file ? read_handling::error_branch : read_handling::end_branch;
    const auto uncovered = [&] { line = __LINE__, read_text(text, other, c.format, k, r); };
    expect_fatal(uncovered, line, "(internal unit)", c.reason);
  }
}

TEST_F(FormattedTest, FileReadFailureNamesTheChannel) {
  open_input("abc\n");
  std::int32_t k = 0;
  int line = 0;
  // The message names the channel, where a text variable gives the words internal unit.
  expect_fatal([&] { line = __LINE__, read_formatted(1, "(i3)", k); }, line, "(unit = 1)",
               "Bad value during integer read");
  // The fatal error closed the file.
  open_input("");
  expect_fatal([&] { line = __LINE__, read_formatted(1, "(i3)", k); }, line, "(unit = 1)",
               "End of file");
}

TEST_F(FormattedTest, HostileFormatsEndAtOnce) {
  std::int32_t v[3] = {0, 0, 0};
  // Huge repeat counts of nX alone move once, clamped at the record end.
  EXPECT_EQ(read_text("abc", read_handling::status, "(2000000000(1x))", v[0]), 1);
  open_input("abc\n12\n");
  EXPECT_EQ(read_formatted(1, read_handling::status, "(2000000000(2000000000(1x)),i2)", v[0]), 0);
  // The skip stops at the end of the first record, so the field after it is blank and reads as
  // zero. The second record is still there for the next read.
  EXPECT_EQ(v[0], 0);
  // Widths and counts beyond every range saturate and are never expanded.
  EXPECT_EQ(read_formatted(1, read_handling::status,
                           "(99999999999999999999(i99999999999999999999))", v[0]),
            0);
  EXPECT_EQ(v[0], 12);
  // The repeat count is far larger than the array, and the statement ends when its three items are
  // taken.
  EXPECT_EQ(read_text("123", read_handling::status, "(99999999999999(i1))", v), 0);
  EXPECT_EQ(std::vector<std::int32_t>(v, v + 3), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(
      read_text("7", read_handling::status, "(((((((((((((((((((((i1)))))))))))))))))))))", v[0]),
      0);
  EXPECT_EQ(v[0], 7);
  // The restart group holds no data descriptor: the items can never be taken.
  EXPECT_EQ(read_text("1 2", read_handling::status, "(i1,2000000000(1x))", v), 1);
}

TEST_F(FormattedTest, ChannelRecordsEndAtTwoToTheTwentyCharacters) {
  // Skips that saturate far beyond any memory, a skip, a field and a repeated
  // literal passing the longest record end the statement before it is built.
  int line = 0;
  // The longest record has 1048576 characters. One character, 1048575 blanks and another character
  // make 1048577, one too many, while the 1048574 blanks used further down reach the limit
  // exactly. In the row with the repeated literal, the item would come only after two billion
  // characters.
  const std::function<void()> cases[] = {
      [&] { line = __LINE__, write_formatted(6, "(a,2000000000(2000000000x),a)", "x", "y"); },
      [&] { line = __LINE__, write_formatted(6, "(a,1048575x,a)", "x", "y"); },
      [&] { line = __LINE__, write_formatted(6, "(a1,i2147483647)", "x", 1); },
      [&] { line = __LINE__, write_formatted(6, "(2000000000('('),a)", "x"); },
  };
  for (const auto& c : cases) expect_fatal(c, line, "(unit = 6)", "End of record");
  // The first item of a failing record had already been converted, yet none of it reaches the
  // channel.
  EXPECT_EQ(output(), "");
  // A record of exactly that length is written, and blanks pending at the end
  // of a record are never written, so they pass.
  write_formatted(6, "(a,1048574x,a)", "x", "y");
  EXPECT_EQ(output(), "x" + std::string(1048574, ' ') + "y\n");
  write_formatted(6, "(a,2000000000(2000000000x))", "x");
  EXPECT_EQ(output(), "x\n");
}

TEST_F(FormattedTest, GroupsOfEmptyLiteralsEndAtOnce) {
  // Groups repeated billions of times that write nothing: each is left after
  // its first pass, which writes out the blanks pending before it, as every
  // pass would.
  write_formatted(6, "(2000000000(''))");
  // The empty groups are nested, so running through them pass by pass would take billions times
  // billions of steps.
  write_formatted(6, "(a,2000000000(2000000000(''),\"\"),a)", "x", "y");
  // An empty literal still counts as output, so the two pending blanks are written. The empty
  // parentheses in the next statement hold no literal, and there the blanks stay pending and are
  // dropped.
  write_formatted(6, "(a,2x,2000000000(''))", "x");
  write_formatted(6, "(a,2x,2000000000(()))", "x");
  write_formatted(6, "(i1,2000000000(''),2(1x,''),i1)", 1, 2);
  EXPECT_EQ(output(), "\nxy\nx  \nx\n1  2\n");
  // On input a literal stays an error, whatever its length.
  std::int32_t k = 0;
  EXPECT_EQ(read_text("12", read_handling::status, "(i1,2000000000(''),i1)", k, k), 1);
  // The first field was stored before the literal stopped the statement, so an item may have
  // changed even when the status reports an error.
  EXPECT_EQ(k, 1);
}

TEST_F(FormattedTest, OddBytesAndLongLinesAreSafe) {
  std::string bytes;
  // Leaves 254 byte values, the null byte among them. Newline and carriage return are left out
  // because they would end the record.
  for (int c = 0; c < 256; ++c) {
    if (c != '\n' && c != '\r') bytes.push_back(static_cast<char>(c));
  }
  const std::string huge(1 << 20, '7');
  open_input(bytes + "\n" + huge + "\n");
  fixed_text<300> text;
  read_formatted(1, "(a)", text);
  // The last byte is 255, not a blank, so trimming removes only the padding up to 300 characters.
  EXPECT_EQ(text.trimmed(), bytes);
  double x = 0;
  // The width exceeds the 1048576 digits of the line, so they form one number far above the range
  // of a double. It saturates to an infinity with status 0.
  EXPECT_EQ(read_formatted(1, read_handling::status, "(f2000000.0)", x), 0);
  EXPECT_EQ(x, std::numeric_limits<double>::infinity());
  std::int32_t k = 0;
  EXPECT_EQ(read_text(std::string_view(bytes), read_handling::status, "(i254)", k), 1);
  EXPECT_EQ(read_text(std::string_view(bytes), read_handling::status, "(f254.2)", x), 1);
}

TEST_F(FormattedTest, ReadsTimeVectorRecords) {
  const char* format = "(a24,1x,f9.4,1x,f10.5,3(1x,e14.6))";
  // Together with one digit these blanks make a field of 14 columns whose digit stands at the
  // left. The trailing blanks have to be ignored: taken as zeros, they would multiply the value.
  const std::string blank13(13, ' ');
  open_input(
      "2001-02-03T04:05:06.789Z   25.0000  123.45678   0.123457E+01  -0.500000E-02   "
      "0.100000E+03\n"
      "2001-02-03T04:05:06.829Z   25.0000  359.00000 1" +
      blank13 + " -2" + blank13.substr(1) + " 3\n");
  // The time field is 24 columns wide and the item longer, so the rest of the item is blank and
  // the check compares the trimmed text.
  fixed_text<29> time;
  float rate = 0;
  double phase = 0;
  float xyz[3] = {0, 0, 0};
  read_formatted(1, format, time, rate, phase, xyz);
  EXPECT_EQ(time.trimmed(), "2001-02-03T04:05:06.789Z");
  EXPECT_EQ(rate, 25.0f);
  EXPECT_EQ(phase, 123.45678);
  EXPECT_EQ(xyz[0], 1.23457f);
  EXPECT_EQ(xyz[1], -0.005f);
  EXPECT_EQ(xyz[2], 100.0f);
  read_formatted(1, format, time, rate, phase, xyz);
  // The blanks around the phase and the short last field of this record do not disturb it; the
  // record ends right after its last digit.
  EXPECT_EQ(phase, 359.0);
  // Without a point, the six implied decimals apply.
  EXPECT_EQ(xyz[0], 1e-6f);
  EXPECT_EQ(xyz[1], -2e-6f);
  EXPECT_EQ(xyz[2], 3e-6f);
}

TEST_F(FormattedTest, ManyFormatsInTurnEachKeepTheirMeaning) {
  // The same few formats come back in each round, once from a literal and once from a blank-padded
  // variable, next to one that shares their beginning. Whatever was used before, the result may
  // depend only on the text of the format at hand.
  for (int round = 0; round < 3; ++round) {
    write_formatted(6, "(i3)", 1);
    write_formatted(6, "(i3.3)", 1);
    const fixed_text<64> same_text("(i3)");
    write_formatted(6, same_text, 2);
  }
  EXPECT_EQ(output(), "  1\n001\n  2\n  1\n001\n  2\n  1\n001\n  2\n");
  // A text that begins like a malformed one used just before is not mistaken
  // for it.
  int line = 0;
  expect_fatal([&] { line = __LINE__, write_formatted(6, "((i3)", 1); }, line, "(unit = 6)",
               "Unexpected end of format string", "((i3)\n     ^\n");
  write_formatted(6, "((i3))", 4);
  EXPECT_EQ(output(), "  4\n");
}

}  // namespace

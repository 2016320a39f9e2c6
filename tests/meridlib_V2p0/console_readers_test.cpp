#include "meridlib_V2p0/console_readers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/console.hpp"
#include "support/fields.hpp"
#include "utilitylib/fixed_text.hpp"

namespace {

using utilitylib::fixed_text;
using tervok_test::console;
using tervok_test::end_status;
using tervok_test::i11;

// A free-form single-precision value after its separating blank.
const std::string zero_f = "   0.000000    ";
const std::string one_f = "   1.000000    ";

// Kept apart from the retry text because the prompt is printed again before every attempt, while
// the retry text follows refused answers only.
const std::string coor_prompt = "input coordinates: cartesian (c) or spherical (s)\n";
const std::string coor_again = " only c or s\n again...\n";

TEST(Recoor, CapitalsAreRejectedAndAWordIsCutToItsFirstLetter) {
  // Four lines serve three attempts: C and S are refused, cartesian is kept as c, and 0 0 1 is
  // then read as the point.
  console c("C\nS\ncartesian\n0 0 1\n");
  // Starting at -1 makes the expected zeros meaningful: they can only come from the call.
  float x = -1.0f, y = -1.0f, z = -1.0f;
  fixed_text<1> answer;
  meridlib::recoor(x, y, z, answer);
  EXPECT_EQ(answer.view(), "c");
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(z, 1.0f);
  // The echo shows c and not the full word, since the answer holds one character. The point
  // (0,0,1) lies on the axis, so the reader reports distance 1 with both angles 0.
  EXPECT_EQ(c.out.str(),
            coor_prompt + "C\n" + coor_again + coor_prompt + "S\n" + coor_again + coor_prompt +
                "c\n" + " x,y,z ? (RE) \n" + zero_f + zero_f + one_f + "\n" +
                " then R,tet,phi=   0.100E+01   0.000   0.000 (RE,deg.)\n");
  EXPECT_EQ(c.err.str(), "");
}

TEST(Recoor, SphericalAnswerInDegreesGivesCartesian) {
  // Commas and blanks both separate the numbers. Distance 1, colatitude 90 and longitude 0 should
  // land on the x axis.
  console c("s\n1, 90, 0\n");
  float x = 0.0f, y = 0.0f, z = 0.0f;
  fixed_text<1> answer;
  meridlib::recoor(x, y, z, answer);
  EXPECT_EQ(answer.view(), "s");
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 0.0f);
  EXPECT_LT(std::fabs(z), 1.0e-7f);
  // The colatitude 90 degrees in single precision leaves cos at -4.37e-8.
  EXPECT_EQ(c.out.str(), coor_prompt + "s\n" + "R,tet, phi (RE,deg.) ?\n" +
                             "  0.100000E+01   90.000    0.000\n" +
                             " then x,y,z =   0.100E+01  0.000E+00 -0.437E-07(RE)\n");
}

TEST(Recoor, SphericalAnswerOffTheAxes) {
  // With sin 60 = 0.8660254 and cos -135 = -0.7071068, x is 2 * 0.8660254 * -0.7071068 =
  // -1.2247449. The negative longitude puts y on the same side, and z is 2 * 0.5 = 1.
  console c("s\n2 60 -135\n");
  float x = 0.0f, y = 0.0f, z = 0.0f;
  fixed_text<1> answer;
  meridlib::recoor(x, y, z, answer);
  // 2 sin 60 (cos -135, sin -135), 2 cos 60.
  EXPECT_NEAR(x, -1.2247449f, 2e-6f);
  EXPECT_NEAR(y, -1.2247449f, 2e-6f);
  EXPECT_NEAR(z, 1.0f, 2e-6f);
  // The closing line carries three significant digits, so -1.2247449 shows as -0.122E+01. Only
  // this line is searched for, as the axis test already fixes the rest of the dialogue.
  EXPECT_NE(c.out.str().find(" then x,y,z =  -0.122E+01 -0.122E+01  0.100E+01(RE)\n"),
            std::string::npos)
      << c.out.str();
}

TEST(Recsys, OnlyTheSevenLowerCaseNamesPass) {
  console c("GSE\nsm\ngsq\n");
  fixed_text<3> name;
  meridlib::recsys(name);
  EXPECT_EQ(name.view(), "gsq");
  const std::string prompt = "repere ? (gei, geo, mag, sma, gsm, gse, gsq)\n";
  const std::string again = " Only gei, geo, mag, sma, gsm, gse or gsq please...\n again...\n";
  // The two-letter answer sm is echoed with a trailing blank because the name fills three
  // characters.
  EXPECT_EQ(c.out.str(), prompt + "GSE\n" + again + prompt + "sm \n" + again + prompt + "gsq\n");

  // The seventh name, gsq, was accepted above. The same variable is reused, so each pass must
  // overwrite the name left by the one before.
  for (const char* accepted : {"gei", "geo", "mag", "sma", "gsm", "gse"}) {
    SCOPED_TRACE(accepted);
    console each(std::string(accepted) + "\n");
    meridlib::recsys(name);
    EXPECT_EQ(name.view(), accepted);
  }
}

TEST(Redate, AsksAgainUntilTheDateFitsItsMonth) {
  // Each refused answer breaks one rule: year too early, 29 February in 1900 (a century year not
  // divisible by 400), 31 April, month 13. The last answer is taken with day 0, and d starts at -5
  // so that this 0 must have been stored by the call.
  console c("1899,1,1\n1900,2,29\n2001,4,31\n2001,13,1\n2001,4,0\n");
  int y = 0, m = 0, d = -5;
  meridlib::redate(y, m, d);
  EXPECT_EQ(y, 2001);
  EXPECT_EQ(m, 4);
  EXPECT_EQ(d, 0);
  const std::string prompt = " iyear,imonth,iday ? (ex: 1990,10,17)\n";
  // Shared by the month and day refusals. The year refusal spells its own line because it has a
  // blank before the dots.
  const std::string again = "                      again...\n";
  const std::string only = " *** Meridlib/redate: this month has only";
  EXPECT_EQ(c.out.str(),
            prompt + " 1899  1  1\n" +
                " *** Meridlib/redate: iyear must be greater than 1900\n" +
                "                      again ...\n" +
                prompt + " 1900  2 29\n" + only + " " + i11(28) + " days\n" + again +
                prompt + " 2001  4 31\n" + only + " " + i11(30) + " days\n" + again +
                prompt + " 2001 13  1\n" +
                " *** Meridlib/redate: imonth must be between 1 or 12 \n" + again +
                prompt + " 2001  4  0\n");
}

TEST(Redate, LeapFebruaryFollowsTheYearOfEachAnswer) {
  struct accepted_case {
    const char* input;
    int y, m, d;
  };
  // After a leap year has set February to 29, a common year must take it
  // back to 28 before its day is tested.
  const accepted_case cases[] = {
      {"2000 2 29\n", 2000, 2, 29},
      {"2001 2 29\n2004 2 29\n", 2004, 2, 29},
      {"1900 1 1\n", 1900, 1, 1},
      {"2100 2 29\n2100 2 28\n", 2100, 2, 28},
  };
  // Order matters: 2000 2 29 comes first, so the next case offers 29 February 2001 just after a
  // leap year. A wrongly accepted first answer shows up in the year (2001 for 2004) or, for 2100,
  // in the day (29 for 28).
  for (const accepted_case& k : cases) {
    SCOPED_TRACE(k.input);
    console c(k.input);
    int y = 0, m = 0, d = 0;
    meridlib::redate(y, m, d);
    EXPECT_EQ(y, k.y);
    EXPECT_EQ(m, k.m);
    EXPECT_EQ(d, k.d);
  }
}

TEST(Retime, EachFieldIsTestedInTurn) {
  // Every refused answer has a single field out of range, just past its limit, so the message must
  // name that field. For 0,0,-1 the hour and minute pass and the second is blamed.
  console c("24,0,0\n23,60,0\n23,59,60\n-1 0 0\n0,0,-1\n23,59,59\n");
  int h = 0, m = 0, s = 0;
  meridlib::retime(h, m, s);
  EXPECT_EQ(h, 23);
  EXPECT_EQ(m, 59);
  EXPECT_EQ(s, 59);
  const std::string prompt = " hour, minute, second ? (ex: 10,45,50)\n";
  EXPECT_EQ(c.out.str(), prompt + " 24  0  0\n hour between 0 and 23 please\n again...\n" +
                             prompt + " 23 60  0\n minute between 0 and 59 please\n again...\n" +
                             prompt + " 23 59 60\n second between 0 and 59 please\n again...\n" +
                             prompt + " -1  0  0\n hour between 0 and 23 please\n again...\n" +
                             prompt + "  0  0 -1\n second between 0 and 59 please\n again...\n" +
                             prompt + " 23 59 59\n");

  // The variables still hold 23, 59 and 59, so a zero sum shows that all three were replaced at
  // the lowest accepted time.
  console midnight("0 0 0\n");
  meridlib::retime(h, m, s);
  EXPECT_EQ(h + m + s, 0);
}

// A reader never gives up on a bad answer; only the end of standard input, or
// an answer that is not a number, ends the run, with the fatal read error.
TEST(ConsoleReaders, EndOfInputOrAnUnreadableAnswerEndsTheRunWithStatusTwo) {
  const std::string eof_tail = "Runtime error: End of file\n";
  // Compares only the end of standard error, leaving whatever precedes the end-of-file message
  // open.
  auto ends_at_eof = [&](console& c) {
    const std::string err = c.err.str();
    // Must come before the subtraction below: sizes are unsigned, so a shorter text would wrap
    // round and make substr throw. A failure here leaves only the lambda.
    ASSERT_GE(err.size(), eof_tail.size()) << err;
    EXPECT_EQ(err.substr(err.size() - eof_tail.size()), eof_tail) << err;
  };
  {
    console c("24 0 0\n");
    int h = 0, m = 0, s = 0;
    EXPECT_EQ(end_status([&] { meridlib::retime(h, m, s); }), 2);
    // The transcript stops right after the second prompt: with no answer left there is nothing to
    // echo.
    EXPECT_EQ(c.out.str(),
              " hour, minute, second ? (ex: 10,45,50)\n 24  0  0\n"
              " hour between 0 and 23 please\n again...\n"
              " hour, minute, second ? (ex: 10,45,50)\n");
    ends_at_eof(c);
  }
  {
    console c("1899 1 1\n");
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(end_status([&] { meridlib::redate(y, m, d); }), 2);
    ends_at_eof(c);
  }
  {
    console c("x\n");
    fixed_text<3> name;
    EXPECT_EQ(end_status([&] { meridlib::recsys(name); }), 2);
    ends_at_eof(c);
  }
  {
    // Two numbers where three are needed: the read goes on past the line end for the third and
    // meets the end of input.
    console c("c\n1 2\n");
    float x = 0.0f, y = 0.0f, z = 0.0f;
    fixed_text<1> answer;
    EXPECT_EQ(end_status([&] { meridlib::recoor(x, y, z, answer); }), 2);
    ends_at_eof(c);
  }
  {
    console c("ten,45,50\n");
    int h = 0, m = 0, s = 0;
    EXPECT_EQ(end_status([&] { meridlib::retime(h, m, s); }), 2);
    // The message is searched for anywhere in the text, since this run ends on a bad number and
    // not on the end of input.
    EXPECT_NE(c.err.str().find("Runtime error: Bad integer for item 1 in list input\n"),
              std::string::npos)
        << c.err.str();
  }
}

}  // namespace

/*
 * Checks calendar routines, second codes and console date readers against std::chrono, worked
 * numbers and exact console text. The routines hand back results through reference arguments, so
 * several tests preset those to values that no right answer has. A rejected argument ends the run:
 * such calls go through end_status, which yields the exit status, while a console object created
 * just before gives the text written to both streams. Conversions are mostly tested both ways,
 * with the expected side taken from the standard calendar or from literals where that calendar
 * does not reach.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "utilitylib/calendar.hpp"
#include "utilitylib/channels.hpp"
#include "support/console.hpp"
#include "support/fields.hpp"
#include "utilitylib/fixed_text.hpp"

namespace {

using namespace utilitylib;
namespace chr = std::chrono;

constexpr int int_max = std::numeric_limits<int>::max();
constexpr int int_min = std::numeric_limits<int>::min();

using tervok_test::console;
using tervok_test::end_status;
using tervok_test::i11;

// The result is signed: it is negative when to lies before from, as 1999-12-31 seen from
// 2000-01-01 gives -1. The tests rely on this for day numbers from 2000 of dates between 1950 and
// 1999.
int days_from(chr::year_month_day from, chr::year_month_day to) {
  return static_cast<int>((chr::sys_days{to} - chr::sys_days{from}).count());
}

TEST(Calendar, LeapYearsMatchTheGregorianRule) {
  // 32767 is the last year std::chrono::year can hold, so the comparison has to end there.
  for (int y = 1900; y <= 32767; ++y) {
    // -1 is neither of the two answers, so a call that leaves its output untouched fails.
    int ily = -1;
    coleapyear(y, ily);
    ASSERT_EQ(ily, chr::year{y}.is_leap() ? 1 : 0) << y;
  }
  // Literals are needed here since int_max is beyond std::chrono::year; it is odd and so no leap
  // year. The first element names the pair type so that auto can deduce the list, and the others
  // follow as bare braces.
  for (auto [y, expected] : {std::pair{1900, 0}, {2000, 1}, {2004, 1}, {2100, 0}, {int_max, 0}}) {
    int ily = -1;
    coleapyear(y, ily);
    EXPECT_EQ(ily, expected) << y;
  }
}

// Every day from 1900-01-01 to 3000-12-31 against the standard calendar: day
// of the year both ways, and from 1950 on the day numbers from 1950 and from
// 2000 both ways.
TEST(Calendar, EveryDayOfTheAcceptedRangeMatchesTheStandardCalendar) {
  const chr::year_month_day d1900{chr::year{1900}, chr::January, chr::day{1}};
  const chr::year_month_day d1950{chr::year{1950}, chr::January, chr::day{1}};
  const chr::year_month_day d2000{chr::year{2000}, chr::January, chr::day{1}};
  const chr::sys_days last{chr::year_month_day{chr::year{3000}, chr::December, chr::day{31}}};
  for (chr::sys_days s{d1900}; s <= last; s += chr::days{1}) {
    const chr::year_month_day ymd{s};
    const int y = static_cast<int>(ymd.year());
    // Months and days of std::chrono convert to unsigned only, and explicitly; the second cast
    // gives the int that std::tie compares and the routines take.
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // Differences start at 0 but days of the year at 1, hence the added day: January 1 gives 0 + 1
    // = 1.
    const int doty = days_from({ymd.year(), chr::January, chr::day{1}}, ymd) + 1;

    int idoty = 0, jd50 = 0, jd00 = 0, iy = 0, im = 0, id = 0;
    codoty(m, d, y, idoty);
    ASSERT_EQ(idoty, doty) << y << '-' << m << '-' << d;
    // The inverse gets doty from the standard calendar, not the idoty just computed, so an error
    // in one direction cannot cancel out in the other. ASSERT ends the test at the first wrong day
    // instead of reporting hundreds of thousands.
    cdatdoty(doty, y, im, id);
    ASSERT_EQ(std::tie(im, id), std::tie(m, d)) << y << " day " << doty;
    // Both day-number routines end the run for a year before 1950, so the earlier dates must not
    // reach them.
    if (y < 1950) continue;
    cojd50(y, m, d, jd50);
    ASSERT_EQ(jd50, days_from(d1950, ymd)) << y << '-' << m << '-' << d;
    cojd00(y, m, d, jd00);
    ASSERT_EQ(jd00, days_from(d2000, ymd)) << y << '-' << m << '-' << d;
    // The loop's last day, 3000-12-31, is number 383869, the highest that cdatjd50 accepts; 383870
    // is among the stops tested below.
    cdatjd50(jd50, iy, im, id);
    ASSERT_EQ(std::tie(iy, im, id), std::tie(y, m, d)) << jd50;
  }
}

// cojd50 accepts any later year: its closed-form year count must agree with
// the standard calendar as far as that goes.
TEST(Calendar, DayNumbersOfFarYearsMatchTheStandardCalendar) {
  const chr::year_month_day d1950{chr::year{1950}, chr::January, chr::day{1}};
  for (int y = 1950; y <= 32767; ++y) {
    // The first day, the leap day and the last day are enough to show a wrong year count or a leap
    // day counted in the wrong year.
    for (auto [m, d] : {std::pair{1, 1}, {2, 29}, {12, 31}}) {
      // February 29 of a common year would end the run inside cojd50 rather than give a number to
      // compare.
      if (m == 2 && !chr::year{y}.is_leap()) continue;
      int jd50 = 0;
      cojd50(y, m, d, jd50);
      const chr::year_month_day ymd{chr::year{y}, chr::month{unsigned(m)}, chr::day{unsigned(d)}};
      ASSERT_EQ(jd50, days_from(d1950, ymd)) << y << '-' << m << '-' << d;
    }
  }
}

TEST(Calendar, WorkedExamples) {
  struct doty_case {
    int imonth, iday, iyear, idoty;
  };
  // The day has an upper limit but no lower one: zero and negative days count back from the start
  // of the month. March -100 of 2001 is 31 + 28 - 100 = -41. March 1 is 31 + 28 + 1 = 60 in 2001
  // and 61 in 2004.
  for (auto c : {doty_case{3, 1, 2001, 60}, {3, 1, 2004, 61}, {12, 31, 2004, 366},
                 {1, 0, 2001, 0}, {1, -5, 2001, -5}, {3, -100, 2001, -41}}) {
    SCOPED_TRACE(c.iyear * 10000 + c.imonth * 100 + c.iday);
    int idoty = 999;
    codoty(c.imonth, c.iday, c.iyear, idoty);
    EXPECT_EQ(idoty, c.idoty);
  }
  int jd = 0;
  cojd50(1950, 1, 1, jd);
  EXPECT_EQ(jd, 0);
  cojd50(1951, 1, 1, jd);
  EXPECT_EQ(jd, 365);
  cojd50(2000, 1, 1, jd);
  // Fifty years of 365 days are 18250, and the 12 leap years from 1952 to 1996 bring the count to
  // 18262. This is also the distance between the two day-number origins.
  EXPECT_EQ(jd, 18262);
  cojd00(2000, 1, 1, jd);
  EXPECT_EQ(jd, 0);
  cojd00(1999, 12, 31, jd);
  EXPECT_EQ(jd, -1);
  int y = 0, m = 0, d = 0;
  // Day numbers start at 0, so 364 is still the last day of the 365-day year 1950 and 365 the
  // first of 1951.
  cdatjd50(364, y, m, d);
  EXPECT_EQ(std::tie(y, m, d), std::make_tuple(1950, 12, 31));
  cdatjd50(365, y, m, d);
  EXPECT_EQ(std::tie(y, m, d), std::make_tuple(1951, 1, 1));
  cdatdoty(366, 2004, m, d);
  EXPECT_EQ(std::tie(m, d), std::make_tuple(12, 31));
}

// Past the year's length in a leap year the day stays in December rather than
// reading beyond the month table.
TEST(Calendar, DayOfTheYearBeyondALeapYearStaysInDecember) {
  // December 1 of 2004 is day 336, so the day in December is idoty - 335: 367 gives 32 and 400
  // gives 65.
  for (auto [idoty, iday] : {std::pair{367, 32}, {400, 65}, {int_max, int_max - 335}}) {
    int m = 0, d = 0;
    cdatdoty(idoty, 2004, m, d);
    EXPECT_EQ(m, 12) << idoty;
    EXPECT_EQ(d, iday) << idoty;
  }
}

// Years of several millions overflow 32 bits: the day numbers saturate.
TEST(Calendar, DayNumbersBeyondTheIntegerRangeSaturate) {
  int jd50 = 0, jd00 = 0;
  // 2000 + 12 495 whole 400-year cycles of 146 097 days.
  cojd50(5000000, 1, 1, jd50);
  // Years 2000 to 5000000 are 4998000 / 400 = 12495 full cycles. The sum, 1825500277, still fits
  // in 32 bits, so this case must come out exact and not saturated.
  EXPECT_EQ(jd50, 18262 + 12495 * 146097);
  cojd50(int_max, 12, 31, jd50);
  EXPECT_EQ(jd50, int_max);
  cojd00(int_max, 12, 31, jd00);
  // The count from 2000 saturates at int_max itself, not at int_max less the 18262 days between
  // the two origins.
  EXPECT_EQ(jd00, int_max);
}

// One call that must end the run, with the exact text expected on standard output and on standard
// error. The call is stored, not made, so that it runs later while the case's own console exists.
struct stop_case {
  const char* name;
  std::function<void()> call;
  std::string out;
  std::string err;
};

TEST(Calendar, StopsWriteTheirLinesAndTexts) {
  // Mere targets for the output arguments, captured by reference; their values are not checked, as
  // the calls end the run.
  int a = 0, b = 0, c = 0;
  // A stop may come from a routine further down, and its text then names that one: cojd50 with
  // February 29 of 2001 ends with the text of codoty, and cdatjd50 of -1 with that of cdatdoty.
  // Tabs and runs of blanks count, since the comparison is exact.
  const std::vector<stop_case> cases = {
      {"coleapyear 1899", [&] { coleapyear(1899, a); },
       " *** coleapyear: iyear must be such as 19XX\n",
       "STOP COLEAPYEAR\t   *** ABORTED ! IYEAR < 1900               ***\n"},
      {"codoty month 13", [&] { codoty(13, 1, 2001, a); }, " imonth must be between 1 or 12\n",
       "STOP CODOTY  \t   *** ABORTED ! IMONTH MUST BE >1 AND <12  ***\n"},
      {"codoty month 0", [&] { codoty(0, 1, 2001, a); }, " imonth must be between 1 or 12\n",
       "STOP CODOTY  \t   *** ABORTED ! IMONTH MUST BE >1 AND <12  ***\n"},
      {"codoty April 31", [&] { codoty(4, 31, 2001, a); },
       " ***/ THIS MONTH HAS ONLY" + std::string(" ") + i11(30) + " DAYS\n",
       "STOP CODOTY  \t   *** ABORTED ! WRONG NUMBER OF DAYS       ***\n"},
      {"codoty 2001-02-29", [&] { codoty(2, 29, 2001, a); },
       " ***/ THIS MONTH HAS ONLY " + i11(28) + " DAYS\n",
       "STOP CODOTY  \t   *** ABORTED ! WRONG NUMBER OF DAYS       ***\n"},
      {"cdatdoty 366 of 2001", [&] { cdatdoty(366, 2001, a, b); },
       " " + i11(2001) + "  is not a leap year\n no more 365 day\n",
       "STOP CDATDOTY  \t   *** ABORTED ! THIS YEAR HAS 365 DAYS     ***\n"},
      {"cdatdoty 0", [&] { cdatdoty(0, 2004, a, b); },
       " day of the year must be grather than 0\n",
       "STOP CDATDOTY  \t   *** ABORTED ! DAY OF THE YEAR MUST BE >0 ***\n"},
      {"cdatdoty 1900", [&] { cdatdoty(1, 1899, a, b); },
       " *** coleapyear: iyear must be such as 19XX\n",
       "STOP COLEAPYEAR\t   *** ABORTED ! IYEAR < 1900               ***\n"},
      {"cojd50 1949", [&] { cojd50(1949, 12, 31, a); },
       " *** cojd50: iyear must be grather than 1950\n",
       "STOP COJD50         *** ABORTED ! IYEAR MUST BE > 1950       ***\n"},
      {"cojd50 bad day", [&] { cojd50(2001, 2, 29, a); },
       " ***/ THIS MONTH HAS ONLY " + i11(28) + " DAYS\n",
       "STOP CODOTY  \t   *** ABORTED ! WRONG NUMBER OF DAYS       ***\n"},
      {"cojd00 1949", [&] { cojd00(1949, 1, 1, a); },
       " *** cojd00:iyear must be grather than 1950\n",
       "STOP COJD00         *** ABORTED ! IYEAR MUST BE > 1950       ***\n"},
      {"cojd00 bad month", [&] { cojd00(2001, 13, 1, a); }, " imonth must be between 1 or 12\n",
       "STOP CODOTY  \t   *** ABORTED ! IMONTH MUST BE >1 AND <12  ***\n"},
      {"cdatjd50 -1", [&] { cdatjd50(-1, a, b, c); },
       " day of the year must be grather than 0\n",
       "STOP CDATDOTY  \t   *** ABORTED ! DAY OF THE YEAR MUST BE >0 ***\n"},
      {"cdatjd50 min", [&] { cdatjd50(int_min, a, b, c); },
       " day of the year must be grather than 0\n",
       "STOP CDATDOTY  \t   *** ABORTED ! DAY OF THE YEAR MUST BE >0 ***\n"},
      {"cdatjd50 3001-01-01", [&] { cdatjd50(383870, a, b, c); },
       " julian day correspond to year grather than 3000\n",
       "STOP CDATJD50\t   *** ABORTED ! JULIAN DAY > YEAR 3000     ***\n"},
      {"cdatjd50 max", [&] { cdatjd50(int_max, a, b, c); },
       " julian day correspond to year grather than 3000\n",
       "STOP CDATJD50\t   *** ABORTED ! JULIAN DAY > YEAR 3000     ***\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A new console for each case keeps the text of one stop out of the next comparison.
    console con;
    // These stops end with status 0, unlike the console readers, which end with 2 when their input
    // runs out.
    EXPECT_EQ(end_status(k.call), 0);
    EXPECT_EQ(con.out.str(), k.out);
    EXPECT_EQ(con.err.str(), k.err);
  }
}

// The lengths are given as numbers, apart from the literals of the test above, so a blank lost in
// both a message and its expected text still shows.
TEST(Calendar, TerminationTextsHaveTheirStatedLengths) {
  // "STOP " and the line terminator are not part of the text.
  for (auto [call, length] : std::vector<std::pair<std::function<void()>, std::size_t>>{
           {[] { int a; coleapyear(1, a); }, 58},
           {[] { int a; codoty(0, 1, 2000, a); }, 56},
           {[] { int a; codoty(1, 32, 2000, a); }, 56},
           {[] { int a, b; cdatdoty(366, 2001, a, b); }, 58},
           {[] { int a, b; cdatdoty(-3, 2001, a, b); }, 58},
           {[] { int a; cojd50(1, 1, 1, a); }, 59},
           {[] { int a; cojd00(1, 1, 1, a); }, 59},
           {[] { int a, b, c; cdatjd50(int_max, a, b, c); }, 56},
           {[] { int a, b, c, d, e, f; codecsecinv(-1.0f, a, b, c, d, e, f); }, 59},
           {[] { int a, b, c, d, e, f; codecsecdblinv(-1.0, a, b, c, d, e, f); }, 59}}) {
    console con;
    EXPECT_EQ(end_status(call), 0);
    // 5 is the length of "STOP " and 1 the newline: a text of 58 characters makes 64 in all.
    EXPECT_EQ(con.err.str().size(), 5 + length + 1) << con.err.str();
  }
}

// The day count times 86400 leaves the int range from 24855 days on. 24855 days are 2147472000 s,
// and 3 h 14 min 8 s add 11648 s, which gives exactly 2^31. The int_max case also takes hour 24,
// which counts as a further 86400 s.
TEST(SecondCodes, AreSummedWithoutOverflow) {
  struct code_case {
    int nbday, ih, im, is, ims, imc;
    double secdbl;
    float decsec;
  };
  for (auto c : {code_case{0, 1, 2, 3, 0, 0, 3723.0, 3723.0f},
                 {1, 0, 0, 0, 500, 0, 86400.5, 86400.5f},
                 // 86399.999999 is nearest to 86400 in single precision.
                 {0, 23, 59, 59, 999, 999, 86399.999999, 86400.0f},
                 // From 24 855 days on the whole seconds pass 2^31.
                 {24855, 0, 0, 0, 0, 0, 2147472000.0, 2147472000.0f},
                 {24855, 3, 14, 8, 0, 0, 2147483648.0, 2147483648.0f},
                 {30000, 0, 0, 0, 0, 0, 2592000000.0, 2592000000.0f},
                 {int_max, 24, 59, 59, 0, 0, 185542587100800.0 + 86400.0 + 3599.0,
                  185542587100800.0f},
                 {-1, 0, 0, 0, 0, 0, -86400.0, -86400.0f}}) {
    SCOPED_TRACE(c.secdbl);
    double secdbl = 0.0;
    codecsecdbl(c.nbday, c.ih, c.im, c.is, c.ims, c.imc, secdbl);
    // The tolerance is far below a microsecond yet allows for rounding in the sum. For the int_max
    // case doubles lie 0.03125 apart, so there it amounts to equality.
    EXPECT_NEAR(secdbl, c.secdbl, 1e-9);
    float decsec = 0.0f;
    codecsec(c.nbday, c.ih, c.im, c.is, c.ims, c.imc, decsec);
    // Equality is wanted: the result must be the float nearest to the sum. Near 86400 floats are
    // 0.0078125 apart, so 86399.999999 becomes 86400; in the int_max case the 89999 s beyond the
    // whole days vanish in the rounding.
    EXPECT_EQ(decsec, c.decsec);
  }
}

// Fields are cut, not rounded, but a code that misses a whole microsecond by no more than binary
// rounding counts as that microsecond. The neighbour of 45297 lies about 7e-12 s below it and goes
// up, while 45296.000248999, a nanosecond short of 249 us, stays at 248.
TEST(SecondCodes, SplitTruncatesEveryField) {
  struct split_case {
    double code;
    int nbday, ih, im, is, ims, imc;
  };
  for (auto c : {split_case{86400.5, 1, 0, 0, 0, 500, 0},
                 // 1.001 is just below 1.001 in binary; it still splits into 1 ms.
                 {1.001, 0, 0, 0, 1, 1, 0},
                 // Codes of a time with whole microseconds whose binary value
                 // lies just below it: 45296.000249 is 45296.00024899999698.
                 {45296.000249, 0, 12, 34, 56, 0, 249},
                 {45296.407099, 0, 12, 34, 56, 407, 99},
                 {0.000249, 0, 0, 0, 0, 0, 249},
                 // Just below a whole second and a whole day: the carry goes up.
                 {std::nextafter(45297.0, 0.0), 0, 12, 34, 57, 0, 0},
                 {std::nextafter(86400.0, 0.0), 1, 0, 0, 0, 0, 0},
                 {std::nextafter(3 * 86400.0, 0.0), 3, 0, 0, 0, 0, 0},
                 // Genuinely below: half a microsecond, and a nanosecond.
                 {86399.9999995, 0, 23, 59, 59, 999, 999},
                 {0.2499995, 0, 0, 0, 0, 249, 999},
                 {45296.000248999, 0, 12, 34, 56, 0, 248},
                 {3723.25, 0, 1, 2, 3, 250, 0},
                 {90061.5, 1, 1, 1, 1, 500, 0},
                 {0.0, 0, 0, 0, 0, 0, 0},
                 {2592000000.0, 30000, 0, 0, 0, 0, 0},
                 {86400.0 * 2147483647.0, int_max, 0, 0, 0, 0, 0},
                 // A NaN has no sign to stop on: every field is zero.
                 {std::nan(""), 0, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(c.code);
    // No expected field is negative, so -7 shows an output that was not written. The NaN case
    // needs this, as its zeros must be stored and not left over.
    int nbday = -7, ih = -7, im = -7, is = -7, ims = -7, imc = -7;
    codecsecdblinv(c.code, nbday, ih, im, is, ims, imc);
    EXPECT_EQ(std::tie(nbday, ih, im, is, ims, imc),
              std::tie(c.nbday, c.ih, c.im, c.is, c.ims, c.imc));
  }
  // The single-precision code is widened first: 1.001f is 1.00100004673.
  int nbday, ih, im, is, ims, imc;
  codecsecinv(1.001f, nbday, ih, im, is, ims, imc);
  EXPECT_EQ(std::tie(nbday, ih, im, is, ims, imc), std::make_tuple(0, 0, 0, 1, 1, 0));
  codecsecinv(86400.5f, nbday, ih, im, is, ims, imc);
  EXPECT_EQ(std::tie(nbday, ih, im, is, ims, imc), std::make_tuple(1, 0, 0, 0, 500, 0));
  // A float is a value of its own: 86399.1171875 lies half a microsecond
  // below 117 188 us and 0.24999949336 half a microsecond below 250 000 us,
  // and both are truncated.
  codecsecinv(86399.1171875f, nbday, ih, im, is, ims, imc);
  EXPECT_EQ(std::tie(nbday, ih, im, is, ims, imc), std::make_tuple(0, 23, 59, 59, 117, 187));
  codecsecinv(0.2499995f, nbday, ih, im, is, ims, imc);
  EXPECT_EQ(std::tie(nbday, ih, im, is, ims, imc), std::make_tuple(0, 0, 0, 0, 249, 999));
}

// The code of every microsecond of a second, at the start, the middle and the
// end of a day and days on, splits back into that time.
TEST(SecondCodes, SplitGivesBackEveryMicrosecond) {
  struct clock {
    int nbday, ih, im, is;
  };
  // At 12000 days the code is about 1.04e9, where doubles are 2^-23 s apart, about 0.12 us. A
  // microsecond is then some 8 steps wide, so neighbouring times still have distinct codes.
  for (const clock c : {clock{0, 0, 0, 0}, {0, 12, 34, 56}, {0, 23, 59, 59}, {3, 23, 59, 59},
                        {12000, 23, 59, 59}}) {
    SCOPED_TRACE(c.nbday * 86400 + c.ih * 3600 + c.im * 60 + c.is);
    for (int us = 0; us < 1000000; ++us) {
      double s = 0.0;
      // The running count is split into milliseconds and the microseconds left over: 407099 gives
      // 407 and 99.
      codecsecdbl(c.nbday, c.ih, c.im, c.is, us / 1000, us % 1000, s);
      int d, h, m, sec, ms, mc;
      codecsecdblinv(s, d, h, m, sec, ms, mc);
      ASSERT_EQ(std::tie(d, h, m, sec, ms, mc),
                std::make_tuple(c.nbday, c.ih, c.im, c.is, us / 1000, us % 1000))
          << us;
    }
  }
}

// This samples the day in steps of 7 minutes, 11 seconds and 125 ms, 10368 codes in all. Multiples
// of 125 ms are eighths of a second and exact in binary, so no rounding is involved here.
TEST(SecondCodes, SplitRoundTripsEveryMillisecondCodeOfADay) {
  for (int ih = 0; ih < 24; ++ih) {
    for (int im = 0; im < 60; im += 7) {
      for (int is = 0; is < 60; is += 11) {
        for (int ims = 0; ims < 1000; ims += 125) {
          double s = 0.0;
          codecsecdbl(3, ih, im, is, ims, 0, s);
          int d, h, m, sec, ms, mc;
          codecsecdblinv(s, d, h, m, sec, ms, mc);
          ASSERT_EQ(std::tie(d, h, m, sec, ms, mc), std::make_tuple(3, ih, im, is, ims, 0));
        }
      }
    }
  }
}

TEST(SecondCodes, SplitStops) {
  const std::string negative_dbl = "STOP CODECSECDBLINV *** ABORTED ! SECDBL < 0                 ***\n";
  const std::string negative_sgl = "STOP CODECSECINV    *** ABORTED ! DECSEC < 0                 ***\n";
  int a, b, c, d, e, f;
  // The sign is tested before any splitting: -0.001 is refused though its whole seconds are zero,
  // and minus infinity gives the same text and no line on standard output.
  for (double code : {-0.001, -std::numeric_limits<double>::infinity()}) {
    console con;
    EXPECT_EQ(end_status([&] { codecsecdblinv(code, a, b, c, d, e, f); }), 0);
    EXPECT_EQ(con.out.str(), "");
    EXPECT_EQ(con.err.str(), negative_dbl);
  }
  {
    console con;
    EXPECT_EQ(end_status([&] { codecsecinv(-0.001f, a, b, c, d, e, f); }), 0);
    EXPECT_EQ(con.out.str(), "");
    EXPECT_EQ(con.err.str(), negative_sgl);
  }
  // A code too large for a 32-bit day count saturates, and its hour then fails.
  for (double code : {1.0e20, std::numeric_limits<double>::infinity()}) {
    SCOPED_TRACE(code);
    console con;
    EXPECT_EQ(end_status([&] { codecsecdblinv(code, a, b, c, d, e, f); }), 0);
    // 1.0e20 s are about 1.2e15 days, so the day count is held at int_max. The rest, still about
    // 1.0e20 s, is again too much for an int of hours, so both numbers print as int_max and the
    // hour check ends the run.
    EXPECT_EQ(con.out.str(), " ***/ NBDAY,IH= " + i11(int_max) + " " + i11(int_max) + "\n");
    EXPECT_EQ(con.err.str(), "STOP CODECSECDBLINV *** ABORTED ! ERROR ON IH                ***\n");
  }
  {
    console con;
    EXPECT_EQ(end_status([&] {
                codecsecinv(std::numeric_limits<float>::infinity(), a, b, c, d, e, f);
              }),
              0);
    EXPECT_EQ(con.out.str(), " ***/ NBDAY,IH= " + i11(int_max) + " " + i11(int_max) + "\n");
    EXPECT_EQ(con.err.str(), "STOP CODECSECINV    *** ABORTED ! ERROR ON IH                ***\n");
  }
}

TEST(MillisecondsOfTheDay, BothWays) {
  struct ms_case {
    int ih, im, is, ims, milday;
  };
  // Hours are not folded into days, so 25 h gives 90000000. A negative count splits into fields
  // that are all zero or negative, which is what makes the way back exact. The last two cases sit
  // on the int limits: 596 h 31 min 23.647 s are 2145600000 + 1860000 + 23647 = 2147483647 ms.
  for (auto c : {ms_case{23, 59, 59, 999, 86399999}, {0, 0, 0, 0, 0}, {25, 0, 0, 0, 90000000},
                 {1, 2, 3, 4, 3723004}, {-1, -2, -3, -4, -3723004}, {596, 31, 23, 647, int_max},
                 {-596, -31, -23, -648, int_min}}) {
    SCOPED_TRACE(c.milday);
    int milday = 0;
    comilday(c.ih, c.im, c.is, c.ims, milday);
    EXPECT_EQ(milday, c.milday);
    int ih, im, is, ims;
    comildayinv(c.milday, ih, im, is, ims);
    EXPECT_EQ(std::tie(ih, im, is, ims), std::tie(c.ih, c.im, c.is, c.ims));
  }
  // Beyond the 32-bit range the sum saturates instead of wrapping round.
  for (auto [ih, expected] : {std::pair{597, int_max}, {int_max, int_max}, {-597, int_min},
                              {int_min, int_min}}) {
    // 597 h are 2149200000 ms, already past int_max, so this is the first whole hour that
    // saturates.
    int milday = 0;
    comilday(ih, 0, 0, 0, milday);
    EXPECT_EQ(milday, expected) << ih;
  }
  int milday = 0;
  comilday(int_max, int_max, int_max, int_max, milday);
  EXPECT_EQ(milday, int_max);
}

TEST(SystemClock, GivesTheLocalDateAndTime) {
  auto now = [] {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar values.
    return std::make_tuple(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                           tm.tm_sec);
  };
  const auto before = now();
  int y, mo, d, h, mi, s;
  gdatime(y, mo, d, h, mi, s);
  const auto after = now();
  const auto got = std::make_tuple(y, mo, d, h, mi, s);
  // Tuples compare from the year down to the second, which is the order of time. Bracketing the
  // call between two readings allows for a second, or even a year, that changes in between.
  EXPECT_LE(before, got);
  EXPECT_LE(got, after);
}

const std::string date_prompt = " iyear,imonth,iday ? (ex: 2001 09 24)\n";
const std::string time_prompt = " hour, minute, second ? (ex: 10,45,50)\n";

TEST(ConsoleDate, AsksAgainUntilTheDateIsValid) {
  const fixed_text<16> text = "Start date";
  // The caller's text comes after the prompt with its trailing blanks kept: the 10 characters of
  // "Start date" fill up to 16.
  const std::string asked = date_prompt + "Start date      \n";
  // Answers are typed as year, month, day, while read_date returns day, month, year. The four
  // refused lines each bring the prompt back, but the empty line does not: five prompts are
  // expected in all. Commas separate as blanks do, and what follows the third number is ignored.
  console con("1899 1 1\n2001 13 1\n2001 0 5\n2001 2 29\n\n2004,2,29 extra\n");
  int iday = 0, imonth = 0, iyear = 0;
  read_date(text, iday, imonth, iyear);
  EXPECT_EQ(std::tie(iday, imonth, iyear), std::make_tuple(29, 2, 2004));
  EXPECT_EQ(con.out.str(), asked + " iyear doit etre superieur a 1900\n on recommence...\n" +
                               asked + " imonth must be between 1 or 12 please\n again...\n" +
                               asked + " imonth must be between 1 or 12 please\n again...\n" +
                               asked + "\n this month has only " + i11(28) + " days\n again...\n" +
                               asked);
  EXPECT_EQ(con.err.str(), "");
}

// 1900 is the first year accepted, and as in codoty the day has no lower limit. Each call takes
// its own line, so both answers pass at their first prompt.
TEST(ConsoleDate, AcceptsYear1900AndDaysBelowOne) {
  console con("1900 12 31\n1900 4 -3\n");
  int iday = 0, imonth = 0, iyear = 0;
  read_date("", iday, imonth, iyear);
  EXPECT_EQ(std::tie(iday, imonth, iyear), std::make_tuple(31, 12, 1900));
  read_date("", iday, imonth, iyear);
  EXPECT_EQ(std::tie(iday, imonth, iyear), std::make_tuple(-3, 4, 1900));
  EXPECT_EQ(con.out.str(), date_prompt + "\n" + date_prompt + "\n");
}

TEST(ConsoleTime, AsksAgainUntilTheTimeIsValid) {
  const fixed_text<8> text = "Start";
  const std::string asked = time_prompt + "Start   \n";
  // Two bad hours, two bad minutes and one bad second come first. "23 60 60" is wrong twice but
  // expects only the minute message, since the minute is tested before the second; the last line
  // is then accepted.
  console con("25 0 0\n-1 0 0\n23 60 0\n23 -1 0\n23 59 60\n23 60 60\n23,59,59\n");
  int ih = 0, im = 0, is = 0;
  read_time(text, ih, im, is);
  EXPECT_EQ(std::tie(ih, im, is), std::make_tuple(23, 59, 59));
  const std::string hour = " hour between 0 and 24 please\n again...\n";
  const std::string minute = " minute between 0 and 59 please\n again...\n";
  const std::string second = " second between 0 and 59 please\n again...\n";
  EXPECT_EQ(con.out.str(), asked + hour + asked + hour + asked + minute + asked + minute + asked +
                               second + asked + minute + asked);
}

TEST(ConsoleTime, Hour24SetsMinuteAndSecondToZero) {
  // With hour 24 the other two fields are set to zero before their ranges are tested, so "24 99
  // -5" passes instead of being asked again.
  console con("24 30 30\n24 99 -5\n0 0 0\n");
  int ih = 0, im = 0, is = 0;
  read_time("", ih, im, is);
  EXPECT_EQ(std::tie(ih, im, is), std::make_tuple(24, 0, 0));
  read_time("", ih, im, is);
  EXPECT_EQ(std::tie(ih, im, is), std::make_tuple(24, 0, 0));
  read_time("", ih, im, is);
  EXPECT_EQ(std::tie(ih, im, is), std::make_tuple(0, 0, 0));
  const std::string hour24 = " hour=24, => min, sec are set to zero\n";
  EXPECT_EQ(con.out.str(), time_prompt + "\n" + hour24 + time_prompt + "\n" + hour24 +
                               time_prompt + "\n");
}

// Standard input that ends, or an answer that is no integer, ends the run
// instead of asking again for ever.
TEST(ConsoleReaders, EndOfInputEndsTheRunWithStatus2) {
  int a = 0, b = 0, c = 0;
  // Both lambdas are held as std::function so that they share one type and can stand in the same
  // list of pairs.
  const std::function<void()> date = [&] { read_date("x", a, b, c); };
  const std::function<void()> time = [&] { read_time("x", a, b, c); };
  // The inputs run out at once, after a refused answer, or in the middle of one, or hold something
  // that is no integer. A colon does not separate numbers, so "12:30:00" belongs to the last kind.
  for (auto [reader, input] : {std::pair{date, ""}, {date, "2001 2 30\n"}, {date, "2001 2\n"},
                               {date, "2001 feb 3\n"}, {time, ""}, {time, "25 0 0\n"},
                               {time, "12 30\n"}, {time, "12:30:00\n"}}) {
    SCOPED_TRACE(input);
    console con(input);
    EXPECT_EQ(end_status(reader), 2);
    EXPECT_NE(con.err.str(), "");
    // Some message is required but its wording is left open, except that it must not look like the
    // STOP lines of the other routines.
    EXPECT_EQ(con.err.str().find("STOP"), std::string::npos);
  }
}

}  // namespace

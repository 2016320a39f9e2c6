/*
 * Exercises calendar and clock conversions, mostly by comparing them with std::chrono over long
 * ranges, and otherwise with hand-worked tables and two small reference functions. The routines
 * hand results back through reference arguments, so a test declares a variable, passes it in and
 * then compares it. Several sweeps feed the result of one routine into its inverse and expect the
 * starting date or time back. Tests of printed text or of a stop run on the console fixture and
 * read its out_ and err_ streams, which must be emptied between table entries because the text
 * would otherwise add up.
 */
#include "meridlib_V2p0/calendar.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/console.hpp"
#include "utilitylib/fixed_text.hpp"

namespace {

using namespace std::chrono;

using CalendarTest = tervok_test::ConsoleTest;

// Days from 1950-01-01 of a proleptic Gregorian date, in 64 bits, by the
// civil-days algorithm (independent of the library and of <chrono>'s range).
std::int64_t days_from_1950(std::int64_t y, int m, int d) {
  // January and February count with the year before, which puts a leap day at the very end of the
  // counting year.
  y -= m <= 2 ? 1 : 0;
  // Division in C++ truncates toward zero, so 399 is taken off a negative year first to round
  // down: year -1 gives -400 / 400 = -1, not 0.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  // Stays within 0 to 399 for a negative year too, because the era was rounded down.
  const std::int64_t yoe = y - era * 400;
  // Days since March 1, counted from 0. March 1 gives (0 + 2) / 5 + 0 = 0, and February 29 gives
  // (153 * 11 + 2) / 5 + 28 = 337 + 28 = 365.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // No term for the 400-year rule is needed: that leap day closes the last year of the era, and
  // the era length of 146097 days already includes it.
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 - (-7305);  // 1950-01-01 is 7305 days before 1970
}

// Week number by its definition: week 2 begins on the first Monday after
// January 1, every later week seven days after the one before.
int week_by_definition(year_month_day ymd) {
  // Subtracting chrono weekdays gives 0 to 6 days, never a negative count. The 0 of a year that
  // begins on a Monday must become 7, since January 1 itself belongs to week 1. In 2001 week 2
  // therefore begins on January 8; in 2002, which begins on a Tuesday, the difference is 6 and
  // week 2 begins on January 7.
  const sys_days jan1{ymd.year() / January / 1};
  const auto to_monday = (Monday - weekday{jan1}).count();
  const sys_days week2 = jan1 + days{to_monday == 0 ? 7 : to_monday};
  const sys_days day{ymd};
  if (day < week2) return 1;
  // The days since the start of week 2 are never negative here, so the division rounds down as
  // needed. For 2002-01-14 it is 7 / 7 + 2 = 3.
  return static_cast<int>((day - week2).count() / 7) + 2;
}

// The sweep starts at 1900, the lowest year coleapy takes, as 1899 makes it stop. The range holds
// century years of both kinds, such as 1900 without a leap day and 2000 with one.
TEST(Calendar, LeapYearsAndMonthLengthsMatchChrono) {
  for (int y = 1900; y <= 3000; ++y) {
    SCOPED_TRACE(y);
    // Neither valid answer is -1, so a call that left the variable alone would fail the
    // comparison.
    int ily = -1;
    meridlib::coleapy(y, ily);
    ASSERT_EQ(ily, year{y}.is_leap() ? 1 : 0);
    for (unsigned m = 1; m <= 12; ++m) {
      int ndmon = 0;
      meridlib::cnbdmon(y, static_cast<int>(m), ndmon);
      ASSERT_EQ(static_cast<unsigned>(ndmon),
                static_cast<unsigned>(year_month_day_last{year{y} / month{m} / last}.day()));
    }
  }
}

// Each date goes to its day of the year and back. The result of cdoyear is checked against chrono
// before cdatdoy receives it, so a failure in the second half points to cdatdoy.
TEST(Calendar, DayOfYearBothWaysMatchesChronoFrom1900To3000) {
  for (sys_days day = sys_days{1900y / January / 1}; day <= sys_days{3000y / December / 31};
       day += days{1}) {
    const year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    // The difference from January 1 counts from 0 while the day of the year counts from 1, hence
    // the added day.
    const int expected = static_cast<int>((day - sys_days{ymd.year() / January / 1}).count()) + 1;
    int idoy = 0;
    meridlib::cdoyear(y, m, d, idoy);
    ASSERT_EQ(idoy, expected) << y << '-' << m << '-' << d;
    int imonth = 0;
    int iday = 0;
    meridlib::cdatdoy(idoy, y, imonth, iday);
    ASSERT_EQ(imonth, m) << y << " day " << idoy;
    ASSERT_EQ(iday, d) << y << " day " << idoy;
  }
}

// Walks each day from 1950 to 3000 through both day-number origins, their inverses, the weekday
// and the week. The range starts at 1950 because cjd1950 and cjd2000 stop on an earlier year.
TEST(Calendar, DayNumbersWeekdaysAndWeeksMatchChronoFrom1950To3000) {
  const sys_days origin50{1950y / January / 1};
  const sys_days origin00{2000y / January / 1};
  for (sys_days day = origin50; day <= sys_days{3000y / December / 31}; day += days{1}) {
    const year_month_day ymd{day};
    const int y = static_cast<int>(ymd.year());
    const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
    const int d = static_cast<int>(static_cast<unsigned>(ymd.day()));
    int jd50 = 0;
    meridlib::cjd1950(y, m, d, jd50);
    ASSERT_EQ(jd50, (day - origin50).count()) << y << '-' << m << '-' << d;
    int jd00 = 0;
    meridlib::cjd2000(y, m, d, jd00);
    // Dates before 2000 give negative numbers here, down to -18262 for 1950-01-01, and cdatj00 has
    // to accept them below.
    ASSERT_EQ(jd00, (day - origin00).count()) << y << '-' << m << '-' << d;

    int iyear = 0;
    int imonth = 0;
    int iday = 0;
    meridlib::cdatj50(jd50, iyear, imonth, iday);
    ASSERT_TRUE(iyear == y && imonth == m && iday == d) << "cdatj50 of " << jd50;
    // Cleared so that the date left by cdatj50 cannot pass for a result of cdatj00.
    iyear = imonth = iday = 0;
    meridlib::cdatj00(jd00, iyear, imonth, iday);
    ASSERT_TRUE(iyear == y && imonth == m && iday == d) << "cdatj00 of " << jd00;

    int idow = 0;
    meridlib::cdoweek(y, m, d, idow);
    // The ISO encoding runs from Monday = 1 to Sunday = 7, which is the numbering expected of
    // cdoweek.
    ASSERT_EQ(static_cast<unsigned>(idow), weekday{day}.iso_encoding()) << y << '-' << m << '-' << d;

    int iweek = 0;
    meridlib::cweedoy(y, m, d, iweek);
    const int expected_week = week_by_definition(ymd);
    ASSERT_EQ(iweek, expected_week) << y << '-' << m << '-' << d;
    // On the first day of a week, cdatwee gives the date back.
    if ((d == 1 && m == 1) || (expected_week > 1 && weekday{day} == Monday)) {
      // Only the month and day are reset, since cdatwee takes the year as input. Week 1 starts on
      // January 1 whatever its weekday, and later weeks start on a Monday, so other dates would
      // not come back unchanged.
      imonth = iday = 0;
      meridlib::cdatwee(iweek, y, imonth, iday);
      ASSERT_TRUE(imonth == m && iday == d) << "week " << iweek << " of " << y;
    }
  }
}

// Pins values at the ends of the accepted ranges, where one step further stops the program or
// changes the kind of answer.
TEST(Calendar, EdgeValuesAtTheRangeLimits) {
  int v = -1;
  meridlib::coleapy(1900, v);
  EXPECT_EQ(v, 0);
  meridlib::cnbdmon(1900, 2, v);
  EXPECT_EQ(v, 28);
  meridlib::cnbdmon(2000, 2, v);
  EXPECT_EQ(v, 29);
  // Day 0 is accepted and gives the day before January 1, so the result can be 0. The day has an
  // upper check against the month length but none below 1.
  meridlib::cdoyear(1999, 1, 0, v);
  EXPECT_EQ(v, 0);
  // January and February 2001 hold 31 + 28 = 59 days, so day -40 of March is 59 - 40 = 19.
  meridlib::cdoyear(2001, 3, -40, v);
  EXPECT_EQ(v, 59 - 40);
  meridlib::cjd2000(1950, 1, 1, v);
  EXPECT_EQ(v, -18262);
  int iy = 0;
  int im = 0;
  int id = 0;
  meridlib::cdatj00(-18262, iy, im, id);
  EXPECT_TRUE(iy == 1950 && im == 1 && id == 1);
  // The last day number that cdatj50 accepts; 383870 is among the stopping cases further down.
  meridlib::cdatj50(383869, iy, im, id);
  EXPECT_TRUE(iy == 3000 && im == 12 && id == 31);
  meridlib::cdoweek(1950, 1, 1, v);
  EXPECT_EQ(v, 7);
  // Week 1 is January 1 even for a year the other routines refuse.
  im = id = 0;
  meridlib::cdatwee(1, 1200, im, id);
  EXPECT_TRUE(im == 1 && id == 1);
}

// Dates far past the year 3000 are still converted by the day-number routines; that year limits
// only the way back from a number to a date.
TEST(Calendar, FarDatesGiveDefinedDayNumbers) {
  int jd50 = 0;
  meridlib::cjd1950(5000000, 3, 1, jd50);
  // The reference gives 12500 * 146097 - 719468 + 7305 = 1825500337, which still fits in 32 bits.
  EXPECT_EQ(jd50, days_from_1950(5000000, 3, 1));
  // Beyond the 32-bit range the day number is held at its limit.
  meridlib::cjd1950(6000000, 1, 1, jd50);
  EXPECT_EQ(jd50, INT_MAX);
  meridlib::cjd1950(INT_MAX, 12, 31, jd50);
  EXPECT_EQ(jd50, INT_MAX);
  // A day far below 1 is not tested and counts back from the month.
  int jd00 = 0;
  meridlib::cjd2000(2001, 1, INT_MIN, jd00);
  // 2001-01-01 is day 366 because 2000 is a leap year, so day d of that January is 366 + d - 1.
  // The sum starts in 64 bits and ends at -2147483283, which fits in an int.
  EXPECT_EQ(jd00, std::int64_t{366} + INT_MIN - 1);
  int idow = 0;
  meridlib::cdoweek(2001, 1, INT_MIN, idow);
  // One below INT_MIN does not fit in an int, so the subtraction must be done in 64 bits.
  const std::int64_t offset = std::int64_t{INT_MIN} - 1;  // days after Monday 2001-01-01
  // The remainder takes the sign of the dividend, so 7 is added before reducing again. Here it is
  // -3, which becomes 4, and adding 1 gives 5, a Friday.
  EXPECT_EQ(idow, static_cast<int>(((offset % 7) + 7) % 7) + 1);
}

// One call that is expected to end the program, with the exact text it must leave on each stream.
// The name only labels a failure.
struct stop_case {
  const char* name;
  // The callables built below capture local variables by reference, so a table of these must not
  // outlive the test that fills it.
  std::function<void()> call;
  std::string out;
  std::string err;
};

// Uses the fixture under its own suite name, since GoogleTest does not let TEST and TEST_F share
// one suite.
TEST_F(CalendarTest, RangeErrorsPrintTheirLinesAndStop) {
  int v = 0;
  int a = 0;
  int b = 0;
  utilitylib::fixed_text<9> name;
  // Messages carry the name of the routine that finds the error, often not the one called: cdoweek
  // reports through cjd2000, and cdatj50(-1) through cdatdoy. Entries with two bad arguments fix
  // the order of the checks: cnbdmon tests the month before the year, cdoyear the year before the
  // month. Values after an equals sign fill 13 characters, and spacing counts in the comparison.
  // For cdatwee the printed day shows its arithmetic: week 54 of 2000 starts at 3 + 52 * 7 = 367,
  // week 0 of 2001 at 8 - 2 * 7 = -6.
  const std::vector<stop_case> cases = {
      {"coleapy 1899", [&] { meridlib::coleapy(1899, v); },
       " *** Meridlib/coleapy: iyear=         1899\n"
       " *** Meridlib/coleapy: iyear must be > 1900\n",
       "STOP *** Meridlib/coleapy: iyear must be > 1900\n"},
      {"cnbdmon month 13 before 1900", [&] { meridlib::cnbdmon(1800, 13, v); },
       " *** Meridlib/cnbdmon: month=           13\n"
       " *** Meridlib/cnbdmon: month must be LE 12 and GE 1\n",
       "STOP *** Meridlib/cnbdmon: month must be LE 12 and GE 1\n"},
      {"cnbdmon year 1899", [&] { meridlib::cnbdmon(1899, 2, v); },
       " *** Meridlib/coleapy: iyear=         1899\n"
       " *** Meridlib/coleapy: iyear must be > 1900\n",
       "STOP *** Meridlib/coleapy: iyear must be > 1900\n"},
      {"cdoyear year first", [&] { meridlib::cdoyear(1899, 13, 1, v); },
       " *** Meridlib/coleapy: iyear=         1899\n"
       " *** Meridlib/coleapy: iyear must be > 1900\n",
       "STOP *** Meridlib/coleapy: iyear must be > 1900\n"},
      {"cdoyear month 0", [&] { meridlib::cdoyear(2001, 0, 1, v); },
       " *** Meridlib/cdoyear: imonth =            0\n"
       " *** Meridlib/cdoyear: imonth must be between 1 or 12\n",
       "STOP *** Meridlib/cdoyear: imonth must be between 1 or 12\n"},
      {"cdoyear 2001-02-29", [&] { meridlib::cdoyear(2001, 2, 29, v); },
       " *** Meridlib/cdoyear: iday=           29\n"
       " *** Meridlib/cdoyear: this month has only          28 days\n",
       "STOP *** Meridlib: error iday in cdoyear\n"},
      {"cdatdoy 366 of 2001", [&] { meridlib::cdatdoy(366, 2001, a, b); },
       " *** Meridlib/cdatdoy: idoy=          366\n"
       " *** Meridlib/cdatdoy: iyear is not a leap year\n"
       "                       no more than 365 day\n",
       "STOP *** Meridlib/cdatdoy: iyear is not a leap year\n"},
      {"cdatdoy 0", [&] { meridlib::cdatdoy(0, 2000, a, b); },
       " *** Meridlib/cdatdoy: idoy=            0\n"
       " *** Meridlib/cdatdoy: day of the year must be GT 0\n",
       "STOP *** Meridlib/cdatdoy: day of the year must be GT 0\n"},
      {"cdatdoy 367 of a leap year", [&] { meridlib::cdatdoy(367, 2000, a, b); },
       " *** Meridlib/cdatdoy: idoy=          367\n"
       " *** Meridlib/cdatdoy: day of the year must be LE 366\n",
       "STOP *** Meridlib/cdatdoy: day of the year must be LE 366\n"},
      {"cjd1950 1949", [&] { meridlib::cjd1950(1949, 12, 31, v); },
       " *** Meridlib/cjd1950: iyear=         1949\n"
       " *** Meridlib/cjd1950: iyear must be grather than 1950\n",
       "STOP *** Meridlib/cjd1950: iyear must be grather than 1950\n"},
      {"cjd2000 1949", [&] { meridlib::cjd2000(1949, 12, 31, v); },
       " *** Meridlib/cjd2000: iyear=         1949\n"
       " *** Meridlib/cjd2000: iyear must be grather than 1950\n",
       "STOP *** Meridlib/cjd2000: iyear must be grather than 1950\n"},
      {"cdoweek 1949", [&] { meridlib::cdoweek(1949, 6, 1, v); },
       " *** Meridlib/cjd2000: iyear=         1949\n"
       " *** Meridlib/cjd2000: iyear must be grather than 1950\n",
       "STOP *** Meridlib/cjd2000: iyear must be grather than 1950\n"},
      {"cdatj50 -1", [&] { meridlib::cdatj50(-1, v, a, b); },
       " *** Meridlib/cdatdoy: idoy=            0\n"
       " *** Meridlib/cdatdoy: day of the year must be GT 0\n",
       "STOP *** Meridlib/cdatdoy: day of the year must be GT 0\n"},
      {"cdatj50 after 3000", [&] { meridlib::cdatj50(383870, v, a, b); },
       " *** Meridlib/cdatj50: jd50=       383870\n"
       " *** Meridlib/cdatj50: jul. day correspond to year GT 3000\n",
       "STOP *** Meridlib/cdatj50: jul. day correspond to year GT 3000\n"},
      {"cdatj00 at the 32-bit limit", [&] { meridlib::cdatj00(INT_MAX, v, a, b); },
       " *** Meridlib/cdatj50: jd50=   2147483647\n"
       " *** Meridlib/cdatj50: jul. day correspond to year GT 3000\n",
       "STOP *** Meridlib/cdatj50: jul. day correspond to year GT 3000\n"},
      {"cdatwee week 0", [&] { meridlib::cdatwee(0, 2001, a, b); },
       " *** Meridlib/cdatdoy: idoy=           -6\n"
       " *** Meridlib/cdatdoy: day of the year must be GT 0\n",
       "STOP *** Meridlib/cdatdoy: day of the year must be GT 0\n"},
      {"cdatwee past a leap year", [&] { meridlib::cdatwee(54, 2000, a, b); },
       " *** Meridlib/cdatdoy: idoy=          367\n"
       " *** Meridlib/cdatdoy: day of the year must be LE 366\n",
       "STOP *** Meridlib/cdatdoy: day of the year must be LE 366\n"},
      {"cdatwee far week", [&] { meridlib::cdatwee(INT_MAX, 2001, a, b); },
       " *** Meridlib/cdatdoy: idoy=   2147483647\n"
       " *** Meridlib/cdatdoy: iyear is not a leap year\n"
       "                       no more than 365 day\n",
       "STOP *** Meridlib/cdatdoy: iyear is not a leap year\n"},
      {"cfrmonn 0", [&] { meridlib::cfrmonn(0, name.span(), v); },
       " *** Meridlib/cfrmonn: month=            0\n"
       " *** Meridlib/cfrmonn: month must be LE 12 and GE 1\n",
       "STOP *** Meridlib/cfrmonn: month must be LE 12 and GE 1\n"},
      {"cusmonn 13", [&] { meridlib::cusmonn(13, name.span(), v); },
       " *** Meridlib/cusmonn: month=           13\n"
       " *** Meridlib/cusmonn: month must be LE 12 and GE 1\n",
       "STOP *** Meridlib/cusmonn: month must be LE 12 and GE 1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both streams keep their text from one case to the next, so they are emptied before the call.
    out_.str("");
    err_.str("");
    // The call must run before the streams are read. The expected status is 0 even though these
    // are error stops.
    EXPECT_EQ(end_status(c.call), 0);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(err_.str(), c.err);
  }
}

// Fixed dates on both sides of a week change, in a year that begins on a Monday and in one that
// does not, followed by the inverse for week 2 of each.
TEST(Calendar, WeekNumbersAroundTheFirstMonday) {
  struct week_case {
    int y, m, d, week;
  };
  // 2001 begins on a Monday, 2002 on a Tuesday.
  const week_case cases[] = {{2001, 1, 1, 1}, {2001, 1, 7, 1}, {2001, 1, 8, 2},
                             {2002, 1, 6, 1}, {2002, 1, 7, 2}, {2002, 1, 13, 2},
                             {2002, 1, 14, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d);
    int iweek = 0;
    meridlib::cweedoy(c.y, c.m, c.d, iweek);
    EXPECT_EQ(iweek, c.week);
  }
  int im = 0;
  int id = 0;
  meridlib::cdatwee(2, 2001, im, id);
  EXPECT_TRUE(im == 1 && id == 8);
  meridlib::cdatwee(2, 2002, im, id);
  EXPECT_TRUE(im == 1 && id == 7);
}

// Day numbers outside 1 to 7 wrap around modulo 7, in both directions: 0, 7 and 14 are all Sunday,
// 8 is Monday and -1 is Saturday. INT_MIN leaves 5 when reduced to 0 to 6, hence Friday.
TEST(Calendar, DayNamesInBothLanguages) {
  struct day_case {
    int idow;
    const char* french;
    int frcount;
    const char* english;
    int uscount;
  };
  const day_case cases[] = {
      {1, "Lundi", 5, "Monday", 6},        {2, "Mardi", 5, "Tuesday", 7},
      {3, "Mercredi", 8, "Wednesda", 9},   {4, "Jeudi", 5, "Thurday", 7},
      {5, "Vendredi", 8, "Friday", 6},     {6, "Samedi", 6, "Saturday", 8},
      {7, "Dimanche", 8, "Sunday", 6},     {0, "Dimanche", 8, "Sunday", 6},
      {14, "Dimanche", 8, "Sunday", 6},    {8, "Lundi", 5, "Monday", 6},
      {-1, "Samedi", 6, "Saturday", 8},    {INT_MIN, "Vendredi", 8, "Friday", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.idow);
    utilitylib::fixed_text<12> fr;
    utilitylib::fixed_text<12> us;
    int nfr = 0;
    int nus = 0;
    meridlib::cfrdayn(c.idow, fr.span(), nfr);
    meridlib::cusdayn(c.idow, us.span(), nus);
    // The expected name goes through the same 12-character type, so unused positions are treated
    // alike on both sides.
    EXPECT_EQ(fr.view(), utilitylib::fixed_text<12>(c.french).view());
    EXPECT_EQ(nfr, c.frcount);
    EXPECT_EQ(us.view(), utilitylib::fixed_text<12>(c.english).view());
    EXPECT_EQ(nus, c.uscount);
  }
  // A short field keeps the first characters of the name.
  utilitylib::fixed_text<5> short_field;
  int nbc = 0;
  meridlib::cusdayn(3, short_field.span(), nbc);
  EXPECT_EQ(short_field.view(), "Wedne");
  // The count belongs to the name and not to the field: it stays 9 although only five characters
  // were stored.
  EXPECT_EQ(nbc, 9);
}

TEST(Calendar, MonthNamesInBothLanguages) {
  // The accented letters are expected as single ISO 8859-1 bytes, so the second month in French
  // counts 7 characters; UTF-8 would need 8 bytes. They are separate constants because a hex
  // escape inside a literal also swallows following letters that are hex digits, such as the c and
  // e after the accent in the twelfth name.
  const char e9 = static_cast<char>(0xE9);
  const char fb = static_cast<char>(0xFB);
  const std::string french[] = {"Janvier",
                                std::string{'F', e9, 'v', 'r', 'i', 'e', 'r'},
                                "Mars",
                                "Avril",
                                "Mai",
                                "Juin",
                                "Juillet",
                                std::string{'A', 'o', fb, 't'},
                                "Septembre",
                                "Octobre",
                                "Novembre",
                                std::string{'D', e9, 'c', 'e', 'm', 'b', 'r', 'e'}};
  const int frcount[] = {7, 7, 4, 5, 3, 4, 7, 4, 9, 7, 8, 8};
  const std::string english[] = {"January", "February", "Mars",      "April",
                                 "May",     "June",     "July",      "August",
                                 "September", "October", "November", "December"};
  const int uscount[] = {7, 8, 4, 5, 3, 4, 4, 6, 9, 7, 8, 8};
  for (int m = 1; m <= 12; ++m) {
    SCOPED_TRACE(m);
    utilitylib::fixed_text<12> fr;
    utilitylib::fixed_text<12> us;
    int nfr = 0;
    int nus = 0;
    meridlib::cfrmonn(m, fr.span(), nfr);
    meridlib::cusmonn(m, us.span(), nus);
    // Months count from 1 and the tables from 0.
    EXPECT_EQ(fr.view(), utilitylib::fixed_text<12>(french[m - 1]).view());
    EXPECT_EQ(nfr, frcount[m - 1]);
    EXPECT_EQ(us.view(), utilitylib::fixed_text<12>(english[m - 1]).view());
    EXPECT_EQ(nus, uscount[m - 1]);
  }
}

// The sign of the hour is dropped and whole days are removed before the split: -25.5 becomes 25.5,
// then 1.5, which is 1:30:00. In the same way 47.75 gives 23:45:00.
TEST(Clock, DecimalHoursToClockTime) {
  struct hour_case {
    float hour;
    int ih, im, is;
  };
  const hour_case cases[] = {
      {-25.5f, 1, 30, 0},
      {24.0f, 0, 0, 0},
      {12.0f, 12, 0, 0},
      {0.0f, 0, 0, 0},
      {13.25f, 13, 15, 0},
      {47.75f, 23, 45, 0},
      // 0.5 s short of a minute: the seconds round up to 60, which carries
      // into the minute only.
      {static_cast<float>(59.0 / 60.0 + 59.9995 / 3600.0), 0, 60, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hour);
    int ih = -9;
    int im = -9;
    int is = -9;
    meridlib::ctimhou(c.hour, ih, im, is);
    EXPECT_EQ(ih, c.ih);
    EXPECT_EQ(im, c.im);
    EXPECT_EQ(is, c.is);
  }
  float hour = 0.0f;
  meridlib::chouday(13, 15, 36, hour);
  // 13 + 15 / 60 + 36 / 3600 = 13.26 has no exact binary form, so a few units in the last place
  // are allowed. The 1.5 below is exact and is compared directly.
  EXPECT_FLOAT_EQ(hour, 13.26f);
  meridlib::chouday(1, 30, 0, hour);
  EXPECT_EQ(hour, 1.5f);
}

// Converting a NaN or an out-of-range float to int is undefined in C++, so ctimhou must settle
// these inputs before any such conversion. NaN gives zeros; a huge value gives INT_MAX in all
// three fields, and a negative one does too.
TEST(Clock, HoursBeyondAnyClockGiveDefinedValues) {
  int ih = -9;
  int im = -9;
  int is = -9;
  meridlib::ctimhou(std::numeric_limits<float>::quiet_NaN(), ih, im, is);
  EXPECT_TRUE(ih == 0 && im == 0 && is == 0);
  meridlib::ctimhou(std::numeric_limits<float>::infinity(), ih, im, is);
  EXPECT_TRUE(ih == INT_MAX && im == INT_MAX && is == INT_MAX);
  meridlib::ctimhou(-1.0e30f, ih, im, is);
  EXPECT_TRUE(ih == INT_MAX && im == INT_MAX && is == INT_MAX);
}

TEST(Clock, MillisecondsOfTheDayAreHeldAtThe32BitLimits) {
  int milday = 0;
  meridlib::cmilday(23, 59, 59, 999, milday);
  EXPECT_EQ(milday, 86399999);
  // 596 h 31 min 23.646 s is 2145600000 + 1860000 + 23000 + 646 = 2147483646, one below the limit.
  // With 648 ms the sum passes INT_MAX by one and is held there; the negative case with 649 ms
  // passes INT_MIN by one.
  meridlib::cmilday(596, 31, 23, 646, milday);
  EXPECT_EQ(milday, 2147483646);
  meridlib::cmilday(596, 31, 23, 648, milday);
  EXPECT_EQ(milday, INT_MAX);
  meridlib::cmilday(-596, -31, -23, -649, milday);
  EXPECT_EQ(milday, INT_MIN);
  meridlib::cmilday(INT_MAX, INT_MAX, INT_MAX, INT_MAX, milday);
  EXPECT_EQ(milday, INT_MAX);
}

// Covers each second of a day at four millisecond values. The output of cmilday is the input of
// ctimmil, which must return the four starting fields.
TEST_F(CalendarTest, MillisecondsOfTheDayBothWaysMatchChronoForEveryTimeOfDay) {
  for (int ih = 0; ih < 24; ++ih) {
    for (int im = 0; im < 60; ++im) {
      for (int is = 0; is < 60; ++is) {
        for (int ims : {0, 1, 499, 999}) {
          const milliseconds want = hours{ih} + minutes{im} + seconds{is} + milliseconds{ims};
          int milday = 0;
          meridlib::cmilday(ih, im, is, ims, milday);
          int h = -1;
          int m = -1;
          int s = -1;
          int ms = -1;
          meridlib::ctimmil(milday, h, m, s, ms);
          if (milday != want.count() || h != ih || m != im || s != is || ms != ims) {
            // FAIL leaves the test function at once, so only the first mismatch is reported.
            FAIL() << ih << ':' << im << ':' << is << '.' << ims << " gives " << milday << " and "
                   << h << ':' << m << ':' << s << '.' << ms;
          }
        }
        // Decimal hours, against the exact value in double precision.
        float hour = 0.0f;
        meridlib::chouday(ih, im, is, hour);
        const double exact = duration<double, std::ratio<3600>>(hours{ih} + minutes{im} +
                                                                seconds{is}).count();
        // From 16 to 24 hours neighbouring floats lie about 1.9e-6 apart, so the tolerance is
        // roughly one such step. A tighter one could fail on rounding alone.
        ASSERT_NEAR(hour, exact, 2.0e-6) << ih << ':' << im << ':' << is;
      }
    }
  }
  // Milliseconds that fall on no whole second, split as chrono splits them.
  for (int milday = 0; milday < 86400000; milday += 997) {
    const hh_mm_ss<milliseconds> want{milliseconds{milday}};
    int h = -1;
    int m = -1;
    int s = -1;
    int ms = -1;
    meridlib::ctimmil(milday, h, m, s, ms);
    ASSERT_TRUE(h == want.hours().count() && m == want.minutes().count() &&
                s == want.seconds().count() && ms == want.subseconds().count())
        << milday;
  }
  // Times within the day must print nothing; ctimmil writes its notice only from 86400000 on, in
  // either direction.
  EXPECT_EQ(out_.str(), "");
}

// Values of a full day or more, of either sign, print a notice but are still converted. The fields
// come from the whole value and not from the printed remainder: 86460001 gives 24:01:00.001 while
// the notice shows 60001. For negative input each nonzero field carries the minus sign, so -60001
// is -1 minute and -1 millisecond.
TEST_F(CalendarTest, ClockTimeOfMillisecondsOutsideTheDay) {
  struct mil_case {
    int milday;
    int ih, im, is, ims;
    std::string out;
  };
  const mil_case cases[] = {
      {86399999, 23, 59, 59, 999, ""},
      {86400000, 24, 0, 0, 0,
       " *** Meridlib/ctimmil: milday=    86400000  > 86 400 000\n"
       "                       assumed:           0\n"},
      {86460001, 24, 1, 0, 1,
       " *** Meridlib/ctimmil: milday=    86460001  > 86 400 000\n"
       "                       assumed:       60001\n"},
      {-60001, 0, -1, 0, -1, ""},
      {-86400000, -24, 0, 0, 0,
       " *** Meridlib/ctimmil: milday=   -86400000  > 86 400 000\n"
       "                       assumed:           0\n"},
      {INT_MIN, -596, -31, -23, -648,
       " *** Meridlib/ctimmil: milday= -2147483648  > 86 400 000\n"
       "                       assumed:   -73883648\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.milday);
    // Emptied for each entry, because the entries without a notice expect no text at all.
    out_.str("");
    err_.str("");
    int ih = 0;
    int im = 0;
    int is = 0;
    int ims = 0;
    meridlib::ctimmil(c.milday, ih, im, is, ims);
    EXPECT_EQ(ih, c.ih);
    EXPECT_EQ(im, c.im);
    EXPECT_EQ(is, c.is);
    EXPECT_EQ(ims, c.ims);
    EXPECT_EQ(out_.str(), c.out);
  }
}

}  // namespace

#include "meridlib_V2p0/ephemeris.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cmath>

#include "support/console.hpp"

namespace {

using namespace std::chrono;

using EphemerisTest = tervok_test::ConsoleTest;

// Multiplying by this turns radians into degrees; the reference formulas divide by it to go the
// other way.
constexpr double deg = 180.0 / 3.14159265358979323846;
double in_degrees(double rad) { return rad * deg; }

// Days from 2000-01-01 12:00 UT of a year, day of the year and time.
double days_from_j2000(int y, int doy, int h, int m, int s) {
  // The calendar difference counts from midnight, so half a day is taken off to reach the noon
  // epoch. For 2000, day 1, 12:00 it gives 0 + 0 - 0.5 + 0.5 = 0. Leap days come in through
  // sys_days.
  return static_cast<double>((sys_days{year{y} / January / 1} - sys_days{2000y / January / 1}).count()) +
         (doy - 1) - 0.5 + (h * 3600 + m * 60 + s) / 86400.0;
}

// An angle in degrees, wrapped to -180..180.
double wrapped(double a) { return std::remainder(a, 360.0); }

using vec3 = std::array<double, 3>;
// The result is in radians, from 0 to pi. The vectors need not be normalised, because their
// lengths scale both arguments of atan2 alike.
double angle_between(const vec3& u, const vec3& v) {
  const vec3 c = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  return std::atan2(std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]),
                    u[0] * v[0] + u[1] * v[1] + u[2] * v[2]);
}

// Dipole axis from the degree-1 field coefficients, in double precision:
// the axis toward the north is -(g11, h11, g10) normalised.
std::array<double, 3> dipole_from_coefficients(int iyear, int idoy) {
  // Nine values per coefficient, one every five years from 1965 (index 0) to 2005 (index 8). The
  // three arrays must stay the same length and in step.
  const double g10[] = {-30334, -30220, -30100, -29992, -29873, -29775, -29692, -29619.4, -29556.8};
  const double g11[] = {-2119, -2068, -2013, -1956, -1905, -1848, -1784, -1728.2, -1671.8};
  const double h11[] = {5776, 5737, 5675, 5604, 5500, 5406, 5306, 5186.1, 5080.0};
  // Only the year is clamped. The day still counts, so day 365 of 2010 gives a time close to 2011.
  const int y = std::clamp(iyear, 1965, 2010);
  const double t = y + (idoy - 1) / 365.25;
  double a = 0;
  double b = 0;
  double c = 0;
  if (y < 2005) {
    // Below 2005 k is at most 7, so k + 1 stays inside the arrays. For 1967 day 183, t is about
    // 1967.498, k is 0 and f is about 0.4997, roughly midway between the 1965 and 1970 values.
    const int k = (y - 1965) / 5;
    const double f = (t - (1965 + 5 * k)) / 5.0;
    a = g10[k] + f * (g10[k + 1] - g10[k]);
    b = g11[k] + f * (g11[k + 1] - g11[k]);
    c = h11[k] + f * (h11[k + 1] - h11[k]);
  } else {
    // From 2005 on there is no later table entry to interpolate to, so the last one drifts by a
    // fixed amount per year. For 2007 day 200, t - 2005 is about 2.545 and a is about -29534.4.
    a = g10[8] + 8.8 * (t - 2005);
    b = g11[8] + 10.8 * (t - 2005);
    c = h11[8] - 21.3 * (t - 2005);
  }
  // At the start of 2005 the length is about 30036.7, so the result is 1671.8, -5080.0 and 29556.8
  // over that, or 0.05566, -0.16913 and 0.98402, as in the worked example.
  const double n = std::sqrt(a * a + b * b + c * c);
  return {-b / n, -c / n, -a / n};
}

TEST(Dipole, WorkedExamplesAt2005And1965) {
  meridlib::reset_dipole_state();
  float d1 = 0;
  float d2 = 0;
  float d3 = 0;
  meridlib::cdipdir(2005, 1, d1, d2, d3);
  // The tolerance is half a unit in the fifth decimal, the last one written in the expected
  // values.
  EXPECT_NEAR(d1, 0.05566, 0.000005);
  EXPECT_NEAR(d2, -0.16913, 0.000005);
  EXPECT_NEAR(d3, 0.98402, 0.000005);
  meridlib::cdipdir(1965, 1, d1, d2, d3);
  EXPECT_NEAR(d1, 0.06846, 0.000005);
  EXPECT_NEAR(d2, -0.18661, 0.000005);
  EXPECT_NEAR(d3, 0.98005, 0.000005);
}

TEST(Dipole, AgreesWithTheFieldCoefficients) {
  meridlib::reset_dipole_state();
  struct epoch {
    int year, doy;
  };
  // The epochs cover table years, points between them, the last days before a new interval (1999
  // day 365, 2004 day 366) and the stretch after 2005 where the yearly drift applies.
  const epoch cases[] = {{1965, 1},   {1967, 183}, {1972, 40},  {1985, 100}, {1999, 365},
                         {2000, 1},   {2004, 366}, {2005, 1},   {2007, 200}, {2010, 1},
                         {2010, 365}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << " day " << c.doy);
    float d1 = 0;
    float d2 = 0;
    float d3 = 0;
    meridlib::cdipdir(c.year, c.doy, d1, d2, d3);
    const auto want = dipole_from_coefficients(c.year, c.doy);
    EXPECT_NEAR(d1, want[0], 2e-6);
    EXPECT_NEAR(d2, want[1], 2e-6);
    EXPECT_NEAR(d3, want[2], 2e-6);
  }
}

TEST_F(EphemerisTest, YearsOutsideTheModelWarnOncePerRun) {
  // A fresh run: no warning printed yet.
  meridlib::reset_dipole_state();
  // The direction for 2010 is the reference for 2011. As the output is compared whole after both
  // calls, it also shows that 2010 itself prints nothing.
  float r1 = 0, r2 = 0, r3 = 0;
  meridlib::cdipdir(2010, 1, r1, r2, r3);
  float d1 = 0, d2 = 0, d3 = 0;
  meridlib::cdipdir(2011, 1, d1, d2, d3);
  EXPECT_EQ(out_.str(),
            " * MERIDLIB/cdipdir: Warning! year=2011   dipole direction can be computed between "
            "1965-2010.   It will be computed for year 2010\n");
  EXPECT_TRUE(d1 == r1 && d2 == r2 && d3 == r3);

  // Empties the text but does not reset the dipole state, so the check at the end sees only what
  // the later calls print.
  out_.str("");
  err_.str("");
  // The reference now becomes 1965, the lower edge. Years 1960 and 1964 must match it without a
  // word, because the one warning was spent on 2011 and serves both ends of the range.
  meridlib::cdipdir(1965, 1, r1, r2, r3);
  meridlib::cdipdir(1960, 1, d1, d2, d3);
  EXPECT_TRUE(d1 == r1 && d2 == r2 && d3 == r3);
  meridlib::cdipdir(1964, 1, d1, d2, d3);
  EXPECT_TRUE(d1 == r1 && d2 == r2 && d3 == r3);
  meridlib::cdipdir(2011, 1, d1, d2, d3);
  EXPECT_EQ(out_.str(), "");
}

TEST_F(EphemerisTest, AskedYearOfMoreThanFourDigitsIsStarred) {
  // Without the reset an earlier warning in the same process could silence the one expected here.
  meridlib::reset_dipole_state();
  float d1 = 0, d2 = 0, d3 = 0;
  // Five digits do not fit the four-column year field, so the number prints as asterisks; the text
  // still names 2010 as the year used.
  meridlib::cdipdir(12345, 1, d1, d2, d3);
  EXPECT_EQ(out_.str(),
            " * MERIDLIB/cdipdir: Warning! year=****   dipole direction can be computed between "
            "1965-2010.   It will be computed for year 2010\n");
}

TEST(Dipole, RepeatedCallsGiveIdenticalResults) {
  meridlib::reset_dipole_state();
  float a1 = 0, a2 = 0, a3 = 0;
  float b1 = 0, b2 = 0, b3 = 0;
  meridlib::cdipdir(1993, 77, a1, a2, a3);
  meridlib::cdipdir(1993, 77, b1, b2, b3);
  EXPECT_TRUE(a1 == b1 && a2 == b2 && a3 == b3);
  // One day later must give a different result, so values kept from the last call may not be
  // handed out for a new date. Going back to day 77 must then reproduce the first result exactly,
  // whatever was computed in between.
  meridlib::cdipdir(1993, 78, b1, b2, b3);
  EXPECT_NE(a3, b3);
  meridlib::cdipdir(1993, 77, b1, b2, b3);
  EXPECT_TRUE(a1 == b1 && a2 == b2 && a3 == b3);
}

TEST(Sun, WorkedExampleAt2000January1Noon) {
  float gst = 0, slong = 0, sra = 0, sdec = 0, obliq = 0;
  // This instant is day zero of days_from_j2000, so the sidereal reference used in the next test
  // reduces to its constant term, about 280.460 degrees.
  meridlib::csundir(2000, 1, 12, 0, 0, gst, slong, sra, sdec, obliq);
  EXPECT_NEAR(in_degrees(gst), 280.460, 0.0005);
  EXPECT_NEAR(in_degrees(slong), 280.381, 0.0005);
  EXPECT_NEAR(in_degrees(sra), 281.286, 0.0005);
  EXPECT_NEAR(in_degrees(sdec), -23.034, 0.0005);
  EXPECT_NEAR(in_degrees(obliq), 23.439, 0.0005);
}

// The classic sidereal-time polynomial and the Sun's low-precision
// ephemeris, against which the routine's older constants differ by a few
// thousandths of a degree (the ephemeris is stated to 0.01 degree for
// 1950 to 2050).
TEST(Sun, AgreesWithTheClassicFormulasAtManyEpochs) {
  // The steps reach 1901 to 2097, days 1 to 365 and hours 0, 7, 14 and 21. The odd minutes and
  // seconds make those two arguments count as well.
  for (int y = 1901; y <= 2099; y += 7) {
    for (int doy = 1; doy <= 365; doy += 52) {
      for (int h = 0; h < 24; h += 7) {
        SCOPED_TRACE(testing::Message() << y << " day " << doy << " hour " << h);
        float gst = 0, slong = 0, sra = 0, sdec = 0, obliq = 0;
        meridlib::csundir(y, doy, h, 17, 33, gst, slong, sra, sdec, obliq);
        const double du = days_from_j2000(y, doy, h, 17, 33);
        const double t = du / 36525.0;
        const double gmst = 280.46061837 + 360.98564736629 * du + 0.000387933 * t * t -
                            t * t * t / 38710000.0;
        // The reference angle grows by full turns with the days, and wrapping the difference
        // removes them. It also makes 359.999 and 0.001 degrees differ by 0.002 and not by nearly
        // 360.
        EXPECT_NEAR(wrapped(in_degrees(gst) - gmst), 0.0, 0.003);
        EXPECT_GE(sra, 0.0f);
        // This is two pi rounded to single precision, slightly above the true value, so a right
        // ascension rounded up to a full turn still passes.
        EXPECT_LE(sra, 6.2831855f);
        // The sidereal time and the range of the right ascension are checked for every year; the
        // solar formulas below are compared only within their stated span.
        if (y < 1950 || y > 2050) continue;
        const double l = 280.460 + 0.9856474 * du;
        const double g = (357.528 + 0.9856003 * du) / deg;
        const double lambda = (l + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) / deg;
        const double eps = (23.439 - 0.0000004 * du) / deg;
        EXPECT_NEAR(wrapped(in_degrees(slong) - in_degrees(lambda)), 0.0, 0.015);
        EXPECT_NEAR(in_degrees(obliq), in_degrees(eps), 0.002);
        // atan2 gives -pi to pi while sra runs from 0 to two pi. Comparing directions as vectors
        // makes that difference harmless.
        const double ra = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
        const double dec = std::asin(std::sin(eps) * std::sin(lambda));
        // The angle between the two directions, from their cross and dot
        // products in double precision (an arc cosine near 1 would lose it).
        const double sd = sdec;
        const double sr = sra;
        const vec3 u = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
        const vec3 v = {std::cos(sd) * std::cos(sr), std::cos(sd) * std::sin(sr), std::sin(sd)};
        EXPECT_LT(angle_between(u, v) * deg, 0.01);
      }
    }
  }
}

TEST(Sun, HourTwentyFourIsMidnightOfTheNextDay) {
  // The last day is 364 because the comparison asks for doy + 1, which must stay within the 365
  // days of 2003. Day 59 crosses from February into March.
  for (int doy : {1, 59, 200, 364}) {
    SCOPED_TRACE(doy);
    float a[5];
    float b[5];
    meridlib::csundir(2003, doy, 24, 0, 0, a[0], a[1], a[2], a[3], a[4]);
    meridlib::csundir(2003, doy + 1, 0, 0, 0, b[0], b[1], b[2], b[3], b[4]);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(a[k], b[k], 1e-6f) << k;
  }
  // Negative minutes run back into the day before.
  float a[5];
  float b[5];
  // Half an hour before midnight at the start of day 10 is 23:30 on day 9, so the two calls name
  // the same instant.
  meridlib::csundir(2003, 10, 0, -30, 0, a[0], a[1], a[2], a[3], a[4]);
  meridlib::csundir(2003, 9, 23, 30, 0, b[0], b[1], b[2], b[3], b[4]);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(a[k], b[k], 1e-6f) << k;
}

TEST_F(EphemerisTest, YearsOutsideTheEphemerisStop) {
  float gst = 0, slong = 0, sra = 0, sdec = 0, obliq = 0;
  // The edge years 1901 and 2099 are accepted and print nothing; 1900 and 2100 are the nearest
  // years that stop.
  for (int y : {1901, 2099}) {
    meridlib::csundir(y, 1, 0, 0, 0, gst, slong, sra, sdec, obliq);
    EXPECT_EQ(out_.str(), "");
  }
  struct stop_case {
    int year;
    const char* out;
  };
  const stop_case cases[] = {{1900,
                              " *** Meridlib/csundir: year =         1900\n"
                              " *** Meridlib/csundir: year must be > 1901 and < 2099\n"},
                             {2100,
                              " *** Meridlib/csundir: year =         2100\n"
                              " *** Meridlib/csundir: year must be > 1901 and < 2099\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year);
    // Both cases write to the same streams, so the text of the previous stop has to go before the
    // exact comparison.
    out_.str("");
    err_.str("");
    // This stop ends with status 0. The explanation goes to standard output and the STOP line to
    // standard error, and both are checked.
    EXPECT_EQ(end_status([&] { meridlib::csundir(c.year, 1, 0, 0, 0, gst, slong, sra, sdec, obliq); }),
              0);
    EXPECT_EQ(out_.str(), c.out);
    EXPECT_EQ(err_.str(), "STOP *** Meridlib/csundir: year must be > 1901 and < 2099\n");
  }
}

TEST(Sun, TimesAndDaysFarOutsideTheDayGiveFiniteResults) {
  float r[5];
  // The year stays valid so that the call does not stop. Hours of this size times 3600 do not fit
  // an int, so the sum of days and seconds has to be formed in a wider type; only finiteness is
  // asked of the angles.
  meridlib::csundir(2000, INT_MAX, INT_MAX, INT_MAX, INT_MAX, r[0], r[1], r[2], r[3], r[4]);
  for (float v : r) EXPECT_TRUE(std::isfinite(v));
  meridlib::csundir(2000, INT_MIN, INT_MIN, INT_MIN, INT_MIN, r[0], r[1], r[2], r[3], r[4]);
  for (float v : r) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace

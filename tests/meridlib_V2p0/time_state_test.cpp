#include "meridlib_V2p0/time_state.hpp"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "support/console.hpp"
#include "meridlib_V2p0/ephemeris.hpp"

namespace {


using TimeStateTest = tervok_test::ConsoleTest;

constexpr double deg = 180.0 / 3.14159265358979323846;
double in_degrees(double rad) { return rad * deg; }

using vec = std::array<double, 3>;

// Views of the blocks, through the library's getter.
const std::span<const float> timp00 = meridlib::time_block(0), timp01 = meridlib::time_block(1),
                             timp02 = meridlib::time_block(2), timp03 = meridlib::time_block(3),
                             timp06 = meridlib::time_block(6), timp07 = meridlib::time_block(7),
                             timp08 = meridlib::time_block(8), timp09 = meridlib::time_block(9),
                             timp10 = meridlib::time_block(10), timp11 = meridlib::time_block(11),
                             timp12 = meridlib::time_block(12), timp13 = meridlib::time_block(13),
                             timp14 = meridlib::time_block(14), timp15 = meridlib::time_block(15);

vec at(std::span<const float> block, std::size_t k) {
  return {block[k - 1], block[k], block[k + 1]};
}
double dot(const vec& a, const vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
vec cross(const vec& a, const vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Every block of the time state, for comparing two settings.
std::vector<float> snapshot() {
  std::vector<float> all;
  for (int n = 0; n <= 15; ++n) {
    const std::span<const float> block = meridlib::time_block(n);
    all.insert(all.end(), block.begin(), block.end());
  }
  return all;
}

// Largest departure of the rows x, y, z from an orthonormal right-handed triad.
double triad_error(const vec& x, const vec& y, const vec& z) {
  const vec rows[] = {x, y, z};
  double worst = 0;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      worst = std::max(worst, std::fabs(dot(rows[i], rows[j]) - (i == j ? 1.0 : 0.0)));
    }
  }
  return std::max(worst, std::fabs(dot(cross(x, y), z) - 1.0));
}

// The largest triad error of the five frames, in GEI and in GEO, and of the
// four angle pairs, for the state just set.
struct state_errors {
  double frames;
  double angles;
};
state_errors errors_of_state() {
  double f = 0;
  // GEI blocks, then GEO blocks.
  for (int geo = 0; geo < 2; ++geo) {
    const auto dirs = geo ? timp02 : timp01;
    const vec s = at(dirs, 1);
    const vec d = at(dirs, 4);
    const vec e = at(dirs, 7);
    const vec gse_y = geo ? at(timp06, 1) : at(timp03, 4);
    const auto mag = geo ? timp12 : timp07;
    const auto sm = geo ? timp13 : timp08;
    const auto gsm = geo ? timp14 : timp09;
    const auto gsq = geo ? timp15 : timp10;
    f = std::max({f, triad_error(s, gse_y, e), triad_error(s, at(gsm, 1), at(gsm, 4)),
                  triad_error(s, at(gsq, 1), at(gsq, 4)), triad_error(at(mag, 1), at(mag, 4), d),
                  triad_error(at(sm, 1), at(sm, 4), d)});
  }
  double a = 0;
  for (int k = 1; k <= 7; k += 2) {
    const double sn = timp11[k - 1];
    const double cs = timp11[k];
    a = std::max(a, std::fabs(sn * sn + cs * cs - 1.0));
  }
  return {f, a};
}

// Every whole hour of the ephemeris' years: a range test firing would end
// the test with an uncaught stop.
TEST_F(TimeStateTest, FramesStayOrthonormalAtEveryHourFrom1901To2099) {
  double worst_frames = 0;
  double worst_angles = 0;
  for (int y = 1901; y <= 2099; ++y) {
    for (int m = 1; m <= 12; ++m) {
      static const int mdays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      const int nd = (m == 2 && leap) ? 29 : mdays[m - 1];
      for (int d = 1; d <= nd; ++d) {
        for (int h = 0; h < 24; ++h) {
          meridlib::ctimpar(y, m, d, h, 0, 0);
          const state_errors e = errors_of_state();
          worst_frames = std::max(worst_frames, e.frames);
          worst_angles = std::max(worst_angles, e.angles);
        }
      }
    }
  }
  // A few single-precision roundings (2^-24 each): the frames to better than
  // 1e-6, and the angle pairs (at worst about 6.2e-7) inside the 1e-6 limit
  // of the range tests.
  EXPECT_LT(worst_frames, 1.0e-6);
  EXPECT_LT(worst_angles, 8.0e-7);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(TimeStateTest, DirectionsAreUnitAndGeoIsGeiTurnedBySiderealTime) {
  const int epochs[][6] = {{1970, 3, 21, 6, 0, 0}, {1999, 12, 31, 23, 59, 59},
                           {2000, 1, 1, 12, 0, 0}, {2005, 6, 21, 12, 0, 0},
                           {2016, 2, 29, 3, 14, 15}};
  for (const auto& t : epochs) {
    SCOPED_TRACE(testing::Message() << t[0] << '-' << t[1] << '-' << t[2] << ' ' << t[3]);
    meridlib::ctimpar(t[0], t[1], t[2], t[3], t[4], t[5]);
    const double gst = timp00[3 - 1];
    EXPECT_NEAR(timp00[1 - 1], std::sin(gst), 1e-7);
    EXPECT_NEAR(timp00[2 - 1], std::cos(gst), 1e-7);
    for (std::size_t k : {1, 4, 7, 10}) {
      const vec gei = at(timp01, k);
      const vec geo = at(timp02, k);
      EXPECT_NEAR(dot(gei, gei), 1.0, 5e-7) << k;
      EXPECT_NEAR(dot(geo, geo), 1.0, 5e-7) << k;
      const vec turned = {gei[0] * std::cos(gst) + gei[1] * std::sin(gst),
                          gei[1] * std::cos(gst) - gei[0] * std::sin(gst), gei[2]};
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(geo[i], turned[i], 3e-7) << k;
    }
    EXPECT_NEAR(dot(at(timp01, 1), at(timp01, 7)), 0.0, 2e-7);
    // The dipole lies in the X-Z plane of GSM, and the MAG Y axis in the
    // geographic equator.
    EXPECT_NEAR(dot(at(timp09, 1), at(timp01, 4)), 0.0, 2e-7);
    EXPECT_GT(dot(at(timp09, 4), at(timp01, 4)), 0.8);
    EXPECT_EQ(timp12[6 - 1], 0.0f);
    // The tilt is the complement of the angle between the dipole and the Sun.
    float psi = 0;
    meridlib::gdiptan(psi);
    EXPECT_NEAR(std::sin(psi), dot(at(timp01, 1), at(timp01, 4)), 5e-7);
  }
}

TEST_F(TimeStateTest, WorkedExamplesOfTiltAndSunAngles) {
  meridlib::ctimpar(2000, 1, 1, 12, 0, 0);
  float gst = 0, slong = 0, sra = 0, sdec = 0, obliq = 0;
  meridlib::gsunpar(gst, slong, sra, sdec, obliq);
  EXPECT_NEAR(in_degrees(gst), 280.460, 0.0005);
  EXPECT_NEAR(in_degrees(slong), 280.381, 0.0005);
  EXPECT_NEAR(in_degrees(sra), 281.286, 0.0005);
  EXPECT_NEAR(in_degrees(sdec), -23.034, 0.0005);
  EXPECT_NEAR(in_degrees(obliq), 23.439, 0.0005);
  float psi = 0;
  meridlib::gdiptan(psi);
  EXPECT_NEAR(in_degrees(psi), -19.53, 0.005);
  EXPECT_NEAR(in_degrees(std::atan2(timp11[3 - 1], timp11[4 - 1])), 6.11, 0.005);

  meridlib::ctimpar(2005, 6, 21, 12, 0, 0);
  meridlib::gdiptan(psi);
  EXPECT_NEAR(psi, 0.4569, 0.00005);
  EXPECT_NEAR(in_degrees(psi), 26.18, 0.005);
  EXPECT_NEAR(in_degrees(std::atan2(timp11[3 - 1], timp11[4 - 1])), 10.96, 0.005);
}

TEST_F(TimeStateTest, SunRotationAxisIsFixedInGei) {
  meridlib::ctimpar(1980, 5, 5, 5, 5, 5);
  const std::vector<float> first(timp01.begin() + 9, timp01.end());
  EXPECT_NEAR(first[0], 0.1217, 0.00005);
  EXPECT_NEAR(first[1], -0.4244, 0.00005);
  EXPECT_NEAR(first[2], 0.8973, 0.00005);
  const float geo_x = timp02[10 - 1];
  meridlib::ctimpar(2020, 11, 30, 18, 0, 0);
  EXPECT_EQ(std::vector<float>(timp01.begin() + 9, timp01.end()), first);
  EXPECT_NE(timp02[10 - 1], geo_x);
  EXPECT_EQ(timp02[12 - 1], first[2]);
}

// A setting replaces all sixteen blocks: what an earlier epoch left makes
// no difference, and every block holds values of its own.
TEST_F(TimeStateTest, EverySettingReplacesTheSixteenBlocksWhole) {
  meridlib::reset_time_state();
  meridlib::ctimpar(2007, 11, 3, 21, 40, 5);
  const std::vector<float> fresh = snapshot();
  meridlib::ctimpar(1972, 4, 30, 2, 0, 59);
  EXPECT_NE(snapshot(), fresh);
  meridlib::ctimpar(2007, 11, 3, 21, 40, 5);
  EXPECT_EQ(snapshot(), fresh);

  // The sizes of the sixteen blocks; no block beyond them.
  const std::array<std::size_t, 16> sizes = {7, 12, 12, 6, 6, 3, 6, 6, 6, 6, 6, 8, 6, 6, 6, 6};
  EXPECT_TRUE(meridlib::time_block(-1).empty());
  EXPECT_TRUE(meridlib::time_block(16).empty());
  for (std::size_t b = 0; b < sizes.size(); ++b) {
    SCOPED_TRACE(testing::Message() << "timp" << (b < 10 ? "0" : "") << b);
    const std::span<const float> block = meridlib::time_block(static_cast<int>(b));
    ASSERT_EQ(block.size(), sizes[b]);
    for (std::size_t k = 1; k <= block.size(); ++k) {
      // Zero by construction: X of E in GEI (the ecliptic pole leans from Z
      // toward -Y) and Z of the MAG Y axis (in the equator), in GEI and GEO.
      const bool zero_by_design = (b == 1 && k == 7) || ((b == 7 || b == 12) && k == 6);
      if (zero_by_design) {
        EXPECT_EQ(block[k - 1], 0.0f) << "element " << k;
      } else {
        EXPECT_NE(block[k - 1], 0.0f) << "element " << k;
      }
      EXPECT_TRUE(std::isfinite(block[k - 1])) << "element " << k;
    }
  }
}

// Clock values far past the day (beyond 32-bit milliseconds, or hours that
// no 32-bit integer holds) run on as a continuous time: a finite state, no stop.
TEST_F(TimeStateTest, HoursFarBeyondTheDayGiveAFiniteState) {
  const auto all_finite = [] {
    for (float v : snapshot()) {
      if (!std::isfinite(v)) return false;
    }
    return true;
  };
  // 600 hours into January 1 put the Sun where it is on January 26 at 0 h
  // (the dipole keeps the day of the date).
  float a[5];
  float b[5];
  meridlib::ctimpar(2000, 1, 1, 600, 0, 0);
  meridlib::gsunpar(a[0], a[1], a[2], a[3], a[4]);
  EXPECT_TRUE(all_finite());
  meridlib::ctimpar(2000, 1, 26, 0, 0, 0);
  meridlib::gsunpar(b[0], b[1], b[2], b[3], b[4]);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(a[k], b[k], 2e-6f) << k;
  meridlib::ctimpar(2000, 1, 1, INT_MAX, INT_MAX, INT_MAX);
  EXPECT_TRUE(all_finite());
  meridlib::ctimpar(2000, 1, 1, INT_MIN, INT_MIN, INT_MIN);
  EXPECT_TRUE(all_finite());
  meridlib::ctimpa2(18262, 1.0e30f);
  EXPECT_TRUE(all_finite());
  meridlib::ctimpa2(18262, std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(all_finite());
  EXPECT_EQ(err_.str(), "");
}

TEST_F(TimeStateTest, DayNumberEntryPointsGiveTheSameState) {
  meridlib::ctimpar(2000, 1, 1, 12, 0, 0);
  const std::vector<float> want = snapshot();
  struct entry {
    const char* name;
    void (*set)(int, float);
    float hour;
  };
  const entry cases[] = {{"ctimpa2", meridlib::ctimpa2, 12.0f},
                         {"ctimpa3", meridlib::ctimpa3, 12.0f},
                         {"ctimpa2 negative hour", meridlib::ctimpa2, -12.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    meridlib::reset_time_state();
    c.set(18262, c.hour);
    EXPECT_EQ(snapshot(), want);
  }
}

TEST_F(TimeStateTest, GettersCopyTheStateAndGiveZerosBeforeAnySetting) {
  meridlib::reset_time_state();
  float v[6] = {1, 1, 1, 1, 1, 1};
  meridlib::gsundir(v[0], v[1], v[2], v[3], v[4], v[5]);
  for (float x : v) EXPECT_EQ(x, 0.0f);
  float psi = 1;
  meridlib::gdiptan(psi);
  EXPECT_EQ(psi, 0.0f);
  float p[5] = {1, 1, 1, 1, 1};
  meridlib::gsunpar(p[0], p[1], p[2], p[3], p[4]);
  for (float x : p) EXPECT_EQ(x, 0.0f);

  meridlib::ctimpar(1995, 8, 15, 7, 30, 0);
  using getter = void (*)(float&, float&, float&, float&, float&, float&);
  const getter getters[] = {meridlib::gsundir, meridlib::gdipdir, meridlib::gecldir,
                            meridlib::gsrodir};
  for (int g = 0; g < 4; ++g) {
    SCOPED_TRACE(g);
    getters[g](v[0], v[1], v[2], v[3], v[4], v[5]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(v[i], timp01[3 * g + i]);
      EXPECT_EQ(v[3 + i], timp02[3 * g + i]);
    }
  }
  meridlib::gsunpar(p[0], p[1], p[2], p[3], p[4]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p[i], timp00[2 + i]);
}

TEST_F(TimeStateTest, BadMonthStopsBeforeAnythingIsStored) {
  meridlib::ctimpar(2001, 4, 4, 4, 4, 4);
  const std::vector<float> before = snapshot();
  EXPECT_EQ(end_status([] { meridlib::ctimpar(2001, 13, 1, 0, 0, 0); }), 0);
  EXPECT_EQ(out_.str(),
            " *** Meridlib/cdoyear: imonth =           13\n"
            " *** Meridlib/cdoyear: imonth must be between 1 or 12\n");
  EXPECT_EQ(err_.str(), "STOP *** Meridlib/cdoyear: imonth must be between 1 or 12\n");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(TimeStateTest, Year1900StopsInTheEphemerisAfterTheDipoleIsStored) {
  // A fresh run, so that the dipole year warning is printed.
  meridlib::reset_time_state();
  meridlib::ctimpar(2001, 4, 4, 4, 4, 4);
  const std::vector<float> before = snapshot();
  EXPECT_EQ(end_status([] { meridlib::ctimpar(1900, 6, 1, 0, 0, 0); }), 0);
  EXPECT_EQ(out_.str(),
            " * MERIDLIB/cdipdir: Warning! year=1900   dipole direction can be computed between "
            "1965-2010.   It will be computed for year 1965\n"
            " *** Meridlib/csundir: year =         1900\n"
            " *** Meridlib/csundir: year must be > 1901 and < 2099\n");
  EXPECT_EQ(err_.str(), "STOP *** Meridlib/csundir: year must be > 1901 and < 2099\n");
  // 1900-06-01 is day 152; the axis is that of the same day of 1965.
  meridlib::reset_dipole_state();
  float d1 = 0, d2 = 0, d3 = 0;
  meridlib::cdipdir(1965, 152, d1, d2, d3);
  EXPECT_EQ(timp02[4 - 1], d1);
  EXPECT_EQ(timp02[5 - 1], d2);
  EXPECT_EQ(timp02[6 - 1], d3);
  // Everything but the dipole axis in GEO still holds the previous epoch.
  std::vector<float> after = snapshot();
  const std::size_t dipole_geo = 7 + 12 + 3;  // timp02 element 4
  for (std::size_t i = 0; i < 3; ++i) after[dipole_geo + i] = before[dipole_geo + i];
  EXPECT_EQ(after, before);
}

TEST_F(TimeStateTest, DayNumberOutsideTheCalendarStops) {
  EXPECT_EQ(end_status([] { meridlib::ctimpa2(-1, 0.0f); }), 0);
  EXPECT_EQ(err_.str(), "STOP *** Meridlib/cdatdoy: day of the year must be GT 0\n");
}

}  // namespace

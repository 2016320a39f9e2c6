#include "meridlib_V2p0/sunset.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "support/console.hpp"
#include "utilitylib/fixed_text.hpp"
#include "meridlib_V2p0/local_frames.hpp"
#include "meridlib_V2p0/time_state.hpp"

namespace {

using utilitylib::fixed_text;

// Every test starts as a fresh run: no time state, no dipole warning yet.
class SunsetTest : public tervok_test::ConsoleTest {
 protected:
  void SetUp() override {
    tervok_test::ConsoleTest::SetUp();
    meridlib::reset_time_state();
  }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  void clear() {
    out_.str("");
    err_.str("");
  }
  static int status_of(const std::function<void()>& call) { return end_status(call); }
};

constexpr double deg = std::numbers::pi / 180.0;

float rad(double degrees) { return static_cast<float>(degrees * deg); }

struct sun_times {
  fixed_text<8> tmer, tris, tset, durd;
};

sun_times run_csunset(int y, int m, int d, double lat_deg, double lon_deg) {
  sun_times s;
  meridlib::csunset(y, m, d, rad(lat_deg), rad(lon_deg), s.tmer.span(), s.tris.span(),
                    s.tset.span(), s.durd.span());
  return s;
}

// Seconds of day of an "hh:mm:ss" text (the hour may have a leading blank).
double seconds_of(const fixed_text<8>& t) {
  const std::string s = t.str();
  return std::stoi(s.substr(0, 2)) * 3600.0 + std::stoi(s.substr(3, 2)) * 60.0 +
         std::stoi(s.substr(6, 2));
}

// Seconds of day of an "hh:mm" time.
double hhmm(const char* t) {
  return std::stoi(std::string(t, 2)) * 3600.0 + std::stoi(std::string(t + 3, 2)) * 60.0;
}

// The worked examples give times "about" a minute: the nearest minute.
constexpr double about_minute_s = 30.0;

// An almanac-style Sun, independent of the library: the low-precision solar
// coordinates of the astronomical almanacs (good to about 0.01 degree from
// 1950 to 2050) and the mean sidereal time, in double precision.
class almanac {
 public:
  almanac(int y, int m, int d, double lat_deg, double lon_deg)
      : lat_(lat_deg * deg), lon_(lon_deg * deg) {
    using namespace std::chrono;
    const sys_days day{year{y} / month{static_cast<unsigned>(m)} / static_cast<unsigned>(d)};
    day0_ = static_cast<double>((day - sys_days{2000y / January / 1}).count()) - 0.5;
  }

  // Declination, and sine of the altitude and eastward component of the
  // Sun's direction at a time of the date in seconds.
  void at(double t, double& dec, double& sin_alt, double& east) const {
    const double n = day0_ + t / 86400.0;
    const double l = 280.460 + 0.9856474 * n;
    const double g = (357.528 + 0.9856003 * n) * deg;
    const double lambda = (l + 1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g)) * deg;
    const double eps = (23.439 - 0.0000004 * n) * deg;
    const double ra = std::atan2(std::cos(eps) * std::sin(lambda), std::cos(lambda));
    dec = std::asin(std::sin(eps) * std::sin(lambda));
    const double gmst = (280.46061837 + 360.98564736629 * n) * deg;
    const double h = gmst + lon_ - ra;
    sin_alt = std::sin(lat_) * std::sin(dec) + std::cos(lat_) * std::cos(dec) * std::cos(h);
    east = -std::cos(dec) * std::sin(h);
  }

  // The last time of the day at which f crosses zero upward (rising) or
  // downward, by a one-minute search and bisection; -1 when it does not.
  double last_crossing(const std::function<double(double)>& f, bool rising,
                       const std::function<bool(double)>& accept = nullptr) const {
    double found = -1.0;
    for (double t = 0.0; t < 86400.0; t += 60.0) {
      const double a = f(t);
      const double b = f(t + 60.0);
      if ((rising && a < 0.0 && b >= 0.0) || (!rising && a > 0.0 && b <= 0.0)) {
        double lo = t;
        double hi = t + 60.0;
        for (int k = 0; k < 40; ++k) {
          const double mid = 0.5 * (lo + hi);
          if ((f(mid) < 0.0) == rising) lo = mid; else hi = mid;
        }
        if (!accept || accept(lo)) found = lo;
      }
    }
    return found;
  }

  // Time at which the Sun's centre is at an altitude (degrees).
  double crossing(double altitude, bool rising) const {
    const double target = std::sin(altitude * deg);
    return last_crossing(
        [&](double t) {
          double dec = 0.0, s = 0.0, e = 0.0;
          at(t, dec, s, e);
          return s - target;
        },
        rising);
  }

  // Upper culmination: the eastward component turning negative, Sun up.
  double transit() const {
    auto east = [&](double t) {
      double dec = 0.0, s = 0.0, e = 0.0;
      at(t, dec, s, e);
      return e;
    };
    auto up = [&](double t) {
      double dec = 0.0, s = 0.0, e = 0.0;
      at(t, dec, s, e);
      return s > 0.0;
    };
    return last_crossing(east, false, up);
  }

  double declination(double t) const {
    double dec = 0.0, s = 0.0, e = 0.0;
    at(t, dec, s, e);
    return dec;
  }

  // Seconds the Sun needs to travel 0.8333 degree on its daily circle at t.
  double along_path(double t) const {
    return 0.8333333 / (360.98564736629 / 86400.0 * std::cos(declination(t)));
  }

 private:
  double lat_;
  double lon_;
  double day0_;
};

// The event is the first 10 s step past the crossing and the text drops the
// milliseconds, and the two ephemerides agree to about 0.01 degree (2.4 s).
constexpr double scan_tolerance_s = 15.0;

TEST_F(SunsetTest, ExamplesAtTheEquatorOnTheEquinox) {
  const sun_times g = run_csunset(2005, 3, 20, 0.0, 0.0);
  EXPECT_EQ(g.tmer.view(), "12:07:30");
  EXPECT_NEAR(seconds_of(g.tris), hhmm("06:04"), about_minute_s);
  EXPECT_NEAR(seconds_of(g.tset), hhmm("18:11"), about_minute_s);
  EXPECT_NEAR(seconds_of(g.durd), hhmm("12:06"), about_minute_s);

  // At longitude 180 the sunset comes first in UT; the day length wraps.
  const sun_times w = run_csunset(2005, 3, 20, 0.0, 180.0);
  EXPECT_NEAR(seconds_of(w.tset), hhmm("06:11"), about_minute_s);
  EXPECT_NEAR(seconds_of(w.tris), hhmm("18:04"), about_minute_s);
  EXPECT_NEAR(seconds_of(w.durd), hhmm("12:07"), about_minute_s);
  EXPECT_LT(seconds_of(w.tset), seconds_of(w.tris));
  EXPECT_EQ(out(), "");
}

// Sunrise and sunset at low latitudes against the almanac with the standard
// horizon altitude of -0.8333 degree. The routine moves the geometric
// crossing by the time the Sun needs to travel that angle along its path,
// where the almanac moves it by the time needed to sink that much in
// altitude; the two differ as the path leans from the vertical, and that
// difference, taken from the almanac, is added to the tolerance.
TEST_F(SunsetTest, LowLatitudesAgreeWithAnAlmanac) {
  struct place {
    int y, m, d;
    double lat, lon;
  };
  const std::vector<place> places = {
      {2005, 3, 20, 0.0, 0.0},     {2005, 3, 20, 0.0, 180.0},  {2005, 6, 21, 15.0, 30.0},
      {2005, 12, 21, -20.0, -60.0}, {2003, 9, 1, 10.0, 100.0},  {2010, 2, 14, -5.0, -150.0},
      {1990, 11, 5, 20.0, -100.0}, {1975, 7, 30, -12.0, 45.0}, {2008, 4, 10, 5.0, -20.0},
  };
  for (const place& p : places) {
    SCOPED_TRACE(testing::Message() << p.y << '-' << p.m << '-' << p.d << " lat " << p.lat
                                    << " lon " << p.lon);
    const sun_times s = run_csunset(p.y, p.m, p.d, p.lat, p.lon);
    const almanac a(p.y, p.m, p.d, p.lat, p.lon);

    const double transit = a.transit();
    EXPECT_NEAR(seconds_of(s.tmer), transit, scan_tolerance_s);

    const double rise = a.crossing(-0.8333333, true);
    const double set = a.crossing(-0.8333333, false);
    ASSERT_GT(rise, 0.0);
    ASSERT_GT(set, 0.0);
    // The routine's shift: 0.8333 degree at the Sun's angular rate on its
    // daily circle; the almanac's: the time between the two altitudes.
    const double rise_lean = std::fabs((a.crossing(0.0, true) - rise) - a.along_path(rise));
    const double set_lean = std::fabs((set - a.crossing(0.0, false)) - a.along_path(set));
    EXPECT_NEAR(seconds_of(s.tris), rise, scan_tolerance_s + rise_lean);
    EXPECT_NEAR(seconds_of(s.tset), set, scan_tolerance_s + set_lean);

    double length = set - rise;
    if (length < 0.0) length += 86400.0;
    EXPECT_NEAR(seconds_of(s.durd), length, 2.0 * scan_tolerance_s + rise_lean + set_lean);
  }
}

TEST_F(SunsetTest, PolarDayAndPolarNight) {
  struct polar_case {
    int y, m, d;
    double lat, lon;
    bool day;
  };
  const std::vector<polar_case> cases = {
      {2005, 6, 21, 89.0, 0.0, true},     {2005, 6, 21, 89.0, 90.0, true},
      {2005, 12, 21, -80.0, -120.0, true}, {2005, 12, 21, 89.0, 0.0, false},
      {2005, 6, 21, -75.0, 60.0, false},
  };
  for (const polar_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << ' ' << c.lon);
    const sun_times s = run_csunset(c.y, c.m, c.d, c.lat, c.lon);
    EXPECT_EQ(s.tris.view(), "undefin.");
    EXPECT_EQ(s.tset.view(), "undefin.");
    // Neither event: the difference of the two markers, zero.
    EXPECT_EQ(s.durd.view(), " 0:00:00");
    if (c.day) {
      EXPECT_NEAR(seconds_of(s.tmer), almanac(c.y, c.m, c.d, c.lat, c.lon).transit(),
                  scan_tolerance_s);
    } else {
      EXPECT_EQ(s.tmer.view(), "undefin.");
    }
  }
  EXPECT_NEAR(seconds_of(run_csunset(2005, 6, 21, 89.0, 0.0).tmer), hhmm("12:02"),
              about_minute_s);
}

// In polar day the eastward component also changes sign, from west to east,
// at the lower culmination; at 90 degrees east that comes at about 18:02 UT,
// after the upper one at about 06:02, and must not replace it.
TEST_F(SunsetTest, PolarDayTransitIsTheUpperCulmination) {
  const sun_times s = run_csunset(2005, 6, 21, 89.0, 90.0);
  EXPECT_NEAR(seconds_of(s.tmer), hhmm("06:02"), about_minute_s);
  EXPECT_NEAR(seconds_of(s.tmer), almanac(2005, 6, 21, 89.0, 90.0).transit(), scan_tolerance_s);
}

// On a few dates the eastward component on the Greenwich meridian is exactly
// zero at a step of the scan: the transit is then that step, not missed. On
// 1920-01-11 the step is 12:07:40, between the sunrise at 06:04:04 and the
// sunset at 18:11:25.
TEST_F(SunsetTest, TransitOnAStepWhereTheEastComponentIsZero) {
  const sun_times s = run_csunset(1920, 1, 11, 0.0, 0.0);
  EXPECT_EQ(s.tmer.view(), "12:07:40");
  EXPECT_EQ(s.tris.view(), "06:04:04");
  EXPECT_EQ(s.tset.view(), "18:11:25");

  // Christmas Eve of 1986 is another such date, at any latitude: on this
  // meridian the eastward component does not depend on it.
  struct zero_case {
    int y, m, d;
    double lat;
  };
  const zero_case cases[] = {
      {1920, 1, 11, 0.0}, {1986, 12, 24, 0.0}, {1986, 12, 24, 45.0}, {1986, 12, 24, -30.0}};
  for (const zero_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << '-' << c.m << '-' << c.d << " lat " << c.lat);
    const sun_times z = run_csunset(c.y, c.m, c.d, c.lat, 0.0);
    if (z.tmer.view() == "undefin.") {
      ADD_FAILURE() << "transit missed";
      continue;
    }
    EXPECT_NEAR(seconds_of(z.tmer), almanac(c.y, c.m, c.d, c.lat, 0.0).transit(),
                scan_tolerance_s);
  }
}

// The method's sunrise at high latitude: the almanac's geometric crossing
// moved by the travel along the Sun's path (the altitude of -0.8333 degree
// is reached much earlier where the path lies almost along the horizon).
double method_rise(const almanac& a) {
  const double geometric = a.crossing(0.0, true);
  return geometric - a.along_path(geometric);
}

// On the first day of polar day at 69 degrees north, 0 degrees east, the
// Sun still rises just after midnight but no longer sets: the day length of
// a sunset marker minus a sunrise would mean nothing.
TEST_F(SunsetTest, ADayWithASunriseAndNoSunsetHasNoDayLength) {
  const sun_times s = run_csunset(2005, 5, 25, 69.0, 0.0);
  const almanac a(2005, 5, 25, 69.0, 0.0);
  ASSERT_LT(a.crossing(0.0, false), 0.0);
  EXPECT_NEAR(seconds_of(s.tris), method_rise(a), scan_tolerance_s);
  EXPECT_EQ(s.tset.view(), "undefin.");
  EXPECT_EQ(s.durd.view(), "undefin.");
}

// A sunset moved past midnight is written with the hour 24, after the two
// warning lines of the clock split.
TEST_F(SunsetTest, SunsetRefinedPastMidnightReadsHour24) {
  const sun_times s = run_csunset(2005, 5, 24, 69.0, -5.0);
  ASSERT_EQ(s.tset.view().substr(0, 3), "24:");
  const std::string head = " *** Meridlib/ctimmil: milday=";
  const std::string o = out();
  ASSERT_EQ(o.substr(0, head.size()), head) << o;
  const int milday = std::stoi(o.substr(head.size(), 12));
  EXPECT_EQ(o, head + " " + std::string(11 - std::to_string(milday).size(), ' ') +
                   std::to_string(milday) + "  > 86 400 000\n" +
                   "                       assumed: " +
                   std::string(11 - std::to_string(milday - 86400000).size(), ' ') +
                   std::to_string(milday - 86400000) + "\n");
  EXPECT_EQ(seconds_of(s.tset), 86400 + (milday - 86400000) / 1000);
  EXPECT_NEAR(seconds_of(s.tris), method_rise(almanac(2005, 5, 24, 69.0, -5.0)),
              scan_tolerance_s);
}

// At 91.5 degrees east the scan sees the Sun rise a minute or two after
// midnight; moved earlier it falls before 00:00:00 and the sunrise text stays
// "undefin.", while the day length still counts from the moved sunrise.
TEST_F(SunsetTest, SunriseMovedBeforeMidnightIsUndefinedButCountsInTheDayLength) {
  const sun_times s = run_csunset(2005, 3, 20, 0.0, 91.5);
  EXPECT_EQ(s.tris.view(), "undefin.");
  const almanac a(2005, 3, 20, 0.0, 91.5);
  EXPECT_NEAR(seconds_of(s.tset), a.crossing(-0.8333333, false), scan_tolerance_s);
  EXPECT_GT(a.crossing(0.0, true), 0.0);
  EXPECT_LT(a.crossing(0.0, true), a.along_path(0.0));
  EXPECT_NEAR(seconds_of(s.durd), hhmm("12:06"), about_minute_s);
}

// A latitude that is not a number gives no event at all, never garbage.
TEST_F(SunsetTest, NotANumberGivesNoEvent) {
  const sun_times s = run_csunset(2005, 3, 20, std::nan(""), 0.0);
  EXPECT_EQ(s.tmer.view(), "undefin.");
  EXPECT_EQ(s.tris.view(), "undefin.");
  EXPECT_EQ(s.tset.view(), "undefin.");
  EXPECT_EQ(s.durd.view(), " 0:00:00");
}

TEST_F(SunsetTest, ShortTextsStopInArgumentOrder) {
  struct short_case {
    bool tmer, tris, tset, durd;  // which texts get 7 characters
    const char* named;
  };
  const short_case cases[] = {
      {false, false, false, true, "durd"},
      {true, false, false, true, "tmer"},
      {false, true, true, false, "tris"},
      {false, false, true, true, "tset"},
  };
  for (const short_case& k : cases) {
    SCOPED_TRACE(k.named);
    clear();
    fixed_text<8> long_texts[4];
    fixed_text<7> short_texts[4];
    auto pick = [&](int i, bool short_one) {
      return short_one ? short_texts[i].span() : long_texts[i].span();
    };
    EXPECT_EQ(status_of([&] {
                meridlib::csunset(2005, 3, 20, 0.0f, 0.0f, pick(0, k.tmer), pick(1, k.tris),
                                  pick(2, k.tset), pick(3, k.durd));
              }),
              0);
    const std::string reason = std::string(k.named) + " musr be char**8 variable";
    EXPECT_EQ(out(), " *** Meridlib/csunset: " + reason + "\n");
    EXPECT_EQ(err(), "STOP csunset: " + reason + "\n");
  }
}

TEST_F(SunsetTest, LongTextsAreBlankAfterTheirEightCharacters) {
  fixed_text<12> tmer("xxxxxxxxxxxx"), tris("xxxxxxxxxxxx"), tset("xxxxxxxxxxxx"),
      durd("xxxxxxxxxxxx");
  meridlib::csunset(2005, 6, 21, rad(89.0), 0.0f, tmer.span(), tris.span(), tset.span(),
                    durd.span());
  EXPECT_EQ(tmer.view().substr(0, 3), "12:");
  EXPECT_EQ(tmer.view().substr(8), "    ");
  EXPECT_EQ(tris.view(), "undefin.    ");
  EXPECT_EQ(tset.view(), "undefin.    ");
  EXPECT_EQ(durd.view(), " 0:00:00    ");
}

TEST_F(SunsetTest, LeavesTheTimeStateAtTheEndOfTheSunsetRefinement) {
  run_csunset(2005, 3, 20, 0.0, 0.0);
  float xgei, ygei, zgei, x, y, z;
  meridlib::gsundir(xgei, ygei, zgei, x, y, z);
  float v, d, h;
  meridlib::tgeovdh(x, y, z, 0.0f, 0.0f, v, d, h);
  // One minute past the scan's sunset step, the Sun is 0.25 to 0.3 degree
  // below the horizon of the equator, in the west.
  EXPECT_LT(v, std::sin(rad(-0.25)));
  EXPECT_GT(v, std::sin(rad(-0.30)));
  EXPECT_LT(d, -0.99f);
}

TEST_F(SunsetTest, BadDateStopsThroughTheTimeState) {
  EXPECT_EQ(status_of([] { run_csunset(2005, 13, 1, 0.0, 0.0); }), 0);
  EXPECT_EQ(err(), "STOP *** Meridlib/cdoyear: imonth must be between 1 or 12\n");
}

}  // namespace

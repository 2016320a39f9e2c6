/*
 * Computes the direction of the Earth's magnetic dipole axis for a year and day, and the angles
 * that place the Sun for a date and time. cdipdir gets the three Gauss coefficients by
 * interpolation or extrapolation in time and normalises them to a unit vector, which it keeps in
 * the file-wide cache for a repeated call. csundir works from its arguments alone, in double
 * precision until the large angles are reduced to one turn. reset_dipole_state affects cdipdir
 * only.
 */
#include "meridlib_V2p0/ephemeris.hpp"

#include <array>
#include <cmath>
#include <cstdint>

#include "utilitylib/channels.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"

namespace meridlib {

namespace {

// Degree-1 Gauss coefficients g(1,0), g(1,1), h(1,1) in nT of the epochs
// 1965, 1970, ..., 2005, and their yearly secular variation from 2005.
constexpr int first_epoch = 1965;
constexpr int last_epoch = 2005;
constexpr std::array<float, 9> g10_table = {-30334.0f, -30220.0f, -30100.0f,  -29992.0f, -29873.0f,
                                            -29775.0f, -29692.0f, -29619.4f, -29556.8f};
constexpr std::array<float, 9> g11_table = {-2119.0f, -2068.0f, -2013.0f, -1956.0f, -1905.0f,
                                            -1848.0f, -1784.0f, -1728.2f, -1671.8f};
constexpr std::array<float, 9> h11_table = {5776.0f, 5737.0f, 5675.0f, 5604.0f, 5500.0f,
                                            5406.0f, 5306.0f, 5186.1f, 5080.0f};
constexpr float g10_sv = 8.8f;
constexpr float g11_sv = 10.8f;
constexpr float h11_sv = -21.3f;

// What cdipdir keeps between calls.
struct dipole_cache {
  bool have = false;
  int year = 0;
  int doy = 0;
  float d1 = 0.0f;
  float d2 = 0.0f;
  float d3 = 0.0f;
  bool ipr = false;  // the year warning has been printed in this run
};
dipole_cache cache;

// x - 360 trunc(x/360), in double precision.
double mod360(double x) { return x - 360.0 * std::trunc(x / 360.0); }

}  // namespace

void cdipdir(int iyear, int idoy, float& d1, float& d2, float& d3) {
  // The key holds the year after clamping. A request for 1950 is stored as 1965, so repeating it
  // misses the cache and computes the same values again, while 1965 with the same day finds them.
  if (cache.have && iyear == cache.year && idoy == cache.doy) {
    d1 = cache.d1;
    d2 = cache.d2;
    d3 = cache.d3;
    return;
  }
  int year = iyear;
  if (year <= 1964) year = 1965;
  if (year > 2010) year = 2010;
  if (year != iyear && !cache.ipr) {
    utilitylib::write_formatted(6,
                                "(' * MERIDLIB/cdipdir: Warning! year=',i4.4,"
                                "             '   dipole direction can be computed between 1965-2010.',"
                                "             '   It will be computed for year ',i4.4)",
                                iyear, year);
    cache.ipr = true;
  }
  cache.have = true;
  cache.year = year;
  cache.doy = idoy;

  // The day offset is formed in 64 bits so that no day of the year overflows.
  const float t =
      static_cast<float>(year) + static_cast<float>(std::int64_t{idoy} - 1) / 365.25f;
  float g10 = 0.0f;
  float g11 = 0.0f;
  float h11 = 0.0f;
  if (year < last_epoch) {
    // Years 1965 to 2004 give ie from 0 to 7, so ie + 1 stays within the nine entries. For day 1
    // of 1972, ie is 1, f1 is 0.4 and f2 is 0.6, and g10 becomes -30220 * 0.6 - 30100 * 0.4 =
    // -30172.
    const int ie = (year - first_epoch) / 5;
    const float f1 = (t - static_cast<float>(first_epoch + 5 * ie)) / 5.0f;
    const float f2 = 1.0f - f1;
    g10 = g10_table[ie] * f2 + g10_table[ie + 1] * f1;
    g11 = g11_table[ie] * f2 + g11_table[ie + 1] * f1;
    h11 = h11_table[ie] * f2 + h11_table[ie + 1] * f1;
  } else {
    // From 2005 on the last entry is carried forward by the yearly rates: day 1 of 2010 has dt = 5
    // and g10 = -29556.8 + 44 = -29512.8.
    const float dt = t - static_cast<float>(last_epoch);
    g10 = g10_table[8] + g10_sv * dt;
    g11 = g11_table[8] + g11_sv * dt;
    h11 = h11_table[8] + h11_sv * dt;
  }
  // With this sign change and those in sl0 and cl0, the result is (-g11, -h11, -g10) divided by
  // its length, which points to the northern side. Day 1 of 2005 gives about (0.0557, -0.1691,
  // 0.9840).
  g10 = -g10;

  const float sq = g11 * g11 + h11 * h11;
  const float sqq = std::sqrt(sq);
  const float sqr = std::sqrt(g10 * g10 + sq);
  const float sl0 = -h11 / sqq;
  const float cl0 = -g11 / sqq;
  const float st0 = sqq / sqr;
  const float ct0 = g10 / sqr;
  cache.d1 = st0 * cl0;
  cache.d2 = st0 * sl0;
  cache.d3 = ct0;
  d1 = cache.d1;
  d2 = cache.d2;
  d3 = cache.d3;
}

void csundir(int iyear, int idoy, int ih, int im, int is, float& gst, float& slong, float& sra,
             float& sdec, float& obliq) {
  if (iyear < 1901 || iyear > 2099) {
    utilitylib::write_free(6, "*** Meridlib/csundir: year = ", iyear);
    utilitylib::write_free(6, "*** Meridlib/csundir: year must be > 1901 and < 2099");
    utilitylib::stop("*** Meridlib/csundir: year must be > 1901 and < 2099");
  }
  constexpr float pi = 3.1415927f;
  constexpr float pisd = pi / 180.0f;

  // The integer sums are formed in 64 bits: the time and the day are not
  // range-tested, and the result is the same wherever 32 bits suffice.
  const double fday =
      static_cast<double>(3600 * std::int64_t{ih} + 60 * std::int64_t{im} + is) / 86400.0;
  // Counting one leap day every four years holds because 2000 is a leap year and 1900 and 2100 lie
  // outside the accepted range. Day 1 of 2000 gives 730000 + 24 + 1 - 693500 = 36525; at noon dj
  // is also 36525, and t is 1 century.
  const std::int64_t days = 365 * std::int64_t{iyear} + (iyear - 1901) / 4 + idoy - 693500;
  const double dj = static_cast<double>(days) - 0.5 + fday;

  // The reduction comes before the narrowing to float, which would otherwise lose decimals on
  // angles of many thousand degrees.
  gst = static_cast<float>(mod360(279.690983 + 0.9856473354 * dj + 360.0 * fday + 180.0) *
                           static_cast<double>(pisd));
  const float vl = static_cast<float>(mod360(279.696678 + 0.9856473354 * dj));
  const float t = static_cast<float>(dj / 36525.0);
  const float g =
      static_cast<float>(mod360(358.475845 + 0.985600267 * dj) * static_cast<double>(pisd));
  slong = (vl + (1.91946f - 0.004789f * t) * std::sin(g) + 0.020094f * std::sin(2.0f * g)) * pisd;
  obliq = (23.45229f - 0.0130125f * t) * pisd;
  const float sob = std::sin(obliq);
  const float cob = std::cos(obliq);
  const float pre = (0.0055686f - 0.0000025f * t) * pisd;
  // This shift of about 20 arcseconds enters sra and sdec only; slong is returned without it.
  const float slp = slong - pre;
  const float sind = sob * std::sin(slp);
  const float cosd = std::sqrt(1.0f - sind * sind);
  const float sc = sind / cosd;
  sdec = std::atan(sc);
  // The two arguments are the sine and the negated cosine of the right ascension, so atan2 yields
  // pi minus that angle. Subtracting from pi restores it, in the range 0 to 2 pi.
  sra = pi - std::atan2(cob / sob * sc, -std::cos(slp) / cosd);
}

// Clears the warning flag along with the stored direction, so the next clamped year prints its
// warning again.
void reset_dipole_state() { cache = dipole_cache{}; }

}  // namespace meridlib

#pragma once
// The geophysical frames built for the tests from the classic low-precision
// formulas, independently of the coordinate library: the Sun's ecliptic
// longitude and the obliquity from the almanac's series (about 0.01 degree),
// the Greenwich mean sidereal time, and the centred dipole of the degree-1
// coefficients of the geomagnetic reference field of 2000 and 2005.

#include <array>
#include <cmath>

namespace lowprec {

using vec = std::array<double, 3>;

constexpr double deg = M_PI / 180.0;

inline double dot(const vec& a, const vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline vec cross(const vec& a, const vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline vec unit(const vec& a) {
  const double n = std::sqrt(dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}

// The axes of a frame, each given in GEI.
struct frame {
  vec x, y, z;
  vec from_gei(const vec& v) const { return {dot(v, x), dot(v, y), dot(v, z)}; }
  vec to_gei(const vec& v) const {
    return {v[0] * x[0] + v[1] * y[0] + v[2] * z[0], v[0] * x[1] + v[1] * y[1] + v[2] * z[1],
            v[0] * x[2] + v[1] * y[2] + v[2] * z[2]};
  }
};

// Days from 2000-01-01T12:00 UT of a time in the year 2000, from its day of
// the year (1 for January 1) and its seconds of day.
inline double days_from_j2000(int doy_2000, double seconds) {
  return (doy_2000 - 1) + seconds / 86400.0 - 0.5;
}

// GSE in GEI: X towards the Sun, Z the ecliptic north pole, Y = Z x X.
inline frame gse(double n) {
  const double l = (280.460 + 0.9856474 * n) * deg;
  const double g = (357.528 + 0.9856003 * n) * deg;
  const double lambda = l + (1.915 * std::sin(g) + 0.020 * std::sin(2.0 * g)) * deg;
  const double eps = (23.439 - 4.0e-7 * n) * deg;
  const vec sun = {std::cos(lambda), std::cos(eps) * std::sin(lambda),
                   std::sin(eps) * std::sin(lambda)};
  const vec pole = {0.0, -std::sin(eps), std::cos(eps)};
  return {sun, cross(pole, sun), pole};
}

// The dipole axis in GEI, towards the northern hemisphere, for a time of
// the year 2000 (the coefficients of 2000 and 2005 interpolated).
inline vec dipole_gei(double n, double year) {
  const double f = (year - 2000.0) / 5.0;
  const double g10 = -29619.4 * (1.0 - f) + -29556.8 * f;
  const double g11 = -1728.2 * (1.0 - f) + -1671.8 * f;
  const double h11 = 5186.1 * (1.0 - f) + 5080.0 * f;
  const vec geo = unit({-g11, -h11, -g10});
  const double gmst = (280.46061837 + 360.98564736629 * n) * deg;
  return {std::cos(gmst) * geo[0] - std::sin(gmst) * geo[1],
          std::sin(gmst) * geo[0] + std::cos(gmst) * geo[1], geo[2]};
}

// GSM in GEI: X towards the Sun, the dipole in the X-Z plane, Y = Z x X.
inline frame gsm(double n, double year) {
  const frame e = gse(n);
  const vec y = unit(cross(dipole_gei(n, year), e.x));
  return {e.x, y, cross(e.x, y)};
}

}  // namespace lowprec

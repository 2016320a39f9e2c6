#include "meridlib_V2p0/local_frames.hpp"

#include <cmath>

#include "time_state_internal.hpp"

namespace meridlib {

namespace {

struct vec3 {
  float x;
  float y;
  float z;
};

vec3 cross(vec3 a, vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Each output is the scalar product of the vector with one target axis.
void project(vec3 v, vec3 ax, vec3 ay, vec3 az, float& xo, float& yo, float& zo) {
  xo = v.x * ax.x + v.y * ax.y + v.z * ax.z;
  yo = v.x * ay.x + v.y * ay.y + v.z * ay.z;
  zo = v.x * az.x + v.y * az.y + v.z * az.z;
}

// The output is the sum of the source axes weighted by the components.
void unproject(vec3 v, vec3 ax, vec3 ay, vec3 az, float& xo, float& yo, float& zo) {
  xo = v.x * ax.x + v.y * ay.x + v.z * az.x;
  yo = v.x * ax.y + v.y * ay.y + v.z * az.y;
  zo = v.x * ax.z + v.y * ay.z + v.z * az.z;
}

// Radial unit vector of a geographic point.
vec3 radial(float lat, float lon) {
  const float c = std::cos(lat);
  return {std::cos(lon) * c, std::sin(lon) * c, std::sin(lat)};
}

// The VDH axes at a point.
void vdh_axes(float lat, float lon, vec3& v, vec3& d, vec3& h) {
  v = radial(lat, lon);
  const float q = std::sqrt(v.x * v.x + v.y * v.y);
  d = {-v.y / q, v.x / q, 0.0f};
  h = {-v.x * v.z / q, -v.y * v.z / q, q};
}

// The DME axes at a point, from the dipole axis of the time state.
void dme_axes(float lat, float lon, vec3& x, vec3& y, vec3& z) {
  const vec3 p = {timp02[4 - 1], timp02[5 - 1], timp02[6 - 1]};
  const vec3 yp = cross(p, radial(lat, lon));
  const float q = std::sqrt(yp.x * yp.x + yp.y * yp.y + yp.z * yp.z);
  // A radial direction along the dipole defines no Y axis: X and Y are left zero.
  y = q > 0.0f ? vec3{yp.x / q, yp.y / q, yp.z / q} : vec3{0.0f, 0.0f, 0.0f};
  x = cross(y, p);
  z = p;
}

// The spin axis as a unit vector; a zero axis stays zero.
vec3 unit_axis(float rx, float ry, float rz) {
  const float rmod = std::sqrt(rx * rx + ry * ry + rz * rz);
  if (!(rmod > 0.0f)) return {0.0f, 0.0f, 0.0f};
  return {rx / rmod, ry / rmod, rz / rmod};
}

// The SR2 axes in GSE of a spin axis.
void sr2_axes(float rx, float ry, float rz, vec3& x, vec3& y, vec3& z) {
  const vec3 a = unit_axis(rx, ry, rz);
  const float n2 = a.y * a.y + a.z * a.z;
  // An axis along the GSE X axis (or zero) defines no X and Y: they are left zero.
  const float s = n2 > 0.0f ? 1.0f / std::sqrt(n2) : 0.0f;
  x = {n2 * s, -(a.x * a.y * s), -(a.x * a.z * s)};
  y = {0.0f, a.z * s, -(a.y * s)};
  z = a;
}

// The angle of the spinning frame: the phase less the spin angle modulo 2pi.
float spin_phicr(float f, float phase, float t) {
  const float pi2 = 6.2831855f;
  const float depift = f * pi2 * t;
  const float md = depift - std::trunc(depift / pi2) * pi2;
  return phase - md;
}

}  // namespace

void tcarsph(float x, float y, float z, float& r, float& tet, float& phi) {
  tet = 0.0f;
  phi = 0.0f;
  const float sq = x * x + y * y;
  r = std::sqrt(z * z + sq);
  if (r < 1.0e-30f) return;
  // The threshold compares the sum of squares with the radius, not its square.
  if (sq / r > 1.7e-6f) {
    phi = std::atan2(y, x);
    if (-1.0e-4f < phi && phi < 1.0e-4f) phi = 0.0f;
    tet = std::acos(z / r);
  } else {
    tet = z < 0.0f ? 3.1415927f : 0.0f;
  }
}

void tsphcar(float r, float tet, float phi, float& x, float& y, float& z) {
  const float sq = std::sin(tet) * r;
  x = std::cos(phi) * sq;
  y = std::sin(phi) * sq;
  z = std::cos(tet) * r;
}

void cangrat(float ux, float uy, float uz, float vx, float vy, float vz, float& angle,
             float& ratio) {
  const auto dux = static_cast<double>(ux), duy = static_cast<double>(uy),
             duz = static_cast<double>(uz);
  const auto dvx = static_cast<double>(vx), dvy = static_cast<double>(vy),
             dvz = static_cast<double>(vz);
  double cot = dux * dvx + duy * dvy + duz * dvz;
  const double ru = std::sqrt(dux * dux + duy * duy + duz * duz);
  const double rv = std::sqrt(dvx * dvx + dvy * dvy + dvz * dvz);
  // A zero vector has no direction: its cosine is taken as +0.
  cot = ru * rv > 0.0 ? cot / (ru * rv) : 0.0;
  // The cosine is pulled toward zero, a zero taking the sign it carries.
  cot = std::signbit(cot) ? cot + 1.0e-13 : cot - 1.0e-13;
  ratio = rv > 0.0 ? static_cast<float>(ru / rv) : 0.0f;
  angle = static_cast<float>(std::acos(cot));
}

void tgeovdh(float x, float y, float z, float lat, float lon, float& v, float& d, float& h) {
  vec3 av{};
  vec3 ad{};
  vec3 ah{};
  vdh_axes(lat, lon, av, ad, ah);
  project({x, y, z}, av, ad, ah, v, d, h);
}

void tvdhgeo(float v, float d, float h, float lat, float lon, float& x, float& y, float& z) {
  vec3 av{};
  vec3 ad{};
  vec3 ah{};
  vdh_axes(lat, lon, av, ad, ah);
  unproject({v, d, h}, av, ad, ah, x, y, z);
}

void tgeodme(float x, float y, float z, float lat, float lon, float& xdme, float& ydme,
             float& zdme) {
  vec3 ax{};
  vec3 ay{};
  vec3 az{};
  dme_axes(lat, lon, ax, ay, az);
  project({x, y, z}, ax, ay, az, xdme, ydme, zdme);
}

void tdmegeo(float xdme, float ydme, float zdme, float lat, float lon, float& x, float& y,
             float& z) {
  vec3 ax{};
  vec3 ay{};
  vec3 az{};
  dme_axes(lat, lon, ax, ay, az);
  unproject({xdme, ydme, zdme}, ax, ay, az, x, y, z);
}

void tsr2gse(float x, float y, float z, float rx, float ry, float rz, float& xgse, float& ygse,
             float& zgse) {
  vec3 ax{};
  vec3 ay{};
  vec3 az{};
  sr2_axes(rx, ry, rz, ax, ay, az);
  unproject({x, y, z}, ax, ay, az, xgse, ygse, zgse);
}

void tgsesr2(float xgse, float ygse, float zgse, float rx, float ry, float rz, float& x, float& y,
             float& z) {
  vec3 ax{};
  vec3 ay{};
  vec3 az{};
  sr2_axes(rx, ry, rz, ax, ay, az);
  project({xgse, ygse, zgse}, ax, ay, az, x, y, z);
}

void tsr2mfa(float x, float y, float z, float bx, float by, float bz, float rx, float ry, float rz,
             float& xmfa, float& ymfa, float& zmfa) {
  const vec3 a = unit_axis(rx, ry, rz);
  const float bp = std::sqrt(bx * bx + by * by);
  const float b = std::sqrt(bx * bx + by * by + bz * bz);
  // Turn about Z so that the field lies in the X-Z plane; a field along Z
  // needs no turn.
  const float sphi = bp > 0.0f ? by / bp : 0.0f;
  const float cphi = bp > 0.0f ? bx / bp : 1.0f;
  const float x1 = x * cphi + y * sphi;
  const float y1 = y * cphi - x * sphi;
  const float z1 = z;
  // Turn about Y so that the field lies along +Z; a zero field is taken along +Z.
  const float sint = b > 0.0f ? bp / b : 0.0f;
  const float cost = b > 0.0f ? bz / b : 1.0f;
  const float x2 = cost * x1 - sint * z1;
  const float y2 = y1;
  const float z2 = sint * x1 + cost * z1;
  // The Sun direction of SR2 after the same two turns.
  const float sperp = std::sqrt(a.y * a.y + a.z * a.z);
  const float sx = sperp * cost * cphi - a.x * sint;
  const float sy = -(sperp * sphi);
  // Turn about Z onto the Sun's part perpendicular to the field, when it has one.
  const float sp = std::sqrt(sx * sx + sy * sy);
  const float spsi = sp > 0.0f ? sy / sp : 0.0f;
  const float cpsi = sp > 0.0f ? sx / sp : 1.0f;
  xmfa = cpsi * x2 + spsi * y2;
  ymfa = cpsi * y2 - spsi * x2;
  zmfa = z2;
}

void tsr2sre(float x, float y, float f, float phase, float t, float& xsre, float& ysre) {
  const float phicr = spin_phicr(f, phase, t);
  const float c = std::cos(phicr);
  const float s = std::sin(phicr);
  xsre = x * c - y * s;
  ysre = x * s + y * c;
}

void tsresr2(float xsre, float ysre, float f, float phase, float t, float& x, float& y) {
  const float phicr = spin_phicr(f, phase, t);
  const float c = std::cos(phicr);
  const float s = std::sin(phicr);
  x = xsre * c + ysre * s;
  y = ysre * c - xsre * s;
}

}  // namespace meridlib

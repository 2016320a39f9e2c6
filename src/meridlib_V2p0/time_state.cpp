/*
 * Computes the Sun, dipole, ecliptic pole and solar axis directions of one epoch, derives the axes
 * and angles of MAG, SM, GSM and GSQ from them, and keeps the results in sixteen global arrays.
 * ctimpar works in a fixed order: dipole and Sun angles, unit vectors, cross products, then axes
 * divided by the lengths of those products. ctimpa2 converts its arguments and hands over to
 * ctimpar. The getters and time_block return what the latest setting left, so a setting must
 * precede a read, and a new one changes what other readers see.
 */
#include "meridlib_V2p0/time_state.hpp"

#include <cmath>

#include "utilitylib/channels.hpp"
#include "meridlib_V2p0/ephemeris.hpp"
#include "meridlib_V2p0/calendar.hpp"
#include "time_state_internal.hpp"

namespace meridlib {

std::array<float, 7> timp00{};
std::array<float, 12> timp01{};
std::array<float, 12> timp02{};
std::array<float, 6> timp03{};
std::array<float, 6> timp04{};
std::array<float, 3> timp05{};
std::array<float, 6> timp06{};
std::array<float, 6> timp07{};
std::array<float, 6> timp08{};
std::array<float, 6> timp09{};
std::array<float, 6> timp10{};
std::array<float, 8> timp11{};
std::array<float, 6> timp12{};
std::array<float, 6> timp13{};
std::array<float, 6> timp14{};
std::array<float, 6> timp15{};

namespace {

struct vec3 {
  float x;
  float y;
  float z;
};

// The three elements of a block from element k (counted from 1).
template <std::size_t N>
vec3 load(const std::array<float, N>& block, std::size_t k) {
  // k is not range-tested and must lie in 1 to N - 2; k = 4 reads the indices 3, 4 and 5.
  return {block[k - 1], block[k], block[k + 1]};
}
template <std::size_t N>
void store(std::array<float, N>& block, std::size_t k, vec3 v) {
  block[k - 1] = v.x;
  block[k] = v.y;
  block[k + 1] = v.z;
}

vec3 cross(vec3 a, vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(vec3 a, vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float norm(vec3 a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
vec3 divided(vec3 a, float q) { return {a.x / q, a.y / q, a.z / q}; }

// A GEI vector turned by the sidereal time into GEO.
vec3 gei_to_geo(vec3 v, float s, float c) { return {v.x * c + v.y * s, v.y * c - v.x * s, v.z}; }

// Copies S, D, E or O (from element k of timp01 and timp02) into a getter's outputs.
void get_direction(std::size_t k, float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo,
                   float& zgeo) {
  xgei = timp01[k - 1];
  ygei = timp01[k];
  zgei = timp01[k + 1];
  xgeo = timp02[k - 1];
  ygeo = timp02[k];
  zgeo = timp02[k + 1];
}

}  // namespace

void ctimpar(int iyear, int imonth, int iday, int ih, int im, int is) {
  int idoy = 0;
  cdoyear(iyear, imonth, iday, idoy);

  // The dipole axis arrives in GEO, unlike S, E and O, which are built in GEI. It goes straight
  // into the D slot of timp02 and is turned into GEI once the sidereal time is known.
  cdipdir(iyear, idoy, timp02[4 - 1], timp02[5 - 1], timp02[6 - 1]);
  const vec3 dgeo = load(timp02, 4);
  // Length of D's part in the equatorial plane. It divides the MAG axes in GEO and the MAG to SM
  // angle, so D must not lie along the geographic Z axis.
  const float qd12 = std::sqrt(dgeo.x * dgeo.x + dgeo.y * dgeo.y);

  csundir(iyear, idoy, ih, im, is, timp00[3 - 1], timp00[4 - 1], timp00[5 - 1], timp00[6 - 1],
          timp00[7 - 1]);
  const float gst = timp00[3 - 1];
  const float sra = timp00[5 - 1];
  const float sdec = timp00[6 - 1];
  const float obliq = timp00[7 - 1];

  store(timp01, 1, {std::cos(sdec) * std::cos(sra), std::cos(sdec) * std::sin(sra), std::sin(sdec)});
  timp00[1 - 1] = std::sin(gst);
  timp00[2 - 1] = std::cos(gst);
  const float s = timp00[1 - 1];
  const float c = timp00[2 - 1];

  store(timp01, 7, {0.0f, -std::sin(obliq), std::cos(obliq)});

  // The Sun's rotation axis is fixed in GEI.
  const float rad = 57.29578f;
  const float ras = -74.0f / rad;
  const float dec = 63.8f / rad;
  store(timp01, 10, {std::cos(dec) * std::cos(ras), std::cos(dec) * std::sin(ras), std::sin(dec)});

  // This turn is the inverse of gei_to_geo. With gst = pi/2 (s = 1, c = 0) a GEO vector (1, 0, 0)
  // becomes (0, 1, 0) in GEI.
  store(timp01, 4, {dgeo.x * c - dgeo.y * s, dgeo.x * s + dgeo.y * c, dgeo.z});
  const vec3 d = load(timp01, 4);
  const float q = std::sqrt(d.x * d.x + d.y * d.y);

  // Elements 4 to 6 are skipped here because they already hold D as cdipdir gave it.
  store(timp02, 1, gei_to_geo(load(timp01, 1), s, c));
  store(timp02, 7, gei_to_geo(load(timp01, 7), s, c));
  store(timp02, 10, gei_to_geo(load(timp01, 10), s, c));

  const vec3 sun = load(timp01, 1);
  const vec3 ecl = load(timp01, 7);
  const vec3 rot = load(timp01, 10);
  store(timp03, 1, cross(d, sun));
  // For unit vectors this is the sine of the angle between D and S. It divides the SM and GSM axes
  // below, so the two must not be parallel.
  const float rds = norm(load(timp03, 1));
  store(timp03, 4, cross(ecl, sun));
  store(timp04, 1, cross(rot, sun));
  const float ros = norm(load(timp04, 1));
  store(timp04, 4, cross(rot, ecl));

  const vec3 sung = load(timp02, 1);
  const vec3 eclg = load(timp02, 7);
  const vec3 rotg = load(timp02, 10);
  store(timp05, 1, cross(dgeo, sung));
  const float rdsg = norm(load(timp05, 1));
  store(timp06, 1, cross(eclg, sung));
  store(timp06, 4, cross(rotg, sung));
  const float rosg = norm(load(timp06, 4));

  // Frames in GEI: MAG, SM, GSM and GSQ.
  store(timp07, 1, {d.x * d.z / q, d.y * d.z / q, -q});
  store(timp07, 4, {-d.y / q, d.x / q, 0.0f});
  // Y comes first because X is formed from the stored Y as Y x D. GSM has the same Y axis; it
  // differs from SM in keeping S as its X axis, where SM keeps D as its Z axis.
  store(timp08, 4, divided(cross(d, sun), rds));
  store(timp08, 1, cross(load(timp08, 4), d));
  store(timp09, 1, divided(load(timp03, 1), rds));
  store(timp09, 4, cross(sun, load(timp09, 1)));
  store(timp10, 1, divided(load(timp04, 1), ros));
  store(timp10, 4, cross(sun, load(timp10, 1)));

  // By the triple product this is minus the component of E along the GSQ Y axis. The cosine after
  // it is the positive root, which holds the GSE to GSQ angle within pi/2 of zero.
  timp11[1 - 1] = dot(load(timp04, 4), sun) / ros;
  timp11[2 - 1] = std::sqrt(1.0f - timp11[1 - 1] * timp11[1 - 1]);

  // S . D is the sine of the dipole tilt, and the cosine is again the positive root: 0.5 gives
  // about 0.866, which gdiptan turns into pi/6.
  timp11[5 - 1] = dot(sung, dgeo);
  timp11[6 - 1] = std::sqrt(1.0f - timp11[5 - 1] * timp11[5 - 1]);
  timp11[4 - 1] = dot(ecl, d) / rds;
  timp11[3 - 1] = dot(ecl, load(timp03, 1)) / rds;

  const float st = timp11[3 - 1];
  const float ct = timp11[4 - 1];
  // The two values are the components of E along the GSM Y and Z axes, and their squares add up to
  // 1 only while E is a unit vector perpendicular to S. A stop here leaves elements 7 and 8 of
  // timp11 and the blocks timp12 to timp15 from the previous epoch.
  if (std::fabs(st * st + ct * ct - 1.0f) > 1.0e-6f) utilitylib::stop("*** Pastolib error 3");

  const float div = qd12 * rdsg;
  // This is S along the MAG X axis, divided by the length of the part of S perpendicular to D. The
  // sine below is minus the same quotient for the MAG Y axis.
  timp11[8 - 1] = (dgeo.x * dgeo.z * sung.x + dgeo.y * dgeo.z * sung.y -
                   (dgeo.x * dgeo.x + dgeo.y * dgeo.y) * sung.z) /
                  div;
  timp11[7 - 1] = (dgeo.y * sung.x - dgeo.x * sung.y) / div;

  const float sm = timp11[7 - 1];
  const float cm = timp11[8 - 1];
  if (std::fabs(sm * sm + cm * cm - 1.0f) > 1.0e-6f) utilitylib::stop("*** Pastolib error 4");

  // Frames in GEO: MAG, SM, GSM and GSQ.
  store(timp12, 4, {-dgeo.y / qd12, dgeo.x / qd12, 0.0f});
  const vec3 ymag = load(timp12, 4);
  // Y x D written out, with the terms in the zero z component of Y left out.
  store(timp12, 1,
        {ymag.y * dgeo.z, -ymag.x * dgeo.z, ymag.x * dgeo.y - ymag.y * dgeo.x});
  store(timp13, 4, divided(load(timp05, 1), rdsg));
  store(timp13, 1, cross(load(timp13, 4), dgeo));
  store(timp14, 1, load(timp13, 4));
  store(timp14, 4, cross(sung, load(timp14, 1)));
  store(timp15, 1, divided(load(timp06, 4), rosg));
  store(timp15, 4, cross(sung, load(timp15, 1)));
}

// The epoch is passed on in whole seconds, since ctimpar takes integers.
void ctimpa2(int jd50, float hour) {
  int iyear = 0;
  int imonth = 0;
  int iday = 0;
  cdatj50(jd50, iyear, imonth, iday);
  int ih = 0;
  int im = 0;
  int is = 0;
  ctimhou(hour, ih, im, is);
  ctimpar(iyear, imonth, iday, ih, im, is);
}

void ctimpa3(int jd50, float hour) { ctimpa2(jd50, hour); }

void gsundir(float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo, float& zgeo) {
  get_direction(1, xgei, ygei, zgei, xgeo, ygeo, zgeo);
}

void gdipdir(float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo, float& zgeo) {
  get_direction(4, xgei, ygei, zgei, xgeo, ygeo, zgeo);
}

void gecldir(float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo, float& zgeo) {
  get_direction(7, xgei, ygei, zgei, xgeo, ygeo, zgeo);
}

void gsrodir(float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo, float& zgeo) {
  get_direction(10, xgei, ygei, zgei, xgeo, ygeo, zgeo);
}

void gsunpar(float& gst, float& slong, float& sra, float& sdec, float& obliq) {
  gst = timp00[3 - 1];
  slong = timp00[4 - 1];
  sra = timp00[5 - 1];
  sdec = timp00[6 - 1];
  obliq = timp00[7 - 1];
}

// atan2 accepts the zero pair of a cleared state and gives 0, where a quotient of the two would be
// undefined.
void gdiptan(float& psi) { psi = std::atan2(timp11[5 - 1], timp11[6 - 1]); }

std::span<const float> time_block(int n) {
  // The table is rebuilt at each call, but its spans point at the global arrays. A returned span
  // therefore stays valid after the call and shows the values of later settings.
  const std::array<std::span<const float>, 16> blocks = {
      timp00, timp01, timp02, timp03, timp04, timp05, timp06, timp07,
      timp08, timp09, timp10, timp11, timp12, timp13, timp14, timp15};
  if (n < 0 || n >= static_cast<int>(blocks.size())) return {};
  return blocks[static_cast<std::size_t>(n)];
}

void reset_time_state() {
  timp00.fill(0.0f);
  timp01.fill(0.0f);
  timp02.fill(0.0f);
  timp03.fill(0.0f);
  timp04.fill(0.0f);
  timp05.fill(0.0f);
  timp06.fill(0.0f);
  timp07.fill(0.0f);
  timp08.fill(0.0f);
  timp09.fill(0.0f);
  timp10.fill(0.0f);
  timp11.fill(0.0f);
  timp12.fill(0.0f);
  timp13.fill(0.0f);
  timp14.fill(0.0f);
  timp15.fill(0.0f);
  reset_dipole_state();
}

}  // namespace meridlib

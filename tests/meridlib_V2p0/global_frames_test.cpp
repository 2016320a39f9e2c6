/*
 * Checks the rotations between the global coordinate frames: round trips, agreement of alternative
 * routes, known directions landing on the right axes, and a full matrix comparison with frames
 * computed in the test. The transforms take no epoch; they read the library's shared time state,
 * so ctimpar has to run before a transform is called, and the result belongs to whichever epoch
 * was set last. Tables of function pointers with one common signature drive the loops, and
 * turned() converts the output-reference style into a returned vector so that calls can be nested.
 * Two tests clear the state with reset_time_state, one of them to pin down what the transforms
 * give before an epoch is set.
 */
#include "meridlib_V2p0/global_frames.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <map>
#include <string>

#include "support/console.hpp"
#include "meridlib_V2p0/ephemeris.hpp"
#include "meridlib_V2p0/time_state.hpp"
#include "vector_checks.hpp"

namespace {


using GlobalFramesTest = tervok_test::ConsoleTest;

using transform = void (*)(float, float, float, float&, float&, float&);
using frame_checks::vec;

// Hands the transform a separate output vector, so input and output never share storage here;
// calls that do share it are made directly in OutputsMayBeTheInputVariables.
vec turned(transform t, const vec& v) {
  vec o{};
  t(v[0], v[1], v[2], o[0], o[1], o[2]);
  return o;
}

using frame_checks::expect_near;
using frame_checks::length;

// The name is more than a trace label: the formula test cuts the source and target frame codes out
// of it, so it has to spell the function it stands beside.
struct named {
  const char* name;
  transform t;
};

// Both functions are used as first and as second step, so which of the two is called forward
// matters only for the length check.
struct pair_case {
  const char* name;
  transform forward;
  transform back;
};

// Every transform with its inverse.
const pair_case inverse_pairs[] = {
    {"gei geo", meridlib::tgeigeo, meridlib::tgeogei}, {"gei gse", meridlib::tgeigse, meridlib::tgsegei},
    {"gei gsm", meridlib::tgeigsm, meridlib::tgsmgei}, {"gei gsq", meridlib::tgeigsq, meridlib::tgsqgei},
    {"gei mag", meridlib::tgeimag, meridlib::tmaggei}, {"gei sma", meridlib::tgeisma, meridlib::tsmagei},
    {"geo gse", meridlib::tgeogse, meridlib::tgsegeo}, {"geo gsm", meridlib::tgeogsm, meridlib::tgsmgeo},
    {"geo gsq", meridlib::tgeogsq, meridlib::tgsqgeo}, {"geo mag", meridlib::tgeomag, meridlib::tmaggeo},
    {"geo sma", meridlib::tgeosma, meridlib::tsmageo}, {"gse gsm", meridlib::tgsegsm, meridlib::tgsmgse},
    {"gse gsq", meridlib::tgsegsq, meridlib::tgsqgse}, {"gsm sma", meridlib::tgsmsma, meridlib::tsmagsm},
    {"mag sma", meridlib::tmagsma, meridlib::tsmamag}, {"gsm gsq", meridlib::tgsmgsq, meridlib::tgsqgsm},
    {"gsm mag", meridlib::tgsmmag, meridlib::tmaggsm},
};

// Columns are year, month, day, hour, minute and second, the order in which ctimpar and
// frames_from_formulas read them. The rows include a leap day, and noon on 1 January 2000, where
// the day count in frames_from_formulas is exactly 0.
const int epochs[][6] = {{1968, 2, 29, 0, 0, 0},   {1987, 7, 14, 6, 30, 0},
                         {2000, 1, 1, 12, 0, 0},   {2005, 6, 21, 12, 0, 0},
                         {2009, 12, 21, 18, 45, 30}, {2024, 3, 20, 3, 7, 9}};

// Lengths run from 1 to about 4010, which is why the tolerances below are scaled by the length of
// the vector.
const vec vectors[] = {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-3.5f, 12.25f, 0.75f},
                       {250.0f, -125.0f, -4000.0f}};

// One ctimpar call serves a whole pass over the pairs, because a transform and its inverse undo
// each other only when both use the same epoch.
TEST_F(GlobalFramesTest, EveryTransformFollowedByItsInverseGivesTheVectorBack) {
  for (const auto& e : epochs) {
    meridlib::ctimpar(e[0], e[1], e[2], e[3], e[4], e[5]);
    for (const auto& p : inverse_pairs) {
      for (const auto& v : vectors) {
        SCOPED_TRACE(testing::Message() << e[0] << '-' << e[1] << '-' << e[2] << ' ' << p.name
                                        << " (" << v[0] << ", " << v[1] << ", " << v[2] << ')');
        // Relative tolerance of roughly eight float rounding steps: 1e-6 for a unit vector, about
        // 0.004 for the vector of length 4010.
        const double tol = 1.0e-6 * length(v);
        expect_near(turned(p.back, turned(p.forward, v)), v, tol);
        expect_near(turned(p.forward, turned(p.back, v)), v, tol);
        // Every transform is a rotation: the length is kept.
        EXPECT_NEAR(length(turned(p.forward, v)), length(v), tol);
      }
    }
  }
}

// Expects direct(v) to equal second(first(v)). For "gei gsm via gse", first goes from GEI to GSE
// and second from GSE to GSM, so the target of first must be the source of second.
struct route_case {
  const char* name;
  transform direct;
  transform first;
  transform second;
};

// Two routes through different blocks of the same time state.
const route_case routes[] = {
    {"gei gsm via gse", meridlib::tgeigsm, meridlib::tgeigse, meridlib::tgsegsm},
    {"gei gsq via gse", meridlib::tgeigsq, meridlib::tgeigse, meridlib::tgsegsq},
    {"gei mag via sma", meridlib::tgeimag, meridlib::tgeisma, meridlib::tsmamag},
    {"gei sma via gsm", meridlib::tgeisma, meridlib::tgeigsm, meridlib::tgsmsma},
    {"geo gse via gei", meridlib::tgeogse, meridlib::tgeogei, meridlib::tgeigse},
    {"geo gsm via gei", meridlib::tgeogsm, meridlib::tgeogei, meridlib::tgeigsm},
    {"geo gsq via gei", meridlib::tgeogsq, meridlib::tgeogei, meridlib::tgeigsq},
    {"geo mag via gei", meridlib::tgeomag, meridlib::tgeogei, meridlib::tgeimag},
    {"geo sma via gei", meridlib::tgeosma, meridlib::tgeogei, meridlib::tgeisma},
    {"gse gei via geo", meridlib::tgsegei, meridlib::tgsegeo, meridlib::tgeogei},
    {"mag gei via geo", meridlib::tmaggei, meridlib::tmaggeo, meridlib::tgeogei},
};

// Agreement here shows that the stored matrices fit one another. The axis and formula tests are
// what tie them to actual directions, since a rotation shared by both routes would cancel out in
// this comparison.
TEST_F(GlobalFramesTest, RoutesThroughDifferentBlocksAgree) {
  for (const auto& e : epochs) {
    meridlib::ctimpar(e[0], e[1], e[2], e[3], e[4], e[5]);
    for (const auto& r : routes) {
      for (const auto& v : vectors) {
        SCOPED_TRACE(testing::Message() << e[0] << '-' << e[1] << '-' << e[2] << ' ' << r.name);
        expect_near(turned(r.direct, v), turned(r.second, turned(r.first, v)), 1.0e-6 * length(v));
      }
    }
  }
}

// Takes the library's own directions for the Sun, the dipole, the ecliptic pole and the Sun's
// rotation axis, and checks where each frame puts them. A direction along an axis must come out as
// that unit vector; one that only fixes a plane must have zero Y and, where checked, the right
// sign on the remaining axis.
TEST_F(GlobalFramesTest, EachFrameHasItsDefiningAxes) {
  for (const auto& e : epochs) {
    SCOPED_TRACE(testing::Message() << e[0] << '-' << e[1] << '-' << e[2] << ' ' << e[3]);
    meridlib::ctimpar(e[0], e[1], e[2], e[3], e[4], e[5]);
    // Each direction comes in two sets of components: s, d, ecl and o are in GEI, while sg, dg, eg
    // and og are in GEO. Feeding one to a transform from the other frame would be off by the
    // sidereal rotation.
    vec s{}, sg{}, d{}, dg{}, ecl{}, eg{}, o{}, og{};
    meridlib::gsundir(s[0], s[1], s[2], sg[0], sg[1], sg[2]);
    meridlib::gdipdir(d[0], d[1], d[2], dg[0], dg[1], dg[2]);
    meridlib::gecldir(ecl[0], ecl[1], ecl[2], eg[0], eg[1], eg[2]);
    meridlib::gsrodir(o[0], o[1], o[2], og[0], og[1], og[2]);
    // Absolute rather than scaled, since the directions tested are unit vectors; it is about four
    // float rounding steps at 1.
    const double tol = 5e-7;
    // GSE: X toward the Sun, Z toward the ecliptic pole.
    expect_near(turned(meridlib::tgeigse, s), {1, 0, 0}, tol);
    expect_near(turned(meridlib::tgeigse, ecl), {0, 0, 1}, tol);
    expect_near(turned(meridlib::tgeogse, sg), {1, 0, 0}, tol);
    expect_near(turned(meridlib::tgeogse, eg), {0, 0, 1}, tol);
    // GSM and GSQ: X toward the Sun; the dipole in the GSM X-Z plane, the
    // Sun's rotation axis in the GSQ X-Z plane, both with a positive Z.
    for (transform t : {meridlib::tgeigsm, meridlib::tgeigsq}) {
      expect_near(turned(t, s), {1, 0, 0}, tol);
    }
    for (transform t : {meridlib::tgeogsm, meridlib::tgeogsq}) {
      expect_near(turned(t, sg), {1, 0, 0}, tol);
    }
    // The dipole is generally tilted within the GSM X-Z plane, so its X component is left free and
    // only Y and the sign of Z are fixed.
    const vec dgsm = turned(meridlib::tgeigsm, d);
    EXPECT_NEAR(dgsm[1], 0.0, tol);
    EXPECT_GT(dgsm[2], 0.0f);
    EXPECT_NEAR(turned(meridlib::tgeogsm, dg)[1], 0.0, tol);
    const vec ogsq = turned(meridlib::tgeigsq, o);
    EXPECT_NEAR(ogsq[1], 0.0, tol);
    EXPECT_GT(ogsq[2], 0.0f);
    // SM and MAG: Z along the dipole; the SM X-Z plane holds the Sun, the
    // MAG X-Z plane holds the geographic pole.
    for (transform t : {meridlib::tgeisma, meridlib::tgeimag}) expect_near(turned(t, d), {0, 0, 1}, tol);
    for (transform t : {meridlib::tgeosma, meridlib::tgeomag}) expect_near(turned(t, dg), {0, 0, 1}, tol);
    EXPECT_NEAR(turned(meridlib::tgeisma, s)[1], 0.0, tol);
    EXPECT_GT(turned(meridlib::tgeisma, s)[0], 0.0f);
    // The geographic pole has the same components (0, 0, 1) in GEO and GEI, because the two differ
    // by a turn about Z; the same input therefore serves both transforms.
    EXPECT_NEAR(turned(meridlib::tgeomag, {0, 0, 1})[1], 0.0, tol);
    EXPECT_NEAR(turned(meridlib::tgeimag, {0, 0, 1})[1], 0.0, tol);
    // GEO is GEI turned by the sidereal time.
    float gst = 0, slong = 0, sra = 0, sdec = 0, obliq = 0;
    // Only the first output, the sidereal angle in radians, is needed; the other four are there
    // because the call fills them.
    meridlib::gsunpar(gst, slong, sra, sdec, obliq);
    const double g = gst;
    const vec v = {0.6f, -0.8f, 0.25f};
    // The axes turn by +g, so the components turn the other way: x' = x cos g + y sin g and y' = y
    // cos g - x sin g. With g = 0 the vector is unchanged; with g a quarter turn, (0.6, -0.8,
    // 0.25) becomes (-0.8, -0.6, 0.25).
    expect_near(turned(meridlib::tgeigeo, v),
                {static_cast<float>(0.6 * std::cos(g) - 0.8 * std::sin(g)),
                 static_cast<float>(-0.8 * std::cos(g) - 0.6 * std::sin(g)), 0.25f},
                tol);
  }
}

// Uses exact equality, so the kept component must come through without any rounding; a full matrix
// product that only nearly preserved it would fail.
TEST_F(GlobalFramesTest, ComponentAlongTheRotationAxisPassesUnchanged) {
  meridlib::ctimpar(2001, 9, 9, 9, 9, 9);
  const vec v = {0.123456789f, -98.7654321f, 3.14159265f};
  struct kept {
    const char* name;
    transform t;
    int axis;
  };
  // The axis is the one the two frames share: X (index 0) toward the Sun for GSE, GSM and GSQ, Y
  // (index 1) for GSM and SM, Z (index 2) for GEI with GEO and for MAG with SM.
  const kept cases[] = {{"tgsegsm", meridlib::tgsegsm, 0}, {"tgsmgse", meridlib::tgsmgse, 0},
                        {"tgsegsq", meridlib::tgsegsq, 0}, {"tgsqgse", meridlib::tgsqgse, 0},
                        {"tgsmsma", meridlib::tgsmsma, 1}, {"tsmagsm", meridlib::tsmagsm, 1},
                        {"tgeigeo", meridlib::tgeigeo, 2}, {"tgeogei", meridlib::tgeogei, 2},
                        {"tmagsma", meridlib::tmagsma, 2}, {"tsmamag", meridlib::tsmamag, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(turned(c.t, v)[c.axis], v[c.axis]);
  }
}

// Holds both directions of every pair in inverse_pairs, 34 functions in all. A transform added to
// the library needs an entry in both tables to get the full set of checks.
const named all_transforms[] = {
    {"tgeigeo", meridlib::tgeigeo}, {"tgeigse", meridlib::tgeigse}, {"tgeigsm", meridlib::tgeigsm},
    {"tgeigsq", meridlib::tgeigsq}, {"tgeimag", meridlib::tgeimag}, {"tgeisma", meridlib::tgeisma},
    {"tgeogei", meridlib::tgeogei}, {"tgeogse", meridlib::tgeogse}, {"tgeogsm", meridlib::tgeogsm},
    {"tgeogsq", meridlib::tgeogsq}, {"tgeomag", meridlib::tgeomag}, {"tgeosma", meridlib::tgeosma},
    {"tgsegei", meridlib::tgsegei}, {"tgsegeo", meridlib::tgsegeo}, {"tgsegsm", meridlib::tgsegsm},
    {"tgsegsq", meridlib::tgsegsq}, {"tgsmgei", meridlib::tgsmgei}, {"tgsmgeo", meridlib::tgsmgeo},
    {"tgsmgse", meridlib::tgsmgse}, {"tgsmgsq", meridlib::tgsmgsq}, {"tgsmmag", meridlib::tgsmmag},
    {"tgsmsma", meridlib::tgsmsma}, {"tgsqgei", meridlib::tgsqgei}, {"tgsqgeo", meridlib::tgsqgeo},
    {"tgsqgse", meridlib::tgsqgse}, {"tgsqgsm", meridlib::tgsqgsm}, {"tmaggei", meridlib::tmaggei},
    {"tmaggeo", meridlib::tmaggeo}, {"tmaggsm", meridlib::tmaggsm}, {"tmagsma", meridlib::tmagsma},
    {"tsmagei", meridlib::tsmagei}, {"tsmageo", meridlib::tsmageo}, {"tsmagsm", meridlib::tsmagsm},
    {"tsmamag", meridlib::tsmamag},
};

// The frames built in the test, as the rows of their axes in GEI, from the
// classic sidereal-time polynomial, the Sun's low-precision ephemeris, the
// fixed pole of the Sun's rotation and the dipole axis in GEO (which the
// ephemeris tests check against the field coefficients).
using dvec = std::array<double, 3>;
using rows = std::array<dvec, 3>;
// Right-handed product: X cross Y gives Z. The order of the arguments in the frame construction
// below therefore decides the sign of each axis.
dvec dcross(const dvec& a, const dvec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Needs a nonzero vector, as the length is used as a divisor without a check.
dvec unit(const dvec& a) {
  const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  return {a[0] / n, a[1] / n, a[2] / n};
}

// Returns the axes of each frame as rows of GEI components, keyed by the three-letter code used in
// the transform names. Everything is computed in double from the epoch e, apart from the dipole
// axis, which comes from the library.
std::map<std::string, rows> frames_from_formulas(const int e[6]) {
  using namespace std::chrono;
  const sys_days day{year{e[0]} / e[1] / e[2]};
  // Day of the year counted from 1: for 29 February 1968 the difference is 59 days, which gives
  // 60.
  const int idoy = static_cast<int>((day - sys_days{year{e[0]} / January / 1}).count()) + 1;
  // Days from noon on 1 January 2000. The day difference starts at midnight, hence the -0.5; for
  // the epoch 2000-01-01 12:00 the sum is 0 - 0.5 + 0.5 = 0.
  const double du = static_cast<double>((day - sys_days{2000y / January / 1}).count()) - 0.5 +
                    (e[3] * 3600 + e[4] * 60 + e[5]) / 86400.0;
  const double rad = 3.14159265358979323846 / 180.0;
  const double t = du / 36525.0;
  // The angle is left at many full turns, which is harmless because only its sine and cosine are
  // taken, in double.
  const double gmst = (280.46061837 + 360.98564736629 * du + 0.000387933 * t * t) * rad;
  // Ecliptic longitude of the Sun: a mean longitude growing linearly with time plus two sine
  // corrections. At du = 0 the corrections are about -0.083 and -0.002 degrees, giving about
  // 280.376 degrees.
  const double lambda = (280.460 + 0.9856474 * du +
                         1.915 * std::sin((357.528 + 0.9856003 * du) * rad) +
                         0.020 * std::sin(2 * (357.528 + 0.9856003 * du) * rad)) *
                        rad;
  const double eps = (23.439 - 0.0000004 * du) * rad;
  // The Sun is placed in the ecliptic and then tilted about X by the obliquity eps. This vector is
  // exactly perpendicular to ecl below, so the GSE Y axis needs no normalising.
  const dvec s = {std::cos(lambda), std::cos(eps) * std::sin(lambda),
                  std::sin(eps) * std::sin(lambda)};
  const dvec ecl = {0.0, -std::sin(eps), std::cos(eps)};
  const dvec o = {std::cos(63.8 * rad) * std::cos(-74.0 * rad),
                  std::cos(63.8 * rad) * std::sin(-74.0 * rad), std::sin(63.8 * rad)};
  float d1 = 0, d2 = 0, d3 = 0;
  // The dipole is common to both sides of the comparison, so a change in the field coefficients
  // moves both alike and does not show in this test.
  meridlib::cdipdir(e[0], idoy, d1, d2, d3);
  const dvec dg = {d1, d2, d3};
  const double c = std::cos(gmst);
  const double sn = std::sin(gmst);
  // Turns the dipole from GEO to GEI by +gmst about Z, the opposite sense to the "geo" rows below.
  const dvec d = {dg[0] * c - dg[1] * sn, dg[0] * sn + dg[1] * c, dg[2]};
  // The dipole and the Sun are not perpendicular, so their product is shorter than 1 and has to be
  // normalised. The same holds for the two Y axes that follow.
  const dvec gsm_y = unit(dcross(d, s));
  const dvec gsq_y = unit(dcross(o, s));
  const dvec mag_y = unit(dcross({0, 0, 1}, d));
  // Two axes are fixed first and the third is their product, which keeps each set right-handed.
  // GSM and GSQ hold X on the Sun and derive Z; SM and MAG hold Z on the dipole and derive X.
  return {{"gei", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
          {"geo", {{{c, sn, 0}, {-sn, c, 0}, {0, 0, 1}}}},
          {"gse", {s, dcross(ecl, s), ecl}},
          {"gsm", {s, gsm_y, dcross(s, gsm_y)}},
          {"gsq", {s, gsq_y, dcross(s, gsq_y)}},
          {"sma", {dcross(gsm_y, d), gsm_y, d}},
          {"mag", {dcross(mag_y, d), mag_y, d}}};
}

// Each transform, by the frames named in its own name, against the matrix
// (target rows) times (source rows transposed) of the frames built above;
// the formulas differ from the library's ephemeris by up to about 1e-4
// radian (the Sun's low-precision ephemeris holds to 0.01 degree).
TEST_F(GlobalFramesTest, EveryTransformMatchesFramesBuiltFromIndependentFormulas) {
  // Starts from a cleared state so that the first epoch cannot lean on values left by an earlier
  // test.
  meridlib::reset_time_state();
  for (const auto& e : epochs) {
    meridlib::ctimpar(e[0], e[1], e[2], e[3], e[4], e[5]);
    const auto frames = frames_from_formulas(e);
    for (const auto& n : all_transforms) {
      const std::string name = n.name;
      // Characters 1 to 3 name the source and 4 to 6 the target: "tgeigsm" gives "gei" and "gsm".
      // A code absent from the map makes at() throw instead of comparing with a wrong frame.
      const rows& from = frames.at(name.substr(1, 3));
      const rows& to = frames.at(name.substr(4, 3));
      // Unit vector i picks out column i of the matrix, so the three inputs together check all
      // nine elements.
      for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << e[0] << '-' << e[1] << '-' << e[2] << ' ' << e[3]
                                        << "h " << name << " of unit vector " << i);
        vec unit_in{0, 0, 0};
        unit_in[i] = 1.0f;
        const vec got = turned(n.t, unit_in);
        for (int j = 0; j < 3; ++j) {
          // Component j of source axis i, in the target frame.
          const double want = to[j][0] * from[i][0] + to[j][1] * from[i][1] + to[j][2] * from[i][2];
          // Twice the expected difference between the two ephemerides, so this catches a wrong
          // axis or sign, while the finer accuracy is left to the tests above.
          EXPECT_NEAR(got[j], want, 2.0e-4) << "component " << j;
        }
      }
    }
  }
}

// The composite transforms may write over their input; the others take
// their inputs by value, so the same holds for every transform.
TEST_F(GlobalFramesTest, OutputsMayBeTheInputVariables) {
  // A real epoch is needed here: with a zero state many outputs would be 0 in both calls and the
  // comparison would say little.
  meridlib::ctimpar(1999, 8, 11, 11, 3, 0);
  for (const auto& n : all_transforms) {
    SCOPED_TRACE(n.name);
    const vec distinct = turned(n.t, {0.3f, -0.4f, 1.2f});
    float x = 0.3f;
    float y = -0.4f;
    float z = 1.2f;
    // The references for the outputs name the same variables as the inputs; the results must equal
    // the separate-output call exactly, not just closely.
    n.t(x, y, z, x, y, z);
    EXPECT_EQ(x, distinct[0]);
    EXPECT_EQ(y, distinct[1]);
    EXPECT_EQ(z, distinct[2]);
  }
}

// With every stored coefficient zero, a full matrix gives a zero vector, while a turn about one
// axis still passes the component along that axis.
TEST_F(GlobalFramesTest, BeforeAnySettingTheZeroStateGivesTheZeroRule) {
  meridlib::reset_time_state();
  const vec v = {1.5f, -2.5f, 3.5f};
  struct zero_case {
    const char* name;
    transform t;
    vec want;
  };
  // Chained turns keep only what survives every step: GSM to GSQ shares X throughout and keeps
  // 1.5, but a GSM to SM step keeps only Y and an SM to MAG step only Z, which leaves nothing for
  // tgsmmag.
  const zero_case cases[] = {
      {"tgeigeo", meridlib::tgeigeo, {0, 0, 3.5f}},  {"tgeogei", meridlib::tgeogei, {0, 0, 3.5f}},
      {"tgeigse", meridlib::tgeigse, {0, 0, 0}},     {"tgsmgeo", meridlib::tgsmgeo, {0, 0, 0}},
      {"tgsegsm", meridlib::tgsegsm, {1.5f, 0, 0}},  {"tgsqgse", meridlib::tgsqgse, {1.5f, 0, 0}},
      {"tgsmsma", meridlib::tgsmsma, {0, -2.5f, 0}}, {"tmagsma", meridlib::tmagsma, {0, 0, 3.5f}},
      {"tgsmgsq", meridlib::tgsmgsq, {1.5f, 0, 0}},  {"tgsmmag", meridlib::tgsmmag, {0, 0, 0}},
      {"tmaggsm", meridlib::tmaggsm, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vec got = turned(c.t, v);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], c.want[i]) << i;
  }
}

// Uses a GSE Y vector because its GSM Z component follows the roll angle about the Sun line, which
// changes with season and hour.
TEST_F(GlobalFramesTest, TransformsUseTheLastEpochSet) {
  const vec v = {0.0f, 1.0f, 0.0f};
  meridlib::ctimpar(2002, 2, 2, 2, 2, 2);
  const vec first = turned(meridlib::tgsegsm, v);
  meridlib::ctimpar(2002, 8, 2, 14, 2, 2);
  const vec later = turned(meridlib::tgsegsm, v);
  EXPECT_GT(std::fabs(first[2] - later[2]), 0.1f);
  meridlib::ctimpar(2002, 2, 2, 2, 2, 2);
  // Returning to the first epoch must reproduce the result exactly, so nothing of the August
  // setting may linger in the time state.
  EXPECT_EQ(turned(meridlib::tgsegsm, v), first);
}

}  // namespace

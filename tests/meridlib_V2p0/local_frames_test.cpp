/*
 * Checks the conversions that depend on a place, a spin axis or a field direction: spherical
 * coordinates, the VDH and DME frames at a point, and the SR2, SRe and MFA spacecraft frames. Most
 * of these take everything they need as arguments, but DME also reads the dipole from the shared
 * time state, so ctimpar or a direct write to that state has to come first. The tests combine
 * known axis directions, round trips and degenerate inputs in which an axis cannot be formed.
 * Those degenerate results differ between frames: DME and SR2 drop components, while MFA still
 * returns a vector of full length.
 */
#include "meridlib_V2p0/local_frames.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "support/console.hpp"
#include "meridlib_V2p0/time_state.hpp"
#include "vector_checks.hpp"

// One test below sets the dipole axis by hand, which no setting of an epoch
// gives exactly: it writes the time state's block itself.
#define MERIDLIB_TIME_STATE_BLOCKS
#include "meridlib_V2p0/time_state_internal.hpp"

namespace {


using LocalFramesTest = tervok_test::ConsoleTest;

using frame_checks::vec;

using frame_checks::expect_near;
using frame_checks::length;

// Directions very close to the Z axis are given exact angles of 0 or pi and a zero phi, and a tiny
// y beside a positive x gives a zero phi. A tolerance of 0 in the table demands that exact value.
TEST(Spherical, CartesianToSphericalAtAndNearTheZAxis) {
  struct sph_case {
    vec v;
    float r, tet, phi;
    double tol;  // on tet and phi
  };
  // The last row traced: r = sqrt(1 + 1 + 2) = 2, tet = acos(-1.41421356 / 2) = 135 degrees, and
  // phi = -135 degrees because x and y are both negative.
  const sph_case cases[] = {
      {{0, 0, 0}, 0.0f, 0.0f, 0.0f, 0.0},
      {{0, 0, -2}, 2.0f, 3.1415927f, 0.0f, 0.0},
      {{0, 0, 2}, 2.0f, 0.0f, 0.0f, 0.0},
      // (x^2 + y^2)/r of about 1e-6 is within the threshold.
      {{1e-3f, 0, 1}, 1.0000005f, 0.0f, 0.0f, 0.0},
      {{1e-2f, 0, 1}, 1.00005f, 0.01f, 0.0f, 2e-5},
      // The same direction as (1e-3, 0, 1), a hundred times longer, is off
      // the axis: the threshold is on the radius, not its square.
      {{0.1f, 0, 100}, 100.00005f, 1e-3f, 0.0f, 1e-4},
      {{1, 5e-5f, 0}, 1.0f, 1.5707964f, 0.0f, 0.0},
      {{1, 2e-4f, 0}, 1.0f, 1.5707964f, 2e-4f, 1e-9},
      {{-1, 0, 0}, 1.0f, 1.5707964f, 3.1415927f, 0.0},
      {{-1, -1, -1.41421356f}, 2.0f, 2.3561945f, -2.3561945f, 1e-6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '(' << c.v[0] << ", " << c.v[1] << ", " << c.v[2] << ')');
    // The preset -1 differs from every expected value by more than the tolerance, so an output
    // that was not written is noticed.
    float r = -1, tet = -1, phi = -1;
    meridlib::tcarsph(c.v[0], c.v[1], c.v[2], r, tet, phi);
    EXPECT_FLOAT_EQ(r, c.r);
    EXPECT_NEAR(tet, c.tet, c.tol);
    EXPECT_NEAR(phi, c.phi, c.tol);
  }
  float r = 0, tet = 0, phi = 0;
  meridlib::tcarsph(0.1f, 0, 100, r, tet, phi);
  EXPECT_GT(tet, 0.0f);
}

// The vectors all lie well off the Z axis and have a sizeable y; closer ones would have their
// angles set to exact values and could not come back unchanged.
TEST(Spherical, SphericalAndBackGiveTheVector) {
  const vec vectors[] = {{1, 2, 3}, {-4, 0.5f, -0.25f}, {0.3f, -0.3f, 10}, {-7, -8, 0.01f}};
  for (const auto& v : vectors) {
    SCOPED_TRACE(testing::Message() << v[0] << ' ' << v[1] << ' ' << v[2]);
    float r = 0, tet = 0, phi = 0;
    meridlib::tcarsph(v[0], v[1], v[2], r, tet, phi);
    vec back{};
    meridlib::tsphcar(r, tet, phi, back[0], back[1], back[2]);
    expect_near(back, v, 1e-6 * length(v));
  }
  vec v{};
  // Checks tsphcar by itself: radius 2 with both angles a quarter turn is the point 2 on the Y
  // axis, which also fixes the argument order as radius, angle from Z, angle from X.
  meridlib::tsphcar(2.0f, 1.5707964f, 1.5707964f, v[0], v[1], v[2]);
  expect_near(v, {0, 2, 0}, 1e-6);
}

TEST(Spherical, AngleAndRatio) {
  struct ang_case {
    vec u, v;
    float angle, ratio;
    double tol;
  };
  // The ratio is the length of u over that of v, so (1, 0, 0) against (0, 5, 0) gives 0.2. The
  // 4.47e-7 comes from the pulled cosine: acos(1 - 1e-13) is about sqrt(2e-13). Near pi the
  // tolerance is one float step, 2.4e-7.
  const ang_case cases[] = {
      // The cosine is pulled 1e-13 toward zero: equal vectors are 4.47e-7 apart.
      {{1, 2, 3}, {1, 2, 3}, 4.4721360e-7f, 1.0f, 1e-9},
      {{1, 2, 3}, {-1, -2, -3}, static_cast<float>(3.14159265358979 - 4.4721360e-7), 1.0f, 2.4e-7},
      {{1, 0, 0}, {0, 5, 0}, 1.5707964f, 0.2f, 0.0},
      {{2, 0, 0}, {1, 1, 0}, 0.78539819f, 1.4142135f, 1e-7},
      // A zero vector has a zero cosine; a zero v gives a ratio of 0.
      {{0, 0, 0}, {1, 1, 1}, 1.5707964f, 0.0f, 0.0},
      {{1, 1, 1}, {0, 0, 0}, 1.5707964f, 0.0f, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.u[0] << ' ' << c.u[1] << ' ' << c.u[2] << " / " << c.v[0]
                                    << ' ' << c.v[1] << ' ' << c.v[2]);
    float angle = -1, ratio = -1;
    meridlib::cangrat(c.u[0], c.u[1], c.u[2], c.v[0], c.v[1], c.v[2], angle, ratio);
    EXPECT_NEAR(angle, c.angle, c.tol);
    EXPECT_FLOAT_EQ(ratio, c.ratio);
  }
}

// Latitude and longitude in radians. At the first point the VDH axes coincide with the GEO axes;
// the last lies close to the pole, at about 86 degrees.
const float points[][2] = {{0.0f, 0.0f}, {0.7f, -2.1f}, {-1.2f, 3.0f}, {1.5f, 0.4f}};

// Builds up, east and north in double from the latitude and longitude. Each must map to its own
// unit vector, and each unit vector must map back, which fixes the order and sign of all three
// axes.
TEST(LocalFrames, VdhAxesPointUpEastAndNorth) {
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << "lat " << p[0] << " lon " << p[1]);
    const double lat = p[0], lon = p[1];
    const vec up = {static_cast<float>(std::cos(lat) * std::cos(lon)),
                    static_cast<float>(std::cos(lat) * std::sin(lon)),
                    static_cast<float>(std::sin(lat))};
    const vec east = {static_cast<float>(-std::sin(lon)), static_cast<float>(std::cos(lon)), 0.0f};
    const vec north = {static_cast<float>(-std::sin(lat) * std::cos(lon)),
                       static_cast<float>(-std::sin(lat) * std::sin(lon)),
                       static_cast<float>(std::cos(lat))};
    const vec want[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const vec* axes[] = {&up, &east, &north};
    for (int k = 0; k < 3; ++k) {
      vec got{};
      meridlib::tgeovdh((*axes[k])[0], (*axes[k])[1], (*axes[k])[2], p[0], p[1], got[0], got[1],
                        got[2]);
      expect_near(got, want[k], 3e-7);
      vec back{};
      meridlib::tvdhgeo(want[k][0], want[k][1], want[k][2], p[0], p[1], back[0], back[1], back[2]);
      expect_near(back, *axes[k], 3e-7);
    }
  }
}

// The dipole is read from the time state in its GEO components, since tgeodme takes GEO input; the
// GEI components in dx, dy and dz are not used.
TEST_F(LocalFramesTest, DmeHasZAlongTheDipoleAndTheRadialInItsXZPlane) {
  meridlib::ctimpar(2003, 10, 29, 6, 0, 0);
  float dx = 0, dy = 0, dz = 0, d[3] = {0, 0, 0};
  meridlib::gdipdir(dx, dy, dz, d[0], d[1], d[2]);
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << "lat " << p[0] << " lon " << p[1]);
    vec z{};
    meridlib::tgeodme(d[0], d[1], d[2], p[0], p[1], z[0], z[1], z[2]);
    expect_near(z, {0, 0, 1}, 3e-7);
    // Unit radial direction of the point, built from the same latitude and longitude that define
    // the frame.
    const vec r = {std::cos(p[1]) * std::cos(p[0]), std::sin(p[1]) * std::cos(p[0]), std::sin(p[0])};
    vec rd{};
    meridlib::tgeodme(r[0], r[1], r[2], p[0], p[1], rd[0], rd[1], rd[2]);
    EXPECT_NEAR(rd[1], 0.0, 3e-7);
    // X = Y x P leans toward the point: the radial has a positive X.
    EXPECT_GT(rd[0], 0.0f);
    const vec v = {3.0f, -1.0f, 0.5f};
    vec there{}, back{};
    meridlib::tgeodme(v[0], v[1], v[2], p[0], p[1], there[0], there[1], there[2]);
    meridlib::tdmegeo(there[0], there[1], there[2], p[0], p[1], back[0], back[1], back[2]);
    expect_near(back, v, 3e-6);
  }
}

// Every local pair there and back, at several epochs (for DME), points,
// spin axes and spin-frame times.
TEST_F(LocalFramesTest, EveryInversePairGivesTheVectorBack) {
  const vec vectors[] = {{3.0f, -1.0f, 0.5f}, {-20.0f, 7.5f, 40.0f}, {0.0f, 0.0f, -1.0f}};
  const int epochs[][6] = {{1966, 1, 1, 0, 0, 0}, {1995, 7, 4, 13, 0, 0}, {2010, 12, 31, 23, 0, 0}};
  // These axes are not unit vectors; the round trip also shows that their length does not scale
  // the result.
  const vec spins[] = {{0.1f, -0.2f, 0.97f}, {-0.3f, 0.9f, 0.3f}, {0.5f, 0.0f, -3.0f}};
  for (const auto& e : epochs) {
    meridlib::ctimpar(e[0], e[1], e[2], e[3], e[4], e[5]);
    for (const auto& p : points) {
      for (const auto& v : vectors) {
        SCOPED_TRACE(testing::Message() << e[0] << " lat " << p[0] << " lon " << p[1] << " ("
                                        << v[0] << ", " << v[1] << ", " << v[2] << ')');
        const double tol = 1.0e-6 * length(v);
        vec there{}, back{};
        meridlib::tgeovdh(v[0], v[1], v[2], p[0], p[1], there[0], there[1], there[2]);
        meridlib::tvdhgeo(there[0], there[1], there[2], p[0], p[1], back[0], back[1], back[2]);
        expect_near(back, v, tol);
        meridlib::tgeodme(v[0], v[1], v[2], p[0], p[1], there[0], there[1], there[2]);
        meridlib::tdmegeo(there[0], there[1], there[2], p[0], p[1], back[0], back[1], back[2]);
        expect_near(back, v, tol);
      }
    }
  }
  // The spin frames get their axis as arguments, so one pass outside the epoch loop is enough.
  for (const auto& a : spins) {
    for (const auto& v : vectors) {
      SCOPED_TRACE(testing::Message() << "spin " << a[0] << ' ' << a[1] << ' ' << a[2] << " ("
                                      << v[0] << ", " << v[1] << ", " << v[2] << ')');
      vec there{}, back{};
      meridlib::tsr2gse(v[0], v[1], v[2], a[0], a[1], a[2], there[0], there[1], there[2]);
      meridlib::tgsesr2(there[0], there[1], there[2], a[0], a[1], a[2], back[0], back[1], back[2]);
      expect_near(back, v, 1.0e-6 * length(v));
    }
  }
  const float times[][3] = {{0.25f, 0.5f, 4.0f}, {0.33f, -2.0f, 1234.5f}, {-0.2f, 1.0f, 7.7f}};
  for (const auto& t : times) {
    SCOPED_TRACE(testing::Message() << "f " << t[0] << " phase " << t[1] << " t " << t[2]);
    float x = 0, y = 0, bx = 0, by = 0;
    meridlib::tsr2sre(-20.0f, 7.5f, t[0], t[1], t[2], x, y);
    meridlib::tsresr2(x, y, t[0], t[1], t[2], bx, by);
    // The pair (-20, 7.5) has a length of about 21.4, so this is again about 1e-6 of the length.
    EXPECT_NEAR(bx, -20.0, 2.2e-5);
    EXPECT_NEAR(by, 7.5, 2.2e-5);
  }
}

// The inputs are read before any output is stored, so a call that writes
// over its own input gives the result of distinct variables.
TEST_F(LocalFramesTest, OutputsMayBeTheInputVariables) {
  meridlib::ctimpar(2004, 4, 4, 4, 0, 0);
  const vec v = {0.3f, -0.4f, 1.2f};
  using local = void (*)(vec&, vec&);
  // The lambdas capture nothing, so they convert to this plain function pointer, and each can be
  // called with two different vectors or with one vector for both roles.
  struct alias_case {
    const char* name;
    local call;
  };
  const alias_case cases[] = {
      {"tcarsph", [](vec& i, vec& o) { meridlib::tcarsph(i[0], i[1], i[2], o[0], o[1], o[2]); }},
      {"tsphcar", [](vec& i, vec& o) { meridlib::tsphcar(i[0], i[1], i[2], o[0], o[1], o[2]); }},
      {"tgeovdh",
       [](vec& i, vec& o) { meridlib::tgeovdh(i[0], i[1], i[2], 0.7f, -2.1f, o[0], o[1], o[2]); }},
      {"tdmegeo",
       [](vec& i, vec& o) { meridlib::tdmegeo(i[0], i[1], i[2], 0.7f, -2.1f, o[0], o[1], o[2]); }},
      {"tsr2gse",
       [](vec& i, vec& o) {
         meridlib::tsr2gse(i[0], i[1], i[2], 0.1f, -0.2f, 0.97f, o[0], o[1], o[2]);
       }},
      {"tsr2mfa",
       [](vec& i, vec& o) {
         meridlib::tsr2mfa(i[0], i[1], i[2], 3.0f, 4.0f, 12.0f, 0.1f, -0.2f, 0.97f, o[0], o[1],
                           o[2]);
       }},
      {"tsr2sre",
       [](vec& i, vec& o) {
         // tsr2sre has only x and y outputs. Without this copy the separate vector would keep z =
         // 0 while the shared one keeps 1.2, and the final comparison would fail.
         o[2] = i[2];
         meridlib::tsr2sre(i[0], i[1], 0.3f, 1.0f, 2.5f, o[0], o[1]);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vec in = v;
    vec distinct{};
    c.call(in, distinct);
    vec same = v;
    // Input and output are the same object here, and the result must match the separate call
    // exactly.
    c.call(same, same);
    EXPECT_EQ(same, distinct);
  }
}

// When the radial direction is parallel to the dipole, or the dipole is zero, their product
// vanishes, and the X and Y axes become zero vectors instead of being divided by a zero length.
TEST_F(LocalFramesTest, DmeWithoutAYAxisKeepsOnlyTheDipoleComponent) {
  meridlib::reset_time_state();
  // No time state: the dipole is zero.
  vec out{1, 1, 1};
  meridlib::tgeodme(1.0f, 2.0f, 3.0f, 0.3f, 0.3f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{0, 0, 0}));
  // A point whose radial direction is the dipole axis itself.
  meridlib::timp02[4 - 1] = 1.0f;
  // Only the dipole component survives: (1, 2, 3) has 1 along GEO X, which becomes DME Z. In the
  // reverse call below, the Z value 3 goes back to GEO X and the other two are lost.
  meridlib::tgeodme(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{0, 0, 1}));
  meridlib::tdmegeo(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{3, 0, 0}));
}

// A spin along +Z makes SR2 equal to GSE, whatever the length of the axis. Along -Z, Z is reversed
// and Y with it, while X stays toward the Sun, so (1, 2, 3) becomes (1, -2, -3).
TEST(SpinFrames, Sr2AlongTheGseZAxis) {
  vec out{};
  meridlib::tsr2gse(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 1.0f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{1, 2, 3}));
  meridlib::tsr2gse(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, -1.0f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{1, -2, -3}));
  meridlib::tsr2gse(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 7.5f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{1, 2, 3}));
}

TEST(SpinFrames, Sr2HasZAlongTheSpinAxisAndTheSunInItsXZPlane) {
  const vec spins[] = {{0.1f, -0.2f, 0.97f}, {-0.3f, 0.9f, 0.3f}, {0.0f, -0.05f, -2.0f}};
  for (const auto& a : spins) {
    SCOPED_TRACE(testing::Message() << a[0] << ' ' << a[1] << ' ' << a[2]);
    const double len = length(a);
    vec z{};
    // The spin axis is transformed by the frame it defines, so it must come out entirely on Z with
    // its length kept.
    meridlib::tgsesr2(a[0], a[1], a[2], a[0], a[1], a[2], z[0], z[1], z[2]);
    expect_near(z, {0, 0, static_cast<float>(len)}, 1e-6 * len);
    vec sun{};
    // The GSE X unit vector is the Sun direction; in SR2 it may have a Z part, but no Y, and its X
    // must be positive.
    meridlib::tgsesr2(1.0f, 0.0f, 0.0f, a[0], a[1], a[2], sun[0], sun[1], sun[2]);
    EXPECT_NEAR(sun[1], 0.0, 2e-7);
    EXPECT_GT(sun[0], 0.0f);
    const vec v = {-4.0f, 2.5f, 1.0f};
    vec there{}, back{};
    meridlib::tgsesr2(v[0], v[1], v[2], a[0], a[1], a[2], there[0], there[1], there[2]);
    meridlib::tsr2gse(there[0], there[1], there[2], a[0], a[1], a[2], back[0], back[1], back[2]);
    expect_near(back, v, 3e-6);
  }
}

// A spin along the Sun line, or a zero one, leaves no plane to define X and Y, and these axes
// become zero. With spin (2, 0, 0), only the 3 on SR2 Z reaches GSE X; with (-2, 0, 0), GSE X = 1
// lies against the spin and gives -1 on Z.
TEST(SpinFrames, Sr2WithoutASpinPlaneKeepsOnlyTheSpinComponent) {
  vec out{9, 9, 9};
  meridlib::tsr2gse(1.0f, 2.0f, 3.0f, 2.0f, 0.0f, 0.0f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{3, 0, 0}));
  meridlib::tgsesr2(1.0f, 2.0f, 3.0f, -2.0f, 0.0f, 0.0f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{0, 0, -1}));
  meridlib::tsr2gse(1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, out[0], out[1], out[2]);
  EXPECT_EQ(out, (vec{0, 0, 0}));
}

TEST(SpinFrames, MfaHasZAlongTheFieldAndTheSunInItsXZPlane) {
  const vec spin = {0.2f, -0.1f, 0.97f};
  const vec fields[] = {{3.0f, 4.0f, 12.0f}, {-20.0f, 5.0f, -1.0f}, {0.0f, 0.0f, -8.0f},
                        {1e-3f, -2.0f, 0.0f}};
  vec sun{};
  // tsr2mfa takes both the vector and the field in SR2 components, so the Sun direction has to be
  // brought into SR2 first, with the same spin axis.
  meridlib::tgsesr2(1.0f, 0.0f, 0.0f, spin[0], spin[1], spin[2], sun[0], sun[1], sun[2]);
  for (const auto& b : fields) {
    SCOPED_TRACE(testing::Message() << b[0] << ' ' << b[1] << ' ' << b[2]);
    const double blen = length(b);
    vec out{};
    meridlib::tsr2mfa(b[0], b[1], b[2], b[0], b[1], b[2], spin[0], spin[1], spin[2], out[0], out[1],
                      out[2]);
    expect_near(out, {0, 0, static_cast<float>(blen)}, 2e-6 * blen);
    meridlib::tsr2mfa(sun[0], sun[1], sun[2], b[0], b[1], b[2], spin[0], spin[1], spin[2], out[0],
                      out[1], out[2]);
    EXPECT_NEAR(out[1], 0.0, 3e-7);
    // Zero is allowed because a Sun direction along the field would have no component across it.
    EXPECT_GE(out[0], 0.0f);
    // A rotation keeps lengths.
    const vec v = {1.0f, -2.0f, 2.0f};
    meridlib::tsr2mfa(v[0], v[1], v[2], b[0], b[1], b[2], spin[0], spin[1], spin[2], out[0], out[1],
                      out[2]);
    EXPECT_NEAR(length(out), 3.0, 2e-6);
  }
  // A zero field, or one along the Sun direction, still gives a rotated vector.
  for (const vec& b : {vec{0, 0, 0}, sun}) {
    vec out{};
    meridlib::tsr2mfa(0.0f, 3.0f, 4.0f, b[0], b[1], b[2], spin[0], spin[1], spin[2], out[0], out[1],
                      out[2]);
    EXPECT_NEAR(length(out), 5.0, 2e-6);
  }
}

// The turn is the phase minus 2 pi times the fractional part of f times t, so f counts turns per
// unit of time. For f = 0.2 and t = 12.5 the product is 2.5 turns; the two whole turns drop out
// and the turn is -1 - pi.
TEST(SpinFrames, SpinningFrameTurnsByThePhaseLessTheSpinAngle) {
  struct sre_case {
    float f, phase, t;
    double phicr;  // expected turn
  };
  const sre_case cases[] = {
      // A whole number of turns leaves the phase alone.
      {0.25f, 0.5f, 4.0f, 0.5},
      {0.25f, 0.5f, 1.0f, 0.5 - 0.25 * 2 * 3.14159265358979},
      // A negative product keeps its sign in the remainder.
      {-0.25f, 0.5f, 1.5f, 0.5 + 0.375 * 2 * 3.14159265358979},
      {0.2f, -1.0f, 12.5f, -1.0 - 0.5 * 2 * 3.14159265358979},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f << ' ' << c.phase << ' ' << c.t);
    float x = 0, y = 0;
    // The input (1, 0) comes out as the cosine and sine of the turn, so both its size and its
    // sense are checked.
    meridlib::tsr2sre(1.0f, 0.0f, c.f, c.phase, c.t, x, y);
    EXPECT_NEAR(x, std::cos(c.phicr), 4e-6);
    EXPECT_NEAR(y, std::sin(c.phicr), 4e-6);
    float bx = 0, by = 0;
    meridlib::tsresr2(x, y, c.f, c.phase, c.t, bx, by);
    EXPECT_NEAR(bx, 1.0, 3e-7);
    EXPECT_NEAR(by, 0.0, 3e-7);
  }
}

}  // namespace

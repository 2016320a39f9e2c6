#include "deconvolib/spin_tone.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>

#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/int_conversion.hpp"
#include "utilitylib/numeric.hpp"
#include "utilitylib/slots.hpp"

namespace deconvolib {

using utilitylib::write_free;

namespace {

// Single-precision pi of the fit and the rotations, and the value one step
// below it that the removal of the tone has always used.
constexpr float pi = 3.1415927f;
constexpr float pi_desinus = 3.1415926f;

// A count beyond the caller's arrays is cut to their size, so that no sample
// outside them is touched.
std::int32_t within(std::int32_t n, std::initializer_list<std::size_t> sizes) {
  const std::size_t size = std::min(sizes);
  if (n > 0 && static_cast<std::size_t>(n) > size) return static_cast<std::int32_t>(size);
  return n;
}

// True when no trend array shares any of its first n values with another
// trend or with a waveform: copying and smoothing the three axes side by side
// then reads and writes the same values as doing them one axis after the
// other.
bool trends_apart(const std::span<float> (&waves)[3], const std::span<float> (&trends)[3],
                  std::int32_t n) {
  const auto shared = [n](std::span<const float> a, std::span<const float> b) {
    const std::less<const float*> before;
    const float* a_end = a.data() + within(n, {a.size()});
    const float* b_end = b.data() + within(n, {b.size()});
    return before(a.data(), b_end) && before(b.data(), a_end);
  };
  for (int t = 0; t < 3; ++t) {
    for (int a = 0; a < 3; ++a) {
      if (shared(trends[t], waves[a]) || (a != t && shared(trends[t], trends[a]))) return false;
    }
  }
  return true;
}

// The sine and cosine of the angle step per sample, the whole spin periods
// of the window and the samples they cover; rates that are zero, infinite or
// not numbers give counts the callers refuse.
void spin_step(std::int32_t n, float fe, float fs, float pival, float& s1, float& c1,
               std::int32_t& nbsp, std::int32_t& nbi) {
  const float theta = 2.0f * pival * fs / fe;
  s1 = std::sin(theta);
  c1 = std::cos(theta);
  nbsp = utilitylib::trunc_int(static_cast<float>(n) * fs / fe);
  nbi = utilitylib::trunc_int(static_cast<float>(nbsp) * fe / fs + 0.5f);
}

// Projections of samples 1 to nbi on the sine and the cosine of k theta, the
// pair turned by one step per sample.
void project(std::span<const float> x, std::int32_t nbi, float s1, float c1, float& xs,
             float& xc) {
  float s = 0.0f;
  float c = 1.0f;
  xs = 0.0f;
  xc = 0.0f;
  for (std::int32_t k = 1; k <= nbi; ++k) {
    const float sn = s * c1 + c * s1;
    c = c * c1 - s * s1;
    s = sn;
    const float v = x[utilitylib::slot_of(k)];
    xs = xs + v * s;
    xc = xc + v * c;
  }
}

float amplitude(float xs, float xc, std::int32_t nbi) {
  return 2.0f * std::sqrt(xs * xs + xc * xc) / static_cast<float>(nbi);
}

// Phase of Y against X folded into -180 to 180.
float depha(float phy, float phx) {
  float d = phy - phx;
  if (d > 180.0f) d = d - 360.0f;
  if (d < -180.0f) d = d + 360.0f;
  return d;
}

// Turns a pair by the angle whose sine and cosine are given.
void turn(float& x, float& y, float s, float c) {
  const float xn = x * c + y * s;
  y = y * c - x * s;
  x = xn;
}

// Residue over removed amplitude; nothing removed gives 0 rather than 0/0.
float reduction(float residue, float removed) { return removed == 0.0f ? 0.0f : residue / removed; }

// Amplitude in volts over the gain in V/nT; a gain of 0 gives 0 rather than
// an infinite field.
float field(float volts, float gain) { return gain == 0.0f ? 0.0f : volts / gain; }

}  // namespace

void centrar(std::span<float> xio, std::int32_t n, float& mean) {
  mean = 0.0f;
  n = within(n, {xio.size()});
  if (n < 1) return;
  const auto series = xio.first(static_cast<std::size_t>(n));
  float sum = 0.0f;
  for (const float v : series) sum += v;
  mean = sum / static_cast<float>(n);
  for (float& v : series) v -= mean;
}

void casinus(std::span<const float> sig, std::int32_t n, float fe, float fs, float& amp,
             float& phase, std::string_view label) {
  n = within(n, {sig.size()});
  float s1 = 0.0f;
  float c1 = 0.0f;
  std::int32_t nbsp = 0;
  std::int32_t nbi = 0;
  spin_step(n, fe, fs, pi, s1, c1, nbsp, nbi);
  // Rates that are zero or not finite leave no sample to fit: the same refusal.
  if (nbsp < 1 || nbi < 1 || nbi > n) {
    utilitylib::write_formatted(6, "(1x,a)", "casinus: number of spin period LT 1");
    utilitylib::write_formatted(6, "(1x,a)", "computation of spin signal impossible");
    amp = 0.0f;
    phase = 0.0f;
    return;
  }
  float xs = 0.0f;
  float xc = 0.0f;
  project(sig, nbi, s1, c1, xs, xc);
  amp = amplitude(xs, xc, nbi);
  phase = std::atan2(xc, xs) * 180.0f / pi;
  utilitylib::write_formatted(6, "(1x,a,'  amplitude=',f10.6,'   phase=',f9.3,' deg.')", label,
                              amp, phase);
}

void desinus(std::span<float> xio, std::int32_t n, float fe, float fs, float& amp, float& phase) {
  n = within(n, {xio.size()});
  float s1 = 0.0f;
  float c1 = 0.0f;
  std::int32_t nbsp = 0;
  std::int32_t nbi = 0;
  spin_step(n, fe, fs, pi_desinus, s1, c1, nbsp, nbi);
  if (nbsp == 0 || nbi < 1 || nbi > n) {
    amp = 0.0f;
    phase = 0.0f;
    utilitylib::write_formatted(6,
                                "(' ***desinus: despinage des formes d''onde impossible...'/"
                                "10x,'fs, fe=     ',2f10.3/10x,'n, nbsp,nbi=',3(i6,4x))",
                                fs, fe, n, nbsp, nbi);
    return;
  }
  float xs = 0.0f;
  float xc = 0.0f;
  project(xio, nbi, s1, c1, xs, xc);
  amp = amplitude(xs, xc, nbi);
  const float phi = std::atan2(xc, xs);
  // The tone is removed from every sample, including those after the whole periods.
  float s = std::sin(phi);
  float c = std::cos(phi);
  for (float& v : xio.first(static_cast<std::size_t>(n))) {
    const float sn = c1 * s + s1 * c;
    c = c1 * c - s * s1;
    s = sn;
    v = v - amp * s;
  }
  phase = phi * 180.0f / pi_desinus;
}

void despin_classic(std::span<float> xfo, std::span<float> yfo, std::span<float> zfo,
                    std::int32_t n, float fe, float fs, float& ax, float& ay, float& az,
                    float& phx, float& phy, float& phz) {
  write_free(6);
  write_free(6, "Despin classic :");
  write_free(6, "Substraction of the spin component in Volt:");
  desinus(xfo, n, fe, fs, ax, phx);
  desinus(yfo, n, fe, fs, ay, phy);
  desinus(zfo, n, fe, fs, az, phz);
  write_free(6, "ax,ay,az (volts) =", ax, ay, az, " (removed)");
  write_free(6, "Diff phase Y - X =", depha(phy, phx));
  write_free(6);
  write_free(6, "residue at spin frequency after substraction :");
  float axres = 0.0f;
  float ayres = 0.0f;
  float azres = 0.0f;
  float phres = 0.0f;
  casinus(xfo, n, fe, fs, axres, phres, "spin of X-sin V.");
  casinus(yfo, n, fe, fs, ayres, phres, "spin of Y-sin V.");
  casinus(zfo, n, fe, fs, azres, phres, "spin of Z-sin V.");
  write_free(6, "Spin sine reduction factor on xyz =", reduction(axres, ax), reduction(ayres, ay),
             reduction(azres, az));
}

void cal_depoint(std::span<const float> xfo, std::span<const float> yfo,
                 std::span<const float> zfo, std::int32_t n, float fe, float fs, float gx,
                 float gy, float gz, float& phx, float& phy, float& phz, float& bx, float& by,
                 float& bz) {
  write_free(6);
  write_free(6, "Computation of spin sine, in Volts :");
  float axvo = 0.0f;
  float ayvo = 0.0f;
  float azvo = 0.0f;
  casinus(xfo, n, fe, fs, axvo, phx, "spin of X cen V.");
  casinus(yfo, n, fe, fs, ayvo, phy, "spin of Y cen V.");
  casinus(zfo, n, fe, fs, azvo, phz, "spin of Z cen V.");
  write_free(6, "Diff phase Y - X =", depha(phy, phx));
  write_free(6);
  write_free(6, "Computation of spin sine in nT :");
  bx = field(axvo, gx);
  by = field(ayvo, gy);
  bz = field(azvo, gz);

  const float deno = std::sqrt(bz * bz + (bx * bx + by * by));
  float depoin = 0.0f;
  if (deno > 1e-10f) {
    const float sd = bz * 1.4142135f / deno;
    depoin = std::fabs(sd) <= 1.0f ? std::asin(sd) * 180.0f / pi : 999.0f;
  }
  write_free(6, "B perp. estimated by Bx (nT):", bx);
  write_free(6, "B perp. estimated by By (nT):", by);
  write_free(6, "B perp. on Bz           (nT):", bz);
  write_free(6, "Misalignment of Z axis  (d.):", depoin);
}

void detrend(std::span<float> xfo, std::span<float> yfo, std::span<float> zfo, std::int32_t n,
             float fe, float ftrend, std::span<float> xtr, std::span<float> ytr,
             std::span<float> ztr, std::int32_t& nlis) {
  nlis = 0;
  write_free(6);
  write_free(6, "Despin by detrend method :");
  write_free(6, "    Smoothing of the waveform for trend computation ");
  if (ftrend < 1e-10f) {
    write_free(6, "*** Frequency trend too small,", " detrend impossible");
    return;
  }
  // A tiny frequency can make the length overflow 32 bits: it saturates, and
  // the length above n refuses the detrend as too small.
  nlis = utilitylib::trunc_int(fe / ftrend + 0.5f);
  write_free(6, "    Sample rate, ftrend=", fe, ftrend);
  write_free(6, "    Number of points for smoothing : ", nlis);
  if (n < nlis) {
    write_free(6, "*** Frequency trend too small,", " detrend impossible");
    return;
  }
  if (nlis <= 1) {
    write_free(6, "*** Frequency trend too high,", " detrend impossible");
    return;
  }
  // The three trends are smoothed before any is subtracted, side by side
  // when no trend shares elements with another array (each axis keeps its
  // own additions); otherwise each axis is copied and smoothed in turn.
  const std::span<float> waves[] = {xfo, yfo, zfo};
  const std::span<float> trends[] = {xtr, ytr, ztr};
  std::int32_t ierr[3] = {0, 0, 0};
  if (trends_apart(waves, trends, n)) {
    for (int a = 0; a < 3; ++a) utilitylib::arrlin(waves[a], n, 1.0f, 0.0f, trends[a]);
    utilitylib::lissage_xyz(xtr, ytr, ztr, n, nlis, ierr[0], ierr[1], ierr[2]);
    for (int a = 0; a < 3; ++a) {
      if (ierr[a] != 0) utilitylib::arrset(trends[a], n, 0.0f);
    }
  } else {
    for (int a = 0; a < 3; ++a) {
      utilitylib::arrlin(waves[a], n, 1.0f, 0.0f, trends[a]);
      utilitylib::lissage(trends[a], n, nlis, ierr[a]);
      if (ierr[a] != 0) utilitylib::arrset(trends[a], n, 0.0f);
    }
  }
  write_free(6, "    Subtraction of the moving average");
  for (int a = 0; a < 3; ++a) utilitylib::arrdif(waves[a], trends[a], n, waves[a]);
}

void rotapla(float& x, float& y, float angle) {
  const float rad = angle * pi / 180.0f;
  turn(x, y, std::sin(rad), std::cos(rad));
}

void trotfix(std::span<float> xio, std::span<float> yio, std::int32_t n, float fe, float fs,
             float phi0) {
  n = within(n, {xio.size(), yio.size()});
  const float rotrad = phi0 * pi / 180.0f;
  const float two_pi = pi + pi;
  for (std::int32_t i = 1; i <= n; ++i) {
    const float t = static_cast<float>(i - 1) / fe;
    const float phicr = fs * two_pi * t;
    const float depift = phicr - std::trunc(phicr / two_pi) * two_pi;
    const float phi = rotrad - depift;
    turn(xio[utilitylib::slot_of(i)], yio[utilitylib::slot_of(i)],
         std::sin(phi), std::cos(phi));
  }
}

}  // namespace deconvolib

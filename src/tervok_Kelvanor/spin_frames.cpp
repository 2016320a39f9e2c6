/*
 * Carries a window's samples in place from the sensor frame to the spinning spacecraft frame, then
 * to the despun frame, and conditions the spin phases for that second turn. The window loop
 * repairs the phases first, so the later continuity check and the despin read the repaired values.
 * The functions keep no state between calls: the caller's arrays hold everything.
 */
#include "tervok_Kelvanor/spin_frames.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "tervok_Kelvanor/console_lines.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/slots.hpp"

namespace tervok {
namespace {

using utilitylib::slot_of;
using utilitylib::stdout_channel;
using utilitylib::write_formatted;
using utilitylib::write_free;

// Rows of the sensor-to-SSL matrix: one SSL component from sensor X, Y, Z.
constexpr float m11 = -0.537691f, m12 = 0.843131f, m13 = 0.004316f;
constexpr float m21 = -0.843039f, m22 = -0.537696f, m23 = 0.012899f;
constexpr float m31 = 0.013196f, m32 = 0.003295f, m33 = 0.999913f;

// Applied to the sum of both moduli, this tolerates a relative change of about 1e-4: moduli near
// 10 allow 20 / 20000 = 0.001.
constexpr float modulus_divisor = 20000.0f;

// Fifteen significant digits, as the despin has always used.
constexpr double despin_pi = 3.14159265358979;

}  // namespace

void qvt_sensor_to_ssl(std::span<float> x, std::span<float> y, std::span<float> z,
                       std::int32_t n) {
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge unsigned
  // bound.
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(n, 0)); ++i) {
    const float xi = x[i], yi = y[i], zi = z[i];
    const float r2 = xi * xi + yi * yi + zi * zi;
    const float xs = m11 * xi + m12 * yi + m13 * zi;
    const float ys = m21 * xi + m22 * yi + m23 * zi;
    const float zs = m31 * xi + m32 * yi + m33 * zi;
    const float p2 = xs * xs + ys * ys + zs * zs;
    const float diff = std::sqrt(p2) - std::sqrt(r2);
    const float epsi = (std::sqrt(p2) + std::sqrt(r2)) / modulus_divisor;
    // The strict test keeps an all-zero sample silent, since both sides are then 0.
    if (std::fabs(diff) > epsi) {
      write_free(stdout_channel, "*** sensor to SSL : module has changed, diff=", diff);
    }
    x[i] = xs;
    y[i] = ys;
    z[i] = zs;
  }
}

void rot_to_fix(std::span<float> x, std::span<float> y, std::span<const double> sph,
                std::int32_t n) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(n, 0)); ++i) {
    const double phi = sph[i] * despin_pi / 180.0;
    const double s = std::sin(phi);
    const double c = std::cos(phi);
    const double xi = static_cast<double>(x[i]);
    const double yi = static_cast<double>(y[i]);
    // Positive rotation about Z: at 90 degrees, (1, 0) becomes (0, 1).
    const double xo = xi * c - yi * s;
    const double yo = xi * s + yi * c;
    x[i] = static_cast<float>(xo);
    y[i] = static_cast<float>(yo);
  }
}

double modulo_360(double phase) { return std::fmod(phase, 360.0); }

std::int32_t repair_spin_phases(std::span<double> sph, std::int32_t nbp, float fs, float fe) {
  std::int32_t icor = 0;
  const float turn_step = fs * 360.0f / fe;
  // Ascending order matters: each rebuilt phase serves as the base for the next, so a run of
  // abnormal samples is repaired in one pass.
  for (std::int32_t j = 2; j <= nbp; ++j) {
    double& phase = sph[slot_of(j)];
    if (!(phase > 361.0)) continue;
    ++icor;
    if (icor == 1) {
      write_free(stdout_channel, dashes);
      write_formatted(stdout_channel, report_format, "spin phase at 1st pnt=", sph[0]);
      sph[0] = modulo_360(sph[0]);
      write_formatted(stdout_channel, report_format, "Modulo 2 pi, so be it =", sph[0]);
      const auto dbid = static_cast<double>(static_cast<float>(nbp) * fs / fe);
      write_formatted(stdout_channel, report_format, "nb of turns in a sequence=", dbid);
      write_free(stdout_channel);
    }
    // Copied because phase refers to the slot overwritten next, and the report needs the former
    // value.
    const double old = phase;
    // With fs 0.25 and fe 25 the step is 3.6 degrees, so 358 is followed by 1.6.
    phase = modulo_360(sph[slot_of(j - 1)] + static_cast<double>(turn_step));
    write_formatted(stdout_channel, report_format, "spin phase abnormal=", old, " a n=", j,
                    " corrected at :", phase);
  }
  return icor;
}

float spin_phase_error(std::span<const double> sph, std::int32_t nbp, float fs, float fe) {
  // Protects both the read of sample 1 and the final division.
  if (nbp < 1) return 0.0f;
  float errsom = 0.0f;
  for (std::int32_t i = 1; i <= nbp; ++i) {
    const float turned = static_cast<float>(i - 1) * fs / fe * 360.0f;
    const double uniform = modulo_360(sph[0] + static_cast<double>(turned));
    errsom += static_cast<float>(std::fabs(sph[slot_of(i)] - uniform));
  }
  return errsom / static_cast<float>(nbp);
}

}  // namespace tervok

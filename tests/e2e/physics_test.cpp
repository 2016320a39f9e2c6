// The example's known magnetic waves come back from the whole program in
// nanotesla, in the sensor frame (level 3), the despun frame DSL (level 5),
// GSE (level 7) and GSM (level 8). The expected field is computed here from
// the generator's signal, with the frames built in the test itself.
//
// The runs are the whole-program cases window_level_3, window_level_5,
// window_level_7 and window_level_8_no_detrend (no detrend, calibration
// cut-off 0.4 Hz, two windows of 256 points at 16 Hz); the tests read their
// tervok.resu and the records of the example's level-1 file for the spin
// phase of each sample.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "low_precision_frames.hpp"

namespace {

using lowprec::vec;

// Start of the example's signal, 2000-09-24T15:10:50, in seconds of day;
// 2000-09-24 is day 268 of the year.
constexpr double signal_start = 15 * 3600 + 10 * 60 + 50;
constexpr int day_of_year = 268;
constexpr double rate = 16.0;

// The field of the example in DSL without its steady part: a circular 1 Hz
// wave of 1.5 nT in the spin plane and a 0.6 Hz wave of 0.8 nT along the
// spin axis, t in seconds from the signal start.
vec dsl_waves(double t) {
  const double w = 2.0 * M_PI * t;
  return {1.5 * std::cos(w), 1.5 * std::sin(w), 0.8 * std::cos(0.6 * w + M_PI / 6.0)};
}

// Sensor to SSL, one SSL component a row.
constexpr std::array<vec, 3> sensor_to_ssl = {{{-0.537691, 0.843131, 0.004316},
                                               {-0.843039, -0.537696, 0.012899},
                                               {0.013196, 0.003295, 0.999913}}};

// The SSL vector back in the sensor frame: the matrix solved by Cramer's rule.
vec ssl_to_sensor(const vec& v) {
  const auto& m = sensor_to_ssl;
  const vec c0 = {m[0][0], m[1][0], m[2][0]}, c1 = {m[0][1], m[1][1], m[2][1]},
            c2 = {m[0][2], m[1][2], m[2][2]};
  const double det = lowprec::dot(c0, lowprec::cross(c1, c2));
  return {lowprec::dot(v, lowprec::cross(c1, c2)) / det,
          lowprec::dot(c0, lowprec::cross(v, c2)) / det,
          lowprec::dot(c0, lowprec::cross(c1, v)) / det};
}

// DSL to SSL by the spin phase phi (degrees).
vec dsl_to_ssl(const vec& b, double phi) {
  const double c = std::cos(phi * lowprec::deg), s = std::sin(phi * lowprec::deg);
  return {b[0] * c + b[1] * s, -b[0] * s + b[1] * c, b[2]};
}

// The spin axis of the example, right ascension 270.5 and declination
// -64.25 degrees in GEI.
vec spin_axis_gei() {
  const double a = 270.5 * lowprec::deg, d = -64.25 * lowprec::deg;
  return {std::cos(d) * std::cos(a), std::cos(d) * std::sin(a), std::sin(d)};
}

// DSL to GSE: Z along the spin axis, X along the part of the Sun direction
// perpendicular to it, Y = Z x X; frames of the window's start second.
vec dsl_to_gse(const vec& b, double n) {
  const vec r = lowprec::gse(n).from_gei(spin_axis_gei());
  const double rx = r[0];
  const vec x = lowprec::unit({1.0 - rx * r[0], -rx * r[1], -rx * r[2]});
  const vec y = lowprec::cross(r, x);
  return {b[0] * x[0] + b[1] * y[0] + b[2] * r[0], b[0] * x[1] + b[1] * y[1] + b[2] * r[1],
          b[0] * x[2] + b[1] * y[2] + b[2] * r[2]};
}

vec gse_to_gsm(const vec& b, double n) {
  const double year = 2000.0 + (n + 0.5) / 366.0;
  return lowprec::gsm(n, year).from_gei(lowprec::gse(n).to_gei(b));
}

struct window {
  double start = 0.0;  // seconds of day of the first sample
  std::vector<vec> samples;
};

double seconds_of_day(const std::string& iso) {
  return std::stoi(iso.substr(11, 2)) * 3600.0 + std::stoi(iso.substr(14, 2)) * 60.0 +
         std::stod(iso.substr(17, 9));
}

// The windows of a result file with one three-curve panel each.
std::vector<window> read_result(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::vector<window> windows;
  std::string line;
  std::size_t points = 0;
  while (std::getline(in, line)) {
    if (line == "Starting time (ih, im, is, ims, imicro):") {
      std::getline(in, line);
      windows.push_back({seconds_of_day(line.substr(line.find("2000-"))), {}});
    } else if (line == "Number of points per curves:") {
      std::getline(in, line);
      points = std::stoul(line);
    } else if (line == "Curves data:") {
      for (std::size_t i = 0; i < points && std::getline(in, line); ++i) {
        std::istringstream values(line);
        vec v{};
        values >> v[0] >> v[1] >> v[2];
        windows.back().samples.push_back(v);
      }
    }
  }
  return windows;
}

// The spin phase of each record of the example, by its seconds of day.
std::map<long, double> record_phases() {
  std::ifstream in(EXAMPLE_KFF);
  EXPECT_TRUE(in) << EXAMPLE_KFF;
  std::map<long, double> phases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("2000-09-24T", 0) != 0) continue;
    phases[std::lround(seconds_of_day(line) * rate)] = std::stod(line.substr(37, 9));
  }
  return phases;
}

enum class frame { sensor, dsl, gse, gsm };

vec expected_field(frame f, double t, double phi, double n) {
  const vec dsl = dsl_waves(t);
  switch (f) {
    case frame::sensor: return ssl_to_sensor(dsl_to_ssl(dsl, phi));
    case frame::dsl: return dsl;
    case frame::gse: return dsl_to_gse(dsl, n);
    case frame::gsm: return gse_to_gsm(dsl_to_gse(dsl, n), n);
  }
  return {};
}

// Compares the middle half of every window, where the deconvolution's taper
// leaves the waveform whole, and returns the largest error, nT.
double largest_error(const std::string& run, frame f) {
  const std::vector<window> windows = read_result(std::string(RUNS_DIR) + "/" + run + "/tervok.resu");
  const std::map<long, double> phases = record_phases();
  EXPECT_EQ(windows.size(), 2u);
  double worst = 0.0;
  for (const window& w : windows) {
    EXPECT_EQ(w.samples.size(), 256u);
    // The frames of the window are those of its start in whole seconds.
    const double n = lowprec::days_from_j2000(day_of_year, std::floor(w.start));
    for (std::size_t i = w.samples.size() / 4; i < 3 * w.samples.size() / 4; ++i) {
      const double sec = w.start + static_cast<double>(i) / rate;
      const double phi = phases.at(std::lround(sec * rate));
      const vec want = expected_field(f, sec - signal_start, phi, n);
      for (int k = 0; k < 3; ++k) {
        worst = std::max(worst, std::fabs(w.samples[i][k] - want[k]));
      }
    }
  }
  return worst;
}

// Tolerance, nT, on waves of 1.5 and 0.8 nT; the runs measure up to about
// 0.08. What separates the program from the pure signal is the method
// itself: the deconvolution tapers the first and last sixteenth of each
// window and does not undo it, and it and the band filter zero whole
// frequency bins of a 16 s window, below the calibration cut-off (0.4 Hz in
// these runs) and outside the filter band, which takes from the middle of
// the window the low-frequency part of the tapered ends and of the 0.6 Hz
// wave, which is not a whole number of cycles in a window. Five significant
// digits in the result file and the low-precision frames of the test (about
// 0.01 degree, 3e-4 nT here) add little. A gain off by 7 % on one axis, a
// sample of time shift (0.6 nT) or a wrong sense of turn (3 nT) all exceed it.
constexpr double tolerance = 0.1;

TEST(ExampleField, SensorFrameAtLevelThree) {
  EXPECT_LT(largest_error("window_level_3", frame::sensor), tolerance);
}

TEST(ExampleField, DespunFrameAtLevelFive) {
  EXPECT_LT(largest_error("window_level_5", frame::dsl), tolerance);
}

TEST(ExampleField, GseAtLevelSeven) {
  EXPECT_LT(largest_error("window_level_7", frame::gse), tolerance);
}

TEST(ExampleField, GsmAtLevelEight) {
  EXPECT_LT(largest_error("window_level_8_no_detrend", frame::gsm), tolerance);
}

// The same check fails on a wrong frame: the DSL field read as GSE, and GSE
// read as GSM, differ by several times the tolerance.
TEST(ExampleField, FramesAreTellingApart) {
  EXPECT_GT(largest_error("window_level_7", frame::dsl), 5 * tolerance);
  EXPECT_GT(largest_error("window_level_8_no_detrend", frame::gse), 5 * tolerance);
}

}  // namespace

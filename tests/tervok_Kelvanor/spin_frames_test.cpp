/*
 * Checks the path of samples from sensor axes to a despun frame: the fixed matrix, the rotation by
 * the spin phase, and the repair and error measure of the phases. The rotations and the repair
 * overwrite the vectors passed in, so results are read from the inputs. Phases are in degrees and
 * advance by fs * 360 / fe per sample.
 */
#include "tervok_Kelvanor/spin_frames.hpp"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "support/console.hpp"

namespace {

using SpinFrames = tervok_test::ConsoleTest;

TEST_F(SpinFrames, SensorToSslAppliesTheMatrixRowByRow) {
  struct Case {
    std::array<float, 3> in;
    std::array<float, 3> out;
  };
  // Each unit vector picks a column of the matrix; a sum picks a row's sum.
  const Case cases[] = {
      {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
      {{1.0f, 0.0f, 0.0f}, {-0.537691f, -0.843039f, 0.013196f}},
      {{0.0f, 1.0f, 0.0f}, {0.843131f, -0.537696f, 0.003295f}},
      {{0.0f, 0.0f, 1.0f}, {0.004316f, 0.012899f, 0.999913f}},
      {{0.0f, 0.0f, -2.0f}, {-0.008632f, -0.025798f, -1.999826f}},
  };
  std::vector<float> x, y, z;
  for (const Case& c : cases) {
    x.push_back(c.in[0]);
    y.push_back(c.in[1]);
    z.push_back(c.in[2]);
  }
  tervok::qvt_sensor_to_ssl(x, y, z, static_cast<std::int32_t>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(x[i], cases[i].out[0]);
    EXPECT_FLOAT_EQ(y[i], cases[i].out[1]);
    EXPECT_FLOAT_EQ(z[i], cases[i].out[2]);
  }
  // The matrix is close enough to a rotation that no modulus check fires.
  EXPECT_EQ(out_.str(), "");
}

TEST_F(SpinFrames, DespinTurnsXAndYByTheSpinPhase) {
  std::vector<float> x = {1.0f, 1.0f, 0.0f, 0.3f, 0.3f, 2.0f};
  std::vector<float> y = {0.0f, 0.0f, 1.0f, -0.7f, -0.7f, 0.0f};
  // For a phase p the expected values follow x cos p - y sin p and x sin p + y cos p: at 90
  // degrees (1, 0) becomes (0, 1) and (0, 1) becomes (-1, 0).
  const std::vector<double> sph = {0.0, 90.0, 90.0, 0.0, 360.0, -30.0};
  tervok::rot_to_fix(x, y, sph, 6);
  EXPECT_EQ(x[0], 1.0f);
  EXPECT_EQ(y[0], 0.0f);
  // The computed cosine of 90 degrees is tiny but not zero, hence a tolerance here and exact
  // equality for the other component.
  EXPECT_NEAR(x[1], 0.0f, 1e-7f);
  EXPECT_EQ(y[1], 1.0f);
  EXPECT_EQ(x[2], -1.0f);
  EXPECT_NEAR(y[2], 0.0f, 1e-7f);
  EXPECT_FLOAT_EQ(x[4], x[3]);
  EXPECT_FLOAT_EQ(y[4], y[3]);
  // -30 degrees: (2 cos 30, -2 sin 30).
  EXPECT_FLOAT_EQ(x[5], 1.7320508f);
  EXPECT_FLOAT_EQ(y[5], -1.0f);
}

TEST(SpinPhase, ModuloKeepsTheSignOfThePhase) {
  EXPECT_EQ(tervok::modulo_360(400.0), 40.0);
  // The result is not moved into 0 to 360: -370 gives -10, not 350.
  EXPECT_EQ(tervok::modulo_360(-370.0), -10.0);
  EXPECT_EQ(tervok::modulo_360(360.0), 0.0);
  EXPECT_EQ(tervok::modulo_360(10.5), 10.5);
}

TEST_F(SpinFrames, AbnormalPhasesAreRebuiltFromTheSampleBefore) {
  // fs * 360 / fe = 0.25 * 360 / 9 = 10 degrees per sample.
  std::vector<double> sph = {10.0, 20.0, 400.0, 40.0};
  // Only 400 is above the limit of 361; it becomes 20 + 10 = 30, and the return value counts that
  // one repair.
  EXPECT_EQ(tervok::repair_spin_phases(sph, 4, 0.25f, 9.0f), 1);
  EXPECT_EQ(sph, (std::vector<double>{10.0, 20.0, 30.0, 40.0}));
  EXPECT_EQ(out_.str(), " " + std::string(72, '-') + "\n"
                        "spin phase at 1st pnt= 10.000000\n"
                        "Modulo 2 pi, so be it = 10.000000\n"
                        "nb of turns in a sequence=  0.111111\n"
                        "\n"
                        "spin phase abnormal=400.000000 a n=     3 corrected at : 30.000000\n");
}

TEST_F(SpinFrames, ARunOfAbnormalPhasesBecomesAUniformSpin) {
  std::vector<double> sph = {725.0, 362.0, 999.0, 361.5, 361.0};
  // Each repair starts from the value already repaired before it: 5 + 10 = 15, then 25 and 35.
  // Reducing 725 to 5 is not counted, hence 3.
  EXPECT_EQ(tervok::repair_spin_phases(sph, 5, 0.25f, 9.0f), 3);
  // Sample 1 is taken modulo 360 at the first repair; 361 itself is normal.
  EXPECT_EQ(sph, (std::vector<double>{5.0, 15.0, 25.0, 35.0, 361.0}));
  // Offset 74 is the start of the second line, after a blank, 72 dashes and a newline; the phase
  // is printed before its reduction.
  EXPECT_EQ(out_.str().find("spin phase at 1st pnt=725.000000\n"), 74u);
  // Nothing above 361: no line at all.
  out_.str("");
  std::vector<double> normal = {359.0, 361.0, 0.0};
  EXPECT_EQ(tervok::repair_spin_phases(normal, 3, 0.25f, 9.0f), 0);
  EXPECT_EQ(out_.str(), "");
}

TEST(SpinPhase, ErrorIsTheMeanDistanceFromAUniformSpin) {
  const std::vector<double> uniform = {350.0, 0.0, 10.0, 20.0};
  // The step from 350 to 0 counts as 10 degrees, so the wrap adds no error.
  EXPECT_EQ(tervok::spin_phase_error(uniform, 4, 0.25f, 9.0f), 0.0f);
  const std::vector<double> off = {350.0, 0.0, 11.0, 20.0};
  // One sample lies 1 degree off the line from the first phase, and 1 / 4 = 0.25.
  EXPECT_EQ(tervok::spin_phase_error(off, 4, 0.25f, 9.0f), 0.25f);
  EXPECT_EQ(tervok::spin_phase_error(off, 0, 0.25f, 9.0f), 0.0f);
}

}  // namespace

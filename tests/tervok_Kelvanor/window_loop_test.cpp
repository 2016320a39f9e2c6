#include "tervok_Kelvanor/window_loop.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "support/console.hpp"
#include "tervok_Kelvanor/geo_frames.hpp"
#include "low_precision_frames.hpp"
#include "meridlib_V2p0/global_frames.hpp"
#include "meridlib_V2p0/time_state.hpp"

namespace {

struct TimeCase {
  const char* text;
  std::int32_t jd00;
  double sec;
  double julsec;
  std::int32_t ims;
  std::int32_t imm;
  std::int32_t ih, im, is;
};

// Day numbers from 2000-01-01 worked out by hand; the last one lies past
// 2068-01-19 (day 24855), where 25733 x 86400 no longer fits 32 bits.
TEST(WindowTimeReference, DayNumberSecondsOfDayAndJulianSeconds) {
  const TimeCase cases[] = {
      {"2000-01-01T00:01:00.250000Z", 0, 60.25, 60.25, 250, 0, 0, 1, 0},
      {"2000-01-02T00:01:00.250000Z", 1, 60.25, 86460.25, 250, 0, 0, 1, 0},
      {"2000-09-24T15:10:55.062500Z", 267, 54655.0625, 267.0 * 86400.0 + 54655.0625, 62, 500, 15,
       10, 55},
      {"2068-01-19T23:59:59.000000Z", 24855, 86399.0, 24855.0 * 86400.0 + 86399.0, 0, 0, 23, 59,
       59},
      {"2070-06-15T12:00:00.500000Z", 25733, 43200.5, 2223331200.0 + 43200.5, 500, 0, 12, 0, 0},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.text);
    auto run = std::make_unique<tervok::run_state>();
    run->datim.resize(1);
    run->datim[0] = c.text;
    tervok::window_values w;
    tervok::window_time_reference(*run, w);
    EXPECT_EQ(w.jd00, c.jd00);
    EXPECT_EQ(w.sec, c.sec);
    EXPECT_EQ(w.julsec, c.julsec);
    EXPECT_EQ(run->ims, c.ims);
    EXPECT_EQ(run->imm, c.imm);
    EXPECT_EQ(run->decoded.ih, c.ih);
    EXPECT_EQ(run->decoded.im, c.im);
    // The fraction of a second stays out of the whole-second field.
    EXPECT_EQ(run->decoded.is, c.is);
  }
}

// The milliseconds and microseconds of the window header are the digits of
// the first time text, also where the binary fraction lies just below them
// (.000249, .1289, .125014); further digits are truncated, and a fraction
// far beyond a second saturates.
TEST(WindowTimeReference, MillisecondsAndMicrosecondsAreTheDigitsOfTheText) {
  struct fraction_case {
    const char* fraction;
    std::int32_t ims, imm;
  };
  const fraction_case cases[] = {
      {".000249", 0, 249},     {".000250", 0, 250},   {".100001", 100, 1},
      {".407099", 407, 99},    {".1289", 128, 900},   {".123456", 123, 456},
      {".999999", 999, 999},   {".125014", 125, 14},  {".001", 1, 0},
      {".12899999", 128, 999}, {".0002489", 0, 248},  {".000000", 0, 0},
      {".1E10", std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()},
  };
  for (const fraction_case& c : cases) {
    const std::string text = std::string("2000-09-24T15:11:03") + c.fraction + "Z";
    SCOPED_TRACE(text);
    auto run = std::make_unique<tervok::run_state>();
    run->datim.resize(1);
    run->datim[0] = text;
    tervok::window_values w;
    tervok::window_time_reference(*run, w);
    EXPECT_EQ(run->ims, c.ims);
    EXPECT_EQ(run->imm, c.imm);
    EXPECT_EQ(run->decoded.is, 3);
  }
}

TEST(StepTitle, BaseTextsAndTheBandOfStepsFiveToEight) {
  struct Case {
    std::int32_t step;
    float f1, f2;
    const char* title;
  };
  // The base texts of steps 7 and 8 end with a blank, so two blanks come
  // before the parenthesis.
  const Case cases[] = {
      {1, 0.2f, 64.0f, "step 1: TM data in spinning system [Volt]"},
      {4, 0.2f, 64.0f, "step 4: Calibrated data in SSL spinning system [nT] without DC"},
      {5, 0.2f, 64.0f, "step 5: Calibrated data in DSL system [nT] without DC (  0.20-  64.00 Hz)"},
      {6, 0.0f, 8.0f, "step 6: Calibrated data in DSL system [nT] with DC (  0.00-   8.00 Hz)"},
      {7, 0.2f, 64.0f, "step 7: Calibrated data in GSE system [nT]  (  0.20-  64.00 Hz)"},
      {8, 12.5f, 1000.0f, "step 8: Calibrated data in GSM system [nT]  ( 12.50-1000.00 Hz)"},
  };
  utilitylib::fixed_text<255> com;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    tervok::step_title(c.step, c.f1, c.f2, com);
    EXPECT_EQ(com.trimmed(), c.title);
    // The whole 255 characters are the title: the rest is blank.
    EXPECT_EQ(com.view().find_first_not_of(' ', com.trimmed().size()), std::string_view::npos);
  }
}

TEST(PhaseDifference, FoldedIntoAHalfTurnEitherSide) {
  EXPECT_EQ(tervok::fold_phase_difference(10.0f, 280.0f), -90.0f);
  EXPECT_EQ(tervok::fold_phase_difference(280.0f, 10.0f), 90.0f);
  EXPECT_EQ(tervok::fold_phase_difference(432.9881f, 342.9830f), 342.9830f - 432.9881f);
  EXPECT_EQ(tervok::fold_phase_difference(0.0f, 180.0f), 180.0f);
  EXPECT_EQ(tervok::fold_phase_difference(180.0f, 0.0f), -180.0f);
  // Beyond a turn and a half a single fold does not bring it back.
  EXPECT_EQ(tervok::fold_phase_difference(0.0f, 600.0f), 240.0f);
}

TEST(DetrendPoints, RoundedLengthAndItsLimits) {
  EXPECT_EQ(tervok::detrend_points(16.0f, 0.0f), 0);
  EXPECT_EQ(tervok::detrend_points(16.0f, 0.3f), 53);  // 53.33 rounds down
  EXPECT_EQ(tervok::detrend_points(128.0f, 0.3f), 427);  // 426.67 rounds up
  EXPECT_EQ(tervok::detrend_points(16.0f, 9.0e-31f), 0);  // below 1e-30: no detrend
  // 16 / 1e-29 is far beyond 32 bits: the length saturates.
  EXPECT_EQ(tervok::detrend_points(16.0f, 1.0e-29f), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(tervok::detrend_points(16.0f, -1.0e-29f), 0);
}

class SpinAxis : public tervok_test::ConsoleTest {};

// A spin axis along the GEI pole: the GEI vector is (cos 90 deg, 0, 1) in
// single precision, and its GSE vector is the GEI Z axis as the time state
// of the same instant turns it.
TEST_F(SpinAxis, PoleOfGeiGivesTheGeiZAxisInGse) {
  float rx = 0.0f, ry = 0.0f, rz = 0.0f;
  tervok::cospingse(2000, 9, 24, 15, 10, 55, 0.0f, 90.0f, rx, ry, rz);
  float ex = 0.0f, ey = 0.0f, ez = 0.0f;
  meridlib::ctimpar(2000, 9, 24, 15, 10, 55);
  meridlib::tgeigse(std::cos(90.0f / 57.29578f), 0.0f, 1.0f, ex, ey, ez);
  EXPECT_EQ(rx, ex);
  EXPECT_EQ(ry, ey);
  EXPECT_EQ(rz, ez);
  // The same pole in the GSE frame of the low-precision formulas, which
  // agree with the library to about 0.01 degree.
  const lowprec::vec pole =
      lowprec::gse(lowprec::days_from_j2000(268, 54655.0)).from_gei({0.0, 0.0, 1.0});
  EXPECT_NEAR(rx, pole[0], 5e-4);
  EXPECT_NEAR(ry, pole[1], 5e-4);
  EXPECT_NEAR(rz, pole[2], 5e-4);
  const std::string lines = out_.str();
  const std::string header = std::string(19, ' ') + " x       y       z       r     theta     phi\n";
  ASSERT_EQ(lines.substr(0, header.size()), header);
  const std::string gei = lines.substr(header.size(), 64);
  // cos(90 / 57.29578) in single precision is 7.5e-8: a blank, not a sign.
  EXPECT_EQ(gei, " Spin in GEI :   0.0000  0.0000  1.0000  1.0000    0.00    0.00\n");
  const std::string gse = lines.substr(header.size() + 64);
  ASSERT_EQ(gse.size(), 64u);
  EXPECT_EQ(gse.substr(0, 15), " Spin in GSE : ");
}

// The time state is that of the whole second given: the later frames of the
// window turn the same as with ctimpar of that second.
TEST_F(SpinAxis, SetsTheTimeStateOfTheGivenSecond) {
  float rx = 0.0f, ry = 0.0f, rz = 0.0f;
  meridlib::ctimpar(2010, 1, 1, 0, 0, 0);
  tervok::cospingse(2000, 9, 24, 15, 10, 55, 270.5f, -64.25f, rx, ry, rz);
  float gx = 0.0f, gy = 0.0f, gz = 0.0f;
  meridlib::tgsegsm(0.3f, -0.4f, 0.5f, gx, gy, gz);
  meridlib::ctimpar(2000, 9, 24, 15, 10, 55);
  float hx = 0.0f, hy = 0.0f, hz = 0.0f;
  meridlib::tgsegsm(0.3f, -0.4f, 0.5f, hx, hy, hz);
  EXPECT_EQ(gx, hx);
  EXPECT_EQ(gy, hy);
  EXPECT_EQ(gz, hz);
  EXPECT_NEAR(std::hypot(rx, ry, rz), 1.0f, 1e-6f);
}

}  // namespace

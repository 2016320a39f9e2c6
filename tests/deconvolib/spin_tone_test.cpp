/*
 * Checks tone fitting, tone removal, misalignment, trend removal and plane rotations on synthetic
 * series whose amplitude, phase or trend is known in advance. Float vectors go into the routines,
 * results come back through reference arguments or in the same vectors, and a console object that
 * is alive during the call catches the printed report. Expected records that carry numbers are
 * mostly written through the library's own record writer from the values returned, so the text
 * checks do not depend on the last digits. Accuracy is judged separately, on the returned values
 * and the cleaned samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/awkward_series.hpp"
#include "support/console.hpp"
#include "utilitylib/numeric.hpp"
#include "utilitylib/free_form.hpp"
#include "deconvolib/spin_tone.hpp"

namespace {

using namespace deconvolib;
using tervok_test::console;

constexpr double kPi = 3.14159265358979323846;

// x(k) = a sin(k theta + ph), k from 1, theta = 2 pi fs/fe.
std::vector<float> spin_tone(int n, double fe, double fs, double a, double ph_deg) {
  std::vector<float> x(static_cast<std::size_t>(n));
  // Phase advance per sample in radians: fe = 16 and fs = 0.25 give 2 pi / 64, or 5.625 degrees.
  const double theta = 2.0 * kPi * fs / fe;
  // The first sample already lies one step past ph_deg. A fit that counted from 0 would report
  // phases too large by theta, 5.625 degrees at 64 samples per period. The sine is worked in
  // double, and the result is rounded to float at the end.
  for (int k = 1; k <= n; ++k) x[k - 1] = static_cast<float>(a * std::sin(k * theta + ph_deg * kPi / 180.0));
  return x;
}

// A final newline adds no extra entry, while a leading blank line gives an empty first one; the
// line counts and indexes in the tests rely on both.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The numbers written after a text at the start of a line.
std::vector<double> numbers_after(const std::string& line, const std::string& head) {
  // A wrong head is recorded as a failure and parsing goes on. The line must be at least as long
  // as head, because the substr below throws otherwise.
  EXPECT_EQ(line.substr(0, head.size()), head);
  std::istringstream in(line.substr(head.size()));
  std::vector<double> v;
  // Reading ends at the first item that is not a number, so callers check the size before they
  // index the result.
  for (double d; in >> d;) v.push_back(d);
  return v;
}

// A free-form line as the record layer writes it, for the layout of lines
// that carry numbers.
template <class... T>
std::string free_line(const T&... items) {
  console con;
  utilitylib::write_free(6, items...);
  // The text keeps its closing newline. Callers that compare it with an entry of lines_of add a
  // newline to that entry or cut this text to its length.
  return con.out.str();
}

// ------------------------------------------------------------ centrar

TEST(Centrar, RemovesAndReturnsTheMean) {
  // The sum is 12 over 4 values, so the mean 3 and the differences are exact in float and can be
  // compared with equality.
  std::vector<float> x = {1.0f, 2.0f, 3.0f, 6.0f};
  float mean = 0.0f;
  centrar(x, 4, mean);
  EXPECT_EQ(mean, 3.0f);
  EXPECT_EQ(x, (std::vector<float>{-2.0f, -1.0f, 0.0f, 3.0f}));
}

// ------------------------------------------------------------ casinus

TEST(Casinus, RecoversAmplitudeAndPhaseOverWholePeriods) {
  // n fs/fe is 4 for 256 samples and 3 for 192. With whole periods sine and cosine are orthogonal
  // over the window, which is what permits the tight tolerances below.
  const float fe = 16.0f;
  const float fs = 0.25f;  // 64 samples per period
  struct Case {
    int n;
    double a, ph, want_ph;
  };
  // 2 cos(k theta) is 2 sin(k theta + 90).
  const Case cases[] = {{256, 2.0, 30.0, 30.0}, {256, 2.0, 90.0, 90.0}, {192, 0.5, -150.0, -150.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("phase " + std::to_string(c.ph));
    const std::vector<float> x = spin_tone(c.n, fe, fs, c.a, c.ph);
    // These start values match no expected result, so an output left unwritten fails the
    // comparisons.
    float amp = -1.0f, phase = -1.0f;
    console con;
    casinus(x, c.n, fe, fs, amp, phase, "spin of X cen V.");
    EXPECT_NEAR(amp, c.a, 1e-5 * c.a);
    EXPECT_NEAR(phase, c.want_ph, 1e-3);
    // The record takes 29 + 10 + 9 + 9 + 6 = 63 characters while the numbers fit their field
    // widths, plus the closing null.
    char want[96];
    // Formatted from the returned values rather than the case's own, so a tiny fitting error
    // cannot change a printed digit and fail the text check.
    std::snprintf(want, sizeof want, " spin of X cen V.  amplitude=%10.6f   phase=%9.3f deg.\n",
                  static_cast<double>(amp), static_cast<double>(phase));
    EXPECT_EQ(con.out.str(), want);
  }
}

TEST(Casinus, FitsOnlyTheWholePeriods) {
  // n fs/fe = 2.7: two whole periods of 37.04 samples, the first 74 samples.
  const int n = 100;
  const float fe = 10.0f, fs = 0.27f;
  std::vector<float> x = spin_tone(n, fe, fs, 1.0, 45.0);
  std::vector<float> y = x;
  // Overwrites x[74] onwards in the copy. Both fits must then agree exactly, which shows that the
  // tail takes no part: a single 1000 in the sums would move them.
  for (int k = 75; k <= n; ++k) y[k - 1] = 1000.0f;
  float ax, px, ay, py;
  console con;
  casinus(x, n, fe, fs, ax, px, "a");
  casinus(y, n, fe, fs, ay, py, "b");
  EXPECT_EQ(ax, ay);
  EXPECT_EQ(px, py);
  // 74 samples hold 74 * 0.027 = 1.998 periods, not quite two, so the fit is slightly off and
  // needs wider tolerances than over whole periods.
  EXPECT_NEAR(ax, 1.0, 0.02);
  EXPECT_NEAR(px, 45.0, 1.0);
}

TEST(Casinus, LessThanOnePeriodIsRefused) {
  struct Case {
    int n;
    float fe, fs;
  };
  // n fs/fe = 0.9, a spin frequency of 0, a sample rate of 0.
  for (const Case& c : {Case{90, 10.0f, 0.1f}, Case{64, 16.0f, 0.0f}, Case{64, 0.0f, 0.25f}}) {
    SCOPED_TRACE("fe " + std::to_string(c.fe) + " fs " + std::to_string(c.fs));
    const std::vector<float> x(static_cast<std::size_t>(c.n), 1.0f);
    // Non-zero on entry, so the zeros checked below show that a refusal writes both outputs.
    float amp = 5.0f, phase = 5.0f;
    console con;
    casinus(x, c.n, c.fe, c.fs, amp, phase, "label");
    EXPECT_EQ(con.out.str(),
              " casinus: number of spin period LT 1\n computation of spin signal impossible\n");
    EXPECT_EQ(amp, 0.0f);
    EXPECT_EQ(phase, 0.0f);
  }
}

// ------------------------------------------------------------ desinus

TEST(Desinus, RemovesTheToneFromEverySample) {
  // Three whole periods of 64 samples in a window of 200: the last 8
  // samples are cleaned by the same tone.
  const int n = 200;
  const float fe = 16.0f, fs = 0.25f;
  std::vector<float> x = spin_tone(n, fe, fs, 1.5, -60.0);
  float amp = 0.0f, phase = 0.0f;
  console con;
  desinus(x, n, fe, fs, amp, phase);
  // A successful removal prints nothing, unlike casinus, which writes a record for its fit.
  EXPECT_EQ(con.out.str(), "");
  EXPECT_NEAR(amp, 1.5, 1e-5);
  EXPECT_NEAR(phase, -60.0, 1e-3);
  for (int k = 1; k <= n; ++k) EXPECT_NEAR(x[k - 1], 0.0f, 2e-5f) << "sample " << k;
}

TEST(Desinus, NoWholePeriodLeavesTheSeriesWithItsReport) {
  const int n = 100;
  // The window holds 100 * 0.01 / 16 = 0.0625 of a period, so there is no whole period to fit.
  std::vector<float> x = spin_tone(n, 16.0, 0.01, 1.0, 0.0);
  const std::vector<float> x0 = x;
  float amp = 3.0f, phase = 3.0f;
  console con;
  desinus(x, n, 16.0f, 0.01f, amp, phase);
  EXPECT_EQ(con.out.str(),
            " ***desinus: despinage des formes d'onde impossible...\n"
            "          fs, fe=          0.010    16.000\n"
            "          n, nbsp,nbi=   100         0         0\n");
  EXPECT_EQ(x, x0);
  EXPECT_EQ(amp, 0.0f);
  EXPECT_EQ(phase, 0.0f);
}

// ------------------------------------------------------------ despin_classic

TEST(DespinClassic, RemovesTheToneOfEachAxisAndReports) {
  const int n = 256;
  const float fe = 16.0f, fs = 0.25f;
  struct Case {
    double phx, phy, want_depha;
  };
  // 170 - (-100) = 270 is folded to -90; -170 - 100 = -270 to 90.
  for (const Case& c : {Case{-100.0, 170.0, -90.0}, Case{100.0, -170.0, 90.0}}) {
    SCOPED_TRACE("phx " + std::to_string(c.phx));
    std::vector<float> x = spin_tone(n, fe, fs, 0.8, c.phx);
    std::vector<float> y = spin_tone(n, fe, fs, 0.6, c.phy);
    std::vector<float> z(n, 0.0f);  // nothing to remove: reduction factor 0
    float ax, ay, az, phx, phy, phz;
    console con;
    despin_classic(x, y, z, n, fe, fs, ax, ay, az, phx, phy, phz);
    EXPECT_NEAR(ax, 0.8, 1e-5);
    EXPECT_NEAR(ay, 0.6, 1e-5);
    EXPECT_EQ(az, 0.0f);
    EXPECT_NEAR(phx, c.phx, 1e-3);
    EXPECT_NEAR(phy, c.phy, 1e-3);
    for (int k = 0; k < n; ++k) {
      EXPECT_NEAR(x[k], 0.0f, 2e-5f);
      EXPECT_NEAR(y[k], 0.0f, 2e-5f);
    }

    const std::vector<std::string> l = lines_of(con.out.str());
    // Fatal on a mismatch, since the checks below index up to l[10].
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], " Despin classic :");
    EXPECT_EQ(l[2], " Substraction of the spin component in Volt:");
    EXPECT_EQ(l[3], free_line("ax,ay,az (volts) =", ax, ay, az, " (removed)").substr(0, l[3].size()));
    // The expected text above was cut to the length of l[3], which would let a shortened line
    // pass; checking the ending closes that gap.
    EXPECT_EQ(l[3].substr(l[3].size() - 10), " (removed)");
    const std::vector<double> d = numbers_after(l[4], " Diff phase Y - X =");
    ASSERT_EQ(d.size(), 1u);
    // The tolerance is twice that of a single phase, because the difference carries the errors of
    // both.
    EXPECT_NEAR(d[0], c.want_depha, 2e-3);
    EXPECT_EQ(l[5], "");
    EXPECT_EQ(l[6], " residue at spin frequency after substraction :");
    // Just the heads are compared: the amplitude and phase of a residue near zero are rounding
    // noise.
    for (int a = 0; a < 3; ++a) {
      const std::string head = std::string(" spin of ") + "XYZ"[a] + "-sin V.  amplitude=";
      EXPECT_EQ(l[7 + a].substr(0, head.size()), head);
    }
    const std::vector<double> r = numbers_after(l[10], " Spin sine reduction factor on xyz =");
    ASSERT_EQ(r.size(), 3u);
    EXPECT_LT(std::fabs(r[0]), 1e-4);
    EXPECT_LT(std::fabs(r[1]), 1e-4);
    // The z axis held zeros, so dividing a residue by the removed amplitude would be 0/0; the
    // report must show 0 there.
    EXPECT_EQ(r[2], 0.0);
  }
}

// ------------------------------------------------------------ cal_depoint

TEST(CalDepoint, SpinPlaneFieldAndMisalignment) {
  const int n = 256;
  const float fe = 16.0f, fs = 0.25f;
  // Gains in volts per nT, different on each axis so that a mix-up shows. A tone's amplitude is
  // field times gain: 0.1 nT on z becomes 0.2 V.
  const float gx = 0.5f, gy = 0.25f, gz = 2.0f;
  struct Case {
    double bx, by, bz;  // nT
    // Passed to the routine alone. The z series is still built with gz, so the case with gain 0
    // has a real 1 V signal that must be reported as no field.
    float gain_z;
    double want_bz, want_depoin;
  };
  // The expected angle is asin(sqrt(2) bz / |b|) in degrees. For b = (1, 1, 0.1), |b| = sqrt(2.01)
  // = 1.4177, giving asin(0.09975), about 5.725 degrees. A zero field gives 0, and an argument
  // above 1, which has no arcsine, gives 999.
  const Case cases[] = {
      {1.0, 1.0, 0.0, gz, 0.0, 0.0},
      {0.0, 0.0, 0.0, gz, 0.0, 0.0},
      {0.0, 0.0, 1.0, gz, 1.0, 999.0},  // |sd| = 1.414 > 1
      {1.0, 1.0, 0.1, gz, 0.1, std::asin(0.1 * std::sqrt(2.0) / std::sqrt(2.01)) * 180.0 / kPi},
      {1.0, 1.0, 0.5, 0.0f, 0.0, 0.0},  // a gain of 0 gives no field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("b = " + std::to_string(c.bx) + " " + std::to_string(c.by) + " " + std::to_string(c.bz));
    const std::vector<float> x = spin_tone(n, fe, fs, c.bx * static_cast<double>(gx), 10.0);
    const std::vector<float> y = spin_tone(n, fe, fs, c.by * static_cast<double>(gy), 100.0);
    const std::vector<float> z = spin_tone(n, fe, fs, c.bz * static_cast<double>(gz), -20.0);
    float phx, phy, phz, bx, by, bz;
    console con;
    cal_depoint(x, y, z, n, fe, fs, gx, gy, c.gain_z, phx, phy, phz, bx, by, bz);
    EXPECT_NEAR(bx, c.bx, 1e-5);
    EXPECT_NEAR(by, c.by, 1e-5);
    EXPECT_NEAR(bz, c.want_bz, 1e-5);
    // A series of zeros has no meaningful phase, so the phase is checked when x carries a tone.
    if (c.bx > 0) {
      EXPECT_NEAR(phx, 10.0, 1e-3);
    }

    const std::vector<std::string> l = lines_of(con.out.str());
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[0], "");
    EXPECT_EQ(l[1], " Computation of spin sine, in Volts :");
    EXPECT_EQ(l[2].substr(0, 29), " spin of X cen V.  amplitude=");
    EXPECT_EQ(l[3].substr(0, 29), " spin of Y cen V.  amplitude=");
    EXPECT_EQ(l[4].substr(0, 29), " spin of Z cen V.  amplitude=");
    EXPECT_EQ(l[5].substr(0, 19), " Diff phase Y - X =");
    EXPECT_EQ(l[6], "");
    EXPECT_EQ(l[7], " Computation of spin sine in nT :");
    EXPECT_EQ(l[8] + "\n", free_line("B perp. estimated by Bx (nT):", bx));
    EXPECT_EQ(l[9] + "\n", free_line("B perp. estimated by By (nT):", by));
    EXPECT_EQ(l[10] + "\n", free_line("B perp. on Bz           (nT):", bz));
    const std::vector<double> m = numbers_after(l[11], " Misalignment of Z axis  (d.):");
    ASSERT_EQ(m.size(), 1u);
    EXPECT_NEAR(m[0], c.want_depoin, 1e-3);
  }
}

// ------------------------------------------------------------ detrend

const std::string kDetrendHead =
    "\n Despin by detrend method :\n     Smoothing of the waveform for trend computation \n";
// Expected for a frequency of zero or below, and for a smoothing length above the number of
// points.
const std::string kTooSmall = " *** Frequency trend too small, detrend impossible\n";
const std::string kTooHigh = " *** Frequency trend too high, detrend impossible\n";

TEST(Detrend, RefusalsLeaveTheDataAsTheyWere) {
  struct Case {
    float ftrend;
    std::int32_t want_nlis;
    // False for frequencies of zero or below, where the refusal comes without the two length
    // records and nlis is returned as 0.
    bool reports_length;
    const std::string* refusal;
  };
  // 16 / 1e-9 is 1.6e10, beyond a 32-bit integer. Converting it directly would be undefined, so
  // the largest value is expected instead.
  const std::int32_t big = 2147483647;  // a tiny frequency saturates the length
  const Case cases[] = {
      {0.0f, 0, false, &kTooSmall},   {-1.0f, 0, false, &kTooSmall},
      {1e-9f, big, true, &kTooSmall}, {0.5f, 32, true, &kTooSmall},  // 32 > n = 30
      {20.0f, 1, true, &kTooHigh},    {40.0f, 0, true, &kTooHigh},
  };
  const int n = 30;
  const float fe = 16.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE("ftrend " + std::to_string(c.ftrend));
    std::vector<float> x(n, 1.0f), y(n, 2.0f), z(n, 3.0f);
    // Filled with -1 so that a trend array written during a refusal would show.
    std::vector<float> xt(n, -1.0f), yt(n, -1.0f), zt(n, -1.0f);
    std::int32_t nlis = -5;
    std::string length;
    if (c.reports_length) {
      length = free_line("    Sample rate, ftrend=", fe, c.ftrend) +
               free_line("    Number of points for smoothing : ", c.want_nlis);
    }
    console con;
    detrend(x, y, z, n, fe, c.ftrend, xt, yt, zt, nlis);
    EXPECT_EQ(nlis, c.want_nlis);
    EXPECT_EQ(con.out.str(), kDetrendHead + length + *c.refusal);
    EXPECT_EQ(x, std::vector<float>(n, 1.0f));
    EXPECT_EQ(z, std::vector<float>(n, 3.0f));
    EXPECT_EQ(xt, std::vector<float>(n, -1.0f));
  }
}

TEST(Detrend, RemovesASlowRamp) {
  // fe = 16 and ftrend = 16/11: 11 points, an odd centred mean that follows
  // a straight line exactly.
  const int n = 200;
  // The length is int(fe/ftrend + 0.5). The added half keeps a quotient that rounds to just under
  // 11 from being cut to 10.
  const float fe = 16.0f, ftrend = 16.0f / 11.0f;
  std::vector<float> x(n), y(n), z(n, 4.0f);
  for (int k = 1; k <= n; ++k) {
    x[k - 1] = 0.05f * static_cast<float>(k) + 2.0f;
    y[k - 1] = -0.01f * static_cast<float>(k);
  }
  const std::vector<float> x0 = x;
  std::vector<float> xt(n), yt(n), zt(n);
  std::int32_t nlis = 0;
  console con;
  detrend(x, y, z, n, fe, ftrend, xt, yt, zt, nlis);
  EXPECT_EQ(nlis, 11);
  EXPECT_EQ(con.out.str(), kDetrendHead + free_line("    Sample rate, ftrend=", fe, ftrend) +
                               free_line("    Number of points for smoothing : ", 11) +
                               " " + "    Subtraction of the moving average\n");
  // The loop includes the five samples at each end where a centred window of 11 does not fit; the
  // ramp must be followed there too.
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(x[k], 0.0f, 2e-5f) << k;
    EXPECT_NEAR(y[k], 0.0f, 2e-6f) << k;
    EXPECT_NEAR(z[k], 0.0f, 1e-6f) << k;
    EXPECT_NEAR(xt[k], x0[k], 2e-5f) << k;
  }
}

TEST(Detrend, LengthTwoRunsAndARefusedSmoothingLeavesTheAxis) {
  const float fe = 16.0f;
  // ftrend = 10: L = int(1.6 + 0.5) = 2, below n/2: the detrend runs.
  {
    std::vector<float> x = {0, 2, 0, 2, 0, 2, 0, 2}, y(8, 1.0f), z(8, 0.0f);
    std::vector<float> xt(8), yt(8), zt(8);
    std::int32_t nlis = 0;
    console con;
    detrend(x, y, z, 8, fe, 10.0f, xt, yt, zt, nlis);
    EXPECT_EQ(nlis, 2);
    // This checks merely that x was changed. The constant y has a trend of exactly 1, so it must
    // become exactly 0.
    EXPECT_NE(x, (std::vector<float>{0, 2, 0, 2, 0, 2, 0, 2}));
    EXPECT_EQ(y, std::vector<float>(8, 0.0f));
  }
  // L = 11 with n = 20: the running mean refuses (11 > 20/2); the trends are
  // 0 and the axes unchanged although the subtraction line is written.
  {
    const int n = 20;
    std::vector<float> x(n, 1.0f), y(n, 2.0f), z(n, 3.0f);
    std::vector<float> xt(n, 9.0f), yt(n, 9.0f), zt(n, 9.0f);
    std::int32_t nlis = 0;
    console con;
    detrend(x, y, z, n, fe, 16.0f / 11.0f, xt, yt, zt, nlis);
    EXPECT_EQ(nlis, 11);
    const std::string refused =
        " *** lissage: nlis >nbp/2, lissage impossible nlis=    11 nbp=    20\n";
    // The refusal appears three times, once per axis, before the subtraction line: the smoothings
    // come first, then the subtractions.
    EXPECT_EQ(con.out.str(), kDetrendHead + free_line("    Sample rate, ftrend=", fe, 16.0f / 11.0f) +
                                 free_line("    Number of points for smoothing : ", 11) + refused +
                                 refused + refused + "     Subtraction of the moving average\n");
    EXPECT_EQ(x, std::vector<float>(n, 1.0f));
    EXPECT_EQ(z, std::vector<float>(n, 3.0f));
    EXPECT_EQ(yt, std::vector<float>(n, 0.0f));
  }
}

// The three axes are smoothed side by side; each must come out bit for bit
// as copying, smoothing and subtracting one axis after the other gives it, on
// series whose sums show their order of additions, and also when a trend
// array is one of the waveforms (the side-by-side form must then not be
// taken).
TEST(Detrend, AxesSmoothedSideBySideAsOneAfterTheOther) {
  const float fe = 16.0f;
  const float ftrend = 16.0f / 37.0f;  // L = 37
  const std::int32_t nlis = 37;
  // 75 is just long enough: the running mean refuses a length above n/2, and 75/2 in integers is
  // 37.
  for (const std::int32_t n : {75, 301, 2048}) {
    SCOPED_TRACE(n);
    const auto size = static_cast<std::size_t>(n);
    const std::vector<float> raw[3] = {tervok_test::awkward_series(size, 11u),
                                       tervok_test::awkward_series(size, 22u),
                                       tervok_test::awkward_series(size, 33u)};
    for (const bool x_trend_in_y : {false, true}) {
      SCOPED_TRACE(x_trend_in_y ? "trend of x kept in y" : "trends apart");
      // What the detrend does one axis after the other, with the routines it calls.
      std::vector<float> want[3] = {raw[0], raw[1], raw[2]};
      std::vector<float> want_tr[3] = {std::vector<float>(size), std::vector<float>(size),
                                       std::vector<float>(size)};
      // When shared, the smoothed x overwrites waveform y before y's own trend is taken from it.
      // The result then depends on the axis order, and the loops below fix that order as x, y, z.
      std::vector<float>& want_xt = x_trend_in_y ? want[1] : want_tr[0];
      std::vector<float>* want_trends[3] = {&want_xt, &want_tr[1], &want_tr[2]};
      {
        console con;
        for (int a = 0; a < 3; ++a) {
          // Factor 1 and offset 0 make this a plain copy, which lissage then smooths in place.
          utilitylib::arrlin(want[a], n, 1.0f, 0.0f, *want_trends[a]);
          std::int32_t ierr = -1;
          utilitylib::lissage(*want_trends[a], n, nlis, ierr);
          ASSERT_EQ(ierr, 0);
        }
        for (int a = 0; a < 3; ++a) utilitylib::arrdif(want[a], *want_trends[a], n, want[a]);
      }

      std::vector<float> got[3] = {raw[0], raw[1], raw[2]};
      std::vector<float> got_tr[3] = {std::vector<float>(size), std::vector<float>(size),
                                      std::vector<float>(size)};
      // Repeats the sharing of the reference run, so that the detrend meets the same overlap
      // between a trend and a waveform.
      std::vector<float>& got_xt = x_trend_in_y ? got[1] : got_tr[0];
      std::int32_t length = 0;
      console con;
      detrend(got[0], got[1], got[2], n, fe, ftrend, got_xt, got_tr[1], got_tr[2], length);
      EXPECT_EQ(length, nlis);
      for (int a = 0; a < 3; ++a) {
        SCOPED_TRACE(a);
        EXPECT_EQ(tervok_test::bits_differing(got[a], want[a]), 0u);
        // When x's trend is kept in y, entry 0 is unused on both sides and stays zero; that trend
        // then shows through the comparison of y above.
        EXPECT_EQ(tervok_test::bits_differing(got_tr[a], want_tr[a]), 0u);
      }
    }
  }
}

// ------------------------------------------------------------ rotations

TEST(Rotations, FixedAngleAndSpinPhase) {
  float x = 1.0f, y = 0.0f;
  // A positive angle turns the axes, not the vector: x' = x cos + y sin and y' = -x sin + y cos,
  // so (1, 0) becomes (0, -1).
  rotapla(x, y, 90.0f);
  EXPECT_NEAR(x, 0.0f, 1e-7f);
  EXPECT_NEAR(y, -1.0f, 1e-7f);

  // fs = 0: every pair turned by phi0 alone.
  std::vector<float> xs = {1.0f, 0.0f, 2.0f}, ys = {0.0f, 1.0f, 2.0f};
  trotfix(xs, ys, 3, 8.0f, 0.0f, 30.0f);
  const double c = std::cos(kPi / 6.0), s = std::sin(kPi / 6.0);
  EXPECT_NEAR(xs[0], c, 1e-6);
  EXPECT_NEAR(ys[0], -s, 1e-6);
  EXPECT_NEAR(xs[1], s, 1e-6);
  EXPECT_NEAR(ys[1], c, 1e-6);
  // The pair (2, 2) uses both terms of each formula: 2(c + s) = 2.732 and 2(c - s) = 0.732.
  EXPECT_NEAR(xs[2], 2.0 * (c + s), 1e-6);
  EXPECT_NEAR(ys[2], 2.0 * (c - s), 1e-6);

  // With a spin frequency, pair i is turned by phi0 - 2 pi fs (i-1)/fe.
  const int n = 50;
  std::vector<float> xa(n, 1.0f), ya(n, 0.0f);
  trotfix(xa, ya, n, 10.0f, 0.7f, 15.0f);
  for (int i = 1; i <= n; ++i) {
    // Each pair turns 360 * 0.7 / 10 = 25.2 degrees further back: 15, then -10.2, and so on. The
    // 49 steps cover more than three turns, so an error that builds up along the series would
    // show.
    const double phi = 15.0 * kPi / 180.0 - 2.0 * kPi * 0.7 * (i - 1) / 10.0;
    EXPECT_NEAR(xa[i - 1], std::cos(phi), 1e-5) << i;
    EXPECT_NEAR(ya[i - 1], -std::sin(phi), 1e-5) << i;
  }
}

}  // namespace

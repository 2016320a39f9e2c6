#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/console.hpp"
#include "deconvolib/deconvo.hpp"
#include "gainantlib/gainant.hpp"

namespace {

using cplx = std::complex<float>;
using cdbl = std::complex<double>;
using deconvolib::deconvo;
using deconvolib::filtond;
using tervok_test::console;

constexpr double kPi = 3.14159265358979323846;

// A tone of amplitude a at frequency f sampled at fe: a cos(2 pi f t + ph),
// t = (k-1)/fe.
std::vector<float> tone(int n, double fe, double f, double a, double ph) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) x[k] = static_cast<float>(a * std::cos(2.0 * kPi * f * k / fe + ph));
  return x;
}

// Weight of the trapezoidal taper at point i (from 1), in double.
double taper(int i, int n) {
  // With n = 64, na is 4 and points 1 to 4 weigh 0, 1/3, 2/3 and 1, mirrored at the other end
  // through e. Lengths below 16 have no taper, and na = 1 is treated apart to avoid 0/0.
  const int na = n / 16;
  if (na == 0) return 1.0;
  const int e = std::min(i, n - i + 1);
  if (e > na) return 1.0;
  return na == 1 ? 0.0 : static_cast<double>(e - 1) / (na - 1);
}

std::vector<float> minus_mean(const std::vector<float>& x) {
  double sum = 0.0;
  for (float v : x) sum += static_cast<double>(v);
  std::vector<float> y = x;
  for (float& v : y) v = static_cast<float>(static_cast<double>(v) - sum / static_cast<double>(x.size()));
  return y;
}

// ------------------------------------------------------------ providers

// A first-order low-pass sensor of gain 0.5 V/nT and corner 4 Hz. Its
// inverse, 2 (1 + i f/4), acts locally in time, so the taper's end effects
// stay at the ends and the middle of the window comes back exactly.
std::complex<double> low_pass(double f) { return 0.5 / (1.0 + cdbl(0.0, f / 4.0)); }
cplx low_pass_provider(float f, std::int32_t, std::string_view, float) {
  const cdbl h = low_pass(static_cast<double>(f));
  return {static_cast<float>(h.real()), static_cast<float>(h.imag())};
}

cplx unit_provider(float, std::int32_t, std::string_view, float) { return {1.0f, 0.0f}; }

// (1, 0) everywhere except an imaginary part b at one frequency.
float g_odd_f = 0.0f;
float g_odd_b = 0.0f;
cplx odd_provider(float f, std::int32_t, std::string_view, float) {
  // The exact comparison of floats works because the test sets g_odd_f to fe/2 or df/10, the very
  // values asked for the Nyquist bin and for bin 1.
  return f == g_odd_f ? cplx(1.0f, g_odd_b) : cplx(1.0f, 0.0f);
}

// ------------------------------------------------------------ deconvo

TEST(Deconvo, KnownToneInVoltsComesBackInNanotesla) {
  // The window lasts 128 s, so 0.25, 1 and 3 Hz make 32, 128 and 384 whole cycles; their mean is 0
  // and centring takes nothing from them.
  constexpr int n = 2048;
  const float fe = 16.0f;  // df = 1/128 Hz
  std::vector<cplx> s(n);
  for (double f : {0.25, 1.0, 3.0}) {
    SCOPED_TRACE("f = " + std::to_string(f));
    const double b = 3.0;
    const double ph = 0.4;
    const cdbl h = low_pass(f);
    // The input is what the sensor would deliver: at 3 Hz the gain is 0.5/1.25 = 0.4, so 3 nT
    // arrive as 1.2 V with the phase shifted by arg(h). Dividing by h must give back want.
    std::vector<float> x = tone(n, fe, f, b * std::abs(h), ph + std::arg(h));
    const std::vector<float> want = tone(n, fe, f, b, ph);
    console con;
    deconvo(x, s, n, 0.0f, fe / 2.0f, fe, low_pass_provider, 1, "cal", 0.0f);
    EXPECT_EQ(con.out.str(), "");
    double worst = 0.0, mid = 0.0;
    // worst covers points 129 to 1920, those beyond the 128 tapered points of each end; mid covers
    // 513 to 1536.
    for (int i = n / 16 + 1; i <= n - n / 16; ++i) worst = std::max(worst, static_cast<double>(std::abs(x[i - 1] - want[i - 1])));
    for (int i = n / 4 + 1; i <= n - n / 4; ++i) mid = std::max(mid, static_cast<double>(std::abs(x[i - 1] - want[i - 1])));
    // The middle half comes back to 1e-5 of the amplitude; next to the taper
    // its corners ring at the 1e-3 level.
    EXPECT_LT(mid, 1e-5 * b);
    EXPECT_LT(worst, 2e-3 * b);
  }
}

TEST(Deconvo, UnitProviderGivesTheInputLessItsMeanTimesTheTaper) {
  constexpr int n = 256;
  std::vector<float> x(n);
  for (int k = 0; k < n; ++k) x[k] = static_cast<float>(1.5 + std::sin(0.37 * k) + 0.2 * std::cos(2.1 * k));
  const std::vector<float> centred = minus_mean(x);
  std::vector<cplx> s(n);
  console con;
  deconvo(x, s, n, 0.0f, 4.0f, 8.0f, unit_provider, 3, "cal", 0.0f);
  EXPECT_EQ(con.out.str(), "");
  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(x[i - 1], static_cast<double>(centred[i - 1]) * taper(i, n), 2e-6) << "point " << i;
    EXPECT_EQ(x[i - 1], s[i - 1].real());
  }
}

// The system's own provider with a flat table: the band-limited waveform is
// divided by the table's gain.
class DeconvoGainant : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test programs running at the same time out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() / ("deconvo_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "flat.cal").string();
    std::ofstream f(path_);
    f << "Flat synthetic sensor of gain 0.25 V/nT on its three axes\n";
    for (int k = 2; k <= 19; ++k) f << "free line " << k << "\n";
    for (char axis : {'X', 'Y', 'Z'}) {
      f << "# This is the " << axis << " axis\n  f  re  im\n  --------\n";
      // Integer j / 2 and the parity of j give steps of 0.5, so j = 3 writes 1.5. The 17 rows end
      // at 8.0 Hz, the upper limit fe/2 of the test, and the table covers the whole band.
      for (int j = 0; j <= 16; ++j) f << "  " << j / 2 << (j % 2 ? ".5" : ".0") << "  0.25  0.0\n";
    }
    f << "END\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(DeconvoGainant, FlatTableDividesByItsGain) {
  constexpr int n = 512;
  const float fe = 16.0f;
  std::vector<float> x = tone(n, fe, 2.0, 0.5, 0.1);
  // Two tones far apart, 2 and 6 Hz, must both come back 4 times larger, since 1/0.25 = 4
  // throughout the table.
  for (int k = 0; k < n; ++k) x[k] += static_cast<float>(0.1 * std::cos(2.0 * kPi * 6.0 * k / static_cast<double>(fe)));
  const std::vector<float> in = minus_mean(x);
  std::vector<cplx> s(n);
  console con;
  gainantlib::initcal(7, dir_.string());
  deconvo(x, s, n, 0.0f, fe / 2.0f, fe, gainantlib::gainant, 2, path_, 0.0f);
  EXPECT_NE(con.out.str().find("calibration file is read."), std::string::npos);
  EXPECT_EQ(con.out.str().find("***deconvo"), std::string::npos);
  for (int i = 1; i <= n; ++i) EXPECT_NEAR(x[i - 1], static_cast<double>(in[i - 1]) * taper(i, n) / 0.25, 5e-5) << i;
}

// The system's provider, counted: what corgain asks of gainant.
int g_gainant_calls = 0;
cplx counted_gainant(float f, std::int32_t ix, std::string_view path, float fe) {
  ++g_gainant_calls;
  return gainantlib::gainant(f, ix, path, fe);
}

std::vector<std::uint32_t> bits(const std::vector<float>& x) {
  std::vector<std::uint32_t> b;
  for (float v : x) b.push_back(std::bit_cast<std::uint32_t>(v));
  return b;
}
std::vector<std::uint32_t> bits(const std::vector<cplx>& s) {
  std::vector<std::uint32_t> b;
  for (const cplx& v : s) {
    b.push_back(std::bit_cast<std::uint32_t>(v.real()));
    b.push_back(std::bit_cast<std::uint32_t>(v.imag()));
  }
  return b;
}

// Writes a table from 0 to 8 Hz every 0.5 Hz whose values differ from axis
// to axis and from file to file.
std::string write_sloped_table(const std::filesystem::path& dir, const std::string& name,
                               double slope) {
  const std::string p = (dir / name).string();
  std::ofstream f(p);
  f << "Sloped synthetic sensor\n";
  for (int k = 2; k <= 19; ++k) f << "free line " << k << "\n";
  for (int ix = 1; ix <= 3; ++ix) {
    f << "# This is axis " << ix << "\n  f  re  im\n  --------\n";
    for (int j = 0; j <= 16; ++j) {
      char line[64];
      std::snprintf(line, sizeof line, "  %.1f  %.4f  %.4f\n", j * 0.5, 0.25 + slope * ix * j,
                    -0.5 * slope * j);
      f << line;
    }
  }
  f << "END\n";
  return p;
}

// Windows of three axes through gainant, keeping the divisors with its
// generation, give the bytes, lines and stops of the same windows asking it
// every bin; gainant is asked again for an axis exactly when a file was
// loaded during its last window, a stop left nothing kept, or the window's
// length, sample rate or path changed.
TEST_F(DeconvoGainant, KeptDivisorsGiveTheBytesLinesAndStopsOfEveryCall) {
  const std::string c = write_sloped_table(dir_, "first.cal", 0.01);
  const std::string d = write_sloped_table(dir_, "second.cal", 0.02);
  struct Window {
    const char* what;
    int n;
    float fe;
    std::string path;
    std::array<int, 3> calls;  // gainant calls per axis when kept
  };
  const Window windows[] = {
      {"first, loads", 256, 16.0f, c, {256, 256, 256}},
      {"second", 256, 16.0f, c, {256, 0, 0}},
      {"third", 256, 16.0f, c, {0, 0, 0}},
      {"another length", 128, 16.0f, c, {128, 128, 128}},
      {"another sample rate", 128, 12.0f, c, {128, 128, 128}},
      {"FE > FMAX CAL at bin 1", 128, 40.0f, c, {1, 1, 1}},
      {"after the stops", 128, 12.0f, c, {128, 128, 128}},
      {"another file, loads", 128, 12.0f, d, {128, 128, 128}},
      {"next", 128, 12.0f, d, {128, 0, 0}},
      {"back to the first, loads", 128, 12.0f, c, {128, 128, 128}},
      {"and to the second, loads", 128, 12.0f, d, {128, 128, 128}},
      {"next", 128, 12.0f, d, {128, 0, 0}},
      {"next", 128, 12.0f, d, {0, 0, 0}},
  };
  struct Result {
    std::vector<std::uint32_t> x, s;
    std::string out, err;
    int status;
  };
  // Both runs start from a file other than the last of the windows, so that
  // each window loads in both where it loads in one.
  std::vector<Result> results[2];
  for (int kept = 1; kept >= 0; --kept) {
    SCOPED_TRACE(kept ? "kept" : "asked every bin");
    {
      console con;
      gainantlib::initcal(7, dir_.string());
    }
    for (std::size_t k = 0; k < std::size(windows); ++k) {
      const Window& w = windows[k];
      SCOPED_TRACE(w.what);
      for (std::int32_t ix = 1; ix <= 3; ++ix) {
        SCOPED_TRACE(ix);
        std::vector<float> x =
            tone(w.n, static_cast<double>(w.fe), 1.0 + 0.25 * ix, 0.5, 0.1 * static_cast<double>(k));
        std::vector<cplx> s(static_cast<std::size_t>(w.n));
        console con;
        g_gainant_calls = 0;
        const int status = tervok_test::end_status([&] {
          deconvo(x, s, w.n, 0.0f, w.fe / 2.0f, w.fe, counted_gainant, ix, w.path, 0.0f,
                  kept ? gainantlib::gainant_generation : nullptr);
        });
        EXPECT_EQ(g_gainant_calls, kept ? w.calls[static_cast<std::size_t>(ix - 1)]
                                        : (status == -1 ? w.n : 1));
        results[kept].push_back({bits(x), bits(s), con.out.str(), con.err.str(), status});
      }
    }
  }
  ASSERT_EQ(results[0].size(), results[1].size());
  for (std::size_t k = 0; k < results[0].size(); ++k) {
    SCOPED_TRACE(std::string(windows[k / 3].what) + ", axis " + std::to_string(k % 3 + 1));
    const Result& asked = results[0][k];
    const Result& kept = results[1][k];
    EXPECT_EQ(kept.x, asked.x);
    EXPECT_EQ(kept.s, asked.s);
    EXPECT_EQ(kept.out, asked.out);
    EXPECT_EQ(kept.err, asked.err);
    EXPECT_EQ(kept.status, asked.status);
  }
  // The loads and the stops are there to compare: the first window of axis
  // 1 reads the file, and the stopping window writes its lines.
  EXPECT_NE(results[1][0].out.find("calibration file is read."), std::string::npos);
  EXPECT_EQ(results[1][1].out, "");
  EXPECT_NE(results[1][15].out.find("    impossible !"), std::string::npos);
  EXPECT_EQ(results[1][15].err,
            "STOP GAINANT        *** ABORTED ! FE > FMAX CAL              ***\n");
  EXPECT_NE(results[1][21].out.find("calibration file is read."), std::string::npos);
}

TEST(Deconvo, ImaginaryResidueWarnsWithTheAxisLetter) {
  constexpr int n = 64;
  const float fe = 8.0f;
  const float df = fe / n;
  std::vector<float> x0(n);
  // The alternating -0.5 and 0.5 put clear energy into the Nyquist bin, which an imaginary gain
  // there needs to leave a residue.
  for (int k = 0; k < n; ++k) x0[k] = static_cast<float>(std::cos(1.3 * k) + ((k % 2) ? 0.5 : -0.5));
  struct Case {
    float odd_f, b, flow;
    std::int32_t ix;
    bool warns;
  };
  // Bins 1 and n/2+1 are their own mirror images, so an imaginary part of the gain there has no
  // conjugate partner to cancel it and makes the waveform complex. With df = 0.125 Hz, bin 1 is
  // asked at 0.0125 Hz.
  const Case cases[] = {
      {fe / 2.0f, 0.5f, 0.0f, 2, true},      // the Nyquist bin
      {fe / 2.0f, 1e-6f, 0.0f, 2, false},    // a residue below 1e-5
      // The taper after the centring leaves a mean in bin 1, which survives
      // a lower limit of 0 and not one above 0.
      {df / 10.0f, 0.5f, 0.0f, 1, true},
      {df / 10.0f, 0.5f, df / 2.0f, 1, false},
      {fe / 2.0f, 0.5f, 0.0f, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("f = " + std::to_string(c.odd_f) + ", axis " + std::to_string(c.ix));
    g_odd_f = c.odd_f;
    g_odd_b = c.b;
    std::vector<float> x = x0;
    std::vector<cplx> s(n);
    console con;
    deconvo(x, s, n, c.flow, fe / 2.0f, fe, odd_provider, c.ix, "cal", 0.0f);
    // The ratio of the sums of squares, from the returned series in double.
    double pr = 0.0, pi = 0.0;
    for (const cplx& v : s) {
      pr += std::pow(static_cast<double>(v.real()), 2);
      pi += std::pow(static_cast<double>(v.imag()), 2);
    }
    const std::string out = con.out.str();
    if (!c.warns) {
      EXPECT_EQ(out, "");
      continue;
    }
    const std::string head = std::string("***deconvo: Warning ! Imag/Real part for ") + "XYZ"[c.ix - 1] + " =";
    ASSERT_EQ(out.size(), head.size() + 12 + 1);
    EXPECT_EQ(out.substr(0, head.size()), head);
    const std::string field = out.substr(head.size(), 12);
    // The field is 12 wide, as in "  0.1234E-02": two blanks, "0.", four digits, then the E at
    // index 8.
    EXPECT_EQ(field.substr(0, 4), "  0.");
    EXPECT_EQ(field[8], 'E');
    // Four significant digits are written.
    EXPECT_NEAR(std::stod(field), pi / pr, 1e-3 * pi / pr);
  }
}

TEST(Deconvo, RefusedLengthEndsTheRunBeforeTouchingTheArrays) {
  for (int n : {0, -1, 6, 100, 64}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    std::vector<float> x(n == 64 ? 32 : 8, 1.0f);
    std::vector<cplx> s(x.size(), cplx(7.0f, 7.0f));
    console con;
    EXPECT_EQ(tervok_test::end_status([&] {
                deconvo(x, s, n, 0.0f, 4.0f, 8.0f, unit_provider, 1, "cal", 0.0f);
              }),
              2);
    EXPECT_EQ(x, std::vector<float>(x.size(), 1.0f));
    EXPECT_EQ(s, std::vector<cplx>(x.size(), cplx(7.0f, 7.0f)));
    EXPECT_EQ(con.out.str(), "");
  }
}

// ------------------------------------------------------------ filtond

TEST(Filtond, BandNarrowerThanTheStepIsNotFiltered) {
  constexpr int n = 256;
  const float dt = 1.0f / 16.0f;  // df = 0.0625 Hz
  std::vector<float> x = tone(n, 16.0, 1.0, 1.0, 0.0);
  const std::vector<float> x0 = x;
  std::vector<cplx> s(n, cplx(3.0f, 4.0f));
  console con;
  // The band is 0.05 Hz wide, less than df. The preset (3, 4) in s shows that the work array is
  // not written either.
  filtond(x, s, n, 0.1f, 0.15f, dt, 0);
  EXPECT_EQ(con.out.str(), "\n *** fitlond: |f2-f1| <df, no filtering\n");
  EXPECT_EQ(x, x0);
  EXPECT_EQ(s, std::vector<cplx>(n, cplx(3.0f, 4.0f)));

  // A band exactly one step wide runs: the two bins 0.125 and 0.1875 Hz.
  console con2;
  // 0.125, 0.1875 and 1/16 are exact in binary, so no rounding tips the comparison of the width
  // with df. The 1 Hz tone lies outside the band and comes back as 0.
  filtond(x, s, n, 0.125f, 0.1875f, dt, 0);
  EXPECT_EQ(con2.out.str(), "");
  for (float v : x) EXPECT_NEAR(v, 0.0f, 1e-5f);
}

TEST(Filtond, PassesAToneInsideTheBandAndRemovesOneOutside) {
  constexpr int n = 1024;
  // In 32 s the tones make 16 and 160 whole cycles, so each stays in its own pair of bins and the
  // band limits cut through neither. The offset 0.7 added below goes with the mean.
  const double fe = 32.0;  // df = 1/32 Hz
  const std::vector<float> inside = tone(n, fe, 0.5, 2.0, 0.3);
  const std::vector<float> outside = tone(n, fe, 5.0, 1.0, -1.0);
  std::vector<float> x(n);
  for (int k = 0; k < n; ++k) x[k] = inside[k] + outside[k] + 0.7f;
  std::vector<cplx> s(n);
  console con;
  filtond(x, s, n, 0.2f, 1.0f, static_cast<float>(1.0 / fe), 0);
  EXPECT_EQ(con.out.str(), "");
  for (int k = 0; k < n; ++k) EXPECT_NEAR(x[k], inside[k], 2e-5f) << k;
}

TEST(Filtond, WholeBandAndTaperFlag) {
  constexpr int n = 128;
  std::vector<float> x(n);
  for (int k = 0; k < n; ++k) x[k] = static_cast<float>(0.3 + std::sin(0.9 * k) * std::exp(-0.01 * k));
  const std::vector<float> centred = minus_mean(x);
  for (int iapo : {0, 1, 2}) {
    SCOPED_TRACE("iapo = " + std::to_string(iapo));
    std::vector<float> y = x;
    std::vector<cplx> s(n);
    console con;
    // A step of 0.25 s puts the Nyquist frequency at 2 Hz, so the band keeps all bins and the
    // centred series comes back. Only iapo = 1 applies the taper; 2 acts like 0.
    filtond(y, s, n, 0.0f, 2.0f, 0.25f, iapo);
    EXPECT_EQ(con.out.str(), "");
    for (int i = 1; i <= n; ++i) {
      const double w = iapo == 1 ? taper(i, n) : 1.0;
      EXPECT_NEAR(y[i - 1], static_cast<double>(centred[i - 1]) * w, 2e-6) << i;
    }
  }
}

TEST(Filtond, BandWithoutBinsGivesZerosAndNoWarning) {
  constexpr int n = 64;
  std::vector<float> x = tone(n, 16.0, 2.0, 1.0, 0.0);
  std::vector<cplx> s(n);
  console con;
  // The band is wider than df = 0.25 Hz, so the filter runs, but 9 Hz is above the Nyquist
  // frequency of 8 Hz and all bins are cleared.
  filtond(x, s, n, 9.0f, 10.0f, 1.0f / 16.0f, 0);
  EXPECT_EQ(con.out.str(), "");
  EXPECT_EQ(x, std::vector<float>(n, 0.0f));
}

TEST(Filtond, RefusedLengthEndsTheRunWhenTheFilterRuns) {
  std::vector<float> x(8, 1.0f);
  std::vector<cplx> s(8);
  console con;
  EXPECT_EQ(tervok_test::end_status([&] { filtond(x, s, 6, 0.0f, 8.0f, 0.0625f, 0); }), 2);
  EXPECT_EQ(x, std::vector<float>(8, 1.0f));
  // A length of 0 makes the step infinite: the filter declines before any access.
  console con2;
  filtond(x, s, 0, 0.0f, 8.0f, 0.0625f, 0);
  EXPECT_EQ(con2.out.str(), "\n *** fitlond: |f2-f1| <df, no filtering\n");
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utilitylib/channels.hpp"
#include "support/awkward_series.hpp"
#include "support/console.hpp"
#include "deconvolib/fourier.hpp"

namespace {

using cplx = std::complex<float>;
using cdbl = std::complex<double>;
using deconvolib::fftpatn;

constexpr double kPi = 3.14159265358979323846;

// A deterministic series in [-1, 1), complex, from a linear congruential
// generator of the test's own.
std::vector<cplx> test_series(int n, std::uint32_t seed) {
  std::vector<cplx> s(static_cast<std::size_t>(n));
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  };
  for (cplx& v : s) {
    const float re = next();
    v = {re, next()};
  }
  return s;
}

// The direct discrete Fourier sum in double precision: sign -1 divided by
// n, sign +1 unscaled.
std::vector<cdbl> direct_dft(const std::vector<cplx>& x, int sign) {
  const std::size_t n = x.size();
  std::vector<cdbl> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    cdbl sum = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
      const double a = sign * 2.0 * kPi * static_cast<double>((t * k) % n) / static_cast<double>(n);
      sum += cdbl(x[t].real(), x[t].imag()) * cdbl(std::cos(a), std::sin(a));
    }
    out[k] = sign < 0 ? sum / static_cast<double>(n) : sum;
  }
  return out;
}

// Relative L2 distance and largest element error over the largest modulus.
void compare(const std::vector<cplx>& got, const std::vector<cdbl>& want, double& l2,
             double& peak) {
  double num = 0.0, den = 0.0, maxerr = 0.0, maxmod = 0.0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const double e = std::abs(cdbl(got[i].real(), got[i].imag()) - want[i]);
    num += e * e;
    den += std::norm(want[i]);
    maxerr = std::max(maxerr, e);
    maxmod = std::max(maxmod, std::abs(want[i]));
  }
  l2 = std::sqrt(num / den);
  peak = maxerr / maxmod;
}

// ------------------------------------------------------------ transform

TEST(Fftpatn, MatchesTheDirectSumInBothDirections) {
  for (int n : {1, 2, 4, 8, 16, 64, 256, 1024, 4096}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const std::vector<cplx> x = test_series(n, static_cast<std::uint32_t>(n));
    // Single-precision rounding grows like log2(n) at most.
    const double tol = 1.2e-7 * (std::log2(n) + 1.0) * 4.0;
    for (int flag : {1, -1}) {
      SCOPED_TRACE("flag = " + std::to_string(flag));
      std::vector<cplx> s = x;
      fftpatn(s, n, flag);
      double l2 = 0, peak = 0;
      compare(s, direct_dft(x, flag == 1 ? -1 : 1), l2, peak);
      EXPECT_LT(l2, tol);
      EXPECT_LT(peak, 4.0 * tol);
    }
  }
}

// The transform as its steps are written: the stage count from the
// single-precision logarithm, each stage j by j with the running factor u
// updated by multiplication after each j, the bit reversal and the division
// by n, in the precisions the steps give.
std::vector<cplx> stages_written_out(std::vector<cplx> s, int n, int flag) {
  const auto re = [&](int i) -> float& { return reinterpret_cast<float*>(s.data())[2 * (i - 1)]; };
  const auto im = [&](int i) -> float& { return reinterpret_cast<float*>(s.data())[2 * (i - 1) + 1]; };
  const int m = static_cast<int>(std::log(static_cast<float>(n)) / 0.6931472f + 0.5f);
  for (int l = 1; l <= m; ++l) {
    const int le = 1 << (m - l + 1);
    const int le1 = le / 2;
    const double wr = std::cos(3.14159265358979 / le1);
    const double wi = (flag == 1 ? -1.0 : 1.0) * std::sin(3.14159265358979 / le1);
    double ur = 1.0, ui = 0.0;
    for (int j = 1; j <= le1; ++j) {
      for (int i = j; i <= n; i += le) {
        const int ip = i + le1;
        const float tr = re(i) + re(ip), ti = im(i) + im(ip);
        const double dr = re(i) - re(ip), di = im(i) - im(ip);
        re(ip) = static_cast<float>(dr * ur - di * ui);
        im(ip) = static_cast<float>(dr * ui + di * ur);
        re(i) = tr;
        im(i) = ti;
      }
      const double vr = ur * wr - ui * wi;
      ui = ui * wr + ur * wi;
      ur = vr;
    }
  }
  for (int i = 1, j = 1; i <= n - 1; ++i) {
    if (i < j) std::swap(s[i - 1], s[j - 1]);
    int k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }
  if (flag == 1) {
    for (cplx& v : s) v = {v.real() / static_cast<float>(n), v.imag() / static_cast<float>(n)};
  }
  return s;
}

// Every value must carry the very bits of the steps written out: the order of
// the butterflies within a stage may change, but not one rounding. The series
// mixes magnitudes, signs and signed zeros; the lengths go up and down again
// (so that anything kept from a longer length is used for a shorter one) and
// past the longest stage of 4096 butterflies per group.
TEST(Fftpatn, SameBitsAsTheStepsWrittenOut) {
  const auto bits = [](const std::vector<cplx>& s) {
    std::vector<float> v;
    for (const cplx& c : s) {
      v.push_back(c.real());
      v.push_back(c.imag());
    }
    return v;
  };
  std::uint32_t seed = 2024u;
  for (int n : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 2048,
                64, 2, 8192, 4}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const auto size = static_cast<std::size_t>(n);
    const std::vector<float> re = tervok_test::awkward_series(size, seed++);
    const std::vector<float> im = tervok_test::awkward_series(size, seed++);
    std::vector<cplx> x(size);
    for (std::size_t k = 0; k < size; ++k) x[k] = {re[k], im[k]};
    for (int flag : {1, -1, 1}) {
      SCOPED_TRACE("flag = " + std::to_string(flag));
      std::vector<cplx> s = x;
      fftpatn(s, n, flag);
      EXPECT_EQ(tervok_test::bits_differing(bits(s), bits(stages_written_out(x, n, flag))), 0u);
    }
  }
}

TEST(Fftpatn, AnyFlagOtherThanOneIsTheInverse) {
  const std::vector<cplx> x = test_series(32, 7);
  std::vector<cplx> a = x, b = x;
  fftpatn(a, 32, -1);
  fftpatn(b, 32, 0);
  EXPECT_EQ(a, b);
}

TEST(Fftpatn, RoundTripRestoresTheSeries) {
  for (int n : {2, 128, 2048, 4096}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    const std::vector<cplx> x = test_series(n, 99);
    std::vector<cplx> s = x;
    fftpatn(s, n, 1);
    fftpatn(s, n, -1);
    float maxerr = 0.0f;
    for (std::size_t i = 0; i < x.size(); ++i) maxerr = std::max(maxerr, std::abs(s[i] - x[i]));
    EXPECT_LT(maxerr, 2e-6f);
  }
}

TEST(Fftpatn, ConstantAndCosineLandInTheirBins) {
  constexpr int n = 64;
  std::vector<cplx> s(n, cplx(2.5f, 0.0f));
  fftpatn(s, n, 1);
  EXPECT_FLOAT_EQ(s[0].real(), 2.5f);
  for (int i = 2; i <= n; ++i) EXPECT_LT(std::abs(s[i - 1]), 1e-6f) << "bin " << i;

  // 1 in bin 1 gives n ones.
  std::vector<cplx> e(n, cplx(0.0f, 0.0f));
  e[0] = 1.0f;
  fftpatn(e, n, -1);
  for (const cplx& v : e) EXPECT_EQ(v, cplx(1.0f, 0.0f));

  // cos(2 pi 3 t / n): 0.5 in bins 4 and n-2.
  std::vector<cplx> c(n);
  for (int t = 0; t < n; ++t) c[t] = static_cast<float>(std::cos(2.0 * kPi * 3 * t / n));
  fftpatn(c, n, 1);
  for (int i = 1; i <= n; ++i) {
    const float want = (i == 4 || i == n - 2) ? 0.5f : 0.0f;
    EXPECT_NEAR(c[i - 1].real(), want, 1e-6f) << "bin " << i;
    EXPECT_NEAR(c[i - 1].imag(), 0.0f, 1e-6f) << "bin " << i;
  }
}

// Lengths the transform refuses end the run with exit status 2 before any
// value is touched (the sanitizer build sees any access beyond the array).
TEST(Fftpatn, RefusedLengthsEndTheRunWithStatusTwo) {
  struct Case {
    int n;
    std::size_t size;
    const char* reason;
  };
  const Case cases[] = {
      {0, 8, "Runtime error: Window length 0 of the transform below 1\n"},
      {-4, 8, "Runtime error: Window length -4 of the transform below 1\n"},
      {6, 6, "Runtime error: Window length 6 of the transform not a power of two\n"},
      {12, 16, "Runtime error: Window length 12 of the transform not a power of two\n"},
      {16, 8, "Runtime error: Window length 16 beyond the 8 values of the series\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    tervok_test::console con;
    std::vector<cplx> s(c.size, cplx(1.0f, 2.0f));
    const std::vector<cplx> before = s;
    EXPECT_EQ(tervok_test::end_status([&] { fftpatn(s, c.n, 1); }), 2);
    const std::string err = con.err.str();
    EXPECT_EQ(err.substr(err.find('\n') + 1), c.reason);
    EXPECT_EQ(err.rfind("At line ", 0), 0u);
    EXPECT_EQ(s, before);
    EXPECT_EQ(con.out.str(), "");
  }
}

// ------------------------------------------------------------ taper and mean

TEST(Apotrap, WeightsOfTheTwoEnds) {
  struct Case {
    int n;
    std::vector<double> head;  // weights of points 1 to na, mirrored at the end
  };
  const Case cases[] = {
      {8, {}},
      {15, {}},
      {16, {0.0}},  // one point per end: weight 0, as every end point
      {31, {0.0}},
      {32, {0.0, 1.0}},
      {64, {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    std::vector<cplx> s(static_cast<std::size_t>(c.n), cplx(3.0f, -1.5f));
    deconvolib::apotrap(s, c.n);
    const int na = static_cast<int>(c.head.size());
    for (int i = 1; i <= c.n; ++i) {
      double w = 1.0;
      if (i <= na) w = c.head[i - 1];
      if (i > c.n - na) w = c.head[c.n - i];
      ASSERT_TRUE(std::isfinite(s[i - 1].real())) << "point " << i;
      EXPECT_FLOAT_EQ(s[i - 1].real(), static_cast<float>(3.0 * w)) << "point " << i;
      EXPECT_FLOAT_EQ(s[i - 1].imag(), static_cast<float>(-1.5 * w)) << "point " << i;
    }
  }
}

TEST(Centrac, RemovesAndReturnsTheComplexMean) {
  std::vector<cplx> s = {{1, 10}, {2, 20}, {3, 30}, {6, 40}};
  float armoy = 0, aimoy = 0;
  deconvolib::centrac(s, 4, armoy, aimoy);
  EXPECT_EQ(armoy, 3.0f);
  EXPECT_EQ(aimoy, 25.0f);
  EXPECT_EQ(s, (std::vector<cplx>{{-2, -15}, {-1, -5}, {0, 5}, {3, 15}}));
}

// ------------------------------------------------------------ transfer function

struct Request {
  float f;
  std::int32_t ix;
  std::string path;
  float fe;
};
std::vector<Request> g_requests;
cplx g_value{2.0f, 1.0f};

cplx recording_provider(float f, std::int32_t ix, std::string_view path, float fe) {
  g_requests.push_back({f, ix, std::string(path), fe});
  return g_value;
}

TEST(Corgain, AsksEachBinItsFrequencyAndUsesTheConjugateAbove) {
  constexpr int n = 16;
  const float fe = 8.0f;
  const float df = fe / n;
  g_requests.clear();
  g_value = {2.0f, 1.0f};
  std::vector<cplx> s(n, cplx(5.0f, 0.0f));
  deconvolib::corgain(s, n, df, fe, recording_provider, 2, "cal/path.cal");
  ASSERT_EQ(g_requests.size(), static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    SCOPED_TRACE("bin " + std::to_string(i));
    const Request& r = g_requests[i - 1];
    const int k = i <= n / 2 ? i - 1 : n + 1 - i;
    EXPECT_EQ(r.f, i == 1 ? df / 10.0f : static_cast<float>(k) * df);
    EXPECT_EQ(r.ix, 2);
    EXPECT_EQ(r.path, "cal/path.cal");
    EXPECT_EQ(r.fe, fe);
    // 5 / (2 + i) = 2 - i; 5 / (2 - i) = 2 + i.
    const cplx want = i <= n / 2 ? cplx(2.0f, -1.0f) : cplx(2.0f, 1.0f);
    EXPECT_NEAR(s[i - 1].real(), want.real(), 1e-6f);
    EXPECT_NEAR(s[i - 1].imag(), want.imag(), 1e-6f);
  }
  EXPECT_EQ(g_requests[n / 2].f, fe / 2.0f);  // bin n/2+1 counts as -fe/2
  EXPECT_EQ(g_requests[1].f, df);
  EXPECT_EQ(g_requests[n - 1].f, df);
}

TEST(Corgain, ModulusBelowTheFloorMultipliesByAMillion) {
  for (cplx g : {cplx(0.0f, 0.0f), cplx(5e-7f, -5e-7f)}) {
    g_value = g;
    std::vector<cplx> s(4, cplx(1.5f, -2.0f));
    deconvolib::corgain(s, 4, 0.25f, 1.0f, recording_provider, 1, "p");
    for (const cplx& v : s) {
      EXPECT_FLOAT_EQ(v.real(), 1.5e6f);
      EXPECT_FLOAT_EQ(v.imag(), -2.0e6f);
    }
  }
}

// A modulus of 1e-6 or more is kept, also when both components are below 1e-6:
// the bin is divided by the value itself (bins 3 and 4 of 4 by its
// conjugate). Worked by hand for s = 1.5 - 2i.
TEST(Corgain, ModulusAtOrAboveTheFloorIsKept) {
  struct Case {
    cplx g;
    cplx low, high;  // s/g in bins 1 and 2, s/conj(g) in bins 3 and 4
  };
  const Case cases[] = {
      {{-1e-6f, 0.0f}, {-1.5e6f, 2.0e6f}, {-1.5e6f, 2.0e6f}},
      {{0.0f, 1e-6f}, {-2.0e6f, -1.5e6f}, {2.0e6f, 1.5e6f}},
      // |g| = sqrt(1.06e-12) = 1.0296e-6: (0.35e-6 - 2.55e-6 i)/1.06e-12, and
      // (2.35e-6 - 1.05e-6 i)/1.06e-12 by the conjugate.
      {{9e-7f, 5e-7f}, {330188.68f, -2405660.4f}, {2216981.1f, -990566.04f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.g));
    g_value = c.g;
    std::vector<cplx> s(4, cplx(1.5f, -2.0f));
    deconvolib::corgain(s, 4, 0.25f, 1.0f, recording_provider, 1, "p");
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      const cplx want = i <= 2 ? c.low : c.high;
      EXPECT_NEAR(s[i - 1].real(), want.real(), 2e-6f * std::abs(want));
      EXPECT_NEAR(s[i - 1].imag(), want.imag(), 2e-6f * std::abs(want));
    }
  }
}

// ------------------------------------------------------------ kept divisors

// True when both series hold the very same bits, component by component.
bool same_bits(const std::vector<cplx>& a, const std::vector<cplx>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::bit_cast<std::uint32_t>(a[i].real()) != std::bit_cast<std::uint32_t>(b[i].real()) ||
        std::bit_cast<std::uint32_t>(a[i].imag()) != std::bit_cast<std::uint32_t>(b[i].imag())) {
      return false;
    }
  }
  return true;
}

// Providers with a table of their own, which changes only together with
// their generation; each value depends on every argument and on the table,
// and a quarter of the sample rate gives (0, 0), below the floor.
std::uint64_t g_generation = 0;
float g_table = 1.0f;
int g_calls = 0;
std::uint64_t test_generation() { return g_generation; }

float path_weight(std::string_view path) {
  float w = 0.0f;
  for (char c : path) w = w * 0.5f + static_cast<float>(static_cast<unsigned char>(c)) * 1e-3f;
  return w;
}
cplx table_provider(float f, std::int32_t ix, std::string_view path, float fe) {
  ++g_calls;
  if (f == fe / 4.0f) return {0.0f, 0.0f};
  return {g_table + 0.5f * f - 0.01f * fe + 0.1f * static_cast<float>(ix),
          0.25f * f * g_table - path_weight(path)};
}
cplx other_provider(float f, std::int32_t ix, std::string_view path, float fe) {
  ++g_calls;
  return {2.0f - f / fe, 0.1f * static_cast<float>(ix) + path_weight(path)};
}

// Window after window, the divisors kept give the bits of a call that asks
// the provider every bin, and the provider is asked again exactly when
// something the divisors depend on changed.
TEST(Corgain, KeptDivisorsGiveTheSameBitsAndFollowEveryArgument) {
  const std::string a = "cal/a.cal";
  const std::string b = "cal/b.cal";
  const std::string long_path(300, 'p');
  const int big = 2 * deconvolib::kept_bins;
  struct Window {
    const char* what;
    int n;
    float df, fe;
    std::int32_t ix;
    std::string path;
    deconvolib::provider gain;
    bool new_table;
    int calls;  // provider calls of the call that keeps
  };
  const Window windows[] = {
      {"first window of X", 64, 0.125f, 8.0f, 1, a, table_provider, false, 64},
      {"next window of X", 64, 0.125f, 8.0f, 1, a, table_provider, false, 0},
      {"first of Y", 64, 0.125f, 8.0f, 2, a, table_provider, false, 64},
      {"first of Z", 64, 0.125f, 8.0f, 3, a, table_provider, false, 64},
      {"each axis keeps its own: X", 64, 0.125f, 8.0f, 1, a, table_provider, false, 0},
      {"each axis keeps its own: Z", 64, 0.125f, 8.0f, 3, a, table_provider, false, 0},
      {"another path", 64, 0.125f, 8.0f, 1, b, table_provider, false, 64},
      {"back to the first path", 64, 0.125f, 8.0f, 1, a, table_provider, false, 64},
      {"same again", 64, 0.125f, 8.0f, 1, a, table_provider, false, 0},
      {"a trailing blank is another text", 64, 0.125f, 8.0f, 1, a + " ", table_provider, false, 64},
      {"without the blank", 64, 0.125f, 8.0f, 1, a, table_provider, false, 64},
      {"another sample rate", 64, 0.125f, 10.0f, 1, a, table_provider, false, 64},
      {"another step", 64, 0.15625f, 10.0f, 1, a, table_provider, false, 64},
      {"another length", 32, 0.15625f, 10.0f, 1, a, table_provider, false, 32},
      {"same again", 32, 0.15625f, 10.0f, 1, a, table_provider, false, 0},
      {"another provider", 32, 0.15625f, 10.0f, 1, a, other_provider, false, 32},
      {"same again", 32, 0.15625f, 10.0f, 1, a, other_provider, false, 0},
      {"back to the first provider", 32, 0.15625f, 10.0f, 1, a, table_provider, false, 32},
      {"the table changes", 32, 0.15625f, 10.0f, 1, a, table_provider, true, 32},
      {"same again", 32, 0.15625f, 10.0f, 1, a, table_provider, false, 0},
      {"Y, kept before the table changed", 64, 0.125f, 8.0f, 2, a, table_provider, false, 64},
      {"axis 4 is never kept", 32, 0.15625f, 10.0f, 4, a, table_provider, false, 32},
      {"axis 4 again", 32, 0.15625f, 10.0f, 4, a, table_provider, false, 32},
      {"axis 0", 32, 0.15625f, 10.0f, 0, a, table_provider, false, 32},
      {"a path longer than kept", 32, 0.15625f, 10.0f, 1, long_path, table_provider, false, 32},
      {"again", 32, 0.15625f, 10.0f, 1, long_path, table_provider, false, 32},
      {"more bins than kept", big, 0.125f, 8.0f, 1, a, table_provider, false, big},
      {"again", big, 0.125f, 8.0f, 1, a, table_provider, false, big},
      {"X still kept from before", 32, 0.15625f, 10.0f, 1, a, table_provider, false, 0},
  };
  std::uint32_t seed = 11;
  for (const Window& w : windows) {
    SCOPED_TRACE(w.what);
    if (w.new_table) {
      g_table += 0.5f;
      ++g_generation;
    }
    const std::vector<cplx> spectrum = test_series(w.n, ++seed);
    std::vector<cplx> kept = spectrum;
    g_calls = 0;
    deconvolib::corgain(kept, w.n, w.df, w.fe, w.gain, w.ix, w.path, test_generation);
    EXPECT_EQ(g_calls, w.calls);
    std::vector<cplx> asked = spectrum;
    g_calls = 0;
    deconvolib::corgain(asked, w.n, w.df, w.fe, w.gain, w.ix, w.path);
    EXPECT_EQ(g_calls, w.n);
    EXPECT_TRUE(same_bits(kept, asked));
    EXPECT_FALSE(same_bits(kept, spectrum));
  }
}

// A provider that loads its table at the first call with a new path, as the
// system's provider does, and stops the run on a sample rate above 100 Hz for
// any f above 1 Hz.
std::string g_loaded;
cplx loading_provider(float f, std::int32_t ix, std::string_view path, float fe) {
  ++g_calls;
  if (path != g_loaded) {
    g_loaded = path;
    ++g_generation;
  }
  if (fe > 100.0f && f > 1.0f) utilitylib::stop("TEST PROVIDER  *** ABORTED ! FE REFUSED");
  return {1.0f + f, 0.1f * static_cast<float>(ix)};
}

// Divisors made while the provider's state changed are not kept, and a call
// that stops keeps nothing: the same call stops again, with the same text.
TEST(Corgain, NothingKeptFromALoadOrAStop) {
  constexpr int n = 64;
  const std::vector<cplx> spectrum = test_series(n, 3);
  struct Call {
    const char* what;
    float fe;
    std::string path;
    int calls;
    bool stops;
  };
  const Call calls[] = {
      {"loads at its first call", 8.0f, "load.cal", n, false},
      {"made with the table loaded", 8.0f, "load.cal", n, false},
      {"kept", 8.0f, "load.cal", 0, false},
      // Bin 1 asks for df/10, at or below 1 Hz, bin 2 for df = 4 Hz.
      {"stops at bin 2", 256.0f, "load.cal", 2, true},
      {"stops again at bin 2", 256.0f, "load.cal", 2, true},
      {"made again after the stops", 8.0f, "load.cal", n, false},
      {"kept again", 8.0f, "load.cal", 0, false},
  };
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    std::vector<cplx> s = spectrum;
    tervok_test::console con;
    g_calls = 0;
    const int status = tervok_test::end_status([&] {
      deconvolib::corgain(s, n, c.fe / n, c.fe, loading_provider, 2, c.path, test_generation);
    });
    EXPECT_EQ(g_calls, c.calls);
    EXPECT_EQ(status, c.stops ? 0 : -1);
    EXPECT_EQ(con.err.str(), c.stops ? "STOP TEST PROVIDER  *** ABORTED ! FE REFUSED\n" : "");
    if (!c.stops) {
      std::vector<cplx> asked = spectrum;
      deconvolib::corgain(asked, n, c.fe / n, c.fe, loading_provider, 2, c.path);
      EXPECT_TRUE(same_bits(s, asked));
    }
  }
}

// ------------------------------------------------------------ delay and band

TEST(Coretar, OneSampleDelayTurnsBinTwoAndAdvancesTheWaveform) {
  constexpr int n = 32;
  const float fe = 4.0f;
  std::vector<cplx> s(n, cplx(1.0f, 0.0f));
  deconvolib::coretar(s, n, fe, 1.0f / fe);
  EXPECT_NEAR(std::arg(s[1]), 2.0 * kPi / n, 1e-6);
  EXPECT_NEAR(std::arg(s[n - 1]), -2.0 * kPi / n, 1e-6);
  EXPECT_EQ(s[0], cplx(1.0f, 0.0f));

  // Through the transform: the output at sample t is the input at t + 1.
  std::vector<cplx> x = test_series(n, 5);
  std::vector<cplx> w = x;
  fftpatn(w, n, 1);
  deconvolib::coretar(w, n, fe, 1.0f / fe);
  fftpatn(w, n, -1);
  for (int t = 0; t < n; ++t) EXPECT_LT(std::abs(w[t] - x[(t + 1) % n]), 2e-6f) << "t " << t;

  std::vector<cplx> z = x;
  deconvolib::coretar(z, n, fe, 0.0f);
  EXPECT_EQ(z, x);
}

TEST(Filtspe, BothLimitsBelongToTheBand) {
  constexpr int n = 16;
  const float fe = 16.0f;  // df = 1 Hz
  struct Case {
    float flow, fhigh;
    std::vector<int> kept;  // bins left unchanged
  };
  const Case cases[] = {
      {0.5f, 8.0f, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {0.0f, 8.0f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {2.0f, 3.0f, {3, 4, 14, 15}},
      {7.5f, 8.0f, {9}},
      {3.5f, 3.9f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.flow) + " to " + std::to_string(c.fhigh));
    std::vector<cplx> s(n, cplx(1.0f, 1.0f));
    deconvolib::filtspe(s, n, fe / n, c.flow, c.fhigh);
    for (int i = 1; i <= n; ++i) {
      const bool kept = std::find(c.kept.begin(), c.kept.end(), i) != c.kept.end();
      EXPECT_EQ(s[i - 1], kept ? cplx(1.0f, 1.0f) : cplx(0.0f, 0.0f)) << "bin " << i;
    }
  }
}

}  // namespace

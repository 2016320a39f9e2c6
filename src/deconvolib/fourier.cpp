#include "deconvolib/fourier.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "utilitylib/channels.hpp"
#include "utilitylib/slots.hpp"

namespace deconvolib {

namespace {

using cplx = std::complex<float>;

// Constants of the transform: pi slightly below its true value, as the
// transform has always used it, 2 pi for the delay correction and ln 2 for
// the stage count.
constexpr double pi_fft = 3.14159265358979;
constexpr double two_pi_delay = 6.28318530717958;
constexpr float ln2 = 0.6931472f;

// A count beyond the caller's series would reach past it: the run ends as
// for any index beyond a declared limit.
void check_within(std::span<const cplx> s, std::int32_t n,
                  std::source_location where = std::source_location::current()) {
  if (n > 0 && static_cast<std::size_t>(n) > s.size()) {
    utilitylib::fatal_error(utilitylib::unit(utilitylib::stderr_channel, where),
                            "Count " + std::to_string(n) + " beyond the " +
                                std::to_string(s.size()) + " values of the series");
  }
}

// Frequency of bin i: (i-1) df up to n/2, (i-n-1) df above.
float bin_frequency(std::int32_t i, std::int32_t n, float df) {
  const std::int32_t k = i <= n / 2 ? i - 1 : i - n - 1;
  return static_cast<float>(k) * df;
}

// True when the modulus of g, in single precision, is below 1e-6. A component of
// 1e-6 or more in magnitude settles it without the modulus, which is never
// below either component.
bool below_floor(cplx g) {
  constexpr float floor = 1e-6f;
  if (std::fabs(g.real()) >= floor || std::fabs(g.imag()) >= floor) return false;
  return std::hypot(g.real(), g.imag()) < floor;
}

// Complex division in single precision by Smith's method, which scales by
// the larger component so that no intermediate overflows needlessly.
cplx divide(cplx a, cplx b) {
  const float ar = a.real();
  const float ai = a.imag();
  const float br = b.real();
  const float bi = b.imag();
  if (std::fabs(br) < std::fabs(bi)) {
    const float ratio = br / bi;
    const float div = br * ratio + bi;
    return {(ar * ratio + ai) / div, (ai * ratio - ar) / div};
  }
  const float ratio = bi / br;
  const float div = bi * ratio + br;
  return {(ai * ratio + ar) / div, (ai - ar * ratio) / div};
}

// The divisor of bin i: the provider's value at the bin's |f| (bin 1 at
// df/10), its conjugate above n/2, (1e-6, 0) for a modulus below 1e-6.
cplx divisor(provider gain, std::int32_t i, std::int32_t n, float df, float fe, std::int32_t ix,
             std::string_view path) {
  const float f = i == 1 ? df / 10.0f : bin_frequency(i, n, df);
  cplx g = gain(std::fabs(f), ix, path, fe);
  if (i > n / 2) g = std::conj(g);
  if (below_floor(g)) g = {1e-6f, 0.0f};
  return g;
}

// The divisors of corgain's last spectrum of one axis and everything they
// were made from: the provider, its generation function and the count it
// gave before the first call, n, df, fe (as bits, so that the same bits are
// the same argument) and the path text; ix is the axis of the set. One set
// per axis 1 to 3, in fixed tables for the run.
constexpr std::size_t kept_axes = 3;
constexpr std::size_t kept_path = 255;

struct kept_divisors {
  bool valid = false;
  provider gain = nullptr;
  provider_generation generation = nullptr;
  std::uint64_t count = 0;
  std::int32_t n = 0;
  std::uint32_t df = 0;
  std::uint32_t fe = 0;
  std::size_t path_size = 0;
  std::array<char, kept_path> path{};
  std::array<cplx, kept_bins> g{};
};
std::array<kept_divisors, kept_axes> kept_by_axis;

// The set that keeps the divisors of a call, nullptr when none may: no
// generation, an axis outside 1 to 3, a path longer than kept, or a count of
// bins outside 1 to kept_bins.
kept_divisors* keeper_for(std::int32_t n, std::int32_t ix, std::string_view path,
                          provider_generation generation) {
  if (generation == nullptr || ix < 1 || ix > static_cast<std::int32_t>(kept_axes) || n < 1 ||
      n > kept_bins || path.size() > kept_path) {
    return nullptr;
  }
  return &kept_by_axis[utilitylib::slot_of(ix)];
}

// True when the set was made by this provider, with this n, df, fe and path
// text, and the provider's state has kept its generation since.
bool holds(const kept_divisors& k, provider gain, provider_generation generation,
           std::int32_t n, float df, float fe, std::string_view path) {
  return k.valid && k.gain == gain && k.generation == generation && k.n == n &&
         k.df == std::bit_cast<std::uint32_t>(df) && k.fe == std::bit_cast<std::uint32_t>(fe) &&
         std::string_view(k.path.data(), k.path_size) == path && generation() == k.count;
}

void keep(kept_divisors& k, provider gain, provider_generation generation, std::uint64_t count,
          std::int32_t n, float df, float fe, std::string_view path) {
  k.gain = gain;
  k.generation = generation;
  k.count = count;
  k.n = n;
  k.df = std::bit_cast<std::uint32_t>(df);
  k.fe = std::bit_cast<std::uint32_t>(fe);
  k.path_size = path.size();
  std::copy(path.begin(), path.end(), k.path.begin());
  k.valid = true;
}

// The running factor of a stage, u = u w, in double precision.
void next_factor(double& ur, double& ui, double wr, double wi) {
  const double vr = ur * wr - ui * wi;
  ui = ui * wr + ur * wi;
  ur = vr;
}

// The running factors u_j (j = 1 to le1) of a stage of groups of le1
// butterflies, real and imaginary components side by side: u_1 = (1, 0) and
// u_(j+1) = u_j w, w = (cos(pi/le1), -+sin(pi/le1)), by the multiplications
// of the stage loop itself. They depend on le1 and the direction alone, not
// on n, so the factors of each le1 up to kept_half are made at the first
// transform that needs them and kept for the run, in two fixed tables (one
// per direction) of 2 (2 kept_half - 1) doubles each, those of le1 from
// entry 2 (le1 - 1) on; nothing is allocated.
constexpr std::int32_t kept_stages = 13;
constexpr std::int32_t kept_half = std::int32_t{1} << (kept_stages - 1);

struct stage_factors {
  std::array<double, 2 * (2 * kept_half - 1)> u{};
  std::array<bool, kept_stages> made{};
};
stage_factors forward_factors;
stage_factors inverse_factors;

const double* factors_of(std::int32_t le1, bool forward) {
  stage_factors& t = forward ? forward_factors : inverse_factors;
  const int k = std::countr_zero(static_cast<std::uint32_t>(le1));
  double* const u = t.u.data() + 2 * (le1 - 1);
  if (!t.made[static_cast<std::size_t>(k)]) {
    const double sign = forward ? -1.0 : 1.0;
    const double wr = std::cos(pi_fft / le1);
    const double wi = sign * std::sin(pi_fft / le1);
    double ur = 1.0;
    double ui = 0.0;
    for (std::int32_t j = 0; j < le1; ++j) {
      u[2 * j] = ur;
      u[2 * j + 1] = ui;
      next_factor(ur, ui, wr, wi);
    }
    t.made[static_cast<std::size_t>(k)] = true;
  }
  return u;
}

// One butterfly on the values at a and b (real and imaginary components) with the
// factor u: a + b in single precision into a, the single-precision difference
// a - b times u, in double precision and rounded to single, into b.
void butterfly(float* a, float* b, const double* u) {
  const float ar = a[0], ai = a[1];
  const float br = b[0], bi = b[1];
  const auto dr = static_cast<double>(ar - br);
  const auto di = static_cast<double>(ai - bi);
  b[0] = static_cast<float>(dr * u[0] - di * u[1]);
  b[1] = static_cast<float>(dr * u[1] + di * u[0]);
  a[0] = ar + br;
  a[1] = ai + bi;
}

// Two neighbouring butterflies of a group, (a, b) and (a + 2, b + 2) with
// the factors u and u + 2, each as butterfly() works it: every value is read
// before any is written, so that the compiler works the components side by side.
void butterfly_pair(float* a, float* b, const double* u) {
  const float a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
  const float b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
  const float t0 = a0 + b0, t1 = a1 + b1, t2 = a2 + b2, t3 = a3 + b3;
  const auto d0 = static_cast<double>(a0 - b0);
  const auto d1 = static_cast<double>(a1 - b1);
  const auto d2 = static_cast<double>(a2 - b2);
  const auto d3 = static_cast<double>(a3 - b3);
  const double e0 = d0 * u[0] - d1 * u[1];
  const double e1 = d0 * u[1] + d1 * u[0];
  const double e2 = d2 * u[2] - d3 * u[3];
  const double e3 = d2 * u[3] + d3 * u[2];
  b[0] = static_cast<float>(e0);
  b[1] = static_cast<float>(e1);
  b[2] = static_cast<float>(e2);
  b[3] = static_cast<float>(e3);
  a[0] = t0;
  a[1] = t1;
  a[2] = t2;
  a[3] = t3;
}

}  // namespace

void check_length(std::int32_t n, std::size_t size, std::source_location where) {
  const utilitylib::unit u(utilitylib::stderr_channel, where);
  auto length = [n] { return "Window length " + std::to_string(n); };
  // The butterflies of any other length reach beyond the n values.
  if (n < 1) utilitylib::fatal_error(u, length() + " of the transform below 1");
  if ((n & (n - 1)) != 0) {
    utilitylib::fatal_error(u, length() + " of the transform not a power of two");
  }
  if (static_cast<std::size_t>(n) > size) {
    utilitylib::fatal_error(u, length() + " beyond the " + std::to_string(size) +
                                   " values of the series");
  }
}

void fftpatn(std::span<cplx> s, std::int32_t n, std::int32_t flag) {
  check_length(n, s.size());
  // The values as pairs of floats, which the complex type is laid out as:
  // the butterflies read and write the components directly.
  float* const v = reinterpret_cast<float*>(s.data());

  const std::int32_t m =
      static_cast<std::int32_t>(std::log(static_cast<float>(n)) / ln2 + 0.5f);
  const bool forward = flag == 1;
  for (std::int32_t l = 1; l <= m; ++l) {
    const std::int32_t le = std::int32_t{1} << (m - l + 1);
    const std::int32_t le1 = le / 2;
    if (le1 == 1) {
      // Groups of one butterfly, whose factor is u = (1, 0), two groups at a
      // time; a series of two values is one group.
      const double* u = factors_of(1, forward);
      std::int32_t i = 0;
      for (; i + 4 <= n; i += 4) {
        float* const p = v + 2 * i;
        butterfly(p, p + 2, u);
        butterfly(p + 4, p + 6, u);
      }
      if (i < n) butterfly(v + 2 * i, v + 2 * i + 2, u);
    } else if (le1 <= kept_half) {
      // Group by group, two butterflies at a time: the values of a group and
      // the factors lie side by side, so the two are worked as one vector.
      const double* u = factors_of(le1, forward);
      for (std::int32_t first = 0; first < n; first += le) {
        float* const top = v + 2 * first;
        float* const bottom = top + 2 * le1;
        for (std::int32_t j = 0; j < le1; j += 2) {
          butterfly_pair(top + 2 * j, bottom + 2 * j, u + 2 * j);
        }
      }
    } else {
      // A stage longer than the kept factors makes its own as it goes, j by j.
      const double sign = forward ? -1.0 : 1.0;
      const double wr = std::cos(pi_fft / le1);
      const double wi = sign * std::sin(pi_fft / le1);
      double u[2] = {1.0, 0.0};
      for (std::int32_t j = 0; j < le1; ++j) {
        for (std::int32_t i = j; i < n; i += le) butterfly(v + 2 * i, v + 2 * (i + le1), u);
        next_factor(u[0], u[1], wr, wi);
      }
    }
  }

  std::int32_t j = 1;
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(v[2 * (i - 1)], v[2 * (j - 1)]);
      std::swap(v[2 * (i - 1) + 1], v[2 * (j - 1) + 1]);
    }
    std::int32_t k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }

  if (forward) {
    const float fn = static_cast<float>(n);
    std::int32_t k = 0;
    // Four components at a time (two values), as one vector, then the last value
    // of a series of one.
    for (; k + 4 <= 2 * n; k += 4) {
      float* const p = v + k;
      p[0] /= fn;
      p[1] /= fn;
      p[2] /= fn;
      p[3] /= fn;
    }
    for (; k < 2 * n; ++k) v[k] /= fn;
  }
}

void apotrap(std::span<cplx> s, std::int32_t n) {
  check_within(s, n);
  const std::int32_t na = n / 16;
  for (std::int32_t i = 1; i <= na; ++i) {
    // With one point per end (na = 1) the ratio would be 0/0: that point
    // takes the weight 0 of every other taper's end point.
    const double a = na > 1 ? static_cast<double>(i - 1) / static_cast<double>(na - 1) : 0.0;
    for (const std::int32_t k : {i, n - i + 1}) {
      cplx& v = s[utilitylib::slot_of(k)];
      v = {static_cast<float>(static_cast<double>(v.real()) * a),
           static_cast<float>(static_cast<double>(v.imag()) * a)};
    }
  }
}

void centrac(std::span<cplx> s, std::int32_t n, float& armoy, float& aimoy) {
  armoy = 0.0f;
  aimoy = 0.0f;
  if (n < 1) return;
  check_within(s, n);
  const auto series = s.first(static_cast<std::size_t>(n));
  float sr = 0.0f;
  float si = 0.0f;
  for (const cplx& v : series) {
    sr += v.real();
    si += v.imag();
  }
  armoy = sr / static_cast<float>(n);
  aimoy = si / static_cast<float>(n);
  for (cplx& v : series) v = {v.real() - armoy, v.imag() - aimoy};
}

void corgain(std::span<cplx> s, std::int32_t n, float df, float fe, provider gain,
             std::int32_t ix, std::string_view path, provider_generation generation) {
  check_within(s, n);
  kept_divisors* const kept = keeper_for(n, ix, path, generation);
  // Every call that made a kept set returned: a stop ends the run, and a set
  // left half made by one is never marked kept. The frequencies of the bins
  // follow from n and df alone, so each call now would have the very
  // arguments of one then; with the provider's generation the same since
  // before the first of them, each would repeat what it did: give the same
  // value, load nothing, print nothing and stop nowhere (a provider that
  // stops for some f and fe stopped when the set was made, and no set was
  // kept). Skipping them changes nothing but the provider's count of calls.
  const bool reuse = kept != nullptr && holds(*kept, gain, generation, n, df, fe, path);
  const bool make = kept != nullptr && !reuse;
  std::uint64_t count = 0;
  if (make) {
    kept->valid = false;
    count = generation();
  }
  // One loop for the three ways, so that the division is written once.
  for (std::int32_t i = 1; i <= n; ++i) {
    const auto k = utilitylib::slot_of(i);
    const cplx g = reuse ? kept->g[k] : divisor(gain, i, n, df, fe, ix, path);
    if (make) kept->g[k] = g;
    s[k] = divide(s[k], g);
  }
  // A set made while the provider's state changed (a file loaded at the
  // first call) may not hold for the calls before the change: not kept.
  if (make && generation() == count) keep(*kept, gain, generation, count, n, df, fe, path);
}

void coretar(std::span<cplx> s, std::int32_t n, float fe, float tau) {
  check_within(s, n);
  const float t = static_cast<float>(n) / fe;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t k = i <= n / 2 ? i - 1 : i - n - 1;
    const double theta = k * two_pi_delay * static_cast<double>(tau) / static_cast<double>(t);
    // The turn by a zero angle (every bin when tau is 0) is (1, +-0), the
    // cosine and sine of +-0, without calling them.
    const double c = theta == 0.0 ? 1.0 : std::cos(theta);
    const double sn = theta == 0.0 ? theta : std::sin(theta);
    cplx& v = s[utilitylib::slot_of(i)];
    const auto re = static_cast<double>(v.real());
    const auto im = static_cast<double>(v.imag());
    v = {static_cast<float>(re * c - im * sn), static_cast<float>(re * sn + im * c)};
  }
}

void filtspe(std::span<cplx> s, std::int32_t n, float df, float flow, float fhigh) {
  check_within(s, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    const float f = std::fabs(bin_frequency(i, n, df));
    if (f < flow || f > fhigh) s[utilitylib::slot_of(i)] = {0.0f, 0.0f};
  }
}

}  // namespace deconvolib

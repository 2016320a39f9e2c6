#include "spectral.hpp"

#include <cmath>
#include <string>

#include "channels.hpp"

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
  // the butterflies read and write the parts directly.
  float* const v = reinterpret_cast<float*>(s.data());
  auto re = [v](std::int32_t i) -> float& { return v[2 * (i - 1)]; };
  auto im = [v](std::int32_t i) -> float& { return v[2 * (i - 1) + 1]; };

  const std::int32_t m =
      static_cast<std::int32_t>(std::log(static_cast<float>(n)) / ln2 + 0.5f);
  const double sign = flag == 1 ? -1.0 : 1.0;
  for (std::int32_t l = 1; l <= m; ++l) {
    const std::int32_t le = std::int32_t{1} << (m - l + 1);
    const std::int32_t le1 = le / 2;
    const double wr = std::cos(pi_fft / le1);
    const double wi = sign * std::sin(pi_fft / le1);
    double ur = 1.0;
    double ui = 0.0;
    for (std::int32_t j = 1; j <= le1; ++j) {
      for (std::int32_t i = j; i <= n; i += le) {
        const std::int32_t ip = i + le1;
        const float ar = re(i), ai = im(i);
        const float br = re(ip), bi = im(ip);
        // The difference is formed in single precision, its product with u in double.
        const auto dr = static_cast<double>(ar - br);
        const auto di = static_cast<double>(ai - bi);
        re(ip) = static_cast<float>(dr * ur - di * ui);
        im(ip) = static_cast<float>(dr * ui + di * ur);
        re(i) = ar + br;
        im(i) = ai + bi;
      }
      const double vr = ur * wr - ui * wi;
      ui = ui * wr + ur * wi;
      ur = vr;
    }
  }

  std::int32_t j = 1;
  for (std::int32_t i = 1; i <= n - 1; ++i) {
    if (i < j) {
      std::swap(re(i), re(j));
      std::swap(im(i), im(j));
    }
    std::int32_t k = n / 2;
    while (k < j) {
      j -= k;
      k /= 2;
    }
    j += k;
  }

  if (flag == 1) {
    const float fn = static_cast<float>(n);
    for (std::int32_t k = 0; k < 2 * n; ++k) v[k] /= fn;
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
      cplx& v = s[static_cast<std::size_t>(k - 1)];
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
             std::int32_t ix, std::string_view path) {
  check_within(s, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    const float f = i == 1 ? df / 10.0f : bin_frequency(i, n, df);
    cplx g = gain(std::fabs(f), ix, path, fe);
    if (i > n / 2) g = std::conj(g);
    if (std::hypot(g.real(), g.imag()) < 1e-6f) g = {1e-6f, 0.0f};
    cplx& v = s[static_cast<std::size_t>(i - 1)];
    v = divide(v, g);
  }
}

void coretar(std::span<cplx> s, std::int32_t n, float fe, float tau) {
  check_within(s, n);
  const float t = static_cast<float>(n) / fe;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t k = i <= n / 2 ? i - 1 : i - n - 1;
    const double theta = k * two_pi_delay * static_cast<double>(tau) / static_cast<double>(t);
    const double c = std::cos(theta);
    const double sn = std::sin(theta);
    cplx& v = s[static_cast<std::size_t>(i - 1)];
    const auto re = static_cast<double>(v.real());
    const auto im = static_cast<double>(v.imag());
    v = {static_cast<float>(re * c - im * sn), static_cast<float>(re * sn + im * c)};
  }
}

void filtspe(std::span<cplx> s, std::int32_t n, float df, float flow, float fhigh) {
  check_within(s, n);
  for (std::int32_t i = 1; i <= n; ++i) {
    const float f = std::fabs(bin_frequency(i, n, df));
    if (f < flow || f > fhigh) s[static_cast<std::size_t>(i - 1)] = {0.0f, 0.0f};
  }
}

}  // namespace deconvolib

#include "deconvolib/deconvo.hpp"

#include <algorithm>
#include <cmath>

#include "utilitylib/channels.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/slots.hpp"

namespace deconvolib {

namespace {

using cplx = std::complex<float>;

// The checks of the transform, made before the waveform is copied so that
// nothing is read or written beyond either array.
void check_window(std::span<const float> xio, std::span<const cplx> s, std::int32_t n,
                  std::source_location where = std::source_location::current()) {
  check_length(n, std::min(xio.size(), s.size()), where);
}

void load_real(std::span<const float> xio, std::span<cplx> s, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = {xio[static_cast<std::size_t>(i)], 0.0f};
}

// Takes the real parts back into the waveform and gives the ratio of the
// squared imaginary parts to the squared real parts, summed in single
// precision; 0/0 (an all-zero series) gives NaN, which exceeds no threshold.
float unload_real(std::span<float> xio, std::span<const cplx> s, std::int32_t n) {
  float pr = 0.0f;
  float pi = 0.0f;
  for (std::int32_t i = 0; i < n; ++i) {
    const cplx v = s[static_cast<std::size_t>(i)];
    xio[static_cast<std::size_t>(i)] = v.real();
    pr += v.real() * v.real();
    pi += v.imag() * v.imag();
  }
  return pi / pr;
}

constexpr float residue_limit = 1e-5f;

}  // namespace

void deconvo(std::span<float> xio, std::span<cplx> s, std::int32_t n, float flow, float fhigh,
             float fe, provider gain, std::int32_t ix, std::string_view path, float tau,
             provider_generation generation) {
  check_window(xio, s, n);
  const float df = fe / static_cast<float>(n);
  load_real(xio, s, n);
  float armoy = 0.0f;
  float aimoy = 0.0f;
  centrac(s, n, armoy, aimoy);
  apotrap(s, n);
  fftpatn(s, n, 1);
  corgain(s, n, df, fe, gain, ix, path, generation);
  coretar(s, n, fe, tau);
  filtspe(s, n, df, flow, fhigh);
  fftpatn(s, n, -1);
  const float pispr = unload_real(xio, s, n);
  if (pispr > residue_limit) {
    // Only the provider's axes have a letter; any other axis is named by a blank.
    static constexpr std::string_view cx = "XYZ";
    const std::string_view letter = ix >= 1 && ix <= 3 ? cx.substr(utilitylib::slot_of(ix), 1) : " ";
    utilitylib::write_formatted(6, "(3a,e12.4)", "***deconvo: Warning ! Imag/Real part for ",
                                letter, " =", pispr);
  }
}

void filtond(std::span<float> xio, std::span<cplx> s, std::int32_t n, float f1, float f2,
             float dt, std::int32_t iapo) {
  const float fe = 1.0f / dt;
  const float df = fe / static_cast<float>(n);
  if (df > std::fabs(f2 - f1)) {
    utilitylib::write_free(6);
    utilitylib::write_free(6, "*** fitlond: |f2-f1| <df, no filtering");
    return;
  }
  check_window(xio, s, n);
  load_real(xio, s, n);
  float armoy = 0.0f;
  float aimoy = 0.0f;
  centrac(s, n, armoy, aimoy);
  if (iapo == 1) apotrap(s, n);
  fftpatn(s, n, 1);
  filtspe(s, n, df, f1, f2);
  fftpatn(s, n, -1);
  const float pispr = unload_real(xio, s, n);
  if (pispr > residue_limit) utilitylib::write_free(6, "***filtond: Warning ! pispr=", pispr);
}

}  // namespace deconvolib

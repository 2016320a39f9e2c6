#pragma once
// Deconvolution and band filtering of one real waveform of a window, in
// place, through the Fourier transform. Both report, as a warning line on
// standard output, an inverse transform whose imaginary part is not
// negligible against its real part; the real part is returned all the same.

#include <complex>
#include <cstdint>
#include <span>
#include <string_view>

#include "deconvolib/fourier.hpp"

namespace deconvolib {

// Deconvolves a sensor axis: centring, taper, forward transform, division by
// the transfer function, delay correction, band selection, inverse
// transform. The taper is not undone: the first and last n/16 points of the
// output are attenuated toward the window ends.
//   Given:     n            number of points, a power of two
//              flow, fhigh  limits of the kept band in Hz
//              fe           sample rate in Hz
//              gain         transfer-function provider in V/nT
//              ix           sensor axis 1 to 3, handed to the provider and
//                           naming the axis in the warning
//              path         calibration file path, handed to the provider
//              tau          delay in seconds corrected by coretar
//              generation   the generation of the provider's state, with
//                           which corgain keeps the divisors of each axis
//                           from window to window; nullptr: none kept
//   Given and returned:  xio  waveform, in volts in and in nanotesla out
//   Returned:  s  work array of n values: the inverse-transformed series
//   Ends the run (exit status 2) when n is below 1, is not a power of two or
//   exceeds either array; the provider may stop the run.
void deconvo(std::span<float> xio, std::span<std::complex<float>> s, std::int32_t n, float flow,
             float fhigh, float fe, provider gain, std::int32_t ix, std::string_view path,
             float tau, provider_generation generation = nullptr);

// Band-pass filter between f1 and f2, both limits included. When the
// frequency step 1/(dt n) exceeds |f2 - f1| nothing is filtered: two lines
// are written and xio and s are left as they were.
//   Given:     n       number of points, a power of two
//              f1, f2  limits of the band in Hz
//              dt      sampling period in seconds
//              iapo    1: taper before the transform; otherwise no taper
//   Given and returned:  xio  waveform
//   Returned:  s  work array of n values: the inverse-transformed series
//   Ends the run (exit status 2) when the filter runs and n is below 1, is
//   not a power of two or exceeds either array.
void filtond(std::span<float> xio, std::span<std::complex<float>> s, std::int32_t n, float f1,
             float f2, float dt, std::int32_t iapo);

}  // namespace deconvolib

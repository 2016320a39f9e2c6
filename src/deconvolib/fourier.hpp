#pragma once
// The Fourier transform and the operations on a spectrum: in place, on a
// complex series of n single-precision values, chained by the deconvolution
// and the band filter.
//
// The bins of a spectrum of n points sampled at fe, with df = fe/n:
// bin i (from 1) holds the frequency (i-1)*df for i <= n/2 and (i-n-1)*df
// above, so bin n/2+1 counts as -fe/2. Every routine computes the frequency
// of a bin this way, as the single-precision product of the integer and df.
//
// None of these routines prints anything, and none keeps state between calls
// that could change a result: the transform keeps the running factors of its
// stages, which depend on nothing but the stage length and the direction, and
// the division by the transfer function keeps the divisors of its last
// spectrum of each axis while its provider says they still hold (both below).
// A count n larger than the caller's series ends the run (exit status 2)
// before any value is touched.

#include <complex>
#include <cstdint>
#include <cstddef>
#include <source_location>
#include <span>
#include <string_view>

namespace deconvolib {

// A transfer-function provider: the complex transfer function in V/nT of
// sensor axis ix (1 to 3) at frequency f in Hz, for the calibration file path
// and the sample rate fe; gainantlib::gainant is the system's own.
using provider = std::complex<float> (*)(float f, std::int32_t ix, std::string_view path,
                                         float fe);

// The generation of a provider's state: a count that the provider's module
// changes whenever its state changes in a way that could make a call give
// another value, or do anything but count itself (load a file, print, stop),
// than a call with the same arguments made before. While the count stays
// the same, a call repeats exactly what the same call did before.
// gainantlib::gainant_generation is gainant's: the number of loads it began.
using provider_generation = std::uint64_t (*)();

// Ends the run (exit status 2), naming the calling statement, unless n is a
// length the transform accepts for series of size values: a power of two
// from 1 to size.
void check_length(std::int32_t n, std::size_t size,
                  std::source_location where = std::source_location::current());

// Radix-2 fast Fourier transform, decimation in frequency then bit reversal.
// The running factors of each stage of groups of up to 4096 butterflies are
// made at the first transform that needs them, by the very multiplications
// of the running update, and kept for the run in two fixed tables, one per
// direction, of at most 8191 complex doubles each (256 KiB in all, of which a
// transform of 2048 points uses 2047 per direction); nothing is allocated.
// Longer stages make their factors as they go, the same way.
//   Given:     n     number of points, a power of two (1 included)
//              flag  1: forward, exp(-2 pi i t k / n), divided by n;
//                    any other value: inverse, exp(+2 pi i t k / n), unscaled
//   Given and returned:  s  the series, transformed in place
//   Ends the run (exit status 2) when n is below 1, is not a power of two or
//   exceeds the series, before any value is touched.
void fftpatn(std::span<std::complex<float>> s, std::int32_t n, std::int32_t flag);

// Trapezoidal taper of the first and last n/16 values: weight (i-1)/(na-1)
// for point i and its mirror n-i+1, na = n/16. Nothing changes for n < 16;
// for na = 1 (n from 16 to 31) the weight of the single end point is 0.
//   Given:     n  number of points
//   Given and returned:  s  the series
void apotrap(std::span<std::complex<float>> s, std::int32_t n);

// Removes the complex mean of a series.
//   Given:     n      number of points; below 1 nothing changes and both
//                     means are 0
//   Given and returned:  s  the series, less its mean
//   Returned:  armoy, aimoy  mean of the real and of the imaginary components
void centrac(std::span<std::complex<float>> s, std::int32_t n, float& armoy, float& aimoy);

// Divides each bin of a spectrum by the transfer function at its frequency:
// bin 1 at df/10, negative frequencies by the conjugate of the value at |f|,
// a value of modulus below 1e-6 replaced by (1e-6, 0). The provider is
// called once per bin, in bin order.
//
// Given the generation of the provider, the divisors of the bins (the
// provider's values after the conjugate and the floor) are kept, one set per
// axis 1 to 3 of up to kept_bins bins each: 3 x 8192 complex floats (192 KiB)
// in fixed tables, with the provider, the generation function and count, ix,
// the path text (up to 255 characters), n, df and fe they were made for.
// A later call with all of these the same divides by the kept divisors
// without calling the provider, which then repeats nothing but its count of
// calls; the bins come out the very same. A set is kept only when the count
// did not change while it was made. Without a generation (nullptr), for
// another axis, a longer path or more than kept_bins bins the provider is
// called for every bin and nothing is kept.
//   Given:     n           number of points
//              df          frequency step in Hz
//              fe          sample rate in Hz, handed to the provider
//              gain        the transfer-function provider
//              ix          sensor axis, handed to the provider
//              path        calibration file path, handed to the provider
//              generation  the generation of the provider's state, or nullptr
//   Given and returned:  s  the spectrum
inline constexpr std::int32_t kept_bins = 8192;
void corgain(std::span<std::complex<float>> s, std::int32_t n, float df, float fe, provider gain,
             std::int32_t ix, std::string_view path, provider_generation generation = nullptr);

// Delay correction: bin i turned by exp(i k 2 pi tau / T), T = n/fe, k the
// signed bin index, so that the waveform comes out advanced by tau.
//   Given:     n    number of points
//              fe   sample rate in Hz
//              tau  delay in seconds
//   Given and returned:  s  the spectrum
void coretar(std::span<std::complex<float>> s, std::int32_t n, float fe, float tau);

// Band selection: a bin whose |f| is below flow or above fhigh becomes 0;
// both limits belong to the band.
//   Given:     n            number of points
//              df           frequency step in Hz
//              flow, fhigh  limits of the band in Hz
//   Given and returned:  s  the spectrum
void filtspe(std::span<std::complex<float>> s, std::int32_t n, float df, float flow, float fhigh);

}  // namespace deconvolib

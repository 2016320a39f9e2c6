#pragma once
// Small numeric routines on single-precision series: element-wise array
// operations, a running mean and the removal of that trend, interpolation
// between millisecond-of-day time grids, the modulus and phase of a complex
// value, uniform random numbers and the conversion between a 3-by-n array and
// three component arrays.
//
// Series are indexed from 1 to a count given by the caller. A count of 0 or
// less does nothing; a count beyond the size of a span is cut to that size, so
// no element outside the caller's arrays is ever touched. An output span may
// be one of the input spans: each element is read before it is written.

#include <complex>
#include <cstdint>
#include <span>

namespace utilitylib {

// y(i) = a * x(i) + b for i = 1 to n.
//   Given:     x     series
//              n     count
//              a, b  float
//   Returned:  y     series (may be x)
void arrlin(std::span<const float> x, std::int32_t n, float a, float b, std::span<float> y);

// z(i) = x(i) + y(i) for i = 1 to n.
//   Given:     x, y  series
//              n     count
//   Returned:  z     series (may be x or y)
void arrsom(std::span<const float> x, std::span<const float> y, std::int32_t n,
            std::span<float> z);

// z(i) = x(i) - y(i) for i = 1 to n.
//   Given:     x, y  series
//              n     count
//   Returned:  z     series (may be x or y)
void arrdif(std::span<const float> x, std::span<const float> y, std::int32_t n,
            std::span<float> z);

// z(i) = x(i) * y(i) for i = 1 to n.
//   Given:     x, y  series
//              n     count
//   Returned:  z     series (may be x or y)
void arrpro(std::span<const float> x, std::span<const float> y, std::int32_t n,
            std::span<float> z);

// x(i) = v for i = 1 to n.
//   Given:     n  count
//              v  float
//   Returned:  x  series
void arrset(std::span<float> x, std::int32_t n, float v);

// x(i) = step * i for i = 1 to n.
//   Given:     n     count
//              step  float
//   Returned:  x     series
void arrgen(std::span<float> x, std::int32_t n, float step);

// Splits a 3-by-n array into its three component series.
//   Given:     vecti  n vectors one after the other, each as x, y, z
//              n      count of vectors
//   Returned:  xini, yini, zini  components 1, 2, 3 of each vector
void vec_xyz(std::span<const float> vecti, std::span<float> xini, std::span<float> yini,
             std::span<float> zini, std::int32_t n);

// Joins three component series into a 3-by-n array.
//   Given:     xini, yini, zini  components 1, 2, 3 of each vector
//              n                 count of vectors
//   Returned:  vecti  n vectors one after the other, each as x, y, z
void xyz_vec(std::span<const float> xini, std::span<const float> yini,
             std::span<const float> zini, std::span<float> vecti, std::int32_t n);

// Replaces a series in place by its centred running mean over nlis points.
// Each mean is stored at once, so the window of a later point holds the
// smoothed values before it; near both ends the windows shrink to odd lengths
// centred on the point.
//   Given:     nbp   count
//              nlis  number of points of the mean
//   Given and returned:  x  series
//   Returned:  ierr  0; 1 when nlis > nbp/2, 2 when nlis < 2 (x unchanged,
//                    after one line on standard output)
void lissage(std::span<float> x, std::int32_t nbp, std::int32_t nlis, std::int32_t& ierr);

// lissage of three series of one count at once, as the detrend smooths its
// three axes: each series gets bit for bit what lissage alone gives it, with
// its own code. The three are summed side by side, each in its own order of
// additions, so that the additions of one overlap those of the others.
// Refused series, series of different counts (after the cut to each span)
// and series sharing elements are smoothed by lissage one after the other,
// x, y then z, with its lines.
//   Given:     nbp   count
//              nlis  number of points of the mean
//   Given and returned:  x, y, z  series
//   Returned:  ierrx, ierry, ierrz  the codes of lissage for each series
void lissage_xyz(std::span<float> x, std::span<float> y, std::span<float> z, std::int32_t nbp,
                 std::int32_t nlis, std::int32_t& ierrx, std::int32_t& ierry,
                 std::int32_t& ierrz);

// Removes the running mean of lissage from a series.
//   Given:     n     count
//              nlis  number of points of the mean
//   Given and returned:  x  series, less its running mean
//   Returned:  work  the running mean (the copy of x when refused, so that x
//                    becomes 0 everywhere)
//              ierr  the code of lissage
void subtrend(std::span<float> x, std::span<float> work, std::int32_t n, std::int32_t nlis,
              std::int32_t& ierr);

// Linear interpolation of a series from one millisecond-of-day time grid
// onto another.
//   Given:     tab1   series
//              mils1  its times in ms, increasing
//              n1     its count
//              mils2  times of the wanted points
//              n2     their count
//              itol   largest gap in ms between the two neighbours of a point
//   Returned:  tab2   interpolated series; 0 from the first failed point on
//              ierr   0; 1 n1 < 2, 2 n2 < 2 (tab2 untouched); 3 a time after
//                     the last of mils1; 4 a time before its neighbour below;
//                     5 a gap above itol (each after its lines on standard
//                     output)
// Two equal neighbouring times around a point give the value of the first.
void interpo(std::span<const float> tab1, std::span<const std::int32_t> mils1, std::int32_t n1,
             std::span<float> tab2, std::span<const std::int32_t> mils2, std::int32_t n2,
             std::int32_t itol, std::int32_t& ierr);

// Modulus and phase in degrees of a complex value.
//   Given:     c      complex<float>
//   Returned:  amod   modulus
//              phase  degrees in (-180, 180]; 45 for a zero value
void modpha(std::complex<float> c, float& amod, float& phase);

// Next uniform deviate of the RAN1 generator of three congruential
// generators and a shuffle table of 97 values, kept for the whole run.
//   Given and returned:  idum  a negative value (or the first call) fills
//                              the table anew from it; set to 1 then
//   Returned:  ran   deviate from 0 to below 1
// Stops the run when the table index falls outside 1 to 97 (a first call with
// idum above 54773).
void randgen71(float& ran, std::int32_t& idum);

// a times the next deviate of randgen71; the first call of the run seeds the
// generator with -453 and discards one deviate, so the sequence is the same
// in every run.
//   Given:     a  float
//   Returned:  x  float
void crandom01(float& x, float a);

}  // namespace utilitylib

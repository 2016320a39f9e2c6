#pragma once
// The calibration file and the transfer-function provider: the complex
// transfer function in V/nT of each sensor axis, read from a text table
// against frequency and interpolated linearly in frequency.
//
// Process-wide state, kept for the whole run: the calibration channel and
// directory recorded by initcal, the path of the file last loaded and its
// three axis tables.

#include <array>
#include <complex>
#include <cstdint>
#include <string_view>

namespace gainantlib {

// Limits of the tables: three axis blocks of at most 1000 points each.
inline constexpr std::int32_t max_axes = 3;
inline constexpr std::int32_t max_points = 1000;

// One single-precision value per axis and point; point j of axis ix is
// table[ix - 1][j - 1].
using axis_table = std::array<std::array<float, max_points>, max_axes>;

// Records the channel and the directory of the calibration files and prints
// them (a line of 72 '-', "initcal:", the directory up to its length).
//   Given:  channel  the channel on which calibration files are opened (7)
//           dircal   the directory; its declared length may not exceed 255
//   Stops the run when dircal is longer than 255 characters.
void initcal(std::int32_t channel, std::string_view dircal);

// The transfer function of one sensor axis at one frequency. The file named
// by path is loaded at the first call and again whenever a call names
// another path (trailing blanks do not count); its tables are kept.
//   Given:   f     frequency in Hz
//            ix    sensor axis, 1 to 3
//            path  calibration file path
//            fe    sample rate in Hz
//   Result:  the transfer function in V/nT: the end point of the table at or
//            outside its ends, else linear interpolation between the two
//            points around f.
//   Stops the run on an axis outside 1 to 3; for f strictly inside the table,
//   on f > fe/2, on fe above twice the last table frequency and on no table
//   point above f (f not a number). A request above the first frequency of
//   an axis without points is fatal (exit status 2). initcal must have run.
std::complex<float> gainant(float f, std::int32_t ix, std::string_view path, float fe);

// The generation of gainant's tables: the number of loads gainant has begun
// (0 before its first call). Of two calls of gainant with the same
// arguments, with this count the same before the first and after the second,
// neither loads a file, and the second does just what the first did: it
// gives the same value, or stops with the same lines and text.
std::uint64_t gainant_generation();

// Reads a calibration file into the tables and prints what it read.
//   Given:     path   the file path; its trailing blanks are not part of it
//   Returned:  ncal   number of points of each axis; 0 for an axis without
//                     a block in the file
//              freq   frequencies in Hz
//              preal  real parts in V/nT
//              pimag  imaginary parts in V/nT
//   Stops the run on a missing file, a line 20 that is not an axis header,
//   an end of file before the "END" line and a data line that does not hold
//   three real numbers within its first 72 columns. A line missing among the
//   first twenty, a fourth axis block and a 1001st point of a block are
//   fatal (exit status 2).
void r_califile(std::string_view path, std::array<std::int32_t, max_axes>& ncal,
                axis_table& freq, axis_table& preal, axis_table& pimag);

}  // namespace gainantlib

#pragma once
// The spin tone of a spinning sensor and its removal. The static field of the
// spin plane shows as a sine at the spin frequency fs; with the angle step
// theta = 2 pi fs/fe per sample, sample k (from 1) stands at the angle
// k theta, and the fit describes the series as amp sin(k theta + phase),
// amp >= 0, phase in degrees from -180 to 180. Only the samples of the whole
// spin periods of the window, 1 to nbi, enter the fit.
//
// Also here: the removal of the mean, the moving-average detrend and two
// spin-plane rotations. No routine of this module stops the run.

#include <cstdint>
#include <span>
#include <string_view>

namespace deconvolib {

// Removes the mean of a series (summed in single precision).
//   Given:     n     number of points; below 1 nothing changes, mean 0
//   Given and returned:  xio  the series, less its mean
//   Returned:  mean
void centrar(std::span<float> xio, std::int32_t n, float& mean);

// Fits the spin tone of a series and prints one line with the label:
// " <label>  amplitude=<f10.6>   phase=<f9.3> deg.". With less than one
// whole spin period in the window two lines say the fit is impossible and
// amp and phase are 0.
//   Given:     sig    series
//              n      number of points
//              fe, fs sample rate and spin frequency in Hz
//              label  printed at its whole length
//   Returned:  amp    amplitude
//              phase  degrees
void casinus(std::span<const float> sig, std::int32_t n, float fe, float fs, float& amp,
             float& phase, std::string_view label);

// Fits the spin tone of a series and subtracts it from all n samples,
// including those after the whole periods. Prints nothing on success; when
// the window holds no whole period (or the periods would need more than n
// samples) writes a three-line report, leaves the series unchanged and
// returns amp and phase 0.
//   Given:     n      number of points
//              fe, fs sample rate and spin frequency in Hz
//   Given and returned:  xio  the series, less its spin tone
//   Returned:  amp    removed amplitude
//              phase  degrees
void desinus(std::span<float> xio, std::int32_t n, float fe, float fs, float& amp, float& phase);

// The classic despin: desinus on the three sensor axes, with a report of the
// removed amplitudes, the phase difference Y - X, the residual tone of each
// cleaned axis and the reduction factors (residue over removed amplitude; 0
// for an axis from which nothing was removed).
//   Given:     n      number of points
//              fe, fs sample rate and spin frequency in Hz
//   Given and returned:  xfo, yfo, zfo  the three axes in volts
//   Returned:  ax, ay, az     removed amplitudes in volts
//              phx, phy, phz  their phases in degrees
void despin_classic(std::span<float> xfo, std::span<float> yfo, std::span<float> zfo,
                    std::int32_t n, float fe, float fs, float& ax, float& ay, float& az,
                    float& phx, float& phy, float& phz);

// Measures the spin tone of the three axes and turns it into the spin-plane
// field in nanotesla and the misalignment of the Z axis, with a report.
//   Given:     xfo, yfo, zfo  the three axes in volts
//              n              number of points
//              fe, fs         sample rate and spin frequency in Hz
//              gx, gy, gz     moduli of the transfer functions at fs in V/nT
//   Returned:  phx, phy, phz  phases of the tones in degrees
//              bx, by, bz     amplitude over gain in nT (0 for a gain of 0)
void cal_depoint(std::span<const float> xfo, std::span<const float> yfo,
                 std::span<const float> zfo, std::int32_t n, float fe, float fs, float gx,
                 float gy, float gz, float& phx, float& phy, float& phz, float& bx, float& by,
                 float& bz);

// Subtracts from each axis its centred running mean over L = int(fe/ftrend
// + 0.5) points, with a report. L is returned whatever follows; an ftrend
// below 1e-10 or an L above n (too small), or an L of 1 or less (too high),
// leaves waveforms and trends untouched after one line. A smoothing that the
// running mean refuses gives a zero trend, so that axis is unchanged.
//   Given:     n       number of points
//              fe      sample rate in Hz
//              ftrend  frequency of the trend in Hz
//   Given and returned:  xfo, yfo, zfo  the three axes, less their trends
//   Returned:  xtr, ytr, ztr  the trends
//              nlis           smoothing length L (0 when ftrend is too small;
//                             saturated at the 32-bit limits)
void detrend(std::span<float> xfo, std::span<float> yfo, std::span<float> zfo, std::int32_t n,
             float fe, float ftrend, std::span<float> xtr, std::span<float> ytr,
             std::span<float> ztr, std::int32_t& nlis);

// Turns one spin-plane pair by a fixed angle: x' = x cos a + y sin a,
// y' = y cos a - x sin a.
//   Given:     angle  degrees
//   Given and returned:  x, y
void rotapla(float& x, float& y, float angle);

// Turns each pair i by phi0 less the spin phase fs 2 pi (i-1)/fe, the phase
// reduced modulo 2 pi.
//   Given:     n       number of points
//              fe, fs  sample rate and spin frequency in Hz
//              phi0    degrees
//   Given and returned:  xio, yio
void trotfix(std::span<float> xio, std::span<float> yio, std::int32_t n, float fe, float fs,
             float phi0);

}  // namespace deconvolib

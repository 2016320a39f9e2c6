#pragma once
// The frames of the spinning spacecraft used by the processing steps: the
// sensor frame to the spinning spacecraft frame SSL by a fixed matrix, SSL to
// the despun frame DSL by each sample's spin phase, and the repair and check
// of the spin phases that the despin relies on.

#include <cstdint>
#include <span>

namespace tervok {

// Turns every sample from the sensor frame to SSL in place with the fixed
// sensor-to-SSL matrix (applied as it stands, without normalising its rows).
// A sample whose modulus changes by more than the sum of both moduli over
// 20000 is reported on the console; processing goes on.
void qvt_sensor_to_ssl(std::span<float> x, std::span<float> y, std::span<float> z,
                       std::int32_t n);

// Turns X and Y of every sample from SSL to DSL in place by the sample's spin
// phase in degrees; Z, the spin axis, is not touched.
void rot_to_fix(std::span<float> x, std::span<float> y, std::span<const double> sph,
                std::int32_t n);

// The remainder of a phase modulo 360 degrees, the quotient truncated toward
// zero: a negative phase keeps a negative remainder.
double modulo_360(double phase);

// Rebuilds the spin phases above 361 degrees from the sample before them as a
// uniform spin of fs turns per second sampled at fe, reporting each repair;
// the first repair of a window also takes sample 1 modulo 360.
//   Result:  the number of phases repaired
std::int32_t repair_spin_phases(std::span<double> sph, std::int32_t nbp, float fs, float fe);

// The mean absolute difference, degrees, between the spin phases and those of
// a uniform spin from the first sample.
float spin_phase_error(std::span<const double> sph, std::int32_t nbp, float fs, float fe);

}  // namespace tervok

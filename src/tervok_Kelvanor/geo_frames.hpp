#pragma once
// The spin axis of the spacecraft in the geophysical frames, for the turn of
// a window's despun components into GSE and GSM.

#include <cstdint>

namespace tervok {

// Gives the spin axis in GEI and GSE from its right ascension and
// declination, reporting both with their spherical coordinates, and sets the
// time state of the coordinate library for the given instant, which the
// later transforms of the window use.
//   Given:     iyear, imon, iday, ih, im, is  the instant, whole seconds, UT
//              spinra, spinde   the spin axis in GEI, degrees
//   Returned:  rx, ry, rz       the spin-axis unit vector in GSE
void cospingse(std::int32_t iyear, std::int32_t imon, std::int32_t iday, std::int32_t ih,
               std::int32_t im, std::int32_t is, float spinra, float spinde, float& rx, float& ry,
               float& rz);

}  // namespace tervok

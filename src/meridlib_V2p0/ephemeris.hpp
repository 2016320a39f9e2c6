#pragma once
// The two ephemeris routines behind the time state: the direction of the
// Earth's centred dipole axis from the degree-1 coefficients of the tenth
// generation geomagnetic reference field, and the Sun's position with the
// Greenwich mean sidereal time. Angles are in radians, results in single
// precision.

namespace meridlib {

// Dipole axis in GEO, pointing to the northern hemisphere.
//   Given:     iyear, idoy  year and day of the year (1 for January 1), not
//                           range-tested; a year before 1965 is taken as
//                           1965 and one after 2010 as 2010
//   Returned:  d1, d2, d3   unit vector of the axis in GEO
//   Keeps the clamped year, the day and the result of its last computation
//   and returns that result at once for the same (clamped) year and day.
//   The first clamped call of the run prints one warning line; later ones
//   print nothing.
void cdipdir(int iyear, int idoy, float& d1, float& d2, float& d3);

// Greenwich mean sidereal time and the Sun's ecliptic longitude, right
// ascension and declination in GEI, with the obliquity of the ecliptic.
//   Given:     iyear       1901 to 2099
//              idoy        day of the year, 1 for January 1, not range-tested
//              ih, im, is  universal time, not range-tested: hours of 24 or
//                          more or negative minutes run on past either end
//                          of the day
//   Returned:  gst, slong, sra, sdec, obliq  radians; slong is not reduced to
//                          0..2pi, sra lies in 0..2pi
//   Stops the run for a year outside 1901 to 2099.
void csundir(int iyear, int idoy, int ih, int im, int is, float& gst, float& slong, float& sra,
             float& sdec, float& obliq);

// Forgets the retained dipole computation and the printed warning, as at the
// start of a run; for tests that need a fresh run.
void reset_dipole_state();

}  // namespace meridlib

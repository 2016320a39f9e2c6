#pragma once
// The time state: everything the frame transforms need of one universal-time
// epoch, computed once by ctimpar and kept in sixteen blocks of
// single-precision reals until the next setting. The blocks belong to this
// library's transforms; elsewhere they are read through the routines below.
//
// S is the Sun direction, D the dipole axis, E the ecliptic north pole and O
// the Sun's rotation axis, each a unit vector; GEI is the inertial frame and
// GEO the geographic one. Every block is zero before the first setting.

#include <span>

namespace meridlib {

// Sets the whole time state for a universal-time epoch.
//   Given:     iyear, imonth, iday  UT date
//              ih, im, is           UT time, not range-tested (see csundir)
//   Stops the run for a bad date (cdoyear, before anything is stored), a year
//   outside 1901 to 2099 (csundir, after the dipole axis in GEO is stored),
//   or, with "*** Pastolib error 3" or "*** Pastolib error 4", when the
//   angles between GSE and GSM or between MAG and SM do not come out with
//   sin^2 + cos^2 within 1e-6 of 1; the blocks stored before a stop keep
//   their new values, the later ones those of the previous epoch.
//   A year outside 1965 to 2010 takes the dipole axis of the nearer limit
//   year, with the dipole warning once per run.
void ctimpar(int iyear, int imonth, int iday, int ih, int im, int is);

// Sets the time state from a day number and decimal hours.
//   Given:     jd50  day number from 1950-01-01, 0 to the last day of 3000
//              hour  decimal hours UT; the sign is dropped, whole days removed
//   Stops the run as cdatj50 and ctimpar do.
void ctimpa2(int jd50, float hour);

// The same as ctimpa2.
void ctimpa3(int jd50, float hour);

// The Sun direction S in GEI and in GEO, as the last setting left it.
void gsundir(float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo, float& zgeo);

// The dipole axis D in GEI and in GEO, as the last setting left it.
void gdipdir(float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo, float& zgeo);

// The ecliptic north pole E in GEI and in GEO, as the last setting left it.
void gecldir(float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo, float& zgeo);

// The Sun's rotation axis O in GEI and in GEO, as the last setting left it.
void gsrodir(float& xgei, float& ygei, float& zgei, float& xgeo, float& ygeo, float& zgeo);

// Sidereal time, the Sun's longitude, right ascension and declination, and
// the obliquity of the ecliptic, in radians, as the last setting left them.
void gsunpar(float& gst, float& slong, float& sra, float& sdec, float& obliq);

// The dipole tilt in radians, -pi/2 to pi/2 (0 before any setting).
void gdiptan(float& psi);

// Block n of the time state (timp00 to timp15), as the last setting left it;
// an empty span for n outside 0 to 15. Elements are numbered from 1 below;
// element k is block[k - 1].
//   0   1 sin gst, 2 cos gst, 3 gst, 4 slong, 5 sra, 6 sdec, 7 obliq (radians)
//   1   1-3 S, 4-6 D, 7-9 E, 10-12 O, in GEI
//   2   1-3 S, 4-6 D, 7-9 E, 10-12 O, in GEO
//   3   1-3 D x S (not normalised), 4-6 E x S (the GSE Y axis), in GEI
//   4   1-3 O x S, 4-6 O x E (neither normalised), in GEI
//   5   1-3 D x S (not normalised), in GEO
//   6   1-3 E x S (the GSE Y axis), 4-6 O x S (not normalised), in GEO
//   7   1-3 X and 4-6 Y axis of MAG, in GEI
//   8   1-3 X and 4-6 Y axis of SM, in GEI
//   9   1-3 Y and 4-6 Z axis of GSM, in GEI
//   10  1-3 Y and 4-6 Z axis of GSQ, in GEI
//   11  sine and cosine pairs: 1-2 GSE to GSQ (sq, cq), 3-4 GSE to GSM (theta),
//       5-6 GSM to SM (the dipole tilt psi), 7-8 MAG to SM (mu)
//   12  1-3 X and 4-6 Y axis of MAG, in GEO
//   13  1-3 X and 4-6 Y axis of SM, in GEO
//   14  1-3 Y and 4-6 Z axis of GSM, in GEO
//   15  1-3 Y and 4-6 Z axis of GSQ, in GEO
std::span<const float> time_block(int n);

// Zeroes the sixteen blocks and forgets the dipole computation and warning,
// as at the start of a run; for tests that need a fresh run.
void reset_time_state();

}  // namespace meridlib

#pragma once
// Console readers of the coordinate library for interactive programs: each
// asks its question on standard output, reads the answer from standard input
// and asks again, after its message lines, until the answer is acceptable.
// An answer that cannot be read as the expected values, or the end of
// standard input, is the record layer's fatal read error (exit status 2).

#include "utilitylib/fixed_text.hpp"

namespace meridlib {

// A position typed in cartesian form (x, y, z in Earth radii) or in
// spherical form (radius in Earth radii, colatitude and longitude in
// degrees), echoed and shown in the other form.
//   Returned:  x, y, z  the position in cartesian form, Earth radii
//              answer   "c" or "s", lower case only; a longer word is cut to
//                       its first letter
void recoor(float& x, float& y, float& z, utilitylib::fixed_text<1>& answer);

// The name of a coordinate system.
//   Returned:  name  one of gei, geo, mag, sma, gsm, gse, gsq (exact case)
void recsys(utilitylib::fixed_text<3>& name);

// A date: the year 1900 or later, the month 1 to 12, the day not above the
// length of the month (Gregorian leap years); a day of 0 or below passes.
//   Returned:  iyear, imonth, iday
void redate(int& iyear, int& imonth, int& iday);

// A time of day.
//   Returned:  ih, im, is  hour 0 to 23, minute 0 to 59, second 0 to 59
void retime(int& ih, int& im, int& is);

}  // namespace meridlib

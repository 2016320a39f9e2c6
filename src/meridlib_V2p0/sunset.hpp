#pragma once
// Sunrise, sunset, meridian transit and day length of a place, found by
// following the Sun's direction in the local VDH frame through the day.

#include <span>

namespace meridlib {

// Meridian transit, sunrise, sunset and day length of a point on a UT date,
// each as an 8-character UT text "hh:mm:ss" (the day length "hh" without a
// leading zero). The time state is set every 10 seconds from 00:00:00 to
// 23:59:50; an event is the first step at which the Sun's vertical
// component (rise, set) or its eastward component (transit, from east to
// west with the Sun above the horizon) has changed sign, the last of its
// kind in the day. Sunrise is then moved earlier and sunset later by the
// time the Sun needs to travel 0.8333333 degree.
//   Given:     iyear, imonth, iday  UT date (year 1901 to 2099)
//              lat, lon             geographic latitude and longitude, radians
//   Returned:  tmer, tris, tset     transit, sunrise and sunset, or "undefin."
//                                   when the day has no such event; a sunset
//                                   refined past midnight reads 24:mm:ss
//              durd                 sunset minus sunrise, plus 24 hours when
//                                   negative; " 0:00:00" when the day has
//                                   neither event, "undefin." when it has
//                                   only one of them
//   Each text is at least 8 characters long; what follows the 8 characters
//   is blank. A shorter one (tested in the order tmer, tris, tset, durd)
//   stops the run; so does a bad date, through ctimpar.
//   Leaves the time state set for the last epoch evaluated.
void csunset(int iyear, int imonth, int iday, float lat, float lon, std::span<char> tmer,
             std::span<char> tris, std::span<char> tset, std::span<char> durd);

}  // namespace meridlib

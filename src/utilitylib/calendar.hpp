#pragma once
// Calendar arithmetic of the utility library: leap years, days of the year,
// day numbers from 1950-01-01 and from 2000-01-01, second codes (a day count
// and a clock time folded into one number of seconds), milliseconds of the
// day, the system clock and two console prompts for a date and a time.
// Every stop writes its lines on standard output, then "STOP " and its
// termination text on the error stream (exit status 0).

#include <string_view>

namespace utilitylib {

// Leap-year flag of a year by the Gregorian rule.
//   Given:     iyear  year, 1900 or later
//   Returned:  ily    1 for a leap year, 0 otherwise
//   Stops when iyear is below 1900.
void coleapyear(int iyear, int& ily);

// Day of the year of a date (1 for January 1).
//   Given:     imonth  month, 1 to 12
//              iday    day of the month, not above the month's length (a day
//                      below 1 is not tested and gives a day of the year of
//                      iday plus the days of the months before)
//              iyear   year, 1900 or later
//   Returned:  idoty   day of the year
//   Stops on a year below 1900 (coleapyear), a month outside 1 to 12 or a day
//   above the month's length.
void codoty(int imonth, int iday, int iyear, int& idoty);

// Month and day of a day of the year.
//   Given:     idoty   day of the year, 1 to 365 (366 in a leap year)
//              iyear   year, 1900 or later
//   Returned:  imonth, iday
//   Stops on a year below 1900, on a day above 365 in a common year and on a
//   day of 0 or less. A day above 366 in a leap year is counted in December
//   (iday = idoty - 335).
void cdatdoty(int idoty, int iyear, int& imonth, int& iday);

// Day number from 1950-01-01 (day 0).
//   Given:     iyear, imonth, iday  a date, iyear 1950 or later
//   Returned:  jd50  day number; beyond the 32-bit range (a year of some
//                    millions) it is the largest 32-bit value
//   Stops on a year below 1950, and as codoty on a bad month or day.
void cojd50(int iyear, int imonth, int iday, int& jd50);

// Day number from 2000-01-01 (day 0), that is the day number from 1950-01-01
// less 18262.
//   Given:     iyear, imonth, iday  a date, iyear 1950 or later
//   Returned:  jd00  day number (saturated like cojd50's)
//   Stops on a year below 1950 with its own texts, and as codoty.
void cojd00(int iyear, int imonth, int iday, int& jd00);

// Date of a day number from 1950-01-01.
//   Given:     jd50  day number, 0 to the number of 3000-12-31
//   Returned:  iyear, imonth, iday
//   Stops on a day number after 3000-12-31; a negative one stops in cdatdoty
//   with its day-of-the-year text.
void cdatjd50(int jd50, int& iyear, int& imonth, int& iday);

// Second code nbday * 86400 + ih * 3600 + im * 60 + is + ims / 1000
// + imc / 1 000 000, in seconds.
//   Given:     nbday  whole days; ih, im, is, ims, imc  the clock time
//   Returned:  decsec  single precision (codecsec)
//              secdbl  double precision (codecsecdbl)
//   The whole seconds are summed exactly in 64 bits, the fractions added in
//   double precision; codecsec rounds the double to single precision.
void codecsec(int nbday, int ih, int im, int is, int ims, int imc, float& decsec);
void codecsecdbl(int nbday, int ih, int im, int is, int ims, int imc, double& secdbl);

// Split of a second code into whole days and a clock time; every quotient and
// product is formed in double precision and truncated toward zero, except
// that a code lying within four units in the last place of a day (of the
// code, when larger) below a whole microsecond counts as that microsecond
// (whole_microseconds): the code of a clock time with a whole number of
// microseconds splits back into that time. Codes of 2^30 s (about 34 years)
// and more are truncated as they stand.
//   Given:     decsec  single precision, widened to double (codecsecinv);
//                      its value is taken as exact, so from 8 s on no
//                      single-precision value is moved to a microsecond
//              secdbl  double precision (codecsecdblinv)
//   Returned:  nbday, ih (0 to 24), im, is (0 to 59), ims, imc (0 to 999)
//   Stops on a negative input, and on a field out of range after the split.
//   A NaN splits into zeros.
void codecsecinv(float decsec, int& nbday, int& ih, int& im, int& is, int& ims, int& imc);
void codecsecdblinv(double secdbl, int& nbday, int& ih, int& im, int& is, int& ims, int& imc);

// Milliseconds of the day 3 600 000 * ih + 60 000 * im + 1000 * is + ims.
//   Given:     ih, im, is, ims  not range-tested
//   Returned:  milday  the sum, or the nearest 32-bit limit when the sum lies
//                      beyond the 32-bit range
void comilday(int ih, int im, int is, int ims, int& milday);

// Split of milliseconds of the day by truncating integer divisions.
//   Given:     milday  not range-tested (a day and more gives an hour of 24
//                      and more, a negative value negative fields)
//   Returned:  ih, im, is, ims
void comildayinv(int milday, int& ih, int& im, int& is, int& ims);

// Local date and time of the system clock, without zone and milliseconds.
//   Returned:  iyear, imonth, iday, ih, im, is
void gdatime(int& iyear, int& imonth, int& iday, int& ih, int& im, int& is);

// Asks a date on the console until the answer passes the tests.
//   Given:     text   written after the question line, at its whole length
//   Returned:  iday, imonth, iyear  (read in the order year, month, day)
//   Asks again on a year below 1900, a month outside 1 to 12 or a day above
//   the month's length; the end of standard input or an unreadable answer
//   ends the run with exit status 2.
void read_date(std::string_view text, int& iday, int& imonth, int& iyear);

// Asks a time of day on the console until the answer passes the tests.
//   Given:     text   written after the question line, at its whole length
//   Returned:  ih, im, is  (an hour of 24 sets im and is to 0)
//   Asks again on an hour outside 0 to 24 and on a minute or second outside
//   0 to 59; the end of standard input or an unreadable answer ends the run
//   with exit status 2.
void read_time(std::string_view text, int& ih, int& im, int& is);

}  // namespace utilitylib

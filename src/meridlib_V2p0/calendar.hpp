#pragma once
// Calendar and clock conversions of the coordinate library: leap years, days
// of months and years, day numbers from 1950-01-01 and 2000-01-01, days of
// the week, week numbers, French and English names, and clock times as
// decimal hours or milliseconds of the day.
//
// Integer division truncates toward zero and remainders take the sign of the
// dividend throughout. A range error prints its lines on standard output and
// stops the run; nothing is returned to the caller then.

#include <span>

namespace meridlib {

// Leap flag of a Gregorian year.
//   Given:     iyear  year, 1900 or later (1900 is not a leap year)
//   Returned:  ily    1 for a leap year, 0 otherwise
//   Stops the run for a year before 1900.
void coleapy(int iyear, int& ily);

// Number of days of a month.
//   Given:     iyear  year (checked by coleapy after the month)
//              month  1 to 12
//   Returned:  ndmon  28 to 31
//   Stops the run for a month outside 1 to 12, before the year is looked at.
void cnbdmon(int iyear, int month, int& ndmon);

// Day of the year of a date, 1 for January 1.
//   Given:     iyear, imonth, iday  the date; a day of 0 or below is not
//                                   tested and gives the day it implies
//   Returned:  idoy                 day of the year
//   Stops the run for a year before 1900, a month outside 1 to 12 or a day
//   beyond the end of its month, in that order.
void cdoyear(int iyear, int imonth, int iday, int& idoy);

// Month and day of a day of the year.
//   Given:     idoy, iyear     day of the year (1 to 365, or 366 in a leap year)
//   Returned:  imonth, iday    the date in that year
//   Stops the run for a year before 1900, day 366 or more of a common year,
//   a day of 0 or below, or a day past 366 in a leap year.
void cdatdoy(int idoy, int iyear, int& imonth, int& iday);

// Day number counted from 1950-01-01 (day 0).
//   Given:     iyear, imonth, iday  the date, 1950 or later
//   Returned:  jd50                 day number; saturates at the largest
//                                   32-bit value for dates beyond it
//   Stops the run for a year before 1950, then through cdoyear.
void cjd1950(int iyear, int imonth, int iday, int& jd50);

// Day number counted from 2000-01-01 (day 0), negative before 2000.
//   Given:     iyear, imonth, iday  the date, 1950 or later
//   Returned:  jd00                 day number, jd50 - 18262
//   Stops the run for a year before 1950, with its own message.
void cjd2000(int iyear, int imonth, int iday, int& jd00);

// Date of a day number counted from 1950-01-01.
//   Given:     jd50                 0 (1950-01-01) to the last day of 3000
//   Returned:  iyear, imonth, iday  the date
//   Stops the run for a day after 3000-12-31, or in cdatdoy for a negative one.
void cdatj50(int jd50, int& iyear, int& imonth, int& iday);

// Date of a day number counted from 2000-01-01.
//   Given:     jd00                 -18262 (1950-01-01) to the last day of 3000
//   Returned:  iyear, imonth, iday  the date
//   Stops the run as cdatj50 of jd00 + 18262 (that sum held at the largest
//   32-bit value when it would pass it).
void cdatj00(int jd00, int& iyear, int& imonth, int& iday);

// Day of the week.
//   Given:     iyear, imonth, iday  the date, 1950 or later
//   Returned:  idow                 1 Monday to 7 Sunday
//   Stops the run through cjd2000 for a year before 1950.
void cdoweek(int iyear, int imonth, int iday, int& idow);

// Week number of a date: week 1 begins on January 1, week 2 on the first
// Monday after it, each later week seven days after the one before.
//   Given:     iyear, imonth, iday  the date, 1950 or later
//   Returned:  iweek                week number, 1 to 54
void cweedoy(int iyear, int imonth, int iday, int& iweek);

// First day of a week numbered as by cweedoy.
//   Given:     iweek, iyear   week number and year; week 1 is January 1 of
//                             any year, without a check of the year
//   Returned:  imonth, iday   the date of the week's first day
//   Stops the run in cdatdoy for a week whose first day is not in the year.
void cdatwee(int iweek, int iyear, int& imonth, int& iday);

// French name of a day of the week and its letter count.
//   Given:     idow  any integer, taken modulo 7 (0 and 7 are Sunday, 8 Monday)
//   Returned:  cday  the name in ISO 8859-1, cut or padded with blanks to the field
//              nbc   its count of letters (bytes)
void cfrdayn(int idow, std::span<char> cday, int& nbc);

// English name of a day of the week and its letter count, as cfrdayn.
void cusdayn(int idow, std::span<char> cday, int& nbc);

// French name of a month and its letter count.
//   Given:     month   1 to 12
//   Returned:  cmonth  the name in ISO 8859-1, cut or padded with blanks to the field
//              nbc     its count of letters (bytes)
//   Stops the run for a month outside 1 to 12.
void cfrmonn(int month, std::span<char> cmonth, int& nbc);

// English name of a month and its letter count, as cfrmonn.
void cusmonn(int month, std::span<char> cmonth, int& nbc);

// Decimal hours of a clock time.
//   Given:     ih, im, is  hour, minute, second
//   Returned:  hour        ih + im/60 + is/3600, single precision
void chouday(int ih, int im, int is, float& hour);

// Hours, minutes and seconds of decimal hours; the sign is dropped and whole
// days are removed.
//   Given:     hour        decimal hours
//   Returned:  ih, im, is  clock time; a second of 60 becomes 0 and adds one
//                          to the minute without further carry, so im can be 60
//   A NaN gives 0, 0, 0; values too large for 32-bit hours saturate.
void ctimhou(float hour, int& ih, int& im, int& is);

// Milliseconds of the day of a clock time, without range checks.
//   Given:     ih, im, is, ims  hour, minute, second, millisecond
//   Returned:  milday           3600000*ih + 60000*im + 1000*is + ims, held at
//                               the 32-bit limits when the sum lies beyond them
void cmilday(int ih, int im, int is, int ims, int& milday);

// Clock time of milliseconds of the day.
//   Given:     milday           milliseconds; 86400000 or more gives an hour of
//                               24 or more, a negative value components of 0
//                               or below
//   Returned:  ih, im, is, ims  hour, minute, second, millisecond
//   Prints a two-line warning (and goes on) when milday is a whole day or more
//   away from 0.
void ctimmil(int milday, int& ih, int& im, int& is, int& ims);

}  // namespace meridlib

#include "utilitylib/calendar.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "utilitylib/channels.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/int_conversion.hpp"

namespace utilitylib {

namespace {

// The twelve month lengths with February set for the leap-year flag in hand.
std::array<int, 12> month_lengths(int ily) {
  std::array<int, 12> mdays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  mdays[1] = (ily == 1) ? 29 : 28;
  return mdays;
}

// Leap years among the years 1 to n, for n of 0 or more.
std::int64_t leap_years_upto(std::int64_t n) { return n / 4 - n / 100 + n / 400; }

// Days from 1950-01-01 to the start of iyear (1950 or later), in 64 bits: the
// year-by-year sum of 365 + ily, counted in closed form so that a far year
// neither loops for long nor overflows.
std::int64_t days_before_year(int iyear) {
  const std::int64_t years = std::int64_t{iyear} - 1950;
  return 365 * years + leap_years_upto(std::int64_t{iyear} - 1) - leap_years_upto(1949);
}


// The six termination texts of a second-code split, in the order of its tests.
struct split_texts {
  std::string_view negative, on_ih, on_im, on_is, on_ims, on_imc;
};

constexpr split_texts decsec_texts{
    "CODECSECINV    *** ABORTED ! DECSEC < 0                 ***",
    "CODECSECINV    *** ABORTED ! ERROR ON IH                ***",
    "CODECSECINV    *** ABORTED ! ERROR ON IM                ***",
    "CODECSECINV    *** ABORTED ! ERROR ON IS                ***",
    "CODECSECINV    *** ABORTED ! ERROR ON IMS               ***",
    "CODECSECINV    *** ABORTED ! ERROR ON IMC               ***"};

constexpr split_texts secdbl_texts{
    "CODECSECDBLINV *** ABORTED ! SECDBL < 0                 ***",
    "CODECSECDBLINV *** ABORTED ! ERROR ON IH                ***",
    "CODECSECDBLINV *** ABORTED ! ERROR ON IM                ***",
    "CODECSECDBLINV *** ABORTED ! ERROR ON IS                ***",
    "CODECSECDBLINV *** ABORTED ! ERROR ON IMS               ***",
    "CODECSECDBLINV *** ABORTED ! ERROR ON IMC               ***"};

// The split shared by both precisions; the rest stays in double precision and
// every truncation saturates, so a huge or infinite code stops on a field
// instead of overflowing.
void split_second_code(double code, const split_texts& texts, int& nbday, int& ih, int& im,
                       int& is, int& ims, int& imc) {
  if (code < 0.0) stop(texts.negative);
  // The code is a time of a day or more, summed from its fields at that
  // magnitude: its rounding error is judged on a day at least.
  const double scale = std::max(code, 86400.0);
  // A code just below a whole second is that second, so that its carry
  // reaches the clock fields and the day.
  const double whole = std::floor(code);
  if (whole_microseconds(code - whole, scale) == 1.0e6) code = whole + 1.0;
  nbday = trunc_int(code / 86400.0);
  double rest = code - 86400.0 * nbday;
  ih = trunc_int(rest / 3600.0);
  rest = rest - 3600.0 * ih;
  if (ih < 0 || ih > 24) {
    write_free(6, "***/ NBDAY,IH=", nbday, ih);
    stop(texts.on_ih);
  }
  im = trunc_int(rest / 60.0);
  rest = rest - 60.0 * im;
  if (im < 0 || im > 59) {
    write_free(6, "***/ NBDAY,IH,IM=", nbday, ih, im);
    stop(texts.on_im);
  }
  is = trunc_int(rest);
  rest = rest - is;
  if (is < 0 || is > 59) {
    write_free(6, "***/ NBDAY,IH,IM,IS=", nbday, ih, im, is);
    stop(texts.on_is);
  }
  // Both fields from one count of whole microseconds, so that the rounding
  // of the rest cannot cost a unit.
  split_microseconds(whole_microseconds(rest, scale), ims, imc);
  if (ims < 0 || ims > 999) {
    write_free(6, "***/ IH,IM,IS,IMS=", ih, im, is, ims);
    stop(texts.on_ims);
  }
  if (imc < 0 || imc > 999) {
    write_free(6, "***/ IMC=", imc);
    stop(texts.on_imc);
  }
}

}  // namespace

void coleapyear(int iyear, int& ily) {
  if (iyear < 1900) {
    write_free(6, "*** coleapyear: iyear must be such as 19XX");
    stop("COLEAPYEAR\t   *** ABORTED ! IYEAR < 1900               ***");
  }
  ily = 0;
  if (iyear % 4 == 0) ily = 1;
  if (iyear % 100 == 0) ily = (iyear % 400 == 0) ? 1 : 0;
}

void codoty(int imonth, int iday, int iyear, int& idoty) {
  int ily = 0;
  coleapyear(iyear, ily);
  const std::array<int, 12> mdays = month_lengths(ily);
  if (imonth < 1 || imonth > 12) {
    write_free(6, "imonth must be between 1 or 12");
    stop("CODOTY  \t   *** ABORTED ! IMONTH MUST BE >1 AND <12  ***");
  }
  if (iday > mdays[imonth - 1]) {
    write_free(6, "***/ THIS MONTH HAS ONLY", mdays[imonth - 1], "DAYS");
    stop("CODOTY  \t   *** ABORTED ! WRONG NUMBER OF DAYS       ***");
  }
  idoty = iday;
  for (int i = 1; i <= imonth - 1; ++i) idoty += mdays[i - 1];
}

void cdatdoty(int idoty, int iyear, int& imonth, int& iday) {
  int ily = 0;
  coleapyear(iyear, ily);
  if (idoty > 365 && ily != 1) {
    write_free(6, iyear, " is not a leap year");
    write_free(6, "no more 365 day");
    stop("CDATDOTY  \t   *** ABORTED ! THIS YEAR HAS 365 DAYS     ***");
  }
  if (idoty <= 0) {
    write_free(6, "day of the year must be grather than 0");
    stop("CDATDOTY  \t   *** ABORTED ! DAY OF THE YEAR MUST BE >0 ***");
  }
  const std::array<int, 12> mdays = month_lengths(ily);
  // The search ends with December, so a day beyond the year's end stays in
  // December instead of running past the table.
  int before = 0;
  imonth = 12;
  for (int i = 1; i <= 11; ++i) {
    if (before + mdays[i - 1] >= idoty) {
      imonth = i;
      break;
    }
    before += mdays[i - 1];
  }
  iday = idoty - before;
}

void cojd50(int iyear, int imonth, int iday, int& jd50) {
  if (iyear < 1950) {
    write_free(6, "*** cojd50: iyear must be grather than 1950");
    stop("COJD50         *** ABORTED ! IYEAR MUST BE > 1950       ***");
  }
  int idoty = 0;
  codoty(imonth, iday, iyear, idoty);
  jd50 = saturate_int(std::int64_t{idoty} - 1 + days_before_year(iyear));
}

void cojd00(int iyear, int imonth, int iday, int& jd00) {
  if (iyear < 1950) {
    write_free(6, "*** cojd00:iyear must be grather than 1950");
    stop("COJD00         *** ABORTED ! IYEAR MUST BE > 1950       ***");
  }
  int idoty = 0;
  codoty(imonth, iday, iyear, idoty);
  // Formed from the wide day count, so that both day numbers saturate alike.
  jd00 = saturate_int(std::int64_t{idoty} - 1 + days_before_year(iyear) - 18262);
}

void cdatjd50(int jd50, int& iyear, int& imonth, int& iday) {
  int jdp = -1;
  for (int iy = 1950; iy <= 3000; ++iy) {
    int ily = 0;
    coleapyear(iy, ily);
    const int jd = jdp + 365 + ily;
    if (jd50 <= jd) {
      iyear = iy;
      cdatdoty(jd50 - jdp, iyear, imonth, iday);
      return;
    }
    jdp = jd;
  }
  write_free(6, "julian day correspond to year grather than 3000");
  stop("CDATJD50\t   *** ABORTED ! JULIAN DAY > YEAR 3000     ***");
}

void codecsecdbl(int nbday, int ih, int im, int is, int ims, int imc, double& secdbl) {
  // The whole seconds are summed in 64 bits: a 32-bit sum overflows from a
  // day count of 24 855 on.
  const std::int64_t whole = std::int64_t{nbday} * 86400 + std::int64_t{ih} * 3600 +
                             std::int64_t{im} * 60 + is;
  secdbl = static_cast<double>(whole) + ims / 1000.0 + imc / 1000000.0;
}

void codecsec(int nbday, int ih, int im, int is, int ims, int imc, float& decsec) {
  double secdbl = 0.0;
  codecsecdbl(nbday, ih, im, is, ims, imc, secdbl);
  decsec = static_cast<float>(secdbl);
}

void codecsecinv(float decsec, int& nbday, int& ih, int& im, int& is, int& ims, int& imc) {
  split_second_code(static_cast<double>(decsec), decsec_texts, nbday, ih, im, is, ims, imc);
}

void codecsecdblinv(double secdbl, int& nbday, int& ih, int& im, int& is, int& ims, int& imc) {
  split_second_code(secdbl, secdbl_texts, nbday, ih, im, is, ims, imc);
}

void comilday(int ih, int im, int is, int ims, int& milday) {
  // Summed in 64 bits so that an hour of 597 or more saturates instead of
  // wrapping round.
  milday = saturate_int(std::int64_t{ih} * 3600000 + std::int64_t{im} * 60000 +
                    std::int64_t{is} * 1000 + ims);
}

void comildayinv(int milday, int& ih, int& im, int& is, int& ims) {
  ih = milday / 3600000;
  int rest = milday - 3600000 * ih;
  im = rest / 60000;
  rest = rest - 60000 * im;
  is = rest / 1000;
  ims = rest - 1000 * is;
}

void gdatime(int& iyear, int& imonth, int& iday, int& ih, int& im, int& is) {
  system_clock(iyear, imonth, iday, ih, im, is);
}

void read_date(std::string_view text, int& iday, int& imonth, int& iyear) {
  for (;;) {
    write_free(6, "iyear,imonth,iday ? (ex: 2001 09 24)");
    write_formatted(6, "(a)", text);
    read_free(5, iyear, imonth, iday);
    if (iyear <= 1899) {
      write_free(6, "iyear doit etre superieur a 1900");
      write_free(6, "on recommence...");
      continue;
    }
    int ily = 0;
    coleapyear(iyear, ily);
    const std::array<int, 12> mdays = month_lengths(ily);
    if (imonth < 1 || imonth > 12) {
      write_free(6, "imonth must be between 1 or 12 please");
      write_free(6, "again...");
      continue;
    }
    if (iday > mdays[imonth - 1]) {
      write_free(6);
      write_free(6, "this month has only", mdays[imonth - 1], "days");
      write_free(6, "again...");
      continue;
    }
    return;
  }
}

void read_time(std::string_view text, int& ih, int& im, int& is) {
  for (;;) {
    write_free(6, "hour, minute, second ? (ex: 10,45,50)");
    write_formatted(6, "(a)", text);
    read_free(5, ih, im, is);
    if (ih < 0 || ih > 24) {
      write_free(6, "hour between 0 and 24 please");
      write_free(6, "again...");
      continue;
    }
    if (ih == 24) {
      write_free(6, "hour=24, => min, sec are set to zero");
      im = 0;
      is = 0;
      return;
    }
    if (im < 0 || im > 59) {
      write_free(6, "minute between 0 and 59 please");
      write_free(6, "again...");
      continue;
    }
    if (is < 0 || is > 59) {
      write_free(6, "second between 0 and 59 please");
      write_free(6, "again...");
      continue;
    }
    return;
  }
}

}  // namespace utilitylib

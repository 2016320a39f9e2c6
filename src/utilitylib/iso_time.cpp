#include "utilitylib/iso_time.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "utilitylib/calendar.hpp"
#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/format_builders.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/int_conversion.hpp"
#include "utilitylib/slots.hpp"
#include "utilitylib/text_utils.hpp"

namespace utilitylib {

namespace {

// Date and clock fields sit in fixed columns whatever the separators are.
constexpr std::string_view fields_format = "(i4,5(1x,i2))";

// Writes the two lines that show a text the decoders cannot lay out, then stops.
[[noreturn]] void bad_date_format(std::string_view datiso, std::string_view termination) {
  write_free(6, "*** error in decode_datiso");
  write_free(6, "***/ BAD DATE FORMAT: ", datiso);
  stop(termination);
}

// Decodes a text and gives its day number from 1950-01-01 with its clock fields.
void decode_day(std::string_view datiso, int& jd50, int& ih, int& im, int& is, int& ims,
                int& imc) {
  int iyear = 0, imonth = 0, iday = 0;
  decode_datiso(datiso, iyear, imonth, iday, ih, im, is, ims, imc);
  cojd50(iyear, imonth, iday, jd50);
}

// Date of the day number shifted by a day count.
void shifted_date(int jd50, int nbday, int& iyear, int& imonth, int& iday) {
  // Summed wide: a huge day count saturates and stops in cdatjd50 beyond 3000.
  cdatjd50(trunc_int(static_cast<double>(std::int64_t{jd50} + nbday)), iyear, imonth, iday);
}

// Powers of ten that a double holds exactly, up to the longest fraction read
// by columns.
constexpr std::size_t column_fraction_digits = 19;
constexpr double exact_powers_of_ten[column_fraction_digits + 1] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
    1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

// The value of count digit columns from first; false when one of them is
// not a digit.
template <std::size_t count>
bool column_digits(std::string_view text, std::size_t first, int& value) {
  int v = 0;
  for (std::size_t k = first; k < first + count; ++k) {
    const auto digit = static_cast<unsigned>(static_cast<unsigned char>(text[k]) - '0');
    if (digit > 9) return false;
    v = 10 * v + static_cast<int>(digit);
  }
  value = v;
  return true;
}

}  // namespace

namespace detail {

bool decode_by_columns(std::string_view datiso, int& iyear, int& imonth, int& iday, int& ih,
                       int& im, int& is, double& secfrac, std::string_view& fraction) {
  // The date: with its two '-' and its digits, no 'T' or 'Z' lies before
  // column 11.
  int y = 0, mo = 0, d = 0;
  if (datiso.size() < 11 || datiso[4] != '-' || datiso[7] != '-' ||
      !column_digits<4>(datiso, 0, y) || !column_digits<2>(datiso, 5, mo) ||
      !column_digits<2>(datiso, 8, d)) {
    return false;
  }
  int h = 0, mi = 0, s = 0;
  std::string_view frac;
  double value = 0.0;
  if (datiso[10] != 'Z') {
    if (datiso.size() < 20 || datiso[10] != 'T' || datiso[13] != ':' || datiso[16] != ':' ||
        !column_digits<2>(datiso, 11, h) || !column_digits<2>(datiso, 14, mi) ||
        !column_digits<2>(datiso, 17, s)) {
      return false;
    }
    if (datiso[19] != 'Z') {
      // A point, n digits and the 'Z'. Their integer M and 10^n are both
      // exact in a double, so one division gives the nearest double to
      // M / 10^n, which is what the record layer's reading gives. No tie
      // arises: M / 10^n is either a double itself (when 5^n divides M) or
      // no binary fraction at all, so never halfway between two doubles.
      if (datiso[19] != '.') return false;
      std::size_t z = 20;
      std::uint64_t digits = 0;
      while (z < datiso.size() && z - 20 < column_fraction_digits) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(datiso[z]) - '0');
        if (digit > 9) break;
        digits = 10 * digits + digit;
        ++z;
      }
      // A longer fraction has a digit where the 'Z' is looked for.
      const std::size_t n = z - 20;
      if (n == 0 || z == datiso.size() || datiso[z] != 'Z' || digits > (std::uint64_t{1} << 53)) {
        return false;
      }
      frac = datiso.substr(19, n + 1);
      value = static_cast<double>(digits) / exact_powers_of_ten[n];
    }
  }
  // Set in the order of the record layer's reading.
  ih = 0;
  im = 0;
  is = 0;
  secfrac = 0.0;
  iyear = y;
  imonth = mo;
  iday = d;
  if (datiso[10] == 'Z') {
    fraction = {};
    return true;
  }
  ih = h;
  im = mi;
  is = s;
  secfrac = value;
  fraction = frac;
  return true;
}

std::string_view decode_by_records(std::string_view datiso, int& iyear, int& imonth, int& iday,
                                   int& ih, int& im, int& is, double& secfrac) {
  int nt = 0, nz = 0;
  utilitylib::strpos(datiso, "T", nt);
  utilitylib::strpos(datiso, "Z", nz);
  if (nz == 0) bad_date_format(datiso, "DECODE_DATISO  *** ABORTED ! ERROR ON ISO DATE, NO Z    ***");
  ih = 0;
  im = 0;
  is = 0;
  secfrac = 0.0;
  if (nz == 11) {
    read_text(datiso, fields_format, iyear, imonth, iday);
    return {};
  }
  if (nt != 11 || nz < 20) {
    bad_date_format(datiso, "DECODE_DATISO  *** ABORTED ! ERROR ON ISO DATE FORMAT   ***");
  }
  read_text(datiso, fields_format, iyear, imonth, iday, ih, im, is);
  if (nz == 20) return {};

  // The fraction, point included, is read with a format built from its own
  // digits, so that any number of them is kept.
  const std::string_view line = datiso.substr(19, static_cast<std::size_t>(nz - 20)).substr(0, 255);
  fixed_text<255> format;
  utilitylib::coforstr(line, format);
  double value = 0.0;
  if (read_text(line, read_handling::error_branch, format, value) != read_ok) {
    stop("DECODE_DATISO ** ABORTED ! Input data have a bad format ***");
  }
  secfrac = value;
  return line;
}

}  // namespace detail

namespace {

// Both decoders: the fields, the fraction as read, and the fraction text
// ('.' included; empty when the text has none). The usual layout is read by
// columns; the record layer reads every other text, with all its stops.
std::string_view decode_fields(std::string_view datiso, int& iyear, int& imonth, int& iday, int& ih,
                               int& im, int& is, double& secfrac) {
  std::string_view fraction;
  if (detail::decode_by_columns(datiso, iyear, imonth, iday, ih, im, is, secfrac, fraction)) {
    return fraction;
  }
  return detail::decode_by_records(datiso, iyear, imonth, iday, ih, im, is, secfrac);
}

// The first six digits of a fraction text that is a point followed by
// digits alone, padded with zeros; false for any other text.
bool fraction_digits(std::string_view fraction, int& ims, int& imc) {
  if (fraction.size() < 2 || fraction[0] != '.') return false;
  const std::string_view digits = fraction.substr(1);
  if (digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  int us = 0;
  for (std::size_t k = 0; k < 6; ++k) us = 10 * us + (k < digits.size() ? digits[k] - '0' : 0);
  ims = us / 1000;
  imc = us % 1000;
  return true;
}

}  // namespace

void decode_datisos(std::string_view datiso, int& iyear, int& imonth, int& iday, int& ih, int& im,
                    int& is, double& secfrac) {
  decode_fields(datiso, iyear, imonth, iday, ih, im, is, secfrac);
}

void decode_datiso(std::string_view datiso, int& iyear, int& imonth, int& iday, int& ih, int& im,
                   int& is, int& ims, int& imc) {
  double secfrac = 0.0;
  const std::string_view fraction = decode_fields(datiso, iyear, imonth, iday, ih, im, is, secfrac);
  // Digits are taken as they are written: a binary value just below them
  // would lose a microsecond to the truncation.
  if (fraction_digits(fraction, ims, imc)) return;
  split_fraction(secfrac, ims, imc);
}

void encode_datiso(int iyear, int imonth, int iday, int ih, int im, int is, int ims, int imc,
                   std::span<char> datiso) {
  const std::size_t length = datiso.size();
  if (length <= 23) {
    write_free(6, "*** error in encode_datiso");
    write_free(6, "*** ABORTED !");
    stop("ENCODE_DATISO  *** ABORTED ! DATISO < 24 CHARACTERS     ***");
  }
  if (length <= 26 && imc >= 0) {
    write_free(6, "*** ABORTED !");
    stop("ENCODE_DATISO  *** ABORTED ! DATISO < 27 CHARACTERS     ***");
  }
  if (imc >= 0) {
    write_text(datiso, "(i4.4,2('-',i2.2),'T',2(i2.2,':'),i2.2,'.',i3.3,i3.3,'Z')", iyear, imonth,
               iday, ih, im, is, ims, imc);
  } else {
    write_text(datiso, "(i4.4,2('-',i2.2),'T',2(i2.2,':'),i2.2,'.',i3.3,'Z')", iyear, imonth,
               iday, ih, im, is, ims);
  }
}

void clean_datiso(std::string_view datiso, std::span<char> datpat) {
  // Searched before the copy, so that a datpat that is the same text as
  // datiso still shows the letters.
  int nt = 0, nz = 0;
  utilitylib::strpos(datiso, "T", nt);
  utilitylib::strpos(datiso, "Z", nz);
  const std::size_t n = std::min(datiso.size(), datpat.size());
  std::memmove(datpat.data(), datiso.data(), n);
  std::fill(datpat.begin() + static_cast<std::ptrdiff_t>(n), datpat.end(), ' ');
  if (nt == 0) {
    write_free(6, "clean_datiso: pas de champ \"T\" dans datiso");
    return;
  }
  if (nz == 0) {
    write_free(6, "clean_datiso: pas de champ \"Z\" dans datiso");
    return;
  }
  // A letter that lies beyond a shorter datpat was cut off with the copy.
  if (static_cast<std::size_t>(nt) <= datpat.size()) datpat[slot_of(nt)] = ' ';
  if (static_cast<std::size_t>(nz) <= datpat.size()) datpat[slot_of(nz)] = ' ';
}

void encode_datpat(int iyear, int imonth, int iday, int ih, int im, int is, int ims, int imc,
                   std::span<char> datpat) {
  fixed_text<27> work;
  encode_datiso(iyear, imonth, iday, ih, im, is, ims, imc, work);
  clean_datiso(work, datpat);
}

void addsec_datiso(std::string_view datiso, float dsec, std::span<char> datiso2) {
  int jd50 = 0, nbday = 0, ih = 0, im = 0, is = 0, ims = 0, imc = 0;
  decode_day(datiso, jd50, ih, im, is, ims, imc);
  float sec1 = 0.0f;
  codecsec(0, ih, im, is, ims, imc, sec1);
  const float sec2 = dsec + sec1;
  codecsecinv(sec2, nbday, ih, im, is, ims, imc);
  int iyear = 0, imonth = 0, iday = 0;
  // The date comes first, so that a date after 3000 stops before the line.
  shifted_date(jd50, nbday, iyear, imonth, iday);
  write_free(6, "bis", ih, im, is, ims, imc);
  encode_datiso(iyear, imonth, iday, ih, im, is, ims, imc, datiso2);
}

void addsecdbl_datiso(std::string_view datiso, double dsec, std::span<char> datiso2) {
  int jd50 = 0, nbday = 0, ih = 0, im = 0, is = 0, ims = 0, imc = 0;
  decode_day(datiso, jd50, ih, im, is, ims, imc);
  double sec1 = 0.0;
  codecsecdbl(0, ih, im, is, ims, imc, sec1);
  const double sec2 = dsec + sec1;
  codecsecdblinv(sec2, nbday, ih, im, is, ims, imc);
  int iyear = 0, imonth = 0, iday = 0;
  shifted_date(jd50, nbday, iyear, imonth, iday);
  encode_datiso(iyear, imonth, iday, ih, im, is, ims, imc, datiso2);
}

void compar_datiso(std::string_view datiso1, std::string_view datiso2, double& dsec) {
  int iyear1 = 0, imonth1 = 0, iday1 = 0, ih1 = 0, im1 = 0, is1 = 0, ims1 = 0, imc1 = 0;
  int iyear2 = 0, imonth2 = 0, iday2 = 0, ih2 = 0, im2 = 0, is2 = 0, ims2 = 0, imc2 = 0;
  decode_datiso(datiso1, iyear1, imonth1, iday1, ih1, im1, is1, ims1, imc1);
  decode_datiso(datiso2, iyear2, imonth2, iday2, ih2, im2, is2, ims2, imc2);
  int jd501 = 0, jd502 = 0;
  cojd50(iyear1, imonth1, iday1, jd501);
  cojd50(iyear2, imonth2, iday2, jd502);
  double sec1 = 0.0, sec2 = 0.0;
  codecsecdbl(0, ih1, im1, is1, ims1, imc1, sec1);
  codecsecdbl(0, ih2, im2, is2, ims2, imc2, sec2);
  // The day difference times 86400 is formed wide: in 32 bits it overflows
  // for texts 24 856 days or more apart.
  dsec = static_cast<double>((std::int64_t{jd502} - jd501) * 86400) + sec2 - sec1;
}

}  // namespace utilitylib

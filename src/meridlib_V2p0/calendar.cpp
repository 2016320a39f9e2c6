#include "meridlib_V2p0/calendar.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "utilitylib/channels.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/int_conversion.hpp"

namespace meridlib {

namespace {

using utilitylib::write_free;

constexpr std::array<int, 12> days_of_month = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Offset between the two day-number origins, 1950-01-01 and 2000-01-01.
constexpr int jd50_of_2000 = 18262;

struct name_entry {
  std::string_view name;
  int count;
};

// The French names are ISO 8859-1 bytes; each escape is closed by splitting
// the literal, so that no letter after it is read as a hex digit.
constexpr std::array<name_entry, 7> french_days = {{{"Lundi", 5},
                                                    {"Mardi", 5},
                                                    {"Mercredi", 8},
                                                    {"Jeudi", 5},
                                                    {"Vendredi", 8},
                                                    {"Samedi", 6},
                                                    {"Dimanche", 8}}};
constexpr std::array<name_entry, 7> english_days = {{{"Monday", 6},
                                                     {"Tuesday", 7},
                                                     {"Wednesda", 9},
                                                     {"Thurday", 7},
                                                     {"Friday", 6},
                                                     {"Saturday", 8},
                                                     {"Sunday", 6}}};
constexpr std::array<name_entry, 12> french_months = {{{"Janvier", 7},
                                                       {"F\xE9" "vrier", 7},
                                                       {"Mars", 4},
                                                       {"Avril", 5},
                                                       {"Mai", 3},
                                                       {"Juin", 4},
                                                       {"Juillet", 7},
                                                       {"Ao\xFB" "t", 4},
                                                       {"Septembre", 9},
                                                       {"Octobre", 7},
                                                       {"Novembre", 8},
                                                       {"D\xE9" "cembre", 8}}};
constexpr std::array<name_entry, 12> english_months = {{{"January", 7},
                                                        {"February", 8},
                                                        {"Mars", 4},
                                                        {"April", 5},
                                                        {"May", 3},
                                                        {"June", 4},
                                                        {"July", 4},
                                                        {"August", 6},
                                                        {"September", 9},
                                                        {"October", 7},
                                                        {"November", 8},
                                                        {"December", 8}}};

// A range error: the offending value on one line, the reason on the next,
// then the stop.
[[noreturn]] void range_stop(std::string_view named, int value, std::string_view reason,
                             std::string_view termination) {
  write_free(6, named, value);
  write_free(6, reason);
  utilitylib::stop(termination);
}

// Copies a name into a caller's field, cut to it or padded with blanks.
void assign_name(std::string_view name, std::span<char> field) {
  for (std::size_t i = 0; i < field.size(); ++i) field[i] = i < name.size() ? name[i] : ' ';
}

// Day-of-week names take any integer, reduced to 1..7 with 0 as Sunday.
void day_name(const std::array<name_entry, 7>& names, int idow, std::span<char> cday, int& nbc) {
  int k = idow % 7;
  if (k <= 0) k += 7;
  assign_name(names[k - 1].name, cday);
  nbc = names[k - 1].count;
}

// Number of leap years from year 1 to year y (y >= 0) by the Gregorian rule.
std::int64_t leap_years_to(std::int64_t y) { return y / 4 - y / 100 + y / 400; }

// The first day d of January (1 to 7) that is a Monday.
int first_monday(int iyear) {
  int d = 1;
  for (; d <= 7; ++d) {
    int idow = 0;
    cdoweek(iyear, 1, d, idow);
    if (idow == 1) break;
  }
  return d;
}

}  // namespace

void coleapy(int iyear, int& ily) {
  if (iyear < 1900) {
    range_stop("*** Meridlib/coleapy: iyear= ", iyear, "*** Meridlib/coleapy: iyear must be > 1900",
               "*** Meridlib/coleapy: iyear must be > 1900");
  }
  ily = ((iyear % 4 == 0 && iyear % 100 != 0) || iyear % 400 == 0) ? 1 : 0;
}

void cnbdmon(int iyear, int month, int& ndmon) {
  if (month < 1 || month > 12) {
    range_stop("*** Meridlib/cnbdmon: month= ", month,
               "*** Meridlib/cnbdmon: month must be LE 12 and GE 1",
               "*** Meridlib/cnbdmon: month must be LE 12 and GE 1");
  }
  int ily = 0;
  coleapy(iyear, ily);
  ndmon = days_of_month[month - 1];
  if (month == 2 && ily == 1) ndmon = 29;
}

void cdoyear(int iyear, int imonth, int iday, int& idoy) {
  int ily = 0;
  coleapy(iyear, ily);
  if (imonth < 1 || imonth > 12) {
    range_stop("*** Meridlib/cdoyear: imonth = ", imonth,
               "*** Meridlib/cdoyear: imonth must be between 1 or 12",
               "*** Meridlib/cdoyear: imonth must be between 1 or 12");
  }
  const int ndmon = (imonth == 2 && ily == 1) ? 29 : days_of_month[imonth - 1];
  if (iday > ndmon) {
    write_free(6, "*** Meridlib/cdoyear: iday= ", iday);
    write_free(6, "*** Meridlib/cdoyear: this month has only", ndmon, "days");
    utilitylib::stop("*** Meridlib: error iday in cdoyear");
  }
  int before = 0;
  for (int m = 1; m < imonth; ++m) before += (m == 2 && ily == 1) ? 29 : days_of_month[m - 1];
  // The day is at most 31 here, so the sum cannot overflow.
  idoy = iday + before;
}

void cdatdoy(int idoy, int iyear, int& imonth, int& iday) {
  int ily = 0;
  coleapy(iyear, ily);
  if (idoy > 365 && ily == 0) {
    write_free(6, "*** Meridlib/cdatdoy: idoy= ", idoy);
    write_free(6, "*** Meridlib/cdatdoy: iyear is not a leap year");
    write_free(6, "                      no more than 365 day");
    utilitylib::stop("*** Meridlib/cdatdoy: iyear is not a leap year");
  }
  if (idoy <= 0) {
    range_stop("*** Meridlib/cdatdoy: idoy= ", idoy,
               "*** Meridlib/cdatdoy: day of the year must be GT 0",
               "*** Meridlib/cdatdoy: day of the year must be GT 0");
  }
  // A day past the end of a leap year would run the month search off the
  // twelve months: it is refused like the other impossible days.
  if (idoy > 366) {
    range_stop("*** Meridlib/cdatdoy: idoy= ", idoy,
               "*** Meridlib/cdatdoy: day of the year must be LE 366",
               "*** Meridlib/cdatdoy: day of the year must be LE 366");
  }
  int cumul = 0;
  int m = 1;
  for (; m <= 12; ++m) {
    const int ndmon = (m == 2 && ily == 1) ? 29 : days_of_month[m - 1];
    if (cumul + ndmon >= idoy) break;
    cumul += ndmon;
  }
  imonth = m;
  iday = idoy - cumul;
}

void cjd1950(int iyear, int imonth, int iday, int& jd50) {
  if (iyear < 1950) {
    range_stop("*** Meridlib/cjd1950: iyear= ", iyear,
               "*** Meridlib/cjd1950: iyear must be grather than 1950",
               "*** Meridlib/cjd1950: iyear must be grather than 1950");
  }
  int idoy = 0;
  cdoyear(iyear, imonth, iday, idoy);
  // The days of the whole years since 1950, counted in closed form and in 64
  // bits so that no year, however far, loops long or overflows.
  const std::int64_t years = std::int64_t{iyear} - 1950;
  const std::int64_t leaps = leap_years_to(std::int64_t{iyear} - 1) - leap_years_to(1949);
  jd50 = utilitylib::saturate_int(std::int64_t{idoy} - 1 + 365 * years + leaps);
}

void cjd2000(int iyear, int imonth, int iday, int& jd00) {
  if (iyear < 1950) {
    range_stop("*** Meridlib/cjd2000: iyear= ", iyear,
               "*** Meridlib/cjd2000: iyear must be grather than 1950",
               "*** Meridlib/cjd2000: iyear must be grather than 1950");
  }
  int jd50 = 0;
  cjd1950(iyear, imonth, iday, jd50);
  jd00 = utilitylib::saturate_int(std::int64_t{jd50} - jd50_of_2000);
}

void cdatj50(int jd50, int& iyear, int& imonth, int& iday) {
  // Last day number of the year before the one examined; -1 before 1950.
  int last_before = -1;
  for (int year = 1950; year <= 3000; ++year) {
    int ily = 0;
    coleapy(year, ily);
    const int last = last_before + 365 + ily;
    if (last >= jd50) {
      iyear = year;
      const int idoy = jd50 - last_before;
      cdatdoy(idoy, year, imonth, iday);
      return;
    }
    last_before = last;
  }
  range_stop("*** Meridlib/cdatj50: jd50= ", jd50,
             "*** Meridlib/cdatj50: jul. day correspond to year GT 3000",
             "*** Meridlib/cdatj50: jul. day correspond to year GT 3000");
}

void cdatj00(int jd00, int& iyear, int& imonth, int& iday) {
  cdatj50(utilitylib::saturate_int(std::int64_t{jd00} + jd50_of_2000), iyear, imonth, iday);
}

void cdoweek(int iyear, int imonth, int iday, int& idow) {
  // 2001-01-01 was a Monday.
  int jdref = 0;
  cjd2000(2001, 1, 1, jdref);
  int julday = 0;
  cjd2000(iyear, imonth, iday, julday);
  const std::int64_t idiff = std::int64_t{julday} - jdref;
  idow = static_cast<int>(idiff % 7) + 1;
  if (idow <= 0) idow += 7;
}

void cweedoy(int iyear, int imonth, int iday, int& iweek) {
  const int d = first_monday(iyear);
  const int iw1 = d == 1 ? 1 : 2;
  int idoy = 0;
  cdoyear(iyear, imonth, iday, idoy);
  int idoy1 = 0;
  cdoyear(iyear, 1, d, idoy1);
  const std::int64_t idiff = std::int64_t{idoy} - idoy1;
  iweek = idiff < 0 ? 1 : static_cast<int>(idiff / 7) + iw1;
}

void cdatwee(int iweek, int iyear, int& imonth, int& iday) {
  if (iweek == 1) {
    imonth = 1;
    iday = 1;
    return;
  }
  const int d = first_monday(iyear);
  std::int64_t idoy = 7 * std::int64_t{iweek} + d - 14;
  if (d == 1) idoy += 7;
  // A week far outside the year is held at the 32-bit limits; cdatdoy then
  // refuses it like any other day outside the year.
  cdatdoy(utilitylib::saturate_int(idoy), iyear, imonth, iday);
}

void cfrdayn(int idow, std::span<char> cday, int& nbc) { day_name(french_days, idow, cday, nbc); }

void cusdayn(int idow, std::span<char> cday, int& nbc) { day_name(english_days, idow, cday, nbc); }

void cfrmonn(int month, std::span<char> cmonth, int& nbc) {
  if (month < 1 || month > 12) {
    range_stop("*** Meridlib/cfrmonn: month= ", month,
               "*** Meridlib/cfrmonn: month must be LE 12 and GE 1",
               "*** Meridlib/cfrmonn: month must be LE 12 and GE 1");
  }
  assign_name(french_months[month - 1].name, cmonth);
  nbc = french_months[month - 1].count;
}

void cusmonn(int month, std::span<char> cmonth, int& nbc) {
  if (month < 1 || month > 12) {
    range_stop("*** Meridlib/cusmonn: month= ", month,
               "*** Meridlib/cusmonn: month must be LE 12 and GE 1",
               "*** Meridlib/cusmonn: month must be LE 12 and GE 1");
  }
  assign_name(english_months[month - 1].name, cmonth);
  nbc = english_months[month - 1].count;
}

void chouday(int ih, int im, int is, float& hour) {
  hour = static_cast<float>(ih) + static_cast<float>(im) / 60.0f + static_cast<float>(is) / 3600.0f;
}

void ctimhou(float hour, int& ih, int& im, int& is) {
  const float h = std::fabs(hour);
  const int nj = utilitylib::trunc_int(h / 24.0f);
  // The whole days are formed in 64 bits: 24*nj can pass the 32-bit range.
  const float rdech = h - static_cast<float>(std::int64_t{24} * nj);
  ih = utilitylib::trunc_int(rdech);
  im = utilitylib::trunc_int((rdech - static_cast<float>(ih)) * 60.0f);
  is = utilitylib::trunc_int(
      (rdech - static_cast<float>(ih) - static_cast<float>(im) / 60.0f) * 3600.0f + 0.001f);
  if (is == 60) {
    is = 0;
    im = im + 1;
  }
}

void cmilday(int ih, int im, int is, int ims, int& milday) {
  milday = utilitylib::saturate_int(3600000 * std::int64_t{ih} + 60000 * std::int64_t{im} +
                        1000 * std::int64_t{is} + ims);
}

void ctimmil(int milday, int& ih, int& im, int& is, int& ims) {
  const int nj = milday / 86400000;
  if (nj != 0) {
    const int mil2 = milday - 86400000 * nj;
    write_free(6, "*** Meridlib/ctimmil: milday=", milday, " > 86 400 000");
    write_free(6, "                      assumed:", mil2);
  }
  // The split keeps the whole value, so a day or more gives an hour of 24 or more.
  ih = milday / 3600000;
  im = (milday - 3600000 * ih) / 60000;
  is = (milday - 3600000 * ih - 60000 * im) / 1000;
  ims = milday - 3600000 * ih - 60000 * im - 1000 * is;
}

}  // namespace meridlib

/*
 * Asks on channel 6 for a position, a coordinate system name, a date or a time of day, and reads
 * the answer from channel 5. Each reader loops over prompt, read, echo and test, so a refused
 * answer is shown before its message and has to be typed again in full. In recoor just the letter
 * is tested; the coordinates are taken as typed. The length of February comes from coleapy, and
 * the change between spherical and cartesian form from tsphcar and tcarsph.
 */
#include "meridlib_V2p0/console_readers.hpp"

#include <array>
#include <string_view>

#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "meridlib_V2p0/local_frames.hpp"
#include "meridlib_V2p0/calendar.hpp"

namespace meridlib {

namespace {

using utilitylib::read_free;
using utilitylib::write_formatted;
using utilitylib::write_free;

constexpr float pisd = 0.017453292f;

constexpr std::array<std::string_view, 7> system_names = {"gei", "geo", "mag", "sma",
                                                          "gsm", "gse", "gsq"};

// Days of each month, kept between calls; February is set for the year of
// each answer before its day is tested.
std::array<int, 12> month = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

void again(std::string_view message) {
  write_free(6, message);
  write_free(6, "again...");
}

}  // namespace

void recoor(float& x, float& y, float& z, utilitylib::fixed_text<1>& answer) {
  for (;;) {
    write_formatted(6, "(a)", "input coordinates: cartesian (c) or spherical (s)");
    read_free(5, answer);
    write_formatted(6, "(a)", answer);
    if (answer == "s" || answer == "c") break;
    again("only c or s");
  }
  if (answer == "s") {
    float r = 0.0f, tet = 0.0f, phi = 0.0f;
    write_formatted(6, "(a)", "R,tet, phi (RE,deg.) ?");
    read_free(5, r, tet, phi);
    write_formatted(6, "(e14.6,1x,f8.3,1x,f8.3)", r, tet, phi);
    // The angles are typed and echoed in degrees and turned into radians only now, after the echo;
    // 90 becomes about 1.5708.
    tet = tet * pisd;
    phi = pisd * phi;
    tsphcar(r, tet, phi, x, y, z);
    write_formatted(6, "(1x,a,3e11.3,a)", "then x,y,z = ", x, y, z, "(RE)");
  } else {
    write_free(6, "x,y,z ? (RE) ");
    read_free(5, x, y, z);
    write_free(6, x, y, z);
    // These three serve the display alone. The caller keeps x, y, z as typed, and the angles are
    // divided by pisd to be printed in degrees.
    float r = 0.0f, tet = 0.0f, phi = 0.0f;
    tcarsph(x, y, z, r, tet, phi);
    tet = tet / pisd;
    phi = phi / pisd;
    write_formatted(6, "(1x,a,e11.3,f8.3,f8.3,a)", "then R,tet,phi= ", r, tet, phi,
                    " (RE,deg.)");
  }
}

void recsys(utilitylib::fixed_text<3>& name) {
  for (;;) {
    write_formatted(6, "(a)", "repere ? (gei, geo, mag, sma, gsm, gse, gsq)");
    read_free(5, name);
    write_formatted(6, "(a)", name);
    for (const std::string_view accepted : system_names) {
      if (name.view() == accepted) return;
    }
    again("Only gei, geo, mag, sma, gsm, gse or gsq please...");
  }
}

void redate(int& iyear, int& imonth, int& iday) {
  for (;;) {
    write_formatted(6, "(a)", " iyear,imonth,iday ? (ex: 1990,10,17)");
    read_free(5, iyear, imonth, iday);
    write_formatted(6, "(1x,i4,1x,i2,1x,i2)", iyear, imonth, iday);
    // This test has to precede coleapy, which stops the run for a year before 1900; here the user
    // gets another try instead.
    if (iyear < 1900) {
      write_free(6, "*** Meridlib/redate: iyear must be greater than 1900");
      write_free(6, "                     again ...");
      continue;
    }
    int ily = 0;
    coleapy(iyear, ily);
    // Both lengths are assigned because the table keeps the value of the previous answer. For
    // 1990,2,29 February is set to 28 and the day is refused; for 2000,2,29 it is set to 29 and
    // the day passes.
    month[1] = ily == 1 ? 29 : 28;
    // The month is tested before the day, since the day test uses imonth - 1 as an index into the
    // table.
    if (imonth < 1 || imonth > 12) {
      write_free(6, "*** Meridlib/redate: imonth must be between 1 or 12 ");
      write_free(6, "                     again...");
      continue;
    }
    if (iday > month[imonth - 1]) {
      write_free(6, "*** Meridlib/redate: this month has only", month[imonth - 1], "days");
      write_free(6, "                     again...");
      continue;
    }
    return;
  }
}

void retime(int& ih, int& im, int& is) {
  for (;;) {
    write_formatted(6, "(a)", " hour, minute, second ? (ex: 10,45,50)");
    read_free(5, ih, im, is);
    write_formatted(6, "(1x,i2,1x,i2,1x,i2)", ih, im, is);
    // The chain ends at the first value out of range: 25,70,0 draws the hour message alone, then
    // all three values are read again.
    if (ih < 0 || ih > 23) {
      again("hour between 0 and 23 please");
    } else if (im < 0 || im > 59) {
      again("minute between 0 and 59 please");
    } else if (is < 0 || is > 59) {
      again("second between 0 and 59 please");
    } else {
      return;
    }
  }
}

}  // namespace meridlib

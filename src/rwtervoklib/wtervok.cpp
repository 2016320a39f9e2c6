#include "rwtervoklib/wtervok.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/text_utils.hpp"

namespace rwtervoklib {

namespace {

// The result file is always on this channel; the caller opens and closes it.
constexpr int lunres = 2;

// The 18 fixed lines of the comment block, one literal per line.
constexpr std::string_view comment_block_format =
    "('START COMMENTS'/"
    "'File type tervok.resu: Result of tervok.exe'/"
    "'The tervok.resu files are files containing level N1 or N2 waveform data.'/"
    "'The format of this file is common for the processing of ULF Magnetic data'/"
    "'of the spinning spacecraft magnetometers and of the Mobile Ground'/"
    "'Station. It allows to compare N1 data and N2 calibrated data and can be'/"
    "'the N2 input data level to produce calibrated waveform plots, spectra,'/"
    "'spectrograms, integrated power, or any else N3 results.'/"
    "'File is structured as:'/"
    "'  . File Header, including comments and fixed data,'/"
    "'  . Several windows data, each window corresponds to a waveform,'/"
    "'    and could contains several data panels, corresponding themselves to'/"
    "'    various levels of processing.'/"
    "'Written by the ULF waveform processing team, 2000-2001, revised December 2001.'/"
    "'              Revision for ground mobile station data, January 2002.'/"
    "'              Revision for any kind of waves, August  2002.'/"
    "'              Revision for general titles management, January 2003.'/"
    "'END COMMENTS')";

// Separator line: 72 one-character texts written with "(72a)".
using dash_line = std::array<utilitylib::fixed_text<1>, 72>;
const dash_line& dashes() {
  static const dash_line line = [] {
    dash_line l;
    l.fill(utilitylib::fixed_text<1>("-"));
    return l;
  }();
  return line;
}

void write_dash_line() { utilitylib::write_formatted(lunres, "(72a)", dashes()); }

// A label or any other text written alone on its line, exactly as given.
void write_text_line(std::string_view text) { utilitylib::write_formatted(lunres, "(72a)", text); }

// A text value up to its last non-blank character; an all-blank one gives an
// empty line.
void write_trimmed_line(std::string_view text) {
  int n = 0;
  utilitylib::strlen(text, n);
  write_text_line(text.substr(0, static_cast<std::size_t>(n)));
}

// A label line followed by its value line.
template <class... T>
void write_pair(std::string_view label, std::string_view format, const T&... values) {
  write_text_line(label);
  utilitylib::write_formatted(lunres, format, values...);
}
void write_trimmed_pair(std::string_view label, std::string_view text) {
  write_text_line(label);
  write_trimmed_line(text);
}

// Panel start and end lines share their layout: text, window, "/PANNEL#",
// panel number, " data".
void write_panel_mark(std::string_view mark, std::int32_t iwin, std::int32_t kpan) {
  utilitylib::write_formatted(lunres, "(a,i6,a,i2,a)", mark, iwin, "/PANNEL#", kpan, " data");
}

// Curve values go out in statements of this many points; "(3e14.5)" starts
// a new line after every third value, so the lines are those of one single
// statement over all the points.
constexpr std::int32_t points_per_statement = 128;

void write_curves(std::int32_t npts, std::span<const float> x, std::span<const float> y,
                  std::span<const float> z) {
  std::array<utilitylib::item, 3 * points_per_statement> items{};
  auto real_item = [](const float& v) {
    return utilitylib::item{utilitylib::item_kind::real, const_cast<float*>(&v), 1, 0};
  };
  // Without points the statement has no item and writes one empty line.
  if (npts <= 0) {
    utilitylib::write_formatted_items(lunres, "(3e14.5)", {});
    return;
  }
  for (std::int32_t first = 1; first <= npts; first += points_per_statement) {
    const std::int32_t last = std::min(npts, first + points_per_statement - 1);
    std::size_t k = 0;
    for (std::int32_t i = first; i <= last; ++i) {
      items[k++] = real_item(x[i - 1]);
      items[k++] = real_item(y[i - 1]);
      items[k++] = real_item(z[i - 1]);
    }
    utilitylib::write_formatted_items(lunres, "(3e14.5)",
                                      std::span<const utilitylib::item>(items.data(), k));
  }
}

// Saved between calls of wspatervok: the panel number within the current
// window and the window number of the last panel written.
std::int32_t kpan = 0;
std::int32_t isep = 0;

}  // namespace

void wheatervok(std::int32_t idset, std::string_view fultit, std::string_view projet,
                std::string_view experi, std::string_view satname, std::int32_t satnum,
                std::string_view fnat, std::string_view pathfn1, std::string_view pathcal,
                std::int32_t iday, std::int32_t imonth, std::int32_t iyear, std::int32_t ih,
                std::int32_t im, std::int32_t isec, float duree, std::int32_t nbp, float fdet,
                std::int32_t nlis, float fc, float f1, float f2,
                std::span<const std::int32_t, 8> iselpa, std::int32_t nbpan, std::int32_t nbseq,
                std::string_view expemode, float fe, float fs, float rasc, float dec) {
  write_text_line("START OF FILE HEADER");
  utilitylib::write_formatted(lunres, comment_block_format);
  write_dash_line();

  write_pair("Kimbel Data Set number:", "(8i3)", idset);
  write_trimmed_pair("Full Title:", fultit);
  write_trimmed_pair("Project:", projet);
  write_trimmed_pair("Experiment:", experi);
  write_trimmed_pair("Spacecraft ID:", satname);
  write_pair("Spacecraft number:", "(8i3)", satnum);
  write_pair("Field Nature:", "(72a)", fnat);
  write_trimmed_pair("Input data file:", pathfn1);
  write_trimmed_pair("Directory of calibration data:", pathcal);
  write_pair("Date, time and duration asked:",
             "(2i3.2,i5,3x,i2.2,':',i2.2,':',i2.2,'  duration=',f8.2,              ' mn.')", iday,
             imonth, iyear, ih, im, isec, duree);
  write_pair("Number of points for the windows:", "(i8)", nbp);
  write_pair("Detrend frequency for special despin:", "(3e14.6)", fdet);
  write_pair("Number of points for the detrend:", "(i8)", nlis);
  write_pair("Frequency cut-off for the calibration:", "(3e14.6)", fc);
  write_pair("Frequency bouds for the filtering in fixed system:", "(3e14.6)", f1, f2);
  write_pair("Panels asked:", "(8i3)", iselpa);
  write_pair("Number of panels per window:", "(i8)", nbpan);
  write_pair("Number of windows:", "(i8)", nbseq);
  write_pair("Bit Rate:", "(72a)", expemode);
  write_pair("Sampled Frequency:", "(3e14.6)", fe);
  write_pair("Spin Frequency:", "(3e14.6)", fs);
  // Spacecraft numbers above 4 are ground stations, whose position takes the
  // place of the spin axis.
  const std::string_view axis_label =
      satnum > 4 ? "Geographic Longitude and Latitude :" : "R. Asc. and Dec. of Spin axis in GEI:";
  write_pair(axis_label, "(3e14.6)", rasc, dec);

  write_text_line("END OF FILE HEADER");
}

void wshetervok(std::int32_t iwin, std::int32_t njul, std::int32_t iday, std::int32_t imonth,
                std::int32_t iyear, std::int32_t ianom, std::int32_t ih, std::int32_t im,
                std::int32_t is, std::int32_t ims, std::int32_t imicro, std::string_view datiso) {
  constexpr std::string_view date_format = "(i5,1x,i2.2,1x,i2.2,1x,i4)";

  write_dash_line();
  utilitylib::write_formatted(lunres, "(a,i4)", "START OF WINDOW#", iwin);
  // Day numbers from 2000 cannot be negative in the file: a date before 2000
  // is counted from 1950-01-01, 18262 days earlier.
  const bool before2000 = njul < 0;
  const std::int32_t njulw = before2000 ? njul + 18262 : njul;
  write_pair(before2000 ? "Starting date (nJul50,iday,imonth,iyear):"
                        : "Starting date (nJul00,iday,imonth,iyear):",
             date_format, njulw, iday, imonth, iyear);
  write_pair("Starting time (ih, im, is, ims, imicro):", "(3i3.2,2i4.3,2x,a)", ih, im, is, ims,
             imicro, datiso);
  // The anomaly code uses only the first descriptor of the date format.
  write_pair("Wave form anomaly level:", date_format, ianom);
}

void wspatervok(std::span<const std::int32_t, 8> iselpa, std::int32_t iwin, std::int32_t istep,
                std::string_view tpan, float tres, std::int32_t ncurves, std::int32_t npts,
                std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  // A step beyond the eight flags, or curves shorter than the points asked,
  // would read outside the caller's tables: the run ends before any line.
  if (istep < 1 || istep > 8) {
    utilitylib::fatal_error(lunres, "Processing step outside the 8 panel flags");
  }
  if (iselpa[istep - 1] == 0) return;
  if (npts > 0) {
    const auto n = static_cast<std::size_t>(npts);
    if (n > x.size() || n > y.size() || n > z.size()) {
      utilitylib::fatal_error(lunres, "Number of points beyond the panel curves");
    }
  }

  if (iwin == isep) {
    ++kpan;
  } else {
    kpan = 1;
  }

  write_dash_line();
  write_panel_mark("START OF WINDOW#", iwin, kpan);
  write_pair("Processing step:", "(i8)", istep);
  write_trimmed_pair("Title:", tpan);
  write_pair("Time resolution (s):", "(3e14.5)", tres);
  write_pair("Number of curves:", "(i8)", ncurves);
  write_pair("Number of points per curves:", "(i8)", npts);
  write_text_line("Curves data:");
  write_curves(npts, x, y, z);
  write_panel_mark("END OF WINDOW#", iwin, kpan);

  isep = iwin;
}

void weoftervok() { utilitylib::write_formatted(lunres, "(a)", "END OF FILE"); }

}  // namespace rwtervoklib

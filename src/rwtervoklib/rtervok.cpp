#include "rwtervoklib/rtervok.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/int_conversion.hpp"
#include "utilitylib/slots.hpp"
#include "utilitylib/text_utils.hpp"

namespace rwtervoklib {

namespace {

using utilitylib::fixed_text;
using utilitylib::read_formatted;
using utilitylib::read_free;
using utilitylib::slot_of;
using utilitylib::stdout_channel;
using utilitylib::write_formatted;
using utilitylib::write_free;

// The result file is read on this channel; the caller opens and closes it.
constexpr int lunres = 1;

using line_buffer = fixed_text<78>;

// Saved for the whole run: the first line of the last header read, the last
// comment or label line, the dash line after the comments and the line after
// the last value.
line_buffer tstart;
line_buffer cbid;
line_buffer ttrait;
line_buffer tend;

// Day number and millisecond of day of window 1. The millisecond count is
// kept in 64 bits so that no time of day read from a file can overflow it.
std::int32_t jul0 = 0;
std::int64_t itms0 = 0;

// Reads one whole line into a text, padded with blanks or cut to its length.
void read_line(std::span<char> text) { read_formatted(lunres, "(a)", text); }

// Reads a line and drops it; false when the file has no line left.
bool skip_line_or_end() {
  return read_formatted(lunres, utilitylib::read_handling::end_branch, "(a)") >= 0;
}
void skip_line() { read_formatted(lunres, "(a)"); }

// A text up to its last non-blank character.
std::string_view trimmed(std::span<const char> text) {
  const std::string_view v(text.data(), text.size());
  return v.substr(0, utilitylib::text_length(v));
}

void check_first_line() {
  read_line(tstart);
  if (tstart == "START OF FILE HEADER") return;
  write_free(stdout_channel, "***/ FIRST LINE OF FILE:");
  write_free(stdout_channel, tstart);
  write_free(stdout_channel, " *** rheatervok");
  write_free(stdout_channel, " File is not a tervok.resu file");
  utilitylib::stop("RHEATERVOK     *** ABORTED ! FILE IS NOT A TERVOK.RESU  ***");
}

// The comment lines are not looked at: only the line that closes them.
void skip_comments() {
  do {
    read_line(cbid);
  } while (!(cbid == "END COMMENTS"));
}

// Each value line follows a label line that is kept but not tested.
void read_label() { read_line(cbid); }

// Milliseconds of the day of a time of day, without overflow.
std::int64_t milliseconds_of_day(std::int32_t ih, std::int32_t im, std::int32_t is,
                                 std::int32_t ims) {
  return std::int64_t{3600000} * ih + std::int64_t{60000} * im + std::int64_t{1000} * is + ims;
}

// A millisecond count for a 32-bit field of the reports: beyond that range it
// is far too wide for the field, which then shows asterisks as for any value
// of more than its width.
std::int32_t report_value(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Compares the window's start with the place that window 1 and the window
// duration give it, reports a window out of place and returns the offset.
std::int32_t gap_check(std::int32_t iseq, std::int32_t njul, std::int32_t ih, std::int32_t im,
                       std::int32_t is, std::int32_t ims, std::int32_t npts1, float dt1) {
  const float dtseq = static_cast<float>(npts1) * dt1 * 1000.0f;
  if (iseq == 1) {
    itms0 = milliseconds_of_day(ih, im, is, ims);
    jul0 = njul;
    return 0;
  }
  // Without points or without a time resolution the window has no duration
  // and no place can be computed: it counts as in place.
  if (dtseq == 0.0f) return 0;

  const std::int64_t itms =
      (std::int64_t{njul} - jul0) * 86400000 + milliseconds_of_day(ih, im, is, ims);
  const float rseqc = static_cast<float>(itms - itms0) / dtseq + 1.0f;
  const std::int32_t nmiss = utilitylib::trunc_int(rseqc - static_cast<float>(iseq));
  const std::int32_t itms_field = report_value(itms);
  const float minutes = static_cast<float>(nmiss) * dtseq / 60000.0f;
  const float hours = static_cast<float>(nmiss) * dtseq / 3600000.0f;

  if (nmiss > 0) {
    write_formatted(stdout_channel, "(1x,a,2x,i2.2,':',i2.2,':',i2.2,'.',i3.3,a,1x,i9)",
                    "*** rseqtervok: trou  de donnees juste avant", ih, im, is, ims,
                    " ms=", itms_field);
    write_free(stdout_channel, "    sequence=", iseq, "  seq.  prevue=", rseqc);
    write_free(stdout_channel, "    soit ", nmiss, "  sequences manquantes", " ou ", minutes,
               " mn.", " ou ", hours, " h.");
  } else if (nmiss < 0) {
    write_formatted(stdout_channel, "(1x,a,2x,i5,a,2x,i2.2,':',i2.2,':',i2.2,'.',i3.3,a,1x,i9)",
                    "*** rseqtervok: sequence ", iseq, " temp : ", ih, im, is, ims,
                    " ms=", itms_field);
    write_free(stdout_channel, "    temps en arriere !!!");
    write_free(stdout_channel, "    cette sequence devrait etre situee a", rseqc);
    write_free(stdout_channel, "    soit ", nmiss, "  sequences decalees", " ou ", minutes, " mn.",
               " ou ", hours, " h.");
  }
  return nmiss;
}

// The window-wide limits of the caller's tables, checked before the window
// is read any further.
void check_tables(std::span<const float> bigtab, std::int32_t maxpts, std::int32_t maxpan,
                  std::int32_t npan, const text_table& titpan, std::span<const std::int32_t> nbcpan,
                  std::span<const std::int32_t> nbppan, std::span<const float> dtpan,
                  std::span<const std::int32_t> istepan) {
  if (maxpan < 1) utilitylib::fatal_error(lunres, "No panel in the caller's tables");
  if (npan > maxpan) {
    utilitylib::fatal_error(lunres, "More panels in the window than the caller's tables hold");
  }
  const auto panels = static_cast<std::size_t>(maxpan);
  const std::size_t values =
      std::size_t{3} * panels * static_cast<std::size_t>(std::max(maxpts, 0));
  if (bigtab.size() < values || titpan.count < panels || nbcpan.size() < panels ||
      nbppan.size() < panels || dtpan.size() < panels || istepan.size() < panels) {
    utilitylib::fatal_error(lunres, "Caller's tables shorter than their dimensions");
  }
}

}  // namespace

void rheatervok(std::int32_t& idset, std::span<char> fultit, std::span<char> projet,
                std::span<char> experi, std::span<char> satname, std::int32_t& satnum,
                std::span<char> fnat, std::span<char> dfrom, std::span<char> ddcal,
                std::int32_t& iday, std::int32_t& imonth, std::int32_t& iyear, std::int32_t& ih,
                std::int32_t& im, std::int32_t& isec, float& duree, std::int32_t& nbp, float& fdet,
                std::int32_t& nlis, float& fc, float& f1, float& f2,
                std::span<std::int32_t, 8> iselpa, std::int32_t& nbpan, std::int32_t& nbseq,
                std::span<char> expemode, float& fe, float& fs, float& rasc, float& dec) {
  check_first_line();
  skip_comments();
  read_line(ttrait);

  read_label();
  read_free(lunres, idset);
  read_label();
  read_line(fultit);
  read_label();
  read_line(projet);
  read_label();
  read_line(experi);
  read_label();
  read_line(satname);
  read_label();
  read_free(lunres, satnum);
  read_label();
  read_line(fnat);
  read_label();
  read_line(dfrom);
  read_label();
  read_line(ddcal);
  // The separators and the words around the duration are skipped by column.
  read_label();
  read_formatted(lunres, "(2i3.2,i5,3x,i2.2,1x,i2.2,1x,i2.2,11x,f8.2)", iday, imonth, iyear, ih, im,
                 isec, duree);
  read_label();
  read_free(lunres, nbp);
  read_label();
  read_free(lunres, fdet);
  read_label();
  read_free(lunres, nlis);
  read_label();
  read_free(lunres, fc);
  read_label();
  read_free(lunres, f1, f2);
  read_label();
  read_free(lunres, iselpa);
  read_label();
  read_free(lunres, nbpan);
  read_label();
  read_free(lunres, nbseq);
  read_label();
  read_line(expemode);
  read_label();
  read_free(lunres, fe);
  read_label();
  read_free(lunres, fs);
  read_label();
  read_free(lunres, rasc, dec);
  read_line(tend);

  write_free(stdout_channel, ttrait);
  write_free(stdout_channel, tstart);
  write_free(stdout_channel, "Kimbel data set Number : ", idset);
  write_free(stdout_channel, "Full Title: ", trimmed(fultit));
  write_free(stdout_channel, "Project   : ", trimmed(projet));
  write_free(stdout_channel, "Experiment: ", trimmed(experi));
  write_free(stdout_channel, "S/C ID: ", satname);
  write_free(stdout_channel, "S/C # : ", satnum);
  write_free(stdout_channel, "Field Nat : ", trimmed(fnat));
  write_free(stdout_channel, "Data from: ");
  write_free(stdout_channel, trimmed(dfrom));
  write_free(stdout_channel, "Calib files: ");
  write_free(stdout_channel, trimmed(ddcal));
  write_free(stdout_channel, "asked date :          ", iday, imonth, iyear);
  write_free(stdout_channel, "asked time/duration : ", ih, im, isec, duree);
  write_free(stdout_channel, "nbp  :", nbp);
  write_free(stdout_channel, "cut-off : ", fc);
  write_free(stdout_channel, "filter  : ", f1, f2);
  write_free(stdout_channel, "iselpa  : ", iselpa);
  write_free(stdout_channel, "nbpan   : ", nbpan);
  write_free(stdout_channel, "nbseq   : ", nbseq);
  write_free(stdout_channel, "Bitrate : ", expemode);
  write_free(stdout_channel, "Samp. f.: ", fe);
  write_free(stdout_channel, "Spin  f.: ", fs);
  write_free(stdout_channel, "sra,sdec: ", rasc, dec);
  write_free(stdout_channel, tend);
  write_free(stdout_channel, ttrait);
}

void rseqtervok(std::int32_t iseq, std::int32_t& njul, std::int32_t& iday, std::int32_t& imonth,
                std::int32_t& iyear, std::int32_t& ih, std::int32_t& im, std::int32_t& is,
                std::int32_t& ims, std::int32_t& imicro, std::span<float> bigtab,
                std::int32_t maxpts, std::int32_t maxpan, std::int32_t npan, text_table titpan,
                std::span<std::int32_t> nbcpan, std::span<std::int32_t> nbppan,
                std::span<float> dtpan, std::span<std::int32_t> istepan, std::int32_t& nmiss,
                std::int32_t& ianom, std::int32_t& ieof) {
  // The dash line and the start line of the window; the window number on the
  // start line is not read, iseq is the caller's count. At the end of a
  // complete file the dash line is "END OF FILE" and the start line is missing.
  if (!skip_line_or_end() || !skip_line_or_end()) {
    ieof = 1;
    return;
  }
  check_tables(bigtab, maxpts, maxpan, npan, titpan, nbcpan, nbppan, dtpan, istepan);

  skip_line();
  read_free(lunres, njul, iday, imonth, iyear);
  skip_line();
  read_free(lunres, ih, im, is, ims, imicro);
  skip_line();
  read_free(lunres, ianom);

  // A panel's title and counts are read into locals and stored once the
  // counts are known to fit the tables.
  std::string title(titpan.length, ' ');
  const std::size_t point_stride = std::size_t{3} * static_cast<std::size_t>(maxpan);
  for (std::int32_t ipan = 1; ipan <= npan; ++ipan) {
    std::int32_t istep = 0, ncurves = 0, npts = 0;
    float dt = 0.0f;
    skip_line();
    skip_line();
    skip_line();
    read_free(lunres, istep);
    skip_line();
    read_line(title);
    skip_line();
    read_free(lunres, dt);
    skip_line();
    read_free(lunres, ncurves);
    skip_line();
    read_free(lunres, npts);
    if (ncurves > 3) utilitylib::fatal_error(lunres, "More than 3 curves in a panel");
    if (npts > maxpts) {
      utilitylib::fatal_error(lunres, "More points in a panel than the caller's tables hold");
    }

    const auto p = static_cast<std::size_t>(ipan);
    istepan[p - 1] = istep;
    std::copy(title.begin(), title.end(), titpan(p).begin());
    dtpan[p - 1] = dt;
    nbcpan[p - 1] = ncurves;
    nbppan[p - 1] = npts;

    skip_line();  // "Curves data:"
    // The values of one point are side by side in bigtab; the fields after
    // the panel's number of curves are ignored.
    const std::size_t curves = static_cast<std::size_t>(std::max(ncurves, 0));
    for (std::int32_t ip = 1; ip <= npts; ++ip) {
      const std::size_t first = 3 * (p - 1) + point_stride * slot_of(ip);
      std::span<float> point = bigtab.subspan(first, curves);
      read_formatted(lunres, "(E14.6, E14.6, E14.6)", point);
    }
    // A panel without points still has its one empty line of curve data.
    if (npts <= 0) skip_line();
    skip_line();  // the panel's end line
  }

  nmiss = gap_check(iseq, njul, ih, im, is, ims, nbppan[0], dtpan[0]);
  ieof = 0;
}

void calunit(std::string_view titpan, std::span<char> unitpan) {
  int nc1 = 0;
  int nc2 = 0;
  utilitylib::strpos(titpan, "[", nc1);
  utilitylib::strpos(titpan, "]", nc2);
  std::fill(unitpan.begin(), unitpan.end(), ' ');
  if (nc2 > nc1) {
    const std::string_view unit =
        titpan.substr(static_cast<std::size_t>(nc1), static_cast<std::size_t>(nc2 - nc1 - 1));
    std::copy_n(unit.begin(), std::min(unit.size(), unitpan.size()), unitpan.begin());
  }
}

}  // namespace rwtervoklib

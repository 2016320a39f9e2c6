#include "rw_kfflib/kff_records.hpp"

#include <algorithm>

#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/iso_time.hpp"
#include "utilitylib/slots.hpp"

namespace rw_kfflib {
namespace {

using utilitylib::fixed_text;
using utilitylib::read_formatted;
using utilitylib::read_handling;
using utilitylib::slot_of;
using utilitylib::write_formatted;
using utilitylib::write_free;

// The date-time report line: a label of 18 characters, then the date and the
// time with the seconds in F9.6.
constexpr std::string_view report_format =
    "(1x,a,i4,'-',i2.2,'-',i2.2,1x,i2.2,':',i2.2,':',f9.6)";

// Columns past the end of either text count as blanks, so asking for more columns than the marker
// has demands blanks behind it.
bool starts_with_padded(std::string_view line, std::string_view marker, std::size_t columns) {
  for (std::size_t c = 0; c < columns; ++c) {
    const char want = c < marker.size() ? marker[c] : ' ';
    const char got = c < line.size() ? line[c] : ' ';
    if (got != want) return false;
  }
  return true;
}

// Reads the next line of the file whole; false at the end of the file or on
// a failed read.
bool read_line(int unit, fixed_text<255>& line) {
  // With status handling a failed read comes back as a nonzero value, which lets the callers end
  // their loops themselves.
  return read_formatted(unit, read_handling::status, "(a)", line) == 0;
}

// Seconds since midnight: 1 h, 2 min, 3.5 s gives 3600 + 120 + 3.5 = 3723.5.
double time_of_day(std::int32_t ih, std::int32_t im, double seconds) {
  return ih * 3600.0 + im * 60.0 + seconds;
}

// Decodes a time text into its time of day in seconds.
double decoded_time_of_day(std::string_view datiso) {
  std::int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  double frac = 0.0;
  utilitylib::decode_datisos(datiso, y, mo, d, h, mi, s, frac);
  return time_of_day(h, mi, s + frac);
}

void write_rate_line(const fixed_text<29>& time, double t, double t_previous) {
  // The rate is the reciprocal of the step between two neighbouring records: 0.04 s apart gives 25
  // Hz.
  const double rate = 1.0 / (t - t_previous);
  write_formatted(6, "(a,2f20.9,a)", time, t, rate, " Hz");
}

}  // namespace

// The 23rd column matters when text directly follows the last marker: "END KIMBEL_FORMAT_FILE2" is
// an end for the window reader but not for the block reader.
bool is_end_marker(std::string_view line, marker_reader reader) {
  return starts_with_padded(line, "END INDEXED_DATA", 16) ||
         starts_with_padded(line, "END DATA", 8) ||
         starts_with_padded(line, "END KIMBEL_FORMAT_FILE",
                            reader == marker_reader::window ? 22 : 23);
}

void read_kff_posit(int unit, std::int32_t iyear, std::int32_t imonth, std::int32_t iday,
                    std::int32_t ih, std::int32_t im, double sec, double& secpo,
                    std::span<char> datimpo, float& fepo, float& sphapo,
                    std::string_view dataformat) {
  write_formatted(6, report_format, "Move forward on data file until selected date-time:");
  write_formatted(6, report_format, "Please wait...");
  const double asked = time_of_day(ih, im, sec);

  fixed_text<255> line;
  std::int32_t count = 0;
  std::int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  double frac = 0.0;
  // The end of the file, a failed read and an end marker all leave the loop the same way, into the
  // "not found" report and the stop.
  while (read_line(unit, line) && !is_end_marker(line, marker_reader::block)) {
    ++count;
    // The record is decoded straight into the caller's arguments, so they change with each record
    // passed over and hold the found one on return.
    utilitylib::read_text(line, dataformat, datimpo, fepo, sphapo);
    utilitylib::decode_datisos(std::string_view(datimpo.data(), datimpo.size()), y, mo, d, h, mi,
                               s, frac);
    // Records of another date are passed over without a time comparison.
    if (y != iyear || mo != imonth || d != iday) continue;
    const double seclu = s + frac;
    secpo = time_of_day(h, mi, seclu);
    // The first record in file order that is not before the asked time wins. With 43200 asked,
    // 43199.5 is passed over and 43200.25 is taken.
    if (secpo < asked) continue;

    write_formatted(6, "(1x,a,i8)", "It's done, date-time found.");
    // The count includes the record just found: a hit on the third record reports 2 skipped.
    write_formatted(6, "(1x,a,i8)", "Nb of vectors skipped:", count - 1);
    write_formatted(6, report_format, "Date-time asked : ", iyear, imonth, iday, ih, im, sec);
    write_formatted(6, report_format, "Date-time done  : ", y, mo, d, h, mi, seclu);
    write_formatted(6, "(1x,2a)", "    in ISO time : ", datimpo);
    // The record found is the first one the window reader gets.
    utilitylib::step_back(unit);
    return;
  }

  write_formatted(6, report_format, "Date-time asked : ", iyear, imonth, iday, ih, im, sec);
  // These variables keep the last decoded record, whatever its date, or zeros if the loop decoded
  // none.
  write_formatted(6, report_format, "Last time read  : ", y, mo, d, h, mi, s + frac);
  write_formatted(6, report_format, "Date/time not found in data file, program aborted !");
  utilitylib::stop("RKFF_POSIT     *** ABORTED ! DATE/TIME NOT FOUND        ***");
}

void read_kff_ind_data(int unit, std::int32_t& nbvec, std::string_view dataformat,
                       std::span<fixed_text<29>> times, std::span<float> rates,
                       std::span<float> phases, std::span<float> vec) {
  write_free(6, " ");
  write_free(6, "II) Reading Vectime data");
  write_free(6, "    --------------------");
  write_free(6, " ");
  write_free(6, "Reading time vector data,");
  write_free(6, "Nb. of Time-Vector data to be extracted: ", nbvec);
  write_free(6, "Please wait...");

  // A block never runs past the caller's arrays.
  const std::size_t room =
      std::min({times.size(), rates.size(), phases.size(), vec.size() / 3});
  const std::int32_t asked = nbvec;
  const std::int32_t limit =
      static_cast<std::int32_t>(std::min<std::size_t>(room, asked > 0 ? asked : 0));
  fixed_text<255> line;
  bool ended_by_indexed_data = false;
  std::int32_t nread = 0;
  for (std::int32_t k = 1; k <= limit; ++k) {
    if (!read_line(unit, line)) break;
    if (is_end_marker(line, marker_reader::block)) {
      ended_by_indexed_data = starts_with_padded(line, "END INDEXED_DATA", 16);
      break;
    }
    ++nread;
    const auto s = slot_of(k);
    utilitylib::read_text(line, dataformat, times[s], rates[s], phases[s], vec[3 * s],
                          vec[3 * s + 1], vec[3 * s + 2]);
  }
  write_free(6, "It's done.");
  if (ended_by_indexed_data) {
    write_free(6, "Normal ending KFF file, ", nread, " vectors read.");
  }
  if (nread != nbvec) {
    write_free(6, "*** Warning: nbvec=", nbvec);
    write_free(6, "    while nb of records read=", nread);
    write_free(6, "    The nb of records read becomes the new nbvec");
    nbvec = nread;
  }

  // Only records that were read are listed: the first list stops at the
  // last record, the last list starts at record 2 at the earliest.
  write_free(6, " ");
  write_free(6, "Time of 10 first points of the waveform");
  if (nbvec >= 1) write_free(6, times[0]);
  // The rate lines of records first to last, each against the record before.
  const auto list_rates = [&](std::int32_t first, std::int32_t last) {
    double t_previous = decoded_time_of_day(times[slot_of(first - 1)]);
    for (std::int32_t k = first; k <= last; ++k) {
      const double t = decoded_time_of_day(times[slot_of(k)]);
      write_rate_line(times[slot_of(k)], t, t_previous);
      t_previous = t;
    }
  };
  if (nbvec >= 2) list_rates(2, std::min(nbvec, 10));
  write_free(6, " ");
  write_free(6, "Time of 5 last  points of the waveform");
  if (nbvec >= 2) list_rates(std::max(nbvec - 4, 2), nbvec);
}

}  // namespace rw_kfflib

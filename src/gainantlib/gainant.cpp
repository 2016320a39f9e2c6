#include "gainantlib/gainant.hpp"

#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/format_builders.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/slots.hpp"
#include "utilitylib/text_utils.hpp"

namespace gainantlib {

using utilitylib::fixed_text;
using utilitylib::write_free;

namespace {

// Process-wide state of the calibration tables, zero or blank at start.
namespace saved {
std::int32_t pathcal_num = 0;
fixed_text<255> pathcal_char;
axis_table freq{};
axis_table preal{};
axis_table pimag{};
std::array<std::int32_t, max_axes> ncal{};
std::int32_t icall = 0;
fixed_text<255> pathfilp;
// Whether the frequencies of each loaded axis never decrease, worked out from
// the tables each time a file is loaded, and the point found by the last
// search of each axis (0 before any): they only choose how the interval
// around a frequency is searched, never which interval is found.
std::array<bool, max_axes> ordered{};
std::array<std::int32_t, max_axes> last_above{};
// The number of loads begun, the generation of the tables.
std::uint64_t loads = 0;
}  // namespace saved

// Only the first 72 columns of a calibration file line count.
constexpr std::size_t line_width = 72;
using line_text = fixed_text<line_width>;

// True when freq[0..n) never decreases and holds no NaN, so that the points
// above any f form the tail of the table.
bool never_decreasing(const std::array<float, max_points>& freq, std::int32_t n) {
  for (std::int32_t j = 1; j < n; ++j) {
    if (!(freq[utilitylib::slot_of(j)] <= freq[static_cast<std::size_t>(j)])) return false;
  }
  return true;
}

// The 1-based index of the first of the n points whose frequency is above f,
// n + 1 when there is none (f not a number included). A table that never
// decreases has one point j with freq(j-1) <= f < freq(j) (the ends taken as
// minus and plus infinity): the search tries the point found last and its two
// neighbours first, as the bins of a spectrum ask for neighbouring
// frequencies one after the other, and bisects otherwise. Any other table is
// scanned from the start; all three find the same point.
//   Given and returned:  hint  the point found last (0: none), then this one
std::int32_t first_above(const std::array<float, max_points>& freq, std::int32_t n, float f,
                         bool ordered, std::int32_t& hint) {
  if (ordered) {
    const auto fits = [&](std::int32_t j) {
      return j >= 1 && j <= n + 1 && (j == 1 || freq[utilitylib::slot_of(j - 1)] <= f) &&
             (j == n + 1 || freq[utilitylib::slot_of(j)] > f);
    };
    for (const std::int32_t j : {hint, hint + 1, hint - 1}) {
      if (fits(j)) return hint = j;
    }
    const auto* end = freq.data() + n;
    hint = static_cast<std::int32_t>(std::upper_bound(freq.data(), end, f) - freq.data()) + 1;
    return hint;
  }
  std::int32_t j = 1;
  while (j <= n && !(freq[utilitylib::slot_of(j)] > f)) ++j;
  return j;
}

// True when the path names the file last loaded. A path given as the very
// characters kept (the usual call, with the same 255-character field each
// time) is settled by one comparison, without trimming the blanks.
bool same_file(std::string_view path) {
  if (path == saved::pathfilp.view()) return true;
  return path.substr(0, utilitylib::text_length(path)) == saved::pathfilp.trimmed();
}

void separator() {
  static const std::string dashes(72, '-');
  write_free(6, dashes);
}

bool is_header(const line_text& ligne) { return ligne.view().substr(0, 10) == "# This is "; }
bool is_end(const line_text& ligne) { return ligne.view().substr(0, 3) == "END"; }

// True when one of the first three blank-separated numbers of a record
// reaches past column 72, where ligne would cut it unseen; what follows the
// third number may run past that column, being ignored anyway.
bool number_past_line(std::string_view record) {
  if (record.size() <= line_width) return false;
  std::size_t end = 0;
  for (int k = 0; k < 3; ++k) {
    const std::size_t first = record.find_first_not_of(' ', end);
    if (first == std::string_view::npos) return false;
    end = std::min(record.find(' ', first), record.size());
    if (end > line_width) return true;
  }
  return false;
}

// Reads the next line of the table part of the file into ligne.
//   Returned:  numbers_cut  true when one of the first three numbers of the
//                           line runs past column 72, which ligne cannot hold
//   Result:    false at the end of the file, ligne then keeping the last line
//              read.
bool read_table_line(line_text& ligne, bool& numbers_cut) {
  std::string_view record;
  if (utilitylib::read_record(saved::pathcal_num, record) != utilitylib::read_ok) return false;
  ligne = record;
  numbers_cut = number_past_line(record);
  return true;
}

[[noreturn]] void abnormal_end(const line_text& ligne) {
  write_free(6, "*** r_califile: abnormal end of file");
  write_free(6, "***/ LAST LINE SHOULD BE: 'END'");
  write_free(6, "***/ BUT LAST LINE IS: ", ligne);
  utilitylib::stop("R_CALIFILE     *** ABORTED ! ABNORMAL END OF FILE       ***");
}

[[noreturn]] void bad_format() {
  utilitylib::stop("R_CALIFILE   *** ABORTED ! Input data have a bad format ***");
}

// Prints an axis header and the two free lines after it, which are never
// tested.
void print_block_start(line_text& ligne) {
  bool numbers_cut = false;
  write_free(6, ligne);
  for (int k = 0; k < 2; ++k) {
    if (!read_table_line(ligne, numbers_cut)) abnormal_end(ligne);
    write_free(6, ligne);
  }
}

}  // namespace

void initcal(std::int32_t channel, std::string_view dircal) {
  if (dircal.size() > 255) {
    write_free(6, "***initcal: path too long (max 255)");
    utilitylib::stop("INITCAL        *** ABORTED ! PATH TOO LONG (MAX 255)   ***");
  }
  saved::pathcal_num = channel;
  saved::pathcal_char = dircal;
  int nc = 0;
  utilitylib::strlen(dircal, nc);
  separator();
  write_free(6, "initcal:");
  write_free(6, dircal.substr(0, static_cast<std::size_t>(nc)));
}

std::complex<float> gainant(float f, std::int32_t ix, std::string_view path, float fe) {
  if (ix < 1 || ix > 3) utilitylib::stop("GAINANT        *** ABORTED ! BAD IX                     ***");

  // Counted without overflow: a count that wrapped back to 1 would reload the file.
  if (saved::icall < std::numeric_limits<std::int32_t>::max()) ++saved::icall;
  if (saved::icall == 1 || !same_file(path)) {
    // Counted first, so that a load that stops half way counts as well.
    ++saved::loads;
    // Cleared first: a load that stops half way leaves tables to be scanned.
    saved::ordered.fill(false);
    saved::last_above.fill(0);
    r_califile(path, saved::ncal, saved::freq, saved::preal, saved::pimag);
    saved::pathfilp = path;
    for (std::size_t k = 0; k < max_axes; ++k) {
      saved::ordered[k] = never_decreasing(saved::freq[k], saved::ncal[k]);
    }
  }

  const auto& fr = saved::freq[ix - 1];
  const auto& pr = saved::preal[ix - 1];
  const auto& pi = saved::pimag[ix - 1];
  if (f <= fr[0]) return {pr[0], pi[0]};

  const std::int32_t n = saved::ncal[ix - 1];
  if (n < 1) {
    utilitylib::fatal_error(saved::pathcal_num,
                            "Index '0' of dimension 2 of array 'freq' below lower bound of 1");
  }
  if (f >= fr[n - 1]) return {pr[n - 1], pi[n - 1]};

  if (f > fe / 2.0f) utilitylib::stop("GAINANT        *** ABORTED ! F > FE/2                   ***");
  const float fmacal = fr[n - 1];
  if (fe > 2.0f * fmacal) {
    write_free(6, "***/ FE=", fe);
    write_free(6, "***/ FMAX IN TABLE =", fmacal);
    write_free(6, "    impossible !");
    write_free(6, "premature termination");
    utilitylib::stop("GAINANT        *** ABORTED ! FE > FMAX CAL              ***");
  }

  const auto axis = utilitylib::slot_of(ix);
  const std::int32_t j = first_above(fr, n, f, saved::ordered[axis], saved::last_above[axis]);
  if (j > n) utilitylib::stop("GAINANT        *** ABORTED ! FREQ. NOT FOUND IN CALIFILE***");

  // Here freq(j-1) <= f < freq(j), so df is above 0.
  const float f1 = fr[j - 2];
  const float f2 = fr[j - 1];
  const float df = f2 - f1;
  const float dgr = pr[j - 1] - pr[j - 2];
  const float dgi = pi[j - 1] - pi[j - 2];
  const float gr = pr[j - 2] + (f - f1) * dgr / df;
  const float gi = pi[j - 2] + (f - f1) * dgi / df;
  return {gr, gi};
}

// Between loads a call of gainant depends on its arguments and the tables
// alone. The tables change only in a load. A load happens at the first call,
// which is a load begun, or when the path differs from pathfilp, which only a
// load sets; so with the same count before one call and after another with
// the same path, pathfilp already named that path and neither loads. The
// value, the stops and the lines before "FE > FMAX CAL" follow from f, ix,
// fe and the tables; the search hints only choose how the interval is found,
// and icall matters only at 1. The two calls thus do the same.
std::uint64_t gainant_generation() { return saved::loads; }

void r_califile(std::string_view path, std::array<std::int32_t, max_axes>& ncal,
                axis_table& freq, axis_table& preal, axis_table& pimag) {
  for (auto* table : {&freq, &preal, &pimag}) {
    for (auto& axis : *table) axis.fill(0.0f);
  }
  // Every count starts again at 0, so that an axis the new file lacks is not
  // served from the counts of the file read before.
  ncal.fill(0);

  int nc = 0;
  utilitylib::strlen(path, nc);
  const std::string_view name = path.substr(0, static_cast<std::size_t>(nc));
  separator();
  write_free(6, "gainant:");
  write_free(6, "file to open :");
  write_free(6, name);

  int ierr = 0;
  utilitylib::veriexi(path, "gainantlib: fin prematuree", ierr);
  if (ierr != 0) {
    write_free(6, "*** gainantlib/r_califile: No calibration file");
    utilitylib::write_formatted(6, "(2a)", name);
    write_free(6, "*** job aborted !");
    write_free(6, "***/ THE FOLLOWING PATH MAY BE WRONG:");
    utilitylib::write_formatted(6, "(2a)", name);
    utilitylib::stop("R_CALIFILE     *** ABORTED ! BAD PATH FOR CALIFILE      ***");
  }

  const std::int32_t channel = saved::pathcal_num;
  utilitylib::close_channel(channel);
  utilitylib::open_channel(channel, name, utilitylib::file_access::read);
  write_free(6, "reading calibration file...");

  line_text ligne;
  utilitylib::read_formatted(channel, "(a)", ligne);
  write_free(6);
  write_free(6, ligne);
  for (int k = 0; k < 18; ++k) utilitylib::read_formatted(channel, "(a)", ligne);
  utilitylib::read_formatted(channel, "(a)", ligne);
  if (!is_header(ligne)) {
    write_free(6, "*** r_califile: bad file structure");
    write_free(6, "***/ THE LINE", ligne);
    write_free(6, "***/ SHOULD BE: '# This is the...'");
    utilitylib::close_channel(channel);
    utilitylib::stop("R_CALIFILE     *** ABORTED ! BAD FILE STRUCTURE         ***");
  }

  fixed_text<255> format;
  std::int32_t iblock = 0;
  while (true) {
    // ligne holds an axis header here.
    print_block_start(ligne);
    ++iblock;
    if (iblock > max_axes) {
      utilitylib::fatal_error(channel, "Index '" + std::to_string(iblock) +
                                           "' of dimension 1 of array 'ncal' above upper "
                                           "bound of 3");
    }
    ncal[iblock - 1] = 0;

    bool numbers_cut = false;
    while (true) {
      if (!read_table_line(ligne, numbers_cut)) abnormal_end(ligne);
      if (is_end(ligne)) {
        write_free(6, ligne);
        write_free(6);
        write_free(6, "calibration file is read.");
        write_free(6, "Numbert of data points: Nx,Ny,Nz=",
                   std::span<const std::int32_t>(ncal.data(), static_cast<std::size_t>(iblock)));
        utilitylib::close_channel(channel);
        return;
      }
      if (is_header(ligne)) break;

      std::int32_t& n = ncal[iblock - 1];
      ++n;
      if (n > max_points) {
        utilitylib::fatal_error(channel, "Index '" + std::to_string(n) +
                                             "' of dimension 2 of array 'freq' above upper "
                                             "bound of 1000");
      }
      // A number running past column 72 would lose its tail unseen.
      if (numbers_cut) bad_format();
      utilitylib::coforstr(ligne, format);
      // Any failure, a line of fewer than three numbers included, is the
      // line's bad format: no value may come from elsewhere.
      if (utilitylib::read_text(ligne, utilitylib::read_handling::status, format,
                                freq[iblock - 1][n - 1], preal[iblock - 1][n - 1],
                                pimag[iblock - 1][n - 1]) != utilitylib::read_ok) {
        bad_format();
      }
    }
  }
}

}  // namespace gainantlib

#pragma once
// Reader of the result file tervok.resu, as its writer leaves it: the file
// header read back and echoed, then the windows one by one into the caller's
// panel tables, with a report when a window does not start where the start
// of window 1 and the window duration place it; and the unit of a panel
// title. The file is read on channel 1, which the caller opens before
// rheatervok and closes after the last rseqtervok.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "utilitylib/fixed_text.hpp"

namespace rwtervoklib {

// A table of texts of one declared length, as the panel titles are: count
// texts of length characters each, one after the other in memory.
struct text_table {
  char* data;
  std::size_t count;
  std::size_t length;
  std::size_t stride;

  template <std::size_t N>
  text_table(std::span<utilitylib::fixed_text<N>> t)  // NOLINT: implicit on purpose
      : data(t.empty() ? nullptr : t.data()->data()),
        count(t.size()),
        length(N),
        stride(sizeof(utilitylib::fixed_text<N>)) {}
  template <std::size_t N>
  text_table(std::vector<utilitylib::fixed_text<N>>& t)  // NOLINT: implicit on purpose
      : text_table(std::span<utilitylib::fixed_text<N>>(t)) {}
  template <std::size_t N, std::size_t M>
  text_table(std::array<utilitylib::fixed_text<N>, M>& t)  // NOLINT: implicit on purpose
      : text_table(std::span<utilitylib::fixed_text<N>>(t)) {}

  // Text i, counted from 1.
  std::span<char> operator()(std::size_t i) const { return {data + (i - 1) * stride, length}; }
};

// Reads the file header and echoes it on standard output (27 lines).
//   Returned:  the 30 values of the header, in the order and with the
//              meanings of the arguments of wheatervok; dfrom is the input
//              data file and ddcal the calibration directory. Texts receive
//              their whole value line, padded with blanks or cut to their
//              declared length.
//   Keeps:     the first line, the dash line, the line after the last value
//              and the last comment or label line read.
//   Stops the run ("RHEATERVOK     *** ABORTED ! FILE IS NOT A TERVOK.RESU  ***")
//   after four lines on standard output when the first line is not
//   "START OF FILE HEADER" (trailing blanks aside). Fatal (exit 2) when a
//   line is missing or a value line cannot be read.
void rheatervok(std::int32_t& idset, std::span<char> fultit, std::span<char> projet,
                std::span<char> experi, std::span<char> satname, std::int32_t& satnum,
                std::span<char> fnat, std::span<char> dfrom, std::span<char> ddcal,
                std::int32_t& iday, std::int32_t& imonth, std::int32_t& iyear, std::int32_t& ih,
                std::int32_t& im, std::int32_t& isec, float& duree, std::int32_t& nbp, float& fdet,
                std::int32_t& nlis, float& fc, float& f1, float& f2,
                std::span<std::int32_t, 8> iselpa, std::int32_t& nbpan, std::int32_t& nbseq,
                std::span<char> expemode, float& fe, float& fs, float& rasc, float& dec);

// Reads one window: its header and npan data panels.
//   Given:     iseq        int, number of the window being read, 1 for the
//                          first window of the file
//              maxpts, maxpan  int, dimensions of the caller's tables
//              npan        int, number of panels to read
//   Returned:  njul, iday, imonth, iyear  int, day number as written (from
//                          2000-01-01, or from 1950-01-01 before 2000) and date
//              ih, im, is, ims, imicro    int, time of day of the first sample
//              bigtab      float, 3 x maxpan x maxpts, first index fastest:
//                          bigtab(k, ipan, ip) is bigtab[(k-1) + 3*(ipan-1)
//                          + 3*maxpan*(ip-1)], curve k at point ip of panel ipan
//              titpan      maxpan texts, panel titles (whole line)
//              nbcpan, nbppan  int tables, curves and points of each panel
//              dtpan       float table, time resolution of each panel in s
//              istepan     int table, processing step of each panel
//              nmiss       int, windows missing before this one (> 0), windows
//                          by which it lies too early (< 0), 0 when in place
//                          or when panel 1 gives no window duration
//              ianom       int, anomaly code of the window
//              ieof        int, 1 when the file ends at the start of the window
//                          (every other output then keeps its value), else 0
//   Keeps:     the day number and the millisecond of day of window 1, set by
//              each call with iseq 1.
//   A window out of place is reported on standard output (three lines for
//   missing windows, four for time going backwards). The millisecond counts
//   are exact for any distance from window 1.
//   Fatal (exit 2) when a line is missing or a value line cannot be read
//   inside a window, and when the window does not fit the caller's tables
//   (maxpan < 1, npan > maxpan, tables shorter than their dimensions, more
//   than 3 curves or more than maxpts points in a panel); the limits are
//   checked before anything is stored in the tables: those of the window
//   before its first panel, those of a panel before any of its values.
void rseqtervok(std::int32_t iseq, std::int32_t& njul, std::int32_t& iday, std::int32_t& imonth,
                std::int32_t& iyear, std::int32_t& ih, std::int32_t& im, std::int32_t& is,
                std::int32_t& ims, std::int32_t& imicro, std::span<float> bigtab,
                std::int32_t maxpts, std::int32_t maxpan, std::int32_t npan, text_table titpan,
                std::span<std::int32_t> nbcpan, std::span<std::int32_t> nbppan,
                std::span<float> dtpan, std::span<std::int32_t> istepan, std::int32_t& nmiss,
                std::int32_t& ianom, std::int32_t& ieof);

// Extracts the unit written between '[' and ']' in a panel title.
//   Given:     titpan   the title at its declared length
//   Returned:  unitpan  the characters after the first '[' and before the
//                       first ']', padded with blanks or cut to its length;
//                       blank when that ']' does not come after that '['.
//                       With a ']' but no '[' it is the text before the ']'.
void calunit(std::string_view titpan, std::span<char> unitpan);

}  // namespace rwtervoklib

#pragma once
// The level-1 file's time-vector records: end markers, positioning on the
// asked start, and blocks of records.

#include <cstdint>
#include <span>
#include <string_view>

#include "utilitylib/fixed_text.hpp"

namespace rw_kfflib {

// Which reader compares a line with the end markers: the window reader takes
// "END KIMBEL_FORMAT_FILE" on its 22 columns, the positioning and the block
// reader on 23 (the marker and a blank).
enum class marker_reader { window, block };

// True when the leading columns of a record text equal an end marker:
// "END INDEXED_DATA" (16 columns), "END DATA" (8), "END KIMBEL_FORMAT_FILE"
// (22 or 23 by reader). Columns past the end of the text count as blanks.
bool is_end_marker(std::string_view line, marker_reader reader);

// Moves the file forward to the first record of the asked date whose time of
// day is at or after the asked time, reports it and leaves it to be read next.
//   Given:     unit        channel of the level-1 file, on its first record
//              iyear, imonth, iday, ih, im   asked start
//              sec         asked seconds, with fraction
//              dataformat  the data record format
//   Returned:  secpo       time of day of the record found, s
//              datimpo     its ISO time text (29 characters)
//              fepo        its sample rate, Hz
//              sphapo      its spin phase, degrees
//   Without such a record the run stops ("DATE/TIME NOT FOUND").
void read_kff_posit(int unit, std::int32_t iyear, std::int32_t imonth, std::int32_t iday,
                    std::int32_t ih, std::int32_t im, double sec, double& secpo,
                    std::span<char> datimpo, float& fepo, float& sphapo,
                    std::string_view dataformat);

// Reads a block of records from the current position into arrays and lists
// the times and rates of its first and last points.
//   Given:     unit        channel of the level-1 file
//              nbvec       number of records to read (in), records read (out)
//              dataformat  the data record format
//   Returned:  times, rates, phases   slot k holds record k
//              vec         X, Y, Z of record k in vec[3(k-1)] to vec[3(k-1)+2]
//   Slots after the last record read keep their values; a block longer than
//   the caller's arrays is cut to them.
void read_kff_ind_data(int unit, std::int32_t& nbvec, std::string_view dataformat,
                       std::span<utilitylib::fixed_text<29>> times, std::span<float> rates,
                       std::span<float> phases, std::span<float> vec);

}  // namespace rw_kfflib

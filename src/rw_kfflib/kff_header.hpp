#pragma once
// The level-1 (KFF) file's header and spin statistics: the two sections that
// stand before its time-vector records.

#include <cstdint>
#include <span>

#include "utilitylib/fixed_text.hpp"

namespace rw_kfflib {

// Reads the header section MANDATORY_PARAMETERS and echoes it on standard
// output, from the keyword line "START MANDATORY_PARAMETERS" to the keyword
// line "START CONSTANT_DATA".
//   Given:     unit        channel of the open level-1 file, standing at or
//                          before the first keyword line
//   Returned:  pathn1      the file name of the header (position 2) in its
//                          first 32 characters, blanks after them
//              credate, mission, satname, expename, expemode,
//              mea_type, datalabel, dataunits, datacoord
//                          texts of 32 characters: exactly the first 32
//                          characters of each argument are set
//              satnum, datadim, datanumber   int32
//              dataformat, subtitle   texts of 64 characters, set likewise
//   The file is left on the line after "START CONSTANT_DATA". A keyword that
//   never comes, a file that ends in the header, or a value that cannot be
//   read is a fatal read error (exit status 2).
void rkff_header(int unit, std::span<char> pathn1, std::span<char> credate,
                 std::span<char> mission, std::span<char> satname, std::int32_t& satnum,
                 std::span<char> expename, std::span<char> expemode, std::span<char> mea_type,
                 std::span<char> datalabel, std::span<char> dataunits, std::span<char> datacoord,
                 std::int32_t& datadim, std::int32_t& datanumber, std::span<char> dataformat,
                 std::span<char> subtitle);

// Reads the section CONSTANT_DATA: the count of spin statistics items, echoed,
// then the items themselves.
//   Given:     unit     channel of the level-1 file, where rkff_header left it
//   Returned:  nbcon    number of items (at most 100)
//              timecon, spinper, spinra, spinde   slot k holds item k (time
//                       text, spin period in s, right ascension and
//                       declination of the spin axis in degrees); the slots
//                       after nbcon keep what they held
//   The file is left on the second line after "START INDEXED_DATA". More than
//   100 items stops the run after three lines.
void read_kff_con_data(int unit, std::int32_t& nbcon,
                       std::span<utilitylib::fixed_text<29>> timecon, std::span<double> spinper,
                       std::span<float> spinra, std::span<float> spinde);

}  // namespace rw_kfflib

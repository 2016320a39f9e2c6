/*
 * Reads the header and the constant data of a file through formatted reads on an open unit,
 * echoing most header values to unit 6. The state that joins the two readers is the position in
 * the file: rkff_header stops just after the START CONSTANT_DATA line, where read_kff_con_data
 * begins, and that one stops one line after START INDEXED_DATA. Between keywords a value is known
 * by its line position alone, because the 37-column label before it is read but not tested. The
 * reads must therefore keep the order and number of the file's lines.
 */
#include "rw_kfflib/kff_header.hpp"

#include <algorithm>
#include <string_view>

#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/slots.hpp"

namespace rw_kfflib {
namespace {

using utilitylib::fixed_text;
using utilitylib::read_formatted;
using utilitylib::slot_of;
using utilitylib::write_formatted;

using label_text = fixed_text<37>;
using text32 = fixed_text<32>;
using text64 = fixed_text<64>;

// Skips lines until one whose first 37 columns hold the keyword and blanks,
// then echoes it as the keyword padded to 64 characters.
void find_keyword(int unit, std::string_view format, std::string_view keyword) {
  // With a single item to fill, just the a37 part of the format is used, and what follows column
  // 37 plays no part in the match. START CONSTANT_DATA has 19 characters, so 18 blanks must follow
  // it.
  text64 buffer;
  const text64 wanted(keyword);
  do {
    read_formatted(unit, format, buffer);
  } while (!(buffer == wanted));
  write_formatted(6, "(a)", buffer);
}

// Sets the first characters of the caller's text to a value of the reader's
// own length; the caller's further characters stay as they were.
template <std::size_t N>
void give(std::span<char> out, const fixed_text<N>& value) {
  // The shorter of the two lengths bounds the copy: a 32-character value fills a 20-character text
  // completely, and in an 80-character text it leaves the last 48 as they were.
  std::copy_n(value.data(), std::min(N, out.size()), out.data());
}

// A read without items still uses up one line, which keeps the count in step.
void skip_line(int unit) { read_formatted(unit, "(a)"); }

// The value starts in column 38, and its width is the N of the variable given, so the type chosen
// by the caller decides how much of the line is taken.
template <std::size_t N>
void read_text_value(int unit, fixed_text<N>& value, bool echo = true) {
  label_text param;
  read_formatted(unit, "(a37,a)", param, value);
  if (echo) write_formatted(6, "(a37,a)", param, value);
}

// The number must lie in columns 38 to 44.
void read_integer_value(int unit, std::int32_t& value) {
  label_text param;
  read_formatted(unit, "(a37,i7)", param, value);
  write_formatted(6, "(a37,i7)", param, value);
}

// The number must lie in columns 38 to 51.
void read_real_value(int unit, float& value) {
  label_text param;
  read_formatted(unit, "(a37,e14.7)", param, value);
  write_formatted(6, "(a37,e14.7)", param, value);
}

}  // namespace

// The numbers go to the caller as they are read, while the texts are handed over after the second
// keyword has been found. The caller's texts thus stay untouched if the run stops during the
// reads.
void rkff_header(int unit, std::span<char> pathn1, std::span<char> credate,
                 std::span<char> mission, std::span<char> satname, std::int32_t& satnum,
                 std::span<char> expename, std::span<char> expemode, std::span<char> mea_type,
                 std::span<char> datalabel, std::span<char> dataunits, std::span<char> datacoord,
                 std::int32_t& datadim, std::int32_t& datanumber, std::span<char> dataformat,
                 std::span<char> subtitle) {
  // Fixed lengths here make the columns read independent of the caller's text sizes. Several of
  // these values, such as v_filclas and v_ind_label, are read for the echo and to pass their line,
  // and are not returned.
  text32 v_pathn1, v_filclas, v_version, v_credate, v_mission, v_satname, v_expename,
      v_expemode, v_ins_type, v_mea_type, v_datalabel, v_dataform, v_datatype, v_datarepre,
      v_datacoord, v_dataunits, v_ind_label, v_ind_form, v_ind_type, v_ind_units, v_ind_prop,
      v_ind_ext, v_ind_ext_format;
  text64 v_dataformat, v_subtitle;
  std::int32_t v_ind_dim = 0;
  float v_datafilval = 0.0f;
  satnum = 0;
  datadim = 0;
  datanumber = 0;

  // The numbers beside the reads below count lines after this keyword, 1 to 38. Adding or dropping
  // one read would shift the values that follow it.
  find_keyword(unit, "(a37,a)", "START MANDATORY_PARAMETERS");
  skip_line(unit);                           // 1
  read_text_value(unit, v_pathn1);           // 2
  read_text_value(unit, v_filclas);          // 3
  read_text_value(unit, v_version);          // 4
  read_text_value(unit, v_credate, false);   // 5, not echoed
  skip_line(unit);                           // 6
  read_text_value(unit, v_mission);          // 7
  read_text_value(unit, v_satname);          // 8
  read_integer_value(unit, satnum);          // 9
  read_text_value(unit, v_expename);         // 10
  read_text_value(unit, v_expemode);         // 11
  read_text_value(unit, v_ins_type);         // 12
  read_text_value(unit, v_mea_type);         // 13
  skip_line(unit);                           // 14
  read_text_value(unit, v_datalabel);        // 15
  read_text_value(unit, v_dataform);         // 16
  read_integer_value(unit, datadim);         // 17
  read_text_value(unit, v_datatype);         // 18
  read_text_value(unit, v_datarepre);        // 19
  read_text_value(unit, v_datacoord);        // 20
  read_text_value(unit, v_dataunits);        // 21
  read_real_value(unit, v_datafilval);       // 22
  skip_line(unit);                           // 23
  read_text_value(unit, v_ind_label);        // 24
  read_text_value(unit, v_ind_form);         // 25
  read_integer_value(unit, v_ind_dim);       // 26
  read_text_value(unit, v_ind_type);         // 27
  read_text_value(unit, v_ind_units);        // 28
  read_text_value(unit, v_ind_prop);         // 29
  read_text_value(unit, v_ind_ext);          // 30
  read_text_value(unit, v_ind_ext_format);   // 31
  skip_line(unit);                           // 32
  read_text_value(unit, v_dataformat);       // 33
  read_integer_value(unit, datanumber);      // 34
  skip_line(unit);                           // 35
  skip_line(unit);                           // 36
  skip_line(unit);                           // 37
  read_text_value(unit, v_subtitle);         // 38
  // Searching for the keyword, rather than reading one line, allows further lines between the
  // subtitle and the constant data.
  find_keyword(unit, "(a37,a)", "START CONSTANT_DATA");

  // The path text holds the file name of the header alone: what the user
  // typed past its 32 characters would otherwise stay glued to it.
  std::fill(pathn1.begin(), pathn1.end(), ' ');
  give(pathn1, v_pathn1);
  give(credate, v_credate);
  give(mission, v_mission);
  give(satname, v_satname);
  give(expename, v_expename);
  give(expemode, v_expemode);
  give(mea_type, v_mea_type);
  give(datalabel, v_datalabel);
  give(dataunits, v_dataunits);
  give(datacoord, v_datacoord);
  give(dataformat, v_dataformat);
  give(subtitle, v_subtitle);
}

// Needs the unit just behind the START CONSTANT_DATA line. nbcon returns the count given in the
// file, not the number of items stored: with 25 items and tables of 10 slots, the first 10 are
// stored and nbcon is 25.
void read_kff_con_data(int unit, std::int32_t& nbcon,
                       std::span<utilitylib::fixed_text<29>> timecon, std::span<double> spinper,
                       std::span<float> spinra, std::span<float> spinde) {
  label_text param;
  text32 unitvar;
  // Passes over one line; the count stands on the next, in columns 52 to 59, after the label and a
  // 14-column unit text.
  read_formatted(unit, "(a37,a14,a)", param);
  read_formatted(unit, "(a37,a14,i8)", param, unitvar, nbcon);
  write_formatted(6, "(a37,a14,i8)", param, unitvar, nbcon);
  // A count of exactly 100 is accepted. A zero or negative one skips the loop below, leaves the
  // tables as they were and still moves on to the next keyword.
  if (nbcon > 100) {
    utilitylib::write_free(6, "*** nb of constant data= ", nbcon);
    utilitylib::write_free(6, "*** read_kff_con_data: too much data, >100");
    utilitylib::write_free(6, "*** program aborted !");
    utilitylib::stop("*** read_kff_con_data: too much data, >100 !!!");
  }
  // Every item's five lines are read, so that the file stays in step even
  // when a caller's tables hold fewer slots than the count.
  fixed_text<29> item_time;
  double period = 0.0;
  float ra = 0.0f;
  float de = 0.0f;
  for (std::int32_t k = 1; k <= nbcon; ++k) {
    // The first of an item's five lines carries no value that is kept; time, period, right
    // ascension and declination follow in that order.
    read_formatted(unit, "(a37,a14,a)", param);
    read_formatted(unit, "(a37,a14,a)", param, unitvar, item_time);
    read_formatted(unit, "(a37,a14,e20.13)", param, unitvar, period);
    read_formatted(unit, "(a37,a14,e13.6)", param, unitvar, ra);
    read_formatted(unit, "(a37,a14,e13.6)", param, unitvar, de);
    const auto s = slot_of(k);
    // Each table is tested against its own size, so the four may differ in length.
    if (s < timecon.size()) timecon[s] = item_time;
    if (s < spinper.size()) spinper[s] = period;
    if (s < spinra.size()) spinra[s] = ra;
    if (s < spinde.size()) spinde[s] = de;
  }
  find_keyword(unit, "(a37,a14,a)", "START INDEXED_DATA");
  // One more line after the keyword is passed over, so the next read on this unit starts at the
  // line behind it.
  read_formatted(unit, "(a)");
}

}  // namespace rw_kfflib

#pragma once
// ISO time texts: yyyy-mm-ddThh:mm:ss.mmmuuuZ (27 characters) or
// yyyy-mm-ddThh:mm:ss.mmmZ (24), read by column, written, blanked, shifted by
// a number of seconds and compared. The decoders also read a date alone
// (yyyy-mm-ddZ) and a fraction of a second of any number of digits. Every
// stop writes its lines on standard output, then "STOP " and its termination
// text on the error stream (exit status 0).

#include <span>
#include <string_view>

namespace utilitylib {

// Reads an ISO time text into eight integers.
//   Given:     datiso  the text at its declared length; 'T' in column 11 and
//                      'Z' in column 20 or later, or 'Z' in column 11 for a
//                      date alone; separators are not looked at
//   Returned:  iyear, imonth, iday, ih, im, is  int
//              ims, imc  milliseconds and microseconds of the fraction:
//                        the first six digits of a fraction written as
//                        digits after the point (zeros for missing ones);
//                        of a fraction in another form, its value split by
//                        split_fraction; 0 when the text has no fraction
//   Stops when the text has no 'Z', when its 'T' or 'Z' is misplaced and when
//   its fraction cannot be read; a date or time field that is not an integer
//   ends the run with exit status 2.
void decode_datiso(std::string_view datiso, int& iyear, int& imonth, int& iday, int& ih, int& im,
                   int& is, int& ims, int& imc);

// Reads an ISO time text into six integers and the fraction of a second.
//   Given:     datiso   as decode_datiso
//   Returned:  iyear, imonth, iday, ih, im, is  int
//              secfrac  double, the whole fraction as written
//   Stops as decode_datiso, with the same texts.
void decode_datisos(std::string_view datiso, int& iyear, int& imonth, int& iday, int& ih, int& im,
                    int& is, double& secfrac);

// Writes an ISO time text.
//   Given:     iyear, imonth, iday, ih, im, is, ims, imc  not range-tested; a
//              value that does not fit its field is written as asterisks
//   Returned:  datiso  the full form (27 characters) when imc is 0 or more,
//                      the short form (24) when imc is negative; blanks after
//   Stops when datiso has 23 characters or fewer, or 24 to 26 with imc not
//   negative.
void encode_datiso(int iyear, int imonth, int iday, int ih, int im, int is, int ims, int imc,
                   std::span<char> datiso);

// Copies an ISO time text and blanks its first 'T' and its first 'Z'.
//   Given:     datiso  the text
//   Returned:  datpat  the copy, cut or blank-padded to its own length; a 'T'
//                      or 'Z' beyond its end stays out of it
//   A text without 'T' (or else without 'Z') writes one line naming the
//   missing letter and leaves the plain copy.
void clean_datiso(std::string_view datiso, std::span<char> datpat);

// encode_datiso into a 27-character work text, then clean_datiso into datpat.
void encode_datpat(int iyear, int imonth, int iday, int ih, int im, int is, int ims, int imc,
                   std::span<char> datpat);

// Shifts an ISO time text by a number of seconds.
//   Given:     datiso   the text, 1950 or later
//              dsec     seconds, single precision (addsec_datiso: the time of
//                       day is summed in single precision, exact to about
//                       8 ms near the end of a day, and a line "bis" with the
//                       shifted clock fields is written) or double precision
//                       (addsecdbl_datiso)
//   Returned:  datiso2  the shifted time in the full form, 27 characters or
//                       more
//   Stops through the decoders, cojd50, codecsecinv / codecsecdblinv (a shift
//   to before midnight of the decoded day), cdatjd50 (a date after the year
//   3000) and encode_datiso.
void addsec_datiso(std::string_view datiso, float dsec, std::span<char> datiso2);
void addsecdbl_datiso(std::string_view datiso, double dsec, std::span<char> datiso2);

// Difference of two ISO time texts.
//   Given:     datiso1, datiso2  the texts, 1950 or later
//   Returned:  dsec  double, time of datiso2 minus time of datiso1 in seconds
//   Stops through the decoders and cojd50.
void compar_datiso(std::string_view datiso1, std::string_view datiso2, double& dsec);

// The decoders' two ways of reading a text, apart so that tests can hold
// them to the same results; the decoders take the first and fall back on the
// second.
namespace detail {

// Reads by columns the usual layout: yyyy-mm-ddThh:mm:ss followed by 'Z' or
// by '.', 1 to 19 digits of value at most 2^53 and 'Z', or yyyy-mm-ddZ;
// every field all digits, the separators '-', 'T' and ':'.
//   Returned:  true and the decoded fields, secfrac and the fraction text
//              ('.' included, empty without a fraction) for such a text;
//              false, with nothing set, for any other
bool decode_by_columns(std::string_view datiso, int& iyear, int& imonth, int& iday, int& ih,
                       int& im, int& is, double& secfrac, std::string_view& fraction);

// Reads any text through the record layer, with every stop of the decoders.
//   Returned:  the fields, secfrac and the fraction text as decode_by_columns
std::string_view decode_by_records(std::string_view datiso, int& iyear, int& imonth, int& iday,
                                   int& ih, int& im, int& is, double& secfrac);

}  // namespace detail

}  // namespace utilitylib

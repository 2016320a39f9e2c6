#pragma once
// Format texts built at run time: the format that reads a line of numbers
// column for column, the shortest format for one real or one integer, numbers
// written as texts, and the 8-character format codes with their encoder and
// decoder. Every text built here is read by the record layer.

#include <cstdint>
#include <span>
#include <string_view>

namespace utilitylib {

// Builds the format that reads the numbers of a line, column for column.
//   Given:     line    the line; only its first 255 characters are looked at;
//                      tokens are separated by blanks
//   Returned:  format  "(" runs of equal descriptors, each as its count and
//                      its descriptor (I w, F w.d or E w.d, upper case),
//                      separated by commas, ")"; cut to its declared length
//   Keeps the descriptor of the k-th number of a line in process-wide slot k
//   (255 slots of 10 characters). A token wider than 99 columns gets no
//   descriptor, and a run of 100 or more equal slots is left out; a decimals
//   count outside 0 to 99 is written as asterisks. Such formats, and those
//   of tokens that are not numbers, fail when the record layer reads with
//   them, which the callers meet in their error branch.
void coforstr(std::string_view line, std::span<char> format);

// Builds the shortest F or E format that shows a real with up to 6
// significant digits, such as (f4.1) or (e8.2).
//   Given:     value   float
//   Returned:  format  at least 8 characters, blank after the format
//   (f2.0) below 1.0e-36 in magnitude; (f3.0) for NaN and (f4.0) for an
//   infinity, wide enough for "NaN", "+Inf" and "-Inf". A mantissa that
//   rounds up to 1.000000 counts as 0.1 of the next power of ten, so that the
//   field holds the rounded value (10. for the float just below 10).
//   Stops the run ("CBESTFOR ... FORMAT < 8 CHARACTERS") after three lines
//   on standard output when format is shorter than 8 characters.
void cbestfor(float value, std::span<char> format);

// Builds the I format as wide as an integer, such as (i3) for -45.
//   Given:     value   int32
//   Returned:  format  at least 8 characters, blank after the format
//   The width comes from the single-precision logarithm of the magnitude, so
//   a few values just below a power of ten get one column more.
//   Stops the run ("CBESTFORI ... FORMAT < 8 CHARACTERS") after three lines
//   on standard output when format is shorter than 8 characters.
void cbestfori(std::int32_t value, std::span<char> format);

// Writes an integer into a text from its first column.
//   Given:     value   int32
//   Returned:  text    the digits, with "-" for a negative value, then blanks
//              length  int, the length of text
//   A text shorter than the number (up to 11 characters) is the record
//   layer's fatal "End of record".
void int_to_char(std::int32_t value, std::span<char> text, int& length);

// Writes a real into a text with the format of cbestfor.
//   Given:     value   float
//   Returned:  text    the value from its first column, then blanks
//              length  int, the length of text
//   A text shorter than the number (up to 13 characters) is the record
//   layer's fatal "End of record".
void real_to_string(float value, std::span<char> text, int& length);

// Encodes a descriptor as an 8-character format code.
//   Returned:  format    at least 8 characters: "(i5)    ", "(i12)   ",
//                        "(f9.6)  ", "(e12.5) " or "(f12.10)"
//   Given:     kind      the kind letter (first character; i is the integer
//                        kind, any other letter is kept as it stands)
//              width     1 to 99
//              decimals  0 to 99, ignored for kind i
//   Values outside these ranges are written as asterisks.
//   Stops the run at once ("UENCFOR : ... FORMAT < 8 CHARACTERS") when format
//   is shorter than 8 characters.
void uencfor_(std::span<char> format, std::string_view kind, int width, int decimals);

// Decodes an 8-character format code built by uencfor_.
//   Given:     format    the code
//   Returned:  kind      the kind letter (second character of the code)
//              width     int
//              decimals  int; 0 for kind i
//   A code of none of the five layouts leaves width (and, for kinds other than
//   i, decimals) as they were; a non-digit where a digit is expected is a
//   fatal read error of the record layer.
void udecfor_(std::string_view format, std::span<char> kind, int& width, int& decimals);

}  // namespace utilitylib

#pragma once
// Fixed-length text routines: length, leading blanks, search, trimming,
// justification, cutting, path splitting and letter case; the console bell
// and the input-file check. Positions and lengths count from 1, as in the
// texts' own columns. The names collide with C and POSIX names: always call
// them qualified (utilitylib::strlen).

#include <span>
#include <string_view>

namespace utilitylib {

// Length of a text: the position of its last character other than a blank
// (the space character only), or 0 when the text is all blank or empty.
//   Given:     text    the text at its declared length
//   Returned:  length  int
void strlen(std::string_view text, int& length);

// Number of leading blanks of a text.
//   Given:     text   the text at its declared length
//   Returned:  count  int; the declared length when the text is all blank
void strblh(std::string_view text, int& count);

// First position of a pattern in a text.
//   Given:     text      the text at its declared length
//              pattern   compared at its whole declared length, trailing
//                        blanks included
//   Returned:  position  int, from 1; 0 when the pattern does not occur or is
//                        longer than the text (1 for an empty pattern)
void strpos(std::string_view text, std::string_view pattern, int& position);

// Left-justifies a text in place: its leading blanks are removed and as many
// blanks added at its end.
//   Given and returned:  text  the field
//   Stops the run ("STRTRIM ... NC < 0") after two lines on standard output
//   when the text has no non-blank character.
void strtrim(std::span<char> text);

// Justifies a text in place.
//   Given and returned:  text   the field
//   Given:               mode   < 0 left, > 0 right, 0 centred (from position
//                               L/2 - count/2, or 1 when that is 0)
//   Returned:            count  int, characters from the first to the last
//                               non-blank one; 0 for an all-blank text, which
//                               stays as it is
void strjust(std::span<char> text, int mode, int& count);

// Cuts a part out of a word.
//   Given:     word   the text at its declared length
//              ipos   first position of the part (a value below 1 counts as 1)
//              long_  number of characters of the part
//   Returned:  str    blank, then the characters ipos to ipos + long_ - 1 of
//                     word; it stays blank, after two lines on standard
//                     output, when long_ exceeds its declared length or
//                     ipos + long_ exceeds the declared length of word
void strmid(std::string_view word, int ipos, int long_, std::span<char> str);

// Splits a path at its last '/'.
//   Given:     path       the path; at most its first 255 characters are
//                         searched for the file name
//   Returned:  directory  the characters before the last '/' (blank when none)
//              nd         int, length of directory
//              filename   the characters after the last '/'
//              nf         int, length of filename
//   Writes a warning record "!!!, np,nd,nf=" on standard output when
//   nd + nf + 1 differs from the length of the path (no '/', or a directory
//   that ends in a blank).
void basename(std::string_view path, std::span<char> directory, int& nd,
              std::span<char> filename, int& nf);

// Turns the letters a to z among the first count characters into A to Z.
//   Given and returned:  text   the field
//   Given:               count  characters looked at; clamped to 0 and to
//                               the declared length
void upper_case(std::span<char> text, int count);

// Turns the letters A to Z among the first count characters into a to z.
//   Given and returned:  text   the field
//   Given:               count  characters looked at; clamped to 0 and to
//                               the declared length
void lower_case(std::span<char> text, int count);

// Rings the console bell: one free-form record on standard output holding
// the BEL character (a blank, then BEL).
void ringbel();

// Tells whether an input file exists.
//   Given:     path     the path; its trailing blanks are not part of it
//              message  written at its whole declared length when the file
//                       is missing
//   Returned:  ierr     int, 0 when the file exists; 1 otherwise, after three
//                       lines on standard output (two blanks; veriexi:
//                       fichier "path" inexistant; the message)
//   A path of more than 258 characters, or one the file system cannot look
//   up, counts as missing.
void veriexi(std::string_view path, std::string_view message, int& ierr);

}  // namespace utilitylib

/*
 * Supplies the library's version number and date and prints its banner from constant text tables.
 * The banner routine asks gvernum for the version line and writes the tables around it in a fixed
 * order, so the line positions depend on both the table sizes and the call order.
 */
#include "meridlib_V2p0/library_banner.hpp"

#include <array>
#include <string_view>

#include "utilitylib/formatted.hpp"

namespace meridlib {

namespace {

using utilitylib::fixed_text;
using utilitylib::write_formatted;

// A spacer line is written as one blank character, not as an empty text.
constexpr std::string_view blank = " ";
constexpr std::string_view stars = "*****************************************************";
constexpr std::string_view rule = "               ___________________";

// Lines 1 to 5; line 6 holds the version.
constexpr std::array<std::string_view, 5> head = {
    blank, stars, blank, "    Coordinates Transformation Library  MERIDLIB", blank};

// Lines 7 to 20.
constexpr std::array<std::string_view, 14> origin = {
    blank,
    rule,
    blank,
    "              initially supported by ",
    blank,
    "              a national space agency",
    blank,
    "              within the preparatory study",
    "              of a ground and space",
    "              magnetometer network",
    blank,
    "    the library author, space physics laboratory, November 1992",
    rule,
    blank};

// Lines 21 to 31, each written in 53 columns.
constexpr std::array<std::string_view, 11> history = {
    " version 1.0, November 1992",
    " version 1.1, July     1993",
    " version 1.2, January  1995",
    " version 1.3, July     2000 (Jul. day 2000/sun dir)",
    " version 1.4, June     2001 (for automatic docum.)",
    " version 1.5, December 2001 (adding csunset)",
    " version 1.6, Juin     2002 (upgrade IGRF -> 2005)",
    " version 1.7, December 2002 (for a partner agency)",
    " version 1.8, November 2003 (adding tsr2sre)",
    " version 1.9, March    2004 (compatibility with IDL)",
    " version 2.0, November 2006 (Update  IGRF -> 2010)"};

// Lines 32 to 55.
constexpr std::array<std::string_view, 24> references = {
    blank,
    blank,
    "    (c) the rights holder of the library.",
    "    All rights reserved.",
    rule,
    blank,
    "    For details, see the orginal document untitled:",
    blank,
    "    Coordinates transformations library,",
    "    volume 1: frames and routines,",
    "    document ref. MLB-DOC-001,",
    "    the library author, November 1992.",
    blank,
    "    Later edition made for a partner agency.",
    blank,
    "    Report on the coordinates transformation",
    "    library and its later versions,",
    "    the library author, version 1.7, January 2003,",
    "    report ref. MLB-TR-001.",
    blank,
    rule,
    blank,
    stars,
    blank};

// N comes from the table, and every element is printed. A size larger than its list would add
// empty entries and so extra lines; the present sizes give 5 + 1 + 14 + 11 + 24 = 55 lines.
template <std::size_t N>
void write_lines(const std::array<std::string_view, N>& lines) {
  for (const std::string_view line : lines) write_formatted(6, "(3a)", line);
}

}  // namespace

void gvernum(float& vernum, fixed_text<14>& verdat) {
  // The last entry of the history table repeats this number and date as plain text, so both places
  // must change together.
  vernum = 2.0f;
  verdat = "November 2006";
}

void plibinf() {
  float vernum = 0.0f;
  fixed_text<14> verdat;
  gvernum(vernum, verdat);
  write_lines(head);
  // The f4.1 field is four columns wide with one decimal, so 2.0 prints with a blank in front of
  // it.
  write_formatted(6, "(a,f4.1,2a)", "        Revised Version ", vernum, " - ", verdat);
  write_lines(origin);
  for (const std::string_view line : history) {
    // The copy into fixed_text supplies the trailing blanks: the version 1.0 entry has 27
    // characters and gains 26. The longest entry has 52, so all of them fit.
    const fixed_text<53> padded = line;
    write_formatted(6, "(3a)", padded);
  }
  write_lines(references);
}

}  // namespace meridlib

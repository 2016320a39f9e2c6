/*
 * Pins the library's version number and date text, and the complete banner that plibinf prints,
 * byte for byte. The banner is captured through a console object and compared with one string, so
 * spacing and trailing blanks count as much as the wording.
 */
#include "meridlib_V2p0/library_banner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/console.hpp"
#include "utilitylib/fixed_text.hpp"

namespace {

using tervok_test::console;

// Pads a line with blanks to 53 columns, the width of the star lines: the 27 characters of "
// version 1.0, November 1992" get 26 blanks. The text must not exceed 53 characters, since the
// unsigned subtraction would wrap to a huge count.
std::string in53(const std::string& s) { return s + std::string(53 - s.size(), ' '); }

TEST(LibraryBanner, VersionIsTwoPointZeroOfNovember2006) {
  float vernum = 0.0f;
  // Prefilled with x so that a position gvernum failed to write would show. The date has 13
  // characters, and the 14th must be a blank.
  utilitylib::fixed_text<14> verdat("xxxxxxxxxxxxxx");
  meridlib::gvernum(vernum, verdat);
  EXPECT_EQ(vernum, 2.0f);
  EXPECT_EQ(verdat.view(), "November 2006 ");
}

TEST(LibraryBanner, FiftyFiveLinesExactly) {
  // Must exist before plibinf is called, because its out and err streams are what the test reads
  // afterwards.
  console c;
  meridlib::plibinf();
  const std::string stars(53, '*');
  const std::string rule = std::string(15, ' ') + std::string(19, '_');
  // Blank lines of the banner hold one space, and some text lines end in a blank; an editor that
  // strips trailing blanks must not touch these literals.
  const std::string expected =
      " \n" + stars + "\n" +
      " \n"
      "    Coordinates Transformation Library  MERIDLIB\n"
      " \n"
      "        Revised Version  2.0 - November 2006 \n"
      " \n" +
      rule + "\n" +
      " \n"
      "              initially supported by \n"
      " \n"
      "              a national space agency\n"
      " \n"
      "              within the preparatory study\n"
      "              of a ground and space\n"
      "              magnetometer network\n"
      " \n"
      "    the library author, space physics laboratory, November 1992\n" +
      rule + "\n" +
      " \n" +
      in53(" version 1.0, November 1992") + "\n" +
      in53(" version 1.1, July     1993") + "\n" +
      in53(" version 1.2, January  1995") + "\n" +
      in53(" version 1.3, July     2000 (Jul. day 2000/sun dir)") + "\n" +
      in53(" version 1.4, June     2001 (for automatic docum.)") + "\n" +
      in53(" version 1.5, December 2001 (adding csunset)") + "\n" +
      in53(" version 1.6, Juin     2002 (upgrade IGRF -> 2005)") + "\n" +
      in53(" version 1.7, December 2002 (for a partner agency)") + "\n" +
      in53(" version 1.8, November 2003 (adding tsr2sre)") + "\n" +
      in53(" version 1.9, March    2004 (compatibility with IDL)") + "\n" +
      in53(" version 2.0, November 2006 (Update  IGRF -> 2010)") + "\n" +
      " \n"
      " \n"
      "    (c) the rights holder of the library.\n"
      "    All rights reserved.\n" +
      rule + "\n" +
      " \n"
      "    For details, see the orginal document untitled:\n"
      " \n"
      "    Coordinates transformations library,\n"
      "    volume 1: frames and routines,\n"
      "    document ref. MLB-DOC-001,\n"
      "    the library author, November 1992.\n"
      " \n"
      "    Later edition made for a partner agency.\n"
      " \n"
      "    Report on the coordinates transformation\n"
      "    library and its later versions,\n"
      "    the library author, version 1.7, January 2003,\n"
      "    report ref. MLB-TR-001.\n"
      " \n" +
      rule + "\n" +
      " \n" + stars + "\n" +
      " \n";
  const std::string out = c.out.str();
  EXPECT_EQ(out, expected);
  // Counts line ends, so the last line is included only because it too ends in a newline.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 55);
  EXPECT_EQ(c.err.str(), "");
}

}  // namespace

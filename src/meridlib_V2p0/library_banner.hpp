#pragma once
// Version and banner of the coordinate library.

#include "utilitylib/fixed_text.hpp"

namespace meridlib {

// Version number and date of the library.
//   Returned:  vernum  2.0
//              verdat  "November 2006" followed by one blank (14 characters)
void gvernum(float& vernum, utilitylib::fixed_text<14>& verdat);

// Prints the library's banner: 55 lines on standard output, the sixth
// giving the version from gvernum.
void plibinf();

}  // namespace meridlib

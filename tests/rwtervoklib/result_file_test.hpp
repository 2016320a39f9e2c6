#pragma once
// Shared by the writer and reader tests of the result file: the values of a
// typical file header, and a fixture with a scratch directory for the file
// and the console bound to string streams.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "utilitylib/channels.hpp"
#include "support/console.hpp"
#include "support/scratch_folder.hpp"
#include "utilitylib/fixed_text.hpp"
#include "rwtervoklib/rtervok.hpp"
#include "rwtervoklib/wtervok.hpp"

namespace rwtervoklib_test {

using flags = std::array<std::int32_t, 8>;
using utilitylib::fixed_text;

// The header of a typical run: what the writer is given, and what the reader
// must give back. Each test changes what it looks at.
struct header_values {
  std::int32_t idset = 0;
  fixed_text<64> fultit = "Synthetic ULF waveforms, orbit 12";
  fixed_text<32> projet = "TESTPROJ";
  fixed_text<32> experi = "MAG";
  fixed_text<32> satname = "SC-1";
  std::int32_t satnum = 2;
  fixed_text<32> fnat = "MAGNETIC FIELD";
  fixed_text<255> pathfn1 = "data/l1_test.kff";
  fixed_text<255> pathcal = "cal";
  std::int32_t iday = 5, imonth = 3, iyear = 2003, ih = 7, im = 4, isec = 9;
  float duree = 60.0f;
  std::int32_t nbp = 2048;
  float fdet = 0.05f;
  std::int32_t nlis = 40;
  float fc = 0.1f, f1 = 0.2f, f2 = 12.5f;
  flags iselpa{0, 0, 0, 0, 1, 0, 0, 0};
  std::int32_t nbpan = 1, nbseq = 2;
  fixed_text<32> expemode = "NORMAL MODE";
  float fe = 25.0f, fs = 0.25f, rasc = 123.5f, dec = -45.25f;

  void write() const {
    rwtervoklib::wheatervok(idset, fultit, projet, experi, satname, satnum, fnat, pathfn1, pathcal,
                            iday, imonth, iyear, ih, im, isec, duree, nbp, fdet, nlis, fc, f1, f2,
                            iselpa, nbpan, nbseq, expemode, fe, fs, rasc, dec);
  }
  void read() {
    rwtervoklib::rheatervok(idset, fultit, projet, experi, satname, satnum, fnat, pathfn1, pathcal,
                            iday, imonth, iyear, ih, im, isec, duree, nbp, fdet, nlis, fc, f1, f2,
                            iselpa, nbpan, nbseq, expemode, fe, fs, rasc, dec);
  }
};

// A scratch directory of its own for each test, holding the result file, and
// the console bound to string streams with stops turned into exceptions.
class ResultFileTest : public tervok_test::ConsoleTest {
 protected:
  std::string path() const { return dir_.file("tervok.resu"); }

  tervok_test::scratch_folder dir_{"rwtervoklib_test"};
};

}  // namespace rwtervoklib_test

/*
 * Checks the reader of the result file against files made by the program's own writer, partly
 * changed afterwards as plain text. A test writes on channel 2, closes it, opens the same file on
 * channel 1 and reads the header before the windows, because the reader follows the order of the
 * file. Outputs start from values the files do not hold, so whatever the reader leaves untouched
 * can be recognised. The cases cover the round trip, gaps between windows, damaged files, tables
 * that are too small, and the unit in a panel title.
 */
#include "rwtervoklib/rtervok.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "result_file_test.hpp"
#include "utilitylib/slots.hpp"
#include "rwtervoklib/wtervok.hpp"

namespace {

using rwtervoklib::calunit;
using rwtervoklib::rseqtervok;
using rwtervoklib_test::flags;
using rwtervoklib_test::header_values;
using utilitylib::fixed_text;
using tervok_test::end_status;
using utilitylib::slot_of;

// The echo shows this line in a field of 78 columns, that is with 6 blanks behind the 72 dashes.
const std::string dash_line(72, '-');

// A free-form integer: a separating blank, then 11 columns.
std::string i11(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, " %11d", v);
  return buf;
}

// A text padded with blanks to n characters.
std::string padded(const std::string& s, std::size_t n) {
  // The text may not be longer than n: the difference is unsigned and would wrap round to a huge
  // number of blanks.
  return s + std::string(n - s.size(), ' ');
}

// The header of the round trip: two panels per window, steps 2 and 5.
header_values two_panel_header() {
  header_values h;
  // Slot i stands for step i + 1, so slots 1 and 4 select steps 2 and 5. nbpan must agree with the
  // number of steps selected.
  h.iselpa = {0, 1, 0, 0, 1, 0, 0, 0};
  h.nbpan = 2;
  return h;
}

// Every output of rheatervok set to a value that no header holds.
header_values scrambled_header() {
  header_values h;
  // Without this, an output that the reader skipped would still hold the typical value set by
  // header_values and would pass the comparison.
  h.idset = h.satnum = h.iday = h.imonth = h.iyear = h.ih = h.im = h.isec = h.nbp = h.nlis =
      h.nbpan = h.nbseq = -99;
  h.duree = h.fdet = h.fc = h.f1 = h.f2 = h.fe = h.fs = h.rasc = h.dec = -99.0f;
  h.iselpa.fill(-99);
  h.fultit = h.projet = h.experi = h.satname = h.fnat = h.pathfn1 = h.pathcal = h.expemode = "?";
  return h;
}

// Field by field, so that a failure names the value that differs. Real numbers are compared
// exactly, which needs values that survive being written as decimal text.
void expect_same_header(const header_values& got, const header_values& want) {
  EXPECT_EQ(got.idset, want.idset);
  EXPECT_EQ(got.fultit, want.fultit);
  EXPECT_EQ(got.projet, want.projet);
  EXPECT_EQ(got.experi, want.experi);
  EXPECT_EQ(got.satname, want.satname);
  EXPECT_EQ(got.satnum, want.satnum);
  EXPECT_EQ(got.fnat, want.fnat);
  EXPECT_EQ(got.pathfn1, want.pathfn1);
  EXPECT_EQ(got.pathcal, want.pathcal);
  EXPECT_EQ(got.iday, want.iday);
  EXPECT_EQ(got.imonth, want.imonth);
  EXPECT_EQ(got.iyear, want.iyear);
  EXPECT_EQ(got.ih, want.ih);
  EXPECT_EQ(got.im, want.im);
  EXPECT_EQ(got.isec, want.isec);
  EXPECT_EQ(got.duree, want.duree);
  EXPECT_EQ(got.nbp, want.nbp);
  EXPECT_EQ(got.fdet, want.fdet);
  EXPECT_EQ(got.nlis, want.nlis);
  EXPECT_EQ(got.fc, want.fc);
  EXPECT_EQ(got.f1, want.f1);
  EXPECT_EQ(got.f2, want.f2);
  EXPECT_EQ(got.iselpa, want.iselpa);
  EXPECT_EQ(got.nbpan, want.nbpan);
  EXPECT_EQ(got.nbseq, want.nbseq);
  EXPECT_EQ(got.expemode, want.expemode);
  EXPECT_EQ(got.fe, want.fe);
  EXPECT_EQ(got.fs, want.fs);
  EXPECT_EQ(got.rasc, want.rasc);
  EXPECT_EQ(got.dec, want.dec);
}

// The 27 echo lines of rheatervok for two_panel_header().
std::string expected_default_echo() {
  // One blank for the start of the line, then the text in 78 columns.
  const std::string dashes = " " + padded(dash_line, 78);
  // The lines hold for the values of two_panel_header() and for no other header. fdet and nlis
  // have no line in the echo, so a mistake in them can be found by expect_same_header alone. Real
  // numbers appear with seven significant digits, such as 60.00000 or 0.1000000.
  const std::vector<std::string> lines = {
      dashes,
      " " + padded("START OF FILE HEADER", 78),
      " Kimbel data set Number : " + i11(0),
      " Full Title: Synthetic ULF waveforms, orbit 12",
      " Project   : TESTPROJ",
      " Experiment: MAG",
      " S/C ID: " + padded("SC-1", 32),
      " S/C # : " + i11(2),
      " Field Nat : MAGNETIC FIELD",
      " Data from: ",
      " data/l1_test.kff",
      " Calib files: ",
      " cal",
      " asked date :          " + i11(5) + i11(3) + i11(2003),
      " asked time/duration : " + i11(7) + i11(4) + i11(9) + "   60.00000    ",
      " nbp  :" + i11(2048),
      " cut-off :   0.1000000    ",
      " filter  :   0.2000000       12.50000    ",
      " iselpa  : " + i11(0) + i11(1) + i11(0) + i11(0) + i11(1) + i11(0) + i11(0) + i11(0),
      " nbpan   : " + i11(2),
      " nbseq   : " + i11(2),
      " Bitrate : " + padded("NORMAL MODE", 32),
      " Samp. f.:    25.00000    ",
      " Spin  f.:   0.2500000    ",
      " sra,sdec:    123.5000      -45.25000    ",
      " " + padded("END OF FILE HEADER", 78),
      dashes,
  };
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// The outputs of one rseqtervok call, all set to a value no window holds.
struct window_values {
  std::int32_t njul = -7, iday = -7, imonth = -7, iyear = -7;
  std::int32_t ih = -7, im = -7, is = -7, ims = -7, imicro = -7;
  std::int32_t nmiss = -7, ianom = -7, ieof = -7;
  // Lets a test compare all outputs of a call at once with a copy taken before it.
  bool operator==(const window_values&) const = default;
};

// The caller's panel tables, filled with values no file holds.
struct panel_tables {
  // The dimensions passed to the reader are kept apart from the sizes of the tables, so that a
  // test can make the two disagree.
  std::int32_t maxpts, maxpan;
  std::vector<float> bigtab;
  std::vector<fixed_text<255>> titpan;
  std::vector<std::int32_t> nbcpan, nbppan, istepan;
  std::vector<float> dtpan;

  // Each point of each panel has room for three curves: 3 points and 2 panels give 3 * 3 * 2 = 18
  // values.
  panel_tables(std::int32_t pts, std::int32_t pan)
      : maxpts(pts),
        maxpan(pan),
        bigtab(static_cast<std::size_t>(3 * pts * pan), -99.0f),
        titpan(static_cast<std::size_t>(pan), fixed_text<255>("?")),
        nbcpan(static_cast<std::size_t>(pan), -99),
        nbppan(static_cast<std::size_t>(pan), -99),
        istepan(static_cast<std::size_t>(pan), -99),
        dtpan(static_cast<std::size_t>(pan), -99.0f) {}

  // bigtab(k, ipan, ip), with the file's own indices.
  float at(int k, int ipan, int ip) const {
    // The curve number runs fastest, then the panel, then the point. With maxpan 2, at(2, 1, 2) is
    // 1 + 0 + 6 * 1 = slot 7. The stride is maxpan, the size of the table, and not the number of
    // panels in the window.
    return bigtab[static_cast<std::size_t>((k - 1) + 3 * (ipan - 1) + 3 * maxpan * (ip - 1))];
  }
  bool operator==(const panel_tables&) const = default;
};

// iseq is the number the caller gives the window, and npan how many panels are read after its
// header. The file must already stand behind the file header or the window before.
void read_window(std::int32_t iseq, std::int32_t npan, window_values& w, panel_tables& t) {
  rseqtervok(iseq, w.njul, w.iday, w.imonth, w.iyear, w.ih, w.im, w.is, w.ims, w.imicro, t.bigtab,
             t.maxpts, t.maxpan, npan, t.titpan, t.nbcpan, t.nbppan, t.dtpan, t.istepan, w.nmiss,
             w.ianom, w.ieof);
}

class RtervokTest : public rwtervoklib_test::ResultFileTest {
 protected:
  // Writes the result file through the program's own writer.
  void write_file(const std::function<void()>& writes) {
    // In a loop of cases, channel 1 may still be open on the result file from the case before, so
    // it is closed before the file is written again.
    utilitylib::close_channel(1);
    utilitylib::open_channel(2, path());
    writes();
    // Closing completes the file before file_lines() or the reader looks at it.
    utilitylib::close_channel(2);
  }

  std::vector<std::string> file_lines() const {
    // Binary mode keeps each line as it stands in the file, apart from the line feed that getline
    // removes.
    std::ifstream f(path(), std::ios::binary);
    std::vector<std::string> out;
    for (std::string l; std::getline(f, l);) out.push_back(l);
    return out;
  }
  void set_file_lines(const std::vector<std::string>& lines) const {
    // The old content is dropped first, so an empty list gives an empty file.
    std::ofstream f(path(), std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) f << l << '\n';
  }

  // Opens channel 1 on the result file for the reader, with a fresh console.
  void open_for_reading() {
    utilitylib::close_channel(1);
    utilitylib::open_channel(1, path());
    // Clears what earlier steps left on the console; the comparisons after this cover the reader
    // alone.
    out_.str("");
    err_.str("");
  }

  // Reads the header of the open file into scrambled outputs: it must give
  // back the values of h and echo them.
  void expect_header_read_back(const header_values& h) {
    header_values got = scrambled_header();
    got.read();
    expect_same_header(got, h);
    EXPECT_EQ(out_.str(), expected_default_echo());
  }

  // The second line of a fatal error of the reader, and that it comes from
  // a statement of the reader on channel 1.
  void expect_fatal(const std::string& reason) const {
    const std::string err = err_.str();
    // The reason must follow the line with the source file and the unit directly, so the same
    // words raised by another source file or on another channel do not count.
    EXPECT_NE(err.find("rtervok.cpp (unit = 1)\nRuntime error: " + reason + "\n"),
              std::string::npos)
        << err;
  }
};

// A header of one panel per window (step 5), or of two (steps 2 and 5).
void write_header(std::int32_t nbpan = 1) {
  if (nbpan == 1) {
    header_values{}.write();
  } else {
    two_panel_header().write();
  }
}

TEST_F(RtervokTest, FileOfTheWriterReadsBackToItsValues) {
  const header_values h = two_panel_header();
  const flags& iselpa = h.iselpa;
  const fixed_text<255> title2 = "step 2: TM data, centred and detrended [Volt]";
  const fixed_text<255> title5 = "step 5: Calibrated data in DSL system [nT]";
  const fixed_text<29> iso1 = "2003-03-05T07:04:09.002500Z";
  const fixed_text<29> iso2 = "2003-03-05T07:04:09.122250Z";
  // Values of five significant digits come back exactly from E14.5.
  const std::vector<float> x1{1.5f, -2.25f, 0.0f}, y1{100.0f, 0.001f, -1.0e-5f},
      z1{-0.5f, 12346.0f, 3.0e10f};
  // Panel 5 of window 1 has two points and two curves, fewer than the 3 points the tables hold, so
  // there are slots left over to check.
  const std::vector<float> x5{0.125f, 7.0f}, y5{-0.125f, 99999.0f}, z5{1.0e-3f, -4.5f};
  // The writer puts the parts into the file in the order of these calls: file header, then for
  // each window its own header and its panels by rising step, and the end line last.
  write_file([&] {
    h.write();
    // 2003-03-05 is 366 + 365 + 365 + 31 + 28 + 4 = 1159 days after 2000-01-01.
    rwtervoklib::wshetervok(1, 1159, 5, 3, 2003, 0, 7, 4, 9, 2, 500, iso1);
    rwtervoklib::wspatervok(iselpa, 1, 2, title2, 0.04f, 3, 3, x1, y1, z1);
    // Two curves announced: the third column of the file is not read.
    rwtervoklib::wspatervok(iselpa, 1, 5, title5, 0.04f, 2, 2, x5, y5, z5);
    // Window 2 starts one window duration (3 points of 40 ms) after window 1;
    // its first panel has no point and a blank title.
    rwtervoklib::wshetervok(2, 1159, 5, 3, 2003, 14, 7, 4, 9, 122, 250, iso2);
    rwtervoklib::wspatervok(iselpa, 2, 2, "", 0.04f, 3, 0, {}, {}, {});
    rwtervoklib::wspatervok(iselpa, 2, 5, title5, 0.04f, 3, 1, x5, y5, z5);
    rwtervoklib::weoftervok();
  });
  open_for_reading();

  expect_header_read_back(h);

  // Drops the echo of the header, so that the check for silence after the second window is about
  // the windows alone.
  out_.str("");
  // Just large enough: 3 points for the longest panel and 2 panels.
  panel_tables t(3, 2);
  window_values w;
  read_window(1, 2, w, t);
  EXPECT_EQ(w.ieof, 0);
  EXPECT_EQ(w.nmiss, 0);
  EXPECT_EQ(w.ianom, 0);
  EXPECT_EQ((std::array{w.njul, w.iday, w.imonth, w.iyear}), (std::array{1159, 5, 3, 2003}));
  EXPECT_EQ((std::array{w.ih, w.im, w.is, w.ims, w.imicro}), (std::array{7, 4, 9, 2, 500}));
  EXPECT_EQ(t.istepan, (std::vector{2, 5}));
  EXPECT_EQ(t.titpan[0], title2);
  EXPECT_EQ(t.titpan[1], title5);
  EXPECT_EQ(t.dtpan, (std::vector{0.04f, 0.04f}));
  EXPECT_EQ(t.nbcpan, (std::vector{3, 2}));
  EXPECT_EQ(t.nbppan, (std::vector{3, 2}));
  for (int ip = 1; ip <= 3; ++ip) {
    SCOPED_TRACE(ip);
    const auto i = slot_of(ip);
    EXPECT_EQ(t.at(1, 1, ip), x1[i]);
    EXPECT_EQ(t.at(2, 1, ip), y1[i]);
    EXPECT_EQ(t.at(3, 1, ip), z1[i]);
    if (ip <= 2) {
      EXPECT_EQ(t.at(1, 2, ip), x5[i]);
      EXPECT_EQ(t.at(2, 2, ip), y5[i]);
    }
    // What the window does not fill keeps its value.
    EXPECT_EQ(t.at(3, 2, ip), -99.0f);
  }
  // Point 3 lies past the two points of this panel.
  EXPECT_EQ(t.at(1, 2, 3), -99.0f);

  // In whole milliseconds the two starts are 2 and 122, which is 120 ms or one duration of 3 * 40
  // ms apart, so no window is counted as missing.
  read_window(2, 2, w, t);
  EXPECT_EQ(w.ieof, 0);
  EXPECT_EQ(w.nmiss, 0);
  EXPECT_EQ(w.ianom, 14);
  EXPECT_EQ((std::array{w.ih, w.im, w.is, w.ims, w.imicro}), (std::array{7, 4, 9, 122, 250}));
  EXPECT_EQ(t.nbppan, (std::vector{0, 1}));
  EXPECT_EQ(t.titpan[0], "");
  EXPECT_EQ(t.at(1, 2, 1), x5[0]);
  // Window 2 announces three curves for this panel, so the third column, left out in window 1, is
  // now taken.
  EXPECT_EQ(t.at(3, 2, 1), z5[0]);
  // Panel 1 of window 1 is still there: a panel of no point writes nothing.
  EXPECT_EQ(t.at(2, 1, 2), y1[1]);
  // Windows in their expected place are read without a word on the console.
  EXPECT_EQ(out_.str(), "");

  // "END OF FILE", then the end: every output stays as it was.
  const window_values before = w;
  const panel_tables tables_before = t;
  read_window(3, 2, w, t);
  EXPECT_EQ(w.ieof, 1);
  // ieof is the one output that may change; putting the old value back lets the comparison cover
  // all the others.
  w.ieof = before.ieof;
  EXPECT_EQ(w, before);
  EXPECT_TRUE(t == tables_before);
}

TEST_F(RtervokTest, KeywordLinesMatchWithTrailingBlanksOnly) {
  const header_values h = two_panel_header();
  write_file([&] { h.write(); });
  std::vector<std::string> lines = file_lines();
  ASSERT_EQ(lines[0], "START OF FILE HEADER");
  ASSERT_EQ(lines[18], "END COMMENTS");
  lines[0] += "   ";
  lines[18] += "    ";
  // The same keyword after blanks is one more comment line.
  lines.insert(lines.begin() + 5, "  END COMMENTS");
  set_file_lines(lines);
  open_for_reading();
  expect_header_read_back(h);
}

TEST_F(RtervokTest, FileThatIsNotAResultFileStopsTheRun) {
  const std::string stop_line =
      "STOP RHEATERVOK     *** ABORTED ! FILE IS NOT A TERVOK.RESU  ***\n";
  // "STOP " and the line feed enclose a text of 59 characters.
  ASSERT_EQ(stop_line.size(), 5u + 59u + 1u);
  // The first line must be the keyword itself: a leading blank, a full stop after it or an empty
  // line is enough to refuse the file.
  const std::string first_lines[] = {
      "END OF FILE",  // a run that processed no window
      " START OF FILE HEADER",
      "START OF FILE HEADER.",
      "",
      // Only 78 characters of the first line are kept and shown.
      "START COMMENTS and a line longer than the seventy-eight characters that the reader keeps",
  };
  for (const std::string& first : first_lines) {
    SCOPED_TRACE(first);
    set_file_lines({first, "START COMMENTS", "END COMMENTS"});
    open_for_reading();
    header_values got;
    // This stop ends the run with status 0, unlike a fatal read error, which gives 2.
    EXPECT_EQ(end_status([&] { got.read(); }), 0);
    // Shorter lines are shown filled with blanks to 78 characters, longer ones cut there.
    const std::string shown = first.size() > 78 ? first.substr(0, 78) : padded(first, 78);
    EXPECT_EQ(out_.str(), " ***/ FIRST LINE OF FILE:\n " + shown +
                              "\n  *** rheatervok\n  File is not a tervok.resu file\n");
    EXPECT_EQ(err_.str(), stop_line);
  }
}

// Window 1 at 00:00:00.000 of day 1159; window 2 as given, on day
// 1159 + days. Panel 1 of both windows has npts points of tres seconds.
struct gap_case {
  const char* what;
  std::int32_t days, ih, im, is;
  std::int32_t npts;
  float tres;
  std::int32_t nmiss;
  // The exact lines expected on the console; an empty list demands that nothing is written.
  std::vector<std::string> report;
};

TEST_F(RtervokTest, WindowsOutOfPlaceAreReported) {
  const std::string gap = " *** rseqtervok: trou  de donnees juste avant  ";
  const std::string back = " *** rseqtervok: sequence       2 temp :   ";
  // The place of a window is its distance from window 1 divided by the window duration, plus one.
  // For 00:03:30 and 60 s that is 210 / 60 + 1 = 4.5; window 2 was due, the difference is 2.5 and
  // nmiss becomes 2. Half a window late gives 2.5 - 2 = 0.5, so 0 and no report. A window too
  // early gives a negative count: the same start as window 1 has place 1, hence -1.
  const gap_case cases[] = {
      {"one window later", 0, 0, 1, 0, 60, 1.0f, 0, {}},
      {"half a window late", 0, 0, 1, 30, 60, 1.0f, 0, {}},
      {"two windows and a half missing",
       0,
       0,
       3,
       30,
       60,
       1.0f,
       2,
       {gap + "00:03:30.000 ms=    210000",
        "     sequence=" + i11(2) + "   seq.  prevue=   4.500000    ",
        "     soit " + i11(2) +
            "   sequences manquantes ou    2.000000      mn. ou "
            "  3.3333335E-02  h."}},
      {"same start as window 1",
       0,
       0,
       0,
       0,
       60,
       1.0f,
       -1,
       {back + "00:00:00.000 ms=         0", "     temps en arriere !!!",
        "     cette sequence devrait etre situee a   1.000000    ",
        "     soit " + i11(-1) +
            "   sequences decalees ou   -1.000000      mn. ou "
            " -1.6666668E-02  h."}},
      {"one window before window 1, on the day before",
       -1,
       23,
       59,
       0,
       60,
       1.0f,
       -2,
       {back + "23:59:00.000 ms=    -60000", "     temps en arriere !!!",
        "     cette sequence devrait etre situee a   0.000000    ",
        "     soit " + i11(-2) +
            "   sequences decalees ou   -2.000000      mn. ou "
            " -3.3333335E-02  h."}},
      {"the next day counts 86400000 ms",
       1,
       0,
       0,
       0,
       60,
       1.0f,
       1439,
       {gap + "00:00:00.000 ms=  86400000",
        "     sequence=" + i11(2) + "   seq.  prevue=   1441.000    ",
        "     soit " + i11(1439) +
            "   sequences manquantes ou    1439.000      mn. ou "
            "   23.98333      h."}},
      // 30 days are 2592000000 ms, beyond 32 bits; the ms field is too narrow.
      {"thirty days later",
       30,
       0,
       0,
       0,
       60,
       1.0f,
       43199,
       {gap + "00:00:00.000 ms= *********",
        "     sequence=" + i11(2) + "   seq.  prevue=   43201.00    ",
        "     soit " + i11(43199) +
            "   sequences manquantes ou    43199.00      mn. ou "
            "   719.9833      h."}},
      // Without a window duration no place can be computed.
      {"panel of no point", 0, 0, 3, 30, 0, 1.0f, 0, {}},
      {"time resolution of zero", 0, 0, 3, 30, 60, 0.0f, 0, {}},
  };
  const flags iselpa{0, 0, 0, 0, 1, 0, 0, 0};
  // Long enough for the largest panel of the cases, 60 points.
  const std::vector<float> v(60, 1.0f);
  for (const gap_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file([&] {
      write_header();
      rwtervoklib::wshetervok(1, 1159, 5, 3, 2003, 0, 0, 0, 0, 0, 0, "2003-03-05T00:00:00.000000Z");
      rwtervoklib::wspatervok(iselpa, 1, 5, "t", c.tres, 3, c.npts, v, v, v);
      // Date and time text are the same for each case and do not follow c.days: the place comes
      // from the day number and the time of day.
      rwtervoklib::wshetervok(2, 1159 + c.days, 1, 1, 2003, 0, c.ih, c.im, c.is, 0, 0, "iso");
      rwtervoklib::wspatervok(iselpa, 2, 5, "t", c.tres, 3, c.npts, v, v, v);
    });
    open_for_reading();
    header_values h;
    h.read();
    panel_tables t(60, 1);
    window_values w;
    read_window(1, 1, w, t);
    // Window 1 is the reference for the places, so nothing can be missing before it.
    EXPECT_EQ(w.nmiss, 0);
    out_.str("");
    read_window(2, 1, w, t);
    EXPECT_EQ(w.nmiss, c.nmiss);
    // The day number is given back as read, even when the window is reported as out of place.
    EXPECT_EQ(w.njul, 1159 + c.days);
    std::string report;
    for (const std::string& l : c.report) report += l + "\n";
    EXPECT_EQ(out_.str(), report);
  }
}

TEST_F(RtervokTest, DayNumberIsTakenAsWritten) {
  // Before 2000 the header carries the day number from 1950; the reader gives
  // it back as it stands, whatever the label.
  write_file([&] {
    write_header();
    // The writer gets -1, the day before the start of 2000, and writes 18261: from 1950 to 2000
    // there are 50 * 365 + 12 leap days = 18262 days, less one.
    rwtervoklib::wshetervok(1, -1, 31, 12, 1999, 0, 23, 59, 59, 999, 999, "iso");
    rwtervoklib::wspatervok(flags{0, 0, 0, 0, 1, 0, 0, 0}, 1, 5, "t", 1.0f, 3, 0, {}, {}, {});
  });
  open_for_reading();
  header_values h;
  h.read();
  panel_tables t(1, 1);
  window_values w;
  read_window(1, 1, w, t);
  EXPECT_EQ((std::array{w.njul, w.iday, w.imonth, w.iyear}), (std::array{18261, 31, 12, 1999}));
  EXPECT_EQ((std::array{w.ih, w.im, w.is, w.ims, w.imicro}), (std::array{23, 59, 59, 999, 999}));
  // A file cut after a complete window ends at the next call.
  read_window(2, 1, w, t);
  EXPECT_EQ(w.ieof, 1);
}

TEST_F(RtervokTest, TruncatedOrDamagedFileIsAFatalReadError) {
  const flags iselpa{0, 0, 0, 0, 1, 0, 0, 0};
  const std::vector<float> v{1.0f, 2.0f, 3.0f};
  write_file([&] {
    write_header();
    rwtervoklib::wshetervok(1, 1159, 5, 3, 2003, 0, 7, 4, 9, 2, 500, "iso");
    rwtervoklib::wspatervok(iselpa, 1, 5, "t", 0.04f, 3, 3, v, v, v);
    rwtervoklib::weoftervok();
  });
  const std::vector<std::string> whole = file_lines();
  // The lines are 65 for the file header, 8 for the window header, 17 for the panel with its 3
  // points and 1 for the end. The positions in the cases below are counted from these numbers.
  ASSERT_EQ(whole.size(), 65u + 8u + 17u + 1u);
  struct Case {
    const char* what;
    std::size_t keep;     // lines kept from the start
    std::size_t damaged;  // line replaced (from 1), 0 for none
    const char* replacement;
    bool header_fails;
    const char* reason;
  };
  // 67 lines leave two of the window header. With 65 + 8 + 16 the data are complete and just the
  // panel's end line is missing, which is still an error. Asterisks are what a fixed-width field
  // shows when its number does not fit.
  const Case cases[] = {
      {"empty file", 0, 0, "", true, "End of file"},
      {"cut inside the comments", 10, 0, "", true, "End of file"},
      {"cut inside the values", 40, 0, "", true, "End of file"},
      {"cut after the window's start line", 67, 0, "", false, "End of file"},
      {"cut inside the curve data", 65 + 8 + 14, 0, "", false, "End of file"},
      {"cut before the panel's end line", 65 + 8 + 16, 0, "", false, "End of file"},
      {"asterisks for a number of points", whole.size(), 65 + 8 + 12, "********", false,
       "Bad integer for item 1 in list input"},
      {"a word for the duration", whole.size(), 40, " 05 03 2003   07:04:09  duration=   sixty mn.",
       true, "Bad value during floating point read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts again from the undamaged lines.
    std::vector<std::string> lines(whole.begin(), whole.begin() + static_cast<long>(c.keep));
    if (c.damaged > 0) lines[c.damaged - 1] = c.replacement;
    set_file_lines(lines);
    open_for_reading();
    header_values h;
    panel_tables t(3, 1);
    window_values w;
    const int status = end_status([&] {
      h.read();
      // Reached only if the header was read to its end, so it separates damage in the header from
      // damage in the window.
      EXPECT_FALSE(c.header_fails) << "the header was read";
      read_window(1, 1, w, t);
    });
    EXPECT_EQ(status, 2);
    expect_fatal(c.reason);
    // The error must not be taken for the normal end of the file: ieof keeps its start value.
    EXPECT_EQ(w.ieof, -7);
  }
}

TEST_F(RtervokTest, WindowThatDoesNotFitTheTablesEndsTheRunUntouched) {
  struct Case {
    const char* what;
    std::int32_t maxpts, maxpan, npan;
    std::int32_t ncurves, npts;
    std::size_t bigtab_size;  // 0 for the size of the dimensions
    const char* reason;       // null when the window fits
  };
  const char* panels = "More panels in the window than the caller's tables hold";
  const char* points = "More points in a panel than the caller's tables hold";
  const char* curves = "More than 3 curves in a panel";
  // In the last case the dimensions ask for 3 * 4 * 1 = 12 values and the table has 11. The cases
  // without a reason sit right at the limits, such as 4 points in tables of 4.
  const Case cases[] = {
      {"as many points as the tables hold", 4, 1, 1, 3, 4, 0, nullptr},
      {"one point more", 3, 1, 1, 3, 4, 0, points},
      {"three curves", 4, 1, 1, 3, 4, 0, nullptr},
      {"four curves", 4, 1, 1, 4, 4, 0, curves},
      {"as many panels as the tables hold", 4, 2, 2, 3, 4, 0, nullptr},
      // Each data line is still read, without a value taken from it.
      {"panels of no curve", 4, 2, 2, 0, 4, 0, nullptr},
      {"one panel more", 4, 1, 2, 3, 4, 0, panels},
      {"no panel in the tables", 4, 0, 0, 3, 4, 0, "No panel in the caller's tables"},
      {"curve table shorter than its dimensions", 4, 1, 1, 3, 4, 11,
       "Caller's tables shorter than their dimensions"},
  };
  const flags iselpa{0, 1, 0, 0, 1, 0, 0, 0};
  const std::vector<float> v{1.0f, 2.0f, 3.0f, 4.0f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file([&] {
      // The file has both panels in every case; c.npan decides how many of them are read.
      write_header(2);
      rwtervoklib::wshetervok(1, 1159, 5, 3, 2003, 0, 7, 4, 9, 2, 500, "iso");
      rwtervoklib::wspatervok(iselpa, 1, 2, "t", 0.04f, c.ncurves, c.npts, v, v, v);
      rwtervoklib::wspatervok(iselpa, 1, 5, "t", 0.04f, c.ncurves, c.npts, v, v, v);
    });
    open_for_reading();
    header_values h;
    h.read();
    // With maxpan 0 the tables still get one panel, and the true dimension is set afterwards: the
    // refusal must come from the dimension, not from empty tables.
    panel_tables t(c.maxpts, std::max(c.maxpan, 1));
    t.maxpan = c.maxpan;
    if (c.bigtab_size > 0) t.bigtab.resize(c.bigtab_size);
    const panel_tables before = t;
    window_values w;
    const int status = end_status([&] { read_window(1, c.npan, w, t); });
    if (c.reason == nullptr) {
      // Status -1 means that the call returned without ending the run.
      EXPECT_EQ(status, -1);
      EXPECT_EQ(w.ieof, 0);
      // The last panel read is that of step 2 or of step 5: the reader kept
      // in step with the file.
      EXPECT_EQ(t.istepan[slot_of(c.npan)], c.npan == 1 ? 2 : 5);
      if (c.ncurves > 0) {
        // The last value of the last panel: for 3 curves, 1 panel and 4 points it is slot 2 + 0 +
        // 9 = 11, the end of a table of 12.
        EXPECT_EQ(t.at(c.ncurves, c.npan, c.npts), 4.0f);
      } else {
        EXPECT_EQ(t.bigtab, before.bigtab);
      }
    } else {
      EXPECT_EQ(status, 2);
      expect_fatal(c.reason);
      // The limits are checked before anything is stored, so a refused window leaves the caller's
      // tables as they were.
      EXPECT_TRUE(t == before) << "the tables were written";
    }
  }
}

TEST_F(RtervokTest, UnitOfAPanelTitle) {
  struct Case {
    const char* title;
    const char* unit;
  };
  // The unit is what stands between the first opening and the first closing bracket. If no bracket
  // opens, it starts with the title, so "nT] without" gives "nT"; if none closes, or one closes
  // before it opens, the unit is blank. "nanotesla" has 9 letters and is cut to 8.
  const Case cases[] = {
      {"step 1: TM data in spinning system [Volt]", "Volt"},
      {"step 6: Calibrated data in DSL system [nT] with DC", "nT"},
      {"[a] and [b]", "a"},
      {"no brackets at all", ""},
      {"an empty pair []", ""},
      {"closed ] before it opens [nT", ""},
      {"nT] without its opening bracket", "nT"},
      {"cut to the unit's length [nanotesla]", "nanotesl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const fixed_text<255> title = c.title;
    // Fills all 8 characters, so that a shorter unit which does not blank the rest would leave old
    // letters behind.
    fixed_text<8> unit = "previous";
    calunit(title, unit);
    EXPECT_EQ(unit, c.unit);
  }
}

}  // namespace

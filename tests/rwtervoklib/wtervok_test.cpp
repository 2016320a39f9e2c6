/*
 * Writes results through channel 2 with the four library writers, then reads the file back as text
 * and compares it with literal expected lines. A run has a file header, then for each window a
 * window header and its panels, then an end line, though most cases write just one of these parts.
 * Reading the file closes the channel, so a case that writes again has to reopen it, and the file
 * then holds just that case's lines. Panel numbers are process-wide state that outlives a test, so
 * the set-up resets them before the result file is opened.
 */
#include "rwtervoklib/wtervok.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "result_file_test.hpp"

namespace {

namespace fs = std::filesystem;
using rwtervoklib::weoftervok;
using rwtervoklib::wheatervok;
using rwtervoklib::wshetervok;
using rwtervoklib::wspatervok;
using utilitylib::fixed_text;

using flags = std::array<std::int32_t, 8>;

const std::string dash_line(72, '-');

using header_args = rwtervoklib_test::header_values;

// The 65 lines of the header written by header_args{} as it stands.
std::vector<std::string> expected_default_header() {
  // Two values are padded to 32 characters, with 14 + 18 for the field nature and 11 + 21 for the
  // bit rate. The title, project and path values stand without trailing blanks. Element i of the
  // vector is line i + 1 of the file.
  return {
      "START OF FILE HEADER",
      "START COMMENTS",
      "File type tervok.resu: Result of tervok.exe",
      "The tervok.resu files are files containing level N1 or N2 waveform data.",
      "The format of this file is common for the processing of ULF Magnetic data",
      "of the spinning spacecraft magnetometers and of the Mobile Ground",
      "Station. It allows to compare N1 data and N2 calibrated data and can be",
      "the N2 input data level to produce calibrated waveform plots, spectra,",
      "spectrograms, integrated power, or any else N3 results.",
      "File is structured as:",
      "  . File Header, including comments and fixed data,",
      "  . Several windows data, each window corresponds to a waveform,",
      "    and could contains several data panels, corresponding themselves to",
      "    various levels of processing.",
      "Written by the ULF waveform processing team, 2000-2001, revised December 2001.",
      "              Revision for ground mobile station data, January 2002.",
      "              Revision for any kind of waves, August  2002.",
      "              Revision for general titles management, January 2003.",
      "END COMMENTS",
      dash_line,
      "Kimbel Data Set number:",
      "  0",
      "Full Title:",
      "Synthetic ULF waveforms, orbit 12",
      "Project:",
      "TESTPROJ",
      "Experiment:",
      "MAG",
      "Spacecraft ID:",
      "SC-1",
      "Spacecraft number:",
      "  2",
      "Field Nature:",
      "MAGNETIC FIELD" + std::string(18, ' '),
      "Input data file:",
      "data/l1_test.kff",
      "Directory of calibration data:",
      "cal",
      "Date, time and duration asked:",
      " 05 03 2003   07:04:09  duration=   60.00 mn.",
      "Number of points for the windows:",
      "    2048",
      "Detrend frequency for special despin:",
      "  0.500000E-01",
      "Number of points for the detrend:",
      "      40",
      "Frequency cut-off for the calibration:",
      "  0.100000E+00",
      "Frequency bouds for the filtering in fixed system:",
      "  0.200000E+00  0.125000E+02",
      "Panels asked:",
      "  0  0  0  0  1  0  0  0",
      "Number of panels per window:",
      "       1",
      "Number of windows:",
      "       2",
      "Bit Rate:",
      "NORMAL MODE" + std::string(21, ' '),
      "Sampled Frequency:",
      "  0.250000E+02",
      "Spin Frequency:",
      "  0.250000E+00",
      "R. Asc. and Dec. of Spin axis in GEI:",
      "  0.123500E+03 -0.452500E+02",
      "END OF FILE HEADER",
  };
}

// Gives a test channel 2 open on the result file and a panel numbering that starts at 1. Window -1
// is reserved for the throwaway panel, so a test that used it would carry on from that panel's
// number.
class WtervokTest : public rwtervoklib_test::ResultFileTest {
 protected:
  // The order matters: the later steps use the directory and path that come from the base class,
  // and restart_numbering() leaves channel 2 closed, so reopen() has to come last.
  void SetUp() override {
    ResultFileTest::SetUp();
    restart_numbering();
    reopen();
  }

  // The panel numbering is kept for the whole process; a throwaway panel of
  // window -1, on a scratch file, makes the next panel of any other window
  // panel 1 whatever an earlier test left.
  void restart_numbering() {
    const fs::path scratch = dir_ / "scratch.resu";
    utilitylib::open_channel(2, scratch.string());
    // With all flags set the throwaway step is sure to be written. A step whose flag is 0 would
    // leave the numbering untouched and the reset would have no effect.
    const flags all{1, 1, 1, 1, 1, 1, 1, 1};
    wspatervok(all, -1, 1, "", 1.0f, 3, 0, {}, {}, {});
    utilitylib::close_channel(2);
  }

  // Opens channel 2 on the result file again, for the next case of a table.
  void reopen() {
    // The channel may already be closed here, as it is after lines() or restart_numbering(), so
    // closing it twice has to be harmless.
    utilitylib::close_channel(2);
    utilitylib::open_channel(2, path());
  }

  // Closes channel 2 and returns the file's lines; every line must end with
  // its terminator.
  std::vector<std::string> lines() {
    // The channel is closed before the file is read and stays closed, so a test that calls a
    // writer afterwards must call reopen() first.
    utilitylib::close_channel(2);
    std::ifstream f(path(), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    const std::string bytes = s.str();
    // An EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one.
    EXPECT_TRUE(bytes.empty() || bytes.back() == '\n') << "last line without terminator";
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < bytes.size()) {
      const std::size_t end = bytes.find('\n', start);
      // A blank line is kept as an empty string, so element i still is line i + 1 and blank titles
      // do not shift the lines after them.
      out.push_back(bytes.substr(start, end - start));
      start = end + 1;
    }
    return out;
  }

  // Compares line by line so that a failure names the first line that differs.
  static void expect_lines(const std::vector<std::string>& got,
                           const std::vector<std::string>& want) {
    // The loop stops at the shorter list so that neither is indexed past its end; the size check
    // after it reports missing or extra lines.
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
      EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    }
    EXPECT_EQ(got.size(), want.size());
  }
};

TEST_F(WtervokTest, FixedLinesHaveTheLengthsOfTheFormat) {
  // Character counts of the fixed lines as the file format gives them; this
  // guards the expected texts below against typing slips.
  const std::vector<std::string> h = expected_default_header();
  // Pairs of line number, counted from 1, and length. For example {52, 24} is the panel line,
  // eight flags of three characters each. Line numbers that are not listed, such as 24 for the
  // title, are not checked here.
  const std::pair<std::size_t, std::size_t> counts[] = {
      {1, 20},  {2, 14},  {22, 3},  {32, 3},  {34, 32}, {44, 14}, {58, 32},  {3, 43},  {4, 72},  {5, 73},  {7, 71},  {8, 70},  {9, 55},
      {10, 22}, {11, 51}, {12, 64}, {13, 71}, {14, 33}, {16, 68}, {17, 59}, {18, 67},
      {19, 12}, {20, 72}, {21, 23}, {23, 11}, {25, 8},  {27, 11}, {29, 14}, {31, 18},
      {33, 13}, {35, 16}, {37, 30}, {39, 30}, {40, 45}, {41, 33}, {43, 37}, {45, 33},
      {47, 38}, {49, 50}, {51, 13}, {52, 24}, {53, 28}, {55, 18}, {57, 9},  {59, 18},
      {61, 15}, {63, 37}, {64, 28}, {65, 18},
  };
  // Must be an ASSERT, since the loop below indexes up to h[64].
  ASSERT_EQ(h.size(), 65u);
  for (const auto& [line, n] : counts) {
    EXPECT_EQ(h[line - 1].size(), n) << "line " << line << ": " << h[line - 1];
  }
}

TEST_F(WtervokTest, WholeFileOfTwoWindows) {
  const header_args a;
  a.write();

  const fixed_text<255> title = "step 5: Calibrated data in DSL system [nT]";
  const fixed_text<29> iso1 = "2003-03-05T07:04:09.002500Z";
  const fixed_text<29> iso2 = "2003-03-05T07:05:31.922000Z";
  // The values exercise the five-digit rounding and the exponent: 12345.678 is 0.12345678 times
  // ten to the 5, so it is expected as 0.12346E+05, and -1.0e-5 as -0.10000E-04.
  const std::vector<float> x1{1.5f, -2.25f, 0.0f}, y1{100.0f, 0.001f, -1.0e-5f},
      z1{-0.5f, 12345.678f, 3.0e10f};
  const std::vector<float> x2{0.125f, 7.0f}, y2{-0.125f, 99999.0f}, z2{1.0e-3f, -4.5f};

  // 2003-03-05 is 366 + 365 + 365 + 31 + 28 + 4 = 1159 days after 2000-01-01.
  wshetervok(1, 1159, 5, 3, 2003, 0, 7, 4, 9, 2, 500, iso1);
  // The steps below the asked one run first and write nothing.
  for (std::int32_t istep = 1; istep <= 4; ++istep) {
    wspatervok(a.iselpa, 1, istep, title, 0.04f, 3, 3, x1, y1, z1);
  }
  // Step 5 is the only one flagged in the default header ("0  0  0  0  1  0  0  0"). The four
  // skipped steps took no number, so this is panel 1 of its window.
  wspatervok(a.iselpa, 1, 5, title, 0.04f, 3, 3, x1, y1, z1);
  // A new window restarts the panels at 1. The anomaly level is 3 here against 0 for the first
  // window, and 922 ms with 0 microseconds gives "922 000".
  wshetervok(2, 1159, 5, 3, 2003, 3, 7, 5, 31, 922, 0, iso2);
  wspatervok(a.iselpa, 2, 5, title, 0.04f, 3, 2, x2, y2, z2);
  weoftervok();

  std::vector<std::string> want = expected_default_header();
  const std::vector<std::string> rest = {
      dash_line,
      "START OF WINDOW#   1",
      "Starting date (nJul00,iday,imonth,iyear):",
      " 1159 05 03 2003",
      "Starting time (ih, im, is, ims, imicro):",
      " 07 04 09 002 500  2003-03-05T07:04:09.002500Z  ",
      "Wave form anomaly level:",
      "    0",
      dash_line,
      "START OF WINDOW#     1/PANNEL# 1 data",
      "Processing step:",
      "       5",
      "Title:",
      "step 5: Calibrated data in DSL system [nT]",
      "Time resolution (s):",
      "   0.40000E-01",
      "Number of curves:",
      "       3",
      "Number of points per curves:",
      "       3",
      "Curves data:",
      "   0.15000E+01   0.10000E+03  -0.50000E+00",
      "  -0.22500E+01   0.10000E-02   0.12346E+05",
      "   0.00000E+00  -0.10000E-04   0.30000E+11",
      "END OF WINDOW#     1/PANNEL# 1 data",
      dash_line,
      "START OF WINDOW#   2",
      "Starting date (nJul00,iday,imonth,iyear):",
      " 1159 05 03 2003",
      "Starting time (ih, im, is, ims, imicro):",
      " 07 05 31 922 000  2003-03-05T07:05:31.922000Z  ",
      "Wave form anomaly level:",
      "    3",
      dash_line,
      "START OF WINDOW#     2/PANNEL# 1 data",
      "Processing step:",
      "       5",
      "Title:",
      "step 5: Calibrated data in DSL system [nT]",
      "Time resolution (s):",
      "   0.40000E-01",
      "Number of curves:",
      "       3",
      "Number of points per curves:",
      "       2",
      "Curves data:",
      "   0.12500E+00  -0.12500E+00   0.10000E-02",
      "   0.70000E+01   0.99999E+05  -0.45000E+01",
      "END OF WINDOW#     2/PANNEL# 1 data",
      "END OF FILE",
  };
  want.insert(want.end(), rest.begin(), rest.end());
  // A window header has 8 lines and a panel has 14 plus one per point, so windows of 3 and 2
  // points take 25 and 24 lines. With the 65 header lines and the end line that makes 115.
  ASSERT_EQ(want.size(), 65u + (8 + 14 + 3) + (8 + 14 + 2) + 1);
  expect_lines(lines(), want);
}

TEST_F(WtervokTest, HeaderValuesAtTheirEdges) {
  header_args a;
  a.fultit.blank();
  a.projet = "  TEST PROJ  ";
  a.fnat = "B";
  a.expemode = "  HIGH RATE";
  a.satnum = 5;
  // In F8.2 this needs the nine characters of 100000.00, one more than the field holds.
  a.duree = 100000.0f;
  a.iday = 31;
  a.imonth = 12;
  a.iyear = 1999;
  a.ih = 0;
  a.im = 0;
  a.isec = 0;
  a.write();
  const std::vector<std::string> got = lines();
  // Guards the indexing below, where got[n] is line n + 1 of the file.
  ASSERT_EQ(got.size(), 65u);
  // A blank title gives an empty value line.
  EXPECT_EQ(got[22], "Full Title:");
  EXPECT_EQ(got[23], "");
  // Leading blanks of a trimmed value stay, its trailing ones go.
  EXPECT_EQ(got[25], "  TEST PROJ");
  // Field nature and bit rate keep all 32 characters.
  EXPECT_EQ(got[33], "B" + std::string(31, ' '));
  EXPECT_EQ(got[57], "  HIGH RATE" + std::string(21, ' '));
  // A duration too wide for F8.2 is asterisks.
  EXPECT_EQ(got[39], " 31 12 1999   00:00:00  duration=******** mn.");
  // A spacecraft number above 4 is a ground station.
  EXPECT_EQ(got[31], "  5");
  EXPECT_EQ(got[62], "Geographic Longitude and Latitude :");
  // The two numbers are the same as in the default header; the ground station changes only the
  // label above them.
  EXPECT_EQ(got[63], "  0.123500E+03 -0.452500E+02");
}

TEST_F(WtervokTest, LastLabelFollowsTheSpacecraftNumber) {
  struct Case {
    std::int32_t satnum;
    const char* label;
  };
  // 4 and 5 lie on either side of the limit, and -3 shows that a negative number still counts as a
  // spacecraft.
  const Case cases[] = {
      {4, "R. Asc. and Dec. of Spin axis in GEI:"},
      {5, "Geographic Longitude and Latitude :"},
      {-3, "R. Asc. and Dec. of Spin axis in GEI:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.satnum);
    reopen();
    header_args a;
    a.satnum = c.satnum;
    a.write();
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 65u);
    EXPECT_EQ(got[62], c.label);
  }
}

TEST_F(WtervokTest, DayNumberLabelAndValue) {
  struct Case {
    std::int32_t njul, iday, imonth, iyear;
    const char* label;
    const char* date;
  };
  // The same text is used with all four dates, which shows that the writer copies it and does not
  // work it out from the date. It has 27 characters and is written over 29, hence the two blanks
  // at the end of the time line.
  const fixed_text<29> iso = "2000-01-01T00:00:00.000000Z";
  // A negative day number is written as days since 1950-01-01, by adding the 18262 days (50 * 365
  // + 12 leap days) up to 2000-01-01. So -1 becomes 18261 and -18262 becomes 0, while 0 and above
  // keep their value and the nJul00 label.
  const Case cases[] = {
      {-1, 31, 12, 1999, "Starting date (nJul50,iday,imonth,iyear):", "18261 31 12 1999"},
      {0, 1, 1, 2000, "Starting date (nJul00,iday,imonth,iyear):", "    0 01 01 2000"},
      {-18262, 1, 1, 1950, "Starting date (nJul50,iday,imonth,iyear):", "    0 01 01 1950"},
      {9861, 31, 12, 2026, "Starting date (nJul00,iday,imonth,iyear):", " 9861 31 12 2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.njul);
    reopen();
    wshetervok(1, c.njul, c.iday, c.imonth, c.iyear, 14, 23, 59, 59, 999, 999, iso);
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[2], c.label);
    EXPECT_EQ(got[3], c.date);
    EXPECT_EQ(got[5], " 23 59 59 999 999  2000-01-01T00:00:00.000000Z  ");
    EXPECT_EQ(got[7], "   14");
  }
}

TEST_F(WtervokTest, WindowNumberTooWideForTheWindowHeader) {
  const fixed_text<29> iso = "2003-03-05T07:04:09.002500Z";
  const flags iselpa{1, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<float> v{1.0f};
  // The window header gives the number four characters, so 10000 turns into asterisks. The panel
  // lines give it six, so there it still fits.
  wshetervok(10000, 1159, 5, 3, 2003, 0, 7, 4, 9, 2, 500, iso);
  wspatervok(iselpa, 10000, 1, "t", 1.0f, 3, 1, v, v, v);
  const std::vector<std::string> got = lines();
  // 8 lines of window header and 15 of a one-point panel, which puts the panel's start line at
  // index 9 and its end line at index 22.
  ASSERT_EQ(got.size(), 8u + 15u);
  EXPECT_EQ(got[1], "START OF WINDOW#****");
  EXPECT_EQ(got[9], "START OF WINDOW# 10000/PANNEL# 1 data");
  EXPECT_EQ(got[22], "END OF WINDOW# 10000/PANNEL# 1 data");
}

TEST_F(WtervokTest, PanelsAreNumberedWithinTheirWindow) {
  // Steps 2 and 5 are flagged, so eight calls for a window write two panels.
  const flags iselpa{0, 1, 0, 0, 1, 0, 0, 0};
  const std::vector<float> v{1.0f};
  for (std::int32_t iwin : {7, 8}) {
    for (std::int32_t istep = 1; istep <= 8; ++istep) {
      wspatervok(iselpa, iwin, istep, "t", 1.0f, 3, 1, v, v, v);
    }
  }
  // A step whose flag is 0 leaves the numbering as it was.
  wspatervok(iselpa, 9, 1, "t", 1.0f, 3, 1, v, v, v);
  // Window 8 goes on with panel 3 although a call for window 9 came between. Had that skipped call
  // been remembered as the current window, this panel would be number 1.
  wspatervok(iselpa, 8, 5, "t", 1.0f, 3, 1, v, v, v);
  std::vector<std::string> marks;
  for (const std::string& l : lines()) {
    // No window header is written in this test, so the lines kept are the start and end lines of
    // panels alone.
    if (l.find("WINDOW#") != std::string::npos) marks.push_back(l);
  }
  expect_lines(marks, {
                          "START OF WINDOW#     7/PANNEL# 1 data",
                          "END OF WINDOW#     7/PANNEL# 1 data",
                          "START OF WINDOW#     7/PANNEL# 2 data",
                          "END OF WINDOW#     7/PANNEL# 2 data",
                          "START OF WINDOW#     8/PANNEL# 1 data",
                          "END OF WINDOW#     8/PANNEL# 1 data",
                          "START OF WINDOW#     8/PANNEL# 2 data",
                          "END OF WINDOW#     8/PANNEL# 2 data",
                          "START OF WINDOW#     8/PANNEL# 3 data",
                          "END OF WINDOW#     8/PANNEL# 3 data",
                      });
}

TEST_F(WtervokTest, PanelOfNoPointAndBlankTitle) {
  const flags iselpa{0, 0, 1, 0, 0, 0, 0, 0};
  const fixed_text<255> blank;
  // A negative count has no point either: it is written as given.
  for (const auto& [npts, count] : {std::pair{0, "       0"}, std::pair{-2, "      -2"}}) {
    SCOPED_TRACE(npts);
    wspatervok(iselpa, 3, 3, blank, 0.25f, 3, npts, {}, {}, {});
    expect_lines(lines(), {
                              dash_line,
                              "START OF WINDOW#     3/PANNEL# 1 data",
                              "Processing step:",
                              "       3",
                              "Title:",
                              "",
                              "Time resolution (s):",
                              "   0.25000E+00",
                              "Number of curves:",
                              "       3",
                              "Number of points per curves:",
                              count,
                              "Curves data:",
                              "",
                              "END OF WINDOW#     3/PANNEL# 1 data",
                          });
    // The next count uses window 3 again and would otherwise get panel 2. This call closes channel
    // 2, so reopen() has to follow it.
    restart_numbering();
    reopen();
  }
}

TEST_F(WtervokTest, LongPanelKeepsOnePointPerLine) {
  // Whole numbers below 100000 in E14.5 are their digits padded with zeros to
  // five, with the count of digits as exponent.
  auto e145 = [](int v) {
    std::string d = std::to_string(v < 0 ? -v : v);
    const std::string e = "E+0" + std::to_string(d.size());
    d.resize(5, '0');
    const std::string f = (v < 0 ? "-0." : "0.") + d + e;
    return std::string(14 - f.size(), ' ') + f;
  };
  const int npts = 1000;
  std::vector<float> x(npts), y(npts), z(npts);
  for (int i = 1; i <= npts; ++i) {
    x[i - 1] = static_cast<float>(i);
    y[i - 1] = static_cast<float>(-i);
    // The largest value is 3000, well within the five digits that e145 can render exactly.
    z[i - 1] = static_cast<float>(3 * i);
  }
  const flags iselpa{0, 0, 0, 0, 0, 0, 0, 1};
  wspatervok(iselpa, 1, 8, "t", 1.0f, 3, npts, x, y, z);
  const std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), 14u + npts);
  for (int i = 1; i <= npts; ++i) {
    // Thirteen lines come before the points, so point 1 is at index 13 and the end line at index
    // 13 + npts. ASSERT stops at the first wrong point, where EXPECT could report a thousand.
    ASSERT_EQ(got[12 + i], e145(i) + e145(-i) + e145(3 * i)) << "point " << i;
  }
  EXPECT_EQ(got[13 + npts], "END OF WINDOW#     1/PANNEL# 1 data");
}

TEST_F(WtervokTest, RunWithoutWindowIsTheEndLineAlone) {
  // The end line depends on neither a file header nor a window having been written before it.
  weoftervok();
  expect_lines(lines(), {"END OF FILE"});
}

TEST_F(WtervokTest, PanelOutsideItsTablesEndsTheRun) {
  // All flags are set, so a call cannot be skipped for its flag before its arguments are checked.
  const flags iselpa{1, 1, 1, 1, 1, 1, 1, 1};
  const std::vector<float> two{1.0f, 2.0f}, three{1.0f, 2.0f, 3.0f};
  struct Case {
    std::int32_t istep, npts;
    const std::vector<float>* z;
    const char* reason;
  };
  // Steps 0 and 9 lie just outside the range 1 to 8. In the last case x and y hold the 3 points
  // asked for and z only 2, so one short curve is enough to refuse the panel.
  const Case cases[] = {
      {0, 2, &two, "Processing step outside the 8 panel flags"},
      {9, 2, &two, "Processing step outside the 8 panel flags"},
      {1, 3, &two, "Number of points beyond the panel curves"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.istep);
    // Drops the message of the case before, so that the checks below see this case's text alone.
    err_.str("");
    reopen();
    EXPECT_FATAL(wspatervok(iselpa, 4, c.istep, "t", 1.0f, 3, c.npts, three, three, *c.z), 2);
    const std::string err = err_.str();
    // A result of 0 from rfind means the text starts with "At line ". The number after it is not
    // compared, so moving code within wtervok.cpp does not break the test.
    EXPECT_EQ(err.rfind("At line ", 0), 0u) << err;
    EXPECT_NE(err.find("wtervok.cpp (unit = 2)\nRuntime error: " + std::string(c.reason) + "\n"),
              std::string::npos)
        << err;
    // Nothing of the panel reaches the file.
    reopen();
    EXPECT_TRUE(lines().empty());
  }
  // The refused calls took no panel number.
  reopen();
  // Uses the window number of the refused calls on purpose: if one of them had been counted, this
  // panel would be number 2 or more.
  wspatervok(iselpa, 4, 1, "t", 1.0f, 3, 2, two, two, two);
  EXPECT_EQ(lines()[1], "START OF WINDOW#     4/PANNEL# 1 data");
}

}  // namespace

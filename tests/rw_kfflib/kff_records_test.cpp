/*
 * Checks the recognition of end markers, the search for a record by date and time, and the reading
 * of a block of records. The last two need the file to stand on a record, so the helpers first
 * read the header and the spin statistics on channel 1. The search leaves the record it found to
 * be read again, and a block read ends right behind its last record; the tests confirm both by
 * reading one more line. Listings are compared line by line, after lines() has emptied what the
 * earlier steps wrote.
 */
#include "rw_kfflib/kff_records.hpp"

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "utilitylib/formatted.hpp"
#include "kff_fixture.hpp"
#include "rw_kfflib/kff_header.hpp"

namespace {

using kfftest::fixture;
using rw_kfflib::marker_reader;
using utilitylib::fixed_text;

// Opens a fixture and reads its header and spin statistics, leaving the file
// on its first record.
void open_path_on_records(const std::string& path) {
  // The three steps must keep this order: read_kff_con_data starts where the header ends and stops
  // just before the first record.
  utilitylib::open_channel(1, path);
  fixed_text<255> pathn1;
  fixed_text<32> t32;
  fixed_text<64> dataformat, subtitle;
  std::int32_t n = 0;
  // One variable serves for several outputs, each overwriting the one before; just the position
  // reached in the file matters here.
  rw_kfflib::rkff_header(1, pathn1, t32, t32, t32, n, t32, t32, t32, t32, t32, t32, n, n,
                         dataformat, subtitle);
  // The tables have 100 slots because the reader accepts up to 100 items.
  std::array<fixed_text<29>, 100> timecon;
  std::array<double, 100> spinper{};
  std::array<float, 100> spinra{}, spinde{};
  rw_kfflib::read_kff_con_data(1, n, timecon, spinper, spinra, spinde);
}

void open_on_records(const std::string& name) { open_path_on_records(fixture(name)); }

// A record takes 27 + 9 + 10 + 33 = 79 columns, counting the blank before each number. The format
// is handed to the readers as an argument, so it must match the records of the fixture.
constexpr std::string_view record_format = "(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))";

// A separating blank, then the number right-justified in 11 columns: 300 becomes nine blanks and
// "300".
std::string free_int(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, " %11d", v);
  return buf;
}

class PositionTest : public kfftest::KffTest {
 protected:
  // The base class is set up first, then the header echo is dropped, so a test sees the lines of
  // its own calls.
  void SetUp() override {
    KffTest::SetUp();
    open_on_records("normal.kff");
    lines();
  }
  // The outputs start at values that differ from what the tests expect, so one that is not set
  // shows up.
  double secpo = -1.0;
  fixed_text<29> datimpo;
  float fepo = -1.0f;
  float sphapo = -1.0f;
};

TEST(EndMarkers, ColumnsComparedByEachReader) {
  struct Case {
    const char* line;
    bool window;
    bool block;
  };
  // The two readers part in one case: a letter directly after "END KIMBEL_FORMAT_FILE". That
  // marker has 22 characters, so a comparison of 22 columns accepts the line, while one that also
  // looks at column 23 refuses it. "END DATAX" counts for both, and a leading blank or lower case
  // for neither.
  const Case cases[] = {
      {"END INDEXED_DATA", true, true},
      {"END INDEXED_DATA and a remark", true, true},
      {"END INDEXED_DAT", false, false},
      {"END DATA", true, true},
      {"END DATAX", true, true},
      {" END DATA", false, false},
      {"end data", false, false},
      {"END KIMBEL_FORMAT_FILE", true, true},
      {"END KIMBEL_FORMAT_FILE remark", true, true},
      {"END KIMBEL_FORMAT_FILEX", true, false},
      {"2000-09-24T15:10:00.000000Z", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    fixed_text<255> line(c.line);
    EXPECT_EQ(rw_kfflib::is_end_marker(line, marker_reader::window), c.window);
    EXPECT_EQ(rw_kfflib::is_end_marker(line, marker_reader::block), c.block);
    // The bare text has no padding, so lines shorter than a marker, even an empty one, must be
    // handled as well as those filled up to 255 characters.
    EXPECT_EQ(rw_kfflib::is_end_marker(c.line, marker_reader::block), c.block);
  }
}

TEST_F(PositionTest, FindsTheFirstRecordAtOrAfterTheAskedTimeAndLeavesItToBeRead) {
  // Records lie 0.04 s apart from 15:10:00 on. Those at 0.00, 0.04 and 0.08 are before the asked
  // 0.1 and are skipped, which gives the count of 3 and the record at 0.12.
  rw_kfflib::read_kff_posit(1, 2000, 9, 24, 15, 10, 0.1, secpo, datimpo, fepo, sphapo,
                            record_format);
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         " Move forward on data file until selected date-time:",
                         " Please wait...",
                         " It's done, date-time found.",
                         " Nb of vectors skipped:       3",
                         " Date-time asked : 2000-09-24 15:10: 0.100000",
                         " Date-time done  : 2000-09-24 15:10: 0.120000",
                         "     in ISO time : 2000-09-24T15:10:00.120000Z  ",
                     }));
  // Seconds of the day: 54000 + 600 + 0.12 = 54600.12.
  EXPECT_EQ(secpo, 15 * 3600.0 + 10 * 60.0 + 0.12);
  EXPECT_EQ(datimpo, "2000-09-24T15:10:00.120000Z");
  EXPECT_EQ(fepo, 25.0f);
  EXPECT_EQ(sphapo, 10.8f);
  std::string_view rec;
  // The search had to read this record to know its time, yet the next read must deliver it again,
  // or a block read after the search would lack its first record.
  ASSERT_EQ(utilitylib::read_record(1, rec), 0);
  EXPECT_EQ(rec.substr(0, 27), "2000-09-24T15:10:00.120000Z");
}

TEST_F(PositionTest, ARecordExactlyAtTheAskedTimeIsFound) {
  // An equal time is enough: the search stops at the record of 0.12 and does not go on to 0.16.
  rw_kfflib::read_kff_posit(1, 2000, 9, 24, 15, 10, 0.12, secpo, datimpo, fepo, sphapo,
                            record_format);
  EXPECT_EQ(datimpo, "2000-09-24T15:10:00.120000Z");
  // The second search goes on from where the first one stopped. It does not return to the start of
  // the file, so the record at 0.12 is the first it meets.
  rw_kfflib::read_kff_posit(1, 2000, 9, 24, 15, 0, 0.0, secpo, datimpo, fepo, sphapo,
                            record_format);
  // Asked before every record of the date: the next record is found at once.
  EXPECT_EQ(lines()[10], " Nb of vectors skipped:       0");
  EXPECT_EQ(datimpo, "2000-09-24T15:10:00.120000Z");
}

TEST_F(PositionTest, AnAskedDateWithoutRecordsStopsTheRun) {
  EXPECT_STOP(rw_kfflib::read_kff_posit(1, 2000, 9, 25, 15, 10, 0.1, secpo, datimpo, fepo, sphapo,
                                        record_format),
              "RKFF_POSIT     *** ABORTED ! DATE/TIME NOT FOUND        ***");
  // The last time read is that of record 40: 39 steps of 0.04 s make 1.56 s.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         " Move forward on data file until selected date-time:",
                         " Please wait...",
                         " Date-time asked : 2000-09-25 15:10: 0.100000",
                         " Last time read  : 2000-09-24 15:10: 1.560000",
                         " Date/time not found in data file, program aborted !",
                     }));
}

TEST_F(PositionTest, RecordsOfTheAskedDateAllEarlierFail) {
  // The date matches this time, but the last record, at 1.56 s after 15:10, is still before 15:11.
  EXPECT_THROW(rw_kfflib::read_kff_posit(1, 2000, 9, 24, 15, 11, 0.0, secpo, datimpo, fepo,
                                         sphapo, record_format),
               utilitylib::process_end);
  EXPECT_EQ(err_.str(), "STOP RKFF_POSIT     *** ABORTED ! DATE/TIME NOT FOUND        ***\n");
}

TEST_F(PositionTest, RecordsOfOtherDatesArePassedOver) {
  // SetUp has opened normal.kff on channel 1, which is needed for the other fixture.
  utilitylib::close_channel(1);
  open_on_records("date_change.kff");
  lines();
  // The date must be compared before the time of day: 23:59:59.9 of the first date is later in its
  // day than 0.5 s, and a comparison by time alone would stop there.
  rw_kfflib::read_kff_posit(1, 2000, 9, 25, 0, 0, 0.5, secpo, datimpo, fepo, sphapo,
                            record_format);
  const auto out = lines();
  EXPECT_EQ(out[3], " Nb of vectors skipped:      15");
  EXPECT_EQ(datimpo, "2000-09-25T00:00:00.500000Z");
  EXPECT_EQ(secpo, 0.5);
  // Asking the first date at its last record finds it too.
  utilitylib::close_channel(1);
  open_on_records("date_change.kff");
  rw_kfflib::read_kff_posit(1, 2000, 9, 24, 23, 59, 59.9, secpo, datimpo, fepo, sphapo,
                            record_format);
  EXPECT_EQ(datimpo, "2000-09-24T23:59:59.900000Z");
}

TEST_F(PositionTest, CrLfFileAndOtherRecordFormat) {
  utilitylib::close_channel(1);
  open_on_records("crlf.kff");
  rw_kfflib::read_kff_posit(1, 2000, 9, 24, 15, 10, 1.5, secpo, datimpo, fepo, sphapo,
                            record_format);
  EXPECT_EQ(datimpo, "2000-09-24T15:10:01.520000Z");
  utilitylib::close_channel(1);
  open_on_records("other_format.kff");
  // Other column widths and no 1x: F9.3 takes in the blank before the number. The time asked, 0.3,
  // falls between 0.28 and 0.32, and the later record is taken.
  rw_kfflib::read_kff_posit(1, 2000, 9, 24, 15, 10, 0.3, secpo, datimpo, fepo, sphapo,
                            "(A27,F9.3,F10.4,3E14.6)");
  EXPECT_EQ(datimpo, "2000-09-24T15:10:00.320000Z");
  EXPECT_EQ(sphapo, 28.8f);
}

class BlockTest : public kfftest::KffTest {};

// The listing line of record k of block.kff, whose records lie k-1 sixteenths
// of a second after 15:10:00 (record 4 repeats the time of record 3).
std::string listed(int k, const char* rate) {
  // Record 4 has the time 2/16 of record 3 and record 5 lies at 4/16. The rate listed is one over
  // the step from the record before, so record 4 shows infinity and record 5 shows 1 / 0.125 = 8
  // Hz.
  const double offset = (k == 4 ? 2 : k - 1) / 16.0;
  char buf[128];
  std::snprintf(buf, sizeof buf, "2000-09-24T15:10:%09.6fZ  %20.9f%s Hz", offset,
                54600.0 + offset, rate);
  return buf;
}

TEST_F(BlockTest, ABlockEndedByTheMarkerListsItsFirstAndLastPoints) {
  open_on_records("block.kff");
  lines();
  // More records are asked for than the 250 that stand before the end marker. The tables are sized
  // for the 300 asked, with three vector values for each record.
  std::int32_t nbvec = 300;
  std::vector<fixed_text<29>> times(300);
  std::vector<float> rates(300, -1.0f), phases(300), vec(900);
  rw_kfflib::read_kff_ind_data(1, nbvec, record_format, times, rates, phases, vec);
  // The count goes in as the number asked and comes back as the number read.
  EXPECT_EQ(nbvec, 250);
  const char* sixteen = "        16.000000000";
  // The first point is listed without seconds or rate because no record comes before it. The last
  // five are counted back from the 250 read, so they are 246 to 250.
  const std::vector<std::string> expected = {
      "  ",
      " II) Reading Vectime data",
      "     --------------------",
      "  ",
      " Reading time vector data,",
      " Nb. of Time-Vector data to be extracted: " + free_int(300),
      " Please wait...",
      " It's done.",
      " Normal ending KFF file, " + free_int(250) + "  vectors read.",
      " *** Warning: nbvec=" + free_int(300),
      "     while nb of records read=" + free_int(250),
      "     The nb of records read becomes the new nbvec",
      "  ",
      " Time of 10 first points of the waveform",
      " 2000-09-24T15:10:00.000000Z  ",
      listed(2, sixteen),
      listed(3, sixteen),
      listed(4, "           +Infinity"),
      listed(5, "         8.000000000"),
      listed(6, sixteen),
      listed(7, sixteen),
      listed(8, sixteen),
      listed(9, sixteen),
      listed(10, sixteen),
      "  ",
      " Time of 5 last  points of the waveform",
      listed(246, sixteen),
      listed(247, sixteen),
      listed(248, sixteen),
      listed(249, sixteen),
      listed(250, sixteen),
  };
  EXPECT_EQ(lines(), expected);
  // Record 250 lies 249 / 16 = 15.5625 s after the start.
  EXPECT_EQ(times[249], "2000-09-24T15:10:15.562500Z");
  EXPECT_EQ(rates[0], 16.0f);
  EXPECT_EQ(phases[1], 5.625f);
  EXPECT_EQ(vec[0], 0.5f);
  EXPECT_EQ(vec[2], 0.125f);
  EXPECT_EQ(rates[250], -1.0f);  // slots after the last record read keep their values
}

TEST_F(BlockTest, ExactlyTheAskedNumberOfRecordsGivesNoWarning) {
  open_on_records("block.kff");
  lines();
  std::int32_t nbvec = 12;
  std::vector<fixed_text<29>> times(12);
  std::vector<float> rates(12), phases(12), vec(36);
  rw_kfflib::read_kff_ind_data(1, nbvec, record_format, times, rates, phases, vec);
  EXPECT_EQ(nbvec, 12);
  const auto out = lines();
  EXPECT_EQ(out[7], " It's done.");
  // A blank line directly after "It's done." shows that neither the end-of-file message nor the
  // warning was written.
  EXPECT_EQ(out[8], "  ");
  EXPECT_EQ(out.back(), listed(12, "        16.000000000"));
  // The next block starts with record 13.
  std::string_view rec;
  // Record 13 lies 12 / 16 = 0.75 s after the start: the reader must not take a line more than it
  // was asked for.
  ASSERT_EQ(utilitylib::read_record(1, rec), 0);
  EXPECT_EQ(rec.substr(0, 27), "2000-09-24T15:10:00.750000Z");
}

TEST_F(BlockTest, AShortBlockListsOnlyTheRecordsRead) {
  open_on_records("block.kff");
  lines();
  std::int32_t nbvec = 3;
  std::vector<fixed_text<29>> times(3);
  std::vector<float> rates(3), phases(3), vec(9);
  rw_kfflib::read_kff_ind_data(1, nbvec, record_format, times, rates, phases, vec);
  const auto out = lines();
  // The 7 lines are the three first points, a blank line, a title and two last points. The second
  // list starts at record 2, since record 1 has no step before it from which a rate could come.
  const std::vector<std::string> tail(out.end() - 7, out.end());
  EXPECT_EQ(tail, (std::vector<std::string>{
                      " 2000-09-24T15:10:00.000000Z  ", listed(2, "        16.000000000"),
                      listed(3, "        16.000000000"), "  ",
                      " Time of 5 last  points of the waveform",
                      listed(2, "        16.000000000"), listed(3, "        16.000000000")}));
}

}  // namespace

namespace {

TEST_F(PositionTest, NoRecordBeforeTheEndMarkerShowsALastTimeOfZeros) {
  utilitylib::close_channel(1);
  std::vector<std::string> text = kfftest::fixture_lines("normal.kff");
  text.resize(52);  // up to the column line after "START INDEXED_DATA"
  text.push_back("END INDEXED_DATA");
  open_path_on_records(kfftest::write_lines("no_records.kff", text));
  lines();
  // The marker comes before any record, so the last time read still has its zeros when the search
  // gives up.
  EXPECT_THROW(rw_kfflib::read_kff_posit(1, 2000, 9, 24, 15, 10, 0.0, secpo, datimpo, fepo,
                                         sphapo, record_format),
               utilitylib::process_end);
  const auto out = lines();
  // These are the five lines of a failed search; the count of skipped vectors belongs to a
  // successful one.
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[3], " Last time read  :    0-00-00 00:00: 0.000000");
}

TEST_F(PositionTest, AMalformedRecordFormatIsAFatalFormatError) {
  // The last closing parenthesis is left out: the group 3(...) is closed, the format as a whole is
  // not.
  EXPECT_FATAL(rw_kfflib::read_kff_posit(1, 2000, 9, 24, 15, 10, 0.0, secpo, datimpo, fepo,
                                         sphapo, "(a27,1x,f8.3,1x,f9.4,3(1x,f10.6)"),
               2);
  EXPECT_NE(err_.str().find("Runtime error:"), std::string::npos) << err_.str();
}

}  // namespace

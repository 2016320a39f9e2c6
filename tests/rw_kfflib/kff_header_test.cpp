/*
 * Runs the KFF header reader and the reader of the spin statistics on fixture files and on small
 * files the tests write themselves. A test opens channel 1 and calls the readers in file order,
 * because each one goes on from the line where the channel stands. The values come back through
 * the arguments, while the echo on standard output is fetched with lines(), which also empties it.
 * Damaged input has to end in a stop or a fatal read error, whose message is then looked up in
 * err_.
 */
#include "rw_kfflib/kff_header.hpp"

#include <array>
#include <string>
#include <vector>

#include "utilitylib/formatted.hpp"
#include "kff_fixture.hpp"

namespace {

using kfftest::fixture;
using utilitylib::fixed_text;

// What the reader hands back from a whole header.
struct header_values {
  // Wider than the other texts because it goes in holding a typed path and comes back holding the
  // file name of the header.
  fixed_text<255> pathn1;
  fixed_text<32> credate, mission, satname, expename, expemode, mea_type, datalabel, dataunits,
      datacoord;
  // The integers start at -1, which differs from the values 1, 3 and 40 expected below, so an
  // output the reader forgets to set is noticed.
  std::int32_t satnum = -1, datadim = -1, datanumber = -1;
  fixed_text<64> dataformat, subtitle;
};

// The arguments are matched by position, and many neighbours have the same type, so a swapped pair
// would still compile. Channel 1 must already be open.
void read_header(header_values& h) {
  rw_kfflib::rkff_header(1, h.pathn1, h.credate, h.mission, h.satname, h.satnum, h.expename,
                         h.expemode, h.mea_type, h.datalabel, h.dataunits, h.datacoord, h.datadim,
                         h.datanumber, h.dataformat, h.subtitle);
}

class HeaderTest : public kfftest::KffTest {
 protected:
  // The value starts in column 38, after a label field of 37 columns; the echoed line is 69
  // characters long, with its trailing blanks.
  std::string text32(const char* label, const char* value) { return pad(label, 37) + pad(value, 32); }
  std::string text64(const char* label, const char* value) { return pad(label, 37) + pad(value, 64); }
  // An integer is right-justified in 7 columns: 40 gives five blanks and "40", a line of 44
  // characters. The value may take at most 7 characters, since 7 - digits.size() is unsigned and
  // would wrap round to a huge count.
  std::string integer(const char* label, int v) {
    std::string digits = std::to_string(v);
    return pad(label, 37) + std::string(7 - digits.size(), ' ') + digits;
  }
};

TEST_F(HeaderTest, EchoesTheHeaderAndReturnsItsValues) {
  // Both files must give the very same echo and values, so a carriage return left at the end of a
  // line would make the second pass fail.
  for (const char* file : {"normal.kff", "crlf.kff"}) {
    SCOPED_TRACE(file);
    utilitylib::open_channel(1, fixture(file));
    header_values h;
    // Longer than a text value of 32 columns, so that a reader overwriting just the first 32
    // characters would leave a tail that the check over 255 characters finds.
    const std::string typed = "a typed path of more than thirty-two characters, kept from 33 on";
    h.pathn1 = typed;
    read_header(h);
    // The order counts as well as the text. DATA_FILL_VALUE is put together by hand because its
    // number fits neither helper, and the record format and the subtitle take the 64-column form.
    // The creation date has no line here: it is returned in credate without being echoed.
    const std::vector<std::string> expected = {
        pad("START MANDATORY_PARAMETERS", 64),
        text32("FILE_NAME", "SYN1_L1_20000924.kff"),
        text32("FILE_CLASS", "L1"),
        text32("FILE_VERSION", "01"),
        text32("PROJECT", "SYNTH"),
        text32("SPACECRAFT", "SYNTH-1"),
        integer("SPACECRAFT_NUMBER", 1),
        text32("EXPERIMENT", "MAG"),
        text32("EXPERIMENT_MODE", "NORMAL MODE"),
        text32("INSTRUMENT_TYPE", "THREE-AXIS SEARCH COIL"),
        text32("MEASUREMENT_TYPE", "MAGNETIC FIELD WAVEFORM"),
        text32("DATA_LABEL", "B_SENSOR"),
        text32("DATA_FORM", "VECTOR"),
        integer("DATA_DIMENSION", 3),
        text32("DATA_TYPE", "REAL"),
        text32("DATA_REPRESENTATION", "CARTESIAN"),
        text32("DATA_COORDINATES", "SENSOR"),
        text32("DATA_UNITS", "V"),
        pad("DATA_FILL_VALUE", 37) + "-0.1000000E+32",
        text32("INDEX_LABEL", "TIME"),
        text32("INDEX_FORM", "ISO TIME TEXT"),
        integer("INDEX_DIMENSION", 1),
        text32("INDEX_TYPE", "CHARACTER"),
        text32("INDEX_UNITS", "UTC"),
        text32("INDEX_PROPERTIES", "INCREASING"),
        text32("INDEX_EXTENSION", "NONE"),
        text32("INDEX_EXTENSION_FORMAT", "NONE"),
        text64("DATA_RECORD_FORMAT", "(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))"),
        integer("DATA_NUMBER", 40),
        text64("SUBTITLE", "Synthetic spinning magnetometer, steady field"),
        pad("START CONSTANT_DATA", 64),
    };
    EXPECT_EQ(expected.size(), 31u);  // 29 value lines between the two keyword lines
    EXPECT_EQ(lines(), expected);
    // The file name of the header replaces the whole typed path.
    EXPECT_EQ(h.pathn1.view(), pad("SYN1_L1_20000924.kff", 255));
    EXPECT_EQ(h.credate, "2026-12-21T00:00:00.000000Z");
    EXPECT_EQ(h.mission, "SYNTH");
    EXPECT_EQ(h.satname, "SYNTH-1");
    EXPECT_EQ(h.satnum, 1);
    EXPECT_EQ(h.expename, "MAG");
    EXPECT_EQ(h.expemode, "NORMAL MODE");
    EXPECT_EQ(h.mea_type, "MAGNETIC FIELD WAVEFORM");
    EXPECT_EQ(h.datalabel, "B_SENSOR");
    EXPECT_EQ(h.dataunits, "V");
    EXPECT_EQ(h.datacoord, "SENSOR");
    EXPECT_EQ(h.datadim, 3);
    EXPECT_EQ(h.datanumber, 40);
    // These are 33 characters, one more than a 32-column text could hold.
    EXPECT_EQ(h.dataformat, "(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))");
    EXPECT_EQ(h.subtitle, "Synthetic spinning magnetometer, steady field");
    // Frees channel 1 for the second file of the loop.
    utilitylib::close_channel(1);
  }
}

TEST_F(HeaderTest, ReadsTheSpinStatisticsAndStopsBeforeTheRecords) {
  utilitylib::open_channel(1, fixture("many_items.kff"));
  header_values h;
  read_header(h);
  // Throws away the echo of the header, so that the next call of lines() returns what
  // read_kff_con_data wrote and nothing else.
  lines();
  std::int32_t nbcon = 0;
  std::array<fixed_text<29>, 100> timecon;
  std::array<double, 100> spinper{};
  std::array<float, 100> spinra{}, spinde{};
  // Index 12 is the first slot behind the 12 items of this file; the marker shows whether the
  // reader writes past its count.
  spinper[12] = -7.0;
  rw_kfflib::read_kff_con_data(1, nbcon, timecon, spinper, spinra, spinde);
  // The count is echoed in 8 columns after a label of 51. The items themselves are not echoed;
  // they are checked through the arrays.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         pad("NB_SPIN_STATISTICS", 51) + "      12",
                         pad("START INDEXED_DATA", 64)}));
  EXPECT_EQ(nbcon, 12);
  EXPECT_EQ(timecon[0], "2000-09-24T00:00:00.000000Z");
  EXPECT_EQ(timecon[11], "2000-09-24T11:00:00.000000Z");
  EXPECT_EQ(spinper[0], 4.0);
  // Compared as a double: a value that had passed through single precision would no longer equal
  // 4.011.
  EXPECT_EQ(spinper[11], 4.011);
  EXPECT_EQ(spinra[3], 273.0f);
  EXPECT_EQ(spinde[11], -75.0f);
  EXPECT_EQ(spinper[12], -7.0);  // slots after the count keep their values
  // The next line is the first record, not the column line after the keyword.
  std::string_view rec;
  ASSERT_EQ(utilitylib::read_record(1, rec), 0);
  EXPECT_EQ(rec.substr(0, 27), "2000-09-24T15:10:00.000000Z");
}

TEST_F(HeaderTest, MoreThanAHundredItemsStopTheRun) {
  // A file of the project's own: a count of 101 with no items behind it.
  const std::string path = ::testing::TempDir() + "/too_many.kff";
  {
    // The file is written on channel 3 and closed before channel 1 opens it for reading.
    utilitylib::open_channel(3, path);
    utilitylib::write_record(3, "START CONSTANT_DATA");
    // Stands for the line that follows the keyword, which the reader passes over without echoing
    // it.
    utilitylib::write_record(3, "skipped");
    utilitylib::write_record(3, pad("NB_SPIN_STATISTICS", 51) + "     101");
    utilitylib::close_channel(3);
  }
  utilitylib::open_channel(1, path);
  std::string_view rec;
  // Takes the keyword line off the file, as the header reader would have done: read_kff_con_data
  // expects to start just behind it.
  utilitylib::read_record(1, rec);
  std::int32_t nbcon = 0;
  std::array<fixed_text<29>, 100> timecon;
  std::array<double, 100> spinper{};
  std::array<float, 100> spinra{}, spinde{};
  // The count has to be refused before an item is read. As the file ends right after the count, a
  // reader that went on would report the end of the file instead of this message.
  EXPECT_STOP(rw_kfflib::read_kff_con_data(1, nbcon, timecon, spinper, spinra, spinde),
              "*** read_kff_con_data: too much data, >100 !!!");
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         pad("NB_SPIN_STATISTICS", 51) + "     101",
                         " *** nb of constant data=          101",
                         " *** read_kff_con_data: too much data, >100",
                         " *** program aborted !"}));
}

TEST_F(HeaderTest, AKeywordOnlyCountsFromColumnOneInUpperCaseWithBlanksToColumn37) {
  const std::string path = ::testing::TempDir() + "/keywords.kff";
  utilitylib::open_channel(3, path);
  // Each line breaks one condition: a blank before the keyword, lower case, and a letter directly
  // after it.
  for (const char* line : {" START MANDATORY_PARAMETERS", "start mandatory_parameters",
                           "START MANDATORY_PARAMETERSX"}) {
    utilitylib::write_record(3, line);
  }
  utilitylib::close_channel(3);
  utilitylib::open_channel(1, path);
  header_values h;
  // No proper keyword line comes: the search reads to the end of the file.
  EXPECT_THROW(read_header(h), utilitylib::process_end);
  EXPECT_NE(err_.str().find("Runtime error: End of file"), std::string::npos);
  // The echo begins with the keyword line, so nothing is shown when none is recognised.
  EXPECT_TRUE(lines().empty());
}

TEST_F(HeaderTest, AFileCutInsideTheHeaderIsAFatalReadError) {
  const std::string path = ::testing::TempDir() + "/cut.kff";
  utilitylib::open_channel(3, path);
  utilitylib::write_record(3, pad("START MANDATORY_PARAMETERS", 37) + "remark from column 38");
  // The line after the keyword is passed over whatever it holds, and it does not appear in the
  // echo.
  utilitylib::write_record(3, "#");
  utilitylib::write_record(3, pad("FILE_NAME", 37) + "x.kff");
  utilitylib::close_channel(3);
  utilitylib::open_channel(1, path);
  header_values h;
  EXPECT_FATAL(read_header(h), 2);
  // The keyword with a remark is recognised and echoed without it.
  const auto echoed = lines();
  // The keyword line and the FILE_NAME line were complete and have been echoed; the error comes
  // with the next value, which the file lacks.
  ASSERT_EQ(echoed.size(), 2u);
  EXPECT_EQ(echoed[0], pad("START MANDATORY_PARAMETERS", 64));
  EXPECT_NE(err_.str().find("Runtime error: End of file"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(HeaderTest, DamagedHeadersAndSpinStatisticsAreFatalReadErrors) {
  struct Case {
    const char* name;
    std::size_t keep;          // lines of normal.kff kept
    int replaced;              // 1-based line replaced, 0 for none
    const char* replacement;
    bool spin_statistics;      // the damage is past the header
    const char* reason;
  };
  const Case cases[] = {
      {"cut in the spin statistics", 47, 0, "", true, "Runtime error: End of file"},
      {"unreadable integer value", 100, 11, "SPACECRAFT_NUMBER                    one", false,
       "Runtime error: Bad value during integer read"},
      {"unreadable spin period", 100, 47,
       "SPIN_PERIOD                          s              four", true,
       "Runtime error: Bad value during floating point read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> text = kfftest::fixture_lines("normal.kff");
    // The minimum matters because resize() would otherwise lengthen a shorter file with empty
    // lines.
    text.resize(std::min(text.size(), c.keep));
    if (c.replaced > 0) text[c.replaced - 1] = c.replacement;
    const std::string path = kfftest::write_lines("damaged.kff", text);
    // Messages pile up in err_ from case to case; without this, the reason of an earlier case
    // could satisfy the search below.
    err_.str("");
    utilitylib::open_channel(1, path);
    header_values h;
    std::int32_t nbcon = 0;
    std::array<fixed_text<29>, 100> timecon;
    std::array<double, 100> spinper{};
    std::array<float, 100> spinra{}, spinde{};
    // The assertion between the two calls separates the two places of damage: with a damaged
    // header it is reached only if read_header returned although it should have failed.
    EXPECT_FATAL(read_header(h); ASSERT_TRUE(c.spin_statistics) << "the header was read";
                 rw_kfflib::read_kff_con_data(1, nbcon, timecon, spinper, spinra, spinde), 2);
    EXPECT_NE(err_.str().find(c.reason), std::string::npos) << err_.str();
    // What was echoed before the damage stays on standard output.
    EXPECT_FALSE(lines().empty());
    // The fatal error leaves channel 1 open, so it is closed here before the next case opens it.
    utilitylib::close_all_channels();
  }
}

}  // namespace

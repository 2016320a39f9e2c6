/*
 * Tests reading, writing, stepping back and ending the run through numbered channels, using real
 * files in a temporary directory. The fixture binds the console channels to string streams and
 * makes the end of the process throw process_end, so a test can go on and look at the status and
 * the text. Files are written and read back as raw bytes, outside the channels, which shows
 * exactly what a channel does with line ends and blanks. Written files are compared after the
 * channel is closed or the run has ended.
 */
#include "channels.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using utilitylib::read_end_of_file;
using utilitylib::read_ok;

namespace fs = std::filesystem;

// Gives each test an empty directory and its own console streams, and puts the library's global
// state back afterwards so that no test sees the channels or bindings of another.
class ChannelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps tests that run side by side in different processes out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("channels_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left this directory behind, and old files would spoil the
    // tests for missing ones.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    utilitylib::bind_console(&in_, &out_, &err_);
    utilitylib::set_throw_on_end(true);
  }
  // Channels are closed before their directory is removed. The console is unbound here because the
  // streams it points to are destroyed with the fixture.
  void TearDown() override {
    utilitylib::close_all_channels();
    utilitylib::bind_console(nullptr, nullptr, nullptr);
    utilitylib::set_throw_on_end(false);
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Binary mode keeps CR and LF as given. The temporary stream closes at the end of the statement,
  // so the file is complete when a channel opens it.
  void write_bytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read_bytes(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // Reads until the first status other than read_ok. Each record is copied into a string, so the
  // list does not rely on what the view points to after the next read.
  std::vector<std::string> read_all(int channel) {
    std::vector<std::string> records;
    std::string_view rec;
    while (utilitylib::read_record(channel, rec) == read_ok) records.emplace_back(rec);
    return records;
  }

  fs::path dir_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
};

// CR LF counts as one line end, but a lone CR is one too: "a\r\rb\r\n\n" gives a, an empty record,
// b and another empty record. A last line without an end is still a record, while an empty file
// has none.
TEST_F(ChannelsTest, LineEndsOfEveryKindEndARecord) {
  struct Case {
    const char* bytes;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"ab\ncd\n", {"ab", "cd"}},
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},
      {"ab\ncd", {"ab", "cd"}},
      {"\n\nx\n", {"", "", "x"}},
      {"a\r\rb\r\n\n", {"a", "", "b", ""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // PrintToString shows CR and LF as escapes, which keeps the failing case readable.
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    write_bytes("f", c.bytes);
    utilitylib::open_channel(1, path("f"));
    EXPECT_EQ(read_all(1), c.records);
    utilitylib::close_channel(1);
  }
}

TEST_F(ChannelsTest, RecordsAcrossTheReadBufferKeepTheirBytes) {
  // Lines of growing length cross every position of the 64 KiB read chunks,
  // with a CR LF split between two chunks somewhere among them.
  std::string bytes;
  std::vector<std::string> lines;
  for (int n = 0; bytes.size() < 300000; ++n) {
    // Lengths run from 0 to 976 and then start again, and the letter changes with each line, so a
    // lost or shifted byte changes a record.
    lines.push_back(std::string(static_cast<std::size_t>(n % 977), static_cast<char>('a' + n % 26)));
    bytes += lines.back() + (n % 2 ? "\r\n" : "\n");
  }
  // A record of 100000 bytes is longer than a whole 64 KiB chunk (65536 bytes), so it has to be
  // put together from more than one read.
  lines.push_back(std::string(100000, 'z'));
  bytes += lines.back() + "\r\n";
  write_bytes("f", bytes);
  utilitylib::open_channel(1, path("f"));
  EXPECT_EQ(read_all(1), lines);
}

TEST_F(ChannelsTest, StepBackRereadsTheLastRecord) {
  write_bytes("f", "one\r\ntwo\nthree");
  utilitylib::open_channel(1, path("f"));
  std::string_view rec;
  utilitylib::step_back(1);  // at the start of the file nothing moves
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  EXPECT_EQ(rec, "one");
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  EXPECT_EQ(rec, "two");
  utilitylib::step_back(1);
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  EXPECT_EQ(rec, "two");
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  EXPECT_EQ(rec, "three");
  // The last record has no line end, so stepping back must find its start without counting on one.
  utilitylib::step_back(1);
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  EXPECT_EQ(rec, "three");
  EXPECT_EQ(utilitylib::read_record(1, rec), read_end_of_file);
}

TEST_F(ChannelsTest, StepBackWorksOnARecordThatCrossedABufferRefill) {
  // Each record is longer than 65536 bytes, so stepping back has to return to a start that lies
  // well before the latest bytes read.
  std::string first(70000, 'x');
  std::string second(70000, 'y');
  write_bytes("f", first + "\n" + second + "\n");
  utilitylib::open_channel(1, path("f"));
  std::string_view rec;
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  utilitylib::step_back(1);
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  EXPECT_EQ(rec, second);
}

TEST_F(ChannelsTest, OpeningAMissingFileCreatesItEmpty) {
  const std::string name = path("new.resu");
  EXPECT_FALSE(utilitylib::file_exists(name));
  // Trailing blanks are not part of a name, neither when opening nor when asking whether the file
  // exists.
  utilitylib::open_channel(2, name + "   ");
  EXPECT_TRUE(utilitylib::file_exists(name + "  "));
  utilitylib::close_channel(2);
  EXPECT_EQ(read_bytes("new.resu"), "");
}

TEST_F(ChannelsTest, TheFirstWriteEmptiesALongerFile) {
  write_bytes("f", "an old and much longer content\nsecond line\n");
  utilitylib::open_channel(2, path("f"));
  // Opening alone must leave the old content in place, so that a file can still be read; only a
  // write discards it.
  EXPECT_EQ(read_bytes("f"), "an old and much longer content\nsecond line\n");
  utilitylib::write_record(2, "new");
  utilitylib::write_record(2, "");
  utilitylib::close_channel(2);
  EXPECT_EQ(read_bytes("f"), "new\n\n");
  utilitylib::close_channel(2);  // closing a closed channel does nothing
}

TEST_F(ChannelsTest, FileExistsCases) {
  write_bytes("f", "x");
  EXPECT_TRUE(utilitylib::file_exists(path("f")));
  EXPECT_TRUE(utilitylib::file_exists(dir_.string()));
  EXPECT_FALSE(utilitylib::file_exists(path("missing")));
  EXPECT_FALSE(utilitylib::file_exists(""));
  EXPECT_FALSE(utilitylib::file_exists("        "));
  // A link counts as its target: present when the target is, missing when not.
  fs::create_symlink(path("f"), path("to_f"));
  fs::create_symlink(path("missing"), path("dangling"));
  EXPECT_TRUE(utilitylib::file_exists(path("to_f")));
  EXPECT_FALSE(utilitylib::file_exists(path("dangling")));
  // A path over 258 characters counts as missing, even when it exists.
  const std::string at_limit = path(std::string(258 - dir_.string().size() - 1, 'd'));
  ASSERT_EQ(at_limit.size(), 258u);
  fs::create_directories(at_limit);
  EXPECT_TRUE(utilitylib::file_exists(at_limit));
  // The added "/e" makes 260 characters. The directory is really created, so only the length can
  // make the answer false.
  const std::string over = at_limit + "/e";
  fs::create_directories(over);
  EXPECT_FALSE(utilitylib::file_exists(over));
}

TEST_F(ChannelsTest, ConsoleRecords) {
  // Channel 5 reads the bound input by the same rules as a file: CR LF is removed, an empty line
  // is a record and an unfinished last line counts.
  in_.str("first\r\n\nlast");
  std::string_view rec;
  ASSERT_EQ(utilitylib::read_record(5, rec), read_ok);
  EXPECT_EQ(rec, "first");
  ASSERT_EQ(utilitylib::read_record(5, rec), read_ok);
  EXPECT_EQ(rec, "");
  ASSERT_EQ(utilitylib::read_record(5, rec), read_ok);
  EXPECT_EQ(rec, "last");
  EXPECT_EQ(utilitylib::read_record(5, rec), read_end_of_file);
  // Channel 6 goes to standard output and 0 to standard error; the leading blank is kept as an
  // ordinary character.
  utilitylib::write_record(6, " out");
  utilitylib::write_record(0, "err");
  EXPECT_EQ(out_.str(), " out\n");
  EXPECT_EQ(err_.str(), "err\n");
}

TEST_F(ChannelsTest, StopWritesItsWholeTextAndEndsWithStatusZero) {
  const std::string text = "GAINANT        *** ABORTED ! BAD IX                     ***";
  ASSERT_EQ(text.size(), 59u);
  // This channel is left open on purpose, as stop itself has to write out the pending record.
  utilitylib::open_channel(2, path("pending"));
  utilitylib::write_record(2, "kept");
  try {
    utilitylib::stop(text);
    FAIL() << "stop returned";
  } catch (const utilitylib::process_end& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(err_.str(), "STOP " + text + "\n");
  // Every open file is written out at the end of the process.
  EXPECT_EQ(read_bytes("pending"), "kept\n");
  // Emptied so that the second text is compared alone; its trailing blanks must be kept.
  err_.str("");
  try {
    utilitylib::stop("tervok_Kelvanor    NORMAL TERMINATION                      ");
  } catch (const utilitylib::process_end&) {
  }
  EXPECT_EQ(err_.str(), "STOP tervok_Kelvanor    NORMAL TERMINATION                      \n");
}

TEST_F(ChannelsTest, FatalErrorsNameTheStatementAndEndWithStatusTwo) {
  int line = 0;
  try {
    // The report names the line of the calling statement, so this assignment has to stay directly
    // above the call.
    line = __LINE__ + 1;
    utilitylib::fatal_error(5, "End of file");
  } catch (const utilitylib::process_end& e) {
    EXPECT_EQ(e.status, 2);
  }
  // The path of this source file is part of the expected text, so moving the file means changing
  // it here.
  EXPECT_EQ(err_.str(), "At line " + std::to_string(line) +
                            " of file tests/utilitylib/channels_test.cpp (unit = 5)\n"
                            "Runtime error: End of file\n");
  err_.str("");
  try {
    // The 8 is a position counted from 0 and falls on the closing parenthesis of "(a29,f20)", so
    // the caret line has eight blanks before the mark.
    utilitylib::fatal_format_error(utilitylib::unit(utilitylib::internal_unit),
                                   "Period required in format", "(a29,f20)", 8);
  } catch (const utilitylib::process_end& e) {
    EXPECT_EQ(e.status, 2);
  }
  // Only the tail of the report is compared, which leaves its line number open.
  EXPECT_NE(err_.str().find("(internal unit)\nRuntime error: Period required in format\n"
                            "(a29,f20)\n        ^\n"),
            std::string::npos)
      << err_.str();
}

TEST_F(ChannelsTest, UnusableChannelsAreFatal) {
  // The error stream is not emptied between these calls, so each check searches for a message of
  // its own. Opening creates a missing file but no missing directories, which is why the nested
  // path fails.
  std::string_view rec;
  EXPECT_THROW(utilitylib::read_record(3, rec), utilitylib::process_end);
  EXPECT_NE(err_.str().find("Runtime error: Unit 3 is not connected"), std::string::npos);
  EXPECT_THROW(utilitylib::open_channel(1, dir_.string()), utilitylib::process_end);
  EXPECT_NE(err_.str().find("Is a directory"), std::string::npos);
  EXPECT_THROW(utilitylib::open_channel(1, path("no/such/dir/f")), utilitylib::process_end);
  EXPECT_NE(err_.str().find("No such file or directory"), std::string::npos);
  // For a channel number this large only the end of the run is checked, not the message.
  EXPECT_THROW(utilitylib::read_record(1000, rec), utilitylib::process_end);
}

}  // namespace

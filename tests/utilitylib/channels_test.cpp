#include "utilitylib/channels.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "support/console.hpp"
#include "support/scratch_folder.hpp"

namespace {

using utilitylib::file_access;
using utilitylib::read_end_of_file;
using utilitylib::read_ok;
using tervok_test::end_status;

namespace fs = std::filesystem;

class ChannelsTest : public tervok_test::ConsoleTest {
 protected:
  std::string path(const std::string& name) const { return dir_.file(name); }
  void write_bytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read_bytes(const std::string& name) const {
    std::ifstream f(path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  // The two lines of a fatal error, the position line without its number.
  std::string fatal_lines() const {
    const std::string text = err_.str();
    const std::size_t of = text.find(" of file ");
    return of == std::string::npos ? text : "At line N" + text.substr(of);
  }
  std::vector<std::string> read_all(int channel) {
    std::vector<std::string> records;
    std::string_view rec;
    while (utilitylib::read_record(channel, rec) == read_ok) records.emplace_back(rec);
    return records;
  }

  tervok_test::scratch_folder dir_{"channels_test"};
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
  utilitylib::open_channel(2, path("pending"));
  utilitylib::write_record(2, "kept");
  EXPECT_STOP(utilitylib::stop(text), text);
  EXPECT_EQ(err_.str(), "STOP " + text + "\n");
  // Every open file is written out at the end of the process.
  EXPECT_EQ(read_bytes("pending"), "kept\n");
  err_.str("");
  EXPECT_STOP(utilitylib::stop("tervok_Kelvanor    NORMAL TERMINATION                      "),
              "tervok_Kelvanor    NORMAL TERMINATION                      ");
}

TEST_F(ChannelsTest, FatalErrorsNameTheStatementAndEndWithStatusTwo) {
  const int line = __LINE__ + 1;
  EXPECT_FATAL(utilitylib::fatal_error(5, "End of file"), 2);
  EXPECT_EQ(err_.str(), "At line " + std::to_string(line) +
                            " of file tests/utilitylib/channels_test.cpp (unit = 5)\n"
                            "Runtime error: End of file\n");
  err_.str("");
  EXPECT_FATAL(utilitylib::fatal_format_error(utilitylib::unit(utilitylib::internal_unit),
                                              "Period required in format", "(a29,f20)", 8),
               2);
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

TEST_F(ChannelsTest, AFileOpenedForReadingIsNeverCreatedNorWritten) {
  const std::string missing = path("missing.kff");
  EXPECT_EQ(end_status([&] { utilitylib::open_channel(1, missing, file_access::read); }), 2);
  EXPECT_NE(err_.str().find("Runtime error: Cannot open file '" + missing +
                            "': No such file or directory\n"),
            std::string::npos)
      << err_.str();
  EXPECT_FALSE(fs::exists(missing));

  err_.str("");
  write_bytes("in", "first\nsecond\n");
  utilitylib::open_channel(1, path("in"), file_access::read);
  std::string_view rec;
  ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
  EXPECT_EQ(rec, "first");
  EXPECT_EQ(end_status([] { utilitylib::write_record(1, "over"); }), 2);
  EXPECT_NE(err_.str().find("Runtime error: Cannot write to file '" + path("in") +
                            "': opened for reading only\n"),
            std::string::npos)
      << err_.str();
  EXPECT_EQ(read_bytes("in"), "first\nsecond\n");
}

TEST_F(ChannelsTest, AFileOpenedForWritingIsEmptiedAtTheOpen) {
  // An earlier run's file keeps nothing, even when the run writes nothing.
  write_bytes("old.resu", "START OF FILE HEADER\nEND OF FILE\n");
  utilitylib::open_channel(2, path("old.resu"), file_access::write);
  EXPECT_EQ(read_bytes("old.resu"), "");
  utilitylib::close_channel(2);
  EXPECT_EQ(read_bytes("old.resu"), "");

  utilitylib::open_channel(3, path("new.resu"), file_access::write);
  utilitylib::write_record(3, "line");
  std::string_view rec;
  EXPECT_EQ(end_status([&] { utilitylib::read_record(3, rec); }), 2);
  EXPECT_NE(err_.str().find("Runtime error: Cannot read from file '" + path("new.resu") +
                            "': opened for writing only\n"),
            std::string::npos)
      << err_.str();
  // The fatal error writes out what was written.
  EXPECT_EQ(read_bytes("new.resu"), "line\n");
}

TEST_F(ChannelsTest, AFileOpenForReadingCannotBeOpenedForWriting) {
  const std::string input = "header line\nrecord\n";
  write_bytes("texydc.resu", input);
  fs::create_hard_link(path("texydc.resu"), path("linked"));
  fs::create_symlink(path("texydc.resu"), path("pointing"));
  for (const char* name : {"texydc.resu", "linked", "pointing"}) {
    SCOPED_TRACE(name);
    err_.str("");
    utilitylib::open_channel(1, path("texydc.resu") + "  ", file_access::read);
    int line = 0;
    const int status = end_status([&] {
      line = __LINE__ + 1;
      utilitylib::open_channel(3, path(name), file_access::write);
    });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err_.str(), "At line " + std::to_string(line) +
                              " of file tests/utilitylib/channels_test.cpp (unit = 3)\n"
                              "Runtime error: Cannot open file '" + path(name) +
                              "': it is the file '" + path("texydc.resu") + "' open on unit 1\n");
    EXPECT_EQ(read_bytes("texydc.resu"), input);
  }
  // Another file opens as usual next to the input.
  utilitylib::open_channel(1, path("texydc.resu"), file_access::read);
  utilitylib::open_channel(2, path("tervok.resu"), file_access::write);
  utilitylib::write_record(2, "x");
  utilitylib::close_channel(2);
  EXPECT_EQ(read_bytes("tervok.resu"), "x\n");
}

TEST_F(ChannelsTest, ARecordLongerThanTheLimitIsFatal) {
  // The limit is 2^20 = 1048576 characters, as for a written record.
  const std::size_t limit = 1048576;
  const std::string at_limit(limit, 'a');
  const std::string over(limit + 1, 'b');
  const std::string reason = "record longer than 1048576 characters\n";
  struct Case {
    const char* name;
    std::string bytes;
    int records_read;
  };
  const Case cases[] = {
      {"at the limit, then one over it", at_limit + "\n" + over + "\n", 1},
      {"over it, ended by CR LF", over + "\r\n", 0},
      {"over it, without terminator", over, 0},
      {"far over it", std::string(3 * limit, 'c') + "\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    err_.str("");
    write_bytes("long", c.bytes);
    utilitylib::open_channel(1, path("long"), file_access::read);
    std::string_view rec;
    for (int k = 0; k < c.records_read; ++k) {
      ASSERT_EQ(utilitylib::read_record(1, rec), read_ok);
      EXPECT_EQ(rec.size(), limit);
    }
    EXPECT_EQ(end_status([&] { utilitylib::read_record(1, rec); }), 2);
    EXPECT_NE(err_.str().find("Runtime error: Cannot read from file '" + path("long") + "': " +
                              reason),
              std::string::npos)
        << err_.str().substr(0, 200);
  }
  err_.str("");
  in_.str(at_limit + "\n" + over);
  std::string_view rec;
  ASSERT_EQ(utilitylib::read_record(5, rec), read_ok);
  EXPECT_EQ(rec.size(), limit);
  EXPECT_EQ(end_status([&] { utilitylib::read_record(5, rec); }), 2);
  EXPECT_NE(err_.str().find("(unit = 5)\nRuntime error: Cannot read from standard input: " +
                            reason),
            std::string::npos)
      << err_.str().substr(0, 200);
}

// A stream that takes nothing, as a full device or a closed pipe.
class refusing_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(ChannelsTest, AFailingConsoleEndsTheRunWithStatusTwo) {
  refusing_buffer refused;
  std::ostream failing(&refused);
  // Standard output: the fatal error on the error stream.
  utilitylib::bind_console(&in_, &failing, &err_);
  EXPECT_EQ(end_status([] { utilitylib::write_record(6, " Termine"); }), 2);
  EXPECT_EQ(fatal_lines(),
            "At line N of file tests/utilitylib/channels_test.cpp (unit = 6)\n"
            "Runtime error: Cannot write to standard output\n");
  // The error stream: the status alone says it, for a warning line and for
  // the termination text.
  utilitylib::bind_console(&in_, &out_, &failing);
  failing.clear();
  EXPECT_EQ(end_status([] { utilitylib::write_record(0, "WARN: tervok: iano="); }), 2);
  failing.clear();
  EXPECT_EQ(end_status([] { utilitylib::stop("tervok_Kelvanor    NORMAL TERMINATION"); }), 2);
  utilitylib::bind_console(&in_, &out_, &err_);
}

TEST_F(ChannelsTest, AFileThatCannotBeWrittenOutIsFatalAtTheStop) {
  // The stop writes every file out before its text: a failure takes the
  // text's place.
  utilitylib::open_channel(2, "/dev/full", file_access::write);
  utilitylib::write_record(2, "kept in the buffer until the stop");
  int line = 0;
  const int status = end_status([&] {
    line = __LINE__ + 1;
    utilitylib::stop("DECODE_DATISO  *** ABORTED ! ERROR ON ISO DATE, NO Z    ***");
  });
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err_.str(), "At line " + std::to_string(line) +
                            " of file tests/utilitylib/channels_test.cpp (unit = 2)\n"
                            "Runtime error: Cannot write to file '/dev/full': No space left on "
                            "device\n");
  // So is closing it.
  err_.str("");
  utilitylib::open_channel(3, "/dev/full", file_access::write);
  utilitylib::write_record(3, "x");
  EXPECT_EQ(end_status([] { utilitylib::close_channel(3); }), 2);
  EXPECT_NE(err_.str().find("(unit = 3)\nRuntime error: Cannot write to file '/dev/full': No "
                            "space left on device\n"),
            std::string::npos)
      << err_.str();
}

}  // namespace

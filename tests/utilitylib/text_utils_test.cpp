/*
 * Feeds tables of inputs to the text routines and compares the resulting text, the returned
 * numbers and the exact console lines. Routines that change a field in place mostly work inside a
 * guarded buffer, whose outer characters reveal a write past either end. Console output gathers in
 * out_ and err_, so a test that compares it case by case empties the stream first. The path checks
 * also need real files, so their fixture builds a directory before each test and removes it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "utilitylib/channels.hpp"
#include "support/console.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/text_utils.hpp"

namespace {

using utilitylib::fixed_text;

using TextUtils = tervok_test::ConsoleTest;

// A field of the given text inside two '#' guards, to show that nothing
// outside the field is touched.
struct guarded {
  std::string buf;
  explicit guarded(const std::string& s) : buf("#" + s + "#") {}
  // The span points into buf, so it is valid only while this object lives. The two guards keep
  // buf.size() - 2 from wrapping: an empty text gives a span of length 0.
  std::span<char> field() { return {buf.data() + 1, buf.size() - 2}; }
  std::string text() const { return buf.substr(1, buf.size() - 2); }
  bool guards_intact() const { return buf.front() == '#' && buf.back() == '#'; }
};

TEST_F(TextUtils, LengthAndLeadingBlanks) {
  struct Case {
    std::string text;
    int length;
    int leading;
  };
  // Only the space counts as blank. A tab is text, so "ab\t" has length 3 and "\tab  " has no
  // leading blanks. An all-blank text has length 0 and its full width as leading blanks.
  const Case cases[] = {
      {"abc       ", 3, 0},  {"          ", 0, 10}, {"        ", 0, 8},
      {"ab\t", 3, 0},        {"  x  ", 3, 2},       {"", 0, 0},
      {"\tab  ", 3, 0},      {" a b ", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    // No right answer is -1, so a routine that leaves its result unset fails the case.
    int length = -1;
    int leading = -1;
    utilitylib::strlen(c.text, length);
    utilitylib::strblh(c.text, leading);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(leading, c.leading);
  }
  fixed_text<29> t("2000-09-24T15:10:55.002Z");
  int length = 0;
  utilitylib::strlen(t, length);
  EXPECT_EQ(length, 24);
}

TEST_F(TextUtils, PatternPosition) {
  struct Case {
    std::string text;
    std::string pattern;
    int position;
  };
  // Positions count from 1, and 0 means not found. Trailing blanks of the pattern must match too:
  // "c   " skips the c at 3, which is followed by "abc", and is found at 6. A pattern of 11
  // characters cannot fit in a text of 10.
  const Case cases[] = {
      {"abcabc    ", "c", 3},          {"abcabc    ", "c   ", 6},
      {"abcabc    ", "abcabc     ", 0}, {"abcabc    ", "x", 0},
      {"abcabc    ", "ab", 1},         {"abcabc    ", "abcabc    ", 1},
      {"2000-09-24T15:10:55Z", "Z", 20}, {"a/b/c", "/", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text [" + c.text + "] pattern [" + c.pattern + "]");
    int position = -1;
    utilitylib::strpos(c.text, c.pattern, position);
    EXPECT_EQ(position, c.position);
  }
}

TEST_F(TextUtils, TrimMovesTheTextToTheLeft) {
  struct Case {
    std::string text;
    std::string result;
  };
  // The field keeps its width: the leading blanks taken off come back as blanks on the right.
  // Inner blanks stay, and a leading tab is not trimmed.
  const Case cases[] = {
      {"  ab  ", "ab    "}, {"ab", "ab"}, {"     x", "x     "},
      {"\tab ", "\tab "},   {" a b ", "a b  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    guarded g(c.text);
    utilitylib::strtrim(g.field());
    EXPECT_EQ(g.text(), c.result);
    EXPECT_TRUE(g.guards_intact());
  }
  EXPECT_EQ(out_.str(), "");
}

TEST_F(TextUtils, TrimOfABlankTextStops) {
  fixed_text<6> blank;
  EXPECT_EQ(end_status([&] { utilitylib::strtrim(blank); }), 0);
  EXPECT_EQ(out_.str(),
            "     arret brutal\n"
            " ***/ NC=          -6  NB,NU=           6           0\n");
  EXPECT_EQ(err_.str(), "STOP STRTRIM        *** ABORTED ! NC < 0                     ***\n");

  // Both streams still hold the first stop's text, which would make the comparisons for the empty
  // field fail.
  out_.str("");
  err_.str("");
  std::string empty;
  EXPECT_EQ(end_status([&] { utilitylib::strtrim(std::span<char>(empty.data(), 0)); }), 0);
  EXPECT_EQ(out_.str(),
            "     arret brutal\n"
            " ***/ NC=           0  NB,NU=           0           0\n");
  EXPECT_EQ(err_.str(), "STOP STRTRIM        *** ABORTED ! NC < 0                     ***\n");
}

TEST_F(TextUtils, Justify) {
  struct Case {
    std::string text;
    int mode;
    std::string result;
    int count;
  };
  // The sign of the mode selects the side: positive right, negative left. Mode 0 puts the text
  // near the middle with the smaller margin on the left: 4 spare characters split into 1 before
  // and 3 after, 1 spare into 0 and 1. The count includes inner blanks, so " a b " gives 3.
  const Case cases[] = {
      {"abcd ", 0, "abcd ", 4},     {"  ab  ", 0, " ab   ", 2},
      {"abc    ", 0, " abc   ", 3}, {"    abc", 0, " abc   ", 3},
      {"abcdef", 0, "abcdef", 6},   {"x", 0, "x", 1},
      {"ab    ", 1, "    ab", 2},   {" a b ", 7, "  a b", 3},
      {"  ab  ", -1, "ab    ", 2},  {"abcdef", 1, "abcdef", 6},
      {"      ", 0, "      ", 0},   {"      ", 1, "      ", 0},
      {"      ", -1, "      ", 0},  {"", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text [" + c.text + "] mode " + std::to_string(c.mode));
    guarded g(c.text);
    int count = -99;
    utilitylib::strjust(g.field(), c.mode, count);
    EXPECT_EQ(g.text(), c.result);
    EXPECT_EQ(count, c.count);
    EXPECT_TRUE(g.guards_intact());
  }
  EXPECT_EQ(out_.str(), "");
}

TEST_F(TextUtils, CutOutOfAWord) {
  const std::string too_long =
      " *** strmid: size of string lt long asked\n             str set to blank\n";
  const std::string past_word =
      " *** strmid: size of word LT ipos+long\n             str set to blank\n";
  struct Case {
    int ipos;
    int long_;
    std::string result;  // str of 5 characters
    std::string console;
  };
  // The sum ipos + long is held against the word's 6 characters: 3 + 3 passes, 4 + 3 = 7 is
  // refused. The size of str is judged first, since long 6 would fail both tests but reports
  // too_long. A long of 0 or less gives blanks without a message. INT_MAX + 2 does not fit in an
  // int, yet must still be reported as past the word.
  const Case cases[] = {
      {2, 3, "bcd  ", ""},
      {3, 3, "cde  ", ""},  // ipos + long equal to the word's length
      {1, 5, "abcde", ""},  // long equal to the length of str
      {4, 3, "     ", past_word},
      {1, 6, "     ", too_long},
      {0, 3, "abc  ", ""},  // positions before the word count from 1
      {-5, 2, "ab   ", ""},
      {INT_MIN, 2, "ab   ", ""},
      {INT_MAX, 2, "     ", past_word},
      {-3, 6, "     ", too_long},
      {2, 0, "     ", ""},
      {2, -4, "     ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ipos " + std::to_string(c.ipos) + " long " + std::to_string(c.long_));
    out_.str("");
    // The field starts without blanks, so blanks in the result prove that the routine wrote them.
    guarded g("#####");
    utilitylib::strmid("abcdef", c.ipos, c.long_, g.field());
    EXPECT_EQ(g.text(), c.result);
    EXPECT_EQ(out_.str(), c.console);
    EXPECT_TRUE(g.guards_intact());
  }
}

TEST_F(TextUtils, SplitPath) {
  struct Case {
    std::string path;
    std::string directory;  // 10 characters
    int nd;
    std::string filename;  // 10 characters
    int nf;
    std::string console;
  };
  // The split is at the last slash, which belongs to neither part. The console line appears in the
  // cases where np differs from nd + 1 + nf: "a/b/c" gives 5 = 3 + 1 + 1 and is silent, while "a
  // /b" gives 4 against 1 + 1 + 1, because nd leaves out the blank before the slash.
  const Case cases[] = {
      {"a/b/c", "a/b       ", 3, "c         ", 1, ""},
      {"a/b/c               ", "a/b       ", 3, "c         ", 1, ""},
      {"dir/", "dir       ", 3, "          ", 0, ""},
      {"/x", "          ", 0, "x         ", 1, ""},
      {"/d/run 1.kff", "/d        ", 2, "run 1.kff ", 9, ""},
      {"abc", "          ", 0, "abc       ", 3,
       " !!!, np,nd,nf=           3           0           3\n"},
      {"a /b", "a         ", 1, "b         ", 1,
       " !!!, np,nd,nf=           4           1           1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path [" + c.path + "]");
    out_.str("");
    fixed_text<10> directory("##########");
    fixed_text<10> filename("##########");
    int nd = -1;
    int nf = -1;
    utilitylib::basename(c.path, directory, nd, filename, nf);
    EXPECT_EQ(directory.str(), c.directory);
    EXPECT_EQ(nd, c.nd);
    EXPECT_EQ(filename.str(), c.filename);
    EXPECT_EQ(nf, c.nf);
    EXPECT_EQ(out_.str(), c.console);
  }
}

TEST_F(TextUtils, LetterCase) {
  struct Case {
    bool upper;
    std::string text;
    int count;
    std::string result;
  };
  // The count limits the change to the first characters of the field. The characters { ` @ [ are
  // the direct neighbours of the letter ranges in ASCII, so they catch a range that is one too
  // wide. The byte C9 lies outside ASCII and must stay as it is.
  const Case cases[] = {
      {true, "abc", 2, "ABc"},
      {true, "abc", 3, "ABC"},
      {true, "a-z{`@[", 7, "A-Z{`@["},
      {true, "abc", 99, "ABC"},  // a count above the field stays inside it
      {true, "abc", INT_MAX, "ABC"},
      {true, "abc", 0, "abc"},
      {true, "abc", -3, "abc"},
      {false, "AB1.-\xC9Z", 7, "ab1.-\xC9z"},
      {false, "ABC", 1, "aBC"},
      {false, "ABC", 50, "abc"},
      {false, "ABC", -1, "ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text [" + c.text + "] count " + std::to_string(c.count));
    guarded g(c.text);
    if (c.upper) {
      utilitylib::upper_case(g.field(), c.count);
    } else {
      utilitylib::lower_case(g.field(), c.count);
    }
    EXPECT_EQ(g.text(), c.result);
    EXPECT_TRUE(g.guards_intact());
  }
}

TEST_F(TextUtils, BellIsABlankAndBel) {
  utilitylib::ringbel();
  utilitylib::ringbel();
  EXPECT_EQ(out_.str(), " \a\n \a\n");
}

class FileCheck : public TextUtils {
 protected:
  void SetUp() override {
    TextUtils::SetUp();
    // The test name in the path keeps tests of this class from sharing a directory and deleting
    // each other's files.
    dir_ = std::filesystem::temp_directory_path() /
           ("text_utils_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    file_ = (dir_ / "l1.kff").string();
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the test body runs.
    std::ofstream(file_) << "x\n";
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    TextUtils::TearDown();
  }
  std::filesystem::path dir_;
  std::string file_;
};

TEST_F(FileCheck, ExistingPathsReportZeroAndWriteNothing) {
  const fixed_text<40> message("fichier de niveau 1");
  const fixed_text<255> padded(file_);
  // A directory counts as existing just as a file does, and the blanks that pad a path to 255
  // characters are not part of its name.
  const std::string paths[] = {file_, dir_.string(), padded.str(), "/"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    int ierr = -1;
    utilitylib::veriexi(path, message, ierr);
    EXPECT_EQ(ierr, 0);
  }
  EXPECT_EQ(out_.str(), "");
}

TEST_F(FileCheck, MissingFileReportsOneAndThreeLines) {
  const fixed_text<20> message("fichier L1");
  const fixed_text<255> path((dir_ / "none.kff").string());
  int ierr = -1;
  utilitylib::veriexi(path, message, ierr);
  EXPECT_EQ(ierr, 1);
  // The path is written without its padding, but the message keeps its full field width: 10
  // characters of text and 10 blanks.
  EXPECT_EQ(out_.str(), "  \n veriexi: fichier \"" + (dir_ / "none.kff").string() +
                            "\" inexistant\n fichier L1          \n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(FileCheck, PathsTheFileSystemCannotTakeCountAsMissing) {
  // Doubled slashes keep the path valid, so only its length decides.
  const std::string root = dir_.string();
  // The subtraction is unsigned, so the directory's path must not be longer than 258 characters.
  const std::string at_limit = root + std::string(258 - root.size(), '/');
  const std::string past_limit = root + std::string(259 - root.size(), '/');
  // The file system itself accepts the longer path, so the 1 expected for it below comes from the
  // routine's own length limit.
  ASSERT_TRUE(std::filesystem::exists(past_limit));
  struct Case {
    std::string path;
    int ierr;
  };
  const Case cases[] = {
      {at_limit, 0},
      {past_limit, 1},
      {"/" + std::string(256, 'a'), 1},  // a name longer than the system allows
      {file_ + "/x", 1},                 // a file taken as a directory
      // The name the system sees ends at the NUL; it is missing either way.
      {(dir_ / "ab").string() + std::string("\0c", 2), 1},
      {"", 1},
      {"     ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("path of " + std::to_string(c.path.size()) + " characters");
    out_.str("");
    int ierr = -1;
    utilitylib::veriexi(c.path, "m", ierr);
    EXPECT_EQ(ierr, c.ierr);
    if (c.ierr == 1) {
      // For an empty or all-blank path find_last_not_of returns npos, and npos + 1 wraps to 0,
      // which gives the empty name expected between the quotes.
      const std::string name = c.path.substr(0, c.path.find_last_not_of(' ') + 1);
      EXPECT_EQ(out_.str(), "  \n veriexi: fichier \"" + name +
                                "\" inexistant\n m\n");
    }
  }
}

}  // namespace

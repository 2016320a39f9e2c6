#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "utilitylib/channels.hpp"
#include "support/console.hpp"
#include "support/scratch_folder.hpp"
#include "utilitylib/fixed_text.hpp"
#include "gainantlib/gainant.hpp"

namespace {

namespace fs = std::filesystem;
using gainantlib::gainant;

// ------------------------------------------------------------ fixtures

// One axis block of a calibration file: its header and its data lines.
struct Block {
  std::string header;
  std::vector<std::string> data;
};

const char* const kTitle = "Synthetic calibration of a three-axis search coil, made for tests";

// The text of a calibration file: a title, 18 free lines, the blocks (each
// header followed by two free lines) and a last line.
std::string cal_text(const std::vector<Block>& blocks, const std::string& last = "END") {
  std::string t = std::string(kTitle) + "\n";
  for (int k = 2; k <= 19; ++k) t += "free line " + std::to_string(k) + "\n";
  for (const Block& b : blocks) {
    t += b.header + "\n";
    t += "  freq (Hz)     real (V/nT)     imag (V/nT)\n";
    t += "  ---------------------------------------\n";
    for (const std::string& d : b.data) t += d + "\n";
  }
  // An empty last text leaves the closing line out, which is how the end-of-file tests get a file
  // that stops after its data.
  if (!last.empty()) t += last + "\n";
  return t;
}

std::string data_line(double f, double re, double im) {
  char buf[96];
  // The gains keep eight significant digits, so the file holds rounded values; expected results go
  // through written() for that reason. The line is 44 columns wide for the values used here, well
  // within the 72 that count.
  std::snprintf(buf, sizeof buf, "%12.6f %15.7E %15.7E", f, re, im);
  return buf;
}

// The analytic sensor: a first-order high-pass of corner f0 and gain g,
// H(f) = g * (i f/f0) / (1 + i f/f0), sampled at 0.25 Hz steps from 0.25 to
// 10 Hz; the three axes differ in gain.
constexpr double kF0 = 2.0;
// Indexed by axis number minus 1. The gains differ so that a value taken from the wrong axis does
// not match.
constexpr double kGain[3] = {0.5, 0.25, 1.0};
constexpr int kPoints = 40;
// Grid points count from 1, so point 40 is at 10 Hz. Multiples of 0.25 are exact in single
// precision, and a request can therefore hit a table frequency exactly.
double grid_f(int j) { return 0.25 * j; }
std::complex<double> analytic(int ix, double f) {
  // At f = f0 = 2 Hz, s is i and s / (1 + s) is (1 + i) / 2, so the X axis with gain 0.5 gives
  // 0.25 + 0.25i.
  const std::complex<double> s(0.0, f / kF0);
  return kGain[ix - 1] * s / (1.0 + s);
}

std::vector<Block> analytic_blocks() {
  std::vector<Block> blocks;
  for (int ix = 1; ix <= 3; ++ix) {
    Block b{"# This is the " + std::string(1, "XYZ"[ix - 1]) + " axis of the analytic sensor", {}};
    for (int j = 1; j <= kPoints; ++j) {
      const std::complex<double> h = analytic(ix, grid_f(j));
      b.data.push_back(data_line(grid_f(j), h.real(), h.imag()));
    }
    blocks.push_back(b);
  }
  return blocks;
}

// The single-precision value of a number as the file holds it.
float written(double v) {
  // Uses the same conversion as data_line and then reads the text back as a float. Casting the
  // double directly could differ in the last bit and break the exact comparisons.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%15.7E", v);
  return std::strtof(buf, nullptr);
}
std::complex<float> written_point(int ix, int j) {
  const std::complex<double> h = analytic(ix, grid_f(j));
  return {written(h.real()), written(h.imag())};
}

std::string pad72(std::string s) {
  // Cuts as well as pads: a text longer than 72 characters loses its end, just as the printed
  // records do.
  s.resize(72, ' ');
  return s;
}
// A free-form record of one text item.
std::string line(const std::string& s) { return " " + s + "\n"; }
// A free-form integer item after its separating blank.
std::string I(std::int32_t v) {
  char buf[16];
  // The item takes 12 columns, one blank and a field of 11, so 2 is written as eleven blanks and
  // the digit.
  std::snprintf(buf, sizeof buf, " %11d", v);
  return buf;
}
const std::string kDashes = line(std::string(72, '-'));

// What a load prints up to and including the title.
std::string load_head(const std::string& path) {
  // The path is printed as given here, without padding, while the title fills 72 columns. Tests
  // also use this text alone to recognise that a load took place.
  return kDashes + line("gainant:") + line("file to open :") + line(path) +
         line("reading calibration file...") + "\n" + line(pad72(kTitle));
}
// What a load prints for a block header and its two free lines.
std::string block_head(const std::string& header) {
  return line(pad72(header)) + line(pad72("  freq (Hz)     real (V/nT)     imag (V/nT)")) +
         line(pad72("  ---------------------------------------"));
}

class GainantTest : public tervok_test::ConsoleTest {
 protected:
  void SetUp() override {
    gainantlib::initcal(7, dir_.string());
    clear();
  }

  std::string write_file(const std::string& name, const std::string& text) const {
    const std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  void clear() {
    out_.str("");
    err_.str("");
  }
  tervok_test::scratch_folder dir_{"gainant_test"};
};

// ------------------------------------------------------------- initcal

TEST_F(GainantTest, InitcalPrintsTheDirectoryUpToItsLength) {
  gainantlib::initcal(7, "/data/cal   ");
  EXPECT_EQ(out_.str(), kDashes + line("initcal:") + line("/data/cal"));
  clear();
  // 255 characters is the longest text accepted. Being all blanks it prints as an empty item,
  // which leaves the leading blank of the record.
  gainantlib::initcal(7, std::string(255, ' '));
  EXPECT_EQ(out_.str(), kDashes + line("initcal:") + " \n");
  EXPECT_EQ(err_.str(), "");
}

TEST_F(GainantTest, InitcalStopsOnADirectoryTextLongerThan255) {
  // The length is tested with its trailing blanks: 256 blanks are refused although nothing would
  // remain after trimming. The usual dashes and heading are not printed in that case.
  EXPECT_EQ(end_status([] { gainantlib::initcal(7, std::string(256, ' ')); }), 0);
  EXPECT_EQ(out_.str(), line("***initcal: path too long (max 255)"));
  EXPECT_EQ(err_.str(), "STOP INITCAL        *** ABORTED ! PATH TOO LONG (MAX 255)   ***\n");
}

// ------------------------------------------------------ loading a file

TEST_F(GainantTest, LoadPrintsHeadersAndTheCountsOfTheBlocks) {
  // Three different counts show that the blocks are counted separately; 1000 is also the largest
  // number of points an axis can hold.
  std::vector<Block> blocks{{"# This is the X axis, two points", {}},
                            {"# This is the Y axis, five points", {}},
                            {"# This is the Z axis, a thousand points", {}}};
  // The gain is constant within a block, 1, 2 and 3 for X, Y and Z, so a returned value tells
  // which axis it came from.
  for (int j = 1; j <= 2; ++j) blocks[0].data.push_back(data_line(j, 1, 0));
  for (int j = 1; j <= 5; ++j) blocks[1].data.push_back(data_line(j, 2, 0));
  for (int j = 1; j <= 1000; ++j) blocks[2].data.push_back(data_line(0.01 * j, 3, 0));
  // The closing line is END with more text after it: its beginning is what ends the reading, and
  // the whole line is printed.
  const std::string p = write_file("counts.cal", cal_text(blocks, "END OF TABLE"));

  EXPECT_EQ(gainant(0.0f, 1, p, 20.0f), std::complex<float>(1, 0));
  EXPECT_EQ(out_.str(), load_head(p) + block_head(blocks[0].header) +
                            block_head(blocks[1].header) + block_head(blocks[2].header) +
                            line(pad72("END OF TABLE")) + "\n" +
                            line("calibration file is read.") +
                            " Numbert of data points: Nx,Ny,Nz=" + I(2) + I(5) + I(1000) + "\n");
  EXPECT_EQ(err_.str(), "");
  // A sample rate of 20 is exactly twice the last frequency, 0.01 * 1000 = 10 Hz, which is still
  // accepted for a request inside the table.
  EXPECT_EQ(gainant(9.0f, 3, p, 20.0f), std::complex<float>(3, 0));
}

TEST_F(GainantTest, AnalyticFixtureReadsBackAtEveryGridPoint) {
  const std::string p = write_file("analytic.cal", cal_text(analytic_blocks()));
  for (int ix = 1; ix <= 3; ++ix) {
    for (int j = 1; j <= kPoints; ++j) {
      SCOPED_TRACE("axis " + std::to_string(ix) + " point " + std::to_string(j));
      // Equality is exact: on a table frequency the stored point must come back without any
      // interpolation error. Points 1 and 40 are answered as the ends of the table, the others
      // from an interval.
      EXPECT_EQ(gainant(static_cast<float>(grid_f(j)), ix, p, 20.0f), written_point(ix, j));
    }
  }
}

TEST_F(GainantTest, ValuesBetweenGridPointsAreInterpolatedLinearly) {
  const std::string p = write_file("analytic.cal", cal_text(analytic_blocks()));
  for (int ix = 1; ix <= 3; ++ix) {
    for (const double f : {0.3, 1.0 + 1.0 / 3.0, 2.1, 4.9, 7.77, 9.99}) {
      SCOPED_TRACE("axis " + std::to_string(ix) + " f " + std::to_string(f));
      const float ff = static_cast<float>(f);
      // Number of the grid point below f, counted from 1: for 0.3 Hz, floor(1.2) = 1, so the
      // interval runs from 0.25 to 0.5 Hz.
      const int j = static_cast<int>(std::floor(ff / 0.25f));
      const std::complex<double> a(written_point(ix, j));
      const std::complex<double> b(written_point(ix, j + 1));
      // The weight uses the float that is passed to gainant, not the double it came from. For 0.3
      // it is 0.05 / 0.25 = 0.2, one fifth of the way to the next point.
      const double t = (static_cast<double>(ff) - grid_f(j)) / 0.25;
      const std::complex<float> g = gainant(ff, ix, p, 20.0f);
      const std::complex<double> want = a + t * (b - a);
      EXPECT_FLOAT_EQ(g.real(), static_cast<float>(want.real()));
      EXPECT_FLOAT_EQ(g.imag(), static_cast<float>(want.imag()));
      // Linear interpolation over steps h is within h^2/8 max|H''| of the
      // sensor, and |H''| = 2g/f0^2 / |1 + i f/f0|^3 is at most 2g/f0^2.
      const double bound = 0.25 * 0.25 / 8.0 * 2.0 * kGain[ix - 1] / (kF0 * kF0);
      EXPECT_LT(std::abs(std::complex<double>(g) - analytic(ix, f)), bound);
    }
  }
}

TEST_F(GainantTest, HalfwayIsTheMeanOfTheTwoPoints) {
  const std::string p = write_file(
      "dyadic.cal", cal_text({{"# This is X",
                               {"1.0 0.5 -0.25", "2.0 1.5 0.75", "4.0 -2.5 1.0", "8.0 0.0 0.0"}},
                              {"# This is Y", {"1.0 1.0 1.0", "3.0 2.0 4.0"}},
                              {"# This is Z", {"0.5 8.0 -8.0", "1.5 0.0 0.0"}}}));
  // The mean of 0.5 - 0.25i and 1.5 + 0.75i is 1 + 0.25i. The fractions are sums of powers of two,
  // so the results are exact. The steps of 1, 2 and 4 Hz show that the weight uses the actual
  // spacing of the points.
  EXPECT_EQ(gainant(1.5f, 1, p, 16.0f), std::complex<float>(1.0f, 0.25f));
  EXPECT_EQ(gainant(3.0f, 1, p, 16.0f), std::complex<float>(-0.5f, 0.875f));
  EXPECT_EQ(gainant(6.0f, 1, p, 16.0f), std::complex<float>(-1.25f, 0.5f));
  EXPECT_EQ(gainant(2.0f, 2, p, 6.0f), std::complex<float>(1.5f, 2.5f));
  EXPECT_EQ(gainant(1.0f, 3, p, 3.0f), std::complex<float>(4.0f, -4.0f));
}

// The interval is the one below the first point above f, counted from the
// start of the table, whatever the order of the frequencies.
TEST_F(GainantTest, TheIntervalIsBelowTheFirstPointAboveF) {
  const std::string p = write_file(
      "unordered.cal",
      cal_text({{"# This is X", {"1.0 0.0 0.0", "3.0 2.0 0.0", "2.0 10.0 0.0", "4.0 4.0 -4.0"}},
                {"# This is Y", {"1.0 0.0 0.0", "2.0 1.0 0.0", "2.0 5.0 0.0", "3.0 7.0 0.0"}},
                {"# This is Z",
                 {"0.5 0.0 0.0", "1.0 1.0 0.0", "1.5 2.0 0.0", "2.0 3.0 0.0", "2.5 4.0 0.0",
                  "3.0 5.0 0.0", "3.5 6.0 0.0", "4.0 7.0 2.0"}}}));
  // X out of order: 2.5 lies between points 1 and 2, 3.5 between 3 and 4.
  EXPECT_EQ(gainant(2.5f, 1, p, 8.0f), std::complex<float>(1.5f, 0.0f));
  // The first point above 3.5 is the fourth, at 4 Hz, so the interval starts at the third, 2 Hz.
  // The weight is 1.5 / 2 = 0.75, giving 10 - 0.75 * 6 = 5.5 and -4 * 0.75 = -3.
  EXPECT_EQ(gainant(3.5f, 1, p, 8.0f), std::complex<float>(5.5f, -3.0f));
  // Y repeats a frequency: at 2.0 the interval is the one after the repeat.
  EXPECT_EQ(gainant(1.5f, 2, p, 6.0f), std::complex<float>(0.5f, 0.0f));
  // Neither of the two points at 2.0 is above f, so the search goes on to 3.0 and the interval
  // starts at the second of them. Its value 5 is returned, and the two equal frequencies are not
  // used as an interval of zero width.
  EXPECT_EQ(gainant(2.0f, 2, p, 6.0f), std::complex<float>(5.0f, 0.0f));
  EXPECT_EQ(gainant(2.5f, 2, p, 6.0f), std::complex<float>(6.0f, 0.0f));
  // Z in order: on a point and between points.
  for (int k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    // Runs over the inner points 1.0 to 3.5 Hz; the ends are left out because they do not go
    // through the interval search.
    const float f = 0.5f + 0.5f * static_cast<float>(k);
    EXPECT_EQ(gainant(f, 3, p, 8.0f), std::complex<float>(static_cast<float>(k), 0.0f));
    // Halfway to the next point the real part grows by 0.5. The last interval alone ends on a
    // point with an imaginary part, 2, so there the expected value is 1.
    EXPECT_EQ(gainant(f + 0.25f, 3, p, 8.0f),
              std::complex<float>(static_cast<float>(k) + 0.5f, k == 6 ? 1.0f : 0.0f));
  }
}

// The search of an ordered table starts from the point it found last; it
// must find the interval of the scan from the start in every order of
// requests: the bins of a spectrum rising and then falling by a step that is
// not the table's, jumps, frequencies on table points and on a repeated
// frequency, and the other axes asked in between. The expected values are the
// scan and the interpolation of the steps, worked here in single precision.
TEST_F(GainantTest, TheSearchFromThePointFoundLastFindsTheSameInterval) {
  // Frequencies 0.25 apart up to 9.25 Hz with three repeated pairs, values of
  // exact quarters; a sample rate of 18.5 Hz lets every request through.
  std::vector<float> fr, re, im;
  for (int j = 1; j <= 40; ++j) {
    const float f = 0.25f * static_cast<float>(j - (j > 10) - (j > 21) - (j > 30));
    fr.push_back(f);
    re.push_back(0.5f * static_cast<float>(j % 7) - 1.0f);
    im.push_back(0.25f * static_cast<float>(j % 5));
  }
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < fr.size(); ++k) lines.push_back(data_line(fr[k], re[k], im[k]));
  const std::string p = write_file(
      "repeats.cal", cal_text({{"# This is X", lines}, {"# This is Y", lines}, {"# This is Z", lines}}));
  const auto scanned = [&](float f) {
    const auto n = static_cast<std::int32_t>(fr.size());
    if (f <= fr[0]) return std::complex<float>(re[0], im[0]);
    if (f >= fr[n - 1]) return std::complex<float>(re[n - 1], im[n - 1]);
    std::int32_t j = 1;
    while (!(fr[j - 1] > f)) ++j;
    const float df = fr[j - 1] - fr[j - 2];
    const float dgr = re[j - 1] - re[j - 2];
    const float dgi = im[j - 1] - im[j - 2];
    return std::complex<float>(re[j - 2] + (f - fr[j - 2]) * dgr / df,
                               im[j - 2] + (f - fr[j - 2]) * dgi / df);
  };
  std::vector<float> requests;
  for (int k = 0; k <= 150; ++k) requests.push_back(0.0625f * static_cast<float>(k));
  for (int k = 150; k >= 0; --k) requests.push_back(0.0625f * static_cast<float>(k));
  for (const float f : {2.5f, 2.5f, 5.25f, 2.25f, 7.0f, 0.3f, 9.0f, 2.5f, 2.4999998f, 5.0f, 4.75f})
    requests.push_back(f);
  for (const float f : fr) requests.push_back(f);
  std::size_t k = 0;
  for (const float f : requests) {
    SCOPED_TRACE("request " + std::to_string(k) + " at " + std::to_string(f));
    const int ix = 1 + static_cast<int>(k++ % 7 == 0 ? 1 : 0);
    EXPECT_EQ(gainant(f, ix, p, 18.5f), scanned(f));
  }
}

TEST_F(GainantTest, EndsOfTheTableGiveTheEndPointsWithoutTestingFe) {
  const std::string p = write_file("analytic.cal", cal_text(analytic_blocks()));
  struct Case {
    float f, fe;
    // Number of the point that must come back: 1 for a request at or below 0.25 Hz, 40 for one at
    // or above 10 Hz.
    int j;
  };
  // Neither end is tested against fe, not even a sample rate far above twice
  // the last frequency, nor a frequency far above fe/2.
  const Case cases[] = {{0.25f, 20, 1},    {0.1f, 20, 1},   {0.0f, 20, 1},    {-5.0f, 20, 1},
                        {10.0f, 20, 40},   {50.0f, 20, 40}, {10.0f, 1000, 40}, {0.2f, 1000, 1},
                        {1e30f, 0.5f, 40}, {-std::numeric_limits<float>::infinity(), 1, 1}};
  for (int ix = 1; ix <= 3; ++ix) {
    for (const Case& c : cases) {
      SCOPED_TRACE("axis " + std::to_string(ix) + " f " + std::to_string(c.f));
      EXPECT_EQ(gainant(c.f, ix, p, c.fe), written_point(ix, c.j));
    }
  }
  clear();
}

TEST_F(GainantTest, SampleRateAboveTwiceTheTableStopsInsideTheTable) {
  const std::string p = write_file("analytic.cal", cal_text(analytic_blocks()));
  // Loads the table so that its listing can be cleared; the exact comparison below then sees the
  // refusal text alone.
  gainant(1.0f, 1, p, 20.0f);
  clear();
  // 1.0 Hz lies inside the table, where the sample rate is tested: 1000 is above 2 * 10 Hz. The
  // same rate passes in the test of the table ends, because those requests are answered earlier.
  EXPECT_EQ(end_status([&] { gainant(1.0f, 2, p, 1000.0f); }), 0);
  EXPECT_EQ(out_.str(), " ***/ FE=   1000.000    \n"
                        " ***/ FMAX IN TABLE =   10.00000    \n"
                        "     impossible !\n"
                        " premature termination\n");
  EXPECT_EQ(err_.str(), "STOP GAINANT        *** ABORTED ! FE > FMAX CAL              ***\n");
}

TEST_F(GainantTest, StopsOfARequest) {
  const std::string p = write_file("analytic.cal", cal_text(analytic_blocks()));
  gainant(1.0f, 1, p, 20.0f);
  struct Case {
    float f;
    std::int32_t ix;
    float fe;
    const char* text;
  };
  // A NaN compares false with every number, so it passes as neither below the table, above it, nor
  // above fe/2. The search then finds no point above it, which gives the "not found" stop.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With fe = 8 the limit is 4 Hz, so 5 and 4.01 are refused although both lie inside the table.
  // The smallest 32-bit integer checks that the axis test holds for extreme values as well as for
  // 0 and 4.
  const Case cases[] = {
      {1.0f, 0, 20, "GAINANT        *** ABORTED ! BAD IX                     ***"},
      {1.0f, 4, 20, "GAINANT        *** ABORTED ! BAD IX                     ***"},
      {1.0f, std::numeric_limits<std::int32_t>::min(), 20,
       "GAINANT        *** ABORTED ! BAD IX                     ***"},
      {5.0f, 1, 8, "GAINANT        *** ABORTED ! F > FE/2                   ***"},
      {4.01f, 3, 8, "GAINANT        *** ABORTED ! F > FE/2                   ***"},
      {nan, 2, 20, "GAINANT        *** ABORTED ! FREQ. NOT FOUND IN CALIFILE***"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.f) + " " + std::to_string(c.ix));
    clear();
    EXPECT_EQ(end_status([&] { gainant(c.f, c.ix, p, c.fe); }), 0);
    // The table is already loaded, so these stops must leave the normal output empty; their text
    // goes to the error output alone.
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(err_.str(), "STOP " + std::string(c.text) + "\n");
  }
  // f at fe/2 exactly is not above it.
  EXPECT_EQ(gainant(4.0f, 3, p, 8.0f), written_point(3, 16));
}

TEST_F(GainantTest, SamePathIsNotReadAgainAnotherPathIs) {
  const std::string p = write_file("first.cal", cal_text(analytic_blocks()));
  gainant(1.0f, 1, p, 20.0f);
  EXPECT_NE(out_.str(), "");
  clear();
  // The driver's path is a 255-character field; trailing blanks do not count.
  const utilitylib::fixed_text<255> padded(p);
  // The blank-filled field and the path with two blanks added must both be recognised as the path
  // already loaded. The empty output checked below is the proof that no second load took place.
  EXPECT_EQ(gainant(0.25f, 2, padded, 20.0f), written_point(2, 1));
  EXPECT_EQ(gainant(0.25f, 3, p + "  ", 20.0f), written_point(3, 1));
  EXPECT_EQ(out_.str(), "");

  const std::string q = write_file(
      "second.cal", cal_text({{"# This is X", {"1.0 0.5 -0.25", "2.0 1.5 0.75"}},
                              {"# This is Y", {"1.0 1.0 1.0", "3.0 2.0 4.0"}},
                              {"# This is Z", {"0.5 8.0 -8.0", "1.5 0.0 0.0"}}}));
  EXPECT_EQ(gainant(1.5f, 1, q, 4.0f), std::complex<float>(1.0f, 0.25f));
  // rfind with position 0 tests whether the output starts with this text, which shows that the new
  // path was opened and read.
  EXPECT_EQ(out_.str().rfind(load_head(q), 0), 0u) << out_.str();
  clear();
  // Back to the first path: read again.
  EXPECT_EQ(gainant(0.25f, 1, p, 20.0f), written_point(1, 1));
  // One table is kept at a time: loading the second file replaced the first, so going back costs a
  // full read with its listing.
  EXPECT_EQ(out_.str().rfind(load_head(p), 0), 0u) << out_.str();
}

// The generation moves with every load begun, a stopped one included, and
// with nothing else: not with a request on the tables loaded, nor a stop of
// a request.
TEST_F(GainantTest, TheGenerationCountsTheLoadsBegun) {
  const std::string p = write_file("first.cal", cal_text(analytic_blocks()));
  const std::string q = write_file("second.cal", cal_text(analytic_blocks()));
  const std::string absent = (dir_ / "absent.cal").string();
  const std::uint64_t g0 = gainantlib::gainant_generation();
  struct Request {
    const char* what;
    std::string path;
    float fe;
    bool stops;
    std::uint64_t loads;  // loads begun since the start
  };
  const Request requests[] = {
      {"first path", p, 20.0f, false, 1},
      {"same path", p, 20.0f, false, 1},
      {"same path, blank-padded", std::string(utilitylib::fixed_text<255>(p).view()), 20.0f, false, 1},
      {"a request that stops", p, 1000.0f, true, 1},
      {"another path", q, 20.0f, false, 2},
      {"back to the first", p, 20.0f, false, 3},
      {"a missing file", absent, 20.0f, true, 4},
      {"the missing file again", absent, 20.0f, true, 5},
      {"another file after them", q, 20.0f, false, 6},
  };
  for (const Request& r : requests) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(end_status([&] { gainant(1.0f, 2, r.path, r.fe); }), r.stops ? 0 : -1);
    EXPECT_EQ(gainantlib::gainant_generation() - g0, r.loads);
  }
}

// ---------------------------------------------------- file structure

TEST_F(GainantTest, MissingFileStopsWithTheCheckLinesAndThePath) {
  const std::string p = (dir_ / "absent.cal").string();
  // The request carries three trailing blanks, yet the messages show the path without them. The
  // heading of the load is printed before the file is found to be missing.
  EXPECT_EQ(end_status([&] { gainant(1.0f, 1, p + "   ", 20.0f); }), 0);
  EXPECT_EQ(out_.str(), kDashes + line("gainant:") + line("file to open :") + line(p) + "  \n" +
                            " veriexi: fichier \"" + p + "\" inexistant\n" +
                            line("gainantlib: fin prematuree") +
                            line("*** gainantlib/r_califile: No calibration file") + p + "\n" +
                            line("*** job aborted !") +
                            line("***/ THE FOLLOWING PATH MAY BE WRONG:") + p + "\n");
  EXPECT_EQ(err_.str(), "STOP R_CALIFILE     *** ABORTED ! BAD PATH FOR CALIFILE      ***\n");
}

TEST_F(GainantTest, Line20MustBeAnAxisHeader) {
  struct Case {
    const char* line20;
    bool passes;
  };
  // The comparison covers ten columns, "# This is" and a blank, and respects case. The
  // nine-character first entry passes because a short line is filled with blanks, while an X in
  // column 10 fails.
  const Case cases[] = {
      {"# This is", true},  // the blank fill supplies column 10
      {"# This is the X axis", true},
      {"# This isX", false},
      {"#This is the X axis", false},
      {"# this is the X axis", false},
      {"", false},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line20);
    clear();
    const std::string p =
        write_file("line20_" + std::to_string(k++) + ".cal",
                   cal_text({{c.line20, {"1.0 2.0 3.0", "2.0 4.0 6.0"}}}));
    // For a good header the call returns and status is -1. The gain is then requested again to
    // check that the block was really stored: halfway between 2 + 3i and 4 + 6i is 3 + 4.5i.
    const int status = end_status([&] { gainant(1.5f, 1, p, 4.0f); });
    if (c.passes) {
      EXPECT_EQ(status, -1);
      EXPECT_EQ(gainant(1.5f, 1, p, 4.0f), std::complex<float>(3.0f, 4.5f));
    } else {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(out_.str(), load_head(p) + line("*** r_califile: bad file structure") +
                                " ***/ THE LINE" + pad72(c.line20) + "\n" +
                                line("***/ SHOULD BE: '# This is the...'"));
      EXPECT_EQ(err_.str(),
                "STOP R_CALIFILE     *** ABORTED ! BAD FILE STRUCTURE         ***\n");
    }
  }
}

TEST_F(GainantTest, EndOfFileBeforeTheEndLineStops) {
  struct Case {
    std::string text;
    std::string last;
  };
  // A block without data lines and no closing line, so the file ends on the second free line after
  // the header.
  std::string head = cal_text({{"# This is X", {}}}, "");
  // The message quotes the last line that could be read, so each case states that line. In the
  // final case END stands directly after a header, where the line is skipped as free text and does
  // not close the table.
  const Case cases[] = {
      {head, "  ---------------------------------------"},
      {cal_text({{"# This is X", {"1.0 2.0 3.0"}}, {"# This is Y", {"1.5 2.5 3.5"}}}, ""),
       "1.5 2.5 3.5"},
      // Without a terminator after it, the last line is still read.
      {cal_text({{"# This is X", {"1.0 2.0 3.0"}}}, "") + "2.0 4.0 6.0", "2.0 4.0 6.0"},
      // The line after a header is free text, even when it reads END.
      {cal_text({}, "") + "# This is X\nEND\n", "END"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    clear();
    const std::string p = write_file("eof_" + std::to_string(k++) + ".cal", c.text);
    EXPECT_EQ(end_status([&] { gainant(1.5f, 1, p, 4.0f); }), 0);
    const std::string tail = line("*** r_califile: abnormal end of file") +
                             line("***/ LAST LINE SHOULD BE: 'END'") +
                             " ***/ BUT LAST LINE IS: " + pad72(c.last) + "\n";
    const std::string out = out_.str();
    // The sizes are unsigned, so an output shorter than the tail would wrap in the subtraction
    // below; the fatal check stops the case first.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(err_.str(), "STOP R_CALIFILE     *** ABORTED ! ABNORMAL END OF FILE       ***\n");
  }
}

TEST_F(GainantTest, AMissingLineAmongTheFirstTwentyIsFatal) {
  std::string t = std::string(kTitle) + "\n";
  // With the title this makes 12 lines, so the file ends before a block header can be reached.
  for (int k = 2; k <= 12; ++k) t += "free line\n";
  const std::string p = write_file("short.cal", t);
  // Status 2 and a runtime error, unlike the STOP with status 0 when a file ends inside its
  // blocks. The title had already been read and printed, so it is the last output.
  EXPECT_EQ(end_status([&] { gainant(1.5f, 1, p, 4.0f); }), 2);
  EXPECT_EQ(out_.str(), load_head(p));
  EXPECT_NE(err_.str().find("Runtime error: End of file"), std::string::npos) << err_.str();
}

TEST_F(GainantTest, FileWithTwoBlocksListsTwoCountsAndLeavesTheThirdAxisEmpty) {
  const std::string p = write_file(
      "two.cal", cal_text({{"# This is X", {"1.0 2.0 3.0", "2.0 4.0 6.0", "3.0 6.0 9.0"}},
                           {"# This is Y", {"1.0 1.0 1.0"}}}));
  EXPECT_EQ(gainant(2.5f, 1, p, 6.0f), std::complex<float>(5.0f, 7.5f));
  const std::string out = out_.str();
  // The line lists as many counts as there were blocks, two here, with no 0 for the missing Z
  // axis.
  const std::string counts = " Numbert of data points: Nx,Ny,Nz=" + I(3) + I(1) + "\n";
  EXPECT_EQ(out.substr(out.size() - counts.size()), counts);
  // An axis without points: the zeroed first point at and below 0 Hz, a
  // fatal table index above it.
  EXPECT_EQ(gainant(0.0f, 3, p, 6.0f), std::complex<float>(0, 0));
  EXPECT_EQ(gainant(-1.0f, 3, p, 6.0f), std::complex<float>(0, 0));
  clear();
  // 0.5 Hz is above the zeroed first frequency, so the request cannot be answered as the low end.
  // The program ends with a runtime error and does not return a gain of 0.
  EXPECT_EQ(end_status([&] { gainant(0.5f, 3, p, 6.0f); }), 2);
  EXPECT_EQ(out_.str(), "");
  EXPECT_NE(err_.str().find("Runtime error: "), std::string::npos) << err_.str();
}

TEST_F(GainantTest, AReloadResetsTheCountsOfEveryAxis) {
  const std::string a = write_file("three.cal", cal_text(analytic_blocks()));
  // Fills the Z axis with 40 points before a file without a Z block is read. Without this step the
  // check for stale points below would prove nothing.
  EXPECT_EQ(gainant(5.0f, 3, a, 20.0f), written_point(3, 20));
  const std::string b = write_file(
      "two.cal", cal_text({{"# This is X", {"1.0 2.0 3.0", "2.0 4.0 6.0"}},
                           {"# This is Y", {"1.0 1.0 1.0", "2.0 1.0 1.0"}}}));
  EXPECT_EQ(gainant(1.5f, 2, b, 4.0f), std::complex<float>(1.0f, 1.0f));
  // The Z axis of the new file has no points: not 40 stale ones.
  clear();
  // Leftover points would answer 1.5 Hz with a gain from the first file; a count reset to 0 leads
  // to the runtime error.
  EXPECT_EQ(end_status([&] { gainant(1.5f, 3, b, 4.0f); }), 2);
  EXPECT_NE(err_.str().find("Runtime error: "), std::string::npos) << err_.str();
}

TEST_F(GainantTest, AFourthBlockIsFatalAfterItsLinesArePrinted) {
  std::vector<Block> blocks;
  for (const char* h : {"# This is X", "# This is Y", "# This is Z", "# This is W"}) {
    blocks.push_back({h, {"1.0 2.0 3.0", "2.0 4.0 6.0"}});
  }
  const std::string p = write_file("four.cal", cal_text(blocks));
  // The fourth header and its two free lines are printed before the error, so the output ends with
  // the block head of W. The loaded axes give no result, as the whole call is ended.
  EXPECT_EQ(end_status([&] { gainant(1.5f, 1, p, 4.0f); }), 2);
  const std::string out = out_.str();
  const std::string tail = block_head("# This is Z") + block_head("# This is W");
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_NE(err_.str().find("Runtime error: "), std::string::npos) << err_.str();
}

TEST_F(GainantTest, A1001stPointIsFatal) {
  std::vector<Block> blocks{{"# This is X", {}}, {"# This is Y", {"1.0 1.0 1.0"}}};
  // One point more than an axis holds; the test with counts 2, 5 and 1000 shows that the
  // thousandth is still accepted.
  for (int j = 1; j <= 1001; ++j) blocks[0].data.push_back(data_line(0.01 * j, 1, 0));
  const std::string p = write_file("long.cal", cal_text(blocks));
  EXPECT_EQ(end_status([&] { gainant(1.5f, 1, p, 40.0f); }), 2);
  const std::string out = out_.str();
  // The output ends with the head of the X block: the error comes while its data are read, before
  // the Y header is reached.
  EXPECT_EQ(out.substr(out.size() - block_head("# This is X").size()), block_head("# This is X"));
  EXPECT_NE(err_.str().find("Runtime error: "), std::string::npos) << err_.str();
}

// ----------------------------------------------------------- data lines

TEST_F(GainantTest, DataLinesMustHoldThreeRealNumbers) {
  struct Case {
    std::string line;
    bool reads;
    std::complex<float> at_1_5;  // axis 1 at 1.5 Hz, between 1 Hz and this line
  };
  const std::string long_tail = pad72("2.0 4.0 6.0");
  const Case cases[] = {
      {"2.0 4.0 6.0", true, {3.0f, 4.5f}},
      {"2.0 4.0 6.0 99.0", true, {3.0f, 4.5f}},  // a fourth number is ignored
      {"  2.00E+00   4.0e0   6.0", true, {3.0f, 4.5f}},
      {"2 4.0 6.0", false, {}},  // an integer field does not read a real
      {"2.0 4.0", false, {}},
      {"2.0", false, {}},
      {"", false, {}},
      {"end", false, {}},
      {"#This is Y", false, {}},
      {"2.0 four 6.0", false, {}},
      // Past column 72 only the first three numbers matter: a further
      // number or a comment there is ignored, but one of the three running
      // past it would lose its tail unseen.
      {long_tail + "      ", true, {3.0f, 4.5f}},
      {long_tail + "7", true, {3.0f, 4.5f}},
      {long_tail + " measured again 12.5", true, {3.0f, 4.5f}},
      {"2.0 4.0 6.0" + std::string(58, ' ') + "notes on the sensor", true, {3.0f, 4.5f}},
      {std::string(61, ' ') + "2.0 4.0 6.0 99.0", true, {3.0f, 4.5f}},
      {std::string(60, ' ') + "2.0 4.0 6.0123", false, {}},
      {std::string(61, ' ') + "2.0 4.0 6.0x", false, {}},
      {pad72("2.0 4.0") + "6.0", false, {}},
      {pad72("2.0") + " 4.0 6.0", false, {}},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.line + "]");
    clear();
    const std::string p = write_file("data_" + std::to_string(k++) + ".cal",
                                     cal_text({{"# This is X", {"1.0 2.0 3.0", c.line}},
                                               {"# This is Y", {"1.0 1.0 1.0"}},
                                               {"# This is Z", {"1.0 1.0 1.0"}}}));
    if (c.reads) {
      std::complex<float> g;
      EXPECT_EQ(end_status([&] { g = gainant(1.5f, 1, p, 4.0f); }), -1);
      EXPECT_EQ(g, c.at_1_5);
      EXPECT_EQ(err_.str(), "");
    } else {
      EXPECT_EQ(end_status([&] { gainant(1.5f, 1, p, 4.0f); }), 0);
      EXPECT_EQ(out_.str(), load_head(p) + block_head("# This is X"));
      EXPECT_EQ(err_.str(), "STOP R_CALIFILE   *** ABORTED ! Input data have a bad format ***\n");
    }
  }
}

TEST_F(GainantTest, TheEndLineAndCommentLinesMayRunPastColumn72) {
  const std::string longer = "# This is X, described at a length well past the seventy-two "
                             "columns that count";
  // The closing line is recognised by its first letters even inside a longer word, "ENDE".
  const std::string last = "ENDE of the table, also written at a length well past the seventy-two "
                           "columns that count";
  const std::string p = write_file(
      "long_comments.cal", cal_text({{longer, {"1.0 2.0 3.0", "2.0 4.0 6.0"}}}, last));
  EXPECT_EQ(gainant(1.5f, 1, p, 4.0f), std::complex<float>(3.0f, 4.5f));
  const std::string out = out_.str();
  EXPECT_NE(out.find(line(longer.substr(0, 72))), std::string::npos) << out;
  // Searching for the cut line together with what follows it shows that nothing past column 72 is
  // printed and that the line ended the reading normally.
  EXPECT_NE(out.find(line(last.substr(0, 72)) + "\n" + line("calibration file is read.")),
            std::string::npos)
      << out;
  EXPECT_EQ(err_.str(), "");
}

}  // namespace

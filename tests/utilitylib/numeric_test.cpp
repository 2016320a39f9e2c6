#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "utilitylib/channels.hpp"
#include "support/awkward_series.hpp"
#include "support/console.hpp"
#include "utilitylib/numeric.hpp"

namespace {

using tervok_test::awkward_series;
using tervok_test::bits_differing;

class NumericTest : public tervok_test::ConsoleTest {
 protected:
  std::string out() const { return out_.str(); }
};

// A free-form integer item after its separating blank.
std::string I(std::int32_t v) {
  // One blank plus a field of 11 makes 12 characters, and -2147483648 fills the field exactly, so
  // with the closing null at most 13 of the 16 bytes are used.
  char buf[16];
  std::snprintf(buf, sizeof buf, " %11d", v);
  return buf;
}

// ---------------------------------------------------------------- arrays

TEST_F(NumericTest, ArrayOperationsElementByElement) {
  std::vector<float> x(4);
  // Element i, counted from 1, becomes i times the step: 0.5, 1.0, 1.5, 2.0.
  utilitylib::arrgen(x, 4, 0.5f);
  EXPECT_EQ(x, (std::vector<float>{0.5f, 1.0f, 1.5f, 2.0f}));

  std::vector<float> y(4, -7.0f);
  // Factor 1 and offset 0 must reproduce x, which also shows that the old -7 values are
  // overwritten. The next call gives 2 * 0.5 - 1 = 0 for the first element.
  utilitylib::arrlin(x, 4, 1.0f, 0.0f, y);
  EXPECT_EQ(y, x);
  utilitylib::arrlin(x, 4, 2.0f, -1.0f, y);
  EXPECT_EQ(y, (std::vector<float>{0.0f, 1.0f, 2.0f, 3.0f}));

  std::vector<float> z(4);
  utilitylib::arrsom(x, y, 4, z);
  EXPECT_EQ(z, (std::vector<float>{0.5f, 2.0f, 3.5f, 5.0f}));
  utilitylib::arrpro(x, y, 4, z);
  EXPECT_EQ(z, (std::vector<float>{0.0f, 1.0f, 3.0f, 6.0f}));

  // The detrend passes the same array as input and output.
  utilitylib::arrdif(x, y, 4, x);
  EXPECT_EQ(x, (std::vector<float>{0.5f, 0.0f, -0.5f, -1.0f}));

  // A count of 3 on four elements leaves the last one at 6, the product computed earlier.
  utilitylib::arrset(z, 3, 9.0f);
  EXPECT_EQ(z, (std::vector<float>{9.0f, 9.0f, 9.0f, 6.0f}));
}

TEST_F(NumericTest, CountsOfZeroOrLessDoNothingAndLargeCountsStayInTheArray) {
  std::vector<float> x{1.0f, 2.0f, 3.0f};
  // The smallest integer is included because a count of that size would overflow if it were
  // negated or reduced by one.
  for (std::int32_t n : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(n);
    utilitylib::arrset(x, n, 5.0f);
    utilitylib::arrgen(x, n, 5.0f);
    utilitylib::arrlin(x, n, 2.0f, 1.0f, x);
    EXPECT_EQ(x, (std::vector<float>{1.0f, 2.0f, 3.0f}));
  }
  // A count beyond the array is cut to the array: the guard element after the
  // span's end is never touched.
  std::vector<float> storage{1.0f, 2.0f, 3.0f, -1.0f};
  std::span<float> s(storage.data(), 3);
  // The values written, 1, 2 and 3, are those already there, so this call can only reveal a write
  // past the span. The arrset call after it shows that the elements inside the span are really
  // written.
  utilitylib::arrgen(s, 1000, 1.0f);
  EXPECT_EQ(storage, (std::vector<float>{1.0f, 2.0f, 3.0f, -1.0f}));
  utilitylib::arrset(s, std::numeric_limits<std::int32_t>::max(), 0.0f);
  EXPECT_EQ(storage, (std::vector<float>{0.0f, 0.0f, 0.0f, -1.0f}));
}

TEST_F(NumericTest, VectorArrayAndComponentsConvertBothWays) {
  const std::vector<float> vecti{1, 2, 3, 4, 5, 6};
  std::vector<float> x(2), y(2), z(2);
  // The vector array holds one x, y, z triple after another, so x takes elements 0 and 3, y takes
  // 1 and 4, and z takes 2 and 5.
  utilitylib::vec_xyz(vecti, x, y, z, 2);
  EXPECT_EQ(x, (std::vector<float>{1, 4}));
  EXPECT_EQ(y, (std::vector<float>{2, 5}));
  EXPECT_EQ(z, (std::vector<float>{3, 6}));

  std::vector<float> back(6, 0.0f);
  // Passing the components as z, y, x shows that the argument position alone decides the place in
  // each triple: (1, 2, 3) comes back as (3, 2, 1).
  utilitylib::xyz_vec(z, y, x, back, 2);
  EXPECT_EQ(back, (std::vector<float>{3, 2, 1, 6, 5, 4}));
}

// -------------------------------------------------------------- lissage

TEST_F(NumericTest, LissageRefusesWithCodeAndLine) {
  struct Case {
    std::int32_t nbp, nlis, ierr;
    const char* line;
  };
  // The upper limit is nbp/2 in integer division and the lower one is 2. With nbp 10, nlis 6
  // exceeds 5 and gives code 1, while nlis 1 gives code 2. With nbp 40 the limit would be 20 and 6
  // would pass, but the count is first cut to the 10 points present, and the message prints the
  // cut count.
  const Case cases[] = {
      {10, 6, 1, " *** lissage: nlis >nbp/2, lissage impossible nlis=     6 nbp=    10\n"},
      {10, 1, 2, " *** lissage: nlis <2, lissage impossible nlis=     1 nbp=    10\n"},
      {0, 2, 1, " *** lissage: nlis >nbp/2, lissage impossible nlis=     2 nbp=     0\n"},
      {10, -3, 2, " *** lissage: nlis <2, lissage impossible nlis=    -3 nbp=    10\n"},
      // A count beyond the 10 points of the array is judged on those points.
      {40, 6, 1, " *** lissage: nlis >nbp/2, lissage impossible nlis=     6 nbp=    10\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each case is compared with the whole captured text, so the message of the previous case has
    // to go first.
    out_.str("");
    std::vector<float> x{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<float> before = x;
    std::int32_t ierr = -99;
    utilitylib::lissage(x, c.nbp, c.nlis, ierr);
    EXPECT_EQ(ierr, c.ierr);
    EXPECT_EQ(out(), c.line);
    // A refusal leaves the series as it was; subtrend depends on this when its smoothing is
    // refused.
    EXPECT_EQ(x, before);
  }
}

TEST_F(NumericTest, LissageEachMeanReusesTheSmoothedValuesBeforeIt) {
  struct Case {
    std::vector<float> x;
    std::int32_t nlis;
    std::vector<float> want;
  };
  // Worked by hand in single precision; the second line shows the in-place
  // effect (x(3) = (3 + 9 + 0)/3 with the smoothed x(2)), the next ones the
  // windows of an even length (i - nlis/2 to i + nlis/2 - 1) and the ends
  // shrinking to one point. Five points with nlis 3 would be refused
  // (5/2 = 2), so the odd cases have six.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6}, 3, {1, 2, 3, 4, 5, 6}},
      {{0, 0, 9, 0, 0, 0}, 3, {0, 3, 4, 1.3333334f, 0.44444445f, 0}},
      {{1, 2, 3, 4, 5}, 2, {1, 1.5f, 2.25f, 3.125f, 5}},
      {{0, 0, 0, 0, 0, 0, 0, 4}, 4, {0, 0, 0, 0, 0, 0, 1.3333334f, 4}},
      {{4, 0, 0, 0, 0, 0, 0, 0},
       4,
       {4, 1.3333334f, 1.3333334f, 0.6666667f, 0.5f, 0.29166669f, 0.09722223f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.x) + " nlis " + std::to_string(c.nlis));
    std::vector<float> x = c.x;
    std::int32_t ierr = -1;
    utilitylib::lissage(x, static_cast<std::int32_t>(x.size()), c.nlis, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(x, c.want);
  }
  EXPECT_EQ(out(), "");
}

// The running mean worked in plain loops: each window summed from its first
// point to its last, starting from 0, in single precision, and stored at once.
std::vector<float> in_order_lissage(std::vector<float> x, std::int32_t nbp, std::int32_t nlis) {
  for (std::int32_t i = 1; i <= nbp; ++i) {
    std::int32_t len = nlis;
    if (i <= nlis / 2) len = 2 * i - 1;
    if (i > nbp - nlis / 2) len = 2 * (nbp - i) + 1;
    float sum = 0.0f;
    for (std::int32_t k = i - len / 2; k < i - len / 2 + len; ++k) sum += x[k - 1];
    x[i - 1] = sum / static_cast<float>(len);
  }
  return x;
}

struct MeanCase {
  std::int32_t nbp, nlis;
};
// Even and odd lengths, the smallest accepted, nlis at nbp/2 and just below,
// and the length of a timing window.
const MeanCase kMeanCases[] = {{4, 2},   {5, 2},    {6, 3},     {7, 3},      {9, 4},
                               {10, 5},  {11, 5},   {64, 2},    {64, 31},    {64, 32},
                               {65, 32}, {100, 7},  {257, 64},  {2048, 512}, {2048, 511},
                               {2048, 427}, {2049, 1024}};

// Each mean must be the sum of its window from its first point to its last,
// starting from 0, in single precision: the order of the additions shows in
// the last bits, so the series mixes magnitudes and signed zeros, and every
// value is compared bit for bit with that sum worked here in plain loops.
TEST_F(NumericTest, LissageSumsEachWindowInItsOrder) {
  std::uint32_t seed = 12345u;
  for (const MeanCase& c : kMeanCases) {
    SCOPED_TRACE(std::to_string(c.nbp) + " " + std::to_string(c.nlis));
    std::vector<float> x = awkward_series(static_cast<std::size_t>(c.nbp), seed++);
    const std::vector<float> want = in_order_lissage(x, c.nbp, c.nlis);
    std::int32_t ierr = -1;
    utilitylib::lissage(x, c.nbp, c.nlis, ierr);
    EXPECT_EQ(ierr, 0);
    EXPECT_EQ(bits_differing(x, want), 0u);
  }
  EXPECT_EQ(out(), "");
}

// The three series smoothed side by side must each come out bit for bit as
// the in-order sum gives it alone: three different series of every case, so
// that a sum taken from the wrong series or in another order shows.
TEST_F(NumericTest, LissageXyzGivesEachSeriesItsOwnSums) {
  std::uint32_t seed = 777u;
  for (const MeanCase& c : kMeanCases) {
    SCOPED_TRACE(std::to_string(c.nbp) + " " + std::to_string(c.nlis));
    const auto n = static_cast<std::size_t>(c.nbp);
    std::vector<float> series[3] = {awkward_series(n, seed++), awkward_series(n, seed++),
                                    awkward_series(n, seed++)};
    // The middle series at a thousand times the scale of the others.
    for (float& v : series[1]) v *= 1024.0f;
    std::vector<float> want[3];
    for (int a = 0; a < 3; ++a) want[a] = in_order_lissage(series[a], c.nbp, c.nlis);
    std::int32_t ierr[3] = {-1, -1, -1};
    utilitylib::lissage_xyz(series[0], series[1], series[2], c.nbp, c.nlis, ierr[0], ierr[1],
                            ierr[2]);
    for (int a = 0; a < 3; ++a) {
      SCOPED_TRACE(a);
      EXPECT_EQ(ierr[a], 0);
      EXPECT_EQ(bits_differing(series[a], want[a]), 0u);
    }
  }
  EXPECT_EQ(out(), "");
}

// Refusals, counts cut to arrays of different sizes and series that share
// elements give what lissage on x, then y, then z gives: codes, lines in that
// order, and values bit for bit.
TEST_F(NumericTest, LissageXyzOtherwiseAsLissageOnEachInTurn) {
  struct Case {
    const char* what;
    std::size_t nx, ny, nz;  // sizes of the three series
    std::int32_t nbp, nlis;
    std::ptrdiff_t y_at, z_at;  // offsets of y and z from x in one storage; -1: own arrays
    std::int32_t ierrx, ierry, ierrz;
    const char* lines;
  };
  const Case cases[] = {
      {"nlis above nbp/2", 10, 10, 10, 10, 6, -1, -1, 1, 1, 1,
       " *** lissage: nlis >nbp/2, lissage impossible nlis=     6 nbp=    10\n"
       " *** lissage: nlis >nbp/2, lissage impossible nlis=     6 nbp=    10\n"
       " *** lissage: nlis >nbp/2, lissage impossible nlis=     6 nbp=    10\n"},
      {"nlis below 2", 10, 10, 10, 10, 1, -1, -1, 2, 2, 2,
       " *** lissage: nlis <2, lissage impossible nlis=     1 nbp=    10\n"
       " *** lissage: nlis <2, lissage impossible nlis=     1 nbp=    10\n"
       " *** lissage: nlis <2, lissage impossible nlis=     1 nbp=    10\n"},
      {"count 0", 10, 10, 10, 0, 2, -1, -1, 1, 1, 1,
       " *** lissage: nlis >nbp/2, lissage impossible nlis=     2 nbp=     0\n"
       " *** lissage: nlis >nbp/2, lissage impossible nlis=     2 nbp=     0\n"
       " *** lissage: nlis >nbp/2, lissage impossible nlis=     2 nbp=     0\n"},
      {"count beyond all three arrays", 40, 40, 40, 41, 20, -1, -1, 0, 0, 0, ""},
      {"y shorter: refused for y alone", 40, 30, 40, 40, 16, -1, -1, 0, 1, 0,
       " *** lissage: nlis >nbp/2, lissage impossible nlis=    16 nbp=    30\n"},
      {"z shorter, still accepted", 41, 41, 33, 41, 16, -1, -1, 0, 0, 0, ""},
      {"y is x", 40, 40, 40, 40, 9, 0, -1, 0, 0, 0, ""},
      {"z starts inside y", 40, 40, 40, 40, 9, 50, 70, 0, 0, 0, ""},
      {"z ends just before x", 40, 40, 40, 40, 9, 90, -40, 0, 0, 0, ""},
  };
  std::uint32_t seed = 4242u;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One storage holds x at 40 and, for a given offset, y or z after it.
    const std::vector<float> start = awkward_series(200, seed++);
    std::vector<float> apart[2] = {awkward_series(c.ny, seed++), awkward_series(c.nz, seed++)};
    std::vector<float> storage = start;
    std::vector<float> copies[2] = {apart[0], apart[1]};
    const auto spans = [&](std::vector<float>& s, std::vector<float> (&own)[2]) {
      float* x = s.data() + 40;
      const std::span<float> xs(x, c.nx);
      const std::span<float> ys = c.y_at == -1 ? std::span<float>(own[0]) : std::span<float>(x + c.y_at, c.ny);
      const std::span<float> zs = c.z_at == -1 ? std::span<float>(own[1]) : std::span<float>(x + c.z_at, c.nz);
      return std::array<std::span<float>, 3>{xs, ys, zs};
    };
    const auto want = spans(storage, copies);
    std::int32_t want_ierr[3] = {-1, -1, -1};
    out_.str("");
    for (int a = 0; a < 3; ++a) utilitylib::lissage(want[a], c.nbp, c.nlis, want_ierr[a]);
    const std::string want_lines = out();

    std::vector<float> got_storage = start;
    std::vector<float> got_copies[2] = {apart[0], apart[1]};
    const auto got = spans(got_storage, got_copies);
    std::int32_t ierr[3] = {-1, -1, -1};
    out_.str("");
    utilitylib::lissage_xyz(got[0], got[1], got[2], c.nbp, c.nlis, ierr[0], ierr[1], ierr[2]);
    EXPECT_EQ(out(), c.lines);
    EXPECT_EQ(want_lines, c.lines);
    EXPECT_EQ(ierr[0], c.ierrx);
    EXPECT_EQ(ierr[1], c.ierry);
    EXPECT_EQ(ierr[2], c.ierrz);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(ierr[a], want_ierr[a]);
    EXPECT_EQ(bits_differing(got_storage, storage), 0u);
    for (int a = 0; a < 2; ++a) EXPECT_EQ(bits_differing(got_copies[a], copies[a]), 0u);
  }
}

TEST_F(NumericTest, LissageAcceptsNlisUpToHalfTheCount) {
  std::int32_t ierr = -1;
  std::vector<float> x(10, 2.0f);
  utilitylib::lissage(x, 10, 5, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(x, std::vector<float>(10, 2.0f));
  std::vector<float> y(5, 3.0f);
  // Integer division makes 5/2 equal to 2, so nlis 2 is the largest value accepted for five
  // points.
  utilitylib::lissage(y, 5, 2, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(out(), "");
}

TEST_F(NumericTest, SubtrendRemovesTheRunningMean) {
  std::vector<float> x{0, 0, 9, 0, 0, 0};
  std::vector<float> work(6, 99.0f);
  std::int32_t ierr = -1;
  // The smoothed series ends up in work and x becomes the original minus that mean: the third
  // point is 9 - 4 = 5. The 99 values show that work needs no preparation by the caller.
  utilitylib::subtrend(x, work, 6, 3, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(work, (std::vector<float>{0, 3, 4, 1.3333334f, 0.44444445f, 0}));
  EXPECT_EQ(x, (std::vector<float>{0, -3, 5, -1.3333334f, -0.44444445f, 0}));
}

TEST_F(NumericTest, SubtrendWithARefusedSmoothingGivesZeros) {
  std::vector<float> x{1, -2, 3, 4};
  std::vector<float> work(4);
  std::int32_t ierr = -1;
  // With four points the limit is 2, so nlis 3 is refused. Work then still holds the unsmoothed
  // copy of x, and the subtraction yields zeros. A caller must therefore look at ierr to tell this
  // from a series without fluctuations.
  utilitylib::subtrend(x, work, 4, 3, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(x, std::vector<float>(4, 0.0f));
  EXPECT_EQ(work, (std::vector<float>{1, -2, 3, 4}));
  EXPECT_EQ(out(), " *** lissage: nlis >nbp/2, lissage impossible nlis=     3 nbp=     4\n");
}

// -------------------------------------------------------------- interpo

const std::vector<std::int32_t> kMils1{0, 1000, 2000};
// Values at the times in kMils1, equal to the time divided by 100, which makes expected results
// easy to check: time 1500 gives 15.
const std::vector<float> kTab1{0, 10, 20};
// First line of the text printed by every interpo refusal checked here; the lines after it depend
// on the code.
const std::string kHeader = " ***utilitylib/interpo: interpollation impossible\n";

TEST_F(NumericTest, InterpoOnAndBetweenGridTimes) {
  // The wanted times are deliberately out of order, as interpo must find the interval for each one
  // separately. The gap of 1000 equals the tolerance and is still accepted; the test for failure 5
  // lowers the tolerance to 999.
  const std::vector<std::int32_t> mils2{1500, 1000, 2000, 0, 250};
  std::vector<float> tab2(5, -1.0f);
  std::int32_t ierr = -1;
  utilitylib::interpo(kTab1, kMils1, 3, tab2, mils2, 5, 1000, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(tab2, (std::vector<float>{15, 10, 20, 0, 2.5f}));
  EXPECT_EQ(out(), "");
}

TEST_F(NumericTest, InterpoMultipliesBeforeDividing) {
  // 0.3f * 1000 / 3000 rounds to 0.1f; 0.3f * (1000 / 3000) would not.
  const std::vector<std::int32_t> mils1{0, 3000};
  const std::vector<float> tab1{0, 0.3f};
  const std::vector<std::int32_t> mils2{1000, 3000};
  std::vector<float> tab2(2);
  std::int32_t ierr = -1;
  utilitylib::interpo(tab1, mils1, 2, tab2, mils2, 2, 3000, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(tab2[0], 0.1f);
  EXPECT_EQ(tab2[1], 0.3f);
}

TEST_F(NumericTest, InterpoRefusesShortSeries) {
  std::vector<float> tab2{7, 7};
  std::int32_t ierr = -1;
  // Both count checks come before any output is written, so the 7s in tab2 survive, unlike in
  // failures 3 to 5, which fill the rest with zeros.
  utilitylib::interpo(kTab1, kMils1, 1, tab2, kMils1, 2, 1000, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(out(), kHeader + " " + "   n1=" + I(1) + "\n");
  out_.str("");
  utilitylib::interpo(kTab1, kMils1, 3, tab2, kMils1, -4, 1000, ierr);
  EXPECT_EQ(ierr, 2);
  EXPECT_EQ(out(), kHeader + " " + "   n2=" + I(-4) + "\n");
  EXPECT_EQ(tab2, (std::vector<float>{7, 7}));
}

TEST_F(NumericTest, InterpoAfterTheLastTimeIsFailure3) {
  // Points before the failing one are interpolated, the others are 0.
  const std::vector<std::int32_t> mils2{500, 2500, 1500};
  std::vector<float> tab2(3, 99.0f);
  std::int32_t ierr = -1;
  utilitylib::interpo(kTab1, kMils1, 3, tab2, mils2, 3, 1000, ierr);
  EXPECT_EQ(ierr, 3);
  EXPECT_EQ(tab2, (std::vector<float>{5, 0, 0}));
  EXPECT_EQ(out(), kHeader + " " + "   for i= " + I(2) + "  in tab2, time " + I(2500) +
                       "  is out of time range of tab1: " + I(0) + "  - " + I(2000) + "\n" +
                       " time " + I(0) + I(0) + I(2) + I(500) + "  is out of interval :\n" +
                       "      " + I(0) + I(0) + I(0) + I(0) + "  - " + I(0) + I(0) + I(2) +
                       I(0) + "\n" + " anomalie " + I(3) +
                       "  bornes temps1 mal adaptees au temps2\n");
}

TEST_F(NumericTest, InterpoBeforeTheFirstTimeIsFailure4) {
  // The range printed for this failure is the first interval, 0 to 1000, not the whole series as
  // in failure 3. Time -1 splits into three zeros and -1 milliseconds.
  const std::vector<std::int32_t> mils2{500, -1};
  std::vector<float> tab2(2, 99.0f);
  std::int32_t ierr = -1;
  utilitylib::interpo(kTab1, kMils1, 3, tab2, mils2, 2, 1000, ierr);
  EXPECT_EQ(ierr, 4);
  EXPECT_EQ(tab2, (std::vector<float>{5, 0}));
  // No blank before "is out of interval :" in this failure.
  EXPECT_EQ(out(), kHeader + " " + "   for i= " + I(2) + "  in tab2, time " + I(-1) +
                       "  is out of time range " + I(0) + "  - " + I(1000) + "\n" + " time " +
                       I(0) + I(0) + I(0) + I(-1) + " is out of interval :\n" + "      " + I(0) +
                       I(0) + I(0) + I(0) + "  - " + I(0) + I(0) + I(1) + I(0) + "\n" +
                       " anomalie " + I(4) + "  mauvais cadre pour temps1\n");
}

TEST_F(NumericTest, InterpoGapAboveToleranceIsFailure5) {
  // The very first point falls in a gap that is too wide, so both results are 0. The interval is
  // named by its positions counted from 1: time 1500 lies between points 2 and 3.
  const std::vector<std::int32_t> mils2{1500, 500};
  std::vector<float> tab2(2, 99.0f);
  std::int32_t ierr = -1;
  utilitylib::interpo(kTab1, kMils1, 3, tab2, mils2, 2, 999, ierr);
  EXPECT_EQ(ierr, 5);
  EXPECT_EQ(tab2, (std::vector<float>{0, 0}));
  EXPECT_EQ(out(), kHeader + " " + "   for i= " + I(1) + "  in tab2, at time " + I(1500) +
                       "  HMSmS=" + I(0) + I(0) + I(1) + I(500) + "\n" + " " + "   delta T=" +
                       I(1000) + "  = " + I(2000) + " -" + I(1000) + "  for j1,j2=" + I(2) +
                       I(3) + "\n" + " " + "   est plus grand que " + I(999) + "\n" +
                       " anomalie " + I(5) + "  tolerence trop petite\n");
}

TEST_F(NumericTest, InterpoGapBeyondTheIntegerRangeIsReportedNotOverflowed) {
  const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
  const std::vector<std::int32_t> mils1{lo, hi};
  const std::vector<float> tab1{1, 2};
  const std::vector<std::int32_t> mils2{0, 1};
  std::vector<float> tab2(2);
  std::int32_t ierr = -1;
  // The true gap, 4294967295, does not fit in 32 bits and is printed as the largest integer. The
  // tolerance has that same value, so a comparison made on the limited gap would let it pass; code
  // 5 requires comparing the true gap.
  utilitylib::interpo(tab1, mils1, 2, tab2, mils2, 2, hi, ierr);
  EXPECT_EQ(ierr, 5);
  EXPECT_NE(out().find(" " + std::string("   delta T=") + I(hi) + "  = " + I(hi) + " -" + I(lo) +
                       "  for j1,j2=" + I(1) + I(2) + "\n"),
            std::string::npos)
      << out();
}

TEST_F(NumericTest, InterpoEqualNeighbourTimesTakeTheFirstValue) {
  const std::vector<std::int32_t> mils1{1000, 1000, 2000};
  const std::vector<float> tab1{7, 9, 20};
  const std::vector<std::int32_t> mils2{1000, 1500};
  std::vector<float> tab2(2);
  std::int32_t ierr = -1;
  // Time 1000 matches the pair of equal times, where dividing by the zero gap would not give a
  // usable number; the first value, 7, is taken. Time 1500 starts from the second value of the
  // pair: 9 + 11 * 500 / 1000 = 14.5.
  utilitylib::interpo(tab1, mils1, 3, tab2, mils2, 2, 1000, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(tab2, (std::vector<float>{7, 14.5f}));
}

// --------------------------------------------------------------- modpha

TEST_F(NumericTest, ModphaModulusAndPhaseInDegrees) {
  struct Case {
    std::complex<float> c;
    float amod, phase;
  };
  // The cases cover a zero real part, the negative real axis and a negative phase, where a plain
  // arctangent of the quotient would fail or lose the quadrant. For zero the modulus is 0 and the
  // phase is 45 by convention of this routine.
  const Case cases[] = {
      {{0, 1}, 1, 90},  {{-1, 0}, 1, 180}, {{0, 0}, 0, 45},
      {{3, 4}, 5, 53.130104f}, {{1, -1}, 1.4142135f, -45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.c));
    float amod = -1, phase = -1;
    utilitylib::modpha(c.c, amod, phase);
    EXPECT_EQ(amod, c.amod);
    EXPECT_EQ(phase, c.phase);
  }
}

// --------------------------------------------------------------- random

// Expected deviates of the RAN1 generator, computed outside this code by an
// independent script in exact integer arithmetic with single-precision
// rounding of each table entry.
const std::array<float, 3> kSeedMinus1{0.3900424838066101f, 0.1711484044790268f,
                                       0.642383873462677f};
const std::array<float, 3> kSeedMin{0.9226791858673096f, 0.8303501009941101f,
                                    0.05112435668706894f};
const std::array<float, 3> kSeedMinPlus1{0.1506575495004654f, 0.23891086876392365f,
                                         0.3810366988182068f};

// Draws three deviates after seeding. The first call with a negative seed restarts the generator
// and sets idum to 1, so the next two calls continue the sequence instead of restarting it.
std::array<float, 3> three_deviates(std::int32_t seed) {
  std::array<float, 3> r{};
  std::int32_t idum = seed;
  for (float& v : r) {
    utilitylib::randgen71(v, idum);
    EXPECT_EQ(idum, 1);
  }
  return r;
}

TEST_F(NumericTest, Randgen71NegativeSeedRestartsTheSameSequence) {
  EXPECT_EQ(three_deviates(-1), kSeedMinus1);
  // The repeat begins after three deviates have been drawn, so equality shows that the restart
  // discards the earlier state.
  EXPECT_EQ(three_deviates(-1), kSeedMinus1);
}

TEST_F(NumericTest, Randgen71SeedsNearTheMostNegativeIntegerDoNotOverflow) {
  EXPECT_EQ(three_deviates(std::numeric_limits<std::int32_t>::min()), kSeedMin);
  // The neighbouring seed has its own expected sequence, so the smallest integer may not simply be
  // replaced by the one above it.
  EXPECT_EQ(three_deviates(std::numeric_limits<std::int32_t>::min() + 1), kSeedMinPlus1);
}

TEST_F(NumericTest, Randgen71DeviatesLieInTheUnitInterval) {
  std::int32_t idum = -12345;
  for (int k = 0; k < 5000; ++k) {
    // The start value lies outside the interval, so a call that leaves r unwritten fails as well.
    float r = -1;
    utilitylib::randgen71(r, idum);
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
  }
}

// The checks below need the generator as a fresh process has it, so they run
// in a child process of their own (re-executed, not forked).
class FreshProcess : public ::testing::Test {
 protected:
  // The style must be set before EXPECT_EXIT starts its child. The test framework restores its
  // flags after each test, so the choice does not reach other tests.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Ends the child with status 0 when every value matches, 1 otherwise.
[[noreturn]] void exit_matching(const std::vector<float>& got, const std::vector<float>& want) {
  std::exit(got == want ? 0 : 1);
}

TEST_F(FreshProcess, Crandom01SequenceIsTheSameInEveryRun) {
  // In the macro argument a comma outside parentheses would split the statement, so keep each
  // declaration separate when editing these blocks.
  EXPECT_EXIT(
      {
        std::vector<float> got;
        for (int k = 0; k < 5; ++k) {
          float x = 0;
          // The second argument scales the deviate: the fifth call asks for 2 and must give twice
          // 0.58145.
          utilitylib::crandom01(x, k == 4 ? 2.0f : 1.0f);
          got.push_back(x);
        }
        exit_matching(got, {0.31275641918182373f, 0.14568392932415009f, 0.6177968382835388f,
                            0.23600362241268158f, 2.0f * 0.5814515352249146f});
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FreshProcess, Randgen71FirstCallFillsTheTableWhateverTheSeed) {
  EXPECT_EXIT(
      {
        std::vector<float> got(3);
        std::int32_t idum = 0;
        for (float& v : got) utilitylib::randgen71(v, idum);
        exit_matching(got, {0.27427199482917786f, 0.5690608620643616f, 0.32530295848846436f});
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(FreshProcess, Randgen71FirstCallAboveTheOffsetMayStop) {
  // A first seed of 54774 gives a negative state that still indexes the table;
  // 60000 gives the index -34 and stops.
  EXPECT_EXIT(
      {
        float r = 0;
        std::int32_t idum = 54774;
        utilitylib::randgen71(r, idum);
        std::exit(r == 0.7533231973648071f && idum == 1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  // The stop itself ends with status 0, so the status alone proves little: the expected message
  // identifies the stop, and the exit with 1 after the call makes a normal return fail.
  EXPECT_EXIT(
      {
        float r = 0;
        std::int32_t idum = 60000;
        utilitylib::randgen71(r, idum);
        std::exit(1);
      },
      ::testing::ExitedWithCode(0), "STOP \\*\\*\\* randgen71 : j > 97 or < 1");
}

}  // namespace

#include "tervok_Kelvanor/run_setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "utilitylib/channels.hpp"
#include "support/console.hpp"

namespace {

constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();

TEST(WindowCounts, RoundsTheWindowsOfTheAskedPeriod) {
  struct Case {
    float duree;
    std::int32_t nbp;
    float fe;
    std::int32_t nbseq, ntheor, nprati;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      // 2.10 minutes at 128 Hz in windows of 2048 points: int(126/16 + 0.5).
      {2.10f, 2048, 128.0f, 8, 126 * 128, 8 * 2048},
      // 2.10 minutes at 16 Hz in windows of 256 points: the example's counts.
      {2.10f, 256, 16.0f, 8, 2016, 2048},
      // Half a window rounds up, just below half rounds down.
      {0.2f, 256, 16.0f, 1, 192, 256},    // 12 s / 16 s + 0.5 = 1.25
      {0.4f, 256, 16.0f, 2, 384, 512},    // 24 s / 16 s + 0.5 = 2.0
      {0.39f, 256, 16.0f, 1, 374, 256},   // 23.4 s / 16 s + 0.5 = 1.96
      // No window rounds to one; a negative count is kept.
      {0.0f, 32, 16.0f, 1, 0, 32},
      {-1.0f, 256, 16.0f, -3, -959, -768},
      // Counts beyond 32 bits saturate, and so does their product.
      {1.0e30f, 2048, 128.0f, int_max, int_max, int_max},
      {-1.0e30f, 2048, 128.0f, int_min, int_min, int_min},
      {inf, 2048, 128.0f, int_max, int_max, int_max},
      {3.0e7f, 8, 128.0f, int_max, int_max, int_max},
      // A duration that is not a number gives no window count, so one window.
      {nan, 256, 16.0f, 1, 0, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duree << " min, " << c.nbp << " points, " << c.fe);
    std::int32_t nbseq = 0, ntheor = 0, nprati = 0;
    tervok::window_counts(c.duree, c.nbp, c.fe, nbseq, ntheor, nprati);
    EXPECT_EQ(nbseq, c.nbseq);
    EXPECT_EQ(ntheor, c.ntheor);
    EXPECT_EQ(nprati, c.nprati);
  }
}

TEST(CalibrationPath, JoinsDirectoryProjectExperimentAndNumber) {
  struct Case {
    const char* pathcal;
    const char* mission;
    const char* expename;
    std::int32_t satnum;
    std::string path;
  };
  const Case cases[] = {
      {"/data/cal", "PROJ", "EXP", 1, "/data/cal/PROJ_EXP1.cal"},
      {"/data/cal    ", "PROJ    ", "EXP  ", 1, "/data/cal/PROJ_EXP1.cal"},
      {"cal/", "SYNTH", "MAG", 1, "cal//SYNTH_MAG1.cal"},
      {"d", "P", "E", -12, "d/P_E-12.cal"},
      {"d", "P", "E", int_min, "d/P_E-2147483648.cal"},
      {"", "P", "E", 0, "/P_E0.cal"},
      // Inner blanks stay; only trailing ones are dropped.
      {"my dir", "A B", "C D", 7, "my dir/A B_C D7.cal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    utilitylib::fixed_text<255> pathfil = "previous value";
    tervok::calibration_path(c.pathcal, c.mission, c.expename, c.satnum, pathfil);
    EXPECT_EQ(pathfil.view(), utilitylib::fixed_text<255>(c.path).view());
  }
}

TEST(CalibrationPath, IsCutToTheLengthOfItsText) {
  const std::string dir(250, 'd');
  utilitylib::fixed_text<255> pathfil;
  tervok::calibration_path(dir, "PROJ", "EXP", 1, pathfil);
  EXPECT_EQ(pathfil.view(), dir + "/PROJ");
}

using AskedPeriod = tervok_test::ConsoleTest;

TEST_F(AskedPeriod, HoldsTheRecordFoundOrEndsTheRunWithItsCode) {
  struct Case {
    std::int32_t hour, minute;
    double seconds;
    float duree;
    double secpo;
    bool inside;
    std::int32_t iprem;
    double secd1, secd2;
  };
  const Case cases[] = {
      {15, 10, 55.0025, 2.10f, 54655.0625, true, 0, 54655.0025, 54655.0025 + 126.0},
      // On the asked start with no duration: the record is inside.
      {15, 10, 50.0, 0.0f, 54650.0, true, 0, 54650.0, 54650.0},
      {1, 0, 0.0, 1.0f, 3599.5, false, 2, 3600.0, 3660.0},
      {1, 0, 0.0, 1.0f, 3660.25, false, 3, 3600.0, 3660.0},
      // A negative duration ends the period before its start.
      {1, 0, 0.0, -1.0f, 3600.0, false, 3, 3600.0, 3540.0},
      // An hour far beyond a day does not overflow the products.
      {1000000, 0, 0.0, 1.0f, 0.0, false, 2, 3.6e9, 3.6e9 + 60.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secpo);
    out_.str("");
    auto run = std::make_unique<tervok::run_state>();
    run->donpos = {2000, 9, 24, c.hour, c.minute};
    run->donposd = c.seconds;
    run->duree = c.duree;
    run->secpo = c.secpo;
    EXPECT_EQ(tervok::position_in_period(*run), c.inside);
    EXPECT_EQ(run->iprem, c.iprem);
    EXPECT_DOUBLE_EQ(run->secd1, c.secd1);
    // The duration is turned into seconds in single precision.
    EXPECT_DOUBLE_EQ(run->secd2, c.secd1 + static_cast<double>(c.duree * 60.0f));
    EXPECT_NEAR(run->secd2, c.secd2, 1e-5);
    if (c.inside) {
      EXPECT_EQ(out_.str(), "");
    }
  }
}

TEST_F(AskedPeriod, ReportsTheThreeTimesOfARecordOutsideIt) {
  auto run = std::make_unique<tervok::run_state>();
  run->donpos = {2000, 9, 24, 1, 0};
  run->duree = 1.0f;
  run->secpo = 3599.5;
  EXPECT_FALSE(tervok::position_in_period(*run));
  EXPECT_EQ(out_.str(),
            " positioning before asked time period\n"
            " no production of result data file\n"
            " secd1,secd2,secpo=   3600.00000000000        3660.00000000000     "
            "   3599.50000000000     \n");
}

using WindowArrays = tervok_test::ConsoleTest;

TEST_F(WindowArrays, AreAllocatedWithTheirStartingValuesAndReleasedOnce) {
  auto run = std::make_unique<tervok::run_state>();
  run->nbp = 4;
  ASSERT_TRUE(tervok::allocate_window_arrays(*run));
  EXPECT_EQ(out_.str(), "");
  for (const auto* v : {&run->xfo, &run->yfo, &run->zfo, &run->xtr, &run->ytr, &run->ztr}) {
    EXPECT_EQ(*v, std::vector<float>(4, 0.0f));
  }
  EXPECT_EQ(run->sph, std::vector<double>(4, 0.0));
  EXPECT_EQ(run->spe, std::vector<std::complex<float>>(4));
  ASSERT_EQ(run->datim.size(), 4u);
  for (const auto& t : run->datim) EXPECT_EQ(t.view(), std::string(29, ' '));
  EXPECT_EQ(run->erralloc, (std::array<std::int32_t, 9>{}));

  // Allocated arrays are released silently; a second release finds none of
  // them and names each in the release order.
  EXPECT_TRUE(tervok::release_window_arrays(*run));
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(run->xfo.empty() && run->sph.empty() && run->spe.empty() && run->datim.empty());
  EXPECT_TRUE(tervok::release_window_arrays(*run));
  std::string want;
  for (const char* name : {"datim", "xfo", "yfo", "zfo", "xtr", "ytr", "ztr", "spe", "sph"}) {
    want += std::string(" TERVOK_RTS  Attempt to deallocate a non allocated pointer") + name + "\n";
  }
  EXPECT_EQ(out_.str(), want);
  EXPECT_EQ(err_.str(), "");
}

using EndOfRun = tervok_test::ConsoleTest;

TEST_F(EndOfRun, WritesTheBannerTheBellsAndTheWarningSummary) {
  const std::string banner =
      "\n " + std::string(72, '-') + "\n Termine\n " + std::string(72, '-') + "\n \a\n \a\n";
  struct Case {
    std::int32_t iano, iseq, nbseq, iseqm;
    std::string err;
  };
  const Case cases[] = {
      // The end of the level-1 file in the twelfth of twelve windows.
      {21, 11, 12, 1,
       "WARN: tervok: iano=          21 iseq/nbseq=   11/   12  2007 -03-23 12:04:16.125000\n"},
      // An anomalous last window with no window missing.
      {3, 12, 12, 0,
       "WARN: tervok: iano=           3 iseq/nbseq=   12/   12  2007 -03-23 12:04:16.125000\n"},
      // Windows missing after a window that was not anomalous.
      {0, 4, 12, 8,
       "WARN: tervok: iano=           0 iseq/nbseq=    4/   12  2007 -03-23 12:04:16.125000\n"},
      // All asked windows produced, the last one without anomaly: no line.
      {0, 12, 12, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    out_.str("");
    err_.str("");
    auto run = std::make_unique<tervok::run_state>();
    run->nbp = 2;
    ASSERT_TRUE(tervok::allocate_window_arrays(*run));
    run->iano = c.iano;
    run->iseq = c.iseq;
    run->nbseq = c.nbseq;
    run->iseqm = c.iseqm;
    run->decoded.iyear = 2007;
    run->decoded.imon = 3;
    run->decoded.iday = 23;
    run->decoded.ih = 12;
    run->decoded.im = 4;
    run->decoded.is = 16;
    run->ims = 125;
    run->imm = 0;
    tervok::end_of_run(*run);
    EXPECT_EQ(out_.str(), banner);
    EXPECT_EQ(err_.str(), c.err);
  }
}

}  // namespace

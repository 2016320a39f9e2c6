#include "tervok_Kelvanor/window_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "utilitylib/channels.hpp"
#include "utilitylib/slots.hpp"
#include "support/console.hpp"

namespace {

using utilitylib::fixed_text;
using utilitylib::slot_of;

constexpr std::string_view record_format = "(a27,1x,f8.3,1x,f9.4,3(1x,f10.6))";

// One time-vector record: its time in microseconds after 2000-09-24 00:00:00
// (a negative value falls on the day before), rate, phase and components.
struct rec {
  long long us;
  double rate;
  double phase;
  double x, y, z;
};

std::string iso_text(long long us) {
  int day = 24;
  if (us < 0) {
    us += 86400000000LL;
    day = 23;
  } else if (us >= 86400000000LL) {
    us -= 86400000000LL;
    day = 25;
  }
  const long long s = us / 1000000;
  char buf[40];
  std::snprintf(buf, sizeof buf, "2000-09-%02dT%02lld:%02lld:%02lld.%06lldZ", day, s / 3600,
                s / 60 % 60, s % 60, us % 1000000);
  return buf;
}

std::string line_of(const rec& r) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "%s %8.3f %9.4f %10.6f %10.6f %10.6f", iso_text(r.us).c_str(),
                r.rate, r.phase, r.x, r.y, r.z);
  return buf;
}

constexpr long long t0 = (15 * 3600 + 10 * 60) * 1000000LL;  // 15:10:00
constexpr long long period16 = 62500;                         // 1/16 s in microseconds

// A regular window of n records at 16 Hz whose three components vary.
std::vector<rec> regular(int n, long long start = t0) {
  std::vector<rec> w;
  for (int k = 0; k < n; ++k) {
    w.push_back({start + k * period16, 16.0, 22.5 * k, std::sin(0.3 * k), std::cos(0.2 * k),
                 0.01 * k});
  }
  return w;
}

class WindowTest : public tervok_test::ConsoleTest {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "/window_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".kff";
  }
  // Writes the records (and any further raw lines) and opens them on channel 1.
  void open_records(const std::vector<rec>& records, const std::vector<std::string>& tail = {}) {
    utilitylib::open_channel(3, path_);
    for (const rec& r : records) utilitylib::write_record(3, line_of(r));
    for (const std::string& l : tail) utilitylib::write_record(3, l);
    utilitylib::close_channel(3);
    utilitylib::open_channel(1, path_);
  }
  void read(std::int32_t nbp, std::int32_t iseq) {
    datim.assign(static_cast<std::size_t>(nbp), fixed_text<29>("stale"));
    sph.assign(static_cast<std::size_t>(nbp), 99.0);
    xfo.assign(static_cast<std::size_t>(nbp), 7.0f);
    yfo = xfo;
    zfo = xfo;
    tervok::r_window(decoded, nbco, fenpre, 1, datim, sph, xfo, yfo, zfo, nbp, record_format,
                     iseq, iano, cano, dfe, sigfe, fen);
  }
  std::string out() {
    std::string s = out_.str();
    out_.str("");
    return s;
  }

  tervok::date_time_fields decoded;
  std::int32_t nbco = 3;
  float fenpre = 0.0f;
  std::vector<fixed_text<29>> datim;
  std::vector<double> sph;
  std::vector<float> xfo, yfo, zfo;
  std::array<fixed_text<64>, 23> cano;
  std::int32_t iano = -1;
  double dfe = -1.0, sigfe = -1.0;
  float fen = -1.0f;
  std::string path_;
};

TEST_F(WindowTest, ARegularFirstWindowIsAcceptedWithItsRateLists) {
  open_records(regular(16));
  read(16, 1);
  EXPECT_EQ(iano, 0);
  EXPECT_EQ(dfe, 16.0);
  EXPECT_EQ(sigfe, 0.0);
  EXPECT_EQ(fen, 16.0f);
  EXPECT_EQ(fenpre, 16.0f);
  EXPECT_EQ(datim[15], "2000-09-24T15:10:00.937500Z");
  EXPECT_EQ(sph[2], 45.0);
  EXPECT_EQ(xfo[1], 0.295520f);
  // The work fields hold the last record decoded.
  EXPECT_EQ(decoded.ih, 15);
  EXPECT_EQ(decoded.im, 10);
  EXPECT_EQ(decoded.is, 0);
  const auto interval = [](int k) {
    char buf[96];
    const double t = 54600.0 + (k - 1) / 16.0;
    std::snprintf(buf, sizeof buf, " %s   sec=%15.9f%20.9f Hz\n",
                  iso_text(t0 + (k - 1) * period16).c_str(), t, 16.0);
    return std::string(buf);
  };
  std::string expected = "  \n Time of 5 first points of the waveform :\n  \n"
                         " 2000-09-24T15:10:00.000000Z  \n";
  for (int k = 2; k <= 6; ++k) expected += interval(k);
  expected += "  \n Time of 5 last  points of the waveform :\n  \n";
  for (int k = 12; k <= 16; ++k) expected += interval(k);
  EXPECT_EQ(out(), expected);
  EXPECT_EQ(cano[0], "saturation de la forme d'onde X");
  EXPECT_EQ(cano[3], "saturation des  formes d'onde X et Y");
  EXPECT_EQ(cano[22], "Sample rate read is not conform with the time data");
  // The next window goes on from the following records, without its lists.
  in_.clear();
}

TEST_F(WindowTest, LaterWindowsGoOnFromTheNextRecordWithoutLists) {
  open_records(regular(32));
  read(16, 1);
  out();
  read(16, 2);
  EXPECT_EQ(iano, 0);
  EXPECT_EQ(datim[0], "2000-09-24T15:10:01.000000Z");
  EXPECT_EQ(out(), "");
  // A complete window directly followed by the end of the file: the next
  // call finds the end of file at once, the work fields untouched.
  decoded.ih = 77;
  read(16, 2);
  EXPECT_EQ(iano, 21);
  EXPECT_EQ(decoded.ih, 77);
}

TEST_F(WindowTest, EndMarkersCutTheWindowAndLeaveTheRestCleared) {
  struct Case {
    const char* marker;
    std::int32_t code;
  };
  const Case cases[] = {{"END INDEXED_DATA", 18},
                        {"END DATA", 19},
                        {"END KIMBEL_FORMAT_FILE", 20},
                        {"END KIMBEL_FORMAT_FILEX continues", 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    std::vector<rec> w = regular(10);
    open_records(w, {c.marker, line_of(rec{t0 + 20 * period16, 16.0, 0.0, 1.0, 2.0, 3.0})});
    read(16, 1);
    EXPECT_EQ(iano, c.code);
    EXPECT_EQ(datim[9], "2000-09-24T15:10:00.562500Z");
    EXPECT_EQ(datim[10], "");
    EXPECT_EQ(xfo[10], 0.0f);
    EXPECT_EQ(zfo[15], 0.0f);
    EXPECT_EQ(sph[10], 99.0);  // not cleared
    EXPECT_EQ(sph[9], 202.5);
    EXPECT_EQ(std::string(cano[slot_of(c.code)].trimmed()).substr(0, 4),
              "END ");
    // The next call starts with the line after the marker.
    read(1, 2);
    EXPECT_EQ(datim[0], "2000-09-24T15:10:01.250000Z");
    utilitylib::close_channel(1);
  }
}

TEST_F(WindowTest, SampleRateChangesAfterTheFirstWindow) {
  // Records at 1000 Hz: a change of exactly fen/1000 is no anomaly.
  std::vector<rec> w;
  for (int k = 0; k < 16; ++k) w.push_back({t0 + k * 1000LL, 1000.0, 0.0, 0.1 * k, -0.1 * k, static_cast<double>(k)});
  struct Case {
    float fenpre;
    std::int32_t iseq;
    std::int32_t code;
  };
  const Case cases[] = {{999.0f, 2, 0}, {998.99f, 2, 22}, {1001.5f, 2, 22}, {5.0f, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fenpre);
    open_records(w);
    fenpre = c.fenpre;
    read(16, c.iseq);
    EXPECT_EQ(iano, c.code);
    // A window rejected for its rate leaves the earlier rate to compare with.
    EXPECT_EQ(fenpre, c.code == 22 ? c.fenpre : 1000.0f);
    utilitylib::close_channel(1);
  }
}

TEST_F(WindowTest, ARateReadThatTheTimesContradictIsRejectedWhenTheTimesAreSteady) {
  std::vector<rec> w = regular(16);
  for (rec& r : w) r.rate = 16.5;
  open_records(w);
  read(16, 1);
  EXPECT_EQ(iano, 23);
  // Slightly jittered times make the estimate unsteady: the continuity test
  // decides, and the jitter is within its tolerance.
  w[2].us += 5;
  w[13].us -= 5;
  open_records(w);
  read(16, 1);
  EXPECT_GE(sigfe, dfe * 1.0e-6);
  EXPECT_EQ(iano, 0);
}

TEST_F(WindowTest, TimeFaultsInsideTheWindow) {
  struct Case {
    const char* name;
    int record;       // from 1
    long long shift;  // microseconds added to that record and the ones after
    std::int32_t code;
  };
  const Case cases[] = {
      {"discontinuity of 30 us", 9, 30, 17},
      {"discontinuity of 10 us", 9, 10, 0},
      {"time going backwards", 9, -2 * period16, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<rec> w = regular(16);
    for (std::size_t k = slot_of(c.record); k < w.size(); ++k) {
      w[k].us += c.shift;
    }
    open_records(w);
    read(16, 1);
    EXPECT_EQ(iano, c.code);
    utilitylib::close_channel(1);
  }
  // Across midnight: the first record of the new date gives 15, and the work
  // fields hold that record's fields.
  open_records(regular(16, 86400000000LL - 8 * period16));
  read(16, 1);
  EXPECT_EQ(iano, 15);
  EXPECT_EQ(decoded.iday, 25);
  EXPECT_EQ(decoded.ih, 0);
}

TEST_F(WindowTest, SaturationAndNullityCodesByComponent) {
  // Each component either varies, ends with a run of equal samples after a
  // change, or is constant over the whole window.
  enum shape { varies, run11, run10, starts50, constant };
  struct Case {
    shape x, y, z;
    std::int32_t code;
  };
  const Case cases[] = {
      {varies, varies, varies, 0},       {run11, varies, varies, 1},
      {run10, varies, varies, 0},        {starts50, varies, varies, 0},
      {varies, run11, varies, 2},        {varies, varies, run11, 3},
      {run11, run11, varies, 4},         {varies, run11, run11, 5},
      {run11, varies, run11, 6},         {run11, run11, run11, 7},
      {constant, varies, varies, 8},     {varies, constant, varies, 9},
      {varies, varies, constant, 10},    {constant, constant, varies, 11},
      {varies, constant, constant, 12},  {constant, varies, constant, 13},
      {constant, constant, constant, 14}, {run11, constant, varies, 9},
  };
  const int n = 64;
  const auto series = [&](shape s, int k, double base) {
    switch (s) {
      case varies: return base + 0.01 * k;
      case run11: return k >= n - 11 ? base : base + 0.01 * k;
      case run10: return k >= n - 10 ? base : base + 0.01 * k;
      case starts50: return k < 50 ? base : base + 0.01 * k;
      case constant: return base;
    }
    return base;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<rec> w = regular(n);
    for (int k = 0; k < n; ++k) {
      w[static_cast<std::size_t>(k)].x = series(c.x, k, 0.5);
      w[static_cast<std::size_t>(k)].y = series(c.y, k, -0.25);
      w[static_cast<std::size_t>(k)].z = series(c.z, k, 0.125);
    }
    open_records(w);
    read(n, 1);
    EXPECT_EQ(iano, c.code);
    utilitylib::close_channel(1);
  }
}

TEST_F(WindowTest, ComponentsBeyondTheirNumberAreNotTested) {
  // X varies, Y ends on a run of 11 equal samples, Z is constant.
  std::vector<rec> w = regular(32);
  for (std::size_t k = 0; k < w.size(); ++k) {
    w[k].y = k >= 21 ? -0.25 : -0.25 + 0.01 * static_cast<double>(k);
    w[k].z = 0.125;
  }
  const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 0}, {2, 2}, {3, 10}};
  for (const auto& [components, code] : cases) {
    SCOPED_TRACE(components);
    nbco = components;
    open_records(w);
    read(32, 1);
    EXPECT_EQ(iano, code);
    utilitylib::close_channel(1);
  }
}

TEST(Testsatura, OnlyTheFinalRunCounts) {
  struct Case {
    std::vector<float> v;
    std::int32_t threshold;
    std::int32_t count;
    std::int32_t flag;
  };
  const Case cases[] = {
      {{1, 1, 1, 1}, 4, 4, 1},           // a constant series counts every sample
      {{1, 2, 2, 2}, 3, 2, 0},           // a run after a change counts one less
      {{2, 2, 2, 3}, 1, 0, 0},           // an earlier run is forgotten
      {{5.0f, 5.0000005f}, 2, 2, 1},     // closer than 1e-6 counts as equal
      {{5.0f, 5.000002f}, 2, 0, 0},
      {{}, 1, 1, 1},
  };
  for (const Case& c : cases) {
    std::int32_t count = -1, flag = -1;
    tervok::testsatura(c.v, static_cast<std::int32_t>(c.v.size()), c.threshold, count, flag);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(flag, c.flag);
  }
}

TEST_F(WindowTest, ShortWindowsUseTheIntervalsTheyHave) {
  open_records(regular(4));
  read(4, 1);
  EXPECT_EQ(iano, 0);
  EXPECT_EQ(dfe, 16.0);
  const std::string listed = out();
  EXPECT_NE(listed.find("2000-09-24T15:10:00.187500Z"), std::string::npos);
  // One record has no interval: the rate read stands for the estimate.
  open_records(regular(1));
  read(1, 1);
  EXPECT_EQ(iano, 14);  // every component is constant over its single sample
  EXPECT_EQ(dfe, 16.0);
  EXPECT_EQ(sigfe, 0.0);
}

TEST_F(WindowTest, EqualTimeTextsGiveAnInfiniteRateAndADefinedCode) {
  std::vector<rec> w = regular(16);
  w[2].us = w[1].us;
  for (std::size_t k = 3; k < w.size(); ++k) w[k].us -= period16;
  open_records(w);
  read(16, 1);
  EXPECT_TRUE(std::isinf(dfe));
  EXPECT_EQ(iano, 17);
  EXPECT_NE(out().find("           +Infinity Hz"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(WindowTest, EveryAnomalyTextWithItsLength) {
  const std::pair<const char*, std::size_t> texts[23] = {
      {"saturation de la forme d'onde X", 31},
      {"saturation de la forme d'onde Y", 31},
      {"saturation de la forme d'onde Z", 31},
      {"saturation des  formes d'onde X et Y", 36},
      {"saturation des  formes d'onde Y et Z", 36},
      {"saturation des  formes d'onde Z et X", 36},
      {"saturation des  formes d'onde X,Y,Z", 35},
      {"nullite de la forme d'onde X", 28},
      {"nullite de la forme d'onde Y", 28},
      {"nullite de la forme d'onde Z", 28},
      {"nullite des  formes d'onde X et Y", 33},
      {"nullite des  formes d'onde Y et Z", 33},
      {"nullite des  formes d'onde Z et X", 33},
      {"nullite des  formes d'onde X,Y,Z", 32},
      {"changement de date entre 2 vecteurs", 35},
      {"le temps avance a l'envers", 26},
      {"discontinuite du temps entre 2 vecteurs", 39},
      {"END INDEXED_DATA encountered on KFF file", 40},
      {"END DATA encountered on KFF file", 32},
      {"END KIMBEL_FORMAT_FILE encountered on KFF file", 46},
      {"EOF rencontre sur le fichier L1", 31},
      {"Sample rate has changed", 23},
      {"Sample rate read is not conform with the time data", 50},
  };
  open_records({});
  read(4, 1);
  EXPECT_EQ(iano, 21);  // an empty file ends at once
  for (std::size_t k = 0; k < 23; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(std::string(texts[k].first).size(), texts[k].second);
    EXPECT_EQ(cano[k].view(), std::string(texts[k].first) + std::string(64 - texts[k].second, ' '));
  }
}

}  // namespace

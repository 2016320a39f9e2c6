#include <benchmark/benchmark.h>

#include "utilitylib/fixed_text.hpp"
#include "utilitylib/iso_time.hpp"

namespace {

// The level-1 reader decodes one time text per record of months of data.
void decode_full_text(benchmark::State& state) {
  const utilitylib::fixed_text<29> datiso = "2007-03-23T12:34:56.123456Z";
  int iyear, imonth, iday, ih, im, is;
  double secfrac;
  for (auto _ : state) {
    utilitylib::decode_datisos(datiso, iyear, imonth, iday, ih, im, is, secfrac);
    benchmark::DoNotOptimize(secfrac);
  }
}
BENCHMARK(decode_full_text);

// The same text through the record layer alone, the way every text that is
// not of the usual layout is read.
void decode_full_text_by_records(benchmark::State& state) {
  const utilitylib::fixed_text<29> datiso = "2007-03-23T12:34:56.123456Z";
  int iyear, imonth, iday, ih, im, is;
  double secfrac;
  for (auto _ : state) {
    utilitylib::detail::decode_by_records(datiso, iyear, imonth, iday, ih, im, is, secfrac);
    benchmark::DoNotOptimize(secfrac);
  }
}
BENCHMARK(decode_full_text_by_records);

void compare_two_texts(benchmark::State& state) {
  // The two texts straddle midnight and carry six and three fraction digits; they lie 12 h 27 min
  // 6.880544 s apart, or 44826.880544 s.
  const utilitylib::fixed_text<29> t1 = "2007-03-23T12:34:56.123456Z";
  const utilitylib::fixed_text<29> t2 = "2007-03-24T01:02:03.004Z";
  double dsec;
  for (auto _ : state) {
    utilitylib::compar_datiso(t1, t2, dsec);
    benchmark::DoNotOptimize(dsec);
  }
}
BENCHMARK(compare_two_texts);

}  // namespace

BENCHMARK_MAIN();

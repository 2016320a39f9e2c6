// Throughput of the formatted record layer on the shapes the program reads
// and writes most: time-vector records of a level-1 file and the lines of
// three reals of the result file.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/formatted.hpp"

namespace {

namespace fs = std::filesystem;
using utilitylib::fixed_text;

constexpr int record_count = 200000;

// A data record format of the level-1 header, blank-padded to 64 characters.
const fixed_text<64> data_format("(a24,1x,f9.4,1x,f10.5,3(1x,e14.6))");

fs::path bench_path(const char* name) {
  return fs::temp_directory_path() / (std::string("records_bench_") + name);
}

// Writes a level-1-shaped file of time-vector records once per process.
const fs::path& time_vector_file() {
  static const fs::path path = [] {
    const fs::path p = bench_path("time_vectors.txt");
    std::ofstream out(p, std::ios::binary);
    char line[160];
    for (int k = 0; k < record_count; ++k) {
      const int ms = k * 40;
      std::snprintf(
          line, sizeof line, "2001-02-03T%02d:%02d:%02d.%03dZ %9.4f %10.5f %14.6E %14.6E %14.6E\n",
          ms / 3600000 % 24, ms / 60000 % 60, ms / 1000 % 60, ms % 1000, 25.0, (k % 3600) * 0.1,
          0.001 * (k % 997) - 0.5, -0.0007 * (k % 613), 1.0e-3 * (k % 101) + 2.0);
      out << line;
    }
    return p;
  }();
  return path;
}

// The items of one time-vector record.
struct time_vector {
  fixed_text<29> time;
  float rate = 0;
  double phase = 0;
  float xyz[3] = {0, 0, 0};
};

// Reads the whole file on channel 1 once per iteration, one record for each
// call of read_one until it returns false.
template <class ReadOne>
void read_whole_file(benchmark::State& state, ReadOne read_one) {
  const std::string path = time_vector_file().string();
  std::int64_t records = 0;
  for (auto _ : state) {
    utilitylib::open_channel(1, path, utilitylib::file_access::read);
    while (read_one()) ++records;
    utilitylib::close_channel(1);
  }
  state.SetItemsProcessed(records);
}

// Reads every record straight through the data record format.
void BM_ReadTimeVectorRecords(benchmark::State& state) {
  time_vector v;
  read_whole_file(state, [&] {
    const int st = utilitylib::read_formatted(1, utilitylib::read_handling::status, data_format,
                                              v.time, v.rate, v.phase, v.xyz);
    benchmark::DoNotOptimize(v.xyz);
    return st == 0;
  });
}
BENCHMARK(BM_ReadTimeVectorRecords)->Unit(benchmark::kMillisecond);

// Reads every record as the window reader does: the whole line into a text,
// then the text through the data record format.
void BM_ReadTimeVectorLinesThenParse(benchmark::State& state) {
  fixed_text<255> line;
  time_vector v;
  read_whole_file(state, [&] {
    if (utilitylib::read_formatted(1, utilitylib::read_handling::status, "(a)", line) != 0) {
      return false;
    }
    utilitylib::read_text(line, data_format, v.time, v.rate, v.phase, v.xyz);
    benchmark::DoNotOptimize(v.xyz);
    return true;
  });
}
BENCHMARK(BM_ReadTimeVectorLinesThenParse)->Unit(benchmark::kMillisecond);

// Reads every record as the window reader does: the line in place, taken as
// a text of 255 characters, through the data record format.
void BM_ReadTimeVectorLinesInPlace(benchmark::State& state) {
  time_vector v;
  read_whole_file(state, [&] {
    std::string_view record;
    if (utilitylib::read_record(1, record) != utilitylib::read_ok) return false;
    utilitylib::read_text({record, 255}, data_format, v.time, v.rate, v.phase, v.xyz);
    benchmark::DoNotOptimize(v.xyz);
    return true;
  });
}
BENCHMARK(BM_ReadTimeVectorLinesInPlace)->Unit(benchmark::kMillisecond);

// Writes lines of three single-precision reals, as the data panels are.
void BM_WriteExponentLines(benchmark::State& state) {
  const std::string path = bench_path("panel.txt").string();
  std::int64_t lines = 0;
  for (auto _ : state) {
    utilitylib::open_channel(2, path, utilitylib::file_access::write);
    for (int k = 0; k < record_count; ++k) {
      const float x = 0.001f * static_cast<float>(k) - 17.5f;
      const float y = -3.25e-4f * static_cast<float>(k % 977);
      const float z = 1.0e3f + static_cast<float>(k % 31);
      utilitylib::write_formatted(2, "(3e14.5)", x, y, z);
    }
    utilitylib::close_channel(2);
    lines += record_count;
  }
  state.SetItemsProcessed(lines);
  fs::remove(path);
}
BENCHMARK(BM_WriteExponentLines)->Unit(benchmark::kMillisecond);

// Writes the same values as the result file writer does: statements of 128
// lines, each statement given its 384 values as separate items.
void BM_WritePanelStatements(benchmark::State& state) {
  const std::string path = bench_path("panel_statements.txt").string();
  constexpr int lines_per_statement = 128;
  std::vector<float> values(3 * lines_per_statement);
  std::vector<utilitylib::item> items(values.size());
  std::int64_t lines = 0;
  for (auto _ : state) {
    utilitylib::open_channel(2, path);
    for (int first = 0; first + lines_per_statement <= record_count;
         first += lines_per_statement) {
      for (int j = 0; j < lines_per_statement; ++j) {
        const int k = first + j;
        values[3 * j] = 0.001f * static_cast<float>(k) - 17.5f;
        values[3 * j + 1] = -3.25e-4f * static_cast<float>(k % 977);
        values[3 * j + 2] = 1.0e3f + static_cast<float>(k % 31);
      }
      for (std::size_t i = 0; i < values.size(); ++i) {
        items[i] = {utilitylib::item_kind::real, &values[i], 1, 0};
      }
      utilitylib::write_formatted_items(2, "(3e14.5)", items);
    }
    utilitylib::close_channel(2);
    lines += record_count / lines_per_statement * lines_per_statement;
  }
  state.SetItemsProcessed(lines);
  fs::remove(path);
}
BENCHMARK(BM_WritePanelStatements)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

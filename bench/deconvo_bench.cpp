#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "utilitylib/channels.hpp"
#include "deconvolib/deconvo.hpp"
#include "utilitylib/fixed_text.hpp"
#include "gainantlib/gainant.hpp"
#include "utilitylib/numeric.hpp"

namespace {

namespace fs = std::filesystem;
using cplx = std::complex<float>;

// The window of the timing run (tools/time_run.sh): 2048 points at 128 Hz,
// the deconvolution's band from fc = 0.1 Hz to fe/2 and the filter's from
// f1 = 0.2 Hz to fe/2 (the f2 of the answers being below f1).
constexpr int kPoints = 2048;
constexpr float kFe = 128.0f;
constexpr float kFc = 0.1f;
constexpr float kF1 = 0.2f;

// The calibration file of the timing run, written as tools/make_kff.py writes
// it: the synthetic search coil G (j f/fa) / (1 + j f/fa) / (1 + j f/fb),
// fa = 0.5 Hz, fb = 5 Hz, tabulated from 0 to 64 Hz every 0.1 Hz on each
// axis. The path is handed to the provider as the program hands it: the
// 255-character field of the dialogue, blank-padded. The console is bound to
// strings so that the reports of the first load stay out of the figures.
struct Setup {
  fs::path dir = fs::temp_directory_path() / ("deconvo_bench_" + std::to_string(::getpid()));
  utilitylib::fixed_text<255> path;
  std::istringstream in;
  std::ostringstream out, err;
  Setup() {
    fs::create_directories(dir);
    const std::string file = (dir / "bench.cal").string();
    path = file;
    std::ofstream f(file);
    f << "Synthetic sensor for the benchmark\n";
    for (int k = 2; k <= 19; ++k) f << "#\n";
    const double gains[3] = {0.050, 0.052, 0.048};
    for (int ix = 1; ix <= 3; ++ix) {
      f << "# This is axis " << ix << "\n# f re im\n#\n";
      for (int j = 0; j <= 640; ++j) {
        const double fr = 0.1 * j;
        const std::complex<double> jf(0.0, fr);
        const std::complex<double> h = gains[ix - 1] * (jf / 0.5) / (1.0 + jf / 0.5) / (1.0 + jf / 5.0);
        char line[96];
        std::snprintf(line, sizeof line, "%10.4f %16.8E %16.8E\n", fr, h.real(), h.imag());
        f << line;
      }
    }
    f << "END\n";
    utilitylib::bind_console(&in, &out, &err);
    gainantlib::initcal(7, dir.string());
  }
  ~Setup() {
    utilitylib::bind_console(nullptr, nullptr, nullptr);
    fs::remove_all(dir);
  }
};

std::vector<float> axis_waveform(int ix) {
  std::vector<float> x(kPoints);
  for (int k = 0; k < kPoints; ++k) {
    const double t = k / static_cast<double>(kFe);
    x[k] = static_cast<float>(0.4 * ix * std::sin(2.0 * 3.14159265358979 * 0.2 * t) +
                              0.05 * std::cos(2.0 * 3.14159265358979 * 3.1 * t + ix));
  }
  return x;
}

// One window through the calibration and the band filter of the window loop,
// in the program's order: deconvolution of X, Y and Z by the sensor table
// (step 3), then the band filter of the three components (step 5), in place
// on the window arrays. With the argument 1 the deconvolution is given the
// generation of the tables, as the program gives it, and keeps the divisors
// of each axis from window to window; with 0 the table is asked every bin.
// A window that wrote to the console would measure what the program does
// not do: the benchmark then stops with an error.
void window_three_axes(benchmark::State& state) {
  const deconvolib::provider_generation generation =
      state.range(0) == 1 ? gainantlib::gainant_generation : nullptr;
  Setup setup;
  const std::vector<float> raw[3] = {axis_waveform(1), axis_waveform(2), axis_waveform(3)};
  std::vector<float> axes[3];
  std::vector<cplx> spe(kPoints);
  // The first load of the table, outside the loop.
  gainantlib::gainant(kFc, 1, setup.path.view(), kFe);
  const std::size_t written = setup.out.str().size();
  for (auto _ : state) {
    for (int a = 0; a < 3; ++a) {
      axes[a] = raw[a];
      deconvolib::deconvo(axes[a], spe, kPoints, kFc, kFe / 2.0f, kFe, gainantlib::gainant, a + 1,
                          setup.path.view(), 0.0f, generation);
    }
    for (int a = 0; a < 3; ++a) {
      deconvolib::filtond(axes[a], spe, kPoints, kF1, kFe / 2.0f, 1.0f / kFe, 0);
    }
    benchmark::DoNotOptimize(axes[2].data());
    benchmark::ClobberMemory();
  }
  if (setup.out.str().size() != written) state.SkipWithError("the window wrote to the console");
  state.SetItemsProcessed(state.iterations() * 3 * kPoints);
}
BENCHMARK(window_three_axes)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The pieces of one axis, for comparison.
void transform_2048(benchmark::State& state) {
  std::vector<cplx> s(kPoints);
  const std::vector<float> x = axis_waveform(1);
  for (auto _ : state) {
    for (int k = 0; k < kPoints; ++k) s[k] = {x[k], 0.0f};
    deconvolib::fftpatn(s, kPoints, 1);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(transform_2048)->Unit(benchmark::kMicrosecond);

void filtond_2048(benchmark::State& state) {
  Setup setup;
  const std::vector<float> raw = axis_waveform(1);
  std::vector<float> x;
  std::vector<cplx> spe(kPoints);
  for (auto _ : state) {
    x = raw;
    deconvolib::filtond(x, spe, kPoints, kF1, kFe / 2.0f, 1.0f / kFe, 0);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(filtond_2048)->Unit(benchmark::kMicrosecond);

// The transfer function at every bin of one window on one axis, as the
// calibration of a window asks for it.
void gainant_window_bins(benchmark::State& state) {
  Setup setup;
  const float df = kFe / kPoints;
  gainantlib::gainant(df, 1, setup.path.view(), kFe);
  for (auto _ : state) {
    for (int i = 1; i <= kPoints; ++i) {
      const float f = i <= kPoints / 2 ? (i - 1) * df : (kPoints - i + 1) * df;
      benchmark::DoNotOptimize(gainantlib::gainant(f, 1, setup.path.view(), kFe));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(gainant_window_bins)->Unit(benchmark::kMicrosecond);

// The running mean of the spin-tone trend: a window of 2048 points, nlis
// 427 as in the timing run (128 Hz, a trend of 0.3 Hz).
void lissage_2048(benchmark::State& state) {
  const std::vector<float> raw = axis_waveform(1);
  std::vector<float> x;
  const auto nlis = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    x = raw;
    std::int32_t ierr = 0;
    utilitylib::lissage(x, kPoints, nlis, ierr);
    benchmark::DoNotOptimize(x.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(lissage_2048)->Arg(427)->Arg(31)->Unit(benchmark::kMicrosecond);

// The same running mean on the three axes of a window side by side, as the
// detrend smooths them.
void lissage_xyz_2048(benchmark::State& state) {
  const std::vector<float> raw[3] = {axis_waveform(1), axis_waveform(2), axis_waveform(3)};
  std::vector<float> axes[3];
  const auto nlis = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    for (int a = 0; a < 3; ++a) axes[a] = raw[a];
    std::int32_t ierr[3] = {0, 0, 0};
    utilitylib::lissage_xyz(axes[0], axes[1], axes[2], kPoints, nlis, ierr[0], ierr[1], ierr[2]);
    benchmark::DoNotOptimize(axes[2].data());
  }
  state.SetItemsProcessed(state.iterations() * 3 * kPoints);
}
BENCHMARK(lissage_xyz_2048)->Arg(427)->Arg(31)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

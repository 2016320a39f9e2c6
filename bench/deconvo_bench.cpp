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

#include "channels.hpp"
#include "deconvo.hpp"
#include "fixed_text.hpp"
#include "gainant.hpp"
#include "numeric.hpp"

namespace {

namespace fs = std::filesystem;
using cplx = std::complex<float>;

constexpr int kPoints = 2048;
constexpr float kFe = 16.0f;

// A synthetic calibration file of a search-coil-like sensor, 160 points from
// 0.05 to 8 Hz on each axis, and the console bound to strings so that the
// reports of the first load stay out of the figures.
struct Setup {
  fs::path dir = fs::temp_directory_path() / ("deconvo_bench_" + std::to_string(::getpid()));
  std::string path;
  std::istringstream in;
  std::ostringstream out, err;
  Setup() {
    fs::create_directories(dir);
    path = (dir / "bench.cal").string();
    std::ofstream f(path);
    f << "Synthetic sensor for the benchmark\n";
    for (int k = 2; k <= 19; ++k) f << "free line\n";
    for (int ix = 1; ix <= 3; ++ix) {
      f << "# This is axis " << ix << "\n  f re im\n  ------\n";
      for (int j = 1; j <= 160; ++j) {
        const double fr = 0.05 * j;
        const std::complex<double> s(0.0, fr / 2.0);
        const std::complex<double> h = 0.3 * ix * s / (1.0 + s);
        char line[96];
        std::snprintf(line, sizeof line, "%10.4f %14.6E %14.6E\n", fr, h.real(), h.imag());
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

// One window through the calibration and the band filter of the window loop:
// deconvolution of X, Y and Z by the sensor table, then the band filter of
// the despun components, in place on the window arrays.
void window_three_axes(benchmark::State& state) {
  Setup setup;
  const std::vector<float> raw[3] = {axis_waveform(1), axis_waveform(2), axis_waveform(3)};
  std::vector<float> axes[3];
  std::vector<cplx> spe(kPoints);
  for (auto _ : state) {
    for (int a = 0; a < 3; ++a) {
      axes[a] = raw[a];
      deconvolib::deconvo(axes[a], spe, kPoints, 0.1f, kFe / 2.0f, kFe, gainantlib::gainant, a + 1,
                          setup.path, 0.0f);
      deconvolib::filtond(axes[a], spe, kPoints, 0.2f, 2.0f, 1.0f / kFe, 0);
    }
    benchmark::DoNotOptimize(axes[2].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 3 * kPoints);
}
BENCHMARK(window_three_axes)->Unit(benchmark::kMicrosecond);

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
    deconvolib::filtond(x, spe, kPoints, 0.2f, 2.0f, 1.0f / kFe, 0);
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(filtond_2048)->Unit(benchmark::kMicrosecond);

// The transfer function at every bin of one window on one axis, as the
// calibration of a window asks for it.
void gainant_window_bins(benchmark::State& state) {
  Setup setup;
  const utilitylib::fixed_text<255> path(setup.path);
  const float df = kFe / kPoints;
  gainantlib::gainant(df, 1, path, kFe);
  for (auto _ : state) {
    for (int i = 1; i <= kPoints; ++i) {
      const float f = i <= kPoints / 2 ? (i - 1) * df : (kPoints - i + 1) * df;
      benchmark::DoNotOptimize(gainantlib::gainant(f, 1, path, kFe));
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

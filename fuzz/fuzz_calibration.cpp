// A calibration file through the provider.
//   Input: the whole file. It is read by the file reader, then the provider
//   is asked for every axis at frequencies inside, at and outside the usual
//   tables; the file is written alternately under two names so that every
//   input is loaded afresh.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "utilitylib/channels.hpp"
#include "fuzz_support.hpp"
#include "gainantlib/gainant.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::scratch_file files[2] = {fuzz::scratch_file("a.cal"),
                                              fuzz::scratch_file("b.cal")};
  static std::size_t turn = 0;
  const std::string& path = files[turn].path;
  turn = 1 - turn;
  fuzz::write_file(path, std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::bind_console();

  static const bool initialised = [] {
    fuzz::bind_console();
    fuzz::guarded([] { gainantlib::initcal(7, "/tmp"); });
    return true;
  }();
  (void)initialised;

  fuzz::guarded([&] {
    static std::array<std::int32_t, gainantlib::max_axes> ncal;
    static gainantlib::axis_table freq, preal, pimag;
    gainantlib::r_califile(path, ncal, freq, preal, pimag);
  });
  constexpr std::array<float, 7> frequencies = {
      0.0f, 0.3f, 1.0f, 7.5f, 16.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
  // 16 Hz suits the test tables (up to 8 Hz); 32 Hz is above twice them.
  constexpr std::array<float, 2> rates = {16.0f, 32.0f};
  for (std::int32_t ix = 0; ix <= 4; ++ix) {
    for (const float f : frequencies) {
      for (const float fe : rates) {
        fuzz::guarded([&] { (void)gainantlib::gainant(f, ix, path, fe); });
      }
    }
  }
  return 0;
}

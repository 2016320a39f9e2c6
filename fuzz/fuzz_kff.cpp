// A level-1 file through the header reader, the spin statistics, the
// positioning, then either the window reader (window after window, of
// changing lengths, to the end) or the block reader.
//   Input: the whole file. The asked start is 2000-09-24 15:10:00, the start
//   of the test files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "utilitylib/channels.hpp"
#include "utilitylib/fixed_text.hpp"
#include "fuzz_support.hpp"
#include "rw_kfflib/kff_header.hpp"
#include "rw_kfflib/kff_records.hpp"
#include "tervok_Kelvanor/run_state.hpp"
#include "tervok_Kelvanor/window_reader.hpp"

namespace {

using utilitylib::fixed_text;

// Window lengths taken in turn: a full window, a single record, the six
// records of the rate estimate, and two.
constexpr std::array<std::int32_t, 4> window_points = {32, 1, 6, 2};
constexpr std::int32_t block_points = 64;
constexpr std::int32_t max_windows = 64;

// Header, spin statistics and positioning, as the driver sets up a run.
void position(tervok::run_state& run, const std::string& path) {
  utilitylib::open_channel(run.unit, path, utilitylib::file_access::read);
  run.pathn1 = path;
  rw_kfflib::rkff_header(run.unit, run.pathn1, run.credate, run.mission, run.satname,
                         run.satnum, run.expename, run.expemode, run.mea_type, run.datalabel,
                         run.dataunits, run.datacoord, run.datadim, run.datanumber,
                         run.dataformat, run.subtitle);
  rw_kfflib::read_kff_con_data(run.unit, run.nbcon, run.timecon, run.spinper, run.spinra,
                               run.spinde);
  rw_kfflib::read_kff_posit(run.unit, 2000, 9, 24, 15, 10, 0.0, run.secpo, run.datimpo,
                            run.fepo, run.sphapo, run.dataformat.view());
}

void windows(tervok::run_state& run) {
  const auto n = static_cast<std::size_t>(window_points[0]);
  std::vector<fixed_text<29>> datim(n);
  std::vector<double> sph(n);
  std::vector<float> xfo(n), yfo(n), zfo(n);
  std::array<fixed_text<64>, 23> cano;
  double dfe = 0.0, sigfe = 0.0;
  float fen = 0.0f;
  std::int32_t iseq = 1;
  for (std::int32_t w = 0; w < max_windows; ++w) {
    std::int32_t iano = 0;
    const std::int32_t nbp = window_points[static_cast<std::size_t>(w) % window_points.size()];
    tervok::r_window(run.decoded, run.nbco, run.fenpre, run.unit, datim, sph, xfo, yfo, zfo,
                     nbp, run.dataformat.view(), iseq, iano, cano, dfe, sigfe, fen);
    if (iano >= tervok::ano_end_indexed_data && iano <= tervok::ano_end_of_file) return;
    if (iano == tervok::ano_none) ++iseq;
  }
}

void block(tervok::run_state& run) {
  const auto n = static_cast<std::size_t>(block_points);
  std::vector<fixed_text<29>> times(n);
  std::vector<float> rates(n), phases(n), vec(3 * n);
  std::int32_t nbvec = block_points;
  rw_kfflib::read_kff_ind_data(run.unit, nbvec, run.dataformat.view(), times, rates, phases,
                               vec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzz::scratch_file file("level1.kff");
  const std::string& path = file.path;
  fuzz::write_file(path, std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz::bind_console();
  {
    tervok::run_state run;
    fuzz::guarded([&] {
      position(run, path);
      windows(run);
    });
    utilitylib::close_all_channels();
  }
  {
    tervok::run_state run;
    fuzz::guarded([&] {
      position(run, path);
      block(run);
    });
    utilitylib::close_all_channels();
  }
  return 0;
}

#pragma once
// The driver's run state: everything the program keeps for one run, in one
// place. Every counter, code and value starts at zero and every text blank.

#include <array>
#include <bit>
#include <complex>
#include <cstdint>
#include <string_view>
#include <vector>

#include "utilitylib/fixed_text.hpp"

namespace tervok {

inline constexpr int lunres = 2;  // channel of tervok.resu
inline constexpr int lundc = 3;   // channel of texydc.resu

// Date-time work fields: the date and the whole seconds of the last time text
// decoded.
struct date_time_fields {
  std::int32_t iyear = 0;
  std::int32_t imon = 0;
  std::int32_t iday = 0;
  std::int32_t ih = 0;
  std::int32_t im = 0;
  std::int32_t is = 0;
};

struct run_state {
  // Run parameters, filled by the dialogue.
  utilitylib::fixed_text<255> pathn1;   // path of the level-1 file
  utilitylib::fixed_text<255> pathcal;  // directory of the calibration files
  std::array<std::int32_t, 5> donpos{};  // asked start: year, month, day, hour, minute
  double donposd = 0.0;                  // asked start: seconds
  float duree = 0.0f;                    // asked duration in minutes
  std::int32_t nbp = 0;                  // number of points of a window
  std::int32_t idesp = 0;                // classic despin when 1 or more
  float fdet = 0.0f;                     // detrend frequency, Hz (0 for none)
  float fc = 0.0f;                       // cut-off frequency of the calibration, Hz
  float f1 = 0.0f;                       // lower limit of the band filtering, Hz
  float f2 = 0.0f;                       // upper limit (0: half the sample rate), Hz
  std::int32_t level = 0;                // processing level: the step whose panel is written
  utilitylib::fixed_text<255> indata;   // one-line summary of the numeric parameters

  std::array<std::int32_t, 8> iselpa{};  // panel flags, one per processing step
  std::int32_t iprem = 0;                // termination code

  // Date-time work fields: the outputs of every decode of a time text by the
  // window reader, overwritten by the driver with the start of each window.
  date_time_fields decoded;

  std::int32_t ims = 0;    // milliseconds of the last window start decoded
  std::int32_t imm = 0;    // microseconds of the same

  std::int32_t nbco = 3;   // number of field components of a record
  float fenpre = 0.0f;     // sample rate of the last window past the rate-change test

  // Fixed values of the run.
  static constexpr int unit = 1;          // channel of the level-1 file
  static constexpr std::int32_t nbpan = 1;  // panels per window
  static constexpr float pi = 3.1415925f;   // one unit in the last place below the nearest float
  static_assert(std::bit_cast<std::uint32_t>(pi) + 1 == 0x40490FDBu, "pi is one unit below");

  // Windows: how many to read, the counter of the loop, how many are missing,
  // and the anomaly code of the last window read.
  std::int32_t nbseq = 1;
  std::int32_t iseq = 0;
  std::int32_t iseqm = 0;
  std::int32_t iano = 0;

  // Level-1 header.
  utilitylib::fixed_text<32> credate, mission, satname, expename, expemode, mea_type, datalabel,
      dataunits, datacoord;
  utilitylib::fixed_text<64> subtitle, dataformat;
  std::int32_t satnum = 0;
  std::int32_t datadim = 0;
  std::int32_t datanumber = 0;

  // Spin statistics: item k in slot k - 1.
  static constexpr std::size_t max_spin_items = 100;
  std::int32_t nbcon = 0;
  std::int32_t nbpri = 0;  // items listed, at most ten
  std::array<utilitylib::fixed_text<29>, max_spin_items> timecon;
  std::array<double, max_spin_items> spinper{};
  std::array<float, max_spin_items> spinra{};
  std::array<float, max_spin_items> spinde{};
  float rasc = 0.0f;  // spin axis of item 1, GEI, degrees
  float dec = 0.0f;

  // The record found by the positioning, and the asked period in seconds of day.
  double secpo = 0.0;
  utilitylib::fixed_text<29> datimpo;
  float fepo = 0.0f;
  float sphapo = 0.0f;
  double secd1 = 0.0;
  double secd2 = 0.0;

  // Spin and sampling of the run.
  float tsp = 0.0f;  // spin period, s
  float fs = 0.0f;   // spin frequency, Hz
  float fe = 0.0f;   // sample rate, Hz
  float dt = 0.0f;   // time resolution, s

  // Calibration: the file path and the transfer function at the spin
  // frequency, modulus in V/nT and phase in degrees per axis.
  utilitylib::fixed_text<255> pathfil;
  float rfsx = 0.0f, rfsy = 0.0f, rfsz = 0.0f;
  float phafsx = 0.0f, phafsy = 0.0f, phafsz = 0.0f;

  // Points of the asked period, and points of the windows to read.
  std::int32_t ntheor = 0;
  std::int32_t nprati = 0;

  // Format of the data lines of texydc.resu.
  utilitylib::fixed_text<64> fordc = "(a29,f20.7,3f10.3)";

  // Window arrays, nbp elements each, allocated once for the run. The flags
  // and erralloc follow the allocation order: datim, xfo, yfo, zfo, xtr, ytr,
  // ztr, sph, spe; errdeallocate follows the release order, in which spe
  // comes before sph.
  std::vector<utilitylib::fixed_text<29>> datim;
  std::vector<float> xfo, yfo, zfo;
  std::vector<float> xtr, ytr, ztr;
  std::vector<double> sph;
  std::vector<std::complex<float>> spe;
  std::array<bool, 9> allocated{};
  std::array<std::int32_t, 9> erralloc{};
  std::array<std::int32_t, 9> errdeallocate{};
};

}  // namespace tervok

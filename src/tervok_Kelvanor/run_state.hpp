#pragma once
// The driver's run state: everything the program keeps for one run, in one
// place. Every counter, code and value starts at zero and every text blank.

#include <array>
#include <cstdint>

#include "fixed_text.hpp"

namespace tervok {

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
  std::int32_t iyear = 0;
  std::int32_t imon = 0;
  std::int32_t iday = 0;
  std::int32_t ih = 0;
  std::int32_t im = 0;
  std::int32_t is = 0;

  std::int32_t nbco = 3;   // number of field components of a record
  float fenpre = 0.0f;     // sample rate of the last window past the rate-change test
};

}  // namespace tervok

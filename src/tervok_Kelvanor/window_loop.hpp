#pragma once
// The window loop: each window of the asked period read, tested and taken
// through the processing steps up to the asked level.

#include <array>
#include <cstdint>

#include "utilitylib/fixed_text.hpp"
#include "tervok_Kelvanor/run_state.hpp"

namespace tervok {

// What the loop computes for one window, kept from one window to the next.
struct window_values {
  std::int32_t iano = 0;                             // anomaly code of the window
  std::array<utilitylib::fixed_text<64>, 23> cano;   // anomaly texts, code k in slot k - 1
  double dfe = 0.0;                                  // sample rate from the time texts, Hz
  double sigfe = 0.0;                                // its deviation, Hz
  float fen = 0.0f;                                  // sample rate read in the records, Hz

  double decsec = 0.0;      // fraction of a second of the window start
  std::int32_t jd00 = 0;    // day number of the window start from 2000-01-01
  double sec = 0.0;         // seconds of day of the window start
  double julsec = 0.0;      // seconds from 2000-01-01 of the window start

  float fmax = 0.0f;        // half the sample rate, Hz
  std::int32_t nlis = 0;    // points of the detrend's moving average asked
  std::int32_t nlis2 = 0;   // points the detrend used
  utilitylib::fixed_text<255> com;  // panel title of the current step

  float xmoy = 0.0f, ymoy = 0.0f, zmoy = 0.0f;           // means removed by the centring
  float phaxvo = 0.0f, phayvo = 0.0f, phazvo = 0.0f;     // spin-tone phases in volts, degrees
  float bpx = 0.0f, bpy = 0.0f, bpz = 0.0f;              // spin-tone amplitudes over the gains, nT
  float ax = 0.0f, ay = 0.0f, az = 0.0f;                 // removed spin tone (classic despin)
  float phax = 0.0f, phay = 0.0f, phaz = 0.0f;
  float phaxc = 0.0f, phayc = 0.0f, depha = 0.0f;        // calibrated phases in DSL, degrees
  float bdcx = 0.0f, bdcy = 0.0f;                        // spin-plane DC field in DSL, nT
  float axdc = 0.0f, aydc = 0.0f, azdc = 0.0f;           // spin-frequency residues after calibration
  float phaxdc = 0.0f, phaydc = 0.0f, phazdc = 0.0f;
};

// Runs the window loop on the run state that the set-up prepared.
//   Returned:  run.iseq  one above the number of windows produced, however
//                        the loop ends
//              run.iano  anomaly code of the last window read
//              run.decoded, run.ims, run.imm  as the last decodes of time
//                        texts left them
void window_loop(run_state& run);

// The time reference of a window from the time text of its first sample:
// the date-time work fields with ims and imm, and jd00, sec and julsec.
void window_time_reference(run_state& run, window_values& w);

// Writes the title of a processing step into com: steps 5 to 8 carry the
// band limits f1 and f2 after their base text.
void step_title(std::int32_t step, float f1, float f2, utilitylib::fixed_text<255>& com);

// Points of the detrend's moving average for a detrend frequency fdet at the
// sample rate fe: 0 without detrend (fdet below 1e-30), otherwise fe / fdet
// rounded, saturating at the int32 limits for a tiny frequency.
std::int32_t detrend_points(float fe, float fdet);

// The phase difference Y - X folded into -180 to 180 degrees.
float fold_phase_difference(float phaxc, float phayc);

}  // namespace tervok

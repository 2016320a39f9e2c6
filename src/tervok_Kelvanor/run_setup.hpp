#pragma once
// The run around the window loop: set-up from the existence check of the
// level-1 file to the creation of the result files, then the end of the run
// (missing windows, end line, release of the window arrays, end banner, bell
// and warning summary).

#include <cstdint>
#include <span>
#include <string_view>

#include "utilitylib/fixed_text.hpp"
#include "tervok_Kelvanor/run_state.hpp"

namespace tervok {

// Runs the whole calibration after the panel flag: set-up, window loop,
// after-loop and end of run. Returns with run.iprem holding the termination
// code, unless a stop ends the run first.
void run_calibration(run_state& run);

// The set-up, from the existence check to the header of texydc.resu.
//   Result:  true when the window loop is to run; false when the run goes
//            straight to its end (missing level-1 file, positioning outside
//            the asked period), run.iprem then holding the code.
//   Stops the run on a window length below 1, on a failed allocation, on a
//   spin period, spin frequency or sample rate of magnitude below 0.0001.
bool set_up_run(run_state& run);

// After the loop: windows produced and missing, the end line of tervok.resu,
// and the three channels closed.
void after_loop(run_state& run);

// The end of the run: the window arrays released, the end banner, two bells
// and, when the last window read was anomalous or windows are missing, the
// warning summary line on the error stream.
void end_of_run(run_state& run);

// The asked period in seconds of day (secd1, secd2) from the asked start and
// duration, and its test against the record found by the positioning (secpo);
// only the time of day counts.
//   Result:  true when secd1 <= secpo <= secd2; otherwise false after three
//            lines, with iprem 2 (record before the period) or 3 (after it).
bool position_in_period(run_state& run);

// Number of windows and points of the asked period.
//   Given:     duree   asked duration, minutes
//              nbp     points of a window
//              fe      sample rate, Hz
//   Returned:  nbseq   windows to read: duree*60 / (nbp/fe) rounded half up,
//                      1 in place of 0 (a negative count is kept)
//              ntheor  points of the asked period, duree*60*fe rounded half up
//              nprati  points of the windows to read, nbseq*nbp
//   Each conversion saturates at the 32-bit limits, and a NaN gives 0 before
//   the rule for 0 applies.
void window_counts(float duree, std::int32_t nbp, float fe, std::int32_t& nbseq,
                   std::int32_t& ntheor, std::int32_t& nprati);

// Path of the calibration file: directory, "/", project, "_", experiment,
// spacecraft number without blanks, ".cal"; trailing blanks of the texts do
// not count, and the path is cut to 255 characters.
//   Given:     pathcal, mission, expename   texts
//              satnum                       spacecraft number
//   Returned:  pathfil                      the path, blank-padded
void calibration_path(std::string_view pathcal, std::string_view mission,
                      std::string_view expename, std::int32_t satnum,
                      utilitylib::fixed_text<255>& pathfil);

// Gives every window array nbp elements and its starting values (blank
// texts, zeros) in the allocation order; an array that cannot be had gets
// its two error lines and erralloc 2, and the next one is tried all the same.
//   Result:  true when all nine are allocated.
bool allocate_window_arrays(run_state& run);

// Releases the window arrays in the release order; an array that is not
// allocated writes the not-allocated line with its name.
//   Result:  true when every release succeeded (errdeallocate all 0).
bool release_window_arrays(run_state& run);

}  // namespace tervok

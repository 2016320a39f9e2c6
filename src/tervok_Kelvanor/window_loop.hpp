#pragma once
// The window loop: each window of the asked period read, tested and taken
// through the processing steps up to the asked level.

#include "run_state.hpp"

namespace tervok {

// Runs the window loop on the run state that the set-up prepared.
//   Returned:  run.iseq  one above the number of windows produced, however
//                        the loop ends
//              run.iano  anomaly code of the last window read
//              run.iyear .. run.is, run.ims, run.imm  as the last decodes
//                        of time texts left them
void window_loop(run_state& run);

}  // namespace tervok

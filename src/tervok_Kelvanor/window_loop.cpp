#include "window_loop.hpp"

namespace tervok {

void window_loop(run_state& run) {
  // The processing of windows is not written yet: the loop counts its first
  // window and ends before reading it, so that no window is produced.
  run.iseq = run.iseq + 1;
}

}  // namespace tervok

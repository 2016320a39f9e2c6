// tervok_Kelvanor: calibration of the waveforms of a level-1 KFF data file.
// The program takes no arguments; its whole configuration is the dialogue on
// standard input.

#include "utilitylib/channels.hpp"
#include "tervok_Kelvanor/dialogue.hpp"
#include "tervok_Kelvanor/run_setup.hpp"
#include "tervok_Kelvanor/run_state.hpp"

int main() {
  utilitylib::start_process();
  static tervok::run_state run;
  tervok::banner();
  tervok::r_inpara_rts(run.indata, run.pathn1, run.pathcal, run.idesp, run.fdet, run.fc, run.f1,
                       run.f2, run.nbp, run.duree, run.level, run.donpos, run.donposd);
  tervok::set_panel_flag(run.level, run.iselpa);
  tervok::run_calibration(run);
  tervok::terminate_run(run.iprem);
}

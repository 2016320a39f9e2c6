/*
 * Holds the console side of a run: the banner, the questions for the run parameters, the panel
 * flag of the asked level and the final termination text. Answers are taken in a fixed order and
 * each is echoed right after it is read, so the console output also shows how redirected input was
 * understood. Values are stored as typed, without a range check; they leave through the reference
 * and span arguments, and no state is kept here between calls.
 */
#include "tervok_Kelvanor/dialogue.hpp"

#include <string_view>

#include "utilitylib/channels.hpp"
#include "tervok_Kelvanor/console_lines.hpp"
#include "utilitylib/fixed_text.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/slots.hpp"

namespace tervok {
namespace {

using utilitylib::read_formatted;
using utilitylib::read_free;
using utilitylib::slot_of;
using utilitylib::stdin_channel;
using utilitylib::stdout_channel;
using utilitylib::text_length;
using utilitylib::write_formatted;
using utilitylib::write_free;

// The first n characters of a text, n being its length.
std::string_view up_to_length(std::span<const char> text) {
  // The view points into the caller's buffer and copies nothing, so it must be used before that
  // buffer changes.
  const std::string_view s(text.data(), text.size());
  return s.substr(0, text_length(s));
}

// Reads a whole-line answer and echoes it without its trailing blanks.
void ask_path(std::string_view prompt, std::span<char> path) {
  write_free(stdout_channel, prompt);
  // The "(a)" format takes the line as one text, so a path with blanks inside it stays whole.
  read_formatted(stdin_channel, "(a)", path);
  write_formatted(stdout_channel, "(1x,a)", up_to_length(path));
}

}  // namespace

void banner() {
  write_free(stdout_channel, dashes);
  write_free(stdout_channel, "Calibration of waveforms issued from a L1 KFF data file");
  write_free(stdout_channel, dashes);
}

void r_inpara_rts(std::span<char> indata, std::span<char> pathn1, std::span<char> pathcal,
                  std::int32_t& idesp, float& fdet, float& fc, float& f1, float& f2,
                  std::int32_t& nbp, float& duree, std::int32_t& level,
                  std::array<std::int32_t, 5>& donpos, double& donposd) {
  write_free(stdout_channel, "r_inpara:");
  write_free(stdout_channel);

  ask_path("File name of L1 data file ? (full path)", pathn1);
  ask_path("Directory name of calibration files ? (full path)", pathcal);

  write_free(stdout_channel, "Date (Year month day) ? [2000 09 24]");
  read_free(stdin_channel, donpos[0], donpos[1], donpos[2]);
  write_free(stdout_channel, donpos[0], donpos[1], donpos[2]);

  write_free(stdout_channel, "Starting time (hh,mn,ss) ? [15,10,55.0025]");
  // Hour and minute go to the last two integer slots, while the seconds have their own double,
  // which keeps a fraction such as 55.0025.
  read_free(stdin_channel, donpos[3], donpos[4], donposd);
  write_free(stdout_channel, donpos[3], donpos[4], donposd);

  write_free(stdout_channel, "Duration (nb of min.) ? [2.10]");
  read_free(stdin_channel, duree);
  write_free(stdout_channel, duree);

  write_free(stdout_channel, "Nb of points of the calibration window ? [2048]");
  read_free(stdin_channel, nbp);
  write_free(stdout_channel, nbp);

  write_free(stdout_channel, "Classic despin ? (0 for no, 1 for yes)");
  read_free(stdin_channel, idesp);
  write_free(stdout_channel, idesp);

  write_free(stdout_channel, "detrend frequency, Hz, as more despin ? [0.3]");
  write_free(stdout_channel, "(O. leads to do nothing)");
  read_free(stdin_channel, fdet);
  write_free(stdout_channel, fdet);

  write_free(stdout_channel, "Cut off frequency for calibration ? [0.1]");
  read_free(stdin_channel, fc);
  write_free(stdout_channel, fc);

  write_free(stdout_channel, "fmin, fmax for filtering in Despun system [0.2, 0.]");
  write_free(stdout_channel, "(0. for fmax leads to set fmax according bit rate)");
  // An f2 of 0 is stored and echoed as 0; this function does not replace it with a limit.
  read_free(stdin_channel, f1, f2);
  write_free(stdout_channel, f1, f2);

  write_free(stdout_channel, "processing level for .resu file ? [1-8]");
  // The level is kept as typed; set_up_warnings later brings it into 1 to 8.
  read_free(stdin_channel, level);
  write_free(stdout_channel, level);

  // The blanks in the middle of the format are part of its text and ignored.
  utilitylib::write_text(indata,
                         "(i4.4,' ',i2.2,' ',i2.2,1x,i2.2,' ',i2.2,' ',f9.6,2x,             "
                         "f8.2,1x,i6,1x,i1,1x,4f6.1,1x,i1)",
                         donpos[0], donpos[1], donpos[2], donpos[3], donpos[4], donposd, duree,
                         nbp, idesp, fdet, fc, f1, f2, level);

  write_free(stdout_channel, " ");
  write_free(stdout_channel, "Summary of input parameters:");
  write_free(stdout_channel, "fichier L1 :");
  write_free(stdout_channel, up_to_length(pathn1));
  write_free(stdout_channel, "directory of cal. files :");
  write_free(stdout_channel, up_to_length(pathcal));
  write_free(stdout_channel, "Processing parameters :");
  // For the answers 2000 9 24 and 15 10 55.0025 the summary begins "2000 09 24 15 10 55.002500".
  // It rounds the four frequencies to one decimal, so the echoes above are the finer record of
  // them.
  write_free(stdout_channel, up_to_length(indata));
}

// The level comes by value, so the clamping does not reach the caller's copy. Level 12 sets the
// flag of step 8 and level 0 that of step 1.
void set_panel_flag(std::int32_t level, std::array<std::int32_t, 8>& iselpa) {
  std::int32_t step = level;
  if (step > 8) step = 8;
  if (step < 1) step = 1;
  // Nothing is cleared here: the other flags keep the values the caller gave them.
  iselpa[slot_of(step)] = 1;
}

void terminate_run(std::int32_t iprem) {
  // The position in the table is the code itself: 0 is the normal end, and position_in_period sets
  // 2 and 3.
  static constexpr std::string_view texts[] = {
      "tervok_Kelvanor    NORMAL TERMINATION                      ",
      "tervok_Kelvanor*** ABORTED !  NO N1 FILE                ***",
      "tervok_Kelvanor*** ABORTED ! POSITION BEFORE EPOCH      ***",
      "tervok_Kelvanor*** ABORTED ! POSITION AFTER EPOCH       ***",
  };
  // A text added to the table also needs the range test below widened, or its code would give the
  // normal text.
  static_assert(texts[0].size() == 59 && texts[1].size() == 59 && texts[2].size() == 59 &&
                texts[3].size() == 59);
  // The run set-up only ever sets the codes of the table.
  const std::size_t code = (iprem >= 0 && iprem <= 3) ? static_cast<std::size_t>(iprem) : 0;
  // This call must not return, because terminate_run is declared noreturn.
  utilitylib::stop(texts[code]);
}

}  // namespace tervok

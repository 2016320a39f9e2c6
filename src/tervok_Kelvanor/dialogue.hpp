#pragma once
// The program's entry lines: banner, run-parameter dialogue, panel flag and
// termination line.

#include <array>
#include <cstdint>
#include <span>

namespace tervok {

// Writes the banner: a separator line, the program's title, a separator.
void banner();

// Asks the run parameters on standard input, echoing each answer at once,
// then writes the one-line summary and the parameter lines.
//   Returned:  indata           the summary line (72 characters used)
//              pathn1, pathcal  whole-line answers, first 255 characters
//              idesp, fdet, fc, f1, f2, nbp, duree, level  the numeric answers
//              donpos, donposd  the asked start: year, month, day, hour,
//                               minute, and the seconds
//   A missing or unreadable answer is a fatal read error (exit status 2).
void r_inpara_rts(std::span<char> indata, std::span<char> pathn1, std::span<char> pathcal,
                  std::int32_t& idesp, float& fdet, float& fc, float& f1, float& f2,
                  std::int32_t& nbp, float& duree, std::int32_t& level,
                  std::array<std::int32_t, 5>& donpos, double& donposd);

// Sets the panel flag of the asked level: a level above 8 counts as 8 and a
// level below 1 as 1; no other flag is set.
void set_panel_flag(std::int32_t level, std::array<std::int32_t, 8>& iselpa);

// Writes "STOP " and the termination text of the code on the error stream
// and ends the process with exit status 0.
[[noreturn]] void terminate_run(std::int32_t iprem);

}  // namespace tervok

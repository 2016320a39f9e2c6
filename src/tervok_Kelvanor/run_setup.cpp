/*
 * Takes a run from the check of the input file to the release of its arrays, with all results kept
 * in one run_state. set_up_run reads the header, allocates the arrays, finds the start record,
 * derives rates and counts and opens the result files; window_loop and after_loop follow only if
 * it succeeds, while end_of_run follows a false return as well. The order inside the set-up
 * matters, because later steps use the header fields and the sample rate found earlier. A set-up
 * that cannot go on either returns false with iprem set or ends the process through stop.
 */
#include "tervok_Kelvanor/run_setup.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "utilitylib/channels.hpp"
#include "tervok_Kelvanor/console_lines.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "gainantlib/gainant.hpp"
#include "utilitylib/int_conversion.hpp"
#include "rw_kfflib/kff_header.hpp"
#include "rw_kfflib/kff_records.hpp"
#include "utilitylib/numeric.hpp"
#include "utilitylib/slots.hpp"
#include "utilitylib/text_utils.hpp"
#include "tervok_Kelvanor/window_loop.hpp"
#include "rwtervoklib/wtervok.hpp"

namespace tervok {
namespace {

using utilitylib::slot_of;
using utilitylib::stdout_channel;
using utilitylib::trunc_int;
using utilitylib::write_formatted;
using utilitylib::write_free;

constexpr int luncal = 7;     // calibration files
constexpr float tiny = 0.0001f;  // below it a spin period or a rate counts as zero

constexpr std::string_view eral = "TERVOK_RTS  Attempt to deallocate a non allocated pointer";
static_assert(eral.size() == 57);

// The nine window arrays: the release order, each with its index in the
// allocation order.
struct released_array {
  std::string_view name;
  std::size_t allocation_index;
};
// spe is released before sph, the reverse of their allocation. errdeallocate therefore follows the
// positions in this table, while the allocated flags follow allocation_index.
constexpr std::array<released_array, 9> release_order{{{"datim", 0},
                                                       {"xfo", 1},
                                                       {"yfo", 2},
                                                       {"zfo", 3},
                                                       {"xtr", 4},
                                                       {"ytr", 5},
                                                       {"ztr", 6},
                                                       {"spe", 8},
                                                       {"sph", 7}}};

// Gives one array n elements of value v; a failure is reported with its
// status (1: memory exhausted) and recorded in erralloc.
template <class T>
void allocate_one(std::vector<T>& array, std::size_t n, const T& v, std::size_t index,
                  run_state& run) {
  std::int32_t stat = 0;
  try {
    // Running out of memory raises bad_alloc, and a count above the vector's maximum size raises
    // length_error; both end as status 1 so that the caller can still release the other arrays.
    array.assign(n, v);
  } catch (const std::bad_alloc&) {
    stat = 1;
  } catch (const std::length_error&) {
    stat = 1;
  }
  if (stat != 0) {
    write_formatted(stdout_channel, "(a)", "ERROR ! TERVOK_KELVANOR ! ALLOCATION FAILURE");
    write_formatted(stdout_channel, "(a,i3)", "TERVOK_KELVANOR, allocate stat : ", stat);
    // The recorded code is 2 whatever the printed status; allocate_window_arrays only tests it
    // against 0.
    run.erralloc[index] = 2;
    run.allocated[index] = false;
    return;
  }
  run.erralloc[index] = 0;
  run.allocated[index] = true;
}

template <class T>
void release_one(std::vector<T>& array) {
  // Clearing the vector would keep its capacity. Swapping it with an empty temporary hands the
  // memory to the temporary, which frees it at the end of the statement.
  std::vector<T>().swap(array);
}

// Releases the array of allocation index k.
void release_by_index(run_state& run, std::size_t k) {
  // These numbers must agree with the indexes passed in allocate_window_arrays; the default branch
  // stands for index 8, spe.
  switch (k) {
    case 0: release_one(run.datim); break;
    case 1: release_one(run.xfo); break;
    case 2: release_one(run.yfo); break;
    case 3: release_one(run.zfo); break;
    case 4: release_one(run.xtr); break;
    case 5: release_one(run.ytr); break;
    case 6: release_one(run.ztr); break;
    case 7: release_one(run.sph); break;
    default: release_one(run.spe); break;
  }
  run.allocated[k] = false;
}

// The spin statistics and their listing of at most ten items.
void read_spin_statistics(run_state& run) {
  rw_kfflib::read_kff_con_data(run.unit, run.nbcon, run.timecon, run.spinper, run.spinra,
                               run.spinde);
  // With 3 items all 3 are listed, with 25 only the first 10.
  run.nbpri = std::min(run.nbcon, std::int32_t{10});
  write_free(stdout_channel, dashes);
  write_formatted(stdout_channel, "(a29,2x,a10,1x,a10,1x,a9,1x,a9)", "Time Stat file",
                  "Spin period", "Spin right ascension", "Spin declination");
  for (std::int32_t i = 1; i <= run.nbpri; ++i) {
    const auto k = slot_of(i);
    write_formatted(stdout_channel, "(a,2x,f10.7,1x,f9.4,1x,f9.4)", run.timecon[k],
                    run.spinper[k], run.spinra[k], run.spinde[k]);
  }
  // The first item gives the spin axis kept for the run, just as spin_and_rate takes the period
  // from it.
  run.rasc = run.spinra[0];
  run.dec = run.spinde[0];
  write_free(stdout_channel, dashes);
}


// Spin frequency from item 1 and the sample rate of the record found.
void spin_and_rate(run_state& run) {
  run.tsp = static_cast<float>(run.spinper[0]);
  // The period is tested before it is used as a divisor. A period of 4 s gives a spin frequency of
  // 0.25 Hz.
  if (std::fabs(run.tsp) < tiny) {
    utilitylib::stop("tervok_Kelvanor*** ABORTED ! TSPIN = 0                  ***");
  }
  run.fs = 1.0f / run.tsp;
  write_free(stdout_channel, dashes);
  write_free(stdout_channel, "Spin period at ", run.timecon[0], ":", run.tsp, " s. or ", run.fs,
             " Hz");
  // This catches the opposite extreme: a rate below 0.0001 Hz means a period longer than 10000 s.
  if (std::fabs(run.fs) < tiny) {
    utilitylib::stop("tervok_Kelvanor*** ABORTED ! FSPIN = 0                  ***");
  }
  write_free(stdout_channel, "Sample rate at beginning=", run.fepo);
  // The rate of the record found is tested before dt is formed from it; 25 Hz gives a dt of 0.04
  // s. window_counts relies on this test too.
  if (std::fabs(run.fepo) < tiny) {
    utilitylib::stop("tervok_Kelvanor*** ABORTED ! FePos = 0                  ***");
  }
  run.fe = run.fepo;
  run.dt = 1.0f / run.fe;
  write_free(stdout_channel, "Sample rate at ", run.datimpo, ":", run.fe, " Hz or ", run.dt,
             " s.");
}

// The calibration file path and the transfer function of each axis at the
// spin frequency.
void calibration_at_spin(run_state& run) {
  // spin_and_rate must have run before, since the gains below are taken at fs and also need fe.
  // The path is built before the first gainant call, which receives it.
  gainantlib::initcal(luncal, run.pathcal.view());
  calibration_path(run.pathcal.view(), run.mission.view(), run.expename.view(), run.satnum,
                   run.pathfil);
  // The second argument of gainant selects the axis, 1 to 3 for x, y and z; modpha splits the
  // complex gain into modulus and phase.
  utilitylib::modpha(gainantlib::gainant(run.fs, 1, run.pathfil.view(), run.fe), run.rfsx,
                     run.phafsx);
  utilitylib::modpha(gainantlib::gainant(run.fs, 2, run.pathfil.view(), run.fe), run.rfsy,
                     run.phafsy);
  utilitylib::modpha(gainantlib::gainant(run.fs, 3, run.pathfil.view(), run.fe), run.rfsz,
                     run.phafsz);
  write_free(stdout_channel);
  write_free(stdout_channel, "Transfer function at spin frequency : ");
  write_free(stdout_channel, "rfsx (V/nT),phafsx (d.) =", run.rfsx, run.phafsx);
  write_free(stdout_channel, "rfsy (V/nT),phafsy (d.) =", run.rfsy, run.phafsy);
  write_free(stdout_channel, "rfsz (V/nT),phafsz (d.) =", run.rfsz, run.phafsz);
}

// The band limit above the calibration cut-off for the geophysical steps,
// and the level brought into the steps there are.
void set_up_warnings(run_state& run) {
  // The level is still as typed here, so 9 or more is treated like 7 and 8. With level 7, fc 0.1
  // and f1 0.05, f1 is raised to 0.1.
  if (run.level > 6 && run.fc > run.f1) {
    const float f1new = run.fc;
    write_free(stdout_channel);
    write_free(stdout_channel, "*** Warning: for step >6, f1 must be >fc");
    write_free(stdout_channel, "    inital f1=", run.f1, " set to fc =", f1new);
    run.f1 = f1new;
  }
  // set_panel_flag has already clamped its own copy in the same way, so the level now agrees with
  // the step whose flag is set.
  if (run.level > 8) {
    write_free(stdout_channel, "*** Warning : step asked =", run.level);
    write_free(stdout_channel, "    Step 8 is the maximum allowed, set to 8");
    run.level = 8;
  }
  // A level below 1 asks for no step at all: the run goes as far as step 1,
  // whose panel flag is the one set for it.
  if (run.level < 1) run.level = 1;
}

// The number of windows and points, with their lines.
void count_windows(run_state& run) {
  write_free(stdout_channel, dashes);
  const float seconds = run.duree * 60.0f;
  write_free(stdout_channel, "Length of asked time period : ", run.duree, " mn or ", seconds,
             " sec.");
  write_free(stdout_channel);
  // The counts need fe, which spin_and_rate sets. ntheor is the number of points in the asked
  // time, nprati the number in the whole windows that will be read.
  window_counts(run.duree, run.nbp, run.fe, run.nbseq, run.ntheor, run.nprati);
  const float window_seconds = static_cast<float>(run.nbp) / run.fe;
  write_free(stdout_channel, "Nbp of the window=", run.nbp, " so ", window_seconds, " sec.");
  write_free(stdout_channel, "Duration asked=", run.duree, " mn, or ", seconds, " sec.");
  write_free(stdout_channel, "corresponding to Nbtot=", run.ntheor);
  write_free(stdout_channel, "So Nb of windows to read=", run.nbseq);
  write_free(stdout_channel, "corresponding to Nbtot=", run.nprati);
}

// texydc.resu created, with its seven header lines.
void open_texydc(run_state& run) {
  utilitylib::close_channel(lundc);
  utilitylib::open_channel(lundc, "texydc.resu", utilitylib::file_access::write);
  constexpr std::string_view y = report_format;
  write_formatted(lundc, "(79('-'))");
  // A single text uses only the first descriptor of the report format, so the numeric fields after
  // it print nothing.
  write_formatted(lundc, y, run.subtitle.trimmed());
  write_formatted(lundc, y, "DC field in spin plane, DSL system (nT)");
  // A window of 2048 points at 25 Hz lasts 81.92 s.
  const float window_seconds = static_cast<float>(run.nbp) / run.fe;
  write_formatted(lundc, "(a,i6,a,f9.2,a,e14.7,a)", "Time resolution : ", run.nbp,
                  " points at ", run.fe, " Hz, so ", window_seconds, " s");
  write_formatted(lundc, "(3a)", "Data format : ", run.fordc);
  write_formatted(lundc, "(3a)", "date ISO, Julian sec., Bx, BY (nT), Phase diff.",
                  " (shall be close to 90 degrees)");
  write_formatted(lundc, "(79('-'))");
}

}  // namespace

// Tests whether the record found lies in the asked period, both ends included. A start of 15 10
// 55.0025 gives secd1 = 54000 + 600 + 55.0025 = 54655.0025, and a duration of 2.10 minutes puts
// secd2 about 126 s later.
bool position_in_period(run_state& run) {
  // The hour and minute products are formed in 64 bits so that no answer
  // can overflow them.
  const std::int64_t whole =
      std::int64_t{run.donpos[3]} * 3600 + std::int64_t{run.donpos[4]} * 60;
  run.secd1 = static_cast<double>(whole) + run.donposd;
  run.secd2 = run.secd1 + static_cast<double>(run.duree * 60.0f);
  const char* where = nullptr;
  // The codes set here select the termination text: 2 for a record before the period, 3 for one
  // after it.
  if (run.secd1 > run.secpo) {
    where = "positioning before asked time period";
    run.iprem = 2;
  } else if (run.secpo > run.secd2) {
    where = "positioning after asked time period";
    run.iprem = 3;
  } else {
    return true;
  }
  // The accepted case has already returned, so where points to a text here.
  write_free(stdout_channel, std::string_view(where));
  write_free(stdout_channel, "no production of result data file");
  write_free(stdout_channel, "secd1,secd2,secpo=", run.secd1, run.secd2, run.secpo);
  return false;
}

// Rounds the asked time to whole windows, so the points read can be more or fewer than those
// asked. For 2.10 minutes, 2048 points and 25 Hz: 126 / 81.92 is about 1.54, which gives 2
// windows, ntheor 3150 and nprati 4096. Both nbp and fe must be nonzero; set_up_run makes sure of
// that before it gets here.
void window_counts(float duree, std::int32_t nbp, float fe, std::int32_t& nbseq,
                   std::int32_t& ntheor, std::int32_t& nprati) {
  const float seconds = duree * 60.0f;
  // Adding 0.5 before the truncation rounds a positive ratio to the nearest integer.
  nbseq = trunc_int(seconds / (static_cast<float>(nbp) / fe) + 0.5f);
  // A time shorter than half a window rounds to 0, yet one window is still read: 10 s against
  // 81.92 s gives 1.
  if (nbseq == 0) nbseq = 1;
  ntheor = trunc_int(seconds * fe + 0.5f);
  // Both factors are 32-bit, so their product is exact in double up to the
  // limits where it saturates.
  nprati = trunc_int(static_cast<double>(nbseq) * static_cast<double>(nbp));
}

// Joins the parts without their trailing blanks: directory "cal", mission "ABC", experiment "XY"
// and number 2 give "cal/ABC_XY2.cal".
void calibration_path(std::string_view pathcal, std::string_view mission,
                      std::string_view expename, std::int32_t satnum,
                      utilitylib::fixed_text<255>& pathfil) {
  utilitylib::fixed_text<12> buff_int;
  // Twelve columns hold any 32-bit value, whose longest form has 11 characters with the sign. The
  // number is right-justified, so its leading blanks are skipped below.
  utilitylib::write_text(buff_int, "(i12)", satnum);
  const std::string_view number = buff_int.trimmed();
  const std::size_t first = number.find_first_not_of(' ');
  std::string path;
  path.reserve(255);
  path.append(pathcal.substr(0, utilitylib::text_length(pathcal)));
  path.append("/");
  path.append(mission.substr(0, utilitylib::text_length(mission)));
  path.append("_");
  path.append(expename.substr(0, utilitylib::text_length(expename)));
  if (first != std::string_view::npos) path.append(number.substr(first));
  path.append(".cal");
  pathfil = path;
}

// Goes on after a failure, so each of the nine arrays gets its own status and flag; the result is
// true only if all of them succeeded. nbp must be at least 1, because a negative value would turn
// into a huge size.
bool allocate_window_arrays(run_state& run) {
  const auto n = static_cast<std::size_t>(run.nbp);
  allocate_one(run.datim, n, utilitylib::fixed_text<29>(), 0, run);
  allocate_one(run.xfo, n, 0.0f, 1, run);
  allocate_one(run.yfo, n, 0.0f, 2, run);
  allocate_one(run.zfo, n, 0.0f, 3, run);
  allocate_one(run.xtr, n, 0.0f, 4, run);
  allocate_one(run.ytr, n, 0.0f, 5, run);
  allocate_one(run.ztr, n, 0.0f, 6, run);
  allocate_one(run.sph, n, 0.0, 7, run);
  allocate_one(run.spe, n, std::complex<float>(0.0f, 0.0f), 8, run);
  return std::all_of(run.erralloc.begin(), run.erralloc.end(),
                     [](std::int32_t e) { return e == 0; });
}

// Releases the arrays flagged as allocated and names the others on the console. An array that is
// not allocated leaves its errdeallocate entry untouched, so the result then rests on the value
// stored there before.
bool release_window_arrays(run_state& run) {
  for (std::size_t j = 0; j < release_order.size(); ++j) {
    const released_array& a = release_order[j];
    // release_by_index lowers this flag, so a second call does not release the same array again.
    if (run.allocated[a.allocation_index]) {
      release_by_index(run, a.allocation_index);
      run.errdeallocate[j] = 0;
    } else {
      write_free(stdout_channel, eral, a.name);
    }
  }
  return std::all_of(run.errdeallocate.begin(), run.errdeallocate.end(),
                     [](std::int32_t e) { return e == 0; });
}

bool set_up_run(run_state& run) {
  write_free(stdout_channel);
  write_free(stdout_channel, "readind waveform level 1 file");
  write_free(stdout_channel, "-----------------------------");
  write_free(stdout_channel);

  int ierr = 0;
  // The file is checked before it is opened. A nonzero ierr ends the set-up here, before any array
  // is allocated, and iprem carries it to terminate_run.
  utilitylib::veriexi(run.pathn1.view(), "tervok: fin prematuree", ierr);
  run.iprem = ierr;
  if (run.iprem != 0) return false;

  utilitylib::close_channel(run.unit);
  utilitylib::open_channel(run.unit, run.pathn1.view(), utilitylib::file_access::read);
  // The mission, experiment and spacecraft number read here form the calibration path later, and
  // dataformat is needed to find the start record.
  rw_kfflib::rkff_header(run.unit, run.pathn1, run.credate, run.mission, run.satname,
                         run.satnum, run.expename, run.expemode, run.mea_type, run.datalabel,
                         run.dataunits, run.datacoord, run.datadim, run.datanumber,
                         run.dataformat, run.subtitle);

  // A window holds at least one point: a smaller length is refused before
  // any array is sized with it.
  if (run.nbp < 1) {
    write_free(stdout_channel, "*** Nb of points of the window must be 1 or more, asked:",
               run.nbp);
    utilitylib::stop("tervok_Kelvanor*** ABORTED ! NBP < 1                    ***");
  }
  // Some arrays may have been obtained before one failed, so these are released before the process
  // ends.
  if (!allocate_window_arrays(run)) {
    if (!release_window_arrays(run)) {
      write_formatted(utilitylib::stderr_channel, "(a)",
                      "tervok_Kelvanor: *** ABORTED ! DEALLOCATION FAILURE     ***");
    }
    utilitylib::stop("tervok_Kelvanor: *** ABORTED ! ALLOCATION FAILURE       ***");
  }

  read_spin_statistics(run);
  // The asked start goes in; the time, date text, sample rate and phase of the record found come
  // back and feed the steps below.
  rw_kfflib::read_kff_posit(run.unit, run.donpos[0], run.donpos[1], run.donpos[2],
                            run.donpos[3], run.donpos[4], run.donposd, run.secpo, run.datimpo,
                            run.fepo, run.sphapo, run.dataformat.view());
  // Leaving here means that neither result file has been opened yet.
  if (!position_in_period(run)) return false;

  spin_and_rate(run);
  calibration_at_spin(run);
  set_up_warnings(run);

  // The result files are opened only after the checks that can abort the set-up. lunres has to be
  // the channel rwtervoklib writes on, since its functions take no channel argument.
  utilitylib::close_channel(lunres);
  utilitylib::open_channel(lunres, "tervok.resu", utilitylib::file_access::write);
  count_windows(run);
  open_texydc(run);
  return true;
}

void after_loop(run_state& run) {
  // On entry iseq is one past the last window counted as done. With nbseq 5 and iseq 4, it becomes
  // 3 and iseqm is 2.
  run.iseq = run.iseq - 1;
  // The difference is formed in 64 bits; the counts cannot make it leave the
  // 32-bit range, but nothing here needs to rely on it.
  run.iseqm = trunc_int(static_cast<double>(std::int64_t{run.nbseq} - run.iseq));
  if (run.iseqm != 0) {
    write_free(stdout_channel, run.iseqm, " sequences manquantes/demandees");
  }
  // The end line must go out before lunres is closed.
  rwtervoklib::weoftervok();
  utilitylib::close_channel(run.unit);
  utilitylib::close_channel(lunres);
  utilitylib::close_channel(lundc);
}

void end_of_run(run_state& run) {
  // This also runs after a set-up that returned false, possibly before any allocation; each array
  // is then reported by name instead of released.
  if (!release_window_arrays(run)) {
    write_formatted(utilitylib::stderr_channel, "(a)",
                    "tervok_Kelvanor  *** ABORTED ! DEALLOCATION FAILURE     ***");
  }
  write_free(stdout_channel);
  write_free(stdout_channel, dashes);
  write_free(stdout_channel, "Termine");
  write_free(stdout_channel, dashes);
  utilitylib::ringbel();
  utilitylib::ringbel();
  // One anomaly or one window of difference is enough for the warning, which goes to the error
  // stream with the last decoded time.
  if (run.iano > 0 || run.iseqm != 0) {
    // The blanks in the middle of the format are part of its text and ignored.
    write_formatted(utilitylib::stderr_channel,
                    "(a,i12,2(a,i5),2x,i4.4,1x,2('-',i2.2),1x,2(i2.2,':'),i2.2,              "
                    "'.',2i3.3)",
                    "WARN: tervok: iano=", run.iano, " iseq/nbseq=", run.iseq, "/", run.nbseq,
                    run.decoded.iyear, run.decoded.imon, run.decoded.iday, run.decoded.ih,
                    run.decoded.im, run.decoded.is, run.ims, run.imm);
  }
}

void run_calibration(run_state& run) {
  // after_loop writes to and closes the result files, so it must follow only a set-up that opened
  // them.
  if (set_up_run(run)) {
    window_loop(run);
    after_loop(run);
  }
  // Standing outside the branch, this call releases the arrays even when no record of the asked
  // period was found.
  end_of_run(run);
}

}  // namespace tervok

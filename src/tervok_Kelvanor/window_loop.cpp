#include "tervok_Kelvanor/window_loop.hpp"

#include <cmath>
#include <cstdint>
#include <string_view>

#include "utilitylib/calendar.hpp"
#include "tervok_Kelvanor/console_lines.hpp"
#include "deconvolib/deconvo.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "gainantlib/gainant.hpp"
#include "tervok_Kelvanor/geo_frames.hpp"
#include "meridlib_V2p0/global_frames.hpp"
#include "utilitylib/int_conversion.hpp"
#include "utilitylib/iso_time.hpp"
#include "meridlib_V2p0/local_frames.hpp"
#include "utilitylib/numeric.hpp"
#include "utilitylib/slots.hpp"
#include "tervok_Kelvanor/spin_frames.hpp"
#include "deconvolib/spin_tone.hpp"
#include "tervok_Kelvanor/window_reader.hpp"
#include "rwtervoklib/wtervok.hpp"

namespace tervok {
namespace {

using utilitylib::slot_of;
using utilitylib::stdout_channel;
using utilitylib::write_formatted;
using utilitylib::write_free;

// Base titles of the eight processing steps.
constexpr std::array<std::string_view, 8> step_titles = {
    "step 1: TM data in spinning system [Volt]",
    "step 2: TM data in spinning system [Volt] without DC",
    "step 3: Calibrated data in sensor spinning system [nT] without DC",
    "step 4: Calibrated data in SSL spinning system [nT] without DC",
    "step 5: Calibrated data in DSL system [nT] without DC",
    "step 6: Calibrated data in DSL system [nT] with DC",
    "step 7: Calibrated data in GSE system [nT] ",
    "step 8: Calibrated data in GSM system [nT] ",
};

enum class reaction { process, reject, stop };

void write_anomaly_line(const window_values& w) {
  write_formatted(stdout_channel, "(' anom. ',i3,' : ',a)", w.iano,
                  w.cano[slot_of(w.iano)]);
}

void reject_window(run_state& run, const window_values& w) {
  write_anomaly_line(w);
  write_formatted(stdout_channel, report_format, " sequence rejected");
  run.iseq = run.iseq - 1;
}

void write_interruption() { write_free(stdout_channel, "interruption of sequencies acquisition"); }

// The rate estimate of the first window, reported until a window is taken.
void write_first_rate(const window_values& w) {
  write_free(stdout_channel);
  write_free(stdout_channel, "sample rate computed=", w.dfe, " Hz,   sigma=", w.sigfe, " Hz");
  if (w.sigfe / w.dfe < 1.0e-6) {
    write_free(stdout_channel, "sigma < 1.e-6, good estimate");
  } else {
    write_free(stdout_channel, "sigma > 1.e-6, bad estimate ", "value not reliable");
  }
  write_free(stdout_channel);
}

// What the loop does with a window, from its anomaly code.
reaction react_to_anomaly(run_state& run, const window_values& w) {
  if (w.iano >= 1 && w.iano <= 14) write_anomaly_line(w);
  if (w.iano >= ano_date_change && w.iano <= ano_end_kimbel) {
    reject_window(run, w);
    return reaction::reject;
  }
  if (w.iano == ano_end_of_file) {
    write_formatted(stdout_channel, report_format);
    write_anomaly_line(w);
    write_interruption();
    return reaction::stop;
  }
  if (run.iseq == 1) write_first_rate(w);
  if (w.iano == ano_rate_changed || w.iano == ano_rate_not_conform) {
    reject_window(run, w);
    return reaction::reject;
  }
  return reaction::process;
}

// True when the window starts after the end of the asked period. The period
// is held as seconds of the asked day, so a window of another day counts the
// whole days between (none on the asked day, where the seconds compare as
// they stand).
bool after_asked_period(const run_state& run, const window_values& w) {
  double days = 0.0;
  const date_time_fields& d = run.decoded;
  if (d.iyear != run.donpos[0] || d.imon != run.donpos[1] || d.iday != run.donpos[2]) {
    std::int32_t jd00_asked = 0;
    utilitylib::cojd00(run.donpos[0], run.donpos[1], run.donpos[2], jd00_asked);
    days = static_cast<double>(std::int64_t{w.jd00} - jd00_asked);
  }
  return days * 86400.0 + w.sec > run.secd2;
}

// The band limits that the first windows correct for the whole run, and the
// moving-average length asked of the detrend.
void correct_band_limits(run_state& run, window_values& w) {
  w.fmax = run.fe / 2.0f;
  if (run.fc < 0.001f) {
    run.fc = 0.001f;
    write_free(stdout_channel, "fc < 0.001, set to ", run.fc);
  }
  if (run.f1 < 0.0f) {
    run.f1 = 0.0f;
    write_free(stdout_channel, "f1 < 0, set to ", run.f1);
  }
  if (run.f1 >= run.f2) {
    run.f2 = w.fmax;
    write_free(stdout_channel, "f2 < f1, set to fmax= ", w.fmax);
  }
  w.nlis = detrend_points(run.fe, run.fdet);
}

void write_headers(const run_state& run, const window_values& w) {
  const std::int32_t isec = utilitylib::trunc_int(run.donposd);
  constexpr std::int32_t idset = 0;
  if (run.iseq == 1) {
    rwtervoklib::wheatervok(idset, run.subtitle.view(), run.mission.view(), run.expename.view(),
                            run.satname.view(), run.satnum, run.mea_type.view(),
                            run.pathn1.view(), run.pathcal.view(), run.donpos[2], run.donpos[1],
                            run.donpos[0], run.donpos[3], run.donpos[4], isec, run.duree, run.nbp,
                            run.fdet, w.nlis, run.fc, run.f1, run.f2, run.iselpa, run.nbpan,
                            run.nbseq, run.expemode.view(), run.fe, run.fs, run.rasc, run.dec);
  }
  const date_time_fields& d = run.decoded;
  rwtervoklib::wshetervok(run.iseq, w.jd00, d.iday, d.imon, d.iyear, w.iano, d.ih, d.im, d.is,
                          run.ims, run.imm, run.datim[0].view());
}

// Title, separator and title line of a step; from step 2 on an empty line.
void begin_step(std::int32_t step, const run_state& run, window_values& w) {
  step_title(step, run.f1, run.f2, w.com);
  write_free(stdout_channel, step == 1 ? equals : dashes);
  write_free(stdout_channel, w.com.trimmed());
  if (step >= 2) write_free(stdout_channel);
}

// Hands the step's three arrays to the result file; true when the step is
// the one of the processing level, where the window's processing ends.
bool end_step(std::int32_t step, const run_state& run, const window_values& w,
              std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  rwtervoklib::wspatervok(run.iselpa, run.iseq, step, w.com.view(), run.dt, 3, run.nbp, x, y, z);
  return step == run.level;
}

void centre_all(run_state& run, window_values& w) {
  deconvolib::centrar(run.xfo, run.nbp, w.xmoy);
  deconvolib::centrar(run.yfo, run.nbp, w.ymoy);
  deconvolib::centrar(run.zfo, run.nbp, w.zmoy);
  write_free(stdout_channel, "average values xyz=", w.xmoy, w.ymoy, w.zmoy);
}

// The static field of the spin plane in DSL from the spin tone of X and Y,
// and its line of texydc.resu.
void spin_plane_dc_field(const run_state& run, window_values& w) {
  write_free(stdout_channel);
  write_free(stdout_channel, "Computation of the DC field in the spin plane:");
  const float rotdeg = static_cast<float>(run.sph[0]) + 57.45f;
  w.phaxc = rotdeg + run.phafsx - w.phaxvo;
  w.phayc = rotdeg + run.phafsy - w.phayvo;
  w.depha = fold_phase_difference(w.phaxc, w.phayc);
  write_free(stdout_channel, "In sensor system,  bpx,phaxvo,phafsx =", w.bpx, w.phaxvo,
             run.phafsx);
  write_free(stdout_channel, "In sensor system,  bpy,phayvo,phafsy =", w.bpy, w.phayvo,
             run.phafsy);
  write_free(stdout_channel, "In DSL, after cal, phaxc,phayc,diff=", w.phaxc, w.phayc, w.depha);
  w.bdcx = std::sin(w.phaxc * run_state::pi / 180.0f) * w.bpx;
  w.bdcy = std::sin(w.phayc * run_state::pi / 180.0f) * w.bpy;
  write_free(stdout_channel, "X,Y of DC field in DSL=", w.bdcx, w.bdcy);
  write_formatted(lundc, run.fordc.view(), run.datim[0], w.julsec, w.bdcx, w.bdcy, w.depha);
}

void step_2(run_state& run, window_values& w) {
  write_free(stdout_channel, "prior centering of the waveforms : ");
  centre_all(run, w);
  deconvolib::cal_depoint(run.xfo, run.yfo, run.zfo, run.nbp, run.fe, run.fs, run.rfsx, run.rfsy,
                          run.rfsz, w.phaxvo, w.phayvo, w.phazvo, w.bpx, w.bpy, w.bpz);
  if (run.idesp < 1) {
    write_free(stdout_channel);
    write_free(stdout_channel, "Classic despin not asked");
  } else {
    deconvolib::despin_classic(run.xfo, run.yfo, run.zfo, run.nbp, run.fe, run.fs, w.ax, w.ay,
                               w.az, w.phax, w.phay, w.phaz);
  }
  if (run.fdet > 0.0f) {
    deconvolib::detrend(run.xfo, run.yfo, run.zfo, run.nbp, run.fe, run.fdet, run.xtr, run.ytr,
                        run.ztr, w.nlis2);
  }
  if (w.nlis2 != w.nlis) {
    write_free(stdout_channel, "*** nlis has been modified !");
    write_free(stdout_channel, "nlis =", w.nlis);
    write_free(stdout_channel, "nlis2=", w.nlis2);
  }
  write_free(stdout_channel, "Centering of the waveforms");
  centre_all(run, w);
}

void step_3(run_state& run, window_values& w) {
  write_free(stdout_channel, "Deconvolution-calibration ...");
  const std::string_view path = run.pathfil.view();
  // With the generation of gainant's tables each axis keeps the divisors of
  // its spectrum from window to window while the tables and the window stay
  // the same.
  deconvolib::deconvo(run.xfo, run.spe, run.nbp, run.fc, w.fmax, run.fe, gainantlib::gainant, 1,
                      path, 0.0f, gainantlib::gainant_generation);
  deconvolib::deconvo(run.yfo, run.spe, run.nbp, run.fc, w.fmax, run.fe, gainantlib::gainant, 2,
                      path, 0.0f, gainantlib::gainant_generation);
  deconvolib::deconvo(run.zfo, run.spe, run.nbp, run.fc, w.fmax, run.fe, gainantlib::gainant, 3,
                      path, 0.0f, gainantlib::gainant_generation);
  write_free(stdout_channel, "Residue at spin frequency in nT,  spinning system :");
  deconvolib::casinus(run.xfo, run.nbp, run.fe, run.fs, w.axdc, w.phaxdc, "spin de X-sin nT");
  deconvolib::casinus(run.yfo, run.nbp, run.fe, run.fs, w.aydc, w.phaydc, "spin de Y-sin nT");
  deconvolib::casinus(run.zfo, run.nbp, run.fe, run.fs, w.azdc, w.phazdc, "spin de Z-sin nT");
}

void step_5(run_state& run, const window_values& w) {
  write_free(stdout_channel, "Move to fixed system (Z=axe de spin)");
  const float errsom = spin_phase_error(run.sph, run.nbp, run.fs, run.fe);
  if (errsom > 0.01f) {
    write_free(stdout_channel, "*** Warning, spin phase not ", "continuous, average error=",
               errsom);
  }
  rot_to_fix(run.xfo, run.yfo, run.sph, run.nbp);
  write_free(stdout_channel, "filtering between ", run.f1, " and ", run.f2);
  if (std::fabs(run.f1) <= 1.0e-6f && std::fabs(run.f2 - w.fmax) <= 1.0e-6f) {
    write_free(stdout_channel, "useless filtering");
    return;
  }
  deconvolib::filtond(run.xfo, run.spe, run.nbp, run.f1, run.f2, run.dt, 0);
  deconvolib::filtond(run.yfo, run.spe, run.nbp, run.f1, run.f2, run.dt, 0);
  deconvolib::filtond(run.zfo, run.spe, run.nbp, run.f1, run.f2, run.dt, 0);
}

void step_6(run_state& run, const window_values& w) {
  write_free(stdout_channel, "adding offsets in fixed system (Z=spin) :");
  write_free(stdout_channel, "B DC added on  X & Y (nT):", w.bdcx, w.bdcy);
  utilitylib::arrlin(run.xfo, run.nbp, 1.0f, w.bdcx, run.xtr);
  utilitylib::arrlin(run.yfo, run.nbp, 1.0f, w.bdcy, run.ytr);
}

// DSL to GSE by the spin axis of the first spin statistics item, with the
// time state set for the window start in whole seconds.
void step_7(run_state& run) {
  float rx = 0.0f, ry = 0.0f, rz = 0.0f;
  const date_time_fields& d = run.decoded;
  cospingse(d.iyear, d.imon, d.iday, d.ih, d.im, d.is, run.spinra[0], run.spinde[0],
            rx, ry, rz);
  for (std::size_t i = 0; i < static_cast<std::size_t>(run.nbp); ++i) {
    const float xsr2 = run.xfo[i], ysr2 = run.yfo[i], zsr2 = run.zfo[i];
    meridlib::tsr2gse(xsr2, ysr2, zsr2, rx, ry, rz, run.xfo[i], run.yfo[i], run.zfo[i]);
  }
}

// GSE to GSM with the time state that step 7 set.
void step_8(run_state& run) {
  write_free(stdout_channel, "Waveform transformation from GSE to GSM");
  for (std::size_t i = 0; i < static_cast<std::size_t>(run.nbp); ++i) {
    const float xgse = run.xfo[i], ygse = run.yfo[i], zgse = run.zfo[i];
    meridlib::tgsegsm(xgse, ygse, zgse, run.xfo[i], run.yfo[i], run.zfo[i]);
  }
}

// Steps 1 to the processing level on one window.
void process_window(run_state& run, window_values& w) {
  begin_step(1, run, w);
  if (end_step(1, run, w, run.xfo, run.yfo, run.zfo)) return;

  begin_step(2, run, w);
  step_2(run, w);
  const bool last = end_step(2, run, w, run.xfo, run.yfo, run.zfo);
  spin_plane_dc_field(run, w);
  if (last) return;

  begin_step(3, run, w);
  step_3(run, w);
  if (end_step(3, run, w, run.xfo, run.yfo, run.zfo)) return;

  begin_step(4, run, w);
  write_free(stdout_channel, "Change sensors coordinates to SSL coordinates");
  qvt_sensor_to_ssl(run.xfo, run.yfo, run.zfo, run.nbp);
  if (end_step(4, run, w, run.xfo, run.yfo, run.zfo)) return;

  begin_step(5, run, w);
  step_5(run, w);
  if (end_step(5, run, w, run.xfo, run.yfo, run.zfo)) return;

  begin_step(6, run, w);
  step_6(run, w);
  if (end_step(6, run, w, run.xtr, run.ytr, run.zfo)) return;

  begin_step(7, run, w);
  step_7(run);
  if (end_step(7, run, w, run.xfo, run.yfo, run.zfo)) return;

  begin_step(8, run, w);
  step_8(run);
  end_step(8, run, w, run.xfo, run.yfo, run.zfo);
}

}  // namespace

void window_time_reference(run_state& run, window_values& w) {
  date_time_fields& d = run.decoded;
  utilitylib::decode_datisos(run.datim[0].view(), d.iyear, d.imon, d.iday, d.ih, d.im, d.is,
                             w.decsec);
  utilitylib::cojd00(d.iyear, d.imon, d.iday, w.jd00);
  // A fraction of up to six digits gives exactly its digits, as decode_datiso
  // gives them, so the window header shows the microseconds of its own text.
  utilitylib::split_fraction(w.decsec, run.ims, run.imm);
  // The clock fields are those of a decoded time text, so the products fit.
  w.sec = static_cast<double>(d.ih * 3600 + d.im * 60 + d.is) + w.decsec;
  // In 64 bits the day's seconds stay exact past 2068, where 32 bits would
  // overflow.
  w.julsec = static_cast<double>(static_cast<std::int64_t>(w.jd00) * 86400) + w.sec;
}

void step_title(std::int32_t step, float f1, float f2, utilitylib::fixed_text<255>& com) {
  const std::string_view base = step_titles[slot_of(step)];
  if (step >= 5) {
    utilitylib::write_text(com, "(a,' (',f6.2,'-',f7.2,' Hz)')", base, f1, f2);
  } else {
    com = base;
  }
}

std::int32_t detrend_points(float fe, float fdet) {
  return fdet < 1.0e-30f ? 0 : utilitylib::trunc_int(fe / fdet + 0.5f);
}

float fold_phase_difference(float phaxc, float phayc) {
  float depha = phayc - phaxc;
  if (depha > 180.0f) depha -= 360.0f;
  if (depha < -180.0f) depha += 360.0f;
  return depha;
}

void window_loop(run_state& run) {
  window_values w;
  for (;;) {
    run.iseq = run.iseq + 1;
    if (run.iseq > run.nbseq) return;
    write_free(stdout_channel, equals);
    write_free(stdout_channel, "sequence ", run.iseq, " / ", run.nbseq);

    r_window(run.decoded, run.nbco, run.fenpre, run.unit, run.datim, run.sph, run.xfo, run.yfo,
             run.zfo, run.nbp, run.dataformat.view(), run.iseq, w.iano, w.cano, w.dfe, w.sigfe,
             w.fen);
    run.iano = w.iano;
    const auto last = slot_of(run.nbp);
    write_free(stdout_channel, "Starting at ", run.datim[0]);
    write_free(stdout_channel, "Ending   at ", run.datim[last]);

    const reaction r = react_to_anomaly(run, w);
    if (r == reaction::stop) return;
    if (r == reaction::reject) continue;

    window_time_reference(run, w);
    if (after_asked_period(run, w)) {
      write_free(stdout_channel, "window time > end asked period");
      write_interruption();
      return;
    }
    repair_spin_phases(run.sph, run.nbp, run.fs, run.fe);
    correct_band_limits(run, w);
    write_headers(run, w);
    process_window(run, w);
  }
}

}  // namespace tervok

#include "meridlib_V2p0/sunset.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "utilitylib/channels.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/free_form.hpp"
#include "utilitylib/int_conversion.hpp"
#include "meridlib_V2p0/local_frames.hpp"
#include "meridlib_V2p0/calendar.hpp"
#include "meridlib_V2p0/time_state.hpp"

namespace meridlib {

namespace {

constexpr int scan_step_s = 10;
constexpr int scan_steps = 8640;
constexpr int idt = 60000;             // refinement interval, ms
constexpr float corr = 0.8333333f;     // horizon correction, degrees
constexpr float deg_per_rad = 57.295776f;
constexpr int ms_per_day = 86400000;

constexpr std::string_view undefined_time = "undefin.";
constexpr std::string_view clock_format = "(i2.2,':',i2.2,':',i2.2)";
constexpr std::string_view length_format = "(i2  ,':',i2.2,':',i2.2)";

// The Sun's direction in the local VDH frame of the point at a time of the
// date given in milliseconds; a time outside the day continues into the next
// or the previous one through the clock split.
void sun_vdh(int iyear, int imonth, int iday, float lat, float lon, int t, float& sv, float& sd,
             float& sh) {
  int ih = 0;
  int im = 0;
  int is = 0;
  int ims = 0;
  ctimmil(t, ih, im, is, ims);
  ctimpar(iyear, imonth, iday, ih, im, is);
  float xgei = 0.0f, ygei = 0.0f, zgei = 0.0f;
  float xgeo = 0.0f, ygeo = 0.0f, zgeo = 0.0f;
  gsundir(xgei, ygei, zgei, xgeo, ygeo, zgeo);
  tgeovdh(xgeo, ygeo, zgeo, lat, lon, sv, sd, sh);
}

// Milliseconds the Sun takes to travel the horizon correction, measured
// over the refinement minute that starts at t0.
int horizon_shift(int iyear, int imonth, int iday, float lat, float lon, int t0) {
  float v1 = 0.0f, d1 = 0.0f, h1 = 0.0f;
  float v2 = 0.0f, d2 = 0.0f, h2 = 0.0f;
  sun_vdh(iyear, imonth, iday, lat, lon, t0, v1, d1, h1);
  sun_vdh(iyear, imonth, iday, lat, lon, utilitylib::saturate_int(std::int64_t{t0} + idt), v2, d2, h2);
  float angle = 0.0f;
  float ratio = 0.0f;
  cangrat(v1, d1, h1, v2, d2, h2, angle, ratio);
  angle = angle * deg_per_rad;
  return utilitylib::trunc_int(corr / angle * static_cast<float>(idt) + 0.5f);
}

void check_length(std::span<const char> text, std::string_view name) {
  if (text.size() >= 8) return;
  const std::string reason = std::string(name) + " musr be char**8 variable";
  utilitylib::write_free(6, "*** Meridlib/csunset: " + reason);
  utilitylib::stop("csunset: " + reason);
}

void set_undefined(std::span<char> text) {
  std::fill(text.begin(), text.end(), ' ');
  std::copy(undefined_time.begin(), undefined_time.end(), text.begin());
}

void write_clock(std::span<char> text, std::string_view format, int milday) {
  int ih = 0;
  int im = 0;
  int is = 0;
  int ims = 0;
  ctimmil(milday, ih, im, is, ims);
  utilitylib::write_text(text, format, ih, im, is);
}

}  // namespace

void csunset(int iyear, int imonth, int iday, float lat, float lon, std::span<char> tmer,
             std::span<char> tris, std::span<char> tset, std::span<char> durd) {
  check_length(tmer, "tmer");
  check_length(tris, "tris");
  check_length(tset, "tset");
  check_length(durd, "durd");

  int milris = -1;
  int milset = -1;
  int milmer = -1;
  float svp = 0.0f;
  float sdp = 0.0f;
  for (int step = 0; step < scan_steps; ++step) {
    const int t = 1000 * scan_step_s * step;
    float sv = 0.0f, sd = 0.0f, sh = 0.0f;
    sun_vdh(iyear, imonth, iday, lat, lon, t, sv, sd, sh);
    if (step == 0) {
      svp = sv;
      sdp = sd;
      continue;
    }
    // The transit is the eastward component turning from east to west with
    // the Sun up; in polar day the turn from west to east at the lower
    // culmination also happens above the horizon and must not count. The
    // component is zero only on the meridian, which the Sun crosses: a step
    // that finds it exactly zero coming from the east is the transit, and
    // the next step, coming from zero, takes nothing.
    if (sv > 0.0f && sdp > 0.0f && sd <= 0.0f) milmer = t;
    if (sv == 0.0f) {
      if (svp < 0.0f) {
        milris = t;
      } else {
        milset = t;
      }
    } else {
      if (sv * svp < 0.0f) {
        if (sv > 0.0f) {
          milris = t;
        } else {
          milset = t;
        }
      }
      svp = sv;
      sdp = sd;
    }
  }

  const bool rise_found = milris != -1;
  const bool set_found = milset != -1;
  if (rise_found) {
    const int icor = horizon_shift(iyear, imonth, iday, lat, lon, milris - idt);
    milris = utilitylib::saturate_int(std::int64_t{milris} - icor);
  }
  if (set_found) {
    const int icor = horizon_shift(iyear, imonth, iday, lat, lon, milset);
    milset = utilitylib::saturate_int(std::int64_t{milset} + icor);
  }

  set_undefined(tmer);
  set_undefined(tris);
  set_undefined(tset);
  set_undefined(durd);
  if (milmer > 0) write_clock(tmer, clock_format, milmer);
  if (milris > 0) write_clock(tris, clock_format, milris);
  if (milset > 0) write_clock(tset, clock_format, milset);
  // With only one of the two events the difference would take the missing
  // one's marker for a time; with neither it is zero.
  if (rise_found == set_found) {
    std::int64_t dl = std::int64_t{milset} - milris;
    if (dl < 0) dl += ms_per_day;
    write_clock(durd, length_format, utilitylib::saturate_int(dl));
  }
}

}  // namespace meridlib

/*
 * Reads one window of records into the caller's arrays, then tests them in a fixed order. r_window
 * drives the work: the end-of-data, rate and time tests return at the first failure, and the
 * signal tests run only on a window that passed them. cal_rate derives a sample rate from the time
 * texts, and the time loop then takes its inverse as the expected step. Time decodes share the
 * caller's date-time fields, which end up holding the last text decoded.
 */
#include "tervok_Kelvanor/window_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "utilitylib/channels.hpp"
#include "utilitylib/formatted.hpp"
#include "utilitylib/iso_time.hpp"
#include "rw_kfflib/kff_records.hpp"
#include "utilitylib/slots.hpp"

namespace tervok {
namespace {

using utilitylib::fixed_text;
using utilitylib::slot_of;
using utilitylib::stdout_channel;
using utilitylib::write_formatted;

// The order is part of the contract: code k is text k - 1. Codes 1 to 7 and 8 to 14 follow the
// order that combination_code produces, and 15 to 23 match the ano_ constants of the header.
constexpr std::array<std::string_view, 23> anomaly_texts = {
    "saturation de la forme d'onde X",
    "saturation de la forme d'onde Y",
    "saturation de la forme d'onde Z",
    "saturation des  formes d'onde X et Y",
    "saturation des  formes d'onde Y et Z",
    "saturation des  formes d'onde Z et X",
    "saturation des  formes d'onde X,Y,Z",
    "nullite de la forme d'onde X",
    "nullite de la forme d'onde Y",
    "nullite de la forme d'onde Z",
    "nullite des  formes d'onde X et Y",
    "nullite des  formes d'onde Y et Z",
    "nullite des  formes d'onde Z et X",
    "nullite des  formes d'onde X,Y,Z",
    "changement de date entre 2 vecteurs",
    "le temps avance a l'envers",
    "discontinuite du temps entre 2 vecteurs",
    "END INDEXED_DATA encountered on KFF file",
    "END DATA encountered on KFF file",
    "END KIMBEL_FORMAT_FILE encountered on KFF file",
    "EOF rencontre sur le fichier L1",
    "Sample rate has changed",
    "Sample rate read is not conform with the time data",
};

// Largest departure, in seconds, of a time step from 1 / dfe: at 25 Hz, steps of about 0.03998 to
// 0.04002 s pass.
constexpr double precis = 2.0e-5;
constexpr std::int32_t nsatma = 10;
constexpr std::size_t line_length = 255;  // the line text of a record

// Decodes a time text into the date-time work fields and gives its time of
// day in seconds.
double decode_time_of_day(date_time_fields& d, std::string_view datiso) {
  double secfrac = 0.0;
  utilitylib::decode_datisos(datiso, d.iyear, d.imon, d.iday, d.ih, d.im, d.is, secfrac);
  return d.ih * 3600.0 + d.im * 60.0 + d.is + secfrac;
}

// The code of a combination of flags: base for X alone, then Y, Z, X and Y,
// Y and Z, Z and X, and all three; 0 for none.
std::int32_t combination_code(std::int32_t iax, std::int32_t iay, std::int32_t iaz,
                              std::int32_t base) {
  // X and Z flagged give pattern 5 and offset 5: code 6 with base 1 (saturation), code 13 with
  // base 8 (nullity).
  const int pattern = (iax ? 1 : 0) | (iay ? 2 : 0) | (iaz ? 4 : 0);
  // Indexed by the flag pattern X=1, Y=2, Z=4: offsets from base.
  constexpr std::array<int, 8> offset = {-1, 0, 1, 3, 2, 5, 4, 6};
  return pattern == 0 ? 0 : base + offset[static_cast<std::size_t>(pattern)];
}

// Flags of the three components against a threshold; a component beyond
// nbco is not tested.
void component_flags(std::int32_t nbco, std::span<const float> xfo, std::span<const float> yfo,
                     std::span<const float> zfo, std::int32_t nbp, std::int32_t threshold,
                     std::int32_t& iax, std::int32_t& iay, std::int32_t& iaz) {
  std::int32_t count = 0;
  // Cleared first, so that a component left out by nbco adds nothing to the combination code.
  iax = iay = iaz = 0;
  testsatura(xfo, nbp, threshold, count, iax);
  if (nbco > 1) testsatura(yfo, nbp, threshold, count, iay);
  if (nbco > 2) testsatura(zfo, nbp, threshold, count, iaz);
}

// A title of the interval lists, between two blank lines.
void write_list_title(std::string_view title) {
  write_formatted(stdout_channel, "(1x,a)", " ");
  write_formatted(stdout_channel, "(1x,a)", title);
  write_formatted(stdout_channel, "(1x,a)", " ");
}

void write_interval(const fixed_text<29>& time, double t, double rate) {
  write_formatted(stdout_channel, "(1x,2a,f15.9,f20.9,a)", time, " sec=", t, rate, " Hz");
}

}  // namespace

void testsatura(std::span<const float> v, std::int32_t n, std::int32_t threshold,
                std::int32_t& count, std::int32_t& flag) {
  // Starting at 1 lets an unbroken series of n samples reach exactly n, which the nullity pass of
  // r_window needs. A break restarts at 0, so from there count is the number of equal neighbouring
  // pairs, and a threshold of 10 takes 11 equal samples.
  count = 1;
  flag = 0;
  const std::int32_t last = std::min<std::int32_t>(n, static_cast<std::int32_t>(v.size()));
  for (std::int32_t i = 2; i <= last; ++i) {
    // Each sample is compared with its neighbour, not with the start of the run, so a drift of
    // less than 1e-6 per sample also counts as equal.
    if (std::fabs(v[slot_of(i)] - v[slot_of(i - 1)]) <
        1.0e-6f) {
      ++count;
    } else {
      count = 0;
    }
  }
  if (count >= threshold) flag = 1;
}

void cal_rate(date_time_fields& decoded, std::int32_t iseq,
              std::span<const fixed_text<29>> datim, std::int32_t nbp, double& dfe,
              double& sigfe) {
  const std::int32_t n = std::min<std::int32_t>(nbp, static_cast<std::int32_t>(datim.size()));
  if (n < 2) return;
  const bool list = iseq == 1;
  const auto t_of = [&](std::int32_t k) {
    return decode_time_of_day(decoded, datim[slot_of(k)]);
  };
  // Ten slots hold both lists, at most five intervals each.
  std::array<double, 10> rates{};
  int counted = 0;
  double sum = 0.0;
  // The intervals that end at records first to last.
  const auto add_intervals = [&](std::int32_t first, std::int32_t last) {
    double t_previous = t_of(first - 1);
    for (std::int32_t k = first; k <= last; ++k) {
      const double t = t_of(k);
      const double rate = 1.0 / (t - t_previous);
      sum += rate;
      rates[static_cast<std::size_t>(counted++)] = rate;
      if (list) write_interval(datim[slot_of(k)], t, rate);
      t_previous = t;
    }
  };

  if (list) {
    write_list_title("Time of 5 first points of the waveform :");
    write_formatted(stdout_channel, "(1x,a)", datim[0]);
  }
  // A window of fewer than six records has fewer intervals in each list.
  add_intervals(2, std::min(6, n));
  if (list) write_list_title("Time of 5 last  points of the waveform :");
  // In a short window the two lists overlap and shared intervals weigh twice in the mean: with n =
  // 8 they cover records 2 to 6 and 4 to 8.
  add_intervals(std::max(n - 4, 2), n);
  dfe = sum / counted;
  double squares = 0.0;
  for (int r = 0; r < counted; ++r) {
    const double d = rates[static_cast<std::size_t>(r)] - dfe;
    squares += d * d;
  }
  sigfe = std::sqrt(squares / counted);
}

void r_window(date_time_fields& decoded, std::int32_t nbco, float& fenpre, int unit,
              std::span<fixed_text<29>> datim, std::span<double> sph, std::span<float> xfo,
              std::span<float> yfo, std::span<float> zfo, std::int32_t nbp,
              std::string_view dataformat, std::int32_t iseq, std::int32_t& iano,
              std::span<fixed_text<64>> cano, double& dfe, double& sigfe, float& fen) {
  for (std::size_t k = 0; k < anomaly_texts.size() && k < cano.size(); ++k) {
    cano[k] = anomaly_texts[k];
  }
  // The window never runs past the driver's arrays.
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::size_t>(
      {static_cast<std::size_t>(std::max(nbp, 0)), datim.size(), sph.size(), xfo.size(),
       yfo.size(), zfo.size()}));
  // Cleared before reading, so that a window cut short by an end marker or end of file shows no
  // texts or field values of the previous one.
  for (std::int32_t k = 0; k < n; ++k) {
    const auto s = static_cast<std::size_t>(k);
    datim[s].blank();
    xfo[s] = yfo[s] = zfo[s] = 0.0f;
  }
  iano = ano_none;
  std::string_view record;  // each line, read in place
  for (std::int32_t k = 1; k <= n; ++k) {
    const auto s = slot_of(k);
    if (utilitylib::read_record(unit, record) != utilitylib::read_ok) {
      iano = ano_end_of_file;
      return;
    }
    const std::string_view line = record.substr(0, line_length);
    if (rw_kfflib::is_end_marker(line, rw_kfflib::marker_reader::window)) {
      iano = line.substr(0, 16) == "END INDEXED_DATA" ? ano_end_indexed_data
             : line.substr(0, 8) == "END DATA"        ? ano_end_data
                                                      : ano_end_kimbel;
      return;
    }
    // Every record overwrites fen, so the tests below use the rate of the last one.
    utilitylib::read_text({line, line_length}, dataformat, datim[s], fen, sph[s], xfo[s], yfo[s],
                          zfo[s]);
  }

  // The tolerance is a thousandth of the new rate, 0.025 Hz at 25 Hz. The return comes before
  // fenpre is updated, so a rejected rate does not become the next reference.
  if (iseq > 1 && std::fabs(fen - fenpre) > fen / 1000.0f) {
    iano = ano_rate_changed;
    return;
  }
  fenpre = fen;

  if (n < 2) {
    // A single record has no interval: the rate read stands for the estimate.
    dfe = static_cast<double>(fen);
    sigfe = 0.0;
  } else {
    cal_rate(decoded, iseq, datim, n, dfe, sigfe);
  }
  // The two rates are compared only when the intervals agree to within a millionth of their mean.
  // At 25 Hz, sigfe must be below 0.000025 Hz, and a gap above 0.25 Hz then raises the code.
  // Uneven times go on to the loop below, which can name the cause.
  if (dfe * 1.0e-6 > sigfe && std::fabs(static_cast<float>(dfe) - fen) > fen / 100.0f) {
    iano = ano_rate_not_conform;
    return;
  }

  double secp = decode_time_of_day(decoded, datim[0]);
  std::int32_t iyearp = decoded.iyear, imonp = decoded.imon, idayp = decoded.iday;
  for (std::int32_t k = 2; k <= n; ++k) {
    const double t = decode_time_of_day(decoded, datim[slot_of(k)]);
    // The date is tested before the difference because t is a time of day: a step across midnight
    // would otherwise be about -86400 s and be reported as time running backwards.
    if (decoded.iyear != iyearp || decoded.imon != imonp || decoded.iday != idayp) {
      iano = ano_date_change;
      return;
    }
    const double diff = t - secp;
    if (diff < 0.0) {
      iano = ano_backwards;
      return;
    }
    if (std::fabs(diff - 1.0 / dfe) > precis) {
      iano = ano_discontinuity;
      return;
    }
    iyearp = decoded.iyear;
    imonp = decoded.imon;
    idayp = decoded.iday;
    secp = t;
  }

  std::int32_t iax = 0, iay = 0, iaz = 0;
  component_flags(nbco, xfo, yfo, zfo, n, nsatma, iax, iay, iaz);
  iano = combination_code(iax, iay, iaz, 1);
  // With the threshold at n, a component is flagged only if no neighbouring pair differs over the
  // whole window.
  component_flags(nbco, xfo, yfo, zfo, n, n, iax, iay, iaz);
  const std::int32_t nullity = combination_code(iax, iay, iaz, 8);
  // Nullity replaces the saturation code, since a constant component of ten samples or more raises
  // both. With X and Y constant and Z flat only at the end, the first pass gives 7 and the second
  // 11, which is kept.
  if (nullity != 0) iano = nullity;
}

}  // namespace tervok

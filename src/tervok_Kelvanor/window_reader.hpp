#pragma once
// The window reader: reads the records of one window from the level-1 file
// and tests them before any processing.

#include <cstdint>
#include <span>
#include <string_view>

#include "utilitylib/fixed_text.hpp"
#include "tervok_Kelvanor/run_state.hpp"

namespace tervok {

// Anomaly codes of a window; text k of the window reader's table describes
// code k.
inline constexpr std::int32_t ano_none = 0;
inline constexpr std::int32_t ano_date_change = 15;
inline constexpr std::int32_t ano_backwards = 16;
inline constexpr std::int32_t ano_discontinuity = 17;
inline constexpr std::int32_t ano_end_indexed_data = 18;
inline constexpr std::int32_t ano_end_data = 19;
inline constexpr std::int32_t ano_end_kimbel = 20;
inline constexpr std::int32_t ano_end_of_file = 21;
inline constexpr std::int32_t ano_rate_changed = 22;
inline constexpr std::int32_t ano_rate_not_conform = 23;

// Reads the next nbp records of the level-1 file into the window arrays and
// tests them: end markers and end of file, rate change against the last
// window, rate against the time texts, dates, time order and continuity,
// then saturation and null signals per component.
//   Given:     nbco        number of field components of a record
//              unit        channel of the open level-1 file
//              nbp         number of records of a window
//              dataformat  the data record format
//              iseq        window number, 1 until a first window is accepted
//   Given and returned:
//              fenpre      sample rate of the last window past the rate-change
//                          test, Hz; this window's rate once it passes the test
//   Returned:  decoded     the date-time work fields, from the last decode
//              datim, sph, xfo, yfo, zfo   the window's records (nbp slots)
//              iano        anomaly code, 0 to 23
//              cano        the 23 anomaly texts (64 characters each)
//              dfe, sigfe  rate computed from the times and its deviation,
//                          Hz, set when the window reaches the estimate
//              fen         sample rate read in the last record read, Hz
void r_window(date_time_fields& decoded, std::int32_t nbco, float& fenpre, int unit,
              std::span<utilitylib::fixed_text<29>> datim, std::span<double> sph,
              std::span<float> xfo, std::span<float> yfo, std::span<float> zfo,
              std::int32_t nbp, std::string_view dataformat, std::int32_t iseq,
              std::int32_t& iano, std::span<utilitylib::fixed_text<64>> cano, double& dfe,
              double& sigfe, float& fen);

// Estimates the sample rate of a window from the intervals between its first
// six and its last six time texts, and lists them for the first window.
//   Given:     iseq     window number; the lists are written only when it is 1
//              datim    the time texts, nbp of them
//   Returned:  decoded  the date-time work fields, from the last decode
//              dfe      mean of the interval rates, Hz
//              sigfe    their standard deviation, Hz
//   A window of fewer than six records uses the intervals it has; one record
//   has none and gives no estimate (dfe and sigfe unchanged).
void cal_rate(date_time_fields& decoded, std::int32_t iseq,
              std::span<const utilitylib::fixed_text<29>> datim, std::int32_t nbp, double& dfe,
              double& sigfe);

// Measures the run of equal samples at the end of a series.
//   Given:     v          the series, n samples
//              threshold  the run length that raises the flag
//   Returned:  count      length count of the final run
//              flag       1 when count reaches the threshold, else 0
void testsatura(std::span<const float> v, std::int32_t n, std::int32_t threshold,
                std::int32_t& count, std::int32_t& flag);

}  // namespace tervok

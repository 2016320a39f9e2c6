#pragma once
// Writer of the result file tervok.resu: the file header, one header per
// window, the data panels of the steps whose flag is set, and the end line.
// Every line goes to channel 2, which the caller opens on the result file
// before the first call and closes after weoftervok; the calling order is
// wheatervok once, then per window wshetervok and its wspatervok calls, then
// weoftervok once.

#include <cstdint>
#include <span>
#include <string_view>

namespace rwtervoklib {

// Writes the file header: "START OF FILE HEADER", the comment block, a dash
// line, the 22 label and value lines and "END OF FILE HEADER" (65 lines).
//   Given:  idset                   int, data set number
//           fultit, projet, experi  texts, full title, project, experiment
//           satname                 text, spacecraft identification
//           satnum                  int, spacecraft number; above 4 the last
//                                   pair is labelled as a ground station's
//                                   longitude and latitude
//           fnat                    text, field nature, written at full length
//           pathfn1, pathcal        texts, input data file and calibration
//                                   directory
//           iday, imonth, iyear     int, asked start date
//           ih, im, isec            int, asked start time (whole seconds)
//           duree                   float, asked duration in minutes
//           nbp                     int, number of points of a window
//           fdet                    float, detrend frequency in Hz
//           nlis                    int, points of the detrend moving average
//           fc                      float, calibration cut-off frequency in Hz
//           f1, f2                  float, band limits of the despun filtering
//           iselpa                  8 int, panel flags of steps 1 to 8
//           nbpan                   int, number of panels per window
//           nbseq                   int, number of windows asked
//           expemode                text, bit rate, written at full length
//           fe, fs                  float, sample rate and spin frequency in Hz
//           rasc, dec               float, spin axis in GEI in degrees, or a
//                                   ground station's longitude and latitude
//   The other texts are written up to their last non-blank character.
void wheatervok(std::int32_t idset, std::string_view fultit, std::string_view projet,
                std::string_view experi, std::string_view satname, std::int32_t satnum,
                std::string_view fnat, std::string_view pathfn1, std::string_view pathcal,
                std::int32_t iday, std::int32_t imonth, std::int32_t iyear, std::int32_t ih,
                std::int32_t im, std::int32_t isec, float duree, std::int32_t nbp, float fdet,
                std::int32_t nlis, float fc, float f1, float f2,
                std::span<const std::int32_t, 8> iselpa, std::int32_t nbpan, std::int32_t nbseq,
                std::string_view expemode, float fe, float fs, float rasc, float dec);

// Writes the 8 lines of a window header.
//   Given:  iwin                 int, window number (4 columns; wider is asterisks)
//           njul                 int, day number of the first sample from
//                                2000-01-01; a negative one is written counted
//                                from 1950-01-01 under the nJul50 label
//           iday, imonth, iyear  int, date of the first sample
//           ianom                int, anomaly code of the window
//           ih, im, is, ims, imicro  int, time of day of the first sample
//           datiso               text, its ISO time text, written at full length
void wshetervok(std::int32_t iwin, std::int32_t njul, std::int32_t iday, std::int32_t imonth,
                std::int32_t iyear, std::int32_t ianom, std::int32_t ih, std::int32_t im,
                std::int32_t is, std::int32_t ims, std::int32_t imicro, std::string_view datiso);

// Writes the data panel of one processing step when its flag is set.
//   Given:     iselpa   8 int, panel flags of steps 1 to 8
//              iwin     int, window number
//              istep    int, processing step, 1 to 8
//              tpan     text, panel title, written up to its last non-blank
//              tres     float, time between two points in seconds
//              ncurves  int, number of curves (only written)
//              npts     int, number of points
//              x, y, z  float, the three curves, at least npts values each
//   Keeps:     kpan     the panel number within the window, restarted at 1
//                       when iwin differs from the window of the last panel
//              isep     the window number of the last panel written
//   A step whose flag is 0 writes nothing and leaves kpan and isep alone.
//   No point (npts of 0 or less) gives one empty line of curve data.
//   Fatal (exit 2) when istep is outside 1 to 8, or when npts exceeds the
//   length of x, y or z; nothing is written then.
void wspatervok(std::span<const std::int32_t, 8> iselpa, std::int32_t iwin, std::int32_t istep,
                std::string_view tpan, float tres, std::int32_t ncurves, std::int32_t npts,
                std::span<const float> x, std::span<const float> y, std::span<const float> z);

// Writes the end line "END OF FILE".
void weoftervok();

}  // namespace rwtervoklib

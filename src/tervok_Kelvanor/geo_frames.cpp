/*
 * Converts the spin axis from two angles in degrees to a unit vector in GEI, turns that into GSE
 * and lists both on the console with their spherical coordinates. The library's time state is set
 * between the two frames and stays set after the return.
 */
#include "tervok_Kelvanor/geo_frames.hpp"

#include <cmath>
#include <string_view>

#include "utilitylib/formatted.hpp"
#include "meridlib_V2p0/global_frames.hpp"
#include "meridlib_V2p0/local_frames.hpp"
#include "meridlib_V2p0/time_state.hpp"

namespace tervok {
namespace {

constexpr float rad = 57.29578f;  // degrees per radian

void write_spin_line(std::string_view label, float x, float y, float z) {
  float r = 0.0f, theta = 0.0f, phi = 0.0f;
  meridlib::tcarsph(x, y, z, r, theta, phi);
  utilitylib::write_formatted(utilitylib::stdout_channel, "(1x,a,4f8.4,2f8.2)", label, x, y, z, r,
                              theta * rad, phi * rad);
}

}  // namespace

void cospingse(std::int32_t iyear, std::int32_t imon, std::int32_t iday, std::int32_t ih,
               std::int32_t im, std::int32_t is, float spinra, float spinde, float& rx, float& ry,
               float& rz) {
  const float alpha = spinra / rad;
  const float delta = spinde / rad;
  // Right ascension 90 and declination 0 give (0, 1, 0) within rounding.
  const float sxgei = std::cos(delta) * std::cos(alpha);
  const float sygei = std::cos(delta) * std::sin(alpha);
  const float szgei = std::sin(delta);
  utilitylib::write_formatted(utilitylib::stdout_channel, "(19x,a)",
                              " x       y       z       r     theta     phi");
  write_spin_line("Spin in GEI : ", sxgei, sygei, szgei);
  // This must come before tgeigse, whose rotation depends on the instant and takes no time
  // argument.
  meridlib::ctimpar(iyear, imon, iday, ih, im, is);
  float sxgse = 0.0f, sygse = 0.0f, szgse = 0.0f;
  meridlib::tgeigse(sxgei, sygei, szgei, sxgse, sygse, szgse);
  write_spin_line("Spin in GSE : ", sxgse, sygse, szgse);
  rx = sxgse;
  ry = sygse;
  rz = szgse;
}

}  // namespace tervok

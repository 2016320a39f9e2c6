#pragma once
// The blocks of the time state, for the files of this library that set and
// read them (the time state and the frame transforms). Other code reads them
// through time_state.hpp; the library's build defines the macro below, so that
// a file of another library that includes this header does not compile.
//
// Block n is timpNN, laid out as time_block in time_state.hpp describes it;
// element k (counted from 1) is timpNN[k - 1].

#ifndef MERIDLIB_TIME_STATE_BLOCKS
#error "the time state blocks are reached through time_state.hpp outside meridlib_V2p0"
#endif

#include <array>

namespace meridlib {

extern std::array<float, 7> timp00;     // sidereal time and Sun angles
extern std::array<float, 12> timp01;    // S, D, E, O in GEI
extern std::array<float, 12> timp02;    // S, D, E, O in GEO
extern std::array<float, 6> timp03;     // D x S, E x S in GEI
extern std::array<float, 6> timp04;     // O x S, O x E in GEI
extern std::array<float, 3> timp05;     // D x S in GEO
extern std::array<float, 6> timp06;     // E x S, O x S in GEO
extern std::array<float, 6> timp07;     // MAG X, Y in GEI
extern std::array<float, 6> timp08;     // SM X, Y in GEI
extern std::array<float, 6> timp09;     // GSM Y, Z in GEI
extern std::array<float, 6> timp10;     // GSQ Y, Z in GEI
extern std::array<float, 8> timp11;     // sine and cosine pairs
extern std::array<float, 6> timp12;     // MAG X, Y in GEO
extern std::array<float, 6> timp13;     // SM X, Y in GEO
extern std::array<float, 6> timp14;     // GSM Y, Z in GEO
extern std::array<float, 6> timp15;     // GSQ Y, Z in GEO

}  // namespace meridlib

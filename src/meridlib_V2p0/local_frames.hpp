#pragma once
// Frames that a call defines by its own arguments: cartesian and spherical
// coordinates, the angle between two vectors, the local frames VDH and DME
// at a geographic point, the spin frame SR2 of a spin axis given in GSE, the
// field-aligned frame MFA and the spinning frame SRE. Single precision,
// angles in radians; no routine checks its inputs, writes or stops. The
// inputs are taken by value, so the outputs may be the very variables that
// hold the input.
//
// Where the arguments do not define a frame (a zero vector, a spin axis
// along the GSE X axis, a field along the spin axis), each routine below
// says what it returns instead.

namespace meridlib {

// Cartesian to spherical coordinates.
//   Given:     x, y, z   vector
//   Returned:  r         its length
//              tet       colatitude from +Z, 0 to pi
//              phi       longitude from +X toward +Y, -pi to pi
//   A length below 1e-30 gives tet = phi = 0. Within the threshold
//   (x^2 + y^2)/r <= 1.7e-6 of the Z axis phi is 0 and tet is 0 or pi by the
//   sign of z; a longitude within 1e-4 of 0 is set to 0.
void tcarsph(float x, float y, float z, float& r, float& tet, float& phi);

// Spherical to cartesian coordinates.
//   Given:     r, tet, phi  length, colatitude and longitude
//   Returned:  x, y, z      vector
void tsphcar(float r, float tet, float phi, float& x, float& y, float& z);

// Angle between two vectors and the ratio of their lengths, in double
// precision; the cosine is pulled 1e-13 toward zero, so equal vectors give
// about 4.47e-7 rather than 0.
//   Given:     ux, uy, uz  vector u
//              vx, vy, vz  vector v
//   Returned:  angle       radians, 0 to pi
//              ratio       |u| / |v|
//   When either vector is zero the angle is that of a zero cosine (about
//   pi/2); when v is zero the ratio is 0.
void cangrat(float ux, float uy, float uz, float vx, float vy, float vz, float& angle,
             float& ratio);

// GEO to the local frame VDH at a point: v up, d east, h north.
//   Given:     x, y, z   vector in GEO
//              lat, lon  geographic latitude and longitude of the point
//   Returned:  v, d, h   the vector in VDH
void tgeovdh(float x, float y, float z, float lat, float lon, float& v, float& d, float& h);

// The local frame VDH at a point to GEO; the inverse of tgeovdh.
//   Given:     v, d, h   vector in VDH
//              lat, lon  geographic latitude and longitude of the point
//   Returned:  x, y, z   the vector in GEO
void tvdhgeo(float v, float d, float h, float lat, float lon, float& x, float& y, float& z);

// GEO to the local dipole frame DME at a point: Z along the dipole axis of
// the time state, Y along (dipole x radial), X = Y x Z.
//   Given:     x, y, z           vector in GEO
//              lat, lon          geographic latitude and longitude of the point
//   Returned:  xdme, ydme, zdme  the vector in DME
//   A point whose radial direction lies along the dipole axis (or a dipole
//   of zero, before any time state) gives X = Y = 0, so only zdme remains.
void tgeodme(float x, float y, float z, float lat, float lon, float& xdme, float& ydme,
             float& zdme);

// The local dipole frame DME at a point to GEO; the inverse of tgeodme.
//   Given:     xdme, ydme, zdme  vector in DME
//              lat, lon          geographic latitude and longitude of the point
//   Returned:  x, y, z           the vector in GEO
void tdmegeo(float xdme, float ydme, float zdme, float lat, float lon, float& x, float& y,
             float& z);

// Spin frame SR2 to GSE. SR2 has Z along the spin axis, X along the part of
// the GSE X axis (the Sun) perpendicular to it, and Y = Z x X.
//   Given:     x, y, z           vector in SR2
//              rx, ry, rz        spin axis in GSE, of any non-zero length
//   Returned:  xgse, ygse, zgse  the vector in GSE
//   A zero spin axis gives the zero vector; an axis along the GSE X axis
//   leaves X and Y undefined and gives z times the axis.
void tsr2gse(float x, float y, float z, float rx, float ry, float rz, float& xgse, float& ygse,
             float& zgse);

// GSE to the spin frame SR2; the inverse of tsr2gse, with the same limits.
//   Given:     xgse, ygse, zgse  vector in GSE
//              rx, ry, rz        spin axis in GSE
//   Returned:  x, y, z           the vector in SR2
void tgsesr2(float xgse, float ygse, float zgse, float rx, float ry, float rz, float& x, float& y,
             float& z);

// Spin frame SR2 to the field-aligned frame MFA: Z along the field B, X
// along the part of the Sun direction perpendicular to B, Y = Z x X.
//   Given:     x, y, z           vector in SR2
//              bx, by, bz        field in SR2
//              rx, ry, rz        spin axis in GSE
//   Returned:  xmfa, ymfa, zmfa  the vector in MFA
//   A field along the spin axis takes its azimuth as 0, a zero field is
//   taken along +Z, and a Sun direction along the field leaves the last turn
//   out, so the result is always the vector turned, never undefined.
void tsr2mfa(float x, float y, float z, float bx, float by, float bz, float rx, float ry, float rz,
             float& xmfa, float& ymfa, float& zmfa);

// Spin-plane components from SR2 to the spinning frame SRE, whose X axis
// lies at azimuth -(phase - the spin angle f*2pi*t modulo 2pi).
//   Given:     x, y        spin-plane components in SR2
//              f           spin frequency in Hz
//              phase       phase in radians
//              t           time in seconds
//   Returned:  xsre, ysre  the components in SRE
void tsr2sre(float x, float y, float f, float phase, float t, float& xsre, float& ysre);

// Spin-plane components from SRE to SR2; the inverse of tsr2sre.
//   Given:     xsre, ysre  spin-plane components in SRE
//              f, phase, t as tsr2sre
//   Returned:  x, y        the components in SR2
void tsresr2(float xsre, float ysre, float f, float phase, float t, float& x, float& y);

}  // namespace meridlib

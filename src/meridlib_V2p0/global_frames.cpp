/*
 * Converts vectors between seven global frames by reading the shared timp blocks at the moment of
 * the call, so nothing is cached here and a later time setting changes later results. Frames
 * reached from GEI or GEO go through small tables of axis pointers: project takes a vector onto
 * those axes, and unproject rebuilds it from them. Neighbouring frames that share an axis are
 * linked by a plane rotation with a stored sine and cosine, and the remaining pairs chain two such
 * rotations. A transform and its reverse cancel only while the time state stays the same between
 * the two calls.
 */
#include "meridlib_V2p0/global_frames.hpp"

#include "time_state_internal.hpp"

namespace meridlib {

namespace {

// The X, Y and Z axes of a frame, each three consecutive elements of a block.
struct axes {
  // These pointers borrow storage in the timp blocks and own nothing. Each axis has its own
  // pointer because the three axes of one frame may lie in different blocks.
  const float* x;
  const float* y;
  const float* z;
};

// Each output is the scalar product of the vector with one target axis.
void project(float x, float y, float z, axes a, float& xo, float& yo, float& zo) {
  // The axes are read through pointers while the outputs are being written, so an output must not
  // be an element of the timp blocks in use. With axes (0,1,0), (-1,0,0) and (0,0,1), the vector
  // (1,2,3) gives (2,-1,3).
  xo = x * a.x[0] + y * a.x[1] + z * a.x[2];
  yo = x * a.y[0] + y * a.y[1] + z * a.y[2];
  zo = x * a.z[0] + y * a.z[1] + z * a.z[2];
}

// The output is the sum of the source axes weighted by the components.
void unproject(float x, float y, float z, axes a, float& xo, float& yo, float& zo) {
  // This applies the transpose of the matrix used by project, which is its inverse only for
  // perpendicular unit axes. With the same example axes, (2,-1,3) returns to (1,2,3).
  xo = x * a.x[0] + y * a.y[0] + z * a.z[0];
  yo = x * a.x[1] + y * a.y[1] + z * a.z[1];
  zo = x * a.x[2] + y * a.y[2] + z * a.z[2];
}

// Subscripts keep a one-based start written as n - 1, so 4 - 1 is the second triple of a block and
// 7 - 1 the third. The GEI and GEO versions of a frame must name the same physical axes, or the
// two routes would disagree.
axes gse_in_gei() { return {&timp01[1 - 1], &timp03[4 - 1], &timp01[7 - 1]}; }
axes gse_in_geo() { return {&timp02[1 - 1], &timp06[1 - 1], &timp02[7 - 1]}; }
// GSM takes its X axis from the same triple as GSE and GSQ, which is why the turns between these
// three frames can copy x unchanged.
axes gsm_in_gei() { return {&timp01[1 - 1], &timp09[1 - 1], &timp09[4 - 1]}; }
axes gsm_in_geo() { return {&timp02[1 - 1], &timp14[1 - 1], &timp14[4 - 1]}; }
axes gsq_in_gei() { return {&timp01[1 - 1], &timp10[1 - 1], &timp10[4 - 1]}; }
axes gsq_in_geo() { return {&timp02[1 - 1], &timp15[1 - 1], &timp15[4 - 1]}; }
// MAG and SM share the Z triple at 4 - 1, so the turn between them leaves z alone.
axes mag_in_gei() { return {&timp07[1 - 1], &timp07[4 - 1], &timp01[4 - 1]}; }
axes mag_in_geo() { return {&timp12[1 - 1], &timp12[4 - 1], &timp02[4 - 1]}; }
axes sma_in_gei() { return {&timp08[1 - 1], &timp08[4 - 1], &timp01[4 - 1]}; }
axes sma_in_geo() { return {&timp13[1 - 1], &timp13[4 - 1], &timp02[4 - 1]}; }

}  // namespace

void tgeigeo(float xgei, float ygei, float zgei, float& xgeo, float& ygeo, float& zgeo) {
  // The block holds the sine first and the cosine second. With s = 0.6 and c = 0.8, the GEI vector
  // (0.8,0.6,0) becomes (1,0,0) in GEO.
  const float s = timp00[1 - 1];
  const float c = timp00[2 - 1];
  xgeo = xgei * c + ygei * s;
  ygeo = ygei * c - xgei * s;
  zgeo = zgei;
}

void tgeogei(float xgeo, float ygeo, float zgeo, float& xgei, float& ygei, float& zgei) {
  const float s = timp00[1 - 1];
  const float c = timp00[2 - 1];
  // The sine terms change sign against tgeigeo: with s = 0.6 and c = 0.8, (1,0,0) goes back to
  // (0.8,0.6,0).
  xgei = xgeo * c - ygeo * s;
  ygei = xgeo * s + ygeo * c;
  zgei = zgeo;
}

void tgeigse(float xgei, float ygei, float zgei, float& xgse, float& ygse, float& zgse) {
  project(xgei, ygei, zgei, gse_in_gei(), xgse, ygse, zgse);
}
void tgeigsm(float xgei, float ygei, float zgei, float& xgsm, float& ygsm, float& zgsm) {
  project(xgei, ygei, zgei, gsm_in_gei(), xgsm, ygsm, zgsm);
}
void tgeigsq(float xgei, float ygei, float zgei, float& xgsq, float& ygsq, float& zgsq) {
  project(xgei, ygei, zgei, gsq_in_gei(), xgsq, ygsq, zgsq);
}
void tgeimag(float xgei, float ygei, float zgei, float& xmag, float& ymag, float& zmag) {
  project(xgei, ygei, zgei, mag_in_gei(), xmag, ymag, zmag);
}
void tgeisma(float xgei, float ygei, float zgei, float& xsma, float& ysma, float& zsma) {
  project(xgei, ygei, zgei, sma_in_gei(), xsma, ysma, zsma);
}

void tgeogse(float xgeo, float ygeo, float zgeo, float& xgse, float& ygse, float& zgse) {
  // The axes are already expressed in GEO, so no detour through GEI and no sidereal turn is
  // needed.
  project(xgeo, ygeo, zgeo, gse_in_geo(), xgse, ygse, zgse);
}
void tgeogsm(float xgeo, float ygeo, float zgeo, float& xgsm, float& ygsm, float& zgsm) {
  project(xgeo, ygeo, zgeo, gsm_in_geo(), xgsm, ygsm, zgsm);
}
void tgeogsq(float xgeo, float ygeo, float zgeo, float& xgsq, float& ygsq, float& zgsq) {
  project(xgeo, ygeo, zgeo, gsq_in_geo(), xgsq, ygsq, zgsq);
}
void tgeomag(float xgeo, float ygeo, float zgeo, float& xmag, float& ymag, float& zmag) {
  project(xgeo, ygeo, zgeo, mag_in_geo(), xmag, ymag, zmag);
}
void tgeosma(float xgeo, float ygeo, float zgeo, float& xsma, float& ysma, float& zsma) {
  project(xgeo, ygeo, zgeo, sma_in_geo(), xsma, ysma, zsma);
}

void tgsegei(float xgse, float ygse, float zgse, float& xgei, float& ygei, float& zgei) {
  unproject(xgse, ygse, zgse, gse_in_gei(), xgei, ygei, zgei);
}
void tgsegeo(float xgse, float ygse, float zgse, float& xgeo, float& ygeo, float& zgeo) {
  unproject(xgse, ygse, zgse, gse_in_geo(), xgeo, ygeo, zgeo);
}
void tgsmgei(float xgsm, float ygsm, float zgsm, float& xgei, float& ygei, float& zgei) {
  unproject(xgsm, ygsm, zgsm, gsm_in_gei(), xgei, ygei, zgei);
}
void tgsmgeo(float xgsm, float ygsm, float zgsm, float& xgeo, float& ygeo, float& zgeo) {
  unproject(xgsm, ygsm, zgsm, gsm_in_geo(), xgeo, ygeo, zgeo);
}
void tgsqgei(float xgsq, float ygsq, float zgsq, float& xgei, float& ygei, float& zgei) {
  unproject(xgsq, ygsq, zgsq, gsq_in_gei(), xgei, ygei, zgei);
}
void tgsqgeo(float xgsq, float ygsq, float zgsq, float& xgeo, float& ygeo, float& zgeo) {
  unproject(xgsq, ygsq, zgsq, gsq_in_geo(), xgeo, ygeo, zgeo);
}
void tmaggei(float xmag, float ymag, float zmag, float& xgei, float& ygei, float& zgei) {
  unproject(xmag, ymag, zmag, mag_in_gei(), xgei, ygei, zgei);
}
void tmaggeo(float xmag, float ymag, float zmag, float& xgeo, float& ygeo, float& zgeo) {
  unproject(xmag, ymag, zmag, mag_in_geo(), xgeo, ygeo, zgeo);
}
void tsmagei(float xsma, float ysma, float zsma, float& xgei, float& ygei, float& zgei) {
  unproject(xsma, ysma, zsma, sma_in_gei(), xgei, ygei, zgei);
}
void tsmageo(float xsma, float ysma, float zsma, float& xgeo, float& ygeo, float& zgeo) {
  unproject(xsma, ysma, zsma, sma_in_geo(), xgeo, ygeo, zgeo);
}

void tgsegsm(float xgse, float ygse, float zgse, float& xgsm, float& ygsm, float& zgsm) {
  // With st = 0.6 and ct = 0.8, the GSE vector (0,1,0) becomes (0,0.8,-0.6); tgsmgse must use the
  // same pair with the signs of st swapped to undo it.
  const float st = timp11[3 - 1];
  const float ct = timp11[4 - 1];
  xgsm = xgse;
  ygsm = ygse * ct + zgse * st;
  zgsm = zgse * ct - ygse * st;
}

void tgsmgse(float xgsm, float ygsm, float zgsm, float& xgse, float& ygse, float& zgse) {
  const float st = timp11[3 - 1];
  const float ct = timp11[4 - 1];
  xgse = xgsm;
  ygse = ygsm * ct - zgsm * st;
  zgse = ygsm * st + zgsm * ct;
}

// GSQ is turned from GSE in the opposite sense to GSM: the minus sign sits in y.
void tgsegsq(float xgse, float ygse, float zgse, float& xgsq, float& ygsq, float& zgsq) {
  const float sq = timp11[1 - 1];
  const float cq = timp11[2 - 1];
  xgsq = xgse;
  ygsq = ygse * cq - zgse * sq;
  zgsq = ygse * sq + zgse * cq;
}

void tgsqgse(float xgsq, float ygsq, float zgsq, float& xgse, float& ygse, float& zgse) {
  const float sq = timp11[1 - 1];
  const float cq = timp11[2 - 1];
  xgse = xgsq;
  ygse = ygsq * cq + zgsq * sq;
  zgse = zgsq * cq - ygsq * sq;
}

void tgsmsma(float xgsm, float ygsm, float zgsm, float& xsma, float& ysma, float& zsma) {
  // The signs put the SM Z axis at (sp,0,cp) in GSM: with sp = 0.6 and cp = 0.8, (0.6,0,0.8)
  // becomes (0,0,1). A positive sp therefore means a dipole leaning toward +X.
  const float sp = timp11[5 - 1];
  const float cp = timp11[6 - 1];
  xsma = xgsm * cp - zgsm * sp;
  ysma = ygsm;
  zsma = xgsm * sp + zgsm * cp;
}

void tsmagsm(float xsma, float ysma, float zsma, float& xgsm, float& ygsm, float& zgsm) {
  const float sp = timp11[5 - 1];
  const float cp = timp11[6 - 1];
  xgsm = xsma * cp + zsma * sp;
  ygsm = ysma;
  zgsm = zsma * cp - xsma * sp;
}

void tmagsma(float xmag, float ymag, float zmag, float& xsma, float& ysma, float& zsma) {
  // The MAG X axis (1,0,0) lands at (cm,sm,0) in SM, and tsmamag reverses that turn.
  const float sm = timp11[7 - 1];
  const float cm = timp11[8 - 1];
  xsma = xmag * cm - ymag * sm;
  ysma = xmag * sm + ymag * cm;
  zsma = zmag;
}

void tsmamag(float xsma, float ysma, float zsma, float& xmag, float& ymag, float& zmag) {
  const float sm = timp11[7 - 1];
  const float cm = timp11[8 - 1];
  xmag = xsma * cm + ysma * sm;
  ymag = ysma * cm - xsma * sm;
  zmag = zsma;
}

// The composite transforms pass through a private intermediate vector.
void tgsmgsq(float xgsm, float ygsm, float zgsm, float& xgsq, float& ygsq, float& zgsq) {
  float xgse = 0.0f;
  float ygse = 0.0f;
  float zgse = 0.0f;
  // Because GSM and GSQ are turned from GSE in opposite senses, the two angles add up here. With
  // sine 0.6 and cosine 0.8 for both, (0,1,0) passes through (0,0.8,0.6) and ends as
  // (0,0.28,0.96).
  tgsmgse(xgsm, ygsm, zgsm, xgse, ygse, zgse);
  tgsegsq(xgse, ygse, zgse, xgsq, ygsq, zgsq);
}

void tgsqgsm(float xgsq, float ygsq, float zgsq, float& xgsm, float& ygsm, float& zgsm) {
  float xgse = 0.0f;
  float ygse = 0.0f;
  float zgse = 0.0f;
  tgsqgse(xgsq, ygsq, zgsq, xgse, ygse, zgse);
  tgsegsm(xgse, ygse, zgse, xgsm, ygsm, zgsm);
}

void tgsmmag(float xgsm, float ygsm, float zgsm, float& xmag, float& ymag, float& zmag) {
  float xsma = 0.0f;
  float ysma = 0.0f;
  float zsma = 0.0f;
  // SM is the natural middle frame, sharing Y with GSM and Z with MAG, so two plane turns suffice.
  // Their order matters, since the tilt must be removed before the turn about the dipole axis.
  tgsmsma(xgsm, ygsm, zgsm, xsma, ysma, zsma);
  tsmamag(xsma, ysma, zsma, xmag, ymag, zmag);
}

void tmaggsm(float xmag, float ymag, float zmag, float& xgsm, float& ygsm, float& zgsm) {
  float xsma = 0.0f;
  float ysma = 0.0f;
  float zsma = 0.0f;
  // The steps of tgsmmag are undone in reverse order: first the turn about Z, then the tilt about
  // Y.
  tmagsma(xmag, ymag, zmag, xsma, ysma, zsma);
  tsmagsm(xsma, ysma, zsma, xgsm, ygsm, zgsm);
}

}  // namespace meridlib

#pragma once
// Transforms of a vector between the global frames GEI, GEO, GSE, GSM, GSQ,
// MAG and SM, from the time state of the last ctimpar setting. Each takes
// the x, y, z of the vector in the source frame and returns its x, y, z in
// the target frame, single precision, in any unit; none checks, fails or
// allocates. The inputs are taken by value, so the outputs may be the very
// variables that hold the input.
//
// GEO is GEI turned about Z by the sidereal time; GSE has the axes S, E x S
// and E; GSM and GSQ have X along S; MAG and SM have Z along D. Before any
// setting every quantity of the time state is zero: a projection then gives
// the zero vector and a rotation its unchanged component and two zeros.

namespace meridlib {

// GEI to GEO: turned by the sidereal time about Z.
//   Given:     xgei, ygei, zgei  vector in GEI
//   Returned:  xgeo, ygeo, zgeo  the same vector in GEO
void tgeigeo(float xgei, float ygei, float zgei, float& xgeo, float& ygeo, float& zgeo);

// GEI to GSE: projected on the GSE axes in GEI.
//   Given:     xgei, ygei, zgei  vector in GEI
//   Returned:  xgse, ygse, zgse  the same vector in GSE
void tgeigse(float xgei, float ygei, float zgei, float& xgse, float& ygse, float& zgse);

// GEI to GSM: projected on the GSM axes in GEI.
//   Given:     xgei, ygei, zgei  vector in GEI
//   Returned:  xgsm, ygsm, zgsm  the same vector in GSM
void tgeigsm(float xgei, float ygei, float zgei, float& xgsm, float& ygsm, float& zgsm);

// GEI to GSQ: projected on the GSQ axes in GEI.
//   Given:     xgei, ygei, zgei  vector in GEI
//   Returned:  xgsq, ygsq, zgsq  the same vector in GSQ
void tgeigsq(float xgei, float ygei, float zgei, float& xgsq, float& ygsq, float& zgsq);

// GEI to MAG: projected on the MAG axes in GEI.
//   Given:     xgei, ygei, zgei  vector in GEI
//   Returned:  xmag, ymag, zmag  the same vector in MAG
void tgeimag(float xgei, float ygei, float zgei, float& xmag, float& ymag, float& zmag);

// GEI to SM: projected on the SM axes in GEI.
//   Given:     xgei, ygei, zgei  vector in GEI
//   Returned:  xsma, ysma, zsma  the same vector in SM
void tgeisma(float xgei, float ygei, float zgei, float& xsma, float& ysma, float& zsma);

// GEO to GEI: turned back by the sidereal time about Z.
//   Given:     xgeo, ygeo, zgeo  vector in GEO
//   Returned:  xgei, ygei, zgei  the same vector in GEI
void tgeogei(float xgeo, float ygeo, float zgeo, float& xgei, float& ygei, float& zgei);

// GEO to GSE: projected on the GSE axes in GEO.
//   Given:     xgeo, ygeo, zgeo  vector in GEO
//   Returned:  xgse, ygse, zgse  the same vector in GSE
void tgeogse(float xgeo, float ygeo, float zgeo, float& xgse, float& ygse, float& zgse);

// GEO to GSM: projected on the GSM axes in GEO.
//   Given:     xgeo, ygeo, zgeo  vector in GEO
//   Returned:  xgsm, ygsm, zgsm  the same vector in GSM
void tgeogsm(float xgeo, float ygeo, float zgeo, float& xgsm, float& ygsm, float& zgsm);

// GEO to GSQ: projected on the GSQ axes in GEO.
//   Given:     xgeo, ygeo, zgeo  vector in GEO
//   Returned:  xgsq, ygsq, zgsq  the same vector in GSQ
void tgeogsq(float xgeo, float ygeo, float zgeo, float& xgsq, float& ygsq, float& zgsq);

// GEO to MAG: projected on the MAG axes in GEO.
//   Given:     xgeo, ygeo, zgeo  vector in GEO
//   Returned:  xmag, ymag, zmag  the same vector in MAG
void tgeomag(float xgeo, float ygeo, float zgeo, float& xmag, float& ymag, float& zmag);

// GEO to SM: projected on the SM axes in GEO.
//   Given:     xgeo, ygeo, zgeo  vector in GEO
//   Returned:  xsma, ysma, zsma  the same vector in SM
void tgeosma(float xgeo, float ygeo, float zgeo, float& xsma, float& ysma, float& zsma);

// GSE to GEI: sum of the GSE axes in GEI.
//   Given:     xgse, ygse, zgse  vector in GSE
//   Returned:  xgei, ygei, zgei  the same vector in GEI
void tgsegei(float xgse, float ygse, float zgse, float& xgei, float& ygei, float& zgei);

// GSE to GEO: sum of the GSE axes in GEO.
//   Given:     xgse, ygse, zgse  vector in GSE
//   Returned:  xgeo, ygeo, zgeo  the same vector in GEO
void tgsegeo(float xgse, float ygse, float zgse, float& xgeo, float& ygeo, float& zgeo);

// GSE to GSM: turned about X by the angle theta.
//   Given:     xgse, ygse, zgse  vector in GSE
//   Returned:  xgsm, ygsm, zgsm  the same vector in GSM
void tgsegsm(float xgse, float ygse, float zgse, float& xgsm, float& ygsm, float& zgsm);

// GSE to GSQ: turned about X by the GSQ angle.
//   Given:     xgse, ygse, zgse  vector in GSE
//   Returned:  xgsq, ygsq, zgsq  the same vector in GSQ
void tgsegsq(float xgse, float ygse, float zgse, float& xgsq, float& ygsq, float& zgsq);

// GSM to GEI: sum of the GSM axes in GEI.
//   Given:     xgsm, ygsm, zgsm  vector in GSM
//   Returned:  xgei, ygei, zgei  the same vector in GEI
void tgsmgei(float xgsm, float ygsm, float zgsm, float& xgei, float& ygei, float& zgei);

// GSM to GEO: sum of the GSM axes in GEO.
//   Given:     xgsm, ygsm, zgsm  vector in GSM
//   Returned:  xgeo, ygeo, zgeo  the same vector in GEO
void tgsmgeo(float xgsm, float ygsm, float zgsm, float& xgeo, float& ygeo, float& zgeo);

// GSM to GSE: turned back about X by the angle theta.
//   Given:     xgsm, ygsm, zgsm  vector in GSM
//   Returned:  xgse, ygse, zgse  the same vector in GSE
void tgsmgse(float xgsm, float ygsm, float zgsm, float& xgse, float& ygse, float& zgse);

// GSM to GSQ: through GSE (tgsmgse, then tgsegsq).
//   Given:     xgsm, ygsm, zgsm  vector in GSM
//   Returned:  xgsq, ygsq, zgsq  the same vector in GSQ
void tgsmgsq(float xgsm, float ygsm, float zgsm, float& xgsq, float& ygsq, float& zgsq);

// GSM to MAG: through SM (tgsmsma, then tsmamag).
//   Given:     xgsm, ygsm, zgsm  vector in GSM
//   Returned:  xmag, ymag, zmag  the same vector in MAG
void tgsmmag(float xgsm, float ygsm, float zgsm, float& xmag, float& ymag, float& zmag);

// GSM to SM: turned about Y by the dipole tilt psi.
//   Given:     xgsm, ygsm, zgsm  vector in GSM
//   Returned:  xsma, ysma, zsma  the same vector in SM
void tgsmsma(float xgsm, float ygsm, float zgsm, float& xsma, float& ysma, float& zsma);

// GSQ to GEI: sum of the GSQ axes in GEI.
//   Given:     xgsq, ygsq, zgsq  vector in GSQ
//   Returned:  xgei, ygei, zgei  the same vector in GEI
void tgsqgei(float xgsq, float ygsq, float zgsq, float& xgei, float& ygei, float& zgei);

// GSQ to GEO: sum of the GSQ axes in GEO.
//   Given:     xgsq, ygsq, zgsq  vector in GSQ
//   Returned:  xgeo, ygeo, zgeo  the same vector in GEO
void tgsqgeo(float xgsq, float ygsq, float zgsq, float& xgeo, float& ygeo, float& zgeo);

// GSQ to GSE: turned back about X by the GSQ angle.
//   Given:     xgsq, ygsq, zgsq  vector in GSQ
//   Returned:  xgse, ygse, zgse  the same vector in GSE
void tgsqgse(float xgsq, float ygsq, float zgsq, float& xgse, float& ygse, float& zgse);

// GSQ to GSM: through GSE (tgsqgse, then tgsegsm).
//   Given:     xgsq, ygsq, zgsq  vector in GSQ
//   Returned:  xgsm, ygsm, zgsm  the same vector in GSM
void tgsqgsm(float xgsq, float ygsq, float zgsq, float& xgsm, float& ygsm, float& zgsm);

// MAG to GEI: sum of the MAG axes in GEI.
//   Given:     xmag, ymag, zmag  vector in MAG
//   Returned:  xgei, ygei, zgei  the same vector in GEI
void tmaggei(float xmag, float ymag, float zmag, float& xgei, float& ygei, float& zgei);

// MAG to GEO: sum of the MAG axes in GEO.
//   Given:     xmag, ymag, zmag  vector in MAG
//   Returned:  xgeo, ygeo, zgeo  the same vector in GEO
void tmaggeo(float xmag, float ymag, float zmag, float& xgeo, float& ygeo, float& zgeo);

// MAG to GSM: through SM (tmagsma, then tsmagsm).
//   Given:     xmag, ymag, zmag  vector in MAG
//   Returned:  xgsm, ygsm, zgsm  the same vector in GSM
void tmaggsm(float xmag, float ymag, float zmag, float& xgsm, float& ygsm, float& zgsm);

// MAG to SM: turned about Z by the angle mu.
//   Given:     xmag, ymag, zmag  vector in MAG
//   Returned:  xsma, ysma, zsma  the same vector in SM
void tmagsma(float xmag, float ymag, float zmag, float& xsma, float& ysma, float& zsma);

// SM to GEI: sum of the SM axes in GEI.
//   Given:     xsma, ysma, zsma  vector in SM
//   Returned:  xgei, ygei, zgei  the same vector in GEI
void tsmagei(float xsma, float ysma, float zsma, float& xgei, float& ygei, float& zgei);

// SM to GEO: sum of the SM axes in GEO.
//   Given:     xsma, ysma, zsma  vector in SM
//   Returned:  xgeo, ygeo, zgeo  the same vector in GEO
void tsmageo(float xsma, float ysma, float zsma, float& xgeo, float& ygeo, float& zgeo);

// SM to GSM: turned back about Y by the dipole tilt psi.
//   Given:     xsma, ysma, zsma  vector in SM
//   Returned:  xgsm, ygsm, zgsm  the same vector in GSM
void tsmagsm(float xsma, float ysma, float zsma, float& xgsm, float& ygsm, float& zgsm);

// SM to MAG: turned back about Z by the angle mu.
//   Given:     xsma, ysma, zsma  vector in SM
//   Returned:  xmag, ymag, zmag  the same vector in MAG
void tsmamag(float xsma, float ysma, float zsma, float& xmag, float& ymag, float& zmag);

}  // namespace meridlib

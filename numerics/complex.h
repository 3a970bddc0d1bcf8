// Complex numbers with extended-precision parts: a value record, its arithmetic and comparisons,
// and the conversion between rectangular and polar form. All functions are pure; only the near
// comparisons read the process-wide tolerance CpxNearZero.
#pragma once

#include "core/zebbase.h"

namespace zeb {

class EZEBComplexError : public EZEBError {
 public:
  using EZEBError::EZEBError;
};

struct TComplex {
  long double re = 0;
  long double im = 0;
};

struct TComplexPolar {
  long double r = 0;    // modulus
  long double phi = 0;  // argument in radians, in (-pi, pi]
};

inline constexpr TComplex COMPLEX_0{0, 0};
inline constexpr TComplex COMPLEX_1{1, 0};

// The tolerance of CpxIsNearEqual and CpxIsZero (1e-15 when the library is loaded).
extern long double CpxNearZero;

TComplex Cpx(long double re, long double im);

// The modulus. Computed with an exact power-of-two scaling, so it neither overflows nor
// underflows where the result itself is representable; otherwise it equals sqrt(re^2 + im^2).
long double CpxAbs(const TComplex& z);
long double CpxAbsSqr(const TComplex& z);

TComplex CpxAdd(const TComplex& z1, const TComplex& z2);
TComplex CpxSub(const TComplex& z1, const TComplex& z2);
TComplex CpxNeg(const TComplex& z);
TComplex CpxConj(const TComplex& z);
TComplex CpxMult(const TComplex& z1, const TComplex& z2);
// z1 / z2 by the textbook formula, evaluated on operands scaled by powers of two: the digits
// are those of the unscaled formula, but huge or tiny operands no longer overflow or underflow
// in the intermediate squares. Raises EZEBComplexError "CpxDiv: division by zero" for z2 = 0.
TComplex CpxDiv(const TComplex& z1, const TComplex& z2);

bool CpxIsEqual(const TComplex& z1, const TComplex& z2);
// Each part differs by less than CpxNearZero.
bool CpxIsNearEqual(const TComplex& z1, const TComplex& z2);
// Both parts are below CpxNearZero in magnitude.
bool CpxIsZero(const TComplex& z);

TComplexPolar ConvertRectToPolar(const TComplex& z);
TComplex ConvertPolarToRect(const TComplexPolar& p);

}  // namespace zeb

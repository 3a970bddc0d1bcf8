#include "numerics/complex.h"

#include <algorithm>
#include <cmath>

namespace zeb {

long double CpxNearZero = 1e-15L;

namespace {

// The binary exponent of the larger part of z, so that z * 2^-exponent has parts below 2 in
// magnitude. Scaling by a power of two is exact, which keeps the digits of every formula
// evaluated on the scaled parts; zero and non-finite parts are left unscaled.
int ScaleExponent(const TComplex& z) {
  const long double largest = std::max(std::fabs(z.re), std::fabs(z.im));
  return largest == 0 || !std::isfinite(largest) ? 0 : std::ilogb(largest);
}

TComplex Scaled(const TComplex& z, int exponent) {
  return {std::scalbn(z.re, -exponent), std::scalbn(z.im, -exponent)};
}

}  // namespace

TComplex Cpx(long double re, long double im) {
  return {re, im};
}

long double CpxAbs(const TComplex& z) {
  const int exponent = ScaleExponent(z);
  return std::scalbn(std::sqrt(CpxAbsSqr(Scaled(z, exponent))), exponent);
}

long double CpxAbsSqr(const TComplex& z) {
  return z.re * z.re + z.im * z.im;
}

TComplex CpxAdd(const TComplex& z1, const TComplex& z2) {
  return {z1.re + z2.re, z1.im + z2.im};
}

TComplex CpxSub(const TComplex& z1, const TComplex& z2) {
  return {z1.re - z2.re, z1.im - z2.im};
}

TComplex CpxNeg(const TComplex& z) {
  return {-z.re, -z.im};
}

TComplex CpxConj(const TComplex& z) {
  return {z.re, -z.im};
}

TComplex CpxMult(const TComplex& z1, const TComplex& z2) {
  return {z1.re * z2.re - z1.im * z2.im, z1.re * z2.im + z1.im * z2.re};
}

TComplex CpxDiv(const TComplex& z1, const TComplex& z2) {
  if (z2.re == 0 && z2.im == 0) throw EZEBComplexError("CpxDiv: division by zero");
  const int e1 = ScaleExponent(z1);
  const int e2 = ScaleExponent(z2);
  const TComplex a = Scaled(z1, e1);
  const TComplex b = Scaled(z2, e2);
  const long double q = CpxAbsSqr(b);
  return {std::scalbn((a.re * b.re + a.im * b.im) / q, e1 - e2),
          std::scalbn((a.im * b.re - a.re * b.im) / q, e1 - e2)};
}

bool CpxIsEqual(const TComplex& z1, const TComplex& z2) {
  return z1.re == z2.re && z1.im == z2.im;
}

bool CpxIsNearEqual(const TComplex& z1, const TComplex& z2) {
  return std::fabs(z1.re - z2.re) < CpxNearZero && std::fabs(z1.im - z2.im) < CpxNearZero;
}

bool CpxIsZero(const TComplex& z) {
  return std::fabs(z.re) < CpxNearZero && std::fabs(z.im) < CpxNearZero;
}

TComplexPolar ConvertRectToPolar(const TComplex& z) {
  // A negative zero imaginary part would give -pi, outside the range (-pi, pi].
  const long double im = z.im == 0 ? 0.0L : z.im;
  return {CpxAbs(z), std::atan2(im, z.re)};
}

TComplex ConvertPolarToRect(const TComplexPolar& p) {
  return {p.r * std::cos(p.phi), p.r * std::sin(p.phi)};
}

}  // namespace zeb

// Rounding, axis scaling, elementary functions, integer, bit and prime helpers, table
// interpolation, exchange and byte order of numerics/math1.h. Angles and geometry are in
// math1_geometry.cpp.
#include "numerics/math1.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

#include "core/univconst.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Rounding and axis scaling

namespace {

int32_t ToInteger(double v, const char* routine) {
  if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) {
    throw EInvalidOp(std::string(routine) + ": argument out of Integer range");
  }
  return static_cast<int32_t>(v);
}

// t·10^k rounded once to double: with an exact power of ten (10^22 is the largest exact double)
// for |k| <= 22, so that 2·10^-3 gives exactly the double 0.002; beyond that through extended
// precision.
double ScaledPow10(double t, int k) {
  static constexpr std::array<double, 23> kExactPowers = [] {
    std::array<double, 23> powers{};
    double p = 1;
    for (double& power : powers) {
      power = p;
      p *= 10;
    }
    return powers;
  }();
  if (k >= 0 && k <= 22) return t * kExactPowers[k];
  if (k < 0 && k >= -22) return t / kExactPowers[-k];
  return static_cast<double>(t * std::pow(10.0L, static_cast<long double>(k)));
}

// Steps of the 1-2-5 sequence for a magnitude in [10^k, 10^(k+1)), chosen by comparing it with
// the thresholds t·10^k as doubles, so that a value on a step stays on it.
int NearestStep(double magnitude, int k) {
  const auto below = [&](double t) { return magnitude < ScaledPow10(t, k); };
  return below(1.5) ? 1 : below(3) ? 2 : below(8) ? 5 : 10;
}

int StepAtOrAbove(double magnitude, int k) {
  const auto atOrBelow = [&](double t) { return magnitude <= ScaledPow10(t, k); };
  return atOrBelow(1) ? 1 : atOrBelow(2) ? 2 : atOrBelow(5) ? 5 : 10;
}

int StepAtOrBelow(double magnitude, int k) {
  const auto atOrAbove = [&](double t) { return magnitude >= ScaledPow10(t, k); };
  return atOrAbove(10) ? 10 : atOrAbove(5) ? 5 : atOrAbove(2) ? 2 : 1;
}

// sign(x)·s·10^k with k = floor(log10 |x|) and the step s chosen by stepOf(|x|, k, x < 0).
// A logarithm within 1e-14 of an integer is snapped to it, so that powers of ten spoilt by
// rounding noise (0.9999999999999999) count as the power itself.
template <class StepOf>
double Round125With(double x, StepOf stepOf) {
  if (x == 0 || !std::isfinite(x)) return x;
  const double magnitude = std::fabs(x);
  const long double L = std::log10(static_cast<long double>(magnitude));
  const long double nearestInteger = std::nearbyint(L);
  if (std::fabs(L - nearestInteger) < 1e-14L) {
    return std::copysign(ScaledPow10(1, static_cast<int>(nearestInteger)), x);
  }
  const int k = static_cast<int>(std::floor(L));
  return std::copysign(ScaledPow10(stepOf(magnitude, k, x < 0), k), x);
}

}  // namespace

int32_t IntPos(double x) {
  return ToInteger(std::ceil(x), "IntPos");
}
int32_t IntNeg(double x) {
  return ToInteger(std::floor(x), "IntNeg");
}

double Round125(double x) {
  return Round125With(x, [](double magnitude, int k, bool) { return NearestStep(magnitude, k); });
}

// Toward +infinity the magnitude of a positive number is rounded up, that of a negative one down.
double RoundPos125(double x) {
  return Round125With(x, [](double magnitude, int k, bool negative) {
    return negative ? StepAtOrBelow(magnitude, k) : StepAtOrAbove(magnitude, k);
  });
}

double RoundNeg125(double x) {
  return Round125With(x, [](double magnitude, int k, bool negative) {
    return negative ? StepAtOrAbove(magnitude, k) : StepAtOrBelow(magnitude, k);
  });
}

int64_t RoundLimit(double x, int64_t Lo, int64_t Hi) {
  if (std::isnan(x)) throw EInvalidOp("RoundLimit: argument is not a number");
  // Saturate to the Int64 range first (2^63 is exact in a double), then clamp in integers.
  const double r = std::nearbyint(x);
  constexpr double kTwoTo63 = 0x1p63;
  const int64_t rounded = r >= kTwoTo63   ? std::numeric_limits<int64_t>::max()
                          : r < -kTwoTo63 ? std::numeric_limits<int64_t>::min()
                                          : static_cast<int64_t>(r);
  return std::min(std::max(rounded, Lo), Hi);
}

namespace {

// The first multiple n·TickDist with (RangeLo - n·TickDist)·e <= 0.001·|TickDist|:
// n = ceil(RangeLo/TickDist - 0.001).
long double DirectFirstTick(long double RangeLo, long double TickDist) {
  return std::ceil(RangeLo / TickDist - 0.001L) * TickDist + 0.0L;
}

// Steps FirstTick forward until it lies no more than 0.1 % of a tick distance before RangeLo.
// From the usual start (the rounded-down multiple) this takes two or three steps; when a step
// cannot advance FirstTick (the tick distance lies below the resolution of the bounds) or the steps
// do not arrive, the first tick is computed directly instead.
long double StepToFirstTick(long double RangeLo, long double FirstTick, long double TickDist,
                            long double e) {
  constexpr int kMaxSteps = 64;
  const long double tolerance = 0.001L * std::fabs(TickDist);
  for (int step = 0; (RangeLo - FirstTick) * e > tolerance; ++step) {
    const long double next = FirstTick + TickDist;
    if (next == FirstTick || step == kMaxSteps) return DirectFirstTick(RangeLo, TickDist);
    FirstTick = next;
  }
  return FirstTick;
}

// log10 of the tick distance for a raw distance with decimal logarithm g, rounded to
// 1, 2 or 5 times a power of ten, and the number of sub-intervals that goes with it.
long double Log10Of125Distance(long double g, uint16_t& NrSubTicks) {
  constexpr long double kEps = 1e-10L;
  long double h = g - std::trunc(g);
  if (std::fabs(h) < kEps || std::fabs(h) > 1 - kEps) {
    h = 0;
    g = std::nearbyint(g);
  }
  if (g < 0 && h != 0) g -= 1;
  if (h < 0) h += 1;  // h is now the fractional part of g, in [0, 1)
  if (h < uc_lg2 + kEps) {
    NrSubTicks = 5;
    return std::trunc(g);
  }
  if (h < uc_lg5 + kEps) {
    NrSubTicks = 4;
    return std::trunc(g) + uc_lg2;
  }
  NrSubTicks = 5;
  return std::trunc(g) + uc_lg5;
}

}  // namespace

bool CalcScalePars(int32_t NTicks, long double RangeLo, long double RangeHi, long double& FirstTick,
                   long double& TickDist, uint16_t& NrSubTicks) {
  const auto setEmptyLayout = [&] {
    FirstTick = RangeLo;
    TickDist = 0;
    NrSubTicks = 1;
  };
  const long double width = std::fabs(RangeHi - RangeLo);
  if (NTicks < 0 || !std::isfinite(RangeLo) || !std::isfinite(RangeHi) || !std::isfinite(width)) {
    setEmptyLayout();
    return false;
  }
  if (RangeHi == RangeLo) {
    setEmptyLayout();
    return true;
  }
  const long double e = RangeLo < RangeHi ? 1 : -1;
  if (NTicks == 0) {
    TickDist = 1;
    FirstTick = StepToFirstTick(RangeLo, std::trunc(RangeLo) - 1, TickDist, e);
    NrSubTicks = width <= 10 ? 5 : 1;
    return true;
  }
  const long double g = std::log(width / NTicks) / uc_ln10;
  TickDist = e * std::exp(Log10Of125Distance(g, NrSubTicks) * uc_ln10);
  if (!std::isfinite(TickDist) || TickDist == 0) {
    setEmptyLayout();
    return false;
  }
  FirstTick =
      StepToFirstTick(RangeLo, (std::trunc(RangeLo / TickDist) - 1) * TickDist, TickDist, e);
  if (!std::isfinite(FirstTick)) {
    setEmptyLayout();
    return false;
  }
  return true;
}

double HistoBinRef(double x, double Ref, double BinWidth, double& Offset) {
  if (BinWidth == 0) throw EZeroDivide("HistoBinRef: bin width is zero");
  const double edge = Ref + BinWidth * std::floor((x - Ref) / BinWidth);
  Offset = x - edge;
  return edge;
}

// ---------------------------------------------------------------------------------------------
// Elementary functions

// fmod is the exactly rounded value of y·Frac(x/y): both carry the sign of x.
double modr(double x, double y) {
  if (y == 0) throw EZeroDivide("modr: division by zero");
  return std::fmod(x, y);
}

int32_t Signum(double x) {
  return x < 0 ? -1 : 1;
}

namespace {

void CheckLogArgument(double x) {
  if (x <= 0) throw EInvalidOp("logarithm: invalid argument");
}

// e^a/2 for a >= 0 without overflowing before the result does.
double HalfExp(double a) {
  if (a < 709) return 0.5 * std::exp(a);
  const double root = std::exp(0.5 * a);
  return (0.5 * root) * root;
}

// Beyond this magnitude consecutive doubles are at least 1 apart and no longer resolve the
// period of the trigonometric functions.
constexpr double kPhaseResolvedLimit = 0x1p52;

// The quotient num/den of tg or cot at x, raising EOverflow when x is taken as a pole: the
// denominator is not larger than half an ulp of x (x is the double nearest to the pole), or the
// quotient is not finite.
double TrigQuotient(double x, double num, double den, const char* message) {
  const double quotient = num / den;
  if (!std::isfinite(x)) return quotient;
  const double ax = std::fabs(x);
  const bool nearestToPole =
      ax < kPhaseResolvedLimit &&
      std::fabs(den) <= 0.5 * (std::nextafter(ax, std::numeric_limits<double>::infinity()) - ax);
  if (nearestToPole || !std::isfinite(quotient)) throw EOverflow(message);
  return quotient;
}

}  // namespace

double lg(double x) {
  CheckLogArgument(x);
  return std::log10(x);
}

double ld(double x) {
  CheckLogArgument(x);
  return std::log2(x);
}

// With u = e^|x| - 1 from expm1: sinh|x| = (u + u/(u + 1))/2 has no cancellation near 0.
double sinh(double x) {
  const double a = std::fabs(x);
  double result;
  if (a < 709) {
    const double u = std::expm1(a);
    result = 0.5 * (u + u / (u + 1));
  } else {
    result = HalfExp(a);
  }
  return std::copysign(result, x);
}

double cosh(double x) {
  const double half = HalfExp(std::fabs(x));
  return half + 0.25 / half;
}

// With u = e^(2|x|) - 1 from expm1: tanh|x| = u/(u + 2); beyond 22 tanh rounds to 1.
double tgh(double x) {
  const double a = std::fabs(x);
  if (a > 22) return std::copysign(1.0, x);
  const double u = std::expm1(2 * a);
  return std::copysign(u / (u + 2), x);
}

double tg(double x) {
  return TrigQuotient(x, std::sin(x), std::cos(x), "tangens overflow");
}

double cot(double x) {
  return TrigQuotient(x, std::cos(x), std::sin(x), "cotangens overflow");
}

namespace {

// hi + lo := (hi + lo)·k with the rounding error of the product kept in lo (fma gives it
// exactly), so that a long chain of products loses no more than a unit of the last place.
void MultiplyCompensated(long double& hi, long double& lo, long double k) {
  const long double product = hi * k;
  const long double error = std::fma(hi, k, -product);
  lo = lo * k + error;
  hi = product + lo;
  lo -= hi - product;
}

}  // namespace

// The factors are gathered in exact 64-bit products (a long double holds any of them exactly)
// before they enter the compensated product.
long double Factorial(int32_t n) {
  if (n < 0) throw EZEBMath1Error("Factorial: negative argument");
  if (n > 1000) throw EZEBMath1Error("Factorial: argument too big");
  long double hi = 1;
  long double lo = 0;
  uint64_t group = 1;
  for (uint64_t k = 2; k <= static_cast<uint64_t>(n); ++k) {
    if (group > std::numeric_limits<uint64_t>::max() / k) {
      MultiplyCompensated(hi, lo, static_cast<long double>(group));
      group = 1;
    }
    group *= k;
  }
  MultiplyCompensated(hi, lo, static_cast<long double>(group));
  return hi + lo;
}

// The partial product is only multiplied while it is below MaxInt64 div hi, so no product can
// overflow; the loop index is 64 bits wide so that hi = MaxInt cannot overflow it either.
int64_t ProductConsecInts(int32_t a, int32_t b) {
  const int64_t lo = std::min(a, b);
  const int64_t hi = std::max(a, b);
  if (lo == 0) return 0;
  if (lo < 0) return -2;
  const int64_t limit = std::numeric_limits<int64_t>::max() / hi;
  int64_t product = 1;
  for (int64_t i = lo; i <= hi; ++i) {
    if (product >= limit) return -1;
    product *= i;
  }
  return product;
}

namespace {

void CheckPolynomialOrder(std::span<const double> Coeffs, int32_t Order) {
  if (Order < 0 || static_cast<size_t>(Order) >= Coeffs.size()) {
    throw EZEBMath1Error("Polynomial: invalid order of polynomial");
  }
}

}  // namespace

double Polynomial(std::span<const double> Coeffs, int32_t Order, double x) {
  CheckPolynomialOrder(Coeffs, Order);
  double sum = Coeffs[Order];
  for (int32_t i = Order - 1; i >= 0; --i) sum = sum * x + Coeffs[i];
  return sum;
}

double CenteredPolynomial(std::span<const double> Coeffs, int32_t Order, double Center, double x) {
  return Polynomial(Coeffs, Order, x - Center);
}

// Limit·tanh(Slope·(x - Center)/Limit), evaluated through tgh so that it keeps its precision near
// Center; for |Slope·(x - Center)/Limit| >= 100 tgh is ±1 and the result ±Limit.
double Squash(double x, double Center, double Slope, double Limit) {
  if (Limit == 0) throw EZeroDivide("Squash: limit is zero");
  return Limit * tgh(Slope / Limit * (x - Center));
}

// ---------------------------------------------------------------------------------------------
// Integer and bit helpers

bool CheckPowerOfTwo(uint32_t n) {
  return (n & (n - 1)) == 0;
}

namespace {

constexpr std::array<uint8_t, 256> kBitReversal = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int reversed = 0;
    for (int bit = 0; bit < 8; ++bit) reversed |= ((b >> bit) & 1) << (7 - bit);
    table[b] = static_cast<uint8_t>(reversed);
  }
  return table;
}();

}  // namespace

uint8_t BitReversal(uint8_t b) {
  return kBitReversal[b];
}
int32_t CountBits(uint8_t b) {
  return std::popcount(b);
}
uint8_t DecodeBit(int32_t n) {
  return n >= 0 && n <= 7 ? static_cast<uint8_t>(1u << n) : 0;
}
uint32_t DecodeLong(int32_t n) {
  return n >= 0 && n <= 31 ? 1u << n : 0;
}

int32_t EncodeLong(int32_t n) {
  return n == 0 ? 31 : std::countr_zero(static_cast<uint32_t>(n));
}

// ---------------------------------------------------------------------------------------------
// Primes

namespace {

// The first NumberOfListedPrimes primes, by a sieve of Eratosthenes at compile time. They reach
// 46337, the largest prime below the square root of 2^31, so trial division by them decides
// every 32-bit Integer.
constexpr int32_t kLargestListedPrime = 46337;

constexpr std::array<int32_t, NumberOfListedPrimes> kPrimes = [] {
  std::array<bool, kLargestListedPrime + 1> composite{};
  std::array<int32_t, NumberOfListedPrimes> primes{};
  size_t count = 0;
  for (int32_t n = 2; n <= kLargestListedPrime; ++n) {
    if (composite[n]) continue;
    primes[count++] = n;
    for (int64_t multiple = int64_t{n} * n; multiple <= kLargestListedPrime; multiple += n) {
      composite[multiple] = true;
    }
  }
  return primes;
}();

static_assert(kPrimes.back() == kLargestListedPrime);

}  // namespace

int32_t ListOfPrimes(int32_t i) {
  return i >= 1 && i <= NumberOfListedPrimes ? kPrimes[i - 1] : 0;
}

bool IsPrime(int32_t n) {
  if (n < 2) return false;
  for (const int64_t p : kPrimes) {
    if (p * p > n) break;
    if (n % p == 0) return false;
  }
  return true;
}

// Trial division stops at the square root of what is left to factor; the remainder is then 1
// or a prime.
void FindPrimeFactors(int32_t n, TIntArray& Factors) {
  Factors.clear();
  if (n < 2) return;
  int32_t rest = n;
  for (const int64_t p : kPrimes) {
    if (p * p > rest) break;
    while (rest % p == 0) {
      Factors.push_back(static_cast<int32_t>(p));
      rest /= static_cast<int32_t>(p);
    }
  }
  if (rest > 1) Factors.push_back(rest);
}

// Widened to 64 bits so that abs(MinInt) exists.
void CancelFraction(int32_t& Num, int32_t& Den) {
  const int64_t num = Num;
  const int64_t den = Den;
  if (std::min(std::llabs(num), std::llabs(den)) < 2) return;
  const int64_t divisor = std::gcd(num, den);
  Num = static_cast<int32_t>(num / divisor);
  Den = static_cast<int32_t>(den / divisor);
}

// ---------------------------------------------------------------------------------------------
// Interpolation in tables

namespace {

// The line through (x0, y0) and (x1, y1) at x; exact at both pivots.
double LinearThrough(double x0, double y0, double x1, double y1, double x) {
  return std::lerp(y0, y1, (x - x0) / (x1 - x0));
}

// Index i of the segment [xs[i], xs[i+1]] that holds x, for x strictly inside a strictly
// monotonic pivot list. The clamp keeps the index valid for a list that is not monotonic.
size_t SegmentOf(const TDoubleArray& xs, double x, bool ascending) {
  const auto first = ascending ? std::lower_bound(xs.begin(), xs.end(), x)
                               : std::lower_bound(xs.begin(), xs.end(), x, std::greater<>());
  const auto index = static_cast<ptrdiff_t>(first - xs.begin()) - 1;
  return static_cast<size_t>(std::clamp<ptrdiff_t>(index, 0, std::ssize(xs) - 2));
}

template <class T>
double InterpolEquidistant(double x, double FirstX, double LastX, std::span<const T> Values) {
  if (Values.size() < 2) {
    throw EZEBMath1Error("InterpolTable: pivot array must contain at least 2 values");
  }
  if (FirstX == LastX)
    throw EZEBMath1Error("InterpolTable: specified range of pivot array is zero");
  const double lastIndex = static_cast<double>(Values.size() - 1);
  const double position = (x - FirstX) / (LastX - FirstX) * lastIndex;
  if (std::isnan(position)) return position;
  const auto i = static_cast<size_t>(std::clamp(std::floor(position), 0.0, lastIndex - 1));
  return std::lerp(static_cast<double>(Values[i]), static_cast<double>(Values[i + 1]),
                   position - static_cast<double>(i));
}

}  // namespace

double InterpolXYTable(double x, const TDouble2DArray& Table, bool Extrapolate) {
  const size_t rows = Table.empty() ? 0 : Table[0].size();
  if (rows < 2) {
    throw EZEBMath1Error("InterpolXYTable: pivot array must contain at least 2 rows");
  }
  if (Table.size() != 2)
    throw EZEBMath1Error("InterpolXYTable: pivot array must contain 2 columns");
  if (Table[1].size() != rows) {
    throw EZEBMath1Error("InterpolXYTable: columns of pivot array differ in length");
  }
  const TDoubleArray& xs = Table[0];
  const TDoubleArray& ys = Table[1];
  const bool ascending = xs.front() < xs.back();
  const double low = std::min(xs.front(), xs.back());
  const double high = std::max(xs.front(), xs.back());
  size_t i;
  if (low < x && x < high) {
    i = SegmentOf(xs, x, ascending);
  } else {
    if (!Extrapolate) return 0;
    const bool beforeFirst = ascending ? x <= xs.front() : x >= xs.front();
    i = beforeFirst ? 0 : rows - 2;
  }
  return LinearThrough(xs[i], ys[i], xs[i + 1], ys[i + 1], x);
}

double InterpolTable(double x, double FirstX, double LastX, std::span<const double> Values) {
  return InterpolEquidistant(x, FirstX, LastX, Values);
}

double InterpolTable(double x, double FirstX, double LastX, std::span<const int32_t> Values) {
  return InterpolEquidistant(x, FirstX, LastX, Values);
}

// ---------------------------------------------------------------------------------------------
// Exchange and byte order

void ExChange(void* p, void* q, uint16_t n) {
  auto* a = static_cast<uint8_t*>(p);
  std::swap_ranges(a, a + n, static_cast<uint8_t*>(q));
}

double ConvertEndian(double x) {
  return std::bit_cast<double>(__builtin_bswap64(std::bit_cast<uint64_t>(x)));
}

float ConvertEndian(float x) {
  return std::bit_cast<float>(__builtin_bswap32(std::bit_cast<uint32_t>(x)));
}

uint16_t ConvertEndian(uint16_t x) {
  return __builtin_bswap16(x);
}

int32_t ConvertEndian(int32_t x) {
  return std::bit_cast<int32_t>(__builtin_bswap32(std::bit_cast<uint32_t>(x)));
}

}  // namespace zeb

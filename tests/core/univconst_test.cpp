#include "core/univconst.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>

namespace zeb {
namespace {

// Number of representable long doubles between a and b.
long double UlpsApart(long double a, long double b) {
  const long double ulp = std::nextafter(std::fabs(b), INFINITY) - std::fabs(b);
  return std::fabs(a - b) / ulp;
}

// The constants that C++ itself provides correctly rounded must agree exactly.
TEST(UnivConst, MatchStandardLibraryConstantsExactly) {
  using namespace std::numbers;
  EXPECT_EQ(uc_e, e_v<long double>);
  EXPECT_EQ(uc_lge, log10e_v<long double>);
  EXPECT_EQ(uc_ln2, ln2_v<long double>);
  EXPECT_EQ(uc_ln10, ln10_v<long double>);
  EXPECT_EQ(uc_PiH, pi_v<long double> / 2);
  EXPECT_EQ(uc_Pitom1, inv_pi_v<long double>);
  EXPECT_EQ(uc_sqrt2, sqrt2_v<long double>);
  EXPECT_EQ(uc_GoldenR, phi_v<long double>);
}

// The others against long-double computations, which carry up to two roundings.
TEST(UnivConst, MatchLongDoubleComputations) {
  constexpr long double pi = std::numbers::pi_v<long double>;
  const struct {
    const char* name;
    long double constant, computed;
  } cases[] = {
      {"uc_etom1", uc_etom1, std::exp(-1.0L)},
      {"uc_lg2", uc_lg2, std::log10(2.0L)},
      {"uc_lg5", uc_lg5, std::log10(5.0L)},
      {"uc_lgPi", uc_lgPi, std::log10(pi)},
      {"uc_lnPi", uc_lnPi, std::log(pi)},
      {"uc_PiSqr", uc_PiSqr, pi * pi},
      {"uc_sqrt2pi", uc_sqrt2pi, std::sqrt(2 * pi)},
      {"uc_sqrt2pitom1", uc_sqrt2pitom1, 1 / std::sqrt(2 * pi)},
      {"uc_lnMinReal", uc_lnMinReal, std::log(uc_MinReal)},
      {"uc_lnMaxReal", uc_lnMaxReal, std::log(uc_MaxReal)},
      {"uc_lnMinSingle", uc_lnMinSingle, std::log(uc_MinSingle)},
      {"uc_lnMaxSingle", uc_lnMaxSingle, std::log(uc_MaxSingle)},
      {"uc_lnMinDouble", uc_lnMinDouble, std::log(uc_MinDouble)},
      {"uc_lnMaxDouble", uc_lnMaxDouble, std::log(uc_MaxDouble)},
      // 3.6e-4951 itself is a denormal of one significant bit: take the logarithm by parts.
      {"uc_lnMinExtended", uc_lnMinExtended, std::log(3.6L) - 4951 * std::log(10.0L)},
      {"uc_lnMaxExtended", uc_lnMaxExtended, std::log(uc_MaxExtended)},
      {"uc_lnMaxInt64", uc_lnMaxInt64, std::log(static_cast<long double>(uc_MaxInt64))},
  };
  for (const auto& c : cases) EXPECT_LE(UlpsApart(c.constant, c.computed), 2) << c.name;
}

TEST(UnivConst, RangesAreThoseOfTheTypes) {
  EXPECT_EQ(uc_MinExtended, std::numeric_limits<long double>::denorm_min());
  EXPECT_EQ(static_cast<double>(uc_MinDouble), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(static_cast<float>(uc_MinSingle), std::numeric_limits<float>::denorm_min());
  EXPECT_LE(uc_MaxSingle, FLT_MAX);
  EXPECT_LE(uc_MaxDouble, DBL_MAX);
  EXPECT_LE(uc_MaxExtended, LDBL_MAX);
  EXPECT_EQ(uc_MaxInt64, std::numeric_limits<int64_t>::max());
  // exp of the logarithmic lower bound must not underflow to zero.
  EXPECT_EQ(std::exp(uc_lnMinExtended), uc_MinExtended);
}

// ln(n!) to 40 digits (mpmath loggamma), rounded to 15 significant digits. The entries 4, 8,
// 94 and 438 are among those where a rounded double lgamma gives the wrong last digit.
TEST(UnivConst, LnFactorialMatchesReferenceValues) {
  const struct {
    int n;
    double value;
  } reference[] = {
      {0, 0.0},
      {1, 0.0},
      {2, 0.693147180559945},
      {3, 1.79175946922806},
      {4, 3.17805383034795},
      {7, 8.52516136106541},
      {8, 10.6046029027453},
      {10, 15.1044125730755},
      {20, 42.3356164607535},
      {50, 148.477766951773},
      {94, 336.261181979198},
      {100, 363.739375555563},
      {170, 706.573062245787},
      {171, 711.714725802290},
      {256, 1167.25727856288},
      {438, 2229.97212099200},
      {500, 2611.33045846016},
      {677, 3739.64134902333},
      {999, 5905.22042320918},
      {1000, 5912.12817848816},
  };
  for (const auto& r : reference) EXPECT_EQ(uc_LnFactorial[r.n], r.value) << "n = " << r.n;
}

// Every entry lies within half a unit of its 15th significant digit of ln(n!) summed in long
// double (whose own error stays far below that unit).
TEST(UnivConst, LnFactorialWholeTableIsRoundedToFifteenDigits) {
  long double lnFactorial = 0;
  for (int n = 2; n <= 1000; ++n) {
    lnFactorial += std::log(static_cast<long double>(n));
    const long double unit = std::pow(10.0L, std::floor(std::log10(lnFactorial)) - 14);
    const long double tolerance = unit / 2 + uc_LnFactorial[n] * DBL_EPSILON;
    ASSERT_LE(std::fabs(uc_LnFactorial[n] - lnFactorial), tolerance) << "n = " << n;
  }
}

}  // namespace
}  // namespace zeb

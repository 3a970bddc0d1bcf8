// Random numbers and compensated summation of numerics/math1.h.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

#include "numerics/math1.h"
#include "platform/random.h"

namespace zeb {

namespace {

// ---------------------------------------------------------------------------------------------
// LongRand: three multiplicative congruential generators with prime moduli, so every state but
// 0 stays non-zero for ever.

struct TLcgParams {
  int64_t Multiplier;
  int64_t Modulus;
};
constexpr TLcgParams kLcg1{1187, 1001003};
constexpr TLcgParams kLcg2{983, 990923};
constexpr TLcgParams kLcg3{1283, 1400423};

// Replaces a state of 0, below every modulus.
constexpr int32_t kZeroStateSubstitute = 495461;

struct TLongRandStates {
  int32_t s1, s2, s3;
};

int32_t NonZeroState(int64_t state) {
  return state == 0 ? kZeroStateSubstitute : static_cast<int32_t>(state);
}

// |a xor (a shl shift)| mod 990923, the shift wrapping in 32 bits as the generator defines it.
int64_t MixedState(int32_t a, int shift) {
  const uint32_t bits = static_cast<uint32_t>(a);
  const auto mixed = static_cast<int32_t>(bits ^ (bits << shift));
  return std::abs(int64_t{mixed}) % kLcg2.Modulus;
}

TLongRandStates StatesFromSeed(int32_t seed) {
  const auto a = static_cast<int32_t>(seed % kLcg2.Modulus);  // sign of seed
  return {NonZeroState(std::abs(int64_t{a})), NonZeroState(MixedState(a, 8)),
          NonZeroState(MixedState(a, 16))};
}

int32_t StateFromPlatform() {
  return NonZeroState(static_cast<int64_t>(std::nearbyint(Random() * 990000.0)));
}

TLongRandStates StatesFromPlatform() {
  TLongRandStates states{};
  states.s1 = StateFromPlatform();
  states.s2 = StateFromPlatform();
  states.s3 = StateFromPlatform();
  return states;
}

// Created on first use, so that no other initialisation can see unseeded states...
TLongRandStates& LongRandStates() {
  static TLongRandStates states = StatesFromPlatform();
  return states;
}

// ...and first used while the library is loaded, before applications draw from the platform
// generator, so the draws of the seeding always come first.
[[maybe_unused]] const bool kLongRandSeededAtLoad = (LongRandStates(), true);

int32_t Advance(int32_t state, TLcgParams lcg) {
  return static_cast<int32_t>(state * lcg.Multiplier % lcg.Modulus);
}

// ---------------------------------------------------------------------------------------------
// GRandom: the second value of each pair waits here; empty when the library is loaded.

struct TGaussSpare {
  bool Filled = false;
  double Value = 0;
};
constinit TGaussSpare gaussSpare;

}  // namespace

bool BRandom(double p) {
  return Random() < p;
}

double CRandom(double Location, double Scale) {
  return std::tan((Random() - 0.5) * std::numbers::pi) * Scale + Location;
}

double GRandom() {
  if (gaussSpare.Filled) {
    gaussSpare.Filled = false;
    return gaussSpare.Value;
  }
  double u1, u2, s;
  do {
    u1 = 2 * Random() - 1;
    u2 = 2 * Random() - 1;
    s = u1 * u1 + u2 * u2;
  } while (!(s > 0 && s < 1));
  const double f = std::sqrt(-2 * std::log(s) / s);
  gaussSpare = {true, u1 * f};
  return u2 * f;
}

double LongRand(int Seed) {
  TLongRandStates& states = LongRandStates();
  if (Seed != 0) states = StatesFromSeed(Seed);
  states.s1 = Advance(states.s1, kLcg1);
  states.s2 = Advance(states.s2, kLcg2);
  states.s3 = Advance(states.s3, kLcg3);
  const double v = static_cast<double>(states.s1) / kLcg1.Modulus +
                   static_cast<double>(states.s2) / kLcg2.Modulus +
                   static_cast<double>(states.s3) / kLcg3.Modulus;
  return v - std::trunc(v);
}

// ---------------------------------------------------------------------------------------------
// TKahanSum

TKahanSum::TKahanSum(TComponent* AOwner) : TComponent(AOwner) {}

void TKahanSum::Reset() {
  Sum = 0;
  cps = 0;
}

// The compensation is algebraically zero: it lives only because every operation is rounded to
// double as written. Options that allow reassociation or contraction (-ffast-math) would
// remove it, so they are switched off for this function whatever the build says.
#if defined(__clang__)
#define ZEB_STRICT_DOUBLE_ARITHMETIC _Pragma("clang fp reassociate(off) contract(off)")
#define ZEB_STRICT_DOUBLE_FUNCTION
#elif defined(__GNUC__)
#define ZEB_STRICT_DOUBLE_ARITHMETIC
#define ZEB_STRICT_DOUBLE_FUNCTION __attribute__((optimize("no-fast-math", "fp-contract=off")))
#else
#define ZEB_STRICT_DOUBLE_ARITHMETIC
#define ZEB_STRICT_DOUBLE_FUNCTION
#endif
static_assert(FLT_EVAL_METHOD == 0,
              "TKahanSum::Add needs double arithmetic without excess precision");

ZEB_STRICT_DOUBLE_FUNCTION void TKahanSum::Add(double ANumber) {
  ZEB_STRICT_DOUBLE_ARITHMETIC
  const double y = ANumber - cps;
  const double t = Sum + y;
  cps = (t - Sum) - y;
  Sum = t;
}

}  // namespace zeb

// The fixed-width number formatters against snprintf with the equivalent format, on the same
// values, on one thread: 10^4 doubles of mixed magnitudes (10^-6 .. 10^9, both signs) from a
// fixed seed, and the same values made long doubles that a double cannot hold. Every iteration
// formats every value once with one side. Both sides write the same text for every value: the
// program checks that once before timing and stops when a text differs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/ratio_reporter.h"
#include "core/stringl.h"

namespace {

const std::vector<double>& Values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 generator(20240611);
    std::uniform_real_distribution<double> decade(-6.0, 9.0);
    std::bernoulli_distribution negative(0.3);
    std::vector<double> v(10000);
    for (double& x : v) x = (negative(generator) ? -1 : 1) * std::pow(10.0, decade(generator));
    return v;
  }();
  return values;
}

// Values a double cannot hold, for the long double path.
const std::vector<long double>& LongDoubleValues() {
  static const std::vector<long double> values = [] {
    std::vector<long double> v;
    for (double x : Values()) v.push_back(x * (1.0L + 0x1p-60L));
    return v;
  }();
  return values;
}

// The reference side writes into a buffer of this size and returns the length of its text.
constexpr size_t kBufferSize = 64;

template <class T>
int Snprintf(char* buffer, const char* format, int width, int precision, T x) {
  return std::snprintf(buffer, kBufferSize, format, width, precision, x);
}

// Stops the program unless both sides write the same text for every value.
template <class Values, class Ours, class Reference>
void CheckSameTexts(const std::string& name, const Values& values, Ours ours, Reference reference) {
  for (const auto x : values) {
    char buffer[kBufferSize];
    const std::string_view theirs(buffer, static_cast<size_t>(reference(buffer, x)));
    const std::string mine = ours(x);
    if (mine != theirs) {
      std::fprintf(stderr, "%s: \"%s\" against \"%.*s\" for %.21Lg\n", name.c_str(), mine.c_str(),
                   static_cast<int>(theirs.size()), theirs.data(), static_cast<long double>(x));
      std::exit(1);
    }
  }
}

// Registers the pair, each side formatting every value per iteration.
template <class Values, class Ours, class Reference>
void RegisterFormat(const std::string& name, const Values& values, Ours ours, Reference reference) {
  CheckSameTexts(name, values, ours, reference);
  zebbench::RegisterCalls(
      name + " x10000",
      [&values, ours] {
        for (const auto x : values) benchmark::DoNotOptimize(ours(x));
      },
      [&values, reference] {
        for (const auto x : values) {
          char buffer[kBufferSize];
          benchmark::DoNotOptimize(reference(buffer, x));
          benchmark::DoNotOptimize(buffer);
        }
      },
      benchmark::kMicrosecond);
}

// SigDigStr(x, 10, 4) in snprintf formats: the fixed layout with 4 - n decimals (none from 4
// integer digits on) for a value of n integer digits, -3 <= n <= 9, the scientific layout with
// 3 mantissa decimals otherwise. "%.4G" writes another text for about 40% of these values: it
// switches to the exponent from 5 integer digits on, and drops trailing zeros ("%#.4G" keeps
// them, but ends 4-digit integers with a point).
int SigDigSnprintf(char* buffer, double x) {
  const int integerDigits = static_cast<int>(std::floor(std::log10(std::fabs(x)))) + 1;
  if (integerDigits < -3 || integerDigits > 9) return Snprintf(buffer, "%*.*E", 10, 3, x);
  return Snprintf(buffer, "%*.*f", 10, std::max(0, 4 - integerDigits), x);
}

void RegisterAll() {
  RegisterFormat(
      "strff(x, 12, 3) ~ %*.*f", Values(), [](double x) { return zeb::strff(x, 12, 3); },
      [](char* buffer, double x) { return Snprintf(buffer, "%*.*f", 12, 3, x); });
  // The same five mantissa decimals.
  RegisterFormat(
      "strff(x, 12, -2) ~ %*.*E", Values(), [](double x) { return zeb::strff(x, 12, -2); },
      [](char* buffer, double x) { return Snprintf(buffer, "%*.*E", 12, 5, x); });
  // The same choice between fixed and exponent notation.
  RegisterFormat(
      "FormatData(x, 10, 3) ~ %f or %E", Values(),
      [](double x) { return zeb::FormatData(x, 10, 3); },
      [](char* buffer, double x) {
        const double ax = std::fabs(x);
        return ax <= 99999.999 && ax >= 0.001 ? Snprintf(buffer, "%*.*f", 10, 3, x)
                                              : Snprintf(buffer, "%*.*E", 16, 9, x);
      });
  // Four significant digits, at least all integer digits.
  RegisterFormat(
      "SigDigStr(x, 10, 4) ~ %f or %E", Values(), [](double x) { return zeb::SigDigStr(x, 10, 4); },
      SigDigSnprintf);
  RegisterFormat(
      "strff(long double) ~ %*.*Lf", LongDoubleValues(),
      [](long double x) { return zeb::strff(x, 12, 3); },
      [](char* buffer, long double x) { return Snprintf(buffer, "%*.*Lf", 12, 3, x); });
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  return zebbench::RunPairs(argc, argv, "snprintf with the equivalent format", 5);
}

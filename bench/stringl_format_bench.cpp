// The fixed-width number formatters against snprintf with the equivalent format, on the same
// values, on one thread: 10^4 doubles of mixed magnitudes (10^-6 .. 10^9, both signs) from a
// fixed seed, and the same values made long doubles that a double cannot hold. Every iteration
// formats every value once with one side.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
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

int Snprintf(const char* format, int width, int precision, double x) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, format, width, precision, x);
  benchmark::DoNotOptimize(buffer);
  return n;
}

// Registers the pair, each side formatting every value per iteration.
template <class Values, class Ours, class Reference>
void RegisterFormat(const std::string& name, const Values& values, Ours ours, Reference reference) {
  const auto overAll = [&values](auto format) {
    return [&values, format] {
      for (const auto x : values) benchmark::DoNotOptimize(format(x));
    };
  };
  zebbench::RegisterCalls(name + " x10000", overAll(ours), overAll(reference),
                          benchmark::kMicrosecond);
}

void RegisterAll() {
  RegisterFormat(
      "strff(x, 12, 3) ~ %*.*f", Values(), [](double x) { return zeb::strff(x, 12, 3); },
      [](double x) { return Snprintf("%*.*f", 12, 3, x); });
  // The same five mantissa decimals.
  RegisterFormat(
      "strff(x, 12, -2) ~ %*.*E", Values(), [](double x) { return zeb::strff(x, 12, -2); },
      [](double x) { return Snprintf("%*.*E", 12, 5, x); });
  // The same choice between fixed and exponent notation.
  RegisterFormat(
      "FormatData(x, 10, 3) ~ %f or %E", Values(),
      [](double x) { return zeb::FormatData(x, 10, 3); },
      [](double x) {
        const double ax = std::fabs(x);
        return ax <= 99999.999 && ax >= 0.001 ? Snprintf("%*.*f", 10, 3, x)
                                              : Snprintf("%*.*E", 16, 9, x);
      });
  // Four significant digits.
  RegisterFormat(
      "SigDigStr(x, 10, 4) ~ %*.*G", Values(), [](double x) { return zeb::SigDigStr(x, 10, 4); },
      [](double x) { return Snprintf("%*.*G", 10, 4, x); });
  RegisterFormat(
      "strff(long double) ~ %*.*Lf", LongDoubleValues(),
      [](long double x) { return zeb::strff(x, 12, 3); },
      [](long double x) {
        char buffer[64];
        const int n = std::snprintf(buffer, sizeof buffer, "%*.*Lf", 12, 3, x);
        benchmark::DoNotOptimize(buffer);
        return n;
      });
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  return zebbench::RunPairs(argc, argv, "snprintf with the equivalent format", 5);
}

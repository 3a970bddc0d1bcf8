// The fixed-width number formatters against snprintf with the equivalent format, on the same
// values: 10^4 doubles of mixed magnitudes (10^-6 .. 10^9, both signs) from a fixed seed. Each
// iteration formats one value; the table at the end gives snprintf time / our time per routine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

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

template <class Values, class Format>
void RunOverValues(benchmark::State& state, const Values& values, Format format) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(format(values[i]));
    if (++i == values.size()) i = 0;
  }
}

int Snprintf(const char* format, int width, int precision, double x) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, format, width, precision, x);
  benchmark::DoNotOptimize(buffer);
  return n;
}

// strff(x, 12, 3) and "%*.*f"
void BM_strff_fixed_ours(benchmark::State& state) {
  RunOverValues(state, Values(), [](double x) { return zeb::strff(x, 12, 3); });
}
void BM_strff_fixed_snprintf(benchmark::State& state) {
  RunOverValues(state, Values(), [](double x) { return Snprintf("%*.*f", 12, 3, x); });
}

// strff(x, 12, -2) and "%*.*E" with the same five mantissa decimals
void BM_strff_scientific_ours(benchmark::State& state) {
  RunOverValues(state, Values(), [](double x) { return zeb::strff(x, 12, -2); });
}
void BM_strff_scientific_snprintf(benchmark::State& state) {
  RunOverValues(state, Values(), [](double x) { return Snprintf("%*.*E", 12, 5, x); });
}

// FormatData(x, 10, 3) and the same choice between "%*.*f" and "%*.*E"
void BM_FormatData_ours(benchmark::State& state) {
  RunOverValues(state, Values(), [](double x) { return zeb::FormatData(x, 10, 3); });
}
void BM_FormatData_snprintf(benchmark::State& state) {
  RunOverValues(state, Values(), [](double x) {
    const double ax = std::fabs(x);
    return ax <= 99999.999 && ax >= 0.001 ? Snprintf("%*.*f", 10, 3, x)
                                          : Snprintf("%*.*E", 16, 9, x);
  });
}

// SigDigStr(x, 10, 4) and "%*.*G" with four significant digits
void BM_SigDigStr_ours(benchmark::State& state) {
  RunOverValues(state, Values(), [](double x) { return zeb::SigDigStr(x, 10, 4); });
}
void BM_SigDigStr_snprintf(benchmark::State& state) {
  RunOverValues(state, Values(), [](double x) { return Snprintf("%*.*G", 10, 4, x); });
}

// strff of long doubles that are not doubles, and "%*.*Lf"
void BM_strff_long_double_ours(benchmark::State& state) {
  RunOverValues(state, LongDoubleValues(), [](long double x) { return zeb::strff(x, 12, 3); });
}
void BM_strff_long_double_snprintf(benchmark::State& state) {
  RunOverValues(state, LongDoubleValues(), [](long double x) {
    char buffer[64];
    const int n = std::snprintf(buffer, sizeof buffer, "%*.*Lf", 12, 3, x);
    benchmark::DoNotOptimize(buffer);
    return n;
  });
}

BENCHMARK(BM_strff_fixed_ours);
BENCHMARK(BM_strff_fixed_snprintf);
BENCHMARK(BM_strff_scientific_ours);
BENCHMARK(BM_strff_scientific_snprintf);
BENCHMARK(BM_FormatData_ours);
BENCHMARK(BM_FormatData_snprintf);
BENCHMARK(BM_SigDigStr_ours);
BENCHMARK(BM_SigDigStr_snprintf);
BENCHMARK(BM_strff_long_double_ours);
BENCHMARK(BM_strff_long_double_snprintf);

// Console output as usual, then per routine: ns per call of both and snprintf / ours.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const size_t split = name.rfind('_');
      FTimes[name.substr(3, split - 3)][name.substr(split + 1)] = run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-22s %12s %12s %8s\n", "routine", "ours ns", "snprintf ns", "ratio");
    for (const auto& [routine, times] : FTimes) {
      if (!times.contains("ours") || !times.contains("snprintf")) continue;
      std::printf("%-22s %12.1f %12.1f %8.2f\n", routine.c_str(), times.at("ours"),
                  times.at("snprintf"), times.at("snprintf") / times.at("ours"));
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> FTimes;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

// PercentileArray against std::nth_element (the 90th percentile of 10^7 doubles) on the orders
// real data takes (bench/bench_util.h: random, sorted, reversed, organ pipe, all equal, few
// distinct), in one run. PercentileArray leaves the caller's array in its order, so both sides
// copy the input, and the copy is timed on both, in two forms: into a fresh array on every call
// (PercentileArray allocating its own, nth_element on a new vector), and into one workspace
// reused from call to call (PercentileArray with a caller's workspace, nth_element on a buffer
// kept by the benchmark). Both sides run on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/ratio_reporter.h"
#include "numerics/openarrays.h"

namespace {

constexpr size_t kCount = 10'000'000;
constexpr double kPercentile = 90;

// The reference: the element of the same rank, selected in Work after copying the input there.
double NthElementIn(const std::vector<double>& input, std::vector<double>& work) {
  work.assign(input.begin(), input.end());
  const auto rank =
      std::min(static_cast<size_t>(std::nearbyint(kCount * kPercentile / 100)), kCount - 1);
  std::nth_element(work.begin(), work.begin() + static_cast<ptrdiff_t>(rank), work.end());
  return work[rank];
}

double NthElementOnCopy(const std::vector<double>& input) {
  std::vector<double> copy;
  return NthElementIn(input, copy);
}

void RegisterPairs(const std::string& kind, const std::vector<double>& input) {
  zebbench::RegisterCalls(
      "PercentileArray " + kind,
      [&input] { benchmark::DoNotOptimize(zeb::PercentileArray(kPercentile, input)); },
      [&input] { benchmark::DoNotOptimize(NthElementOnCopy(input)); });
  static std::vector<double> ourWork, referenceWork;
  zebbench::RegisterCalls(
      "PercentileArray workspace " + kind,
      [&input] { benchmark::DoNotOptimize(zeb::PercentileArray(kPercentile, input, ourWork)); },
      [&input] { benchmark::DoNotOptimize(NthElementIn(input, referenceWork)); });
}

}  // namespace

int main(int argc, char** argv) {
  static std::map<std::string, std::vector<double>> inputs;
  for (const std::string kind : zebbench::kOrderShapes) {
    inputs[kind] = zebbench::ShapedValues(kind, kCount);
    if (zeb::PercentileArray(kPercentile, inputs[kind]) != NthElementOnCopy(inputs[kind])) {
      std::cerr << "PercentileArray and nth_element disagree on " << kind << '\n';
      return 1;
    }
    RegisterPairs(kind, inputs[kind]);
  }
  return zebbench::RunPairs(argc, argv, "std::nth_element", 5);
}

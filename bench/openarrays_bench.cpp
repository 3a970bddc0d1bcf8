// PercentileArray against std::nth_element on a copy (the 90th percentile of 10^7 doubles), in one
// run: uniform random values, an ascending run and an organ pipe (ascending, then descending).
// Both sides copy the input, as PercentileArray leaves the caller's array in its order, and the
// copy is timed on both. Both sides run on one thread.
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

std::vector<double> MakeInput(const std::string& kind) {
  if (kind == "random") return zebbench::RandomValues(kCount);
  std::vector<double> values(kCount);
  for (size_t i = 0; i < kCount; ++i) {
    values[i] = static_cast<double>(kind == "sorted" ? i : std::min(i, kCount - i));
  }
  return values;
}

// The reference: the element of the same rank, selected on a copy.
double NthElementOnCopy(const std::vector<double>& input) {
  std::vector<double> copy(input);
  const auto rank =
      std::min(static_cast<size_t>(std::nearbyint(kCount * kPercentile / 100)), kCount - 1);
  std::nth_element(copy.begin(), copy.begin() + static_cast<ptrdiff_t>(rank), copy.end());
  return copy[rank];
}

void RegisterPair(const std::string& kind, const std::vector<double>& input) {
  zebbench::RegisterCalls(
      "PercentileArray " + kind,
      [&input] { benchmark::DoNotOptimize(zeb::PercentileArray(kPercentile, input)); },
      [&input] { benchmark::DoNotOptimize(NthElementOnCopy(input)); });
}

}  // namespace

int main(int argc, char** argv) {
  static std::map<std::string, std::vector<double>> inputs;
  for (const std::string kind : {"random", "sorted", "organ-pipe"}) {
    inputs[kind] = MakeInput(kind);
    if (zeb::PercentileArray(kPercentile, inputs[kind]) != NthElementOnCopy(inputs[kind])) {
      std::cerr << "PercentileArray and nth_element disagree on " << kind << '\n';
      return 1;
    }
    RegisterPair(kind, inputs[kind]);
  }
  return zebbench::RunPairs(argc, argv, "std::nth_element", 5);
}

// QuickSelect against std::nth_element (median of 10^7 doubles) and the comb sort of SortArray
// against std::sort (10^7 doubles), on the same inputs in one run, over the shapes real data
// takes: uniform random values, an ascending run, a descending run, an organ pipe (ascending,
// then descending), all values equal, and few distinct values (ten, in random order). Every
// iteration sorts or selects a fresh copy of the input; the copy is not timed. Both sides run on
// one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/ratio_reporter.h"
#include "numerics/math1.h"

namespace {

constexpr size_t kCount = 10'000'000;

const std::vector<double>& Input(const std::string& kind) {
  static std::map<std::string, std::vector<double>> inputs;
  auto [it, inserted] = inputs.try_emplace(kind);
  if (inserted) it->second = zebbench::ShapedValues(kind, kCount);
  return it->second;
}

using TWork = std::function<void(std::vector<double>&)>;

// Registers the pair; every iteration sorts or selects a fresh copy of the input.
void RegisterPair(const std::string& routine, const std::string& kind, const TWork& ours,
                  const TWork& reference) {
  const auto onCopies = [kind](const TWork& work) {
    return [kind, work](benchmark::State& state) {
      std::vector<double> data;
      zebbench::TimeAfterPreparing(
          state, [&] { data = Input(kind); },
          [&] {
            work(data);
            benchmark::DoNotOptimize(data.data());
          });
    };
  };
  zebbench::RegisterPair(routine + " " + kind, onCopies(ours), onCopies(reference));
}

void RegisterAll() {
  constexpr int kMedian = static_cast<int>(kCount / 2);
  for (const std::string kind : zebbench::kOrderShapes) {
    RegisterPair(
        "QuickSelect", kind,
        [](std::vector<double>& d) {
          benchmark::DoNotOptimize(zeb::QuickSelect(d, kMedian, 0, static_cast<int>(kCount) - 1));
        },
        [](std::vector<double>& d) {
          std::nth_element(d.begin(), d.begin() + kMedian, d.end());
          benchmark::DoNotOptimize(d[kMedian]);
        });
  }
  for (const std::string kind : zebbench::kOrderShapes) {
    RegisterPair(
        "SortArray", kind, [](std::vector<double>& d) { zeb::SortArray(std::span(d), true); },
        [](std::vector<double>& d) { std::sort(d.begin(), d.end()); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  return zebbench::RunPairs(argc, argv, "std::nth_element, std::sort", 3);
}

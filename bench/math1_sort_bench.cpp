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
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/ratio_reporter.h"
#include "numerics/math1.h"

namespace {

constexpr size_t kCount = 10'000'000;

const char* const kShapes[] = {"random",     "sorted",    "reversed",
                               "organ-pipe", "all-equal", "few-distinct"};

std::vector<double> MakeInput(const std::string& kind) {
  std::vector<double> values(kCount);
  std::mt19937_64 generator(20240612);
  if (kind == "random") {
    std::uniform_real_distribution<double> uniform(-1e6, 1e6);
    for (double& x : values) x = uniform(generator);
  } else if (kind == "sorted") {
    for (size_t i = 0; i < kCount; ++i) values[i] = static_cast<double>(i);
  } else if (kind == "reversed") {
    for (size_t i = 0; i < kCount; ++i) values[i] = static_cast<double>(kCount - i);
  } else if (kind == "organ-pipe") {
    for (size_t i = 0; i < kCount; ++i) values[i] = static_cast<double>(std::min(i, kCount - i));
  } else if (kind == "all-equal") {
    std::fill(values.begin(), values.end(), 42.0);
  } else {  // few distinct
    std::uniform_int_distribution<int> tenValues(0, 9);
    for (double& x : values) x = tenValues(generator);
  }
  return values;
}

const std::vector<double>& Input(const std::string& kind) {
  static std::map<std::string, std::vector<double>> inputs;
  auto [it, inserted] = inputs.try_emplace(kind);
  if (inserted) it->second = MakeInput(kind);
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
  for (const std::string kind : kShapes) {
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
  for (const std::string kind : kShapes) {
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

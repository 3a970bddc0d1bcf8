// TVector against Eigen::VectorXd on the same 10^7 random elements: Fill, Sum, MeanVar (two-pass
// mean and sample variance) and MinMax. Each benchmark times both sides alternately in the same
// iterations and reports their mean times per call and the ratio ours / Eigen as counters.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <chrono>
#include <functional>
#include <random>

#include "numerics/vector.h"

namespace {

constexpr int kElements = 10'000'000;

struct TPair {
  zeb::TVector Ours{nullptr};
  Eigen::VectorXd Reference{kElements};
  TPair() {
    std::mt19937_64 generator(20240701);
    std::normal_distribution<double> normal(5.0, 2.0);
    for (int i = 0; i < kElements; ++i) Reference(i) = normal(generator);
    Ours.Resize(kElements);
    Ours.CopyFromArray(std::span<const double>(Reference.data(), kElements), 1);
  }
};

TPair& Data() {
  static TPair pair;
  return pair;
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Compare(benchmark::State& state, const std::function<void()>& ours,
             const std::function<void()>& reference) {
  Data();
  double oursTotal = 0, referenceTotal = 0;
  for (auto _ : state) {
    const double o = Seconds(ours), r = Seconds(reference);
    oursTotal += o;
    referenceTotal += r;
    state.SetIterationTime(o + r);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1e3 * oursTotal / n;
  state.counters["eigen_ms"] = 1e3 * referenceTotal / n;
  state.counters["ratio"] = oursTotal / referenceTotal;
}

void BM_Fill(benchmark::State& state) {
  Compare(
      state, [] { Data().Ours.Fill(1.5); },
      [] {
        Data().Reference.setConstant(1.5);
        benchmark::DoNotOptimize(Data().Reference.data());
      });
}

void BM_Sum(benchmark::State& state) {
  Compare(
      state, [] { benchmark::DoNotOptimize(Data().Ours.Sum(0, 0)); },
      [] { benchmark::DoNotOptimize(Data().Reference.sum()); });
}

void BM_MeanVar(benchmark::State& state) {
  Compare(
      state,
      [] {
        double mean = 0, variance = 0;
        Data().Ours.MeanVar(0, 0, mean, variance);
        benchmark::DoNotOptimize(mean + variance);
      },
      [] {
        const Eigen::VectorXd& v = Data().Reference;
        const double mean = v.mean();
        const double variance = (v.array() - mean).square().sum() / (kElements - 1.0);
        benchmark::DoNotOptimize(mean + variance);
      });
}

void BM_MinMax(benchmark::State& state) {
  Compare(
      state,
      [] {
        double lo = 0, hi = 0;
        Data().Ours.MinMax(0, 0, lo, hi);
        benchmark::DoNotOptimize(lo + hi);
      },
      [] {
        const double lo = Data().Reference.minCoeff(), hi = Data().Reference.maxCoeff();
        benchmark::DoNotOptimize(lo + hi);
      });
}

BENCHMARK(BM_Fill)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sum)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeanVar)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MinMax)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The hyperbolic functions of numerics/math1.h against the C++ library's std::sinh, std::cosh
// and std::tanh, on the same 100000 arguments (half of them within 1e-3 of 0, the rest spread
// over [-30, 30]). Every iteration evaluates both over all arguments; the counters give the time
// per call of each and the ratio ours / reference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "numerics/math1.h"

namespace {

const std::vector<double>& Arguments() {
  static const std::vector<double> arguments = [] {
    std::mt19937_64 generator(20240613);
    std::uniform_real_distribution<double> small(-1e-3, 1e-3);
    std::uniform_real_distribution<double> wide(-30, 30);
    std::vector<double> values(100000);
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = i % 2 ? small(generator) : wide(generator);
    return values;
  }();
  return arguments;
}

template <class F>
double SecondsOver(const std::vector<double>& arguments, F f) {
  const auto start = std::chrono::steady_clock::now();
  double sum = 0;
  for (const double x : arguments) sum += f(x);
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class Ours, class Reference>
void ComparePair(benchmark::State& state, Ours ours, Reference reference) {
  const std::vector<double>& arguments = Arguments();
  double oursSeconds = 0;
  double referenceSeconds = 0;
  for (auto _ : state) {
    oursSeconds += SecondsOver(arguments, ours);
    referenceSeconds += SecondsOver(arguments, reference);
  }
  const double calls = static_cast<double>(state.iterations() * arguments.size());
  state.counters["ours_ns"] = oursSeconds / calls * 1e9;
  state.counters["reference_ns"] = referenceSeconds / calls * 1e9;
  state.counters["ratio"] = oursSeconds / referenceSeconds;
}

void BM_sinh(benchmark::State& state) {
  ComparePair(
      state, [](double x) { return zeb::sinh(x); }, [](double x) { return std::sinh(x); });
}

void BM_cosh(benchmark::State& state) {
  ComparePair(
      state, [](double x) { return zeb::cosh(x); }, [](double x) { return std::cosh(x); });
}

void BM_tgh(benchmark::State& state) {
  ComparePair(
      state, [](double x) { return zeb::tgh(x); }, [](double x) { return std::tanh(x); });
}

BENCHMARK(BM_sinh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cosh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tgh)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

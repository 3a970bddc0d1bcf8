// Small pieces shared by the benchmark programs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <span>
#include <vector>

namespace zebbench {

// Fills Values with values uniform in [-1, 1) from a fixed seed: the same data in every run.
inline void FillRandomValues(std::span<double> Values) {
  std::mt19937_64 generator(20261212);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  for (double& v : Values) v = uniform(generator);
}

// Count values of FillRandomValues.
inline std::vector<double> RandomValues(size_t Count) {
  std::vector<double> values(Count);
  FillRandomValues(values);
  return values;
}

// The cells of an N x N matrix of RandomValues, made once per size.
template <int N>
const std::vector<double>& SquareMatrixCells() {
  static const std::vector<double> cells = RandomValues(static_cast<size_t>(N) * N);
  return cells;
}

// Evaluates F at every argument; the sum of the values keeps the calls from being optimised away.
template <class F>
void EvaluateOver(const std::vector<double>& Arguments, F f) {
  double sum = 0;
  for (const double x : Arguments) sum += f(x);
  benchmark::DoNotOptimize(sum);
}

// Every iteration runs Prepare untimed, then Work timed: for work that overwrites its input
// and needs a fresh copy each time.
template <class Prepare, class Work>
void TimeAfterPreparing(benchmark::State& state, Prepare prepare, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    work();
  }
}

}  // namespace zebbench

// Small pieces shared by the benchmark programs.
#pragma once

#include <chrono>
#include <cstddef>
#include <random>
#include <vector>

namespace zebbench {

// Count values uniform in [-1, 1) from a fixed seed: the same data in every run.
inline std::vector<double> RandomValues(size_t Count) {
  std::mt19937_64 generator(20261212);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  std::vector<double> values(Count);
  for (double& v : values) v = uniform(generator);
  return values;
}

// The cells of an N x N matrix of RandomValues, made once per size.
template <int N>
const std::vector<double>& SquareMatrixCells() {
  static const std::vector<double> cells = RandomValues(static_cast<size_t>(N) * N);
  return cells;
}

// Wall time of one call.
template <class F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace zebbench

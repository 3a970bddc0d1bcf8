// TVector against Eigen::VectorXd on the same 10^7 random elements: Fill, Sum, MeanVar (two-pass
// mean and sample variance) and MinMax, both on one thread.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>
#include <span>

#include "bench/ratio_reporter.h"
#include "numerics/vector.h"

namespace {

constexpr int kElements = 10'000'000;

// Both vectors hold the same values, drawn from a normal distribution with mean 5 and deviation 2
// under a fixed seed; the Eigen vector is sized at construction and filled first, then copied into
// TVector after Resize.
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

// Built on the first call and kept for the whole run; main calls it before registering so that
// drawing and copying are never timed.
TPair& Data() {
  static TPair pair;
  return pair;
}

void RegisterAll() {
  zebbench::RegisterCalls(
      "Fill", [] { Data().Ours.Fill(1.5); },
      [] {
        Data().Reference.setConstant(1.5);
        // Keeps the constant fill from being dropped as a store nobody reads.
        benchmark::DoNotOptimize(Data().Reference.data());
      });
  zebbench::RegisterCalls(
      "Sum", [] { benchmark::DoNotOptimize(Data().Ours.Sum(0, 0)); },
      [] { benchmark::DoNotOptimize(Data().Reference.sum()); });
  zebbench::RegisterCalls(
      "MeanVar",
      [] {
        double mean = 0, variance = 0;
        Data().Ours.MeanVar(0, 0, mean, variance);
        benchmark::DoNotOptimize(mean + variance);
      },
      [] {
        const Eigen::VectorXd& v = Data().Reference;
        const double mean = v.mean();
        // Second pass around the mean: the sum of squared deviations divided by n - 1 = 9999999
        // gives the sample variance.
        const double variance = (v.array() - mean).square().sum() / (kElements - 1.0);
        benchmark::DoNotOptimize(mean + variance);
      });
  zebbench::RegisterCalls(
      "MinMax",
      [] {
        double lo = 0, hi = 0;
        Data().Ours.MinMax(0, 0, lo, hi);
        benchmark::DoNotOptimize(lo + hi);
      },
      [] {
        // Two separate scans, one for each extreme.
        const double lo = Data().Reference.minCoeff(), hi = Data().Reference.maxCoeff();
        benchmark::DoNotOptimize(lo + hi);
      });
}

}  // namespace

int main(int argc, char** argv) {
  Data();  // made before timing starts
  RegisterAll();
  return zebbench::RunPairs(argc, argv, "Eigen", 5);
}

// TMatrix against Eigen::MatrixXd (both column-major) on the same data in one run:
//   Fill, Clone, Sum, Sum over a block, MinMax and MeanVar of a 3000 x 3000 matrix, and
//   CalcDistMat (Euclidean) of 2000 objects (rows) x 50 features against the straightforward
//   Eigen loop over the row pairs of a row-major copy.
// Both sides run on one thread.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <random>

#include "bench/ratio_reporter.h"
#include "numerics/matrix.h"

namespace {

constexpr int kSize = 3000;
constexpr int kObjects = 2000;
constexpr int kFeatures = 50;

// The same random cells in a TMatrix and an Eigen matrix.
struct TPair {
  zeb::TMatrix Ours{nullptr};
  Eigen::MatrixXd Reference;
  TPair(int cols, int rows) : Reference(rows, cols) {
    std::mt19937_64 generator(20240701);
    std::normal_distribution<double> normal(5.0, 2.0);
    Ours.Resize(cols, rows);
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r) Reference(r, c) = normal(generator);
    std::copy(Reference.data(), Reference.data() + Reference.size(), Ours.Data());
  }
};

TPair& Square() {
  static TPair pair(kSize, kSize);
  return pair;
}

TPair& Objects() {
  static TPair pair(kFeatures, kObjects);
  return pair;
}

void RegisterAll() {
  Square();  // made before timing starts
  Objects();
  static zeb::TMatrix cloneOurs(nullptr);
  static Eigen::MatrixXd cloneReference;
  zebbench::RegisterCalls(
      "Fill", [] { Square().Ours.Fill(1.5); },
      [] {
        Square().Reference.setConstant(1.5);
        benchmark::DoNotOptimize(Square().Reference.data());
      });
  zebbench::RegisterCalls(
      "Clone", [] { cloneOurs.Clone(&Square().Ours); },
      [] {
        cloneReference = Square().Reference;
        benchmark::DoNotOptimize(cloneReference.data());
      });
  zebbench::RegisterCalls(
      "Sum", [] { benchmark::DoNotOptimize(Square().Ours.Sum(0, 0, 0, 0)); },
      [] { benchmark::DoNotOptimize(Square().Reference.sum()); });
  // Columns 101 .. 2900, rows 2 .. 2999.
  zebbench::RegisterCalls(
      "Sum block", [] { benchmark::DoNotOptimize(Square().Ours.Sum(101, 2, 2900, 2999)); },
      [] { benchmark::DoNotOptimize(Square().Reference.block(1, 100, 2998, 2800).sum()); });
  zebbench::RegisterCalls(
      "MinMax",
      [] {
        double lo = 0, hi = 0;
        Square().Ours.MinMax(0, 0, 0, 0, lo, hi);
        benchmark::DoNotOptimize(lo + hi);
      },
      [] {
        const double lo = Square().Reference.minCoeff(), hi = Square().Reference.maxCoeff();
        benchmark::DoNotOptimize(lo + hi);
      });
  zebbench::RegisterCalls(
      "MeanVar",
      [] {
        double mean = 0, variance = 0;
        Square().Ours.MeanVar(0, 0, 0, 0, mean, variance);
        benchmark::DoNotOptimize(mean + variance);
      },
      [] {
        const Eigen::MatrixXd& m = Square().Reference;
        const double mean = m.mean();
        const double variance =
            (m.array() - mean).square().sum() / static_cast<double>(m.size() - 1);
        benchmark::DoNotOptimize(mean + variance);
      });

  static zeb::TMatrix distOurs(nullptr);
  static Eigen::MatrixXd distReference(kObjects, kObjects);
  distOurs.Resize(kObjects, kObjects);
  zebbench::RegisterCalls(
      "CalcDistMat 2000x50", [] { Objects().Ours.CalcDistMat(zeb::dmEuclid, &distOurs); },
      [] {
        using TRowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
        const TRowMajor objects = Objects().Reference;
        for (int i = 0; i < kObjects; ++i) {
          distReference(i, i) = 0;
          for (int j = i + 1; j < kObjects; ++j)
            distReference(i, j) = distReference(j, i) = (objects.row(i) - objects.row(j)).norm();
        }
        benchmark::DoNotOptimize(distReference.data());
      });
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  return zebbench::RunPairs(argc, argv, "Eigen", 5);
}

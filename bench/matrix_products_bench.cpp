// TMatrix products against OpenBLAS on the same data in one run, at equal thread counts:
//   Multiply of two 1024 x 1024 matrices against DGEMM (both on one thread), and Square of a
//   10000-row x 500-column matrix against DSYRK of the upper triangle, both on one thread and
//   both on two. Square also mirrors the triangle into the whole result, which DSYRK leaves out.
//   The vector products A·x and Aᵀ·x against DGEMV on one thread, for a square 4000 x 4000, a tall
//   100000 x 50 and a wide 50 x 100000 matrix. Ours returns a fresh result vector of the
//   product's length on every call (the allocation is part of its work); DGEMV writes into a
//   vector made once.
// Run without OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE in the environment so that OpenBLAS picks
// its own kernel for the processor.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <utility>

#include "bench/openblas_check.h"
#include "bench/ratio_reporter.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

namespace {

constexpr int kProductSize = 1024;
constexpr int kSquareRows = 10000;
constexpr int kSquareCols = 500;

std::unique_ptr<zeb::TMatrix> RandomMatrix(int Cols, int Rows, unsigned Seed) {
  auto m = std::make_unique<zeb::TMatrix>(nullptr);
  m->Resize(Cols, Rows);
  std::mt19937_64 generator(Seed);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  double* cells = m->Data();
  for (size_t i = 0; i < static_cast<size_t>(Cols) * Rows; ++i) cells[i] = uniform(generator);
  return m;
}

struct TProductData {
  std::unique_ptr<zeb::TMatrix> A = RandomMatrix(kProductSize, kProductSize, 1);
  std::unique_ptr<zeb::TMatrix> B = RandomMatrix(kProductSize, kProductSize, 2);
  zeb::TMatrix Res{nullptr};
};
TProductData& ProductData() {
  static TProductData data;
  return data;
}

struct TSquareData {
  std::unique_ptr<zeb::TMatrix> X = RandomMatrix(kSquareCols, kSquareRows, 3);
  zeb::TMatrix Res{nullptr};
};
TSquareData& SquareData() {
  static TSquareData data;
  return data;
}

// OpenBLAS keeps one process-wide thread count, so every reference side sets its own; a library
// built without threads ignores the request, and the pair must not then be compared.
bool UseOpenBlasThreads(benchmark::State& state, int Threads) {
  openblas_set_num_threads(Threads);
  if (openblas_get_num_threads() == Threads) return true;
  state.SkipWithError("OpenBLAS does not run on the requested number of threads");
  return false;
}

void ProductOurs(benchmark::State& state) {
  TProductData& d = ProductData();
  for (auto _ : state) benchmark::DoNotOptimize(d.A->Multiply(d.B.get(), &d.Res));
}

void ProductReference(benchmark::State& state) {
  TProductData& d = ProductData();
  d.Res.Resize(kProductSize, kProductSize);
  if (!UseOpenBlasThreads(state, 1)) return;
  for (auto _ : state) {
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, kProductSize, kProductSize, kProductSize,
                1.0, d.A->Data(), kProductSize, d.B->Data(), kProductSize, 0.0, d.Res.Data(),
                kProductSize);
    benchmark::ClobberMemory();
  }
}

void RegisterSquare(int Threads) {
  const std::string name =
      "Square 10000x500, " + std::to_string(Threads) + (Threads == 1 ? " thread" : " threads");
  zebbench::RegisterPair(
      name,
      [Threads](benchmark::State& state) {
        TSquareData& d = SquareData();
        for (auto _ : state) benchmark::DoNotOptimize(d.X->Square(&d.Res, 1.0, Threads));
      },
      [Threads](benchmark::State& state) {
        TSquareData& d = SquareData();
        d.Res.Resize(kSquareCols, kSquareCols);
        if (!UseOpenBlasThreads(state, Threads)) return;
        for (auto _ : state) {
          cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, kSquareCols, kSquareRows, 1.0,
                      d.X->Data(), kSquareRows, 0.0, d.Res.Data(), kSquareCols);
          benchmark::ClobberMemory();
        }
      });
}

// A matrix of Rows x Cols with vectors for both products, made on first use and kept.
struct TMatrixVectorData {
  std::unique_ptr<zeb::TMatrix> A;
  std::unique_ptr<zeb::TVector> X;   // NrOfColumns elements, for A·x
  std::unique_ptr<zeb::TVector> Xt;  // NrOfRows elements, for Aᵀ·x
  zeb::TVector Res{nullptr};
  std::vector<double> ResReference;
};
std::unique_ptr<zeb::TVector> RandomVector(int Length, unsigned Seed) {
  auto m = RandomMatrix(1, Length, Seed);
  auto v = std::make_unique<zeb::TVector>(nullptr);
  v->Resize(Length);
  v->CopyFromArray(std::span<const double>(m->Data(), Length), 1);
  return v;
}
TMatrixVectorData& MatrixVectorData(int Rows, int Cols) {
  static std::map<std::pair<int, int>, TMatrixVectorData> shapes;
  TMatrixVectorData& d = shapes[{Rows, Cols}];
  if (!d.A) {
    d.A = RandomMatrix(Cols, Rows, 4);
    d.X = RandomVector(Cols, 5);
    d.Xt = RandomVector(Rows, 6);
    d.ResReference.resize(std::max(Rows, Cols));
  }
  return d;
}

void RegisterMatrixVector(int Rows, int Cols, bool Trans) {
  const std::string name = std::string(Trans ? "TransposeAndMultiply " : "Multiply ") +
                           std::to_string(Rows) + "x" + std::to_string(Cols) + " by vector";
  zebbench::RegisterPair(
      name,
      [=](benchmark::State& state) {
        TMatrixVectorData& d = MatrixVectorData(Rows, Cols);
        for (auto _ : state)
          benchmark::DoNotOptimize(Trans ? d.A->TransposeAndMultiply(d.Xt.get(), &d.Res)
                                         : d.A->Multiply(d.X.get(), &d.Res));
      },
      [=](benchmark::State& state) {
        TMatrixVectorData& d = MatrixVectorData(Rows, Cols);
        if (!UseOpenBlasThreads(state, 1)) return;
        for (auto _ : state) {
          cblas_dgemv(CblasColMajor, Trans ? CblasTrans : CblasNoTrans, Rows, Cols, 1.0,
                      d.A->Data(), Rows, (Trans ? d.Xt : d.X)->Elements().data(), 1, 0.0,
                      d.ResReference.data(), 1);
          benchmark::ClobberMemory();
        }
      },
      benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  if (!zebbench::OpenBlasRunsItsOwnKernels()) return 2;
  ProductData();  // made before timing starts
  SquareData();
  zebbench::RegisterPair("Multiply 1024x1024, 1 thread", ProductOurs, ProductReference);
  for (const int threads : {1, 2}) RegisterSquare(threads);
  for (const auto& [rows, cols] : {std::pair{4000, 4000}, {100000, 50}, {50, 100000}})
    for (const bool trans : {false, true}) RegisterMatrixVector(rows, cols, trans);
  return zebbench::RunPairs(argc, argv, "OpenBLAS (DGEMM, DSYRK, DGEMV)", 5);
}

// TMatrix products against OpenBLAS on the same data in one run, at equal thread counts:
//   the matrix products (Multiply, MultiplyTransposed, TransposeAndMultiply) against DGEMM on one
//   thread (ours runs on the calling thread only), for square sizes 128 .. 2048, tall-skinny
//   products with a short inner dimension, short-wide left factors with a long inner dimension,
//   and with either factor transposed; Square of a 10000-row x 500-column matrix against DSYRK of
//   the upper triangle, both on one thread and both on two. Square also mirrors the triangle into
//   the whole result, which DSYRK leaves out.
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
#include <tuple>
#include <utility>

#include "bench/openblas_check.h"
#include "bench/ratio_reporter.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

namespace {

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

// One matrix product op(A)·op(B) of M x K times K x N, the stored factors made on first use and
// kept. The method of TMatrix follows the transpositions.
struct TProductShape {
  int M, N, K;
  bool TransA = false, TransB = false;
};
struct TProductData {
  std::unique_ptr<zeb::TMatrix> A, B;
  zeb::TMatrix Res{nullptr};
};
TProductData& ProductData(const TProductShape& s) {
  static std::map<std::tuple<int, int, int, bool, bool>, TProductData> shapes;
  TProductData& d = shapes[{s.M, s.N, s.K, s.TransA, s.TransB}];
  if (!d.A) {
    d.A = s.TransA ? RandomMatrix(s.M, s.K, 1) : RandomMatrix(s.K, s.M, 1);
    d.B = s.TransB ? RandomMatrix(s.K, s.N, 2) : RandomMatrix(s.N, s.K, 2);
  }
  return d;
}

void RegisterProduct(TProductShape s) {
  const char* method = s.TransA   ? "TransposeAndMultiply "
                       : s.TransB ? "MultiplyTransposed "
                                  : "Multiply ";
  const auto stored = [](int Rows, int Cols) {
    return std::to_string(Rows) + "x" + std::to_string(Cols);
  };
  const std::string name = method + (s.TransA ? stored(s.K, s.M) : stored(s.M, s.K)) + " by " +
                           (s.TransB ? stored(s.N, s.K) : stored(s.K, s.N)) + ", 1 thread";
  zebbench::RegisterPair(
      name,
      [s](benchmark::State& state) {
        TProductData& d = ProductData(s);
        for (auto _ : state)
          benchmark::DoNotOptimize(s.TransA   ? d.A->TransposeAndMultiply(d.B.get(), &d.Res)
                                   : s.TransB ? d.A->MultiplyTransposed(d.B.get(), &d.Res)
                                              : d.A->Multiply(d.B.get(), &d.Res));
      },
      [s](benchmark::State& state) {
        TProductData& d = ProductData(s);
        d.Res.Resize(s.N, s.M);
        if (!UseOpenBlasThreads(state, 1)) return;
        for (auto _ : state) {
          cblas_dgemm(CblasColMajor, s.TransA ? CblasTrans : CblasNoTrans,
                      s.TransB ? CblasTrans : CblasNoTrans, s.M, s.N, s.K, 1.0, d.A->Data(),
                      d.A->NrOfRows(), d.B->Data(), d.B->NrOfRows(), 0.0, d.Res.Data(), s.M);
          benchmark::ClobberMemory();
        }
      });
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
  SquareData();  // made before timing starts
  for (const int n : {128, 256, 512, 1024, 2048}) RegisterProduct({n, n, n});
  for (const TProductShape s : {TProductShape{4000, 4000, 16},
                                {10000, 64, 64},
                                {16, 4000, 4000},
                                {64, 64, 10000},
                                {1024, 1024, 1024, true},
                                {1024, 1024, 1024, false, true},
                                {16, 4000, 4000, true},
                                {16, 4000, 4000, false, true}})
    RegisterProduct(s);
  for (const int threads : {1, 2}) RegisterSquare(threads);
  for (const auto& [rows, cols] : {std::pair{4000, 4000}, {100000, 50}, {50, 100000}})
    for (const bool trans : {false, true}) RegisterMatrixVector(rows, cols, trans);
  return zebbench::RunPairs(argc, argv, "OpenBLAS (DGEMM, DSYRK, DGEMV)", 5);
}

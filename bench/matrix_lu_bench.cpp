// TMatrix.Invert and TMatrix.Determinant against LAPACK (OpenBLAS) on the same random
// 1000 x 1000 matrix in one run, both on one thread: Invert against dgetrf + dgetri,
// Determinant against dgetrf and the product of the pivots. Every iteration starts from a fresh
// copy of the matrix; making the copy is not timed.
//
// TMatrix.CholeskyDecomp against dpotrf on symmetric positive definite matrices of 1000 and 2000
// rows. CholeskyDecomp leaves its input alone and writes its factor into a newly allocated
// matrix, so the reference side also copies the input into a newly allocated buffer before its
// in-place dpotrf, inside the timing: both sides allocate, fill and factor one n x n buffer.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bench/bench_util.h"
#include "bench/openblas_check.h"
#include "bench/ratio_reporter.h"
#include "numerics/matrix.h"

// OpenBLAS: the number of threads of its kernels.
extern "C" void openblas_set_num_threads(int num_threads);

namespace {

constexpr int kSize = 1000;

const std::vector<double>& Cells() {
  return zebbench::SquareMatrixCells<kSize>();
}

// Runs Work on a TMatrix holding a fresh copy of the cells in every iteration.
template <class Work>
void OnFreshMatrix(benchmark::State& state, Work work) {
  zeb::TMatrix matrix(nullptr);
  matrix.Resize(kSize, kSize);
  zebbench::TimeAfterPreparing(
      state, [&] { std::copy(Cells().begin(), Cells().end(), matrix.Data()); },
      [&] { work(matrix); });
}

// Runs Work on a fresh copy of the cells in every iteration.
template <class Work>
void OnFreshCells(benchmark::State& state, Work work) {
  std::vector<double> cells;
  zebbench::TimeAfterPreparing(
      state, [&] { cells = Cells(); }, [&] { work(cells); });
}

// dgetrf on the cells; false when LAPACK reports a singular matrix.
bool FactorWithLapack(std::vector<double>& cells, std::vector<lapack_int>& pivots) {
  pivots.resize(kSize);
  return LAPACKE_dgetrf(LAPACK_COL_MAJOR, kSize, kSize, cells.data(), kSize, pivots.data()) == 0;
}

void InvertOurs(benchmark::State& state) {
  OnFreshMatrix(state, [](zeb::TMatrix& m) { benchmark::DoNotOptimize(m.Invert()); });
}

void InvertReference(benchmark::State& state) {
  OnFreshCells(state, [](std::vector<double>& cells) {
    std::vector<lapack_int> pivots;
    if (FactorWithLapack(cells, pivots))
      LAPACKE_dgetri(LAPACK_COL_MAJOR, kSize, cells.data(), kSize, pivots.data());
    benchmark::DoNotOptimize(cells.data());
  });
}

void DeterminantOurs(benchmark::State& state) {
  OnFreshMatrix(state, [](zeb::TMatrix& m) { benchmark::DoNotOptimize(m.Determinant()); });
}

void DeterminantReference(benchmark::State& state) {
  OnFreshCells(state, [](std::vector<double>& cells) {
    std::vector<lapack_int> pivots;
    double det = 0.0;
    if (FactorWithLapack(cells, pivots)) {
      det = 1.0;
      for (int i = 0; i < kSize; ++i)
        det *= (pivots[i] != i + 1 ? -1.0 : 1.0) * cells[static_cast<size_t>(i) * kSize + i];
    }
    benchmark::DoNotOptimize(det);
  });
}

// A symmetric matrix with the random cells below the diagonal mirrored above it and a diagonal
// of N: strictly diagonally dominant, so positive definite.
template <int N>
const std::vector<double>& PositiveDefiniteCells() {
  static const std::vector<double> cells = [] {
    std::vector<double> a = zebbench::SquareMatrixCells<N>();
    for (int c = 0; c < N; ++c) {
      a[static_cast<size_t>(c) * N + c] = N;
      for (int r = c + 1; r < N; ++r)
        a[static_cast<size_t>(r) * N + c] = a[static_cast<size_t>(c) * N + r];
    }
    return a;
  }();
  return cells;
}

// Each iteration starts with no factor held (the previous one is released untimed), so both
// sides allocate their n x n buffer alike.
template <int N>
void CholeskyOurs(benchmark::State& state) {
  zeb::TMatrix matrix(nullptr);
  matrix.Resize(N, N);
  std::copy(PositiveDefiniteCells<N>().begin(), PositiveDefiniteCells<N>().end(), matrix.Data());
  std::unique_ptr<zeb::TMatrix> factor;
  zebbench::TimeAfterPreparing(
      state, [&] { factor = std::make_unique<zeb::TMatrix>(nullptr); },
      [&] {
        if (!matrix.CholeskyDecomp(factor.get())) state.SkipWithError("not positive definite");
      });
}

template <int N>
void CholeskyReference(benchmark::State& state) {
  std::vector<double> factor;
  zebbench::TimeAfterPreparing(
      state, [&] { factor = std::vector<double>(); },
      [&] {
        factor = PositiveDefiniteCells<N>();
        if (LAPACKE_dpotrf(LAPACK_COL_MAJOR, 'L', N, factor.data(), N) != 0)
          state.SkipWithError("not positive definite");
        benchmark::DoNotOptimize(factor.data());
      });
}

}  // namespace

int main(int argc, char** argv) {
  if (!zebbench::OpenBlasRunsItsOwnKernels()) return 2;
  openblas_set_num_threads(1);  // our routines run on one thread
  zebbench::RegisterPair("Invert 1000x1000", InvertOurs, InvertReference);
  zebbench::RegisterPair("Determinant 1000x1000", DeterminantOurs, DeterminantReference);
  zebbench::RegisterPair("Cholesky 1000x1000", CholeskyOurs<1000>, CholeskyReference<1000>);
  zebbench::RegisterPair("Cholesky 2000x2000", CholeskyOurs<2000>, CholeskyReference<2000>);
  return zebbench::RunPairs(argc, argv, "LAPACK (OpenBLAS, dgetrf, dgetri, dpotrf)", 5);
}

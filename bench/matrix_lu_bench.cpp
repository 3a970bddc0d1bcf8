// TMatrix.Invert, LUdecomposition and Determinant against LAPACK (OpenBLAS) on the same random
// matrices in one run, both on one thread: Invert against dgetrf + dgetri (1000 and 2000 rows),
// LUdecomposition against dgetrf, Determinant against dgetrf and the product of the pivots.
//
// Fresh pages cost more than the arithmetic here, so both sides of a pair allocate alike:
// - Invert keeps its matrix until the inverse replaces it (a singular matrix or an abort leaves it
//   unchanged), so it works in a newly allocated copy and releases the old cells; the reference
//   copies the matrix into a newly allocated buffer, inverts that in place and lets it replace
//   the old one. Refilling the matrix for the next iteration is not timed.
// - LUdecomposition factors a newly allocated copy, which becomes MatU, and writes L into MatL's
//   cells (MatL and MatU are kept from one iteration to the next); the reference copies the
//   matrix into a newly allocated buffer and factors it there.
// - Determinant factors a newly allocated copy; so does the reference.
//
// Peak memory of Invert 2000 x 2000: each side runs once in a child process of its own (this
// program started again with --peak-memory=ours or =reference), which reports its resident set
// before it allocates the matrix and its peak (getrusage) after the inversion. The reference
// side there is the in-place dgetrf + dgetri.
//
// TMatrix.CholeskyDecomp against dpotrf on symmetric positive definite matrices of 1000 and 2000
// rows. CholeskyDecomp leaves its input alone and writes its factor into a newly allocated
// matrix, so the reference side also copies the input into a newly allocated buffer before its
// in-place dpotrf, inside the timing: both sides allocate, fill and factor one n x n buffer.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_util.h"
#include "bench/openblas_check.h"
#include "bench/ratio_reporter.h"
#include "numerics/matrix.h"

// OpenBLAS: the number of threads of its kernels.
extern "C" void openblas_set_num_threads(int num_threads);

namespace {

// Runs Work on a TMatrix holding a fresh copy of the N x N cells in every iteration.
template <int N, class Work>
void OnFreshMatrix(benchmark::State& state, Work work) {
  zeb::TMatrix matrix(nullptr);
  matrix.Resize(N, N);
  const std::vector<double>& cells = zebbench::SquareMatrixCells<N>();
  zebbench::TimeAfterPreparing(
      state, [&] { std::copy(cells.begin(), cells.end(), matrix.Data()); }, [&] { work(matrix); });
}

// A newly allocated copy of the N x N cells.
template <int N>
std::vector<double> FreshCopy() {
  return zebbench::SquareMatrixCells<N>();
}

// dgetrf on the n x n cells; false when LAPACK reports a singular matrix.
bool FactorWithLapack(int n, std::vector<double>& cells, std::vector<lapack_int>& pivots) {
  pivots.resize(n);
  return LAPACKE_dgetrf(LAPACK_COL_MAJOR, n, n, cells.data(), n, pivots.data()) == 0;
}

// dgetrf + dgetri in place on the n x n cells; false when LAPACK reports a singular matrix.
bool InvertWithLapack(int n, std::vector<double>& cells) {
  std::vector<lapack_int> pivots;
  return FactorWithLapack(n, cells, pivots) &&
         LAPACKE_dgetri(LAPACK_COL_MAJOR, n, cells.data(), n, pivots.data()) == 0;
}

template <int N>
void InvertOurs(benchmark::State& state) {
  OnFreshMatrix<N>(state, [&](zeb::TMatrix& m) {
    if (!m.Invert()) state.SkipWithError("singular");
  });
}

template <int N>
void InvertReference(benchmark::State& state) {
  std::vector<double> matrix;
  zebbench::TimeAfterPreparing(
      state, [&] { matrix = zebbench::SquareMatrixCells<N>(); },
      [&] {
        std::vector<double> inverse = FreshCopy<N>();
        if (!InvertWithLapack(N, inverse)) state.SkipWithError("singular");
        matrix = std::move(inverse);
        benchmark::DoNotOptimize(matrix.data());
      });
}

constexpr int kSize = 1000;

void LUdecompositionOurs(benchmark::State& state) {
  zeb::TMatrix matrix(nullptr), lower(nullptr), upper(nullptr);
  matrix.Resize(kSize, kSize);
  const std::vector<double>& cells = zebbench::SquareMatrixCells<kSize>();
  std::copy(cells.begin(), cells.end(), matrix.Data());
  int numPerm = 0;
  for (auto _ : state)
    if (!matrix.LUdecomposition(&lower, &upper, numPerm)) state.SkipWithError("singular");
}

void LUdecompositionReference(benchmark::State& state) {
  std::vector<double> factors;
  std::vector<lapack_int> pivots;
  for (auto _ : state) {
    factors = FreshCopy<kSize>();
    if (!FactorWithLapack(kSize, factors, pivots)) state.SkipWithError("singular");
    benchmark::DoNotOptimize(factors.data());
  }
}

void DeterminantOurs(benchmark::State& state) {
  OnFreshMatrix<kSize>(state, [](zeb::TMatrix& m) { benchmark::DoNotOptimize(m.Determinant()); });
}

void DeterminantReference(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<double> cells = FreshCopy<kSize>();
    std::vector<lapack_int> pivots;
    double det = 0.0;
    if (FactorWithLapack(kSize, cells, pivots)) {
      det = 1.0;
      for (int i = 0; i < kSize; ++i)
        det *= (pivots[i] != i + 1 ? -1.0 : 1.0) * cells[static_cast<size_t>(i) * kSize + i];
    }
    benchmark::DoNotOptimize(det);
  }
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

// Peak memory of Invert on a random 2000 x 2000 matrix, measured in a process of its own.
constexpr int kPeakSize = 2000;
constexpr std::string_view kPeakFlag = "--peak-memory=";

double MiB(long KiB) {
  return static_cast<double>(KiB) / 1024.0;
}

// The resident set of this process now, in KiB.
long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The child's side: fills the matrix in its own cells, inverts it by Side ("ours" or
// "reference") and prints the resident set before the matrix and the peak after the inversion.
int ReportPeakMemory(std::string_view Side) {
  const long before = ResidentKiB();
  bool inverted = false;
  if (Side == "ours") {
    zeb::TMatrix matrix(nullptr);
    matrix.Resize(kPeakSize, kPeakSize);
    zebbench::FillRandomValues({matrix.Data(), static_cast<size_t>(kPeakSize) * kPeakSize});
    inverted = matrix.Invert();
  } else {
    std::vector<double> matrix(static_cast<size_t>(kPeakSize) * kPeakSize);
    zebbench::FillRandomValues(matrix);
    inverted = InvertWithLapack(kPeakSize, matrix);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "Invert %dx%d/%.*s: peak resident %.1f MiB, %.1f MiB before the matrix (%.1f MiB)%s\n",
      kPeakSize, kPeakSize, static_cast<int>(Side.size()), Side.data(), MiB(usage.ru_maxrss),
      MiB(before), MiB(static_cast<long>(kPeakSize) * kPeakSize * 8 / 1024),
      inverted ? "" : ", failed");
  return inverted ? 0 : 1;
}

// Runs this program again once per side to report its peak memory.
void MeasurePeakMemory(const char* Program) {
  for (const char* side : {"ours", "reference"}) {
    const std::string flag = std::string(kPeakFlag) + side;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
      execl("/proc/self/exe", Program, flag.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    if (child > 0) waitpid(child, &status, 0);
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      std::fprintf(stderr, "the peak memory of Invert (%s) could not be measured\n", side);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]).starts_with(kPeakFlag)) {
    openblas_set_num_threads(1);
    return ReportPeakMemory(std::string_view(argv[1]).substr(kPeakFlag.size()));
  }
  if (!zebbench::OpenBlasRunsItsOwnKernels()) return 2;
  openblas_set_num_threads(1);  // our routines run on one thread
  MeasurePeakMemory(argv[0]);
  zebbench::RegisterPair("Invert 1000x1000", InvertOurs<1000>, InvertReference<1000>);
  zebbench::RegisterPair("Invert 2000x2000", InvertOurs<2000>, InvertReference<2000>);
  zebbench::RegisterPair("LUdecomposition 1000x1000", LUdecompositionOurs,
                         LUdecompositionReference);
  zebbench::RegisterPair("Determinant 1000x1000", DeterminantOurs, DeterminantReference);
  zebbench::RegisterPair("Cholesky 1000x1000", CholeskyOurs<1000>, CholeskyReference<1000>);
  zebbench::RegisterPair("Cholesky 2000x2000", CholeskyOurs<2000>, CholeskyReference<2000>);
  return zebbench::RunPairs(argc, argv, "LAPACK (OpenBLAS, dgetrf, dgetri, dpotrf)", 5);
}

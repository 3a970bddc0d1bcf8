// TMatrix.Norm(ntSpectral), which computes the singular values only, against LAPACK's dgesvd
// without singular vectors (OpenBLAS) on the same random 500 x 500 matrix in one run, both on
// one thread. dgesvd overwrites its input, so each of its iterations starts from a fresh copy;
// making the copy is not timed.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_util.h"
#include "bench/openblas_check.h"
#include "bench/ratio_reporter.h"
#include "numerics/matrix.h"

// OpenBLAS: the number of threads of its kernels.
extern "C" void openblas_set_num_threads(int num_threads);

namespace {

constexpr int kSize = 500;
// The two norms agree far closer than this; a larger difference means one side is broken.
constexpr double kAgreement = 1e-10;

const std::vector<double>& Cells() {
  return zebbench::SquareMatrixCells<kSize>();
}

// The largest singular value by dgesvd, values only (dgesvd overwrites its input).
double LapackSpectralNorm(std::vector<double>& cells) {
  std::vector<double> values(kSize), superb(kSize);
  LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'N', 'N', kSize, kSize, cells.data(), kSize, values.data(),
                 nullptr, 1, nullptr, 1, superb.data());
  return values[0];
}

// The cells in a TMatrix, made once.
struct TOurMatrix {
  zeb::TMatrix Matrix{nullptr};
  TOurMatrix() {
    Matrix.Resize(kSize, kSize);
    std::copy(Cells().begin(), Cells().end(), Matrix.Data());
  }
};
const zeb::TMatrix& Matrix() {
  static const TOurMatrix ours;
  return ours.Matrix;
}

void SpectralNormOurs(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(Matrix().Norm(zeb::ntSpectral));
}

void SpectralNormReference(benchmark::State& state) {
  std::vector<double> cells;
  zebbench::TimeAfterPreparing(
      state, [&] { cells = Cells(); },
      [&] { benchmark::DoNotOptimize(LapackSpectralNorm(cells)); });
}

}  // namespace

int main(int argc, char** argv) {
  if (!zebbench::OpenBlasRunsItsOwnKernels()) return 2;
  openblas_set_num_threads(1);  // our routine runs on one thread
  std::vector<double> cells = Cells();
  const double reference = LapackSpectralNorm(cells);
  const double difference = std::abs(Matrix().Norm(zeb::ntSpectral) - reference) / reference;
  if (!(difference <= kAgreement)) {
    std::fprintf(stderr, "the spectral norms differ by %g (relative)\n", difference);
    return 1;
  }
  zebbench::RegisterPair("SpectralNorm 500x500", SpectralNormOurs, SpectralNormReference);
  return zebbench::RunPairs(argc, argv, "LAPACK (OpenBLAS, dgesvd)", 5);
}

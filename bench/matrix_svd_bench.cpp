// TMatrix.Norm(ntSpectral), which computes the singular values only, against LAPACK's dgesvd
// without singular vectors (OpenBLAS) on the same random matrices in one run, both on one
// thread: square, tall (the reduction starts with a QR factorisation) and wide (the same on the
// transpose). dgesvd overwrites its input, so each of its iterations starts from a fresh copy in
// a buffer that is reused; making the copy is not timed. Both sides allocate their work space
// per call.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/openblas_check.h"
#include "bench/ratio_reporter.h"
#include "numerics/matrix.h"

// OpenBLAS: the number of threads of its kernels.
extern "C" void openblas_set_num_threads(int num_threads);

namespace {

// The two norms agree far closer than this; a larger difference means one side is broken.
constexpr double kAgreement = 1e-10;

// One benchmarked shape: its random cells (column-major) and the same cells in a TMatrix.
struct TShape {
  int Rows, Cols;
  std::vector<double> Cells;
  std::unique_ptr<zeb::TMatrix> Matrix;

  TShape(int rows, int cols)
      : Rows(rows),
        Cols(cols),
        Cells(zebbench::RandomValues(static_cast<size_t>(rows) * cols)),
        Matrix(std::make_unique<zeb::TMatrix>(nullptr)) {
    Matrix->Resize(Cols, Rows);
    std::copy(Cells.begin(), Cells.end(), Matrix->Data());
  }

  std::string Name() const {
    return "SpectralNorm " + std::to_string(Rows) + "x" + std::to_string(Cols);
  }

  // The largest singular value by dgesvd, values only; Work is overwritten.
  double LapackSpectralNorm(std::vector<double>& Work) const {
    const int count = std::min(Rows, Cols);
    std::vector<double> values(count), superb(std::max(1, count - 1));
    LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'N', 'N', Rows, Cols, Work.data(), Rows, values.data(),
                   nullptr, 1, nullptr, 1, superb.data());
    return values[0];
  }
};

// Registers the pair of one shape; false when the two sides disagree.
bool RegisterShape(const TShape& shape) {
  std::vector<double> work = shape.Cells;
  const double reference = shape.LapackSpectralNorm(work);
  const double difference = std::abs(shape.Matrix->Norm(zeb::ntSpectral) - reference) / reference;
  if (!(difference <= kAgreement)) {
    std::fprintf(stderr, "%s: the norms differ by %g (relative)\n", shape.Name().c_str(),
                 difference);
    return false;
  }
  zebbench::RegisterPair(
      shape.Name(),
      [&shape](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(shape.Matrix->Norm(zeb::ntSpectral));
      },
      [&shape](benchmark::State& state) {
        std::vector<double> cells;
        zebbench::TimeAfterPreparing(
            state, [&] { cells = shape.Cells; },
            [&] { benchmark::DoNotOptimize(shape.LapackSpectralNorm(cells)); });
      });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!zebbench::OpenBlasRunsItsOwnKernels()) return 2;
  openblas_set_num_threads(1);  // our routine runs on one thread
  static const TShape shapes[] = {{500, 500}, {1000, 1000}, {4000, 200}, {200, 4000}};
  for (const TShape& shape : shapes)
    if (!RegisterShape(shape)) return 1;
  return zebbench::RunPairs(argc, argv, "LAPACK (OpenBLAS, dgesvd)", 5);
}

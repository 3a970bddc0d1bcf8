// TMatrix.Norm(ntSpectral), which computes the singular values only, against LAPACK's dgesvd
// without singular vectors (OpenBLAS, one thread) on the same random 500 x 500 matrix in one
// run. Each iteration runs both sides, alternately, on fresh copies of the matrix; the counters
// give their mean times in ms and the ratio ours / LAPACK.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_util.h"
#include "numerics/matrix.h"

// OpenBLAS: the number of threads of its kernels.
extern "C" void openblas_set_num_threads(int num_threads);

namespace {

constexpr int kSize = 500;

const std::vector<double>& Cells() {
  return zebbench::SquareMatrixCells<kSize>();
}

using zebbench::Seconds;

// The largest singular value by dgesvd, values only (dgesvd overwrites its input).
double LapackSpectralNorm(std::vector<double>& cells) {
  std::vector<double> values(kSize), superb(kSize);
  LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'N', 'N', kSize, kSize, cells.data(), kSize, values.data(),
                 nullptr, 1, nullptr, 1, superb.data());
  return values[0];
}

void BM_SpectralNorm(benchmark::State& state) {
  zeb::TMatrix matrix(nullptr);
  matrix.Resize(kSize, kSize);
  std::copy(Cells().begin(), Cells().end(), matrix.Data());
  std::vector<double> cells;
  double oursSeconds = 0, referenceSeconds = 0, ours = 0, reference = 0;
  for (auto _ : state) {
    oursSeconds += Seconds([&] { ours = matrix.Norm(zeb::ntSpectral); });
    cells = Cells();
    referenceSeconds += Seconds([&] { reference = LapackSpectralNorm(cells); });
    benchmark::DoNotOptimize(ours);
    benchmark::DoNotOptimize(reference);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1e3 * oursSeconds / n;
  state.counters["lapack_ms"] = 1e3 * referenceSeconds / n;
  state.counters["ratio"] = oursSeconds / referenceSeconds;
  state.counters["rel_diff"] = std::abs(ours - reference) / reference;
}
BENCHMARK(BM_SpectralNorm)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  openblas_set_num_threads(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

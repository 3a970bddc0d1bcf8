// TMatrix.Invert and TMatrix.Determinant against LAPACK (OpenBLAS, one thread) on the same random
// 1000 x 1000 matrix in one run: Invert against dgetrf + dgetri, Determinant against dgetrf and
// the product of the pivots. Each iteration runs both sides, alternately, on fresh copies of the
// matrix; the counters give their mean times in ms and the ratio ours / LAPACK.
#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <algorithm>
#include <vector>

#include "bench_util.h"
#include "numerics/matrix.h"

// OpenBLAS: the number of threads of its kernels.
extern "C" void openblas_set_num_threads(int num_threads);

namespace {

constexpr int kSize = 1000;

const std::vector<double>& Cells() {
  return zebbench::SquareMatrixCells<kSize>();
}

using zebbench::Seconds;

// Runs ours and the reference alternately on fresh copies of the matrix, so that both meet the
// same load of the machine, and reports their mean times and ours / reference.
template <class Ours, class Reference>
void Compare(benchmark::State& state, Ours ours, Reference reference) {
  static zeb::TMatrix matrix(nullptr);
  matrix.Resize(kSize, kSize);
  std::vector<double> cells;
  double oursSeconds = 0;
  double referenceSeconds = 0;
  for (auto _ : state) {
    std::copy(Cells().begin(), Cells().end(), matrix.Data());
    const double o = Seconds([&] { ours(matrix); });
    cells = Cells();
    const double r = Seconds([&] { reference(cells); });
    oursSeconds += o;
    referenceSeconds += r;
    state.SetIterationTime(o + r);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ours_ms"] = 1e3 * oursSeconds / n;
  state.counters["lapack_ms"] = 1e3 * referenceSeconds / n;
  state.counters["ratio"] = oursSeconds / referenceSeconds;
}

// dgetrf on the cells; false when LAPACK reports a singular matrix.
bool FactorWithLapack(std::vector<double>& cells, std::vector<lapack_int>& pivots) {
  pivots.resize(kSize);
  return LAPACKE_dgetrf(LAPACK_COL_MAJOR, kSize, kSize, cells.data(), kSize, pivots.data()) == 0;
}

void BM_Invert(benchmark::State& state) {
  Compare(
      state, [](zeb::TMatrix& m) { benchmark::DoNotOptimize(m.Invert()); },
      [](std::vector<double>& cells) {
        std::vector<lapack_int> pivots;
        if (FactorWithLapack(cells, pivots))
          LAPACKE_dgetri(LAPACK_COL_MAJOR, kSize, cells.data(), kSize, pivots.data());
        benchmark::DoNotOptimize(cells.data());
      });
}

void BM_Determinant(benchmark::State& state) {
  Compare(
      state, [](zeb::TMatrix& m) { benchmark::DoNotOptimize(m.Determinant()); },
      [](std::vector<double>& cells) {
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

BENCHMARK(BM_Invert)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Determinant)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  openblas_set_num_threads(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// TMatrix products against OpenBLAS (single thread) on the same data in one run:
//   Multiply of two 1024 x 1024 matrices against DGEMM, and Square of a 10000-row x 500-column
//   matrix (on every processor) against DSYRK of the upper triangle.
// The table at the end gives the median time of five repetitions of each and ours / reference;
// throughput relative to OpenBLAS is its inverse. Run without OPENBLAS_CORETYPE and
// OPENBLAS_L2_SIZE in the environment so that OpenBLAS picks its own kernel for the processor.
#include <benchmark/benchmark.h>
#include <cblas.h>

#include <memory>
#include <random>

#include "numerics/matrix.h"
#include "ratio_reporter.h"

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

void ReportFlops(benchmark::State& state, double FlopsPerIteration) {
  state.counters["GFLOPS"] = benchmark::Counter(FlopsPerIteration * 1e-9 * state.iterations(),
                                                benchmark::Counter::kIsRate);
}

void BM_Product_ours(benchmark::State& state) {
  TProductData& d = ProductData();
  for (auto _ : state) benchmark::DoNotOptimize(d.A->Multiply(d.B.get(), &d.Res));
  ReportFlops(state, 2.0 * kProductSize * kProductSize * kProductSize);
}

void BM_Product_reference(benchmark::State& state) {
  TProductData& d = ProductData();
  d.Res.Resize(kProductSize, kProductSize);
  for (auto _ : state) {
    cblas_dgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, kProductSize, kProductSize, kProductSize,
                1.0, d.A->Data(), kProductSize, d.B->Data(), kProductSize, 0.0, d.Res.Data(),
                kProductSize);
    benchmark::ClobberMemory();
  }
  ReportFlops(state, 2.0 * kProductSize * kProductSize * kProductSize);
}

// The upper triangle with its diagonal: what both sides compute.
constexpr double kSquareFlops = 1.0 * kSquareCols * (kSquareCols + 1) * kSquareRows;

void BM_Square_ours(benchmark::State& state) {
  TSquareData& d = SquareData();
  for (auto _ : state) benchmark::DoNotOptimize(d.X->Square(&d.Res, 1.0));
  ReportFlops(state, kSquareFlops);
}

void BM_Square_reference(benchmark::State& state) {
  TSquareData& d = SquareData();
  d.Res.Resize(kSquareCols, kSquareCols);
  for (auto _ : state) {
    cblas_dsyrk(CblasColMajor, CblasUpper, CblasTrans, kSquareCols, kSquareRows, 1.0, d.X->Data(),
                kSquareRows, 0.0, d.Res.Data(), kSquareCols);
    benchmark::ClobberMemory();
  }
  ReportFlops(state, kSquareFlops);
}

void Register(const char* Name, void (*Function)(benchmark::State&)) {
  benchmark::RegisterBenchmark(Name, Function)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Repetitions(5);
}

}  // namespace

int main(int argc, char** argv) {
  openblas_set_num_threads(1);
  Register("Product1024/ours", BM_Product_ours);
  Register("Product1024/reference", BM_Product_reference);
  Register("Square10000x500/ours", BM_Square_ours);
  Register("Square10000x500/reference", BM_Square_reference);
  benchmark::Initialize(&argc, argv);
  zebbench::RatioReporter reporter("OpenBLAS");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

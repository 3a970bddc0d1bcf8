// The distribution functions of numerics/statis.h against the GNU Scientific Library's
// gsl_cdf_* functions on the same arguments. Every iteration evaluates both sides over the whole
// argument set; the counters give millions of evaluations per second of each side and the
// ratio of our time to GSL's (below 1: ours is faster).
#include <benchmark/benchmark.h>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_util.h"
#include "numerics/statis.h"

namespace {

constexpr size_t kCount = 20000;

// Arguments of the cumulative functions: mostly the bulk, some far into the tails.
std::vector<double> Points(double scale) {
  std::mt19937_64 generator(20261212);
  std::normal_distribution<double> bulk(0, scale);
  std::uniform_real_distribution<double> far(-12 * scale, 12 * scale);
  std::vector<double> points(kCount);
  for (size_t i = 0; i < kCount; ++i) points[i] = i % 8 ? bulk(generator) : far(generator);
  return points;
}

// Probabilities of the quantiles: uniform on (0, 1), a tenth down to 1e-200 and a tenth up to
// within 1e-10 of 1.
const std::vector<double>& Probabilities() {
  static const std::vector<double> probabilities = [] {
    std::mt19937_64 generator(20261213);
    std::uniform_real_distribution<double> uniform(1e-9, 1 - 1e-9);
    std::uniform_real_distribution<double> exponent(-200, -9);
    std::vector<double> values(kCount);
    for (size_t i = 0; i < kCount; ++i) {
      values[i] = uniform(generator);
      if (i % 10 == 0) values[i] = std::pow(10.0, exponent(generator));
      if (i % 10 == 5) values[i] = 1 - std::pow(10.0, exponent(generator) / 20);
    }
    return values;
  }();
  return probabilities;
}

// Wall time of one pass of f over all arguments.
template <class F>
double SecondsOver(const std::vector<double>& arguments, F f) {
  return zebbench::Seconds([&] {
    double sum = 0;
    for (const double x : arguments) sum += f(x);
    benchmark::DoNotOptimize(sum);
  });
}

template <class Ours, class Reference>
void ComparePair(benchmark::State& state, const std::vector<double>& arguments, Ours ours,
                 Reference reference) {
  double oursSeconds = 0, referenceSeconds = 0;
  for (auto _ : state) {
    oursSeconds += SecondsOver(arguments, ours);
    referenceSeconds += SecondsOver(arguments, reference);
  }
  const double calls = static_cast<double>(state.iterations() * arguments.size());
  state.counters["ours_Mps"] = calls / oursSeconds / 1e6;
  state.counters["gsl_Mps"] = calls / referenceSeconds / 1e6;
  state.counters["ratio"] = oursSeconds / referenceSeconds;
}

void BM_nDistriIntegral(benchmark::State& state) {
  ComparePair(state, Points(1), zeb::nDistriIntegral, gsl_cdf_ugaussian_P);
}

void BM_nDistriQuantile(benchmark::State& state) {
  ComparePair(state, Probabilities(), zeb::nDistriQuantile, gsl_cdf_ugaussian_Pinv);
}

void BM_tDistriIntegral(benchmark::State& state) {
  const int df = static_cast<int>(state.range(0));
  ComparePair(
      state, Points(1.5), [df](double t) { return zeb::tDistriIntegral(t, df); },
      [df](double t) { return gsl_cdf_tdist_P(t, df); });
}

void BM_tDistriQuantile(benchmark::State& state) {
  const int df = static_cast<int>(state.range(0));
  ComparePair(
      state, Probabilities(), [df](double p) { return zeb::tDistriQuantile(p, df); },
      [df](double p) { return gsl_cdf_tdist_Pinv(p, df); });
}

void BM_chi2DistriIntegral(benchmark::State& state) {
  const int df = static_cast<int>(state.range(0));
  ComparePair(
      state, Points(df), [df](double x) { return zeb::chi2DistriIntegral(df + x, df); },
      [df](double x) { return gsl_cdf_chisq_P(df + x, df); });
}

void BM_chi2DistriQuantile(benchmark::State& state) {
  const int df = static_cast<int>(state.range(0));
  ComparePair(
      state, Probabilities(), [df](double p) { return zeb::chi2DistriQuantile(p, df); },
      [df](double p) { return gsl_cdf_chisq_Pinv(p, df); });
}

void BM_FDistriIntegral(benchmark::State& state) {
  const int df1 = static_cast<int>(state.range(0)), df2 = static_cast<int>(state.range(1));
  ComparePair(
      state, Points(1), [=](double x) { return zeb::FDistriIntegral(std::exp(x), df1, df2); },
      [=](double x) { return gsl_cdf_fdist_P(std::exp(x), df1, df2); });
}

void BM_FDistriQuantile(benchmark::State& state) {
  const int df1 = static_cast<int>(state.range(0)), df2 = static_cast<int>(state.range(1));
  ComparePair(
      state, Probabilities(), [=](double p) { return zeb::FDistriQuantile(p, df1, df2); },
      [=](double p) { return gsl_cdf_fdist_Pinv(p, df1, df2); });
}

BENCHMARK(BM_nDistriIntegral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nDistriQuantile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tDistriIntegral)->Arg(3)->Arg(30)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tDistriQuantile)->Arg(3)->Arg(30)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chi2DistriIntegral)->Arg(3)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_chi2DistriQuantile)->Arg(3)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FDistriIntegral)->Args({3, 10})->Args({30, 100})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FDistriQuantile)->Args({3, 10})->Args({30, 100})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  gsl_set_error_handler_off();  // GSL's quantiles fail on some extreme tails; count them as calls
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

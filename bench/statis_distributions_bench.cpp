// The distribution functions of numerics/statis.h against the GNU Scientific Library's
// gsl_cdf_* functions on the same arguments (20000 per case), on one thread. Every iteration
// evaluates one side over the whole argument set.
#include <benchmark/benchmark.h>
#include <gsl/gsl_cdf.h>
#include <gsl/gsl_errno.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_util.h"
#include "bench/ratio_reporter.h"
#include "numerics/statis.h"

namespace {

constexpr size_t kCount = 20000;

// Arguments of the cumulative functions: mostly the bulk, some far into the tails; made once per
// scale and kept for the whole run.
const std::vector<double>& Points(double scale) {
  static std::map<double, std::vector<double>> made;
  auto [it, inserted] = made.try_emplace(scale, kCount);
  if (inserted) {
    std::mt19937_64 generator(20261212);
    std::normal_distribution<double> bulk(0, scale);
    std::uniform_real_distribution<double> far(-12 * scale, 12 * scale);
    for (size_t i = 0; i < kCount; ++i) it->second[i] = i % 8 ? bulk(generator) : far(generator);
  }
  return it->second;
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

// Registers the pair, each side evaluating its function at every argument per iteration.
template <class Ours, class Reference>
void RegisterFunction(const std::string& name, const std::vector<double>& arguments, Ours ours,
                      Reference reference) {
  zebbench::RegisterCalls(
      name, [&arguments, ours] { zebbench::EvaluateOver(arguments, ours); },
      [&arguments, reference] { zebbench::EvaluateOver(arguments, reference); });
}

std::string WithDegrees(const std::string& name, int df) {
  return name + " df=" + std::to_string(df);
}

std::string WithDegrees(const std::string& name, int df1, int df2) {
  return name + " df=" + std::to_string(df1) + "," + std::to_string(df2);
}

void RegisterAll() {
  const std::vector<double>& p = Probabilities();
  RegisterFunction("nDistriIntegral", Points(1), zeb::nDistriIntegral, gsl_cdf_ugaussian_P);
  RegisterFunction("nDistriQuantile", p, zeb::nDistriQuantile, gsl_cdf_ugaussian_Pinv);
  for (const int df : {3, 30, 1000}) {
    RegisterFunction(
        WithDegrees("tDistriIntegral", df), Points(1.5),
        [df](double t) { return zeb::tDistriIntegral(t, df); },
        [df](double t) { return gsl_cdf_tdist_P(t, df); });
  }
  // The quantile over the degrees of freedom users meet, each path of it: the closed forms, the
  // finite series and the general incomplete beta function, near normal for many degrees.
  for (const int df : {1, 2, 3, 5, 10, 30, 100, 1000, 100000}) {
    RegisterFunction(
        WithDegrees("tDistriQuantile", df), p,
        [df](double q) { return zeb::tDistriQuantile(q, df); },
        [df](double q) { return gsl_cdf_tdist_Pinv(q, df); });
  }
  for (const int df : {3, 100}) {
    RegisterFunction(
        WithDegrees("chi2DistriIntegral", df), Points(df),
        [df](double x) { return zeb::chi2DistriIntegral(df + x, df); },
        [df](double x) { return gsl_cdf_chisq_P(df + x, df); });
    RegisterFunction(
        WithDegrees("chi2DistriQuantile", df), p,
        [df](double q) { return zeb::chi2DistriQuantile(q, df); },
        [df](double q) { return gsl_cdf_chisq_Pinv(q, df); });
  }
  for (const auto& [df1, df2] : {std::pair{3, 10}, {30, 100}}) {
    RegisterFunction(
        WithDegrees("FDistriIntegral", df1, df2), Points(1),
        [df1, df2](double x) { return zeb::FDistriIntegral(std::exp(x), df1, df2); },
        [df1, df2](double x) { return gsl_cdf_fdist_P(std::exp(x), df1, df2); });
    RegisterFunction(
        WithDegrees("FDistriQuantile", df1, df2), p,
        [df1, df2](double q) { return zeb::FDistriQuantile(q, df1, df2); },
        [df1, df2](double q) { return gsl_cdf_fdist_Pinv(q, df1, df2); });
  }
}

}  // namespace

int main(int argc, char** argv) {
  gsl_set_error_handler_off();  // GSL's quantiles fail on some extreme tails; count them as calls
  RegisterAll();
  return zebbench::RunPairs(argc, argv, "GSL (gsl_cdf_*)", 5);
}

// The hyperbolic functions of numerics/math1.h against the C++ library's std::sinh, std::cosh
// and std::tanh on one thread, on the same 100000 arguments (half of them within 1e-3 of 0, the
// rest spread over [-30, 30]). Every iteration evaluates one side over all arguments.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_util.h"
#include "bench/ratio_reporter.h"
#include "numerics/math1.h"

namespace {

const std::vector<double>& Arguments() {
  static const std::vector<double> arguments = [] {
    std::mt19937_64 generator(20240613);
    std::uniform_real_distribution<double> small(-1e-3, 1e-3);
    std::uniform_real_distribution<double> wide(-30, 30);
    std::vector<double> values(100000);
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = i % 2 ? small(generator) : wide(generator);
    return values;
  }();
  return arguments;
}

// Registers the pair, each side evaluating its function at every argument per iteration.
template <class Ours, class Reference>
void RegisterFunction(const std::string& name, Ours ours, Reference reference) {
  zebbench::RegisterCalls(
      name + " x100000", [ours] { zebbench::EvaluateOver(Arguments(), ours); },
      [reference] { zebbench::EvaluateOver(Arguments(), reference); }, benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments();  // made before timing starts
  RegisterFunction(
      "sinh", [](double x) { return zeb::sinh(x); }, [](double x) { return std::sinh(x); });
  RegisterFunction(
      "cosh", [](double x) { return zeb::cosh(x); }, [](double x) { return std::cosh(x); });
  RegisterFunction(
      "tgh", [](double x) { return zeb::tgh(x); }, [](double x) { return std::tanh(x); });
  return zebbench::RunPairs(argc, argv, "C++ library (std::sinh, std::cosh, std::tanh)", 5);
}

// The one convention of the benchmark programs: every case is registered as a pair
// "<case>/ours" and "<case>/reference" doing the same work at the same thread count, each side is
// repeated, and the table at the end gives per case the minimum and the median wall time of both
// sides over the repetitions and the ratio ours / reference of each (below 1: ours is faster).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zebbench {

// A whole benchmark function of one side, its loop over the state included.
using TSideBody = std::function<void(benchmark::State&)>;

// Registers "<Case>/ours" and "<Case>/reference". Both are timed by the wall clock, so that work
// spread over threads counts as the caller waits for it.
inline void RegisterPair(const std::string& Case, TSideBody Ours, TSideBody Reference,
                         benchmark::TimeUnit Unit = benchmark::kMillisecond) {
  for (const auto& [side, body] :
       {std::pair{"ours", std::move(Ours)}, {"reference", std::move(Reference)}})
    benchmark::RegisterBenchmark((Case + "/" + side).c_str(), body)->Unit(Unit)->UseRealTime();
}

// The same for work of one call per iteration.
template <class Ours, class Reference>
void RegisterCalls(const std::string& Case, Ours ours, Reference reference,
                   benchmark::TimeUnit Unit = benchmark::kMillisecond) {
  RegisterPair(
      Case,
      [ours](benchmark::State& state) {
        for (auto _ : state) ours();
      },
      [reference](benchmark::State& state) {
        for (auto _ : state) reference();
      },
      Unit);
}

// The console output of Google Benchmark (aggregates only when a case is repeated), then the
// table of the pairs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Reference names the reference library (or libraries) in the heading of the table.
  explicit RatioReporter(std::string Reference) : FReference(std::move(Reference)) {}

  // True when a benchmark reported an error; the table shows which.
  bool Failed() const { return FFailed; }

  void ReportRuns(const std::vector<Run>& runs) override {
    std::vector<Run> shown;
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) Record(run);
      if (run.run_type == Run::RT_Aggregate || run.repetitions <= 1 || run.error_occurred)
        shown.push_back(run);
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    PrintTable();
  }

 private:
  struct TSide {
    std::vector<double> Times;
    std::string Error;
  };
  struct TCase {
    std::map<std::string, TSide> Sides;
    benchmark::TimeUnit Unit = benchmark::kMillisecond;
  };

  void Record(const Run& run) {
    const std::string& name = run.run_name.function_name;
    const size_t split = name.rfind('/');
    TCase& entry = FCases[name.substr(0, split)];
    TSide& side = entry.Sides[split == std::string::npos ? "" : name.substr(split + 1)];
    entry.Unit = run.time_unit;
    if (run.error_occurred) {
      side.Error = run.error_message;
      FFailed = true;
    } else {
      side.Times.push_back(run.GetAdjustedRealTime());
    }
  }

  static double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  }

  static double Minimum(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
  }

  // Why a case has no ratio, or empty when it has one.
  static std::string Problem(const TCase& entry) {
    for (const char* side : {"ours", "reference"}) {
      const auto found = entry.Sides.find(side);
      if (found == entry.Sides.end()) return std::string("no ") + side + " side";
      if (!found->second.Error.empty()) return side + (": " + found->second.Error);
      if (found->second.Times.empty()) return std::string("no times of ") + side;
    }
    return {};
  }

  void PrintTable() const {
    size_t width = std::string_view("case").size();
    for (const auto& [name, entry] : FCases) width = std::max(width, name.size());
    const int w = static_cast<int>(width);
    std::printf("\nratio = ours / reference (below 1: ours is faster); reference: %s\n",
                FReference.c_str());
    std::printf("%-*s %4s %12s %12s %9s %12s %12s %9s %5s\n", w, "case", "unit", "ours min",
                "ref min", "ratio min", "ours median", "ref median", "ratio med", "reps");
    for (const auto& [name, entry] : FCases) {
      const std::string problem = Problem(entry);
      const char* unit = benchmark::GetTimeUnitString(entry.Unit);
      if (!problem.empty()) {
        std::printf("%-*s %4s %s\n", w, name.c_str(), unit, problem.c_str());
        continue;
      }
      const std::vector<double>& ours = entry.Sides.at("ours").Times;
      const std::vector<double>& reference = entry.Sides.at("reference").Times;
      const double oursMin = Minimum(ours), referenceMin = Minimum(reference);
      const double oursMedian = Median(ours), referenceMedian = Median(reference);
      std::printf("%-*s %4s %12.4g %12.4g %9.3f %12.4g %12.4g %9.3f %5zu\n", w, name.c_str(), unit,
                  oursMin, referenceMin, oursMin / referenceMin, oursMedian, referenceMedian,
                  oursMedian / referenceMedian, std::min(ours.size(), reference.size()));
    }
  }

  std::string FReference;
  std::map<std::string, TCase> FCases;
  bool FFailed = false;
};

// The main function of a benchmark program, after its pairs are registered. Unless the command
// line says otherwise, every benchmark is repeated Repetitions times and the repetitions of all
// benchmarks run in random interleaved order, so that both sides of a pair meet the same load of
// a shared machine. Returns 1 when an argument is unknown or a benchmark reported an error.
inline int RunPairs(int argc, char** argv, const std::string& Reference, int Repetitions) {
  const auto given = [&](std::string_view flag) {
    for (int i = 1; i < argc; ++i)
      if (std::string_view(argv[i]).starts_with(flag)) return true;
    return false;
  };
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(Repetitions);
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  if (!given("--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleaving.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  RatioReporter reporter(Reference);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.Failed() ? 1 : 0;
}

}  // namespace zebbench

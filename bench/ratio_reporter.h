// A console reporter for benchmarks registered in pairs "<case>/ours" and "<case>/reference"
// with repetitions: the usual output, then a table of the median wall times of both sides and
// their ratio ours / reference per case.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zebbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // ReferenceName heads the reference column of the table ("Eigen", "std::sort" ...).
  explicit RatioReporter(std::string ReferenceName) : FReferenceName(std::move(ReferenceName)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      const std::string name = run.run_name.function_name;
      const size_t split = name.rfind('/');
      FTimes[name.substr(0, split)][name.substr(split + 1)] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::string referenceColumn = FReferenceName + " ms";
    std::printf("\n%-24s %10s %14s %8s\n", "case (median)", "ours ms", referenceColumn.c_str(),
                "ratio");
    for (const auto& [name, times] : FTimes) {
      if (!times.contains("ours") || !times.contains("reference")) continue;
      std::printf("%-24s %10.2f %14.2f %8.2f\n", name.c_str(), times.at("ours"),
                  times.at("reference"), times.at("ours") / times.at("reference"));
    }
  }

 private:
  std::string FReferenceName;
  std::map<std::string, std::map<std::string, double>> FTimes;
};

}  // namespace zebbench

// zebdemo: shows what the suite does, on the sample data in data/. Writes a report folder (an
// HTML page and the files it shows) and prints a short summary.
//   zebdemo [--data DIR] [--out DIR]
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "report.h"
#include "sections.h"

int main(int argc, char** argv) {
  std::filesystem::path dataDir = ZEB_DEFAULT_DATA_DIR;
  std::filesystem::path outDir = "zebdemo-report";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--data") == 0) {
      dataDir = argv[i + 1];
    } else if (std::strcmp(argv[i], "--out") == 0) {
      outDir = argv[i + 1];
    } else {
      std::fprintf(stderr, "usage: zebdemo [--data DIR] [--out DIR]\n");
      return 2;
    }
  }
  try {
    zebdemo::Report report(dataDir, outDir);
    zebdemo::DemoFoundation(report);
    zebdemo::DemoByteAndTextIO(report);
    zebdemo::DemoElementaryMath(report);
    zebdemo::DemoVectorsMatrices(report);
    zebdemo::DemoLinearAlgebra(report);
    zebdemo::DemoDistributions(report);
    zebdemo::DemoDrawing(report);
    const auto page = std::filesystem::absolute(report.Finish());
    std::printf("ZEB suite demonstration\n");
    for (const auto& line : report.SummaryLines()) std::printf("  %s\n", line.c_str());
    std::printf("report: %s\n", page.string().c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zebdemo: %s\n", e.what());
    return 1;
  }
}

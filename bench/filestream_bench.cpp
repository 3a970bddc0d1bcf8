// Many small reads through TFileStream (as the binary readers issue them) against the same reads
// through C stdio's buffered fread. Reports both costs per read and their ratio (zeb / stdio).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace {

constexpr size_t kFileSize = 8 << 20;

const std::string& SampleFile() {
  static const std::string path = [] {
    const std::string name =
        (std::filesystem::temp_directory_path() / "zeb_filestream_bench.bin").string();
    std::vector<char> bytes(kFileSize);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 24);
    std::FILE* file = std::fopen(name.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return name;
  }();
  return path;
}

template <class Action>
double SecondsOf(Action&& action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64_t ReadWithFileStream(const std::string& path, int64_t chunk) {
  zeb::TFileStream stream(path, zeb::fmOpenRead);
  uint8_t buffer[8];
  uint64_t sum = 0;
  while (stream.Read(buffer, chunk) == chunk) sum += buffer[0];
  return sum;
}

uint64_t ReadWithStdio(const std::string& path, size_t chunk) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  uint8_t buffer[8];
  uint64_t sum = 0;
  while (std::fread(buffer, 1, chunk, file) == chunk) sum += buffer[0];
  std::fclose(file);
  return sum;
}

void BM_SmallReads(benchmark::State& state) {
  const std::string& path = SampleFile();
  const int64_t chunk = state.range(0);
  double zebSeconds = 0, stdioSeconds = 0;
  for (auto _ : state) {
    uint64_t zebSum = 0, stdioSum = 0;
    zebSeconds += SecondsOf([&] { zebSum = ReadWithFileStream(path, chunk); });
    stdioSeconds += SecondsOf([&] { stdioSum = ReadWithStdio(path, static_cast<size_t>(chunk)); });
    if (zebSum != stdioSum) state.SkipWithError("the two readers disagree");
    benchmark::DoNotOptimize(zebSum);
  }
  const double reads = static_cast<double>(state.iterations()) * (kFileSize / chunk);
  state.counters["zeb_ns_per_read"] = zebSeconds / reads * 1e9;
  state.counters["stdio_ns_per_read"] = stdioSeconds / reads * 1e9;
  state.counters["ratio_zeb_to_stdio"] = zebSeconds / stdioSeconds;
}
BENCHMARK(BM_SmallReads)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(SampleFile());
  return 0;
}

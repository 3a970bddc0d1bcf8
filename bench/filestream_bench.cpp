// Many small reads through TFileStream (as the binary readers issue them) against the same reads
// through C stdio's buffered fread, over an 8 MiB file in chunks of 1, 4 and 8 bytes, on one
// thread. Both readers are first checked to read the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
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

// False when the two readers see different bytes.
bool RegisterChunk(int chunk) {
  const std::string& path = SampleFile();
  if (ReadWithFileStream(path, chunk) != ReadWithStdio(path, static_cast<size_t>(chunk)))
    return false;
  zebbench::RegisterCalls(
      "Read 8 MiB in " + std::to_string(chunk) + "-byte chunks",
      [&path, chunk] { benchmark::DoNotOptimize(ReadWithFileStream(path, chunk)); },
      [&path, chunk] {
        benchmark::DoNotOptimize(ReadWithStdio(path, static_cast<size_t>(chunk)));
      });
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int result = 0;
  for (const int chunk : {1, 4, 8}) {
    if (!RegisterChunk(chunk)) {
      std::fprintf(stderr, "TFileStream and fread disagree in %d-byte chunks\n", chunk);
      result = 1;
    }
  }
  if (result == 0) result = zebbench::RunPairs(argc, argv, "C stdio (fread)", 5);
  std::filesystem::remove(SampleFile());
  return result;
}

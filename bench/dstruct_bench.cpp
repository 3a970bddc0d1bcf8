// Checksums, digest and Base64 over 64 MiB of pseudo-random bytes against the reference
// libraries, in one run: CRC-32 against zlib's crc32, SHA-1 against OpenSSL's SHA1 and Base64
// against OpenSSL's EVP_EncodeBlock / EVP_DecodeBlock. The portable kernels run as well, to show
// what a processor without the accelerated instructions gets. Our Base64 goes the documented
// way, memory stream to memory stream (the output stream is sized once beforehand, so its growth
// is not measured). Throughput is in bytes of binary data per second for encoding and decoding
// alike; the table at the end gives MB/s and ours / reference (above 1: ours is faster).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "core/dstruct.h"
#include "core/detail/dstruct_kernels.h"
#include "platform/stream.h"

namespace {

using namespace zeb;

constexpr size_t kDataSize = 64u << 20;

const TBytes& Data() {
  static const TBytes data = [] {
    std::mt19937_64 generator(20240612);
    TBytes bytes(kDataSize);
    for (size_t i = 0; i < bytes.size(); i += 8) {
      const uint64_t v = generator();
      for (int b = 0; b < 8; ++b) bytes[i + b] = static_cast<uint8_t>(v >> (8 * b));
    }
    return bytes;
  }();
  return data;
}

// A memory stream holding bytes; it lives for the whole run.
TMemoryStream& StreamOf(std::span<const uint8_t> bytes) {
  auto* stream = new TMemoryStream;
  stream->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return *stream;
}

TMemoryStream& Base64Of(TMemoryStream& plain, bool lineBreaks) {
  auto* text = new TMemoryStream;
  plain.SetPosition(0);
  EncodeBase64(plain, *text, lineBreaks);
  return *text;
}

void Add(const std::string& name, std::function<void()> body) {
  benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) {
    for (auto _ : state) body();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kDataSize));
  })->Unit(benchmark::kMillisecond);
}

void EncodeInto(TMemoryStream& plain, TMemoryStream& text, bool lineBreaks) {
  plain.SetPosition(0);
  text.SetPosition(0);
  EncodeBase64(plain, text, lineBreaks);
}

void DecodeInto(TMemoryStream& text, TMemoryStream& bytes) {
  text.SetPosition(0);
  bytes.SetPosition(0);
  benchmark::DoNotOptimize(DecodeBase64(text, bytes));
}

void RegisterAll() {
  const TBytes& data = Data();
  TMemoryStream& plain = StreamOf(data);
  TMemoryStream& text = Base64Of(plain, false);
  TMemoryStream& lines = Base64Of(plain, true);
  // Room for every output, so that the runs measure the codecs and not the stream's growth.
  TMemoryStream& out = StreamOf({});
  out.SetSize(static_cast<int64_t>(2 * kDataSize));
  auto* buffer = new std::vector<uint8_t>(kDataSize / 3 * 4 + 4);

  Add("CRC-32/ours", [&data] { benchmark::DoNotOptimize(CRC32ofBuffer(data)); });
  Add("CRC-32/ours portable", [&data] {
    benchmark::DoNotOptimize(dstruct_kernels::Crc32Portable(~0u, data.data(), data.size()));
  });
  Add("CRC-32/zlib", [&data] { benchmark::DoNotOptimize(crc32(0, data.data(), data.size())); });

  Add("SHA-1/ours", [&data] { benchmark::DoNotOptimize(SHA1FromBuffer(data)); });
  Add("SHA-1/ours portable", [&data] {
    uint32_t state[5] = {};
    dstruct_kernels::Sha1Portable(state, data.data(), data.size() / 64);
    benchmark::DoNotOptimize(state);
  });
  Add("SHA-1/OpenSSL", [&data] {
    uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest);
  });

  Add("Base64 encode/ours", [&] { EncodeInto(plain, out, false); });
  Add("Base64 encode/ours, line breaks", [&] { EncodeInto(plain, out, true); });
  Add("Base64 encode/OpenSSL", [&data, buffer] {
    benchmark::DoNotOptimize(EVP_EncodeBlock(buffer->data(), data.data(), data.size()));
  });

  Add("Base64 decode/ours", [&] { DecodeInto(text, out); });
  Add("Base64 decode/ours, line breaks", [&] { DecodeInto(lines, out); });
  Add("Base64 decode/OpenSSL", [&text, buffer] {
    benchmark::DoNotOptimize(
        EVP_DecodeBlock(buffer->data(), text.Memory(), static_cast<int>(text.Size())));
  });
}

// The reference of each routine, by the name after the '/'.
const std::map<std::string, std::string> kReference = {{"CRC-32", "zlib"},
                                                       {"SHA-1", "OpenSSL"},
                                                       {"Base64 encode", "OpenSSL"},
                                                       {"Base64 decode", "OpenSSL"}};

// Console output as usual, then per routine and variant: MB/s and the ratio to the reference.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const size_t split = name.find('/');
      const auto rate = run.counters.find("bytes_per_second");
      if (split != std::string::npos && rate != run.counters.end()) {
        FRates[name.substr(0, split)]
              [name.substr(split + 1, name.find('/', split + 1) - split - 1)] = rate->second;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-15s %-20s %10s %10s\n", "routine", "variant", "MB/s", "ratio");
    for (const auto& [routine, rates] : FRates) {
      const auto reference = rates.find(kReference.at(routine));
      for (const auto& [variant, rate] : rates) {
        std::printf("%-15s %-20s %10.0f", routine.c_str(), variant.c_str(), rate / 1e6);
        if (reference != rates.end() && variant != reference->first) {
          std::printf(" %10.2f", rate / reference->second);
        }
        std::printf("\n");
      }
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> FRates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

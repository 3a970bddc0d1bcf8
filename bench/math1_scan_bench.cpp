// The floating-point scanner and the fixed-point validity test against std::from_chars over the
// same texts: 10^4 numbers from a fixed seed, in exponent notation ("-1.2345678e-07", for
// ScanFPNum) and in fixed-point notation ("-12345.678", for IsValidFPNum). Each iteration reads
// every text once with each; the counters give characters per second of both and the ratio
// ours / from_chars.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "numerics/math1.h"

namespace {

struct Texts {
  std::vector<std::string> items;
  double chars = 0;
};

Texts MakeTexts(std::chars_format format) {
  std::mt19937_64 generator(20240612);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> precision(1, 12);
  Texts t;
  for (int k = 0; k < 10000; ++k) {
    const double x = format == std::chars_format::fixed
                         ? mantissa(generator) * 1000
                         : mantissa(generator) * std::pow(10.0, exponent(generator));
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, x, format, precision(generator)).ptr;
    t.items.emplace_back(buffer, end);
    t.chars += static_cast<double>(end - buffer);
  }
  return t;
}

const Texts& ExponentTexts() {
  static const Texts texts = MakeTexts(std::chars_format::scientific);
  return texts;
}

const Texts& FixedTexts() {
  static const Texts texts = MakeTexts(std::chars_format::fixed);
  return texts;
}

double FromChars(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// CPU time of this thread, so that other load on the machine does not count.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Reads every text with ours and then with std::from_chars in each iteration, timing both
// sides; the counters give characters per second of both and ours / from_chars.
template <class Read>
void CompareWithFromChars(benchmark::State& state, const Texts& texts, Read ours) {
  double oursTime = 0, referenceTime = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    for (const std::string& text : texts.items) benchmark::DoNotOptimize(ours(text));
    const double middle = ThreadSeconds();
    for (const std::string& text : texts.items) benchmark::DoNotOptimize(FromChars(text));
    oursTime += middle - start;
    referenceTime += ThreadSeconds() - middle;
  }
  const double chars = texts.chars * static_cast<double>(state.iterations());
  state.counters["ours_Mchar/s"] = chars / oursTime / 1e6;
  state.counters["from_chars_Mchar/s"] = chars / referenceTime / 1e6;
  state.counters["ratio"] = referenceTime / oursTime;
}

void BM_ScanFPNum(benchmark::State& state) {
  CompareWithFromChars(state, ExponentTexts(), [](const std::string& text) {
    int pos = 1;
    return zeb::ScanFPNum(text, true, 3, pos);
  });
}

void BM_IsValidFPNum(benchmark::State& state) {
  CompareWithFromChars(state, FixedTexts(), [](const std::string& text) {
    return zeb::IsValidFPNum(text, zeb::dsBoth);
  });
}

BENCHMARK(BM_ScanFPNum);
BENCHMARK(BM_IsValidFPNum);

}  // namespace

BENCHMARK_MAIN();

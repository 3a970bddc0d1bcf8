// The floating-point scanner and the fixed-point validity test against std::from_chars over the
// same texts, on one thread: 10^4 numbers from a fixed seed, in exponent notation
// ("-1.2345678e-07", for ScanFPNum) and in fixed-point notation ("-12345.678", for
// IsValidFPNum). Every iteration reads every text once with one side.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "numerics/math1.h"

namespace {

std::vector<std::string> MakeTexts(std::chars_format format) {
  std::mt19937_64 generator(20240612);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_int_distribution<int> precision(1, 12);
  std::vector<std::string> texts;
  for (int k = 0; k < 10000; ++k) {
    const double x = format == std::chars_format::fixed
                         ? mantissa(generator) * 1000
                         : mantissa(generator) * std::pow(10.0, exponent(generator));
    char buffer[64];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, x, format, precision(generator)).ptr;
    texts.emplace_back(buffer, end);
  }
  return texts;
}

double FromChars(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Registers the pair: Read (ours) against std::from_chars over every text per iteration.
template <class Read>
void RegisterAgainstFromChars(const std::string& name, std::chars_format format, Read ours) {
  const auto readAll = [texts = MakeTexts(format)](auto read) {
    return [texts, read] {
      for (const std::string& text : texts) benchmark::DoNotOptimize(read(text));
    };
  };
  zebbench::RegisterCalls(name + " x10000", readAll(ours), readAll(FromChars),
                          benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAgainstFromChars("ScanFPNum", std::chars_format::scientific, [](const std::string& t) {
    int pos = 1;
    return zeb::ScanFPNum(t, true, 3, pos);
  });
  RegisterAgainstFromChars("IsValidFPNum", std::chars_format::fixed,
                           [](const std::string& t) { return zeb::IsValidFPNum(t, zeb::dsBoth); });
  return zebbench::RunPairs(argc, argv, "std::from_chars", 5);
}

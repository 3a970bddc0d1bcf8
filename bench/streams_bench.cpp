// Scanning text from a memory stream against the same work on the text in memory, timed side by
// side in every iteration:
//  - ScanStreamFPNum over 10 MB of numbers separated by blanks, against std::from_chars over the
//    same characters (an upper bound: no stream, no state machine, no position bookkeeping);
//  - ReadLnStream over 10 MB of CR LF lines, against a memchr split of the same bytes.
// Reports MB/s of text for both and the ratio ours / reference (1 would be as fast).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <random>
#include <string>

#include "core/streams.h"

namespace {

using namespace zeb;

constexpr size_t kTextSize = 10 << 20;

// CPU time of the calling thread, so that other processes on a shared machine do not count.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

template <class Action>
double SecondsOf(Action&& action) {
  const double start = ThreadSeconds();
  action();
  return ThreadSeconds() - start;
}

void Load(TMemoryStream& Stream, const std::string& Text) {
  Stream.WriteBuffer(Text.data(), static_cast<int64_t>(Text.size()));
}

// Numbers as a program would write them: shortest round-trip texts of values spread over many
// magnitudes, some negative, some with exponents.
const std::string& NumberText() {
  static const std::string text = [] {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(-1000, 1000);
    std::uniform_int_distribution<int> exponent(-8, 8);
    std::string s;
    char buffer[32];
    while (s.size() < kTextSize) {
      const double x = mantissa(random) * std::pow(10.0, exponent(random));
      s.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, x).ptr);
      s += ' ';
    }
    return s;
  }();
  return text;
}

const std::string& LineText() {
  static const std::string text = [] {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> length(0, 120);
    std::string s;
    while (s.size() < kTextSize) {
      s.append(static_cast<size_t>(length(random)), 'x');
      s += "\r\n";
    }
    return s;
  }();
  return text;
}

double SumWithScanStreamFPNum(TMemoryStream& Stream) {
  Stream.SetPosition(0);
  const int64_t size = Stream.Size();
  double sum = 0;
  while (Stream.Position() < size) sum += ScanStreamFPNum(Stream, true, 1);
  return sum;
}

double SumWithFromChars(const std::string& Text) {
  const char* p = Text.data();
  const char* end = p + Text.size();
  double sum = 0;
  while (p < end) {
    while (p < end && *p == ' ') ++p;
    double x = 0;
    p = std::from_chars(p, end, x).ptr;
    sum += x;
    ++p;  // the separator, consumed as the scanner does
  }
  return sum;
}

size_t LengthsWithReadLnStream(TMemoryStream& Stream) {
  Stream.SetPosition(0);
  size_t total = 0;
  for (bool end = false; !end;) total += ReadLnStream(Stream, end, 4).size();
  return total;
}

size_t LengthsWithMemchr(const std::string& Text) {
  const char* p = Text.data();
  const char* end = p + Text.size();
  size_t total = 0;
  std::string line;
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf ? lf : end;
    line.assign(p, static_cast<size_t>(stop - p - (lf && stop > p && stop[-1] == '\r')));
    total += line.size();
    p = stop + 1;
  }
  return total;
}

template <class Ours, class Reference>
void SideBySide(benchmark::State& State, size_t Bytes, Ours&& ours, Reference&& reference) {
  double oursSeconds = 0, referenceSeconds = 0;
  for (auto _ : State) {
    decltype(ours()) a{}, b{};
    oursSeconds += SecondsOf([&] { a = ours(); });
    referenceSeconds += SecondsOf([&] { b = reference(); });
    if (a != b) State.SkipWithError("the two scans disagree");
    benchmark::DoNotOptimize(a);
  }
  const double megabytes = static_cast<double>(State.iterations()) * Bytes / 1e6;
  State.counters["ours_MBps"] = megabytes / oursSeconds;
  State.counters["reference_MBps"] = megabytes / referenceSeconds;
  State.counters["ratio"] = referenceSeconds / oursSeconds;
}

void BM_ScanStreamFPNum_vs_from_chars(benchmark::State& State) {
  const std::string& text = NumberText();
  TMemoryStream stream;
  Load(stream, text);
  SideBySide(
      State, text.size(), [&] { return SumWithScanStreamFPNum(stream); },
      [&] { return SumWithFromChars(text); });
}
BENCHMARK(BM_ScanStreamFPNum_vs_from_chars)->Unit(benchmark::kMillisecond);

void BM_ReadLnStream_vs_memchr(benchmark::State& State) {
  const std::string& text = LineText();
  TMemoryStream stream;
  Load(stream, text);
  SideBySide(
      State, text.size(), [&] { return LengthsWithReadLnStream(stream); },
      [&] { return LengthsWithMemchr(text); });
}
BENCHMARK(BM_ReadLnStream_vs_memchr)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

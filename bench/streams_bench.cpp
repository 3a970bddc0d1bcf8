// Scanning text from a memory stream against the same work on the text in memory, on one
// thread, after checking that both sides give the same result:
//  - ScanStreamFPNum over 10 MB of numbers separated by blanks, against std::from_chars over the
//    same characters (an upper bound: no stream, no state machine, no position bookkeeping);
//  - ReadLnStream over 10 MB of CR LF lines, against a memchr split of the same bytes.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "bench/ratio_reporter.h"
#include "core/streams.h"

namespace {

using namespace zeb;

constexpr size_t kTextSize = 10 << 20;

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

// A memory stream holding Text, kept for the whole run.
TMemoryStream& StreamOf(const std::string& Text) {
  auto* stream = new TMemoryStream;
  Load(*stream, Text);
  return *stream;
}

// Registers the pair after checking that both sides give the same result; false if they differ.
template <class Ours, class Reference>
bool RegisterAgreeing(const std::string& Name, Ours ours, Reference reference) {
  if (ours() != reference()) return false;
  zebbench::RegisterCalls(
      Name, [ours] { benchmark::DoNotOptimize(ours()); },
      [reference] { benchmark::DoNotOptimize(reference()); });
  return true;
}

bool RegisterAll() {
  TMemoryStream& numbers = StreamOf(NumberText());
  TMemoryStream& lines = StreamOf(LineText());
  return RegisterAgreeing(
             "ScanStreamFPNum 10 MB", [&numbers] { return SumWithScanStreamFPNum(numbers); },
             [] { return SumWithFromChars(NumberText()); }) &&
         RegisterAgreeing(
             "ReadLnStream 10 MB", [&lines] { return LengthsWithReadLnStream(lines); },
             [] { return LengthsWithMemchr(LineText()); });
}

}  // namespace

int main(int argc, char** argv) {
  if (!RegisterAll()) {
    std::fprintf(stderr, "our scan and the reference disagree\n");
    return 1;
  }
  return zebbench::RunPairs(argc, argv, "std::from_chars, memchr on the text in memory", 5);
}

// Selection and sorting of arbitrary doubles (NaNs, infinities, signed zeros) with arbitrary
// indices. Input: K, First and Last as three little-endian 32-bit integers, then the data as
// 8-byte doubles. Checks that QuickSelect never leaves its range and returns the order statistic
// with the range partitioned around it (or 0 with the data untouched for an invalid range), and
// that SortArray and SortIntoArray keep the values they were given.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "numerics/math1.h"

namespace {

bool TotalLess(double x, double y) {
  return x < y || (std::isnan(y) && !std::isnan(x));
}

// Whether a and b hold the same values, bit for bit, in any order.
bool SameValues(const std::vector<double>& a, const std::vector<double>& b) {
  const auto sortedBits = [](const std::vector<double>& v) {
    std::vector<uint64_t> bits(v.size());
    std::transform(v.begin(), v.end(), bits.begin(),
                   [](double x) { return std::bit_cast<uint64_t>(x); });
    std::sort(bits.begin(), bits.end());
    return bits;
  };
  return sortedBits(a) == sortedBits(b);
}

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckQuickSelect(const std::vector<double>& input, int k, int first, int last) {
  std::vector<double> data = input;
  const double value = zeb::QuickSelect(data, k, first, last);
  const int size = static_cast<int>(input.size());
  if (last < first || first < 0 || last >= size || k < first || k > last) {
    Require(value == 0 &&
            std::equal(data.begin(), data.end(), input.begin(), [](double x, double y) {
              return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y);
            }));
    return;
  }
  std::vector<double> range(input.begin() + first, input.begin() + last + 1);
  std::nth_element(range.begin(), range.begin() + (k - first), range.end(), TotalLess);
  const double expected = range[k - first];
  Require(std::isnan(expected) ? std::isnan(value) : value == expected);
  for (int i = first; i <= last; ++i) {
    Require(i < k ? !TotalLess(data[k], data[i]) : i == k || !TotalLess(data[i], data[k]));
  }
  Require(SameValues(data, input));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 12) return 0;
  int32_t indices[3];
  std::memcpy(indices, bytes, sizeof indices);
  std::vector<double> data((size - 12) / sizeof(double));
  for (size_t i = 0; i < data.size(); ++i) {
    std::memcpy(&data[i], bytes + 12 + i * sizeof(double), sizeof(double));
  }

  CheckQuickSelect(data, indices[0], indices[1], indices[2]);

  std::vector<double> sorted = data;
  zeb::SortArray(std::span(sorted), indices[0] % 2 == 0);
  Require(SameValues(sorted, data));
  if (std::none_of(data.begin(), data.end(), [](double x) { return std::isnan(x); })) {
    Require(std::is_sorted(sorted.begin(), sorted.end()) ||
            std::is_sorted(sorted.rbegin(), sorted.rend()));
  }
  if (!sorted.empty()) {
    std::vector<double> list = sorted;
    const int at = zeb::SortIntoArray(std::span(list), data.front(), indices[0] % 2 == 0, true);
    Require(at >= -1 && at < static_cast<int>(list.size()));
    if (at >= 0) Require(list[at] == data.front());
  }
  return 0;
}

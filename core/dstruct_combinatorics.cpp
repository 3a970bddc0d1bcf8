// Combinations, permutations and the nearest-value search of core/dstruct.h.
#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdlib>

#include "core/dstruct.h"
#include "core/univconst.h"

namespace zeb {

namespace {

// The largest item a TCombination can hold.
constexpr int kMaxItem = 255;

// The 1-based position of Item among Items[1..Last], 0 if it is not there.
int PositionOf(const TCombination& Items, int Item, int Last) {
  for (int p = 1; p <= Last; ++p) {
    if (Items[p] == Item) return p;
  }
  return 0;
}

// Whether Items[1..m] holds each of 1..m once.
bool IsPermutation(const TCombination& Items, int m) {
  std::bitset<kMaxItem + 1> seen;
  for (int p = 1; p <= m; ++p) {
    if (Items[p] < 1 || Items[p] > m || seen[Items[p]]) return false;
    seen[Items[p]] = true;
  }
  return true;
}

}  // namespace

bool NextCombination(TCombination& Combination, int n) {
  const int k = Combination[0];
  if (n < 1 || n > kMaxItem || k > n) return false;
  // The last position that can still grow: item p may reach n - k + p.
  int p = k;
  while (p >= 1 && Combination[p] >= n - k + p) --p;
  if (p < 1) return false;
  ++Combination[p];
  for (int i = p + 1; i <= k; ++i) Combination[i] = static_cast<uint8_t>(Combination[i - 1] + 1);
  return true;
}

// Level a (m down to 2) moves item v = m - a + 1 within the first a places, which hold the items
// v..m; the places beyond hold the smaller items, each parked at the end of its own level. If v
// is not yet at place a, it moves one place to the right. Otherwise level a - 1 advances and v
// returns to the front. When every level has its item at its end, the last permutation is
// reached.
bool NextPermutation(TCombination& Permutation) {
  const int m = Permutation[0];
  if (!IsPermutation(Permutation, m)) return false;
  for (int a = m; a > 1; --a) {
    const int q = PositionOf(Permutation, m - a + 1, a);
    if (q < a) {
      std::swap(Permutation[q], Permutation[q + 1]);
      // The outer levels, whose items were parked at their ends, bring them back to the front,
      // innermost level first.
      for (int level = a + 1; level <= m; ++level) {
        std::rotate(Permutation.begin() + 1, Permutation.begin() + level,
                    Permutation.begin() + level + 1);
      }
      return true;
    }
  }
  return false;
}

int IndexOfNearestArrayValue(double x, std::span<const double> Data) {
  int nearest = -1;
  long double smallest = uc_MaxDouble;
  for (size_t i = 0; i < Data.size(); ++i) {
    const double difference = std::fabs(x - Data[i]);  // NaN compares false: never nearest
    if (difference < smallest) {
      smallest = difference;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

int IndexOfNearestArrayValue(int x, std::span<const int> Data) {
  int nearest = -1;
  int64_t smallest = 0;
  for (size_t i = 0; i < Data.size(); ++i) {
    const int64_t difference = std::llabs(int64_t{x} - Data[i]);  // exact: no int overflow
    if (nearest < 0 || difference < smallest) {
      smallest = difference;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

}  // namespace zeb

// Sorting, sorted insertion and selection of numerics/math1.h.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>

#include "numerics/detail/combsort.h"
#include "numerics/math1.h"

namespace zeb {

namespace {

// ---------------------------------------------------------------------------------------------
// Untyped blocks

// Runs action on the typed view of an untyped block of `length` elements of the given kind (an
// array of them, so aligned for them); returns `nothing` for the kinds without a numeric
// element, a null block or an empty one.
template <class Result, class Action>
Result OnTypedBlock(void* block, int length, TVarKind kind, Result nothing, Action action) {
  if (block == nullptr || length < 1) return nothing;
  const auto count = static_cast<size_t>(length);
  switch (kind) {
    case rnum:
    case dnum:
      return action(std::span<double>(static_cast<double*>(block), count));
    case snum:
      return action(std::span<float>(static_cast<float*>(block), count));
    case inum:
    case lnum:
      return action(std::span<int32_t>(static_cast<int32_t*>(block), count));
    case Bool:
    case strg:
      break;
  }
  return nothing;
}

// The element at an untyped pointer, read without assuming its alignment.
template <class T>
T ValueAt(const void* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// ---------------------------------------------------------------------------------------------
// Comb sort of numbers

template <class T>
void CombSortNumbers(std::span<T> arr, bool ascending) {
  constexpr TCombSortOptions kOptions{.GapStart = TCombGapStart::Count, .TickProcStat = true};
  if (ascending) {
    CombSort(arr.begin(), arr.end(), std::less<T>(), kOptions);
  } else {
    CombSort(arr.begin(), arr.end(), std::greater<T>(), kOptions);
  }
}

// ---------------------------------------------------------------------------------------------
// Sorted insertion

template <class T>
void InsertAt(std::span<T> arr, T value, size_t index) {
  std::copy_backward(arr.begin() + index, arr.end() - 1, arr.end());
  arr[index] = value;
}

template <class T>
void InsertIfInside(std::span<T> arr, T value, int index) {
  if (index >= 0 && static_cast<size_t>(index) < arr.size()) {
    InsertAt(arr, value, static_cast<size_t>(index));
  }
}

template <class T>
int InsertSorted(std::span<T> arr, T value, bool ascending, bool allowDuplicates) {
  if (arr.empty()) return -1;
  const auto precedes = [ascending](T element, T v) {
    return ascending ? element < v : element > v;
  };
  size_t i = 0;
  while (i + 1 < arr.size() && precedes(arr[i], value)) ++i;
  const bool placeFound = ascending ? arr[i] >= value : arr[i] <= value;
  if (!placeFound || (!allowDuplicates && arr[i] == value)) return -1;
  InsertAt(arr, value, i);
  return static_cast<int>(i);
}

// ---------------------------------------------------------------------------------------------
// Selection. Pivots and partitions need numbers: a NaN compares false with everything. The first
// partition of a range reads every element anyway, so it also tells whether the range holds a
// NaN; only then does QuickSelect move the NaNs to the upper end, where a sorted range would have
// them, and select again among the numbers.

// Pivot positions come from this xorshift generator, seeded the same for every call, so that
// QuickSelect is reentrant, reproducible and leaves the platform generator alone. An input
// built against its choices only meets the median-of-medians fallback.
class TPivotGenerator {
 public:
  explicit TPivotGenerator(ptrdiff_t count) : FState(0x9E3779B97F4A7C15ull ^ uint64_t(count)) {}

  // A position in 0 .. count-1.
  ptrdiff_t Below(ptrdiff_t count) {
    FState ^= FState >> 12;
    FState ^= FState << 25;
    FState ^= FState >> 27;
    return static_cast<ptrdiff_t>((FState * 0x2545F4914F6CDD1Dull) % uint64_t(count));
  }

 private:
  uint64_t FState;
};

// Ranges up to this size are finished by insertion sort.
constexpr ptrdiff_t kSmallRange = 16;
// Ranges of at least this size take the median of nine random elements as pivot, smaller ones
// the median of three.
constexpr ptrdiff_t kNintherRange = 2048;
// A step that removes less than 1/kPoorSplit of its range makes the next pivot a median of
// medians. Random pivots rarely split that badly; the rule bounds the work on any input by
// about kPoorSplit passes over the range.
constexpr ptrdiff_t kPoorSplit = 16;

void InsertionSort(double* a, ptrdiff_t n) {
  for (ptrdiff_t i = 1; i < n; ++i) {
    const double x = a[i];
    ptrdiff_t j = i;
    for (; j > 0 && x < a[j - 1]; --j) a[j] = a[j - 1];
    a[j] = x;
  }
}

// The one of *x, *y and *z whose value lies in the middle.
double* MedianOfThree(double* x, double* y, double* z) {
  if (*y < *x) std::swap(x, y);
  if (*z < *y) y = *z < *x ? x : z;
  return y;
}

double* RandomMedianOfThree(double* a, ptrdiff_t n, TPivotGenerator& generator) {
  double* x = a + generator.Below(n);
  double* y = a + generator.Below(n);
  double* z = a + generator.Below(n);
  return MedianOfThree(x, y, z);
}

double* RandomPivot(double* a, ptrdiff_t n, TPivotGenerator& generator) {
  if (n < kNintherRange) return RandomMedianOfThree(a, n, generator);
  double* x = RandomMedianOfThree(a, n, generator);
  double* y = RandomMedianOfThree(a, n, generator);
  double* z = RandomMedianOfThree(a, n, generator);
  return MedianOfThree(x, y, z);
}

// Hoare's partition around the pivot a[0]: returns j, 0 <= j < n - 1, with a[0 .. j] <= pivot
// <= a[j+1 .. n-1]. Both scans stop at elements equal to the pivot, so runs of equal values
// split in the middle, and neither scan can leave the range. Every element is either passed by a
// scan, and so is a number, or is one a scan stopped at: a NaN there ends the partition with
// nothing (the range is then a permutation of what it was, and nothing was swapped with a NaN).
std::optional<ptrdiff_t> HoarePartition(double* a, ptrdiff_t n) {
  const double pivot = a[0];
  if (std::isnan(pivot)) return std::nullopt;
  ptrdiff_t i = -1, j = n;
  for (;;) {
    do ++i;
    while (a[i] < pivot);
    do --j;
    while (pivot < a[j]);
    if (std::isnan(a[i]) || std::isnan(a[j])) return std::nullopt;
    if (i >= j) return j;
    std::swap(a[i], a[j]);
  }
}

// Rearranges a[0 .. n-1] into the elements below p, those equal to p and those above p; returns
// the bounds [lt, gt) of the middle band.
std::pair<ptrdiff_t, ptrdiff_t> ThreeWayPartition(double* a, ptrdiff_t n, double p) {
  ptrdiff_t lt = 0, i = 0, gt = n;
  while (i < gt) {
    if (a[i] < p) {
      std::swap(a[lt++], a[i++]);
    } else if (p < a[i]) {
      std::swap(a[i], a[--gt]);
    } else {
      ++i;
    }
  }
  return {lt, gt};
}

std::optional<double> SelectIfNumbers(double* a, ptrdiff_t n, ptrdiff_t k);

// The median of the medians of groups of five, which has at least 3/10 of the range on either
// side; reorders the range.
double MedianOfMedians(double* a, ptrdiff_t n) {
  ptrdiff_t medians = 0;
  for (ptrdiff_t g = 0; g + 5 <= n; g += 5) {
    InsertionSort(a + g, 5);
    std::swap(a[medians++], a[g + 2]);
  }
  return *SelectIfNumbers(a, medians, medians / 2);  // the range holds numbers only
}

// Values known to bound a range from outside: every element of the range is at least Lower (a
// value that ended left of it) and at most Upper (one that ended right of it).
struct TRangeBounds {
  std::optional<double> Lower, Upper;
};

// When the pivot equals a bound of the range, the pivot is the smallest (largest) value of the
// range, and often one of many equal keys. Then the range splits into the keys equal to the pivot
// and the rest, which removes every copy in one pass where a two-way partition would halve a run
// of equal keys step by step. Returns the bounds [lt, gt) of the keys equal to the pivot, or
// nothing when the pivot equals no bound.
std::optional<std::pair<ptrdiff_t, ptrdiff_t>> SplitOffBound(double* a, ptrdiff_t n, double pivot,
                                                             const TRangeBounds& bounds) {
  if (bounds.Lower == pivot) {
    const double* equalEnd = std::partition(a, a + n, [pivot](double x) { return x == pivot; });
    return std::pair{ptrdiff_t{0}, equalEnd - a};
  }
  if (bounds.Upper == pivot) {
    const double* lessEnd = std::partition(a, a + n, [pivot](double x) { return x < pivot; });
    return std::pair{lessEnd - a, n};
  }
  return std::nullopt;
}

// Narrows a[0 .. n-1] down to position k as nth_element does and returns a[k]; nothing when the
// range holds a NaN (found by the first partition, or before sorting a small range). The first
// pivot is the median of the first, middle and last elements, exact on presorted data; later ones
// are medians of random samples, or medians of medians after a poor split. A pivot equal to a
// bound of its range splits off all its copies at once (see SplitOffBound).
std::optional<double> SelectIfNumbers(double* a, ptrdiff_t n, ptrdiff_t k) {
  if (n <= kSmallRange && std::any_of(a, a + n, [](double x) { return std::isnan(x); }))
    return std::nullopt;
  TPivotGenerator generator(n);
  TRangeBounds bounds;
  bool firstStep = true, poorSplit = false;
  // Keeps the part [lt, gt) of the range holding k when k lies outside the band [lt, gt) of
  // keys equal to the pivot; returns whether k lies in the band.
  const auto narrowOutside = [&](ptrdiff_t lt, ptrdiff_t gt, double pivot) {
    if (k >= lt && k < gt) return true;
    if (k < lt) {
      n = lt;
      bounds.Upper = pivot;
    } else {
      a += gt, n -= gt, k -= gt;
      bounds.Lower = pivot;
    }
    return false;
  };
  while (n > kSmallRange) {
    const ptrdiff_t before = n;
    if (poorSplit) {
      const double pivot = MedianOfMedians(a, n);
      const auto [lt, gt] = ThreeWayPartition(a, n, pivot);
      if (narrowOutside(lt, gt, pivot)) return pivot;
    } else {
      if (firstStep) {
        std::swap(a[0], *MedianOfThree(a, a + n / 2, a + n - 1));
      } else {
        std::swap(a[0], *RandomPivot(a, n, generator));
      }
      const double pivot = a[0];
      if (const auto band = SplitOffBound(a, n, pivot, bounds)) {
        if (narrowOutside(band->first, band->second, pivot)) return pivot;
      } else {
        const std::optional<ptrdiff_t> j = HoarePartition(a, n);
        if (!j) return std::nullopt;  // only the first partition sees every element
        if (k <= *j) {
          n = *j + 1;
          bounds.Upper = pivot;
        } else {
          a += *j + 1, n -= *j + 1, k -= *j + 1;
          bounds.Lower = pivot;
        }
      }
    }
    firstStep = false;
    poorSplit = (before - n) * kPoorSplit < before;
  }
  InsertionSort(a, n);
  return a[k];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public routines

void SortArray(std::span<double> Arr, bool Ascending) {
  CombSortNumbers(Arr, Ascending);
}

void SortArray(std::span<float> Arr, bool Ascending) {
  CombSortNumbers(Arr, Ascending);
}

void SortArray(std::span<int> Arr, bool Ascending) {
  CombSortNumbers(Arr, Ascending);
}

void SortArray(void* Arr, int LengArr, TVarKind ArrayType, bool Ascending) {
  OnTypedBlock(Arr, LengArr, ArrayType, 0, [&](auto arr) {
    SortArray(arr, Ascending);
    return 0;
  });
}

int SortIntoArray(std::span<double> Arr, double Value, bool Ascending, bool AllowDuplicates) {
  return InsertSorted(Arr, Value, Ascending, AllowDuplicates);
}

int SortIntoArray(std::span<float> Arr, float Value, bool Ascending, bool AllowDuplicates) {
  return InsertSorted(Arr, Value, Ascending, AllowDuplicates);
}

int SortIntoArray(std::span<int> Arr, int Value, bool Ascending, bool AllowDuplicates) {
  return InsertSorted(Arr, Value, Ascending, AllowDuplicates);
}

int SortIntoArray(void* Arr, int LengArr, TVarKind ArrayType, const void* NewValue, bool Ascending,
                  bool AllowDuplicates) {
  if (NewValue == nullptr) return 0;
  return OnTypedBlock(Arr, LengArr, ArrayType, 0, [&]<class T>(std::span<T> arr) {
    return InsertSorted(arr, ValueAt<T>(NewValue), Ascending, AllowDuplicates) + 1;
  });
}

void InsertIntoArray(std::span<double> Arr, double Value, int Index) {
  InsertIfInside(Arr, Value, Index);
}

void InsertIntoArray(std::span<float> Arr, float Value, int Index) {
  InsertIfInside(Arr, Value, Index);
}

void InsertIntoArray(std::span<int> Arr, int Value, int Index) {
  InsertIfInside(Arr, Value, Index);
}

void InsertIntoArray(void* Arr, int LengArr, TVarKind ArrayType, const void* NewValue, int Index) {
  if (NewValue == nullptr) return;
  OnTypedBlock(Arr, LengArr, ArrayType, 0, [&]<class T>(std::span<T> arr) {
    InsertIfInside(arr, ValueAt<T>(NewValue), Index - 1);
    return 0;
  });
}

double QuickSelect(std::span<double> Data, int K, int First, int Last) {
  const auto size = std::ssize(Data);
  if (Last < First || First < 0 || Last >= size || K < First || K > Last) return 0;
  double* const first = Data.data() + First;
  const ptrdiff_t k = K - First;
  if (const std::optional<double> value = SelectIfNumbers(first, Last - First + 1, k))
    return *value;
  double* const numbersEnd =
      std::partition(first, Data.data() + Last + 1, [](double x) { return !std::isnan(x); });
  if (k >= numbersEnd - first) return Data[K];  // a NaN of the upper end
  return *SelectIfNumbers(first, numbersEnd - first, k);
}

bool SortSwap(double& a, double& b, bool Ascending) {
  const bool outOfOrder = Ascending ? a >= b : a < b;
  if (outOfOrder) std::swap(a, b);
  return outOfOrder;
}

}  // namespace zeb

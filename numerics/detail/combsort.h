// Comb sort, the one implementation of the suite: SortArray and the sorts of the containers
// (vectors, matrices, data tables) are meant to run it. Its passes follow a fixed pattern that
// callers and the listeners of their sort-exchange events rely on:
//
//   gap := n                       (or n - 1, see TCombGapStart)
//   repeat
//     gap := max(1, trunc(gap / 1.3))
//     for i := 0 .. n - 1 - gap: exchange elements i and i + gap when they are out of order
//     [ProcStat + 1, then MathFeedBackProc(ProcStat) if assigned]
//   until gap = 1 and the pass made no exchange
//
// The sort works in place without allocation or recursion and is not stable. trunc(gap / 1.3)
// is computed exactly as 10·gap div 13 (a quotient in floating point could round just below an
// integer). Fewer than two elements are left alone: no pass, no tick.
//
// Two entry points:
//   CombSort(first, last, comp, options, onExchange)   over a random-access range; an element
//       is out of order when comp(later, earlier), so std::less sorts ascending and std::greater
//       descending. onExchange(i, j) is told every exchange after it happened, with the 0-based
//       positions i < j in the range, so that attached data can be exchanged in step (a
//       container adds its own base and fires OnSortExchange(Self, ExchgWhat, ...)).
//   CombSortPositions(count, outOfOrder, exchange, options)   for keys that are no contiguous
//       range (matrix rows, parallel arrays): outOfOrder(i, j) tells whether position i must go
//       behind position j > i, and exchange(i, j) exchanges them.
// Both return the number of passes.
//
// A range already in order (checked in one read-only scan) makes no exchange in any pass, so
// its passes are only counted and ticked, without touching the elements: sorted data, and data
// of one value, costs one scan instead of a few dozen read-write passes.
//
// Without an exchange callback, numbers in contiguous memory take a branch-free kernel: with a
// gap of at least kLanes, blocks of kLanes pairs are loaded, ordered and stored as a whole, which
// the compiler turns into vector compares and blends. It makes exactly the exchanges of the
// element-by-element pass (also around NaNs), so results do not depend on the instruction set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>

#include "core/zebbase.h"

namespace zeb {

// Where the gap sequence starts: at the element count (SortArray) or at the count less one (the
// containers' SortElems, SortRows and SortCols).
enum class TCombGapStart : uint8_t { Count, CountLessOne };

struct TCombSortOptions {
  TCombGapStart GapStart = TCombGapStart::Count;
  bool TickProcStat = false;  // ProcStat + 1 and MathFeedBackProc after every pass
};

// The exchange callback that does nothing; CombSort takes the branch-free kernel with it.
struct TNoExchangeHook {
  void operator()(ptrdiff_t, ptrdiff_t) const noexcept {}
};

namespace combsort_detail {

inline constexpr ptrdiff_t kLanes = 8;

constexpr ptrdiff_t NextGap(ptrdiff_t gap) {
  const ptrdiff_t next = gap * 10 / 13;
  return next > 1 ? next : 1;
}

inline void TickProgress() {
  AdvanceProcStat();
}

// Runs the passes; pass(gap) performs one and returns whether it exchanged anything (looked at
// only for gap 1).
template <class Pass>
int RunPasses(ptrdiff_t count, TCombSortOptions options, Pass&& pass) {
  if (count < 2) return 0;
  ptrdiff_t gap = options.GapStart == TCombGapStart::Count ? count : count - 1;
  int passes = 0;
  bool exchanged = false;
  do {
    gap = NextGap(gap);
    exchanged = pass(gap);
    ++passes;
    if (options.TickProcStat) TickProgress();
  } while (gap > 1 || exchanged);
  return passes;
}

// One pass with gap >= kLanes. A block reads elements b .. b+kLanes-1, which earlier blocks have
// finished with, and b+gap .. b+gap+kLanes-1, which only this block writes, so it sees the values
// the element-by-element pass would see. The lower halves are stored before the upper halves, in
// program order, in case the two ranges meet.
template <class T, class Compare>
void WideGapPass(T* a, ptrdiff_t count, ptrdiff_t gap, Compare& comp) {
  const ptrdiff_t pairs = count - gap;
  ptrdiff_t i = 0;
  for (; i + kLanes <= pairs; i += kLanes) {
    T lower[kLanes], upper[kLanes];
    for (ptrdiff_t l = 0; l < kLanes; ++l) {
      const T x = a[i + l], y = a[i + gap + l];
      const bool swap = comp(y, x);
      lower[l] = swap ? y : x;
      upper[l] = swap ? x : y;
    }
    for (ptrdiff_t l = 0; l < kLanes; ++l) a[i + l] = lower[l];
    for (ptrdiff_t l = 0; l < kLanes; ++l) a[i + gap + l] = upper[l];
  }
  for (; i < pairs; ++i) {
    const T x = a[i], y = a[i + gap];
    const bool swap = comp(y, x);
    a[i] = swap ? y : x;
    a[i + gap] = swap ? x : y;
  }
}

// One pass with a small gap, element by element (each pair may depend on the previous one).
template <class T, class Compare>
bool NarrowGapPass(T* a, ptrdiff_t count, ptrdiff_t gap, Compare& comp) {
  bool exchanged = false;
  for (ptrdiff_t i = 0; i + gap < count; ++i) {
    const T x = a[i], y = a[i + gap];
    const bool swap = comp(y, x);
    a[i] = swap ? y : x;
    a[i + gap] = swap ? x : y;
    exchanged |= swap;
  }
  return exchanged;
}

// Whether no pair of the range, at any distance, is out of order: no neighbours are, and no
// element is a NaN (a NaN is in order with everything, so it would hide pairs around it that are
// not; comp is otherwise a strict weak order, which makes the order of neighbours carry over).
template <class It, class Compare>
bool InOrder(It first, ptrdiff_t count, Compare& comp) {
  for (ptrdiff_t i = 0; i < count; ++i) {
    const auto& x = first[i];
    if constexpr (std::is_floating_point_v<std::iter_value_t<It>>)
      if (x != x) return false;
    if (i + 1 < count && comp(first[i + 1], x)) return false;
  }
  return true;
}

template <class It, class OnExchange>
constexpr bool kBranchFree = std::is_same_v<OnExchange, TNoExchangeHook>&&
    std::contiguous_iterator<It>&& std::is_arithmetic_v<std::iter_value_t<It>>;

}  // namespace combsort_detail

template <class OutOfOrder, class Exchange>
int CombSortPositions(ptrdiff_t count, OutOfOrder outOfOrder, Exchange exchange,
                      TCombSortOptions options = {}) {
  return combsort_detail::RunPasses(count, options, [&](ptrdiff_t gap) {
    bool exchanged = false;
    for (ptrdiff_t i = 0; i + gap < count; ++i) {
      if (outOfOrder(i, i + gap)) {
        exchange(i, i + gap);
        exchanged = true;
      }
    }
    return exchanged;
  });
}

template <std::random_access_iterator It, class Compare = std::less<>,
          class OnExchange = TNoExchangeHook>
int CombSort(It first, It last, Compare comp = {}, TCombSortOptions options = {},
             OnExchange onExchange = {}) {
  const ptrdiff_t count = last - first;
  if (combsort_detail::InOrder(first, count, comp))
    return combsort_detail::RunPasses(count, options, [](ptrdiff_t) { return false; });
  if constexpr (combsort_detail::kBranchFree<It, OnExchange>) {
    auto* a = std::to_address(first);
    return combsort_detail::RunPasses(count, options, [&](ptrdiff_t gap) {
      if (gap < combsort_detail::kLanes) return combsort_detail::NarrowGapPass(a, count, gap, comp);
      combsort_detail::WideGapPass(a, count, gap, comp);
      return true;  // the exchange flag matters for gap 1 only
    });
  } else {
    return CombSortPositions(
        count, [&](ptrdiff_t i, ptrdiff_t j) { return comp(first[j], first[i]); },
        [&](ptrdiff_t i, ptrdiff_t j) {
          std::iter_swap(first + i, first + j);
          onExchange(i, j);
        },
        options);
  }
}

}  // namespace zeb

// Building blocks of the open-array routines (numerics/openarrays*.cpp): walking nested arrays
// cell by cell or line by line, building arrays of a given shape, and the exact Integer
// arithmetic with saturation. Not part of the interface of the library.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "numerics/openarrays.h"

namespace zeb::openarrays::detail {

template <class A>
using TIndex = std::array<int, ArrayRank<A>>;

// The innermost 1-D array of A, at the outer indices Index[0 .. rank-2].
template <class A, size_t R>
auto& LineAt(A& a, const std::array<int, R>& index, size_t level = 0) {
  if constexpr (ArrayRank<std::remove_const_t<A>> == 1) {
    return a;
  } else {
    return LineAt(a[static_cast<size_t>(index[level])], index, level + 1);
  }
}

// Calls f(line, index) for every innermost 1-D array of the block Lo .. Hi, in storage order;
// index holds the outer indices of the line and Lo, Hi of the innermost dimension are left to f.
template <class A, size_t R, class F>
void ForEachBoxLine(A& a, const std::array<int, R>& lo, const std::array<int, R>& hi, F&& f,
                    std::array<int, R>& index, size_t level = 0) {
  if constexpr (ArrayRank<std::remove_const_t<A>> == 1) {
    f(a, std::as_const(index));
  } else {
    for (int i = lo[level]; i <= hi[level]; ++i) {
      index[level] = i;
      ForEachBoxLine(a[static_cast<size_t>(i)], lo, hi, f, index, level + 1);
    }
  }
}

// Calls f(cell) for every cell of the block Lo .. Hi (a valid box), in storage order.
template <class A, size_t R, class F>
void ForEachBoxCell(A& a, const std::array<int, R>& lo, const std::array<int, R>& hi, F&& f) {
  std::array<int, R> index{};
  ForEachBoxLine(
      a, lo, hi,
      [&](auto& line, const auto&) {
        for (int i = lo[R - 1]; i <= hi[R - 1]; ++i) f(line[static_cast<size_t>(i)]);
      },
      index);
}

// Calls f(cell, index) for every cell, in storage order.
template <class A, size_t R, class F>
void ForEachCellIndexed(A& a, F&& f, std::array<int, R>& index, size_t level = 0) {
  for (size_t i = 0; i < a.size(); ++i) {
    index[level] = static_cast<int>(i);
    if constexpr (ArrayRank<std::remove_const_t<A>> == 1) {
      f(a[i], std::as_const(index));
    } else {
      ForEachCellIndexed(a[i], f, index, level + 1);
    }
  }
}
template <class A, class F>
void ForEachCellIndexed(A& a, F&& f) {
  std::array<int, ArrayRank<std::remove_const_t<A>>> index{};
  ForEachCellIndexed(a, f, index);
}

// The whole array as a block 0 .. extent-1.
template <size_t R>
std::array<int, R> LastIndices(const std::array<size_t, R>& shape) {
  std::array<int, R> hi{};
  for (size_t d = 0; d < R; ++d) hi[d] = static_cast<int>(shape[d]) - 1;
  return hi;
}

// A rectangular array of the given shape, every cell value-initialised.
template <class A>
A MakeArray(const TShape<A>& shape, size_t level = 0) {
  if constexpr (ArrayRank<A> == 1) {
    return A(shape[level]);
  } else {
    return A(shape[level], MakeArray<typename A::value_type>(shape, level + 1));
  }
}

// Dst := f(cell) for every cell of Src, Dst taking the shape of Src.
template <class Src, class Dst, class F>
void MapCells(const Src& src, Dst& dst, F&& f) {
  dst.resize(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    if constexpr (ArrayRank<Src> == 1) {
      dst[i] = f(src[i]);
    } else {
      MapCells(src[i], dst[i], f);
    }
  }
}

// Dst := f(a, b) cell by cell of two arrays of the same (checked) shape.
template <class A, class B, class Dst, class F>
void ZipCells(const A& a, const B& b, Dst& dst, F&& f) {
  dst.resize(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    if constexpr (ArrayRank<A> == 1) {
      dst[i] = f(a[i], b[i]);
    } else {
      ZipCells(a[i], b[i], dst[i], f);
    }
  }
}

// --- Status of inputs -----------------------------------------------------------------------

// Status of the two operands of an element-wise operation: -2 ragged, -1 empty, -2 shapes differ.
template <class A, class B>
int PairStatus(const A& a, const B& b) {
  const auto sa = ShapeOf(a), sb = ShapeOf(b);
  if (!sa || !sb) return -2;
  if (IsEmptyShape(*sa) || IsEmptyShape(*sb)) return -1;
  return *sa == *sb ? 0 : -2;
}

// Status of a block Lo .. Hi of a: -2 ragged, -1 empty, -2 an invalid block.
template <class A>
int BoxStatus(const A& a, const TIndex<A>& lo, const TIndex<A>& hi) {
  const auto shape = ShapeOf(a);
  if (!shape) return -2;
  if (IsEmptyShape(*shape)) return -1;
  return IsValidBox(*shape, lo, hi) ? 0 : -2;
}

// --- Exact arithmetic ------------------------------------------------------------------------

// The type in which an operation on cells of type T is computed: double for floating cells, a
// 128-bit integer for Integer cells, wide enough for every sum of products of 32-bit values an
// array can hold.
__extension__ typedef __int128 TInt128;
template <class T>
using TWide = std::conditional_t<std::is_floating_point_v<T>, double, TInt128>;

// Narrows exact results to the cell type, saturating Integer results and remembering it.
class TSaturation {
 public:
  template <class T, class W>
  T Narrow(W value) {
    if constexpr (std::is_floating_point_v<T>) {
      return static_cast<T>(value);
    } else {
      constexpr auto lo = std::numeric_limits<T>::min(), hi = std::numeric_limits<T>::max();
      if (value < lo || value > hi) {
        FHit = true;
        return value < lo ? lo : hi;
      }
      return static_cast<T>(value);
    }
  }
  // 0, or -3 when a result was saturated.
  int Status() const { return FHit ? -3 : 0; }

 private:
  bool FHit = false;
};

// --- Conversions -----------------------------------------------------------------------------

// Converts one cell. Double -> Integer clamps to the Integer range and rounds halves to even; a
// NaN sets NaNSeen (the caller refuses the whole conversion).
template <class To, class From>
To ConvertCell(From x, bool& NaNSeen) {
  if constexpr (std::is_integral_v<To> && std::is_floating_point_v<From>) {
    if (std::isnan(x)) {
      NaNSeen = true;
      return 0;
    }
    constexpr double lo = std::numeric_limits<To>::min(), hi = std::numeric_limits<To>::max();
    return static_cast<To>(std::nearbyint(x < lo ? lo : (x > hi ? hi : x)));
  } else if constexpr (std::is_same_v<To, float> && std::is_same_v<From, double>) {
    // Out-of-range values become ±infinity, as IEEE rounding would make them (a plain cast
    // of them is undefined in C++).
    constexpr double hi = std::numeric_limits<float>::max();
    if (x > hi || x < -hi) return std::copysign(std::numeric_limits<float>::infinity(), x);
    return static_cast<float>(x);
  } else {
    return static_cast<To>(x);
  }
}

}  // namespace zeb::openarrays::detail

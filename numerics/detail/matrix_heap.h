// Failed allocations of the matrix classes: every routine that needs memory runs its allocation
// through OnHeap, which turns std::bad_alloc (and std::length_error, a size no vector can hold)
// into the matrix's own error "not enough memory on heap".
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

#include "numerics/matrix.h"

namespace zeb {

namespace column_major {

// Runs Allocate; when an allocation fails, Raise reports it (and does not return).
template <class F, class Raise>
decltype(auto) CatchAllocation(F&& Allocate, Raise&& raise) {
  try {
    return Allocate();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  raise();
  __builtin_unreachable();
}

}  // namespace column_major

template <class F>
decltype(auto) TMatrix::OnHeap(F&& Allocate) const {
  return column_major::CatchAllocation(std::forward<F>(Allocate),
                                       [this] { RaiseError("not enough memory on heap"); });
}

template <class F>
decltype(auto) TIntMatrix::OnHeap(F&& Allocate) const {
  return column_major::CatchAllocation(std::forward<F>(Allocate),
                                       [this] { RaiseError("not enough memory on heap"); });
}

}  // namespace zeb

// Singular values of a dense matrix (internal to the numerics library).
//
// Golub-Reinsch on the tall orientation of the matrix (a wide matrix is transposed): Householder
// reduction to upper bidiagonal form, then implicit-shift QR sweeps on the bidiagonal, one
// singular value after the other from the last to the first. Only the values are computed; the
// transformations are not accumulated. A matrix at least 5/3 times as long as it is wide is
// first factored as Q·R (Householder, Q not kept), and the square triangle R is reduced in its
// place: for a long matrix about half the work of reducing it directly. Both the factorisation and
// the reduction run in panels of 32 columns whose transformations reach the rest of the matrix as
// matrix products (numerics/detail/gemm.h); the panel itself is reduced with matrix-vector
// products.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace zeb::svd {

enum class TOutcome { Done, NotConverged, Aborted };

// At most this many QR sweeps are spent on one singular value.
inline constexpr int MaxSweepsPerValue = 29;

// A sum of squares strictly between these has neither overflowed nor lost a term that matters
// to underflow.
inline constexpr double kSafeLow = 0x1p-900, kSafeHigh = 0x1p900;

// sqrt(a² + b²) without intermediate overflow or underflow. Inline: the sweeps on the
// bidiagonal call it in their innermost loop.
inline double Hypot(double a, double b) {
  // The plain formula serves while the sum of squares stays far from both ends of the range.
  const double squares = a * a + b * b;
  if (squares > kSafeLow && squares < kSafeHigh) return std::sqrt(squares);
  a = std::abs(a);
  b = std::abs(b);
  if (a < b) std::swap(a, b);
  if (b == 0.0) return a;
  const double ratio = b / a;
  return a * std::sqrt(1.0 + ratio * ratio);
}

// The singular values of the m x n column-major matrix A (leading dimension max(1, m)) into Values:
// min(m, n) values >= 0, in the order in which they converge (not sorted). A value that has not
// converged after MaxSweepsPerValue sweeps gives NotConverged; the remaining values are still
// computed; a matrix with NaN or infinite cells gives NotConverged too. Cells far from unit size
// are scaled by a power of two before the reductions, and the bidiagonal to unit size before the
// sweeps (both exactly), so matrices with entries near the ends of the double range neither over-
// nor underflow; a value beyond the double range comes out infinite. With Tick, every column of the
// bidiagonal reduction and every singular value adds 1 to ProcStat, calls MathFeedBackProc and
// stops with Aborted when AbortMathProc is set (the QR factorisation before it does not tick).
//
// Memory: the reductions overwrite their matrix, so A is copied (m·n cells, transposed when m < n);
// the panels need at most 32·(max(m, n) + 2·min(m, n)) cells more for their reflectors and
// accumulated products, and the bidiagonal 2·min(m, n).
TOutcome SingularValues(const double* A, int m, int n, std::vector<double>& Values, bool Tick);

}  // namespace zeb::svd

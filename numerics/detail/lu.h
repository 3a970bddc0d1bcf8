// Dense LU kernels behind TMatrix's decompositions (internal to the numerics library).
//
// All routines work in place on a square column-major n x n buffer with leading dimension n,
// which holds the matrix on entry, its factors after Factor and its inverse after Invert. Beyond
// that buffer they need O(n) storage, and Invert one block of columns of L (see SolveColumns).
//
// The factorisation is right-looking and recursive: the left half of the columns is factored
// with row pivoting, the right half receives the row exchanges, is solved against the left
// half's unit lower triangle and updated by one matrix product, and is factored the same way.
// Halving down to LeafColumns columns, eliminated one by one, gives the updates wide products,
// where the product kernel runs fastest. Pivots are recorded LAPACK-style: row j was exchanged
// with row Pivots[j] (>= j) when column j was eliminated.
#pragma once

#include <span>
#include <vector>

namespace zeb::lu {

enum class TOutcome { Done, Singular, Aborted };

// The row exchanges of a factorisation and their number; the factors L (unit lower, below the
// diagonal) and U (upper, with the diagonal) of P·A are in the caller's buffer.
struct TFactors {
  int N = 0;
  std::vector<int> Pivots;
  int Exchanges = 0;
};

// The columns of the matrix as it was before the factorisation: Original[c] points at the first
// cell of column c. Factor reads one cell of each column, for the singularity test.
using TOriginal = std::span<const double* const>;

// The starts of the n columns of the n x n column-major matrix A, as Factor reads them.
std::vector<const double*> ColumnStarts(const double* A, int n);

// Factors the n x n column-major matrix in LU in place.
//
// Pivoting is scaled: in column j the row i >= j with the largest |a(i, j)| / max_k |A(i, k)|
// (relative to its row in the original matrix) becomes the pivot row, the later row on ties.
// A is judged singular, and the factorisation stops with Singular, when a row of A is zero or a
// pivot U(j, j) does not exceed n·eps·(|a(p, j)| + Σ_{k<j} |L(j, k)|·|U(k, j)|), p its row in A:
// the size of the rounding errors its elimination can carry. The test follows the scale of the
// pivot's row and column, so 1e-101·I and diag(1e-20, 1)·[[1, 0], [1, 1]]·diag(1, 1e20) are
// regular while the rank-deficient [[.1, .2, .3], [.4, .5, .6], [.7, .8, .9]] is not.
//
// With Tick, every eliminated column adds 1 to ProcStat, calls MathFeedBackProc and stops with
// Aborted when AbortMathProc is set. The columns of a leaf are tested (and ticked) after the
// leaf is eliminated, in column order. On Singular or Aborted, LU holds partial results.
TOutcome Factor(double* LU, int n, TOriginal Original, TFactors& Factors, bool Tick);

// Replaces the factors in LU by the inverse A⁻¹ = U⁻¹·L⁻¹·P: U is inverted in place, then
// X·L = U⁻¹ is solved for X block of SolveColumns columns by block from the right, the block's
// part of L copied aside first because X overwrites it, and last the row exchanges of P become
// column exchanges. With Tick, every column of the inverse adds 1 to ProcStat, calls
// MathFeedBackProc and stops with Aborted (LU then holds partial results) when AbortMathProc is
// set.
TOutcome Invert(double* LU, const TFactors& Factors, bool Tick);

// det(A) = (-1)^Exchanges · Π U(i, i), with mantissas and binary exponents multiplied apart
// so that no partial product under- or overflows; only the final value may (giving 0 or ±inf).
double Determinant(const double* LU, const TFactors& Factors);

// Columns at most this many are eliminated one by one with rank-1 updates; tests lower it to run
// the recursion on small matrices.
inline int LeafColumns = 8;

// Columns of the inverse solved together. The solve keeps the strictly lower part of L in these
// columns aside, n·SolveColumns cells (1 MiB for n = 1000): with a single column at a time its
// update would be a matrix-vector product, bound by memory traffic, where a block of columns
// makes it a matrix product over the block; tests lower it to run the block edges.
inline int SolveColumns = 128;

// Width of the leaves of the recursive Cholesky factorisation, factored column by column
// (tests lower it to run the recursion on small matrices).
inline int BlockSize = 64;

}  // namespace zeb::lu

// Dense LU kernels behind TMatrix's decompositions (internal to the numerics library).
//
// All routines work on a square column-major n x n buffer with leading dimension n. The
// factorisation is right-looking and blocked: a panel of columns is factored with row pivoting,
// the rows to its right are solved against the panel's unit lower triangle, and the trailing
// matrix receives one matrix product per panel. Pivots are recorded LAPACK-style: row j was
// exchanged with row Pivots[j] (>= j) when column j was eliminated.
#pragma once

#include <vector>

namespace zeb::lu {

enum class TOutcome { Done, Singular, Aborted };

// The factors L (unit lower, below the diagonal) and U (upper, with the diagonal) of P·A in
// one buffer, the row exchanges and their number.
struct TFactors {
  int N = 0;
  std::vector<double> LU;
  std::vector<int> Pivots;
  int Exchanges = 0;
};

// Factors the n x n column-major matrix A into Factors.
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
// Aborted when AbortMathProc is set.
TOutcome Factor(const double* A, int n, TFactors& Factors, bool Tick);

// The inverse of the factored matrix into Inverse (n x n, column-major): U⁻¹·L⁻¹ computed
// block of columns by block of columns, then the row exchanges applied to its columns. With Tick,
// every column of the inverse adds 1 to ProcStat, calls MathFeedBackProc and stops with Aborted
// (Inverse partly written) when AbortMathProc is set.
TOutcome Invert(const TFactors& Factors, double* Inverse, bool Tick);

// det(A) = (-1)^Exchanges · Π U(i, i), with mantissas and binary exponents multiplied apart
// so that no partial product under- or overflows; only the final value may (giving 0 or ±inf).
double Determinant(const TFactors& Factors);

// C(m x n, ldc) -= A(m x k, lda) · B(k x n, ldb), all column-major: the trailing update.
void SubtractProduct(int m, int n, int k, const double* A, int lda, const double* B, int ldb,
                     double* C, int ldc);

// Width of the panels of the blocked algorithms, and the number of columns of the inverse
// solved together; tests lower them to run the blocked paths on small matrices.
inline int BlockSize = 64;
inline int SolveColumns = 128;

}  // namespace zeb::lu

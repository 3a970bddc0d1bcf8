// TMatrix: LU factorisation, inverse and determinant, Cholesky factorisation and balancing, with
// the blocked LU kernels of numerics/detail/lu.h.
#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/detail/gemm.h"
#include "numerics/detail/lu.h"
#include "numerics/detail/matrix_heap.h"
#include "numerics/matrix.h"

namespace zeb {

// ---------------------------------------------------------------------------------------------
// Kernels
// ---------------------------------------------------------------------------------------------

namespace lu {

namespace {

size_t At(int row, int col, int ld) {
  return static_cast<size_t>(col) * static_cast<size_t>(ld) + static_cast<size_t>(row);
}

// Triangles at most this wide are solved column by column; wider ones are split in halves
// whose coupling block is one matrix product.
constexpr int kLeafTriangle = 16;

// Solves L·X = B in place for the unit lower triangle L (kb x kb) and nrhs columns of B.
void SolveUnitLower(int kb, int nrhs, const double* L, int ldl, double* B, int ldb) {
  if (kb > kLeafTriangle) {
    const int top = kb / 2;
    SolveUnitLower(top, nrhs, L, ldl, B, ldb);
    SubtractProduct(kb - top, nrhs, top, L + At(top, 0, ldl), ldl, B, ldb, B + top, ldb);
    SolveUnitLower(kb - top, nrhs, L + At(top, top, ldl), ldl, B + top, ldb);
    return;
  }
  for (int c = 0; c < nrhs; ++c) {
    double* x = B + At(0, c, ldb);
    for (int j = 0; j < kb; ++j) {
      const double xj = x[j];
      if (xj == 0.0) continue;
      const double* l = L + At(0, j, ldl);
      for (int i = j + 1; i < kb; ++i) x[i] -= l[i] * xj;
    }
  }
}

// Solves U·X = B in place for the upper triangle U (kb x kb, with diagonal) and nrhs columns.
void SolveUpper(int kb, int nrhs, const double* U, int ldu, double* B, int ldb) {
  if (kb > kLeafTriangle) {
    const int top = kb / 2;
    SolveUpper(kb - top, nrhs, U + At(top, top, ldu), ldu, B + top, ldb);
    SubtractProduct(top, nrhs, kb - top, U + At(0, top, ldu), ldu, B + top, ldb, B, ldb);
    SolveUpper(top, nrhs, U, ldu, B, ldb);
    return;
  }
  for (int c = 0; c < nrhs; ++c) {
    double* x = B + At(0, c, ldb);
    for (int j = kb - 1; j >= 0; --j) {
      if (x[j] == 0.0) continue;
      const double* u = U + At(0, j, ldu);
      x[j] /= u[j];
      const double xj = x[j];
      for (int i = 0; i < j; ++i) x[i] -= u[i] * xj;
    }
  }
}

// Per row, 1 / its largest magnitude; false when a row is zero.
bool RowScales(const double* A, int n, std::vector<double>& Scales) {
  std::vector<double> largest(n, 0.0);
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) largest[r] = std::max(largest[r], std::abs(A[At(r, c, n)]));
  Scales.resize(n);
  for (int r = 0; r < n; ++r) {
    if (!(largest[r] > 0.0)) return false;
    Scales[r] = 1.0 / largest[r];
  }
  return true;
}

// The row i >= j with the largest scaled magnitude in column j; the later row on ties.
int ScaledPivotRow(const double* LU, int n, int j, const std::vector<double>& Scales) {
  int best = j;
  double bestValue = -1.0;
  const double* col = LU + At(0, j, n);
  for (int i = j; i < n; ++i) {
    const double value = Scales[i] * std::abs(col[i]);
    if (value >= bestValue) {
      bestValue = value;
      best = i;
    }
  }
  return best;
}

// The rows of the original matrix and what follows them through the exchanges.
struct TRowState {
  const double* A;
  std::vector<double> Scales;  // 1 / largest magnitude of the row in A
  std::vector<int> Origin;     // the row of A now at this position
};

// Whether the pivot U(j, j), in place after the exchange, stands out of the rounding errors that
// its elimination can carry: n·eps·(|a(p, j)| + Σ_{k<j} |L(j, k)|·|U(k, j)|), p its row in A.
// The bound follows the scale of both the pivot's row and its column, so a regular matrix is not
// called singular for being badly scaled, and a rank-deficient one leaves only rounding noise.
bool PivotIsRegular(const double* LU, int n, int j, const TRowState& Rows) {
  double bound = std::abs(Rows.A[At(Rows.Origin[j], j, n)]);
  for (int k = 0; k < j; ++k) bound += std::abs(LU[At(j, k, n)]) * std::abs(LU[At(k, j, n)]);
  return std::abs(LU[At(j, j, n)]) > n * std::numeric_limits<double>::epsilon() * bound;
}

void ExchangeRows(double* LU, int n, int r1, int r2) {
  for (int c = 0; c < n; ++c) std::swap(LU[At(r1, c, n)], LU[At(r2, c, n)]);
}

void ExchangeColumns(double* X, int n, int c1, int c2) {
  std::swap_ranges(X + At(0, c1, n), X + At(0, c1 + 1, n), X + At(0, c2, n));
}

// Eliminates the panel columns first .. first + kb - 1 (rows from the diagonal down), pivoting
// whole rows; updates only the panel itself.
// With the columns first .. first + kb - 1 eliminated, the next Width columns to their right:
// U12 := L11⁻¹·A12 in the rows of the eliminated columns, then A22 -= L21·U12 below them.
void UpdateRight(double* LU, int n, int first, int kb, int Width) {
  const int next = first + kb;
  SolveUnitLower(kb, Width, LU + At(first, first, n), n, LU + At(first, next, n), n);
  SubtractProduct(n - next, Width, kb, LU + At(next, first, n), n, LU + At(first, next, n), n,
                  LU + At(next, next, n), n);
}

// Columns at most this many are eliminated one by one with rank-1 updates.
constexpr int kLeafColumns = 8;

// Eliminates the columns first .. first + kb - 1 (rows from the diagonal down), exchanging whole
// rows; updates only those columns. Wider panels are split in halves, the right half updated
// from the left by a matrix product, so that the tall panel is not swept once per column.
TOutcome FactorPanel(TFactors& F, int first, int kb, TRowState& Rows, bool Tick) {
  const int n = F.N;
  double* LU = F.LU.data();
  if (kb > kLeafColumns) {
    const int left = kb / 2;
    const TOutcome outcome = FactorPanel(F, first, left, Rows, Tick);
    if (outcome != TOutcome::Done) return outcome;
    UpdateRight(LU, n, first, left, kb - left);
    return FactorPanel(F, first + left, kb - left, Rows, Tick);
  }
  for (int j = first; j < first + kb; ++j) {
    if (Tick && AdvanceProcStat()) return TOutcome::Aborted;
    const int pivot = ScaledPivotRow(LU, n, j, Rows.Scales);
    F.Pivots[j] = pivot;
    if (pivot != j) {
      ExchangeRows(LU, n, j, pivot);
      std::swap(Rows.Scales[j], Rows.Scales[pivot]);
      std::swap(Rows.Origin[j], Rows.Origin[pivot]);
      ++F.Exchanges;
    }
    if (!PivotIsRegular(LU, n, j, Rows)) return TOutcome::Singular;
    double* col = LU + At(0, j, n);
    const double inverse = 1.0 / col[j];
    for (int i = j + 1; i < n; ++i) col[i] *= inverse;
    for (int c = j + 1; c < first + kb; ++c) {
      double* target = LU + At(0, c, n);
      const double u = target[j];
      if (u == 0.0) continue;
      for (int i = j + 1; i < n; ++i) target[i] -= col[i] * u;
    }
  }
  return TOutcome::Done;
}

}  // namespace

void SubtractProduct(int m, int n, int k, const double* A, int lda, const double* B, int ldb,
                     double* C, int ldc) {
  if (m == 0 || n == 0 || k == 0) return;
  gemm::Gemm(gemm::TOp::NoTrans, gemm::TOp::NoTrans, m, n, k, -1.0, A, lda, B, ldb, 1.0, C, ldc);
}

TOutcome Factor(const double* A, int n, TFactors& F, bool Tick) {
  F.N = n;
  F.LU.assign(A, A + static_cast<size_t>(n) * n);
  F.Pivots.assign(n, 0);
  F.Exchanges = 0;
  TRowState rows{A, {}, std::vector<int>(n)};
  if (!RowScales(A, n, rows.Scales)) return TOutcome::Singular;
  for (int r = 0; r < n; ++r) rows.Origin[r] = r;
  double* LU = F.LU.data();
  for (int first = 0; first < n; first += BlockSize) {
    const int kb = std::min(BlockSize, n - first);
    const TOutcome outcome = FactorPanel(F, first, kb, rows, Tick);
    if (outcome != TOutcome::Done) return outcome;
    UpdateRight(LU, n, first, kb, n - first - kb);
  }
  return TOutcome::Done;
}

TOutcome Invert(const TFactors& F, double* Inverse, bool Tick) {
  const int n = F.N;
  const double* LU = F.LU.data();
  std::fill(Inverse, Inverse + static_cast<size_t>(n) * n, 0.0);
  // A⁻¹ = U⁻¹·L⁻¹·P. Block of columns by block of columns, X := U⁻¹·L⁻¹·I: column c of L⁻¹ is
  // zero above row c, so the forward solve of a block starts at its first column.
  for (int c0 = 0; c0 < n; c0 += SolveColumns) {
    const int nrhs = std::min(SolveColumns, n - c0);
    for (int c = c0; c < c0 + nrhs; ++c)
      if (Tick && AdvanceProcStat()) return TOutcome::Aborted;
    double* X = Inverse + At(0, c0, n);
    for (int c = 0; c < nrhs; ++c) X[At(c0 + c, c, n)] = 1.0;
    SolveUnitLower(n - c0, nrhs, LU + At(c0, c0, n), n, X + c0, n);
    SolveUpper(n, nrhs, LU, n, X, n);
  }
  // The row exchanges of P·A become column exchanges of the inverse, undone last to first.
  for (int j = n - 1; j >= 0; --j)
    if (F.Pivots[j] != j) ExchangeColumns(Inverse, n, j, F.Pivots[j]);
  return TOutcome::Done;
}

double Determinant(const TFactors& F) {
  double mantissa = F.Exchanges % 2 == 0 ? 1.0 : -1.0;
  long exponent = 0;
  for (int i = 0; i < F.N; ++i) {
    int e = 0;
    mantissa = std::frexp(mantissa * F.LU[At(i, i, F.N)], &e);
    exponent += e;
  }
  const long clamped = std::clamp<long>(exponent, -100000, 100000);
  return std::ldexp(mantissa, static_cast<int>(clamped));
}

}  // namespace lu

namespace cholesky {

namespace {

using lu::At;
using lu::kLeafTriangle;
// Diagonal blocks of the symmetric update at most this wide are computed whole by one product
// (their upper halves too, which the factorisation never reads); wider ones are split.
constexpr int kLeafSquare = 96;
// Rows of a leaf of the triangular solve handled together (16 columns of 256 rows: 32 KiB).
constexpr int kLeafRows = 256;

// Factors the kb x kb diagonal block D in place, left-looking column by column, reading and
// writing only its lower triangle; false at the first pivot that is not > 0 (NaN included).
bool FactorDiagonalBlock(double* D, int kb, int ld) {
  for (int j = 0; j < kb; ++j) {
    double* cj = D + At(0, j, ld);
    for (int k = 0; k < j; ++k) {
      const double* ck = D + At(0, k, ld);
      const double ljk = ck[j];
      for (int i = j; i < kb; ++i) cj[i] -= ck[i] * ljk;
    }
    if (!(cj[j] > 0.0)) return false;
    const double pivot = std::sqrt(cj[j]);
    cj[j] = pivot;
    for (int i = j + 1; i < kb; ++i) cj[i] /= pivot;
  }
  return true;
}

// Solves X·Lᵀ = B in place for the lower triangle L (kb x kb, with diagonal) and the m rows of B.
void SolveLowerTransposedFromRight(int m, int kb, const double* L, int ldl, double* B, int ldb) {
  if (kb > kLeafTriangle) {
    const int left = kb / 2;
    double* right = B + At(0, left, ldb);
    SolveLowerTransposedFromRight(m, left, L, ldl, B, ldb);
    gemm::Gemm(gemm::TOp::NoTrans, gemm::TOp::Trans, m, kb - left, left, -1.0, B, ldb,
               L + At(left, 0, ldl), ldl, 1.0, right, ldb);
    SolveLowerTransposedFromRight(m, kb - left, L + At(left, left, ldl), ldl, right, ldb);
    return;
  }
  // By chunks of rows, so that the leaf's columns of a chunk stay in the first-level cache while
  // each of them is read once per later column.
  for (int first = 0; first < m; first += kLeafRows) {
    const int rows = std::min(kLeafRows, m - first);
    for (int c = 0; c < kb; ++c) {
      double* x = B + At(first, c, ldb);
      for (int k = 0; k < c; ++k) {
        const double lck = L[At(c, k, ldl)];
        if (lck == 0.0) continue;
        const double* xk = B + At(first, k, ldb);
        for (int i = 0; i < rows; ++i) x[i] -= xk[i] * lck;
      }
      const double pivot = L[At(c, c, ldl)];
      for (int i = 0; i < rows; ++i) x[i] /= pivot;
    }
  }
}

// C -= A·Aᵀ on the lower triangle of the n x n matrix C, A of n x k: the blocks below the
// diagonal are matrix products, the diagonal is split until its blocks are small.
void SubtractGramLower(int n, int k, const double* A, int lda, double* C, int ldc) {
  if (n <= kLeafSquare) {
    gemm::Gemm(gemm::TOp::NoTrans, gemm::TOp::Trans, n, n, k, -1.0, A, lda, A, lda, 1.0, C, ldc);
    return;
  }
  const int top = n / 2;
  SubtractGramLower(top, k, A, lda, C, ldc);
  gemm::Gemm(gemm::TOp::NoTrans, gemm::TOp::Trans, n - top, top, k, -1.0, A + top, lda, A, lda, 1.0,
             C + At(top, 0, ldc), ldc);
  SubtractGramLower(n - top, k, A + top, lda, C + At(top, top, ldc), ldc);
}

// Factors the n x n matrix whose lower triangle L holds (column-major, leading dimension ld) in
// place into its Cholesky factor, right-looking: the leading half of the columns is factored,
// the rows below it are solved against its factor, the trailing lower triangle receives their
// products, and the trailing half is factored the same way. Halving down to lu::BlockSize
// columns rather than stepping by panels of that width gives the trailing updates wide products,
// where the product kernel runs fastest. The strictly upper triangle is scratch. False at the
// first pivot that is not > 0.
bool FactorLower(double* L, int n, int ld) {
  if (n <= lu::BlockSize) return FactorDiagonalBlock(L, n, ld);
  const int left = n / 2;
  if (!FactorLower(L, left, ld)) return false;
  double* panel = L + At(left, 0, ld);
  SolveLowerTransposedFromRight(n - left, left, L, ld, panel, ld);
  double* trailing = L + At(left, left, ld);
  SubtractGramLower(n - left, left, panel, ld, trailing, ld);
  return FactorLower(trailing, n - left, ld);
}

}  // namespace

}  // namespace cholesky

// ---------------------------------------------------------------------------------------------
// TMatrix
// ---------------------------------------------------------------------------------------------

bool TMatrix::Invert() {
  AbortMathProc = false;
  const int n = NrOfColumns();
  if (n != NrOfRows() || n == 0) return false;
  lu::TFactors factors;
  std::vector<double> inverse;
  OnHeap([&] { inverse.resize(CellCount()); });
  const bool done = OnHeap([&] {
    return lu::Factor(Data(), n, factors, true) == lu::TOutcome::Done &&
           lu::Invert(factors, inverse.data(), true) == lu::TOutcome::Done;
  });
  if (!done) return false;
  FCells.Take(n, n, std::move(inverse));
  Changed();
  return true;
}

bool TMatrix::Factorize(lu::TFactors& Factors) const {
  if (NrOfColumns() != NrOfRows() || NrOfColumns() == 0) return false;
  return OnHeap([&] { return lu::Factor(Data(), NrOfColumns(), Factors, false); }) ==
         lu::TOutcome::Done;
}

double TMatrix::Determinant() const {
  lu::TFactors factors;
  return Factorize(factors) ? lu::Determinant(factors) : 0.0;
}

bool TMatrix::LUdecomposition(TMatrix* MatL, TMatrix* MatU, int& NumPerm) const {
  if (MatL == nullptr || MatU == nullptr) return false;
  RefuseAliasedResult(MatU, MatL);
  RefuseAliasedResult(nullptr, MatU);
  lu::TFactors factors;
  if (!Factorize(factors)) return false;
  const int n = NrOfColumns();
  std::vector<double> lower = AllocateCells(CellCount());
  std::vector<double> upper = AllocateCells(CellCount());
  for (int c = 0; c < n; ++c) {
    const size_t column = static_cast<size_t>(c) * n;
    lower[column + c] = 1.0;
    for (int r = 0; r <= c; ++r) upper[column + r] = factors.LU[column + r];
    for (int r = c + 1; r < n; ++r) lower[column + r] = factors.LU[column + r];
  }
  NumPerm = factors.Exchanges % 2 == 0 ? 1 : -1;
  MatL->FCells.Take(n, n, std::move(lower));
  MatU->FCells.Take(n, n, std::move(upper));
  MatL->Changed();
  MatU->Changed();
  return true;
}

bool TMatrix::CholeskyDecomp(TMatrix* MatL) const {
  const int n = NrOfColumns();
  if (MatL == nullptr) return false;
  RefuseAliasedResult(nullptr, MatL);
  if (n != NrOfRows() || n == 0) return false;
  // A copy of the whole matrix, written once: the factorisation reads only its lower triangle.
  std::vector<double> L =
      OnHeap([this] { return std::vector<double>(Data(), Data() + CellCount()); });
  if (!cholesky::FactorLower(L.data(), n, n)) return false;
  // Above the diagonal: the input's cells, and scratch of the updates in the diagonal blocks.
  for (int c = 1; c < n; ++c) {
    const auto column = L.begin() + static_cast<ptrdiff_t>(c) * n;
    std::fill(column, column + c, 0.0);
  }
  MatL->FCells.Take(n, n, std::move(L));
  MatL->Changed();
  return true;
}

bool TMatrix::Balance() {
  const int n = NrOfColumns();
  if (n != NrOfRows()) return false;
  constexpr double kStopFactor = 1.05;
  double* a = Data();
  auto at = [n](int row, int col) { return static_cast<size_t>(col) * n + row; };
  // A factor below 1 is as much an imbalance as its reciprocal above 1: the sweeps go on until
  // both are small.
  double worst = kStopFactor;
  for (int sweep = 0; sweep < MaxBalanceSweeps && worst >= kStopFactor; ++sweep) {
    worst = 1.0;
    for (int i = 0; i < n; ++i) {
      double rowSum = 0.0;
      double colSum = 0.0;
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        rowSum += std::abs(a[at(i, j)]);
        colSum += std::abs(a[at(j, i)]);
      }
      // A zero row or column has nothing to balance against.
      if (rowSum == 0.0 || colSum == 0.0) continue;
      const double f = std::sqrt(rowSum / colSum);
      if (!std::isfinite(f)) continue;
      worst = std::max({worst, f, 1.0 / f});
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        a[at(i, j)] /= f;
        a[at(j, i)] *= f;
      }
    }
  }
  Changed();
  return true;
}

}  // namespace zeb

// TMatrix: LU factorisation, inverse and determinant, Cholesky factorisation and balancing, with
// the LU kernels of numerics/detail/lu.h.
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

// C(m x n, ldc) -= A(m x k, lda) · B(k x n, ldb), all column-major.
void SubtractProduct(int m, int n, int k, const double* A, int lda, const double* B, int ldb,
                     double* C, int ldc) {
  if (m == 0 || n == 0 || k == 0) return;
  gemm::Gemm(gemm::TOp::NoTrans, gemm::TOp::NoTrans, m, n, k, -1.0, A, lda, B, ldb, 1.0, C, ldc);
}

// Triangles at most this wide are solved column by column; wider ones are split in halves
// whose coupling block is one matrix product (narrower leaves than this leave more of the work
// to short products, wider ones more to scalar loops).
constexpr int kLeafTriangle = 8;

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

// y -= A·x for the m x k matrix A (leading dimension lda) and k cells of x: the matrix-vector
// path of the product kernel.
void SubtractMatrixVector(int m, int k, const double* A, int lda, const double* x, double* y) {
  if (m == 0 || k == 0) return;
  gemm::Gemm(gemm::TOp::NoTrans, gemm::TOp::NoTrans, m, 1, k, -1.0, A, lda, x, k, 1.0, y, m);
}

// Solves X·U = B in place for the upper triangle U (kb x kb, with diagonal) and m rows of B.
void SolveUpperFromRight(int m, int kb, const double* U, int ldu, double* B, int ldb) {
  if (kb > kLeafTriangle) {
    const int left = kb / 2;
    SolveUpperFromRight(m, left, U, ldu, B, ldb);
    SubtractProduct(m, kb - left, left, B, ldb, U + At(0, left, ldu), ldu, B + At(0, left, ldb),
                    ldb);
    SolveUpperFromRight(m, kb - left, U + At(left, left, ldu), ldu, B + At(0, left, ldb), ldb);
    return;
  }
  for (int c = 0; c < kb; ++c) {
    double* x = B + At(0, c, ldb);
    SubtractMatrixVector(m, c, B, ldb, U + At(0, c, ldu), x);
    const double inverse = 1.0 / U[At(c, c, ldu)];
    for (int i = 0; i < m; ++i) x[i] *= inverse;
  }
}

// Solves X·L = B in place for the unit lower triangle L (kb x kb) and m rows of B.
void SolveUnitLowerFromRight(int m, int kb, const double* L, int ldl, double* B, int ldb) {
  if (kb > kLeafTriangle) {
    const int left = kb / 2;
    double* right = B + At(0, left, ldb);
    SolveUnitLowerFromRight(m, kb - left, L + At(left, left, ldl), ldl, right, ldb);
    SubtractProduct(m, left, kb - left, right, ldb, L + At(left, 0, ldl), ldl, B, ldb);
    SolveUnitLowerFromRight(m, left, L, ldl, B, ldb);
    return;
  }
  for (int c = kb - 2; c >= 0; --c)
    SubtractMatrixVector(m, kb - c - 1, B + At(0, c + 1, ldb), ldb, L + At(c + 1, c, ldl),
                         B + At(0, c, ldb));
}

// Replaces the upper triangle U (kb x kb, with a nonzero diagonal) by its inverse in place. With
// U = [U11 U12; 0 U22], U⁻¹ = [U11⁻¹, -U11⁻¹·U12·U22⁻¹; 0, U22⁻¹]: the coupling block is solved
// against the triangles before they are inverted.
void InvertUpper(int kb, double* U, int ldu) {
  if (kb > kLeafTriangle) {
    const int top = kb / 2;
    double* coupling = U + At(0, top, ldu);
    double* lower = U + At(top, top, ldu);
    SolveUpper(top, kb - top, U, ldu, coupling, ldu);
    SolveUpperFromRight(top, kb - top, lower, ldu, coupling, ldu);
    for (int c = 0; c < kb - top; ++c)
      for (int i = 0; i < top; ++i) coupling[At(i, c, ldu)] = -coupling[At(i, c, ldu)];
    InvertUpper(top, U, ldu);
    InvertUpper(kb - top, lower, ldu);
    return;
  }
  // Column j of U⁻¹: 1 / U(j, j) on the diagonal, above it -U(j, j)⁻¹ times the inverted
  // leading triangle times U's column, that product formed in place column by column.
  for (int j = 0; j < kb; ++j) {
    double* x = U + At(0, j, ldu);
    x[j] = 1.0 / x[j];
    for (int k = 0; k < j; ++k) {
      const double xk = x[k];
      const double* inverse = U + At(0, k, ldu);
      for (int i = 0; i < k; ++i) x[i] += xk * inverse[i];
      x[k] = xk * inverse[k];
    }
    const double scale = -x[j];
    for (int i = 0; i < j; ++i) x[i] *= scale;
  }
}

// Applies the row exchanges of columns First .. Last - 1 (in that order) to the n rows of the
// columns Columns .. Columns + Count - 1, a few columns at a time, so that each pivot is read
// once per group and the swaps of the group's columns overlap.
void ExchangeRows(double* LU, int n, const std::vector<int>& Pivots, int First, int Last,
                  int Columns, int Count) {
  constexpr int kGroup = 4;
  int c = Columns;
  for (; c + kGroup <= Columns + Count; c += kGroup) {
    double* col[kGroup];
    for (int g = 0; g < kGroup; ++g) col[g] = LU + At(0, c + g, n);
    for (int j = First; j < Last; ++j) {
      const int p = Pivots[j];
      if (p == j) continue;
      for (int g = 0; g < kGroup; ++g) std::swap(col[g][j], col[g][p]);
    }
  }
  for (; c < Columns + Count; ++c) {
    double* col = LU + At(0, c, n);
    for (int j = First; j < Last; ++j)
      if (Pivots[j] != j) std::swap(col[j], col[Pivots[j]]);
  }
}

void ExchangeColumns(double* X, int n, int c1, int c2) {
  std::swap_ranges(X + At(0, c1, n), X + At(0, c1 + 1, n), X + At(0, c2, n));
}

// The largest magnitude of the Count cells from x on; NaN when one of them is NaN.
double LargestMagnitude(const double* x, int Count) {
  double largest = 0.0;
  for (int i = 0; i < Count; ++i) {
    const double a = std::abs(x[i]);
    if (std::isnan(a)) return a;
    largest = std::max(largest, a);
  }
  return largest;
}

// One factorisation in progress: the buffer, the pivots and what follows the rows of the original
// matrix through the exchanges.
//
// The row exchanges of a block reach the columns left of it late: when the block and its
// neighbour to the right are both factored, the exchanges of the neighbour are applied to the
// block column by column, so that each column takes many of them while it is in cache. The
// singularity test of a pivot needs the pivot's row of L left of its leaf; before those columns
// have their exchanges, it runs on two bounds that do not need that row (see TestPivot).
class TFactorization {
 public:
  TFactorization(double* LU, int n, TOriginal Original, TFactors& Factors, bool Tick)
      : FLU(LU), FN(n), FOriginal(Original), FFactors(Factors), FTick(Tick) {}

  TOutcome Run() {
    FFactors.N = FN;
    FFactors.Pivots.assign(FN, 0);
    FFactors.Exchanges = 0;
    if (!SetRowScales()) return TOutcome::Singular;
    FOrigin.resize(FN);
    for (int r = 0; r < FN; ++r) FOrigin[r] = r;
    FLargestL.assign(FN, 0.0);
    return FactorColumns(0, FN);
  }

 private:
  // Columns First .. First + Count - 1 have the row exchanges of the columns left of Applied,
  // but not yet those from Applied up to the column being factored.
  struct TLateColumns {
    int First, Count, Applied;
  };

  double* Column(int c) const { return FLU + At(0, c, FN); }
  double& Cell(int r, int c) const { return FLU[At(r, c, FN)]; }

  // Per row, 1 / its largest magnitude; false when a row is zero.
  bool SetRowScales() {
    std::vector<double> largest(FN, 0.0);
    for (int c = 0; c < FN; ++c) {
      const double* col = Column(c);
      for (int r = 0; r < FN; ++r) largest[r] = std::max(largest[r], std::abs(col[r]));
    }
    FScales.resize(FN);
    for (int r = 0; r < FN; ++r) {
      if (!(largest[r] > 0.0)) return false;
      FScales[r] = 1.0 / largest[r];
    }
    return true;
  }

  // Applies the exchanges of the columns Late.Applied .. Upto - 1 to the late columns.
  void CatchUp(TLateColumns& Late, int Upto) {
    ExchangeRows(FLU, FN, FFactors.Pivots, Late.Applied, Upto, Late.First, Late.Count);
    Late.Applied = Upto;
  }

  // Factors the columns First .. First + Width - 1, rows from First down, which hold the
  // matrix updated by every column left of First and exchanged by every pivot left of First.
  // Returns with every exchange of the block applied to the whole block.
  TOutcome FactorColumns(int First, int Width) {
    if (Width <= LeafColumns) {
      EliminateLeaf(First, Width);
      return TestLeaf(First, Width);
    }
    const int left = std::max(LeafColumns, Width / 2 / LeafColumns * LeafColumns);
    TOutcome outcome = FactorColumns(First, left);
    if (outcome != TOutcome::Done) return outcome;
    const int next = First + left, right = Width - left;
    ExchangeRows(FLU, FN, FFactors.Pivots, First, next, next, right);
    SolveUnitLower(left, right, &Cell(First, First), FN, &Cell(First, next), FN);
    SubtractProduct(FN - next, right, left, &Cell(next, First), FN, &Cell(First, next), FN,
                    &Cell(next, next), FN);
    FLate.push_back({First, left, next});
    outcome = FactorColumns(next, right);
    if (outcome != TOutcome::Done) return outcome;
    CatchUp(FLate.back(), First + Width);
    FLate.pop_back();
    return TOutcome::Done;
  }

  // The row i >= j with the largest scaled magnitude in column j; the later row on ties.
  int ScaledPivotRow(int j) const {
    int best = j;
    double bestValue = -1.0;
    const double* col = Column(j);
    for (int i = j; i < FN; ++i) {
      const double value = FScales[i] * std::abs(col[i]);
      if (value >= bestValue) {
        bestValue = value;
        best = i;
      }
    }
    return best;
  }

  // Eliminates the columns First .. First + Width - 1 one by one, left-looking: each column
  // takes the updates of the leaf's columns before it (a small triangular solve above the
  // diagonal, a matrix-vector product below it), then is pivoted and scaled; rows are exchanged
  // within the leaf.
  void EliminateLeaf(int First, int Width) {
    for (int j = First; j < First + Width; ++j) {
      double* col = Column(j);
      for (int r = First + 1; r < j; ++r)
        for (int k = First; k < r; ++k) col[r] -= Cell(r, k) * col[k];
      SubtractMatrixVector(FN - j, j - First, &Cell(j, First), FN, col + First, col + j);
      const int pivot = ScaledPivotRow(j);
      FFactors.Pivots[j] = pivot;
      if (pivot != j) {
        for (int c = First; c < First + Width; ++c) std::swap(Cell(j, c), Cell(pivot, c));
        std::swap(FScales[j], FScales[pivot]);
        std::swap(FOrigin[j], FOrigin[pivot]);
        ++FFactors.Exchanges;
      }
      const double inverse = 1.0 / col[j];
      for (int i = j + 1; i < FN; ++i) col[i] *= inverse;
      FLargestL[j] = LargestMagnitude(col + j + 1, FN - j - 1);
    }
  }

  // Ticks and tests the leaf's pivots in column order.
  TOutcome TestLeaf(int First, int Width) {
    for (int j = First; j < First + Width; ++j) {
      if (FTick && AdvanceProcStat()) return TOutcome::Aborted;
      if (!TestPivot(First, Width, j)) return TOutcome::Singular;
    }
    return TOutcome::Done;
  }

  // Whether pivot U(j, j) of the leaf from First stands out of the rounding errors its
  // elimination can carry: whether it exceeds n·eps·(|a(p, j)| + Σ_{k<j} |L(j, k)|·|U(k, j)|),
  // p its row in A. The bound follows the scale of both the pivot's row and its column, so a
  // regular matrix is not called singular for being badly scaled, and a rank-deficient one
  // leaves only rounding noise.
  // Left of the leaf, the terms lie between 0 and max_i |L(i, k)|·|U(k, j)|; summed in the same
  // order those give bounds below and above the bound (rounding is monotone), which decide all
  // but the pivots close to the threshold. Only those bring the exchanges into the columns left
  // of the leaf and sum the bound itself.
  bool TestPivot(int First, int Width, int j) {
    const double threshold = FN * std::numeric_limits<double>::epsilon();
    const double pivot = std::abs(Cell(j, j));
    const double* u = Column(j);
    const double start = std::abs(FOriginal[j][FOrigin[j]]);
    auto withLeafTerms = [&](double sum) {
      for (int k = First; k < j; ++k) sum += std::abs(Cell(j, k)) * std::abs(u[k]);
      return sum;
    };
    double above = start;
    for (int k = 0; k < First; ++k) above += FLargestL[k] * std::abs(u[k]);
    if (pivot > threshold * withLeafTerms(above)) return true;
    if (!(pivot > threshold * withLeafTerms(start))) return false;
    for (TLateColumns& late : FLate) CatchUp(late, First + Width);
    double bound = start;
    for (int k = 0; k < First; ++k) bound += std::abs(Cell(j, k)) * std::abs(u[k]);
    return pivot > threshold * withLeafTerms(bound);
  }

  double* FLU;
  int FN;
  TOriginal FOriginal;
  TFactors& FFactors;
  bool FTick;
  std::vector<double> FScales;      // 1 / largest magnitude of the row in A
  std::vector<int> FOrigin;         // the row of A now at this position
  std::vector<double> FLargestL;    // per eliminated column k, max_i |L(i, k)|
  std::vector<TLateColumns> FLate;  // the blocks waiting for exchanges, outermost first
};

}  // namespace

TOutcome Factor(double* LU, int n, TOriginal Original, TFactors& Factors, bool Tick) {
  return TFactorization(LU, n, Original, Factors, Tick).Run();
}

TOutcome Invert(double* LU, const TFactors& F, bool Tick) {
  const int n = F.N;
  InvertUpper(n, LU, n);
  // X·L = U⁻¹ by blocks of columns from the right: with the block's part of L set aside, X's
  // block is U⁻¹'s minus X right of the block times L below the block, solved against the
  // block's unit lower triangle.
  const int width = std::min(SolveColumns, n);
  std::vector<double> lower(static_cast<size_t>(n) * width);
  for (int first = (n - 1) / width * width; first >= 0; first -= width) {
    const int count = std::min(width, n - first);
    const int rows = n - first;  // Lower holds rows first .. n - 1
    for (int c = 0; c < count; ++c) {
      if (Tick && AdvanceProcStat()) return TOutcome::Aborted;
      double* x = LU + At(0, first + c, n);
      double* l = lower.data() + At(0, c, rows);
      std::fill(l, l + c + 1, 0.0);
      std::copy(x + first + c + 1, x + n, l + c + 1);
      std::fill(x + first + c + 1, x + n, 0.0);
    }
    double* block = LU + At(0, first, n);
    SubtractProduct(n, count, rows - count, LU + At(0, first + count, n), n, lower.data() + count,
                    rows, block, n);
    SolveUnitLowerFromRight(n, count, lower.data(), rows, block, n);
  }
  // The row exchanges of P·A become column exchanges of the inverse, undone last to first.
  for (int j = n - 1; j >= 0; --j)
    if (F.Pivots[j] != j) ExchangeColumns(LU, n, j, F.Pivots[j]);
  return TOutcome::Done;
}

std::vector<const double*> ColumnStarts(const double* A, int n) {
  std::vector<const double*> starts(n);
  for (int c = 0; c < n; ++c) starts[c] = A + At(0, c, n);
  return starts;
}

double Determinant(const double* LU, const TFactors& F) {
  double mantissa = F.Exchanges % 2 == 0 ? 1.0 : -1.0;
  long exponent = 0;
  for (int i = 0; i < F.N; ++i) {
    int e = 0;
    mantissa = std::frexp(mantissa * LU[At(i, i, F.N)], &e);
    exponent += e;
  }
  const long clamped = std::clamp<long>(exponent, -100000, 100000);
  return std::ldexp(mantissa, static_cast<int>(clamped));
}

}  // namespace lu

namespace cholesky {

namespace {

using lu::At;
// Triangles of the solve at most this wide are solved column by column.
constexpr int kLeafTriangle = 16;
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
  // The factors and then the inverse in one copy of the matrix, which stays as it is until the
  // inverse replaces it: a singular matrix or an abort leaves it unchanged.
  std::vector<double> inverse =
      OnHeap([this] { return std::vector<double>(Data(), Data() + CellCount()); });
  const bool done = OnHeap([&] {
    lu::TFactors factors;
    return lu::Factor(inverse.data(), n, lu::ColumnStarts(Data(), n), factors, true) ==
               lu::TOutcome::Done &&
           lu::Invert(inverse.data(), factors, true) == lu::TOutcome::Done;
  });
  if (!done) return false;
  FCells.Take(n, n, std::move(inverse));
  Changed();
  return true;
}

std::vector<double> TMatrix::Factorize(lu::TFactors& Factors) const {
  if (NrOfColumns() != NrOfRows() || NrOfColumns() == 0) return {};
  const int n = NrOfColumns();
  std::vector<double> LU =
      OnHeap([this] { return std::vector<double>(Data(), Data() + CellCount()); });
  const bool done = OnHeap([&] {
    return lu::Factor(LU.data(), n, lu::ColumnStarts(Data(), n), Factors, false) ==
           lu::TOutcome::Done;
  });
  if (!done) return {};
  return LU;
}

double TMatrix::Determinant() const {
  lu::TFactors factors;
  const std::vector<double> LU = Factorize(factors);
  return LU.empty() ? 0.0 : lu::Determinant(LU.data(), factors);
}

bool TMatrix::LUdecomposition(TMatrix* MatL, TMatrix* MatU, int& NumPerm) const {
  if (MatL == nullptr || MatU == nullptr) return false;
  RefuseAliasedResult(MatU, MatL);
  RefuseAliasedResult(nullptr, MatU);
  lu::TFactors factors;
  std::vector<double> upper = Factorize(factors);
  if (upper.empty()) return false;
  const int n = NrOfColumns();
  // L goes into MatL's own cells when it has this size already, else into new ones, each column
  // written once; U keeps the factors on and above the diagonal.
  const bool reuse = MatL->NrOfColumns() == n && MatL->NrOfRows() == n;
  std::vector<double> fresh;
  if (!reuse) OnHeap([&] { fresh.reserve(CellCount()); });
  for (int c = 0; c < n; ++c) {
    double* u = upper.data() + static_cast<size_t>(c) * n;
    if (reuse) {
      double* l = MatL->Data() + static_cast<size_t>(c) * n;
      std::fill(l, l + c, 0.0);
      l[c] = 1.0;
      std::copy(u + c + 1, u + n, l + c + 1);
    } else {
      fresh.insert(fresh.end(), c, 0.0);
      fresh.push_back(1.0);
      fresh.insert(fresh.end(), u + c + 1, u + n);
    }
    std::fill(u + c + 1, u + n, 0.0);
  }
  NumPerm = factors.Exchanges % 2 == 0 ? 1 : -1;
  if (!reuse) MatL->FCells.Take(n, n, std::move(fresh));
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

// TMatrix LU factorisation, inverse, determinant, Cholesky factorisation and balancing.
// Expected values of the fixed matrices come from numpy 1.24 (linalg.inv, det, cholesky); those
// of random matrices from LAPACK (dgetrf + dgetri of OpenBLAS), computed in the tests.
#include <gtest/gtest.h>
#include <lapacke.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "numerics/detail/gemm.h"
#include "numerics/detail/lu.h"
#include "numerics/matrix.h"
#include "numerics/openarrays.h"
#include "platform/random.h"
#include "tests/support/kernel_paths.h"

namespace zeb {
namespace {

using TRows = std::vector<std::vector<double>>;

// A matrix holding Rows[r][c] at (c + 1, r + 1): the tables below are written row by row.
std::unique_ptr<TMatrix> FromRows(const TRows& Rows) {
  auto m = std::make_unique<TMatrix>(nullptr);
  m->SetName("M");
  const int n = static_cast<int>(Rows.size());
  const int cols = n == 0 ? 0 : static_cast<int>(Rows[0].size());
  m->Resize(cols, n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < cols; ++c) m->SetVal(c + 1, r + 1, Rows[r][c]);
  return m;
}

TRows RowsOf(const TMatrix& m) {
  TRows rows(m.NrOfRows(), std::vector<double>(m.NrOfColumns()));
  for (int r = 1; r <= m.NrOfRows(); ++r)
    for (int c = 1; c <= m.NrOfColumns(); ++c) rows[r - 1][c - 1] = m.GetVal(c, r);
  return rows;
}

void ExpectNear(const TRows& Expected, const TMatrix& Actual, double Tolerance) {
  ASSERT_EQ(static_cast<int>(Expected.size()), Actual.NrOfRows());
  for (int r = 1; r <= Actual.NrOfRows(); ++r)
    for (int c = 1; c <= Actual.NrOfColumns(); ++c)
      EXPECT_NEAR(Expected[r - 1][c - 1], Actual.GetVal(c, r), Tolerance) << r << "," << c;
}

// Product of two square matrices, through GetVal.
TRows Product(const TMatrix& A, const TMatrix& B) {
  const int n = A.NrOfRows();
  TRows p(n, std::vector<double>(n, 0.0));
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c)
      for (int k = 1; k <= n; ++k) p[r - 1][c - 1] += A.GetVal(k, r) * B.GetVal(c, k);
  return p;
}

double ColumnNorm(const TMatrix& m) {
  double largest = 0.0;
  for (int c = 1; c <= m.NrOfColumns(); ++c) {
    double sum = 0.0;
    for (int r = 1; r <= m.NrOfRows(); ++r) sum += std::abs(m.GetVal(c, r));
    largest = std::max(largest, sum);
  }
  return largest;
}

// Restores the global progress state and the panel width after each test.
class MatrixLUTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
    lu::BlockSize = 64;
    lu::LeafColumns = 8;
    lu::SolveColumns = 128;
  }
};

struct TInverseCase {
  TRows A;
  TRows Inverse;
  double Det;
};

const std::vector<TInverseCase> kInverseCases = {
    {{{2, -1, 0, 3}, {1, 4, -2, 1}, {0, 5, 1, -1}, {3, 1, 1, 2}},
     {{-0.6785714285714285, 0.16071428571428573, -0.4107142857142857, 0.7321428571428572},
      {0.10714285714285712, 0.05357142857142858, 0.19642857142857145, -0.08928571428571427},
      {0.28571428571428575, -0.3571428571428572, 0.3571428571428572, -0.07142857142857145},
      {0.8214285714285714, -0.08928571428571427, 0.3392857142857143, -0.5178571428571428}},
     -56.00000000000002},
    {{{0.5, 7, -3}, {2, -8, 1}, {9, 4, 6}},
     {{0.18118466898954705, 0.18815331010452957, 0.05923344947735192},
      {0.010452961672473863, -0.10452961672473866, 0.022648083623693378},
      {-0.2787456445993031, -0.21254355400696862, 0.06271777003484319}},
     -286.99999999999983},
    {{{4}}, {{0.25}}, 4},
    {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 1},
    {{{0, 1}, {1, 0}}, {{0, 1}, {1, 0}}, -1},
    {{{1e-101, 0}, {0, 1e-101}}, {{1e101, 0}, {0, 1e101}}, 0},  // det checked apart
};

TEST_F(MatrixLUTest, InverseAndDeterminantMatchReference) {
  for (int blockSize : {64, 2}) {
    lu::BlockSize = blockSize;
    lu::LeafColumns = blockSize == 64 ? 8 : 1;
    for (const TInverseCase& test : kInverseCases) {
      auto m = FromRows(test.A);
      if (test.Det != 0) {
        EXPECT_NEAR(test.Det, m->Determinant(), 1e-13 * std::abs(test.Det));
      }
      ASSERT_TRUE(m->Invert());
      ExpectNear(test.Inverse, *m, 1e-14 * ColumnNorm(*m));
    }
  }
}

TEST_F(MatrixLUTest, SingularityFollowsTheScaleOfTheMatrix) {
  const TRows singular[] = {
      {{.1, .2, .3}, {.4, .5, .6}, {.7, .8, .9}}, {{1, 2}, {2, 4}},
      {{1, 2, 3}, {0, 0, 0}, {4, 5, 6}},          {{0, 0}, {0, 0}},
      {{1e-200, 2e-200}, {3e-200, 6e-200}},
  };
  for (const TRows& rows : singular) {
    auto m = FromRows(rows);
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    EXPECT_EQ(0.0, m->Determinant());
    EXPECT_FALSE(m->Invert());
    EXPECT_EQ(rows, RowsOf(*m)) << "a failed inversion must keep the matrix";
    EXPECT_EQ(0, changes);
  }
  auto tiny = FromRows({{1e-101, 0, 0}, {0, 1e-101, 0}, {0, 0, 1e-101}});
  EXPECT_DOUBLE_EQ(1e-303, tiny->Determinant());
  // diag(1e-20, 1)·[[1, 0], [1, 1]]·diag(1, 1e20): badly scaled, not singular, det 1.
  auto rowScaled = FromRows({{1e-20, 0}, {1, 1e20}});
  EXPECT_DOUBLE_EQ(1e-20 * 1e20, rowScaled->Determinant());
  EXPECT_TRUE(rowScaled->Invert());
}

TEST_F(MatrixLUTest, DeterminantNeitherUnderflowsNorOverflowsOnTheWay) {
  auto m = FromRows({{1e-200, 0, 0, 0}, {0, 1e-200, 0, 0}, {0, 0, 1e200, 0}, {0, 0, 0, -1e200}});
  EXPECT_DOUBLE_EQ(-1.0, m->Determinant());
  auto huge = FromRows({{1e200, 0}, {0, 1e200}});
  EXPECT_EQ(std::numeric_limits<double>::infinity(), huge->Determinant());
  auto nonSquare = FromRows({{1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(0.0, nonSquare->Determinant());
  EXPECT_FALSE(nonSquare->Invert());
}

// The LU kernels on every path of the product kernel behind their updates.
class MatrixLUPathTest : public test_support::TKernelPathTest<gemm::KernelPaths> {
 protected:
  void TearDown() override {
    lu::BlockSize = 64;
    lu::LeafColumns = 8;
    lu::SolveColumns = 128;
    TKernelPathTest::TearDown();
  }
};

// Random matrices through the recursive and the narrow-block paths: the residual of A·A⁻¹ stays
// at rounding level relative to the condition number, and the inverse agrees with the portable
// path's to within the same level.
TEST_P(MatrixLUPathTest, RandomInversesHaveSmallResidual) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  for (int blockSize : {64, 5}) {
    lu::BlockSize = blockSize;
    lu::LeafColumns = blockSize == 64 ? 8 : 3;
    lu::SolveColumns = blockSize == 64 ? 128 : 7;
    SetRandSeed(4711);
    for (int n : {1, 7, 33, 130}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " block=" << blockSize);
      TMatrix a(nullptr);
      a.Resize(n, n);
      a.FillRandomUniform(-1, 1);
      auto InverseOfA = [&] {
        auto inverse = std::make_unique<TMatrix>(nullptr);
        inverse->Assign(&a);
        EXPECT_TRUE(inverse->Invert());
        return inverse;
      };
      const auto inverse = InverseOfA();
      const auto portable = OnPortable(InverseOfA);
      const double cond = ColumnNorm(a) * ColumnNorm(*inverse);
      const TRows product = Product(a, *inverse);
      double residual = 0.0, largest = 0.0, apart = 0.0;
      for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
          residual = std::max(residual, std::abs(product[r][c] - (r == c ? 1.0 : 0.0)));
          largest = std::max(largest, std::abs(portable->GetVal(c + 1, r + 1)));
          apart = std::max(
              apart, std::abs(inverse->GetVal(c + 1, r + 1) - portable->GetVal(c + 1, r + 1)));
        }
      EXPECT_LT(residual, 10 * n * eps * cond);
      EXPECT_LE(apart, 10 * n * eps * cond * largest);
    }
  }
}

// A symmetric n x n matrix in its lower triangle, with random off-diagonal cells in [-1, 1] and
// a diagonal of twice the off-diagonal row sum plus 1: its eigenvalues lie within [r, 3r + 1]
// (Gershgorin), so it is positive definite with a condition number of a few units. The upper
// triangle holds NaN, which the factorisation must never read.
std::unique_ptr<TMatrix> PositiveDefinite(int n) {
  auto a = std::make_unique<TMatrix>(nullptr);
  a->Resize(n, n);
  a->FillRandomUniform(-1, 1);
  for (int c = 1; c <= n; ++c)
    for (int r = 1; r < c; ++r) a->SetVal(c, r, std::numeric_limits<double>::quiet_NaN());
  for (int i = 1; i <= n; ++i) {
    double offDiagonal = 0.0;
    for (int j = 1; j <= n; ++j)
      if (j != i) offDiagonal += std::abs(i > j ? a->GetVal(j, i) : a->GetVal(i, j));
    a->SetVal(i, i, 2 * offDiagonal + 1);
  }
  return a;
}

using TLongRows = std::vector<std::vector<long double>>;

// The unblocked Cholesky factor of A's lower triangle, in long double.
TLongRows LongDoubleCholesky(const TMatrix& A) {
  const int n = A.NrOfRows();
  TLongRows L(n, std::vector<long double>(n, 0.0L));
  for (int i = 0; i < n; ++i)
    for (int p = i; p < n; ++p) {
      long double s = A.GetVal(i + 1, p + 1);
      for (int k = 0; k < i; ++k) s -= L[p][k] * L[i][k];
      L[p][i] = p == i ? std::sqrt(s) : s / L[i][i];
    }
  return L;
}

// Every size that meets an edge of the halving (64-column leaves) and of the product kernel's
// tiles, on every path: L·Lᵀ reproduces A cell by cell within the rounding bound of a Cholesky
// factorisation, |A - L·Lᵀ| <= gamma(n + 3)·|L|·|Lᵀ|, and L agrees with an unblocked long double
// factor to within a few times that bound scaled by the condition number (at most ~3 here).
TEST_P(MatrixLUPathTest, CholeskyReproducesItsMatrixAndMatchesAnUnblockedFactor) {
  SetRandSeed(2718);
  for (int n : {1, 2, 63, 64, 65, 127, 128, 129, 300, 513}) {
    SCOPED_TRACE(testing::Message() << "n=" << n);
    const auto a = PositiveDefinite(n);
    TMatrix L(nullptr);
    ASSERT_TRUE(a->CholeskyDecomp(&L));
    ASSERT_EQ(n, L.NrOfRows());
    ASSERT_EQ(n, L.NrOfColumns());
    const double gamma = test_support::Gamma(n + 3);
    const TLongRows reference = LongDoubleCholesky(*a);
    double largestDiagonal = 0.0;
    for (int i = 1; i <= n; ++i) largestDiagonal = std::max(largestDiagonal, a->GetVal(i, i));
    const double forwardBound = 8 * 3 * gamma * std::sqrt(largestDiagonal);
    int faults = 0;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const double l = L.GetVal(c + 1, r + 1);
        if (c > r) {
          faults += l != 0.0;
          continue;
        }
        faults += !(std::abs(l - static_cast<double>(reference[r][c])) <= forwardBound);
        long double product = 0.0L, magnitude = 0.0L;
        for (int k = 0; k <= c; ++k) {
          const long double term =
              static_cast<long double>(L.GetVal(k + 1, r + 1)) * L.GetVal(k + 1, c + 1);
          product += term;
          magnitude += std::abs(term);
        }
        faults += !(std::abs(a->GetVal(c + 1, r + 1) - product) <= gamma * magnitude);
      }
    EXPECT_EQ(0, faults);
  }
}

// Matrices that are positive definite in all but their last leading minors fail at a pivot in a
// late block, after the earlier blocks and their updates ran; the factor keeps its old content.
TEST_P(MatrixLUPathTest, CholeskyRefusesAMatrixThatFailsAtALatePivot) {
  SetRandSeed(1414);
  struct TCase {
    int N, Row, Column;
  };
  for (const TCase& test : {TCase{300, 270, 10}, TCase{129, 129, 128}, TCase{513, 400, 300}}) {
    SCOPED_TRACE(testing::Message() << "n=" << test.N << " row=" << test.Row);
    auto a = PositiveDefinite(test.N);
    TMatrix L(nullptr);
    ASSERT_TRUE(a->CholeskyDecomp(&L));
    // With v the part of row Row left of the diagonal and A11 the leading block before it,
    // vᵀ·A11⁻¹·v >= v_c² / A11(c, c); a cell v_c above sqrt(a(Row, Row)·a(c, c)) makes the
    // pivot of Row negative while every earlier leading minor stays positive definite.
    const double cell =
        1.2 * std::sqrt(a->GetVal(test.Row, test.Row) * a->GetVal(test.Column, test.Column));
    a->SetVal(test.Column, test.Row, cell);
    L.Fill(7);
    EXPECT_FALSE(a->CholeskyDecomp(&L));
    a->SetVal(test.Column, test.Row, std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(a->CholeskyDecomp(&L));
    ASSERT_EQ(test.N, L.NrOfRows());
    int changed = 0;
    for (int r = 1; r <= test.N; ++r)
      for (int c = 1; c <= test.N; ++c) changed += L.GetVal(c, r) != 7.0;
    EXPECT_EQ(0, changed);
  }
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(MatrixLUPathTest, gemm::KernelPaths);

TEST_F(MatrixLUTest, LUFactorsReproduceThePermutedMatrix) {
  auto swap = FromRows({{0, 1}, {1, 0}});
  TMatrix L(nullptr), U(nullptr);
  int numPerm = 0;
  ASSERT_TRUE(swap->LUdecomposition(&L, &U, numPerm));
  EXPECT_EQ(-1, numPerm);
  EXPECT_EQ((TRows{{1, 0}, {0, 1}}), RowsOf(L));
  EXPECT_EQ((TRows{{1, 0}, {0, 1}}), RowsOf(U));

  lu::BlockSize = 2;
  lu::LeafColumns = 1;
  const TRows rows = kInverseCases[0].A;
  auto a = FromRows(rows);
  ASSERT_TRUE(a->LUdecomposition(&L, &U, numPerm));
  EXPECT_EQ(rows, RowsOf(*a));
  const TRows lu = Product(L, U);
  std::vector<bool> used(rows.size(), false);
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(1.0, L.GetVal(r + 1, r + 1));
    for (size_t c = 0; c < r; ++c) EXPECT_EQ(0.0, U.GetVal(c + 1, r + 1));
    for (size_t c = r + 1; c < rows.size(); ++c) EXPECT_EQ(0.0, L.GetVal(c + 1, r + 1));
    bool found = false;
    for (size_t s = 0; s < rows.size() && !found; ++s) {
      bool same = !used[s];
      for (size_t c = 0; c < rows.size(); ++c)
        same = same && std::abs(lu[r][c] - rows[s][c]) < 1e-13;
      if (same) used[s] = found = true;
    }
    EXPECT_TRUE(found) << "row " << r << " of L·U is no row of the matrix";
  }
  double diagonal = numPerm;
  for (int i = 1; i <= 4; ++i) diagonal *= U.GetVal(i, i);
  EXPECT_NEAR(kInverseCases[0].Det, diagonal, 1e-12);

  auto singular = FromRows({{1, 2}, {2, 4}});
  numPerm = 7;
  EXPECT_FALSE(singular->LUdecomposition(&L, &U, numPerm));
  EXPECT_EQ(7, numPerm);
  EXPECT_FALSE(a->LUdecomposition(nullptr, &U, numPerm));
  EXPECT_THROW(a->LUdecomposition(&L, &L, numPerm), EZEBMatrixError);
  EXPECT_THROW(a->LUdecomposition(&L, a.get(), numPerm), EZEBMatrixError);
  EXPECT_THROW(a->LUdecomposition(a.get(), &U, numPerm), EZEBMatrixError);
}

TEST_F(MatrixLUTest, InvertTicksEveryColumnTwiceAndStopsOnAbort) {
  auto a = FromRows(kInverseCases[0].A);
  std::vector<double> counts;
  MathFeedBackProc = [&](double count) { counts.push_back(count); };
  AbortMathProc = true;  // a stale flag must not stop the new run
  const double before = ProcStat;
  ASSERT_TRUE(a->Invert());
  EXPECT_EQ(8u, counts.size());
  EXPECT_EQ(before + 8, ProcStat);

  for (int stopAt : {2, 6}) {
    auto b = FromRows(kInverseCases[0].A);
    int calls = 0;
    MathFeedBackProc = [&](double) { AbortMathProc = ++calls == stopAt; };
    EXPECT_FALSE(b->Invert());
    EXPECT_EQ(stopAt, calls);
    EXPECT_EQ(kInverseCases[0].A, RowsOf(*b));
  }
}

TEST_F(MatrixLUTest, CholeskyWritesAllOfMatLAndKeepsItsInput) {
  const TRows spd = {{4, 2, 0.6, 1}, {2, 5, 1, -1}, {0.6, 1, 3, 0.5}, {1, -1, 0.5, 6}};
  const TRows expected = {{2, 0, 0, 0},
                          {1, 2, 0, 0},
                          {0.3, 0.35, 1.6695807857064, 0},
                          {0.5, -0.75, 0.36685855829423136, 2.2478689459588783}};
  auto a = FromRows(spd);
  TMatrix L(nullptr);
  L.Resize(4, 4);
  L.Fill(9);  // stale cells above the diagonal must be cleared
  ASSERT_TRUE(a->CholeskyDecomp(&L));
  ExpectNear(expected, L, 1e-14);
  EXPECT_EQ(spd, RowsOf(*a));

  auto small = FromRows({{4, 2}, {2, 3}});
  ASSERT_TRUE(small->CholeskyDecomp(&L));
  ExpectNear({{2, 0}, {1, std::sqrt(2.0)}}, L, 1e-15);

  for (const TRows& refused : {TRows{{1, 2}, {2, 1}}, TRows{{0, 0}, {0, 1}}, TRows{{1, 2, 3}}}) {
    auto b = FromRows(refused);
    EXPECT_FALSE(b->CholeskyDecomp(&L));
    EXPECT_EQ(refused, RowsOf(*b));
  }
  ExpectNear({{2, 0}, {1, std::sqrt(2.0)}}, L, 1e-15);  // untouched by the refusals
  EXPECT_THROW(a->CholeskyDecomp(a.get()), EZEBMatrixError);
  EXPECT_EQ(spd, RowsOf(*a));
}

// ---- LU kernels against LAPACK ---------------------------------------------------------------

// A random n x n matrix with cells in [-1, 1].
std::unique_ptr<TMatrix> RandomMatrix(int n) {
  auto a = std::make_unique<TMatrix>(nullptr);
  a->Resize(n, n);
  a->FillRandomUniform(-1, 1);
  return a;
}

std::vector<double> CellsOf(const TMatrix& A) {
  return {A.Data(), A.Data() + static_cast<size_t>(A.NrOfRows()) * A.NrOfColumns()};
}

// dgetrf on the cells of A (column-major, in place); false when LAPACK finds A singular.
bool LapackFactor(std::vector<double>& Cells, int n, std::vector<lapack_int>& Pivots) {
  Pivots.resize(n);
  return LAPACKE_dgetrf(LAPACK_COL_MAJOR, n, n, Cells.data(), n, Pivots.data()) == 0;
}

// A⁻¹ by dgetrf + dgetri.
std::vector<double> LapackInverse(const TMatrix& A) {
  const int n = A.NrOfRows();
  std::vector<double> cells = CellsOf(A);
  std::vector<lapack_int> pivots;
  EXPECT_TRUE(LapackFactor(cells, n, pivots));
  EXPECT_EQ(0, LAPACKE_dgetri(LAPACK_COL_MAJOR, n, cells.data(), n, pivots.data()));
  return cells;
}

// det(A) from dgetrf: the product of U's diagonal with the sign of the exchanges.
double LapackDeterminant(const TMatrix& A) {
  const int n = A.NrOfRows();
  std::vector<double> cells = CellsOf(A);
  std::vector<lapack_int> pivots;
  EXPECT_TRUE(LapackFactor(cells, n, pivots));
  double det = 1.0;
  for (int i = 0; i < n; ++i) det *= (pivots[i] != i + 1 ? -1.0 : 1.0) * cells[i * (n + 1)];
  return det;
}

// The inverse of A by Invert agrees with LAPACK's to within 10·n·eps·cond(A) times its largest
// cell, and so does the determinant relative to its size.
void ExpectInverseAndDeterminantMatchLapack(const TMatrix& A) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const int n = A.NrOfRows();
  TMatrix inverse(nullptr);
  inverse.Assign(const_cast<TMatrix*>(&A));
  ASSERT_TRUE(inverse.Invert());
  const std::vector<double> reference = LapackInverse(A);
  double largest = 0.0, apart = 0.0;
  for (size_t i = 0; i < reference.size(); ++i) {
    largest = std::max(largest, std::abs(reference[i]));
    apart = std::max(apart, std::abs(inverse.Data()[i] - reference[i]));
  }
  const double cond = ColumnNorm(A) * ColumnNorm(inverse);
  EXPECT_LE(apart, 10 * n * eps * cond * largest);
  const double det = LapackDeterminant(A);
  EXPECT_NEAR(det, A.Determinant(), 10 * n * eps * cond * std::abs(det));
}

// P·A = L·U cell by cell within gamma(n)·|L|·|U|, for the factors of lu::Factor and P its row
// exchanges applied to A; returns the pivots.
std::vector<int> ExpectFactorsReproduce(const TMatrix& A) {
  const int n = A.NrOfRows();
  std::vector<double> LU = CellsOf(A);
  lu::TFactors factors;
  EXPECT_EQ(lu::TOutcome::Done,
            lu::Factor(LU.data(), n, lu::ColumnStarts(A.Data(), n), factors, false));
  std::vector<double> PA = CellsOf(A);
  for (int j = 0; j < n; ++j)
    for (int c = 0; c < n; ++c) std::swap(PA[c * n + j], PA[c * n + factors.Pivots[j]]);
  const double gamma = test_support::Gamma(n);
  int faults = 0;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      long double product = 0.0L, magnitude = 0.0L;
      for (int k = 0; k <= std::min(r, c); ++k) {
        const long double l = k == r ? 1.0L : LU[k * n + r];
        const long double term = l * LU[c * n + k];
        product += term;
        magnitude += std::abs(term);
      }
      faults += !(std::abs(PA[c * n + r] - product) <= 2 * gamma * magnitude);
    }
  EXPECT_EQ(0, faults);
  return factors.Pivots;
}

struct TBlocking {
  int Leaf, SolveColumns;
};
constexpr TBlocking kBlockings[] = {{8, 128}, {3, 7}, {1, 1}, {8, 8}};

// Sizes at and around the edges of the leaves, the halving and the column blocks of the inverse.
TEST_F(MatrixLUTest, BlockEdgesAgreeWithLapack) {
  SetRandSeed(3141);
  for (const TBlocking blocking : kBlockings) {
    lu::LeafColumns = blocking.Leaf;
    lu::SolveColumns = blocking.SolveColumns;
    for (int n : {1, 2, 7, 8, 9, 15, 16, 17, 63, 64, 65, 129, 200}) {
      SCOPED_TRACE(testing::Message()
                   << "n=" << n << " leaf=" << blocking.Leaf << " solve=" << blocking.SolveColumns);
      const auto a = RandomMatrix(n);
      ExpectInverseAndDeterminantMatchLapack(*a);
      ExpectFactorsReproduce(*a);
    }
  }
}

// The rows of a strongly diagonally dominant matrix shifted up by one: in every column the pivot
// is the last row, so every column exchanges, and every block receives exchanges late.
TEST_F(MatrixLUTest, EveryColumnExchangesRows) {
  SetRandSeed(2024);
  for (const TBlocking blocking : kBlockings) {
    lu::LeafColumns = blocking.Leaf;
    lu::SolveColumns = blocking.SolveColumns;
    for (int n : {2, 9, 17, 130}) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " leaf=" << blocking.Leaf);
      // Off the diagonal at most 1/n, on it 2: dominant by rows and by columns.
      const auto dominant = RandomMatrix(n);
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c)
          dominant->SetVal(c, r, r == c ? 2.0 : dominant->GetVal(c, r) / n);
      TMatrix a(nullptr);
      a.Resize(n, n);
      for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) a.SetVal(c, r, dominant->GetVal(c, r % n + 1));
      const std::vector<int> pivots = ExpectFactorsReproduce(a);
      for (int j = 0; j < n; ++j) EXPECT_EQ(n - 1, pivots[j]) << j;
      ExpectInverseAndDeterminantMatchLapack(a);
      TMatrix L(nullptr), U(nullptr);
      int numPerm = 0;
      ASSERT_TRUE(a.LUdecomposition(&L, &U, numPerm));
      EXPECT_EQ((n - 1) % 2 == 0 ? 1 : -1, numPerm);
    }
  }
}

// A regular matrix close to singular (its last column nearly a sum of two others, cond(A) ~ 1e10)
// is inverted, as LAPACK inverts it.
TEST_F(MatrixLUTest, NearlySingularMatrixIsInverted) {
  SetRandSeed(1618);
  for (const TBlocking blocking : kBlockings) {
    lu::LeafColumns = blocking.Leaf;
    lu::SolveColumns = blocking.SolveColumns;
    const int n = 50;
    const auto a = RandomMatrix(n);
    const auto noise = RandomMatrix(n);
    for (int r = 1; r <= n; ++r)
      a->SetVal(n, r, a->GetVal(4, r) + a->GetVal(21, r) + 1e-9 * noise->GetVal(1, r));
    ExpectInverseAndDeterminantMatchLapack(*a);
  }
}

// A column that depends on earlier ones, or is zero, makes its own pivot fail, after the columns
// before it were eliminated (and ticked) in earlier leaves: every entry point refuses the matrix
// and leaves it alone.
TEST_F(MatrixLUTest, SingularColumnStopsTheFactorisationThere) {
  SetRandSeed(2718);
  struct TCase {
    int Column;  // 1-based
    bool Zero;   // else the sum of columns 4 and 21
  };
  const int n = 40;
  for (const int leaf : {8, 3, 1}) {
    lu::LeafColumns = leaf;
    for (const TCase test : {TCase{38, false}, TCase{11, true}, TCase{40, false}}) {
      SCOPED_TRACE(testing::Message() << "column=" << test.Column << " leaf=" << leaf);
      auto a = RandomMatrix(n);
      for (int r = 1; r <= n; ++r)
        a->SetVal(test.Column, r, test.Zero ? 0.0 : a->GetVal(4, r) + a->GetVal(21, r));
      const std::vector<double> cells = CellsOf(*a);
      int ticks = 0, changes = 0;
      MathFeedBackProc = [&](double) { ++ticks; };
      a->OnChange = [&](TObject*) { ++changes; };
      EXPECT_FALSE(a->Invert());
      EXPECT_EQ(test.Column, ticks);
      EXPECT_EQ(cells, CellsOf(*a));
      EXPECT_EQ(0, changes);
      EXPECT_EQ(0.0, a->Determinant());
      TMatrix L(nullptr), U(nullptr);
      L.Resize(2, 3);
      L.Fill(5);
      int numPerm = 7;
      EXPECT_FALSE(a->LUdecomposition(&L, &U, numPerm));
      EXPECT_EQ(7, numPerm);
      EXPECT_EQ((TRows{{5, 5}, {5, 5}, {5, 5}}), RowsOf(L));
      TDouble2DArray data(n, TDoubleArray(n));
      for (int c = 0; c < n; ++c)
        for (int r = 0; r < n; ++r) data[c][r] = cells[c * n + r];
      const TDouble2DArray before = data;
      EXPECT_EQ(-3, InvertArray(data));
      EXPECT_EQ(before, data);
    }
  }
}

// [[1, 1], [1, 1 + d]] and the same with its rows exchanged: U(1, 1) = d exactly, and the bound
// of its rounding errors is 2·eps·(|1 + d| + 1·1), so d = k·eps is singular up to k = 4. With one
// column per leaf the first column lies left of the second pivot's leaf, so that its verdict
// goes through the bounds on the terms left of the leaf.
TEST_F(MatrixLUTest, SingularityThresholdHoldsForEveryLeafWidth) {
  constexpr double eps = std::numeric_limits<double>::epsilon();
  for (const int leaf : {8, 1}) {
    lu::LeafColumns = leaf;
    for (int k = 1; k <= 8; ++k) {
      const double d = k * eps;
      for (const TRows& rows : {TRows{{1, 1}, {1, 1 + d}}, TRows{{1, 1 + d}, {1, 1}}}) {
        SCOPED_TRACE(testing::Message() << "k=" << k << " leaf=" << leaf);
        const auto a = FromRows(rows);
        const double det = a->Determinant();
        if (k <= 4) {
          EXPECT_EQ(0.0, det);
        } else {
          EXPECT_EQ(rows[0][1] == 1 ? d : -d, det);
        }
        EXPECT_EQ(k > 4, a->Invert());
      }
    }
  }
}

// MatL of the right size has its cells rewritten whole (zeros above the unit diagonal), and MatU
// gets zeros below its diagonal.
TEST_F(MatrixLUTest, LUdecompositionRewritesEveryCellOfItsResults) {
  SetRandSeed(99);
  const int n = 20;
  const auto a = RandomMatrix(n);
  TMatrix L(nullptr), U(nullptr);
  L.Resize(n, n);
  L.Fill(7);
  U.Resize(n, n);
  U.Fill(7);
  int changesL = 0, changesU = 0;
  L.OnChange = [&](TObject*) { ++changesL; };
  U.OnChange = [&](TObject*) { ++changesU; };
  int numPerm = 0;
  ASSERT_TRUE(a->LUdecomposition(&L, &U, numPerm));
  EXPECT_EQ(1, changesL);
  EXPECT_EQ(1, changesU);
  int faults = 0;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) {
      if (c > r) faults += L.GetVal(c, r) != 0.0;
      if (c == r) faults += L.GetVal(c, r) != 1.0;
      if (c < r) faults += U.GetVal(c, r) != 0.0;
    }
  EXPECT_EQ(0, faults);
  const TRows product = Product(L, U);
  double largest = 0.0;
  for (int r = 0; r < n; ++r) {
    // Row r of L·U is a row of the matrix.
    double nearest = std::numeric_limits<double>::infinity();
    for (int s = 1; s <= n; ++s) {
      double apart = 0.0;
      for (int c = 0; c < n; ++c)
        apart = std::max(apart, std::abs(product[r][c] - a->GetVal(c + 1, s)));
      nearest = std::min(nearest, apart);
    }
    largest = std::max(largest, nearest);
  }
  EXPECT_LT(largest, 1e-12);
}

// Off-diagonal row and column sums of index i.
std::pair<double, double> OffDiagonalSums(const TMatrix& m, int i) {
  double row = 0, col = 0;
  for (int j = 1; j <= m.NrOfColumns(); ++j)
    if (j != i) {
      row += std::abs(m.GetVal(j, i));
      col += std::abs(m.GetVal(i, j));
    }
  return {row, col};
}

TEST_F(MatrixLUTest, BalanceEqualisesRowsAndColumnsAsASimilarity) {
  const TRows rows = {{1, 100, 1e4, 0}, {0.01, 2, 50, 3}, {1e-4, 0.02, 3, 1e3}, {0, 0.5, 1e-3, 4}};
  auto a = FromRows(rows);
  const double det = a->Determinant();
  ASSERT_TRUE(a->Balance());
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(rows[i - 1][i - 1], a->GetVal(i, i));
    const auto [row, col] = OffDiagonalSums(*a, i);
    EXPECT_LT(std::max(row / col, col / row), 1.05 * 1.05 * 1.05) << i;
  }
  EXPECT_NEAR(det, a->Determinant(), 1e-10 * std::abs(det));

  // Index 2 has a zero row and index 3 a zero column: left alone, no NaN anywhere.
  const TRows zeros = {{1, 5, 0}, {0, 2, 0}, {7, 3, 4}};
  auto b = FromRows(zeros);
  ASSERT_TRUE(b->Balance());
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r) EXPECT_TRUE(std::isfinite(b->GetVal(c, r)));
  EXPECT_EQ(zeros[1], RowsOf(*b)[1]);

  auto nonSquare = FromRows({{1, 2, 3}, {4, 5, 6}});
  EXPECT_FALSE(nonSquare->Balance());
  EXPECT_EQ((TRows{{1, 2, 3}, {4, 5, 6}}), RowsOf(*nonSquare));
}

}  // namespace
}  // namespace zeb

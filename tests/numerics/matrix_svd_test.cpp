// TMatrix norms (with the singular values behind the spectral norm), Diff and CalcHatMatrix.
// Expected values come from numpy 1.24 (linalg.norm, linalg.svd, inv, diff) and, for larger
// matrices, from LAPACK's dgesvd (LAPACKE on OpenBLAS) computed in the test.
#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "numerics/detail/gemm.h"
#include "numerics/detail/svd.h"
#include "numerics/matrix.h"
#include "tests/support/kernel_paths.h"

namespace zeb {
namespace {

using TRows = std::vector<std::vector<double>>;

// A matrix holding Rows[r][c] at (c + 1, r + 1), each cell multiplied by Scale.
std::unique_ptr<TMatrix> FromRows(const TRows& Rows, double Scale = 1.0) {
  auto m = std::make_unique<TMatrix>(nullptr);
  m->SetName("M");
  const int n = static_cast<int>(Rows.size());
  m->Resize(n == 0 ? 0 : static_cast<int>(Rows[0].size()), n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < m->NrOfColumns(); ++c) m->SetVal(c + 1, r + 1, Rows[r][c] * Scale);
  return m;
}

TRows RowsOf(const TMatrix& m) {
  TRows rows(m.NrOfRows(), std::vector<double>(m.NrOfColumns()));
  for (int r = 1; r <= m.NrOfRows(); ++r)
    for (int c = 1; c <= m.NrOfColumns(); ++c) rows[r - 1][c - 1] = m.GetVal(c, r);
  return rows;
}

std::vector<double> SortedSingularValues(const TMatrix& m) {
  std::vector<double> values;
  EXPECT_EQ(svd::TOutcome::Done,
            svd::SingularValues(m.Data(), m.NrOfRows(), m.NrOfColumns(), values, false));
  std::sort(values.rbegin(), values.rend());
  return values;
}

class MatrixSvdTest : public ::testing::Test {
 protected:
  void TearDown() override {
    MathFeedBackProc = nullptr;
    AbortMathProc = false;
  }
};

struct TNormCase {
  const char* Name;
  TRows A;
  double Colwise, Rowwise, Spectral, Frobenius;
  std::vector<double> SingularValues;  // descending
};

const TNormCase kNormCases[] = {
    {"2x2",
     {{1, -2}, {3, 4}},
     6,
     7,
     5.116672736016927,
     5.477225575051661,
     {5.116672736016927, 1.9543950758485487}},
    {"5x3",
     {{1.251, 3.972, 2.757},
      {-2.748, -1.998, 3.736},
      {-4.947, 3.212, 2.971},
      {-0.321, -1.97, -2.216},
      {-2.451, -0.549, 0.045}},
     11.725,
     11.13,
     8.092406161360168,
     10.453040514606265,
     {8.092406161360168, 5.75363181386976, 3.267221980521952}},
    {"3x5",
     {{0.535, 4.955, 2.927, 1.222, 4.89},
      {-2.847, -3.398, 1.125, -4.561, -4.643},
      {0.149, -0.338, 4.172, 1.292, 0.141}},
     9.674,
     16.574,
     10.273556193492757,
     11.887798156092655,
     {10.273556193492757, 5.138197052447469, 3.0614897010061464}},
    {"rank 2",
     {{-0.031, -2.525, 5.0035, -0.031},
      {-4.882, -3.076, -1.1709999999999994, -4.882},
      {1.92, -2.994, 8.868, 1.92},
      {-1.305, -4.963, 7.968500000000001, -1.305}},
     23.011000000000003,
     15.702,
     14.321144815130609,
     16.626066747730803,
     {14.321144815130609, 8.44576264668015, 0, 0}},
    {"column", {{3}, {-4}, {12}}, 19, 12, 13, 13, {13}},
    {"zero", {{0, 0}, {0, 0}}, 0, 0, 0, 0, {0, 0}},
};

// Every norm at the scale of the table and near both ends of the double range, where squares
// of the cells over- or underflow.
TEST_F(MatrixSvdTest, NormsMatchNumpyAtAnyScale) {
  for (const TNormCase& test : kNormCases) {
    for (double scale : {1.0, 1e200, 1e-200}) {
      SCOPED_TRACE(testing::Message() << test.Name << " scale " << scale);
      auto m = FromRows(test.A, scale);
      auto expectRelative = [scale](double Expected, double Actual) {
        EXPECT_NEAR(Expected, Actual / scale, 1e-14 * std::max(1.0, Expected));
      };
      expectRelative(test.Colwise, m->Norm(ntColwise));
      expectRelative(test.Rowwise, m->Norm(ntRowwise));
      expectRelative(test.Frobenius, m->Norm(ntFrobenius));
      expectRelative(test.Spectral, m->Norm(ntSpectral));
      const std::vector<double> values = SortedSingularValues(*m);
      ASSERT_EQ(test.SingularValues.size(), values.size());
      for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(test.SingularValues[i], values[i] / scale, 1e-14 * (1.0 + test.Spectral));
      EXPECT_EQ(RowsOf(*FromRows(test.A, scale)), RowsOf(*m));  // the matrix is not changed
    }
  }
}

// Larger random matrices of both orientations: the singular values keep the Frobenius norm
// (Σσ² = Σ cell²) and, for a square matrix, |det| = Πσ (determinant through the LU factors).
TEST_F(MatrixSvdTest, SingularValuesKeepInvariantsOfLargerMatrices) {
  for (auto [cols, rows] : {std::pair{45, 60}, std::pair{60, 45}, std::pair{30, 30}}) {
    SCOPED_TRACE(testing::Message() << cols << " x " << rows);
    TMatrix m(nullptr);
    m.Resize(cols, rows);
    m.FillRandomUniform(-0.5, 0.5);
    const std::vector<double> values = SortedSingularValues(m);
    double squares = 0.0, logProduct = 0.0;
    for (double value : values) {
      squares += value * value;
      logProduct += std::log(value);
    }
    const double frobenius = m.Norm(ntFrobenius);
    EXPECT_NEAR(frobenius * frobenius, squares, 1e-12 * squares);
    EXPECT_EQ(values[0], m.Norm(ntSpectral));
    if (cols == rows) {
      EXPECT_NEAR(std::log(std::abs(m.Determinant())), logProduct, 1e-10);
    }
  }
}

// ---- singular values against LAPACK ---------------------------------------------------------

// A Rows x Cols matrix (column-major) of rank min(Rows, Cols, Rank): the product of two random
// factors with inner dimension Rank, or plain random cells when Rank is 0.
struct TShapeCase {
  const char* Name;
  int Rows, Cols, Rank;
};

const TShapeCase kShapeCases[] = {
    {"1x1", 1, 1, 0},
    {"1xN", 1, 9, 0},
    {"Nx1", 9, 1, 0},
    {"long single row", 1, 300, 0},
    {"long single column", 300, 1, 0},
    {"square across panels", 97, 97, 0},
    {"square of whole panels", 64, 64, 0},
    {"tall below the QR ratio", 101, 61, 0},
    {"wide below the QR ratio", 61, 101, 0},
    {"tall at the QR ratio", 100, 60, 0},
    {"wide at the QR ratio", 60, 100, 0},
    {"tall", 400, 70, 0},
    {"wide", 70, 400, 0},
    {"rank-deficient square", 130, 130, 50},
    {"rank-deficient tall", 300, 90, 10},
    {"rank-deficient wide", 90, 300, 10},
    {"rank one", 40, 35, 1},
};

std::vector<double> CaseCells(const TShapeCase& Case) {
  std::mt19937_64 generator(20261213);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  auto random = [&](size_t Count) {
    std::vector<double> cells(Count);
    for (double& cell : cells) cell = uniform(generator);
    return cells;
  };
  const size_t rows = Case.Rows, cols = Case.Cols, rank = Case.Rank;
  if (rank == 0) return random(rows * cols);
  const std::vector<double> left = random(rows * rank), right = random(rank * cols);
  std::vector<double> cells(rows * cols, 0.0);
  for (size_t c = 0; c < cols; ++c)
    for (size_t k = 0; k < rank; ++k)
      for (size_t r = 0; r < rows; ++r)
        cells[c * rows + r] += left[k * rows + r] * right[c * rank + k];
  return cells;
}

// The singular values by dgesvd, descending.
std::vector<double> LapackSingularValues(std::vector<double> Cells, int Rows, int Cols) {
  const int count = std::min(Rows, Cols);
  std::vector<double> values(count), superb(std::max(1, count - 1));
  EXPECT_EQ(0, LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'N', 'N', Rows, Cols, Cells.data(), Rows,
                              values.data(), nullptr, 1, nullptr, 1, superb.data()));
  return values;
}

// The reductions run their trailing updates through the product kernel: every path is checked.
class SingularValuePathTest : public test_support::TKernelPathTest<gemm::KernelPaths> {};

// Every shape, also scaled by powers of two near both ends of the double range (where squares
// of the cells over- or underflow), against dgesvd of the unscaled cells. A backward stable
// reduction moves each value by a small multiple of u·σ_max.
TEST_P(SingularValuePathTest, MatchLapackOnEveryShape) {
  for (const TShapeCase& test : kShapeCases) {
    const std::vector<double> cells = CaseCells(test);
    const std::vector<double> expected = LapackSingularValues(cells, test.Rows, test.Cols);
    const double tolerance = 8.0 * std::max(test.Rows, test.Cols) * 0x1p-53 * expected[0];
    for (double scale : {1.0, 0x1p-690, 0x1p690}) {
      SCOPED_TRACE(testing::Message() << test.Name << " scale " << scale);
      TMatrix m(nullptr);
      m.Resize(test.Cols, test.Rows);
      for (size_t i = 0; i < cells.size(); ++i) m.Data()[i] = cells[i] * scale;
      const std::vector<double> values = SortedSingularValues(m);
      ASSERT_EQ(expected.size(), values.size());
      for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(expected[i], values[i] / scale, tolerance) << "value " << i;
      EXPECT_EQ(values[0], m.Norm(ntSpectral));
    }
  }
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(SingularValuePathTest, gemm::KernelPaths);

TEST(SvdHypot, NeitherOverflowsNorUnderflows) {
  EXPECT_DOUBLE_EQ(5e300, svd::Hypot(3e300, -4e300));
  EXPECT_DOUBLE_EQ(5e-300, svd::Hypot(-4e-300, 3e-300));
  EXPECT_EQ(1e300, svd::Hypot(1e300, 1e-300));
  EXPECT_EQ(0.0, svd::Hypot(0.0, -0.0));
}

TEST_F(MatrixSvdTest, SpectralNormTicksAndStopsWithoutErrorOnAbort) {
  auto m = FromRows(kNormCases[1].A);
  int calls = 0;
  MathFeedBackProc = [&](double) { ++calls; };
  AbortMathProc = true;  // a stale flag must not stop the new run
  const double before = ProcStat;
  EXPECT_NEAR(kNormCases[1].Spectral, m->Norm(ntSpectral), 1e-14 * kNormCases[1].Spectral);
  EXPECT_EQ(6, calls);  // 3 reduction columns, 3 singular values
  EXPECT_EQ(before + 6, ProcStat);

  for (int stopAt : {2, 5}) {
    calls = 0;
    MathFeedBackProc = [&](double) { AbortMathProc = ++calls == stopAt; };
    EXPECT_EQ(0.0, m->Norm(ntSpectral));
    EXPECT_EQ(stopAt, calls);
  }
}

// A matrix long enough for the QR factorisation first and wider than one panel: one tick per
// column of the bidiagonal reduction and per value (the factorisation does not tick), and an
// abort in the second panel stops the reduction there.
TEST_F(MatrixSvdTest, SpectralNormTicksOncePerColumnAcrossPanels) {
  TMatrix m(nullptr);
  m.Resize(40, 100);
  m.FillRandomUniform(-1.0, 1.0);
  int calls = 0;
  MathFeedBackProc = [&](double) { ++calls; };
  const double before = ProcStat;
  EXPECT_LT(0.0, m.Norm(ntSpectral));
  EXPECT_EQ(80, calls);
  EXPECT_EQ(before + 80, ProcStat);

  calls = 0;
  MathFeedBackProc = [&](double) { AbortMathProc = ++calls == 35; };
  EXPECT_EQ(0.0, m.Norm(ntSpectral));
  EXPECT_EQ(35, calls);
}

// Cells near the ends of the double range: a 3 x 3 matrix of equal cells c has rank one and
// spectral norm 3·c, also when squares of the cells (or the norm itself) leave the range.
TEST_F(MatrixSvdTest, SpectralNormOfExtremeCells) {
  const double inf = std::numeric_limits<double>::infinity();
  for (auto [cell, expected] : {std::pair{5e307, 1.5e308}, {1e308, inf}, {1e-310, 3e-310}}) {
    SCOPED_TRACE(cell);
    TMatrix m(nullptr);
    m.Resize(3, 3);
    m.Fill(cell);
    const double norm = m.Norm(ntSpectral);
    if (expected == inf)
      EXPECT_EQ(inf, norm);
    else
      EXPECT_NEAR(expected, norm, 1e-12 * expected);
  }
}

// The sums carry NaN and infinity through (as numpy does); the singular values cannot be computed.
TEST_F(MatrixSvdTest, NormsOfNonFiniteCells) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf}) {
    SCOPED_TRACE(bad);
    auto m = FromRows({{1, 2}, {3, bad}, {5, 6}});
    for (TNormType nt : {ntColwise, ntRowwise, ntFrobenius}) {
      const double norm = m->Norm(nt);
      EXPECT_TRUE(std::isnan(bad) ? std::isnan(norm) : norm == inf) << int(nt);
    }
    EXPECT_THROW(m->Norm(ntSpectral), EZEBMatrixError);
  }
}

TEST_F(MatrixSvdTest, NormsOfEmptyMatrixAreZero) {
  TMatrix m(nullptr);
  m.Resize(0, 3);
  for (TNormType nt : {ntColwise, ntRowwise, ntSpectral, ntFrobenius}) EXPECT_EQ(0.0, m.Norm(nt));
}

TEST_F(MatrixSvdTest, DiffTakesForwardDifferencesAndDropsRows) {
  const TRows data = {{1, 2}, {4, -1}, {9, 3}, {16, 0.5}, {25, 7}};
  struct {
    int Order;
    TRows Expected;
  } const cases[] = {
      {1, {{3, -3}, {5, 4}, {7, -2.5}, {9, 6.5}}},
      {3, {{0, -13.5}, {0, 15.5}}},
      {0, data},   // below 1: nothing
      {5, data},   // not below the row count: nothing
      {11, data},  // above the largest order: nothing
  };
  for (const auto& test : cases) {
    auto m = FromRows(data);
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    m->Diff(test.Order);
    EXPECT_EQ(test.Expected, RowsOf(*m)) << "order " << test.Order;
    EXPECT_EQ(test.Expected == data ? 0 : 1, changes);
  }
  auto tall = std::make_unique<TMatrix>(nullptr);
  tall->Resize(1, 12);
  for (int r = 1; r <= 12; ++r) tall->SetVal(1, r, std::pow(2.0, r));
  tall->Diff(10);  // the 10th differences of 2^r are 2^r again
  EXPECT_EQ((TRows{{2}, {4}}), RowsOf(*tall));
}

// The hat matrix is made of products: checked on every path of the product kernel.
class HatMatrixPathTest : public test_support::TKernelPathTest<gemm::KernelPaths> {};

TEST_P(HatMatrixPathTest, MatchesNumpy) {
  const TRows X = {{1.98, -2.073, -1.394}, {2.282, 0.059, 2.083},   {0.838, 1.451, -2.451},
                   {0.247, 0.047, 2.228},  {-0.832, 0.589, -2.644}, {-0.674, -1.062, -2.099}};
  const TRows expected = {{0.8448732811122271, 0.20153161526761226, -0.0038419437074626054,
                           -0.12583748277069753, -0.07123981967753751, 0.2636711654946534},
                          {0.20153161526761218, 0.5661104844064695, 0.17516045168577468,
                           0.1491055879341356, -0.24203706892557011, -0.3058084514481884},
                          {-0.003841943707462549, 0.17516045168577465, 0.7722442859372022,
                           -0.19607859995746066, 0.295891894273522, -0.1385217454058245},
                          {-0.12583748277069753, 0.1491055879341356, -0.19607859995746066,
                           0.17377862424802729, -0.20170602233442167, -0.16241899141414548},
                          {-0.07123981967753747, -0.24203706892557011, 0.295891894273522,
                           -0.2017060223344217, 0.2980865844579802, 0.13166846790192047},
                          {0.26367116549465336, -0.3058084514481884, -0.1385217454058245,
                           -0.16241899141414548, 0.13166846790192047, 0.3449067398380937}};
  auto x = FromRows(X);
  int changes = 0;
  x->OnChange = [&](TObject*) { ++changes; };
  TMatrix hat(nullptr);
  ASSERT_TRUE(x->CalcHatMatrix(&hat));
  ASSERT_EQ(6, hat.NrOfColumns());
  ASSERT_EQ(6, hat.NrOfRows());
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_NEAR(expected[r][c], hat.GetVal(c + 1, r + 1), 1e-13);
  EXPECT_EQ(0, changes);
  EXPECT_EQ(X, RowsOf(*x));
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(HatMatrixPathTest, gemm::KernelPaths);

TEST_F(MatrixSvdTest, HatMatrixRefusesSingularCrossProductAndAliasing) {
  // The third column is the sum of the first two, so XᵀX is singular.
  auto x = FromRows({{1, 2, 3}, {4, 5, 9}, {7, 8, 15}, {1, 0, 1}});
  TMatrix hat(nullptr);
  hat.Resize(2, 2);
  hat.Fill(7.0);
  EXPECT_FALSE(x->CalcHatMatrix(&hat));
  EXPECT_EQ((TRows{{7, 7}, {7, 7}}), RowsOf(hat));
  EXPECT_FALSE(x->CalcHatMatrix(nullptr));
  EXPECT_THROW(x->CalcHatMatrix(x.get()), EZEBMatrixError);
}

}  // namespace
}  // namespace zeb

// Matrix products, matrix-vector products and the cross-product matrix (Square) of TMatrix, and
// the product kernel behind them on every instruction-set path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "numerics/gemm.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"

namespace zeb {
namespace {

using TRows = std::vector<std::vector<double>>;

// A matrix from its rows as written on paper (cell (c, r) = Rows[r-1][c-1]).
std::unique_ptr<TMatrix> FromRows(const TRows& Rows) {
  auto m = std::make_unique<TMatrix>(nullptr);
  m->Resize(static_cast<int>(Rows[0].size()), static_cast<int>(Rows.size()));
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c)
      m->SetVal(static_cast<int>(c) + 1, static_cast<int>(r) + 1, Rows[r][c]);
  return m;
}

std::unique_ptr<TMatrix> RandomMatrix(int Cols, int Rows, unsigned Seed) {
  auto m = std::make_unique<TMatrix>(nullptr);
  m->Resize(Cols, Rows);
  std::mt19937_64 Gen(Seed);
  std::uniform_real_distribution<double> Uniform(-1.0, 1.0);
  for (int c = 1; c <= Cols; ++c)
    for (int r = 1; r <= Rows; ++r) m->SetVal(c, r, Uniform(Gen));
  return m;
}

std::unique_ptr<TVector> VectorOf(const std::vector<double>& Values) {
  auto v = std::make_unique<TVector>(nullptr);
  v->Resize(static_cast<int>(Values.size()));
  v->CopyFromArray(Values, 1);
  return v;
}

void ExpectCells(const TMatrix& m, const TRows& Rows, double Tol) {
  ASSERT_EQ(m.NrOfRows(), static_cast<int>(Rows.size()));
  ASSERT_EQ(m.NrOfColumns(), static_cast<int>(Rows[0].size()));
  for (size_t r = 0; r < Rows.size(); ++r)
    for (size_t c = 0; c < Rows[r].size(); ++c)
      EXPECT_NEAR(m.GetVal(static_cast<int>(c) + 1, static_cast<int>(r) + 1), Rows[r][c], Tol)
          << "cell (" << c + 1 << ", " << r + 1 << ")";
}

// The textbook triple loop on cells: Res(c, r) = Σ_i op(A)(i, r)·op(B)(c, i).
TRows NaiveProduct(const TMatrix& A, bool TransA, const TMatrix& B, bool TransB) {
  auto a = [&](int Row, int Inner) { return TransA ? A.GetVal(Row, Inner) : A.GetVal(Inner, Row); };
  auto b = [&](int Inner, int Col) { return TransB ? B.GetVal(Inner, Col) : B.GetVal(Col, Inner); };
  const int M = TransA ? A.NrOfColumns() : A.NrOfRows();
  const int K = TransA ? A.NrOfRows() : A.NrOfColumns();
  const int N = TransB ? B.NrOfRows() : B.NrOfColumns();
  TRows Res(M, std::vector<double>(N, 0.0));
  for (int r = 1; r <= M; ++r)
    for (int c = 1; c <= N; ++c)
      for (int i = 1; i <= K; ++i) Res[r - 1][c - 1] += a(r, i) * b(i, c);
  return Res;
}

// A (3 rows x 4 columns) and its partners; the expected values were computed with numpy.
const TRows A = {{1.5, -2.0, 0.25, 3.0}, {0.5, 4.0, -1.0, 2.0}, {-3.0, 1.0, 2.5, -0.75}};

// Every test runs once on the automatically chosen kernel path and once on the portable one.
class ProductsTest : public ::testing::TestWithParam<gemm::TKernelPath> {
 protected:
  void SetUp() override { gemm::SetKernelPath(GetParam()); }
  void TearDown() override { gemm::SetKernelPath(gemm::TKernelPath::Auto); }
};

TEST_P(ProductsTest, MatrixProductsMatchNumpy) {
  auto a = FromRows(A);
  auto b = FromRows({{2.0, -1.0}, {0.5, 3.0}, {-1.5, 0.25}, {1.0, -2.0}});
  auto c = FromRows({{1.0, 0.0, -2.0, 0.5}, {3.0, 1.5, 0.25, -1.0}});
  auto d = FromRows({{0.5, -1.0, 2.0}, {1.0, 0.0, -0.5}, {2.0, 3.0, 1.0}});
  TMatrix Res(nullptr);
  ASSERT_TRUE(a->Multiply(b.get(), &Res));
  ExpectCells(Res, {{4.625, -13.4375}, {6.5, 7.25}, {-10.0, 8.125}}, 1e-14);
  ASSERT_TRUE(a->MultiplyTransposed(c.get(), &Res));
  ExpectCells(Res, {{2.5, -1.4375}, {3.5, 5.25}, {-8.375, -6.125}}, 1e-14);
  ASSERT_TRUE(a->TransposeAndMultiply(d.get(), &Res));
  ExpectCells(Res,
              {{-4.75, -10.5, -0.25}, {5.0, 5.0, -5.0}, {4.125, 7.25, 3.5}, {2.0, -5.25, 4.25}},
              1e-14);
}

TEST_P(ProductsTest, VectorProductsMatchNumpy) {
  auto a = FromRows(A);
  auto v = VectorOf({1.0, -2.0, 0.5, 3.0});
  auto w = VectorOf({2.0, -1.0, 0.5});
  TVector Res(nullptr);
  ASSERT_TRUE(a->Multiply(v.get(), &Res));
  const std::vector<double> Av = {14.625, -2.0, -6.0};
  ASSERT_EQ(Res.NrOfElem(), 3);
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(Res.Elem(i), Av[i - 1], 1e-14);
  ASSERT_TRUE(a->TransposeAndMultiply(w.get(), &Res));
  const std::vector<double> Atw = {1.0, -7.5, 2.75, 3.625};
  ASSERT_EQ(Res.NrOfElem(), 4);
  for (int i = 1; i <= 4; ++i) EXPECT_NEAR(Res.Elem(i), Atw[i - 1], 1e-14);
  // Wrong lengths: false, the result untouched.
  EXPECT_FALSE(a->Multiply(w.get(), &Res));
  EXPECT_FALSE(a->TransposeAndMultiply(v.get(), &Res));
  EXPECT_FALSE(a->Multiply(v.get(), nullptr));
  EXPECT_EQ(Res.NrOfElem(), 4);
  EXPECT_EQ(Res.Elem(2), -7.5);
}

// Odd sizes that cross the blocking of the kernel in every dimension, against the triple loop.
TEST_P(ProductsTest, RandomOddSizesMatchTripleLoop) {
  struct TCase {
    int M, N, K;
  };
  for (TCase s : {TCase{1, 1, 1}, TCase{7, 5, 3}, TCase{13, 1, 29}, TCase{1, 17, 9},
                  TCase{37, 23, 301}, TCase{211, 67, 45}, TCase{3, 2050, 2}}) {
    SCOPED_TRACE(testing::Message() << s.M << " x " << s.N << " x " << s.K);
    const double Tol = 1e-14 * s.K;
    TMatrix Res(nullptr);
    auto a = RandomMatrix(s.K, s.M, 1);   // M x K
    auto b = RandomMatrix(s.N, s.K, 2);   // K x N
    auto bt = RandomMatrix(s.K, s.N, 3);  // N x K
    auto at = RandomMatrix(s.M, s.K, 4);  // K x M
    ASSERT_TRUE(a->Multiply(b.get(), &Res));
    ExpectCells(Res, NaiveProduct(*a, false, *b, false), Tol);
    ASSERT_TRUE(a->MultiplyTransposed(bt.get(), &Res));
    ExpectCells(Res, NaiveProduct(*a, false, *bt, true), Tol);
    ASSERT_TRUE(at->TransposeAndMultiply(b.get(), &Res));
    ExpectCells(Res, NaiveProduct(*at, true, *b, false), Tol);
  }
}

// The kernel on sub-matrices (leading dimensions beyond the row count), with Alpha and Beta, for
// all four orientations; Beta = 0 must ignore whatever C held, NaN included.
TEST_P(ProductsTest, KernelHonoursLeadingDimensionsAlphaAndBeta) {
  const int M = 19, N = 11, K = 27, Ld = 40;
  std::mt19937_64 Gen(7);
  std::uniform_real_distribution<double> Uniform(-1.0, 1.0);
  std::vector<double> a(Ld * Ld), b(Ld * Ld), c0(Ld * Ld);
  for (double* v : {a.data(), b.data(), c0.data()})
    for (int i = 0; i < Ld * Ld; ++i) v[i] = Uniform(Gen);
  for (gemm::TOp OpA : {gemm::TOp::NoTrans, gemm::TOp::Trans})
    for (gemm::TOp OpB : {gemm::TOp::NoTrans, gemm::TOp::Trans})
      for (double Beta : {0.0, -0.5}) {
        auto ElemA = [&](int i, int p) {
          return OpA == gemm::TOp::NoTrans ? a[i + p * Ld] : a[p + i * Ld];
        };
        auto ElemB = [&](int p, int j) {
          return OpB == gemm::TOp::NoTrans ? b[p + j * Ld] : b[j + p * Ld];
        };
        std::vector<double> c = c0;
        if (Beta == 0.0) c[Ld + 1] = std::nan("");
        gemm::Gemm(OpA, OpB, M, N, K, 1.5, a.data(), Ld, b.data(), Ld, Beta, c.data(), Ld);
        for (int j = 0; j < Ld; ++j)
          for (int i = 0; i < Ld; ++i) {
            double Expected = c0[i + j * Ld];  // outside the M x N block: untouched
            if (i < M && j < N) {
              double Sum = 0.0;
              for (int p = 0; p < K; ++p) Sum += ElemA(i, p) * ElemB(p, j);
              Expected = 1.5 * Sum + Beta * c0[i + j * Ld];
            }
            ASSERT_NEAR(c[i + j * Ld], Expected, 1e-13) << i << ", " << j;
          }
      }
}

}  // namespace

namespace gemm {
void PrintTo(TKernelPath path, std::ostream* out) {
  constexpr const char* kNames[] = {"Auto", "Avx2", "Portable"};
  *out << kNames[static_cast<int>(path)];
}
}  // namespace gemm

namespace {

INSTANTIATE_TEST_SUITE_P(Paths, ProductsTest,
                         ::testing::Values(gemm::TKernelPath::Auto, gemm::TKernelPath::Avx2,
                                           gemm::TKernelPath::Portable));

TEST(MatrixProducts, SizeMismatchAndNilGiveFalseAndLeaveTheResult) {
  auto a = RandomMatrix(2, 3, 1);  // 2 columns x 3 rows
  TMatrix Res(nullptr);
  ASSERT_TRUE(a->Multiply(RandomMatrix(4, 2, 2).get(), &Res));
  EXPECT_EQ(Res.NrOfColumns(), 4);
  EXPECT_EQ(Res.NrOfRows(), 3);
  const double Kept = Res.GetVal(4, 3);
  auto Wrong = RandomMatrix(4, 3, 3);
  EXPECT_FALSE(a->Multiply(Wrong.get(), &Res));
  EXPECT_FALSE(a->MultiplyTransposed(Wrong.get(), &Res));
  EXPECT_FALSE(a->TransposeAndMultiply(RandomMatrix(3, 4, 4).get(), &Res));
  EXPECT_FALSE(a->Multiply(nullptr, &Res));
  EXPECT_FALSE(a->Multiply(Wrong.get(), nullptr));
  EXPECT_EQ(Res.NrOfColumns(), 4);
  EXPECT_EQ(Res.GetVal(4, 3), Kept);
}

TEST(MatrixProducts, ResultThatIsAnOperandIsRefused) {
  auto a = RandomMatrix(3, 3, 1);
  auto b = RandomMatrix(3, 3, 2);
  const double Before = a->GetVal(2, 2);
  EXPECT_THROW(a->Multiply(b.get(), a.get()), EZEBMatrixError);
  EXPECT_THROW(a->Multiply(b.get(), b.get()), EZEBMatrixError);
  EXPECT_THROW(a->MultiplyTransposed(a.get(), a.get()), EZEBMatrixError);
  EXPECT_THROW(a->TransposeAndMultiply(b.get(), b.get()), EZEBMatrixError);
  EXPECT_THROW(a->Square(a.get(), 1.0), EZEBMatrixError);
  EXPECT_EQ(a->GetVal(2, 2), Before);
  // The product of a matrix with itself into a third matrix is fine.
  TMatrix Res(nullptr);
  EXPECT_TRUE(a->Multiply(a.get(), &Res));
}

TEST(MatrixProducts, EventsPerResultCellAndOnceForTheOperand) {
  auto a = RandomMatrix(4, 3, 1);
  auto b = RandomMatrix(2, 4, 2);
  TMatrix Res(nullptr);
  Res.Resize(2, 3);  // already the right size: only the cell events
  int ResEvents = 0, SelfEvents = 0, OtherEvents = 0;
  Res.OnChange = [&](TObject*) { ++ResEvents; };
  a->OnChange = [&](TObject*) { ++SelfEvents; };
  b->OnChange = [&](TObject*) { ++OtherEvents; };
  ASSERT_TRUE(a->Multiply(b.get(), &Res));
  EXPECT_EQ(ResEvents, 6);
  EXPECT_EQ(SelfEvents, 1);
  EXPECT_EQ(OtherEvents, 0);
}

// ---- Square -------------------------------------------------------------------------------------

class SquareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AbortMathProc = false;
    MathFeedBackProc = nullptr;
  }
  void TearDown() override {
    AbortMathProc = false;
    MathFeedBackProc = nullptr;
    gemm::SetKernelPath(gemm::TKernelPath::Auto);
  }
};

TEST_F(SquareTest, MatchesNumpyOnAllThreadCounts) {
  auto a = FromRows(A);
  const TRows Expected = {{4.6, -1.6, -3.05, 3.1},
                          {-1.6, 8.4, -0.8, 0.5},
                          {-3.05, -0.8, 2.925, -1.25},
                          {3.1, 0.5, -1.25, 5.425}};
  for (int Threads : {0, 1, 4}) {
    TMatrix Res(nullptr);
    ASSERT_TRUE(a->Square(&Res, 2.5, Threads));
    ExpectCells(Res, Expected, 1e-14);
  }
}

// Several column blocks, an uneven last one, more threads than processors: the result is the
// single-threaded one bit for bit, exactly symmetric, and equal to the triple loop; on the
// portable kernel path too.
TEST_F(SquareTest, ThreadedEqualsSingleThreadedBitForBit) {
  auto a = RandomMatrix(251, 61, 5);
  for (gemm::TKernelPath Path :
       {gemm::TKernelPath::Auto, gemm::TKernelPath::Avx2, gemm::TKernelPath::Portable}) {
    gemm::SetKernelPath(Path);
    TMatrix Single(nullptr), Threaded(nullptr);
    const double Before = ProcStat;
    ASSERT_TRUE(a->Square(&Single, 3.0, 1));
    EXPECT_EQ(ProcStat - Before, 251.0);
    ASSERT_TRUE(a->Square(&Threaded, 3.0, 5));
    EXPECT_EQ(ProcStat - Before, 502.0);
    ASSERT_EQ(Threaded.NrOfColumns(), 251);
    ASSERT_EQ(Threaded.NrOfRows(), 251);
    for (int c = 1; c <= 251; ++c)
      for (int r = 1; r <= 251; ++r) {
        ASSERT_EQ(Threaded.GetVal(c, r), Single.GetVal(c, r)) << c << ", " << r;
        ASSERT_EQ(Single.GetVal(c, r), Single.GetVal(r, c));
      }
    TRows Naive = NaiveProduct(*a, true, *a, false);
    for (auto& Row : Naive)
      for (double& x : Row) x /= 3.0;
    ExpectCells(Single, Naive, 1e-12);
  }
}

TEST_F(SquareTest, ZeroOrNaNNormAndNilResultAreRefused) {
  auto a = RandomMatrix(3, 4, 1);
  TMatrix Res(nullptr);
  EXPECT_FALSE(a->Square(&Res, 0.0, 1));
  EXPECT_FALSE(a->Square(&Res, std::nan(""), 2));
  EXPECT_FALSE(a->Square(nullptr, 1.0));
  EXPECT_EQ(Res.NrOfColumns(), 1);
  EXPECT_EQ(Res.GetVal(1, 1), 0.0);
}

// An abort raised from the progress callback stops Square with false and no exception, also
// when the callback sets it after the last column; a stale abort flag from an earlier routine
// does not stop it, since Square clears the flag when it starts.
TEST_F(SquareTest, AbortFromFeedbackStopsWithFalse) {
  auto a = RandomMatrix(300, 50, 9);
  for (int Threads : {1, 2, 4}) {
    SCOPED_TRACE(Threads);
    int Calls = 0;
    MathFeedBackProc = [&](double) {
      ++Calls;
      AbortMathProc = true;
    };
    TMatrix Res(nullptr);
    const double Before = ProcStat;
    EXPECT_FALSE(a->Square(&Res, 1.0, Threads));
    EXPECT_EQ(Calls, 1);
    if (Threads == 1) {  // stopped after the first block of columns
      EXPECT_GT(ProcStat - Before, 0.0);
      EXPECT_LT(ProcStat - Before, 300.0);
    }
    MathFeedBackProc = nullptr;
    ASSERT_TRUE(AbortMathProc);
    EXPECT_TRUE(a->Square(&Res, 1.0, Threads));
  }
}

// An exception from the progress callback leaves Square with every worker joined (a thread left
// running would end the process) and reaches the caller unchanged.
TEST_F(SquareTest, ExceptionFromFeedbackPropagatesAfterTheWorkersEnd) {
  auto a = RandomMatrix(300, 50, 9);
  MathFeedBackProc = [](double) { throw std::runtime_error("stop"); };
  for (int Threads : {1, 2}) {
    TMatrix Res(nullptr);
    EXPECT_THROW(a->Square(&Res, 1.0, Threads), std::runtime_error);
  }
}

}  // namespace
}  // namespace zeb

// Matrix products, matrix-vector products and the cross-product matrix (Square) of TMatrix, and
// the product kernel behind them on every instruction-set path.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "numerics/detail/gemm.h"
#include "numerics/matrix.h"
#include "numerics/vector.h"
#include "tests/support/kernel_paths.h"

namespace zeb {
namespace {

using test_support::Gamma;
// Unit roundoff of double and of the 80-bit long double the references below sum in.
constexpr double u = 0x1p-53, uLong = 0x1p-64;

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

// Every test runs once on each path of the product kernel.
class ProductsTest : public test_support::TKernelPathTest<gemm::KernelPaths> {};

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

// The vector products against a long double loop, within the stated bound, also when the result
// is the operand vector itself (the product is formed before the operand is overwritten).
TEST_P(ProductsTest, VectorProductsMayOverwriteTheirOperand) {
  std::mt19937_64 Gen(11);
  std::uniform_real_distribution<double> Uniform(-1.0, 1.0);
  for (int n : {1, 9, 33}) {
    auto a = RandomMatrix(n, n, 12);
    for (bool Trans : {false, true}) {
      SCOPED_TRACE(testing::Message() << n << (Trans ? " transposed" : ""));
      std::vector<double> x(n);
      for (double& v : x) v = Uniform(Gen);
      auto v = VectorOf(x);
      ASSERT_TRUE(Trans ? a->TransposeAndMultiply(v.get(), v.get())
                        : a->Multiply(v.get(), v.get()));
      ASSERT_EQ(v->NrOfElem(), n);
      for (int i = 1; i <= n; ++i) {
        long double Sum = 0, Magnitude = 0;
        for (int k = 1; k <= n; ++k) {
          const long double Term =
              static_cast<long double>(Trans ? a->GetVal(i, k) : a->GetVal(k, i)) * x[k - 1];
          Sum += Term;
          Magnitude += std::abs(Term);
        }
        EXPECT_NEAR(v->Elem(i), static_cast<double>(Sum),
                    (Gamma(n + 2) + Gamma(n + 2, uLong)) * static_cast<double>(Magnitude))
            << "element " << i;
      }
    }
  }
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

struct TShape {
  int M, N, K;
};

// Gemm on one shape against a long double triple loop, for all four orientations, with Alpha
// and Beta (0, 1 and another), on sub-matrices that start off alignment and have leading dimensions
// beyond their row counts. Each element stays within the bound the kernel states, and within twice
// that bound of the portable path. Beta = 0 ignores whatever C held, NaN included, and cells
// outside the M x N block stay untouched. Run is evaluated on the portable path by OnPortable.
template <class TOnPortable>
void ExpectGemmWithinItsBound(TShape s, std::mt19937_64& Gen, TOnPortable&& OnPortable) {
  std::uniform_real_distribution<double> Uniform(-1.0, 1.0);
  for (gemm::TOp OpA : {gemm::TOp::NoTrans, gemm::TOp::Trans})
    for (gemm::TOp OpB : {gemm::TOp::NoTrans, gemm::TOp::Trans})
      for (auto [Alpha, Beta] :
           {std::pair{1.0, 0.0}, std::pair{-0.75, 0.5}, std::pair{-1.0, 1.0}}) {
        SCOPED_TRACE(testing::Message() << s.M << " x " << s.N << " x " << s.K << " ops "
                                        << int(OpA) << int(OpB) << " beta " << Beta);
        // Stored shapes of A and B with 3 spare rows; the operands start one cell in.
        const bool PlainA = OpA == gemm::TOp::NoTrans, PlainB = OpB == gemm::TOp::NoTrans;
        const int RowsA = (PlainA ? s.M : s.K) + 3, ColsA = PlainA ? s.K : s.M;
        const int RowsB = (PlainB ? s.K : s.N) + 3, ColsB = PlainB ? s.N : s.K;
        const int LdC = s.M + 2;
        std::vector<double> a(RowsA * (ColsA + 1)), b(RowsB * (ColsB + 1)), c0(LdC * (s.N + 1));
        for (auto* v : {&a, &b, &c0})
          for (double& x : *v) x = Uniform(Gen);
        auto ElemA = [&](int i, int p) {
          return PlainA ? a[1 + i + p * RowsA] : a[1 + p + i * RowsA];
        };
        auto ElemB = [&](int p, int j) {
          return PlainB ? b[1 + p + j * RowsB] : b[1 + j + p * RowsB];
        };
        std::vector<double> c = c0;
        if (Beta == 0.0 && s.M > 0)
          for (int j = 0; j < s.N; ++j) c[1 + j * LdC] = std::nan("");
        auto Run = [&] {
          std::vector<double> Out = c;
          gemm::Gemm(OpA, OpB, s.M, s.N, s.K, Alpha, a.data() + 1, RowsA, b.data() + 1, RowsB, Beta,
                     Out.data() + 1, LdC);
          return Out;
        };
        const std::vector<double> Here = Run(), Portable = OnPortable(Run);
        for (int j = 0; j <= s.N; ++j)
          for (int i = 0; i < LdC; ++i) {
            const size_t Cell = i + j * LdC;
            if (i == 0 || i > s.M || j == s.N) {
              ASSERT_EQ(Here[Cell], c[Cell]) << "outside cell " << i << ", " << j;
              continue;
            }
            long double Sum = 0, Magnitude = 0;
            for (int p = 0; p < s.K; ++p) {
              const long double Term = static_cast<long double>(ElemA(i - 1, p)) * ElemB(p, j);
              Sum += Term;
              Magnitude += std::abs(Term);
            }
            const double Old = Beta * c0[Cell];
            const double Exact = static_cast<double>(Alpha * Sum + Old);
            const double Scale = static_cast<double>(std::abs(Alpha) * Magnitude) + std::abs(Old);
            const double Bound = (Gamma(s.K + 2) + Gamma(s.K + 2, uLong)) * Scale;
            ASSERT_LE(std::abs(Here[Cell] - Exact), Bound + u * std::abs(Exact))
                << "cell " << i << ", " << j;
            ASSERT_LE(std::abs(Here[Cell] - Portable[Cell]), 2 * Gamma(s.K + 2) * Scale)
                << "cell " << i << ", " << j;
          }
      }
}

// Shapes that end inside and on every tile, panel and block edge of the paths (tiles of 4 or 8
// rows by 6 columns, and of 8, 16 or 24 rows by 8 columns; KC = 256, MC = 192, panels of op(B)
// of NC = 2040 columns, the last one stretched to up to 2550 columns). The lower edge of the
// product takes the narrowest tile that holds its rows, exactly (4, 16, 32, 40) or with padding
// (1, 12, 20, 47), in a single panel (C scaled inside the tiles) and in several.
TEST_P(ProductsTest, KernelStaysWithinItsStatedBound) {
  const TShape Shapes[] = {
      {1, 2, 1},     {8, 6, 16},    {9, 7, 15},    {24, 8, 63},   {25, 9, 64},   {23, 5, 65},
      {15, 16, 255}, {16, 15, 256}, {17, 13, 257}, {193, 14, 3},  {191, 7, 513}, {3, 2041, 4},
      {5, 3, 4099},  {37, 1, 65},   {7, 4, 0},     {0, 3, 5},     {4, 0, 5},     {4, 9, 1},
      {12, 6, 2},    {16, 16, 1},   {20, 12, 257}, {32, 8, 5},    {40, 17, 3},   {47, 6, 2},
      {1, 8, 257},   {16, 2041, 3}, {16, 24, 257}, {25, 2550, 2}, {9, 2551, 2},  {30, 5000, 1}};
  std::mt19937_64 Gen(7);
  for (TShape s : Shapes)
    ExpectGemmWithinItsBound(s, Gen, [](auto Run) { return OnPortable(Run); });
}

// Matrix-vector shapes (N = 1): row and column counts around the vector widths (4 and 8) and
// the column steps (4 and 8 columns), and lengths past the chunks of 2048 rows of y (A·x) and of
// 2048 elements of x (Aᵀ·x).
TEST_P(ProductsTest, MatrixVectorStaysWithinItsStatedBound) {
  const int Edges[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 33, 100, 1000};
  std::mt19937_64 Gen(8);
  auto Check = [&](int M, int K) {
    ExpectGemmWithinItsBound({M, 1, K}, Gen, [](auto Run) { return OnPortable(Run); });
  };
  for (int M : Edges)
    for (int K : Edges) Check(M, K);
  for (auto [Long, Short] : {std::pair{2049, 9}, std::pair{4099, 6}}) {
    Check(Long, Short);
    Check(Short, Long);
  }
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(ProductsTest, gemm::KernelPaths);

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

// Several column blocks, an uneven last one, more threads than processors: on every path the
// result is the single-threaded one bit for bit, exactly symmetric, and within the stated bound
// (one rounding more for the division by Norm) of the exact cross products.
class SquarePathTest : public test_support::TKernelPathTest<gemm::KernelPaths> {};

TEST_P(SquarePathTest, ThreadedEqualsSingleThreadedBitForBit) {
  auto a = RandomMatrix(251, 61, 5);
  const double Norm = 3.0;
  TMatrix Single(nullptr), Threaded(nullptr);
  const double Before = ProcStat;
  ASSERT_TRUE(a->Square(&Single, Norm, 1));
  EXPECT_EQ(ProcStat - Before, 251.0);
  ASSERT_TRUE(a->Square(&Threaded, Norm, 5));
  EXPECT_EQ(ProcStat - Before, 502.0);
  ASSERT_EQ(Threaded.NrOfColumns(), 251);
  ASSERT_EQ(Threaded.NrOfRows(), 251);
  const int K = a->NrOfRows();
  for (int c = 1; c <= 251; ++c)
    for (int r = 1; r <= 251; ++r) {
      ASSERT_EQ(Threaded.GetVal(c, r), Single.GetVal(c, r)) << c << ", " << r;
      ASSERT_EQ(Single.GetVal(c, r), Single.GetVal(r, c));
      long double Sum = 0, Magnitude = 0;
      for (int k = 1; k <= K; ++k) {
        const long double Term = static_cast<long double>(a->GetVal(r, k)) * a->GetVal(c, k);
        Sum += Term;
        Magnitude += std::abs(Term);
      }
      const double Bound = (Gamma(K + 3) + Gamma(K + 3, uLong)) * Magnitude / Norm;
      ASSERT_LE(std::abs(Single.GetVal(c, r) - static_cast<double>(Sum / Norm)),
                Bound + u * std::abs(static_cast<double>(Sum / Norm)))
          << c << ", " << r;
    }
}

ZEB_INSTANTIATE_FOR_EVERY_PATH(SquarePathTest, gemm::KernelPaths);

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

// Norms of TMatrix (the spectral norm through the singular values), column differencing and the
// hat matrix of least squares.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "numerics/column_major_store.h"
#include "numerics/detail/gemm.h"
#include "numerics/detail/matrix_heap.h"
#include "numerics/detail/svd.h"
#include "numerics/matrix.h"

namespace zeb {

namespace svd {

namespace {

using gemm::TOp;

// Columns per panel of the blocked QR factorisation and bidiagonal reduction: wide enough that
// the trailing updates run as matrix products, narrow enough that the panel work, which is
// matrix-vector work, stays a small share.
constexpr int kPanel = 32;

constexpr double kOne = 1.0;

// A column-major matrix in a buffer with leading dimension Ld.
struct TView {
  double* Data;
  int Ld;
  double* At(int Row, int Col) const { return Data + Row + static_cast<ptrdiff_t>(Col) * Ld; }
  double& operator()(int Row, int Col) const { return *At(Row, Col); }
};

// y := Alpha·op(A)·x + Beta·y with op(A) of M x K (A is M x K for NoTrans, K x M for Trans) and
// x read with stride IncX: the matrix-vector shape of the product kernel.
void Gemv(TOp OpA, int M, int K, double Alpha, const double* A, int LdA, const double* x, int IncX,
          double Beta, double* y) {
  gemm::Gemm(OpA, IncX == 1 ? TOp::NoTrans : TOp::Trans, M, 1, K, Alpha, A, LdA, x, IncX, Beta, y,
             std::max(1, M));
}

// The Euclidean length of x[0 .. Length-1]. The plain sum of squares (x·x, through the dot
// kernel) serves unless it has over- or underflowed; then the cells are scaled by the largest
// magnitude first.
double EuclideanLength(const double* x, int Length) {
  double squares = 0.0;
  Gemv(TOp::Trans, 1, Length, 1.0, x, std::max(1, Length), x, 1, 0.0, &squares);
  if (squares > kSafeLow && squares < kSafeHigh) return std::sqrt(squares);
  double largest = 0.0;
  for (int i = 0; i < Length; ++i) largest = std::max(largest, std::abs(x[i]));
  if (largest == 0.0) return 0.0;
  squares = 0.0;
  for (int i = 0; i < Length; ++i) squares += (x[i] / largest) * (x[i] / largest);
  return largest * std::sqrt(squares);
}

// The Householder reflection H = I - Tau·v·vᵀ (v[0] = 1) that maps the vector (Alpha, x) of
// 1 + Length cells onto (Beta, 0, ..., 0). Alpha becomes Beta, x becomes v[1 ..]; the return
// value is Tau, 0 when x is zero already (H = I).
double MakeReflector(double& Alpha, double* x, int Length) {
  const double tail = EuclideanLength(x, Length);
  if (tail == 0.0) return 0.0;
  const double beta = -std::copysign(Hypot(Alpha, tail), Alpha);
  const double tau = (beta - Alpha) / beta;
  // |Alpha - beta| >= |beta| > 0; its reciprocal is used unless it leaves the normal range.
  const double pivot = Alpha - beta, reciprocal = 1.0 / pivot;
  if (std::isnormal(reciprocal))
    for (int i = 0; i < Length; ++i) x[i] *= reciprocal;
  else
    for (int i = 0; i < Length; ++i) x[i] /= pivot;
  Alpha = beta;
  return tau;
}

// ---- QR factorisation -----------------------------------------------------------------------

// Factors the panel A (Rows x Width, Rows >= Width) column by column: R in its upper triangle,
// the reflectors v below the diagonal (v[0] = 1 implied), their Tau in Taus. Each reflector
// reaches the columns right of it as w = Tau·Aᵀ·v followed by A -= v·wᵀ, one column at a time.
void FactorPanel(TView A, int Rows, int Width, double* Taus, double* w) {
  for (int i = 0; i < Width; ++i) {
    Taus[i] = MakeReflector(A(i, i), A.At(i + 1, i), Rows - i - 1);
    const int right = Width - i - 1;
    if (Taus[i] == 0.0 || right == 0) continue;
    const double beta = A(i, i);
    A(i, i) = 1.0;
    const double* v = A.At(i, i);
    Gemv(TOp::Trans, right, Rows - i, Taus[i], A.At(i, i + 1), A.Ld, v, 1, 0.0, w);
    for (int c = 0; c < right; ++c)
      Gemv(TOp::NoTrans, Rows - i, 1, -w[c], v, A.Ld, &kOne, 1, 1.0, A.At(i, i + 1 + c));
    A(i, i) = beta;
  }
}

// The work space of the blocked QR factorisation: the panel's reflectors with their unit
// diagonal and zeros above it made explicit (Rows x kPanel), the triangular factor T of the
// block reflector, the panel's Taus and weights w, and two kPanel x Cols products.
struct TQrScratch {
  std::vector<double> V, T, Taus, Weights, Product, Scaled;
  TQrScratch(int Rows, int Cols)
      : V(static_cast<size_t>(Rows) * kPanel),
        T(kPanel * kPanel),
        Taus(kPanel),
        Weights(kPanel),
        Product(static_cast<size_t>(kPanel) * Cols),
        Scaled(static_cast<size_t>(kPanel) * Cols) {}
};

// C := Hᵀ·C for the block reflector H = H(0)·…·H(Width-1) = I - V·T·Vᵀ of a factored panel
// (Rows x Width below A's diagonal): V is copied out with its implied cells, T is built column
// by column, and the update runs as three matrix products.
void ApplyPanelTransposed(TView A, int Rows, int Width, TView C, int CCols, TQrScratch& s) {
  TView V{s.V.data(), Rows}, T{s.T.data(), Width};
  for (int i = 0; i < Width; ++i) {
    std::fill(V.At(0, i), V.At(i, i), 0.0);
    V(i, i) = 1.0;
    std::copy(A.At(i + 1, i), A.At(Rows, i), V.At(i + 1, i));
  }
  // T(0:i, i) = -Tau_i·T(0:i, 0:i)·V(:, 0:i)ᵀ·v_i; v_i is zero above row i.
  for (int i = 0; i < Width; ++i) {
    std::fill(T.At(i + 1, i), T.At(Width, i), 0.0);
    T(i, i) = s.Taus[i];
    Gemv(TOp::Trans, i, Rows - i, 1.0, V.At(i, 0), V.Ld, V.At(i, i), 1, 0.0, T.At(0, i));
    for (int r = 0; r < i; ++r) {
      double sum = 0.0;
      for (int k = r; k < i; ++k) sum += T(r, k) * T(k, i);
      T(r, i) = -s.Taus[i] * sum;
    }
  }
  gemm::Gemm(TOp::Trans, TOp::NoTrans, Width, CCols, Rows, 1.0, V.Data, V.Ld, C.Data, C.Ld, 0.0,
             s.Product.data(), Width);
  gemm::Gemm(TOp::Trans, TOp::NoTrans, Width, CCols, Width, 1.0, T.Data, T.Ld, s.Product.data(),
             Width, 0.0, s.Scaled.data(), Width);
  gemm::Gemm(TOp::NoTrans, TOp::NoTrans, Rows, CCols, Width, -1.0, V.Data, V.Ld, s.Scaled.data(),
             Width, 1.0, C.Data, C.Ld);
}

// Householder QR of the Rows x Cols matrix A (Rows >= Cols), a panel of kPanel columns at a
// time: R ends in the upper triangle; the reflectors, left below it, are not needed further.
void FactorQr(TView A, int Rows, int Cols) {
  TQrScratch scratch(Rows, Cols);
  for (int j = 0; j < Cols; j += kPanel) {
    const int width = std::min(kPanel, Cols - j);
    FactorPanel(TView{A.At(j, j), A.Ld}, Rows - j, width, scratch.Taus.data(),
                scratch.Weights.data());
    if (j + width < Cols)
      ApplyPanelTransposed(TView{A.At(j, j), A.Ld}, Rows - j, width,
                           TView{A.At(j, j + width), A.Ld}, Cols - j - width, scratch);
  }
}

// ---- bidiagonal reduction -------------------------------------------------------------------

// The work space of the blocked bidiagonal reduction of a Rows x Cols matrix: the panel's
// accumulated products X (Rows x kPanel) and Y (Cols x kPanel) and one row.
struct TBidiagonalScratch {
  std::vector<double> X, Y, Row;
  TBidiagonalScratch(int Rows, int Cols)
      : X(static_cast<size_t>(Rows) * kPanel), Y(static_cast<size_t>(Cols) * kPanel), Row(Cols) {}
};

// Reduces the first Width columns and rows of A (Rows x Cols, Rows >= Cols) to upper bidiagonal
// form: Diagonal[i] and Super[i] (the cell right of Diagonal[i]) for i < Width. The rest of A
// is left as it was; with the returned X and Y it becomes A - V·Yᵀ - X·U, where V holds the
// left reflectors (below the diagonal, unit entry stored) and U the right ones (right of the
// super-diagonal, unit entry stored). Every column reads the trailing matrix twice, as
// matrix-vector products; the updates it would need are folded into them through X and Y.
bool ReducePanel(TView A, int Rows, int Cols, int Width, TBidiagonalScratch& s, double* Diagonal,
                 double* Super, bool Tick) {
  TView X{s.X.data(), Rows}, Y{s.Y.data(), Cols};
  double* u = s.Row.data();
  for (int i = 0; i < Width; ++i) {
    if (Tick && AdvanceProcStat()) return false;
    // Column i brought up to date, then its left reflector.
    const int below = Rows - i, right = Cols - i - 1;
    Gemv(TOp::NoTrans, below, i, -1.0, A.At(i, 0), A.Ld, Y.At(i, 0), Y.Ld, 1.0, A.At(i, i));
    Gemv(TOp::NoTrans, below, i, -1.0, X.At(i, 0), X.Ld, A.At(0, i), 1, 1.0, A.At(i, i));
    const double tauLeft = MakeReflector(A(i, i), A.At(i + 1, i), below - 1);
    Diagonal[i] = A(i, i);
    if (right == 0) break;
    A(i, i) = 1.0;
    // Y(i+1:, i) = tauLeft·(A - V·Yᵀ - X·U)(i:, i+1:)ᵀ·v.
    double* y = Y.At(i + 1, i);
    double* head = Y.At(0, i);
    Gemv(TOp::Trans, right, below, 1.0, A.At(i, i + 1), A.Ld, A.At(i, i), 1, 0.0, y);
    Gemv(TOp::Trans, i, below, 1.0, A.At(i, 0), A.Ld, A.At(i, i), 1, 0.0, head);
    Gemv(TOp::NoTrans, right, i, -1.0, Y.At(i + 1, 0), Y.Ld, head, 1, 1.0, y);
    Gemv(TOp::Trans, i, below, 1.0, X.At(i, 0), X.Ld, A.At(i, i), 1, 0.0, head);
    Gemv(TOp::Trans, right, i, -1.0, A.At(0, i + 1), A.Ld, head, 1, 1.0, y);
    for (int r = 0; r < right; ++r) y[r] *= tauLeft;
    // Row i brought up to date, then its right reflector, kept in u as well.
    Gemv(TOp::NoTrans, right, i + 1, 1.0, Y.At(i + 1, 0), Y.Ld, A.At(i, 0), A.Ld, 0.0, u);
    Gemv(TOp::Trans, right, i, 1.0, A.At(0, i + 1), A.Ld, X.At(i, 0), X.Ld, 1.0, u);
    for (int c = 0; c < right; ++c) u[c] = A(i, i + 1 + c) - u[c];
    const double tauRight = MakeReflector(u[0], u + 1, right - 1);
    Super[i] = u[0];
    u[0] = 1.0;
    for (int c = 0; c < right; ++c) A(i, i + 1 + c) = u[c];
    // X(i+1:, i) = tauRight·(A - V·Yᵀ - X·U)(i+1:, i+1:)·u.
    double* x = X.At(i + 1, i);
    head = X.At(0, i);
    Gemv(TOp::NoTrans, below - 1, right, 1.0, A.At(i + 1, i + 1), A.Ld, u, 1, 0.0, x);
    Gemv(TOp::Trans, i + 1, right, 1.0, Y.At(i + 1, 0), Y.Ld, u, 1, 0.0, head);
    Gemv(TOp::NoTrans, below - 1, i + 1, -1.0, A.At(i + 1, 0), A.Ld, head, 1, 1.0, x);
    Gemv(TOp::NoTrans, i, right, 1.0, A.At(0, i + 1), A.Ld, u, 1, 0.0, head);
    Gemv(TOp::NoTrans, below - 1, i, -1.0, X.At(i + 1, 0), X.Ld, head, 1, 1.0, x);
    for (int r = 0; r + 1 < below; ++r) x[r] *= tauRight;
  }
  return true;
}

// The upper bidiagonal form of the Rows x Cols matrix A (Rows >= Cols): Diagonal[k] and
// Super[k] (the cell above Diagonal[k], Super[0] = 0). A is overwritten. Each panel of kPanel
// columns and rows is reduced by ReducePanel; the trailing matrix then receives the panel's
// transformations in two matrix products.
bool Bidiagonalize(TView A, int Rows, int Cols, std::vector<double>& Diagonal,
                   std::vector<double>& Super, bool Tick) {
  Diagonal.assign(Cols, 0.0);
  Super.assign(Cols, 0.0);
  TBidiagonalScratch scratch(Rows, Cols);
  for (int j = 0; j < Cols; j += kPanel) {
    const TView panel{A.At(j, j), A.Ld};
    const int rows = Rows - j, cols = Cols - j, width = std::min(kPanel, cols);
    if (!ReducePanel(panel, rows, cols, width, scratch, &Diagonal[j], &Super[j] + 1, Tick))
      return false;
    if (width == cols) break;
    const TView X{scratch.X.data(), rows}, Y{scratch.Y.data(), cols};
    gemm::Gemm(TOp::NoTrans, TOp::Trans, rows - width, cols - width, width, -1.0,
               panel.At(width, 0), A.Ld, Y.At(width, 0), Y.Ld, 1.0, panel.At(width, width), A.Ld);
    gemm::Gemm(TOp::NoTrans, TOp::NoTrans, rows - width, cols - width, width, -1.0, X.At(width, 0),
               X.Ld, panel.At(0, width), A.Ld, 1.0, panel.At(width, width), A.Ld);
  }
  return true;
}

// True when a Rows x Cols matrix is long enough that a QR factorisation followed by the
// reduction of the Cols x Cols triangle R costs less than reducing the matrix itself. In flops
// that is Rows >= 5/3·Cols; the factorisation runs almost wholly in matrix products, so it pays
// a little earlier.
bool FactorsFirst(int Rows, int Cols) {
  return 3 * static_cast<int64_t>(Rows) >= 5 * static_cast<int64_t>(Cols);
}

// The power of two by which cells whose largest magnitude is Largest are divided before the
// reductions: they form squares and sums of squares of the cells, which must neither overflow
// nor underflow. 0 (no scaling) unless Largest lies far from 1; the division by a power of two
// is exact, and the singular values are multiplied back at the end, so a value beyond the
// double range comes out infinite instead of spoiling the reduction.
int ScalingExponent(double Largest) {
  constexpr int kFarExponent = 400;
  if (Largest == 0.0) return 0;
  const int exponent = std::ilogb(Largest);
  return std::abs(exponent) > kFarExponent ? exponent : 0;
}

// Moves the upper triangle R of the Rows x Cols matrix in Work (Rows >= Cols) to the front of
// Work as a Cols x Cols matrix with zeros below the diagonal. Each column moves towards the
// front, never past the start of the next column's source.
void CompactTriangle(double* Work, int Rows, int Cols) {
  for (int c = 0; c < Cols; ++c) {
    double* target = Work + static_cast<size_t>(c) * Cols;
    if (c > 0) {
      const double* source = Work + static_cast<size_t>(c) * Rows;
      std::copy(source, source + c + 1, target);
    }
    std::fill(target + c + 1, target + Cols, 0.0);
  }
}

// Implicit-shift QR on the bidiagonal (Diagonal, Super) of largest row sum Scale. The values
// converge from the last to the first into Diagonal, made non-negative.
TOutcome Diagonalize(std::vector<double>& Diagonal, std::vector<double>& Super, double Scale,
                     bool Tick) {
  auto negligible = [Scale](double x) { return Scale + std::abs(x) == Scale; };
  TOutcome outcome = TOutcome::Done;
  const int n = static_cast<int>(Diagonal.size());
  for (int k = n - 1; k >= 0; --k) {
    if (Tick && AdvanceProcStat()) return TOutcome::Aborted;
    for (int sweep = 0;; ++sweep) {
      // The block l .. k that is not yet split off; a negligible Diagonal[l - 1] calls for
      // cancelling Super[l] first.
      int l = k;
      bool cancel = false;
      for (; l > 0; --l) {
        if (negligible(Super[l])) break;
        if (negligible(Diagonal[l - 1])) {
          cancel = true;
          break;
        }
      }
      if (cancel) {
        double c = 0.0, s = 1.0;
        for (int i = l; i <= k; ++i) {
          const double f = s * Super[i];
          Super[i] *= c;
          if (negligible(f)) break;
          const double g = Diagonal[i];
          const double h = Hypot(f, g);
          Diagonal[i] = h;
          c = g / h;
          s = -f / h;
        }
      }
      if (l == k) {
        Diagonal[k] = std::abs(Diagonal[k]);
        break;
      }
      if (sweep == MaxSweepsPerValue) {
        outcome = TOutcome::NotConverged;
        Diagonal[k] = std::abs(Diagonal[k]);
        break;
      }
      // Shift from the trailing 2 x 2 block, then one chase of the bulge from l to k.
      double x = Diagonal[l], y = Diagonal[k - 1], z = Diagonal[k];
      double g = Super[k - 1], h = Super[k];
      double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = Hypot(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + std::copysign(g, f))) - h)) / x;
      double c = 1.0, s = 1.0;
      for (int j = l; j < k; ++j) {
        g = Super[j + 1];
        y = Diagonal[j + 1];
        h = s * g;
        g *= c;
        z = Hypot(f, h);
        Super[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        z = Hypot(f, h);
        Diagonal[j] = z;
        if (z != 0.0) {
          c = f / z;
          s = h / z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
      }
      Super[l] = 0.0;
      Super[k] = f;
      Diagonal[k] = x;
    }
  }
  return outcome;
}

}  // namespace

TOutcome SingularValues(const double* A, int m, int n, std::vector<double>& Values, bool Tick) {
  Values.clear();
  const size_t cells = static_cast<size_t>(m) * static_cast<size_t>(n);
  double largestCell = 0.0;
  for (size_t i = 0; i < cells; ++i) {
    if (!std::isfinite(A[i])) return TOutcome::NotConverged;
    largestCell = std::max(largestCell, std::abs(A[i]));
  }
  // The singular values of A and Aᵀ agree: reduce the tall one of the two.
  int rows = std::max(m, n);
  const int cols = std::min(m, n);
  // Every cell of the copy is written before it is read: it needs no zero fill.
  const auto work = std::make_unique_for_overwrite<double[]>(cells);
  if (m >= n)
    std::copy(A, A + cells, work.get());
  else
    TransposeCells(A, m, n, work.get());
  const int shift = ScalingExponent(largestCell);
  if (shift != 0)
    for (size_t i = 0; i < cells; ++i) work[i] = std::ldexp(work[i], -shift);
  if (FactorsFirst(rows, cols)) {
    FactorQr(TView{work.get(), rows}, rows, cols);
    CompactTriangle(work.get(), rows, cols);
    rows = cols;
  }
  std::vector<double> super;
  if (!Bidiagonalize(TView{work.get(), std::max(1, rows)}, rows, cols, Values, super, Tick))
    return TOutcome::Aborted;
  double largest = 0.0;
  for (int i = 0; i < cols; ++i)
    largest = std::max(largest, std::abs(Values[i]) + std::abs(super[i]));
  if (largest == 0.0) return TOutcome::Done;
  // A power of two brings the bidiagonal to unit size exactly; the shift formulas square its
  // entries, which would over- or underflow for entries near the ends of the double range.
  const int exponent = std::ilogb(largest);
  for (int i = 0; i < cols; ++i) {
    Values[i] = std::ldexp(Values[i], -exponent);
    super[i] = std::ldexp(super[i], -exponent);
  }
  const TOutcome outcome = Diagonalize(Values, super, std::ldexp(largest, -exponent), Tick);
  for (double& value : Values) value = std::ldexp(value, exponent + shift);
  return outcome;
}

}  // namespace svd

// ---------------------------------------------------------------------------------------------
// TMatrix
// ---------------------------------------------------------------------------------------------

namespace {

// Largest := max(Largest, x), where a NaN wins: a norm of cells that include NaN is NaN.
void KeepLarger(double& Largest, double x) {
  if (x > Largest || std::isnan(x)) Largest = std::isnan(Largest) ? Largest : x;
}

// Largest magnitude · sqrt(Σ (x / largest)²): no square can over- or underflow.
double ScaledEuclideanLength(const double* Cells, size_t Count) {
  double largest = 0.0;
  for (size_t i = 0; i < Count; ++i) KeepLarger(largest, std::abs(Cells[i]));
  if (largest == 0.0 || !std::isfinite(largest)) return largest;
  double squares = 0.0;
  for (size_t i = 0; i < Count; ++i) squares += (Cells[i] / largest) * (Cells[i] / largest);
  return largest * std::sqrt(squares);
}

}  // namespace

double TMatrix::LargestSingularValue() const {
  AbortMathProc = false;
  std::vector<double> values;
  const svd::TOutcome outcome =
      OnHeap([&] { return svd::SingularValues(Data(), NrOfRows(), NrOfColumns(), values, true); });
  if (outcome == svd::TOutcome::Aborted) return 0.0;
  if (outcome == svd::TOutcome::NotConverged) RaiseError("near singular covariance matrix");
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

double TMatrix::Norm(TNormType nt) const {
  if (CellCount() == 0) return 0.0;
  switch (nt) {
    case ntColwise: {
      double largest = 0.0;
      for (int c = 0; c < NrOfColumns(); ++c) {
        const double* column = Data() + static_cast<size_t>(c) * NrOfRows();
        double sum = 0.0;
        for (int r = 0; r < NrOfRows(); ++r) sum += std::abs(column[r]);
        KeepLarger(largest, sum);
      }
      return largest;
    }
    case ntRowwise: {
      std::vector<double> sums(NrOfRows(), 0.0);
      for (int c = 0; c < NrOfColumns(); ++c) {
        const double* column = Data() + static_cast<size_t>(c) * NrOfRows();
        for (int r = 0; r < NrOfRows(); ++r) sums[r] += std::abs(column[r]);
      }
      double largest = 0.0;
      for (double sum : sums) KeepLarger(largest, sum);
      return largest;
    }
    case ntFrobenius:
      return ScaledEuclideanLength(Data(), CellCount());
    case ntSpectral:
      return LargestSingularValue();
  }
  return 0.0;
}

void TMatrix::Diff(int Order) {
  if (Order < 1 || Order > MaxDiffOrder || Order >= NrOfRows()) return;
  for (int c = 0; c < NrOfColumns(); ++c) {
    double* column = Data() + static_cast<size_t>(c) * NrOfRows();
    for (int pass = 0; pass < Order; ++pass)
      for (int r = 0; r + 1 < NrOfRows() - pass; ++r) column[r] = column[r + 1] - column[r];
  }
  Resize(NrOfColumns(), NrOfRows() - Order);
}

bool TMatrix::CalcHatMatrix(TMatrix* HatMat) const {
  if (HatMat == nullptr) return false;
  RefuseAliasedResult(nullptr, HatMat);
  // The products run on a copy, so this matrix fires no events.
  TMatrix design(nullptr), crossInverse(nullptr), projector(nullptr);
  design.Clone(this);
  design.TransposeAndMultiply(&design, &crossInverse);
  if (!crossInverse.Invert()) return false;
  design.Multiply(&crossInverse, &projector);
  projector.MultiplyTransposed(&design, HatMat);
  return true;
}

}  // namespace zeb

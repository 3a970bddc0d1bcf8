// Norms of TMatrix (the spectral norm through the singular values), column differencing and the
// hat matrix of least squares.
#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/detail/matrix_heap.h"
#include "numerics/detail/svd.h"
#include "numerics/matrix.h"

namespace zeb {

namespace svd {

namespace {

// A Householder reflection H = I + v·vᵀ/H that maps x onto Beta·e1.
struct TReflector {
  double Beta = 0.0;
  double H = 0.0;  // 0: x is zero and nothing is reflected
};

// Turns x[0 .. Length-1] into the vector v of the reflection that zeroes x below its first entry.
// x is scaled by its largest magnitude first, so the sum of squares can neither over- nor
// underflow; the reflection itself does not depend on that scale.
TReflector MakeReflector(double* x, int Length) {
  double largest = 0.0;
  for (int i = 0; i < Length; ++i) largest = std::max(largest, std::abs(x[i]));
  if (largest == 0.0) return {};
  double squares = 0.0;
  for (int i = 0; i < Length; ++i) {
    x[i] /= largest;
    squares += x[i] * x[i];
  }
  const double f = x[0];
  const double g = -std::copysign(std::sqrt(squares), f);
  x[0] = f - g;
  return {largest * g, f * g - squares};
}

// Σ x[i]·y[i] in four interleaved partial sums: they break the chain of dependent additions
// that would otherwise bound the speed of the reduction.
double Dot(const double* x, const double* y, int Length) {
  double partial[4] = {0.0, 0.0, 0.0, 0.0};
  int i = 0;
  for (; i + 4 <= Length; i += 4)
    for (int lane = 0; lane < 4; ++lane) partial[lane] += x[i + lane] * y[i + lane];
  for (; i < Length; ++i) partial[0] += x[i] * y[i];
  return (partial[0] + partial[1]) + (partial[2] + partial[3]);
}

// y := H·y for the reflection (v, H) of MakeReflector.
void Reflect(const double* v, double H, double* y, int Length) {
  const double t = Dot(v, y, Length) / H;
  for (int i = 0; i < Length; ++i) y[i] += t * v[i];
}

// The upper bidiagonal form of a column-major Rows x Cols matrix (Rows >= Cols): Diagonal[k]
// and Super[k] (the entry above Diagonal[k], Super[0] = 0). W is overwritten.
//
// Step k reflects row k from the right (zeroing it right of the super-diagonal), then column
// k + 1 from the left (zeroing it below the diagonal). The right reflection is applied to the
// rows below as W := W + (W·v)·vᵀ/H, column by column, so every pass runs down contiguous
// columns; each column then receives the next left reflection while it is still in cache.
bool Bidiagonalize(std::vector<double>& W, int Rows, int Cols, std::vector<double>& Diagonal,
                   std::vector<double>& Super, bool Tick) {
  Diagonal.assign(Cols, 0.0);
  Super.assign(Cols, 0.0);
  if (Cols == 0) return true;
  std::vector<double> rowVector(Cols), rowImages(Rows);
  auto cell = [&](int Row, int Col) -> double& { return W[static_cast<size_t>(Col) * Rows + Row]; };
  TReflector left = MakeReflector(&cell(0, 0), Rows);
  if (left.H != 0.0)
    for (int j = 1; j < Cols; ++j) Reflect(&cell(0, 0), left.H, &cell(0, j), Rows);
  for (int k = 0; k < Cols; ++k) {
    if (Tick && AdvanceProcStat()) return false;
    Diagonal[k] = left.Beta;
    if (k + 1 == Cols) break;
    const int width = Cols - k - 1, height = Rows - k - 1;
    for (int j = 0; j < width; ++j) rowVector[j] = cell(k, k + 1 + j);
    const TReflector right = MakeReflector(rowVector.data(), width);
    Super[k + 1] = right.Beta;
    if (right.H != 0.0) {
      std::fill(rowImages.begin(), rowImages.begin() + height, 0.0);
      for (int j = 0; j < width; ++j) {
        const double* source = &cell(k + 1, k + 1 + j);
        const double weight = rowVector[j];
        for (int i = 0; i < height; ++i) rowImages[i] += source[i] * weight;
      }
    }
    auto reflectFromRight = [&](int j) {
      if (right.H == 0.0) return;
      double* target = &cell(k + 1, k + 1 + j);
      const double weight = rowVector[j] / right.H;
      for (int i = 0; i < height; ++i) target[i] += rowImages[i] * weight;
    };
    reflectFromRight(0);
    double* next = &cell(k + 1, k + 1);
    left = MakeReflector(next, height);
    for (int j = 1; j < width; ++j) {
      reflectFromRight(j);
      if (left.H != 0.0) Reflect(next, left.H, &cell(k + 1, k + 1 + j), height);
    }
  }
  return true;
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

double Hypot(double a, double b) {
  a = std::abs(a);
  b = std::abs(b);
  if (a < b) std::swap(a, b);
  if (b == 0.0) return a;
  const double ratio = b / a;
  return a * std::sqrt(1.0 + ratio * ratio);
}

TOutcome SingularValues(const double* A, int m, int n, std::vector<double>& Values, bool Tick) {
  Values.clear();
  const size_t cells = static_cast<size_t>(m) * static_cast<size_t>(n);
  if (!std::all_of(A, A + cells, [](double x) { return std::isfinite(x); }))
    return TOutcome::NotConverged;
  // The singular values of A and Aᵀ agree: reduce the tall one of the two.
  const int rows = std::max(m, n), cols = std::min(m, n);
  std::vector<double> work(cells);
  if (m >= n)
    std::copy(A, A + work.size(), work.begin());
  else
    for (int c = 0; c < n; ++c)
      for (int r = 0; r < m; ++r)
        work[static_cast<size_t>(r) * n + c] = A[static_cast<size_t>(c) * m + r];
  std::vector<double> super;
  if (!Bidiagonalize(work, rows, cols, Values, super, Tick)) return TOutcome::Aborted;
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
  for (double& value : Values) value = std::ldexp(value, exponent);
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

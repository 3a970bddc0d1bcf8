// TMatrix: distances and similarities between rows (the objects of a data matrix).
//
// Every built-in measure is made of per-pair sums over the columns in column order:
// Σ(x - y)² (Euclidean, squared Euclidean), Σ|x - y| (Manhattan) or Σxy together with the row
// norms Σx² (Jaccard, Dice). DistanceOfObjects adds them one column after the other; CalcDistMat
// computes the same sums for tiles of row pairs at once, each pair still adding its terms in
// column order, so both give bit-identical results.
//
// Two all-zero rows are identical, so Jaccard and Dice define their similarity as 1 instead of
// dividing 0 by 0.
#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "numerics/detail/matrix_distance_kernels.h"
#include "numerics/detail/matrix_heap.h"
#include "numerics/matrix.h"

namespace zeb {

namespace {

enum class TPairTerm : uint8_t { SquaredDifference, AbsoluteDifference, Product };

constexpr TPairTerm TermOf(TDistMode Mode) {
  switch (Mode) {
    case dmManhattan:
      return TPairTerm::AbsoluteDifference;
    case dmJaccard:
    case dmDice:
      return TPairTerm::Product;
    default:
      return TPairTerm::SquaredDifference;
  }
}

// Sum += the term of x and y (scalars or vector lanes; references keep vector types out of the
// calling convention).
template <TPairTerm Term, class T>
[[gnu::always_inline]] inline void AddPairTerm(T& Sum, const T& x, const T& y) {
  if constexpr (Term == TPairTerm::SquaredDifference) {
    const T d = x - y;
    Sum += d * d;
  } else if constexpr (Term == TPairTerm::AbsoluteDifference) {
    const T d = x - y;
    Sum += d < 0 ? -d : d;
  } else {
    Sum += x * y;
  }
}

// The measure from the pair sum (and for Jaccard/Dice the two row norms Σx², Σy²).
template <TDistMode Mode>
inline double FinishDistance(double PairSum, double NormX, double NormY) {
  if constexpr (Mode == dmEuclid) {
    return std::sqrt(PairSum);
  } else if constexpr (Mode == dmJaccard || Mode == dmDice) {
    if (NormX == 0 && NormY == 0) return 1;
    return Mode == dmJaccard ? PairSum / (NormX + NormY - PairSum) : 2 * PairSum / (NormX + NormY);
  } else {
    return PairSum;
  }
}

// Calls f(std::integral_constant<TDistMode, Mode>) for a built-in Mode, so that the per-pair
// code is compiled once per measure.
template <class F>
double WithBuiltInMode(TDistMode Mode, F&& f) {
  switch (Mode) {
    case dmJaccard:
      return f(std::integral_constant<TDistMode, dmJaccard>{});
    case dmManhattan:
      return f(std::integral_constant<TDistMode, dmManhattan>{});
    case dmEuclid:
      return f(std::integral_constant<TDistMode, dmEuclid>{});
    case dmEuclidSqr:
      return f(std::integral_constant<TDistMode, dmEuclidSqr>{});
    default:
      return f(std::integral_constant<TDistMode, dmDice>{});
  }
}

// ---------------------------------------------------------------------------------------------
// The pair-sum kernel. The objects are laid out feature-major (feature c of all objects is one
// contiguous run, which is exactly the column-major storage of the matrix), padded to a whole
// number of tiles. A tile pairs kTileI objects i with kTileJ consecutive objects j and keeps its
// kTileI·kTileJ sums in vector registers while it walks the features; the j range is cut into
// chunks that stay in cache while all i tiles pass over them. Each lane does the scalar
// operations of DistanceOfObjects in the same order (no fused multiply-add), so the instruction
// set the kernel is compiled for (see distance_kernels::KernelPaths) does not change a single bit.
// ---------------------------------------------------------------------------------------------

using v4d = double __attribute__((vector_size(32)));  // four lanes: one AVX or two SSE2 registers
constexpr int kLanes = 4;
constexpr int kTileI = 2;
constexpr int kTileJ = 2 * kLanes;
constexpr int kChunkJ = 256;

struct TFeatureMajor {
  std::vector<double> X;  // feature c of object i at X[c·Stride + i], zeros behind the objects
  size_t Stride = 0;      // the object count rounded up to whole j tiles (an even number)
  int NrObjects = 0;
  int NrFeatures = 0;
};

// The kTileI x kTileJ sums of one tile: objects i, i + 1 against j .. j + kTileJ - 1.
struct TTileSums {
  double Row[kTileI][kTileJ];
};

template <TPairTerm Term>
[[gnu::always_inline]] inline void TileSums(const TFeatureMajor& m, int i, int j, TTileSums& t) {
  v4d a0 = {}, a1 = {}, b0 = {}, b1 = {}, y0, y1;
  const double* col = m.X.data();
  for (int c = 0; c < m.NrFeatures; ++c, col += m.Stride) {
    std::memcpy(&y0, col + j, sizeof y0);
    std::memcpy(&y1, col + j + kLanes, sizeof y1);
    const v4d x = v4d{} + col[i], z = v4d{} + col[i + 1];
    AddPairTerm<Term>(a0, x, y0);
    AddPairTerm<Term>(a1, x, y1);
    AddPairTerm<Term>(b0, z, y0);
    AddPairTerm<Term>(b1, z, y1);
  }
  std::memcpy(&t.Row[0][0], &a0, sizeof a0);
  std::memcpy(&t.Row[0][kLanes], &a1, sizeof a1);
  std::memcpy(&t.Row[1][0], &b0, sizeof b0);
  std::memcpy(&t.Row[1][kLanes], &b1, sizeof b1);
}

// Square roots of a row of a tile, two at a time (sqrtpd rounds exactly as sqrt does).
[[gnu::always_inline]] inline void SqrtLanes(double (&Row)[kTileJ]) {
  for (int k = 0; k < kTileJ; k += 2) _mm_storeu_pd(Row + k, _mm_sqrt_pd(_mm_loadu_pd(Row + k)));
}

// Turns the sums of a tile into the measure; Jaccard and Dice need the norms of both objects
// (Norms is padded like the objects).
template <TDistMode Mode>
[[gnu::always_inline]] inline void FinishTile(TTileSums& t, int i, int j,
                                              const std::vector<double>& Norms) {
  if constexpr (Mode == dmEuclid) {
    SqrtLanes(t.Row[0]);
    SqrtLanes(t.Row[1]);
  } else if constexpr (Mode == dmJaccard || Mode == dmDice) {
    for (int k = 0; k < kTileJ; ++k) {
      t.Row[0][k] = FinishDistance<Mode>(t.Row[0][k], Norms[i], Norms[j + k]);
      t.Row[1][k] = FinishDistance<Mode>(t.Row[1][k], Norms[i + 1], Norms[j + k]);
    }
  }
}

// Writes the distances of every pair i < j of objects to Out (n x n, column-major), both (i, j)
// and (j, i); the diagonal is left alone.
template <TDistMode Mode>
[[gnu::always_inline]] inline void FillDistances(const TFeatureMajor& m,
                                                 const std::vector<double>& Norms, double* Out) {
  const int n = m.NrObjects;
  const auto padded = static_cast<int>(m.Stride);
  auto at = [Out, n](int row, int col) -> double& {
    return Out[static_cast<size_t>(col) * n + row];
  };
  TTileSums t;
  for (int chunk = 0; chunk < n; chunk += kChunkJ) {
    const int chunkEnd = std::min(chunk + kChunkJ, padded);
    for (int i = 0; i < std::min(chunkEnd, n); i += kTileI) {
      // Tiles that hold some j > i.
      for (int j = std::max(chunk, i / kTileJ * kTileJ); j < chunkEnd; j += kTileJ) {
        TileSums<TermOf(Mode)>(m, i, j, t);
        FinishTile<Mode>(t, i, j, Norms);
        if (j >= i + kTileI && j + kTileJ <= n) {
          // A whole tile above the diagonal: rows i, i + 1 of columns j .. j + 7 and the mirror.
          std::memcpy(&at(j, i), t.Row[0], sizeof t.Row[0]);
          std::memcpy(&at(j, i + 1), t.Row[1], sizeof t.Row[1]);
          for (int k = 0; k < kTileJ; ++k) {
            at(i, j + k) = t.Row[0][k];
            at(i + 1, j + k) = t.Row[1][k];
          }
          continue;
        }
        // A tile on the diagonal or at the end: only pairs i < j of real objects.
        for (int k = 0; k < kTileJ && j + k < n; ++k) {
          const int jk = j + k;
          if (jk > i) at(i, jk) = at(jk, i) = t.Row[0][k];
          if (jk > i + 1) at(i + 1, jk) = at(jk, i + 1) = t.Row[1][k];
        }
      }
    }
  }
}

// FillDistances for a built-in Mode.
using TFillDistances = void (*)(TDistMode Mode, const TFeatureMajor& m,
                                const std::vector<double>& Norms, double* Out);

[[gnu::always_inline]] inline void FillDistancesOfMode(TDistMode Mode, const TFeatureMajor& m,
                                                       const std::vector<double>& Norms,
                                                       double* Out) {
  switch (Mode) {
    case dmJaccard:
      return FillDistances<dmJaccard>(m, Norms, Out);
    case dmManhattan:
      return FillDistances<dmManhattan>(m, Norms, Out);
    case dmEuclid:
      return FillDistances<dmEuclid>(m, Norms, Out);
    case dmEuclidSqr:
      return FillDistances<dmEuclidSqr>(m, Norms, Out);
    default:
      return FillDistances<dmDice>(m, Norms, Out);
  }
}

// The same code compiled for AVX2 (four lanes per instruction) and for the x86-64 baseline.
__attribute__((target("avx2"))) void FillDistancesAvx2(TDistMode Mode, const TFeatureMajor& m,
                                                       const std::vector<double>& Norms,
                                                       double* Out) {
  FillDistancesOfMode(Mode, m, Norms, Out);
}
void FillDistancesPortable(TDistMode Mode, const TFeatureMajor& m, const std::vector<double>& Norms,
                           double* Out) {
  FillDistancesOfMode(Mode, m, Norms, Out);
}

// The kernels in the order of distance_kernels::KernelPaths.
constexpr std::array<TFillDistances, 2> kFillDistances = {FillDistancesAvx2, FillDistancesPortable};
bool HasAvx2() {
  return __builtin_cpu_supports("avx2");
}
constexpr TKernelPathInfo kPathInfo[] = {{"avx2", HasAvx2}, {"portable", AnyProcessor}};

}  // namespace

namespace distance_kernels {
constinit TKernelPaths KernelPaths(kPathInfo);
}

double TMatrix::DistanceOfObjects(TDistMode Mode, int obj1, int obj2) const {
  if (Mode == dmUserDef) {
    double distance = 0;
    if (OnCalcDistance) OnCalcDistance(const_cast<TMatrix*>(this), obj1, obj2, distance);
    return distance;
  }
  // A row outside the matrix reads as zeros, like any cell outside it.
  auto cell = [&](int c, int obj) {
    return IsValidIndex(obj, NrOfRows()) ? FCells.At(c, obj) : 0.0;
  };
  return WithBuiltInMode(Mode, [&](auto mode) {
    constexpr TPairTerm term = TermOf(mode);
    double pairSum = 0, normX = 0, normY = 0;
    for (int c = 1; c <= NrOfColumns(); ++c) {
      const double x = cell(c, obj1), y = cell(c, obj2);
      AddPairTerm<term>(pairSum, x, y);
      if constexpr (term == TPairTerm::Product) {
        normX += x * x;
        normY += y * y;
      }
    }
    return FinishDistance<mode>(pairSum, normX, normY);
  });
}

int TMatrix::CalcDistMat(TDistMode Mode, TMatrix* DMat) const {
  if (DMat == nullptr || DMat->NrOfColumns() != NrOfRows()) return -2;
  if (DMat->NrOfRows() != DMat->NrOfColumns()) return -1;
  const int n = NrOfRows();
  // The distances go straight into DMat, unless DMat is this matrix, which is still read.
  std::vector<double> separate;
  TFeatureMajor m;
  std::vector<double> norms;
  OnHeap([&] {
    if (DMat == this) separate.resize(std::max<size_t>(CellCount(), 1));
    if (Mode == dmUserDef) return;
    m.NrObjects = n;
    m.NrFeatures = NrOfColumns();
    m.Stride = (static_cast<size_t>(n) + kTileJ - 1) / kTileJ * kTileJ;
    m.X.assign(m.Stride * std::max(NrOfColumns(), 1), 0.0);
    norms.assign(m.Stride, 0.0);
  });
  double* out = DMat == this ? separate.data() : DMat->FCells.Data();
  auto put = [out, n](int i, int j, double d) {
    out[static_cast<size_t>(j) * n + i] = d;
    out[static_cast<size_t>(i) * n + j] = d;
  };
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i) * n + i] = 0;
  if (Mode == dmUserDef) {
    for (int i = 1; i <= n; ++i)
      for (int j = i + 1; j <= n; ++j) put(i - 1, j - 1, DistanceOfObjects(Mode, i, j));
  } else {
    for (int c = 0; c < NrOfColumns(); ++c) {
      const std::span<const double> col = Column(c + 1);
      std::copy(col.begin(), col.end(), m.X.begin() + c * m.Stride);
      for (int i = 0; i < n; ++i) norms[i] += col[i] * col[i];
    }
    distance_kernels::KernelPaths.Select(kFillDistances)(Mode, m, norms, out);
  }
  if (DMat == this) DMat->FCells.Take(n, n, std::move(separate));
  DMat->Changed();
  return 0;
}

}  // namespace zeb

// The product kernel: the operands are copied block by block into packed panels laid out in the
// order the register-blocked micro-kernel reads them (A in slivers of Mr rows, B in slivers of Nr
// columns, both zero-padded at the edges), so the innermost loop streams through contiguous
// memory that stays in cache. The micro-kernel is chosen at run time: AVX-512, AVX2 with FMA
// or plain C++, each with its own tile shape (the packing follows it), and with narrower tiles
// for the last rows of op(A). Blocking: a KC x NC panel of op(B) is reused by every MC x KC block
// of op(A), which in turn is reused by every sliver of the B panel. Two copies are left out where
// they would not pay: with op(A) of at most Mr rows, op(B) is read in place (each of its slivers
// is used once), and Beta·C is formed as the first panel's tiles are stored, not in a pass of its
// own over C.
#include "numerics/detail/gemm.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace zeb::gemm {

namespace {

constexpr int KC = 256;
constexpr int MC = 192;   // a multiple of every kernel's Mr
constexpr int NC = 2040;  // a multiple of every kernel's Nr

// The columns of the panel of op(B) that starts Rest columns before the end: NC, or all of them
// when fewer than NC / 4 would be left for the next panel, since each panel packs op(A) anew
// and a narrow last one would not repay that copy.
int PanelColumns(int Rest) {
  return Rest <= NC + NC / 4 ? Rest : NC;
}

using std::ptrdiff_t;

// How a micro-kernel leaves its tile AB in C: C := Alpha·AB + Beta·C, where Beta = 0 writes C
// without reading it and Beta = 1 adds to it unscaled. The first panel of KC carries the caller's
// Beta, so C is scaled on the way instead of in a pass of its own; later panels accumulate.
struct TTileUpdate {
  double Alpha, Beta;
};
constexpr TTileUpdate kStoreTile{1.0, 0.0};

// One cell of the update, rounding like the separate steps C := Beta·C, C += Alpha·AB.
inline void UpdateCell(double& c, double Product, TTileUpdate U) {
  const double Scaled = U.Alpha * Product;
  c = U.Beta == 0.0 ? Scaled : (U.Beta == 1.0 ? c : U.Beta * c) + Scaled;
}

// Where a micro-kernel finds its Kc x Nr sliver of op(B): element (p, j) at
// At[p·StepP + j·StepJ]. A packed sliver has StepP = Nr, StepJ = 1; a sliver read in place from
// the operand has the operand's steps.
struct TBSliver {
  const double* At;
  ptrdiff_t StepP, StepJ;
};

// A register-blocked micro-kernel: the Rows x Nr tile Sum_p A[p·Rows + i]·b(p, j), A packed as
// PackSlivers lays it out, left in C (leading dimension LdC) as U says.
using TMicroKernelRun = void (*)(int Kc, const double* A, TBSliver B, double* C, ptrdiff_t LdC,
                                 TTileUpdate U);

// The micro-kernels of one path. Tiles have Nr columns and a multiple of RowStep rows (one vector
// for the vector paths): Run[s] makes tiles of (s + 1)·RowStep rows, the widest (Mr rows) for the
// bulk of op(A) and the narrower ones for its last rows, so that a short op(A) (a few rows, or
// rows just past a multiple of Mr) is not padded with zeros to a full Mr.
struct TMicroKernels {
  int RowStep, Nr;
  std::array<TMicroKernelRun, 3> Run;

  int Mr() const {
    const auto Widths = std::ranges::count_if(Run, [](TMicroKernelRun r) { return r != nullptr; });
    return RowStep * static_cast<int>(Widths);
  }
  // The rows of the tile that covers Rows (<= Mr) rows of op(A).
  int TileRows(int Rows) const { return (Rows + RowStep - 1) / RowStep * RowStep; }
  TMicroKernelRun For(int TileRows) const { return Run[TileRows / RowStep - 1]; }
};
constexpr int MaxTileCells = 24 * 8;

template <int Mr, int Nr>
void MicroKernelPortable(int Kc, const double* A, TBSliver B, double* C, ptrdiff_t LdC,
                         TTileUpdate U) {
  double Acc[Nr][Mr] = {};
  for (const double* Bp = B.At; Kc > 0; --Kc, A += Mr, Bp += B.StepP)
    for (int j = 0; j < Nr; ++j)
      for (int i = 0; i < Mr; ++i) Acc[j][i] += A[i] * Bp[j * B.StepJ];
  for (int j = 0; j < Nr; ++j)
    for (int i = 0; i < Mr; ++i) UpdateCell(C[i + j * LdC], Acc[j][i], U);
}

// The vector form of UpdateCell, the product fused with its add.
__attribute__((target("avx2,fma"))) inline void UpdateVector(double* C, __m256d Product,
                                                             TTileUpdate U) {
  const __m256d Alpha = _mm256_set1_pd(U.Alpha);
  if (U.Beta == 0.0) return _mm256_storeu_pd(C, _mm256_mul_pd(Alpha, Product));
  __m256d Old = _mm256_loadu_pd(C);
  if (U.Beta != 1.0) Old = _mm256_mul_pd(_mm256_set1_pd(U.Beta), Old);
  _mm256_storeu_pd(C, _mm256_fmadd_pd(Alpha, Product, Old));
}
__attribute__((target("avx512f"))) inline void UpdateVector(double* C, __m512d Product,
                                                            TTileUpdate U) {
  const __m512d Alpha = _mm512_set1_pd(U.Alpha);
  if (U.Beta == 0.0) return _mm512_storeu_pd(C, _mm512_mul_pd(Alpha, Product));
  __m512d Old = _mm512_loadu_pd(C);
  if (U.Beta != 1.0) Old = _mm512_mul_pd(_mm512_set1_pd(U.Beta), Old);
  _mm512_storeu_pd(C, _mm512_fmadd_pd(Alpha, Product, Old));
}

// Vectors x 4 rows by 6 columns: up to 12 accumulators of four doubles in the 16 vector registers.
template <int Vectors>
__attribute__((target("avx2,fma"))) void MicroKernelAvx2(int Kc, const double* A, TBSliver B,
                                                         double* C, ptrdiff_t LdC, TTileUpdate U) {
  constexpr int Nr = 6, Rows = 4 * Vectors;
  __m256d c[Nr][Vectors];
#pragma GCC unroll 6
  for (int j = 0; j < Nr; ++j)
#pragma GCC unroll 2
    for (int v = 0; v < Vectors; ++v) c[j][v] = _mm256_setzero_pd();
  for (const double* Bp = B.At; Kc > 0; --Kc, A += Rows, Bp += B.StepP) {
    __m256d a[Vectors];
#pragma GCC unroll 2
    for (int v = 0; v < Vectors; ++v) a[v] = _mm256_loadu_pd(A + 4 * v);
#pragma GCC unroll 6
    for (int j = 0; j < Nr; ++j) {
      const __m256d b = _mm256_broadcast_sd(Bp + j * B.StepJ);
#pragma GCC unroll 2
      for (int v = 0; v < Vectors; ++v) c[j][v] = _mm256_fmadd_pd(a[v], b, c[j][v]);
    }
  }
#pragma GCC unroll 6
  for (int j = 0; j < Nr; ++j)
#pragma GCC unroll 2
    for (int v = 0; v < Vectors; ++v) UpdateVector(C + j * LdC + 4 * v, c[j][v], U);
}

// Vectors x 8 rows by 8 columns: up to 24 accumulators of eight doubles in the 32 vector registers.
template <int Vectors>
__attribute__((target("avx512f"))) void MicroKernelAvx512(int Kc, const double* A, TBSliver B,
                                                          double* C, ptrdiff_t LdC, TTileUpdate U) {
  constexpr int Nr = 8, Rows = 8 * Vectors;
  __m512d c[Nr][Vectors];
#pragma GCC unroll 8
  for (int j = 0; j < Nr; ++j)
#pragma GCC unroll 3
    for (int v = 0; v < Vectors; ++v) c[j][v] = _mm512_setzero_pd();
  for (const double* Bp = B.At; Kc > 0; --Kc, A += Rows, Bp += B.StepP) {
    __m512d a[Vectors];
#pragma GCC unroll 3
    for (int v = 0; v < Vectors; ++v) a[v] = _mm512_loadu_pd(A + 8 * v);
#pragma GCC unroll 8
    for (int j = 0; j < Nr; ++j) {
      const __m512d b = _mm512_set1_pd(Bp[j * B.StepJ]);
#pragma GCC unroll 3
      for (int v = 0; v < Vectors; ++v) c[j][v] = _mm512_fmadd_pd(a[v], b, c[j][v]);
    }
  }
#pragma GCC unroll 8
  for (int j = 0; j < Nr; ++j)
#pragma GCC unroll 3
    for (int v = 0; v < Vectors; ++v) UpdateVector(C + j * LdC + 8 * v, c[j][v], U);
}

constexpr TMicroKernels PortableKernels{
    4, 6, {MicroKernelPortable<4, 6>, MicroKernelPortable<8, 6>}};
constexpr TMicroKernels Avx2Kernels{4, 6, {MicroKernelAvx2<1>, MicroKernelAvx2<2>}};
constexpr TMicroKernels Avx512Kernels{
    8, 8, {MicroKernelAvx512<1>, MicroKernelAvx512<2>, MicroKernelAvx512<3>}};

// The micro-kernels in the order of KernelPaths.
constexpr std::array<TMicroKernels, 3> kMicroKernels = {Avx512Kernels, Avx2Kernels,
                                                        PortableKernels};

bool HasAvx512() {
  return __builtin_cpu_supports("avx512f");
}
bool HasAvx2AndFma() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
constexpr TKernelPathInfo kPathInfo[] = {
    {"avx512", HasAvx512}, {"avx2_fma", HasAvx2AndFma}, {"portable", AnyProcessor}};

// C := Beta·C on M x N cells; Beta = 0 writes zeros without reading C.
void ScaleC(int M, int N, double Beta, double* C, ptrdiff_t LdC) {
  if (Beta == 1.0) return;
  for (ptrdiff_t j = 0; j < N; ++j) {
    double* Cj = C + j * LdC;
    for (int i = 0; i < M; ++i) Cj[i] = Beta == 0.0 ? 0.0 : Beta * Cj[i];
  }
}

// Matrix-vector shapes (N = 1) are bound by memory traffic, not arithmetic: packing would only
// add traffic, so each path streams A once, in place, several columns per step.
//   y += Alpha·A·x (axpy form): y gains a step of scaled columns per pass over a chunk of its
//     rows, the columns added in ascending order; the chunk of y stays in the first-level cache.
//   y += Alpha·Aᵀ·x (dot form): eight column dot products at a time share each load of x; the
//     vector paths keep one partial sum per lane and add the lanes at the end.
// x has unit stride here (Gemm copies a strided one first). The ends of the columns that do not
// fill a vector go through scalar code or masked loads: masked stores are slow on some processors
// and stall a load of the same cells in the next step.
struct TMatrixVectorKernels {
  void (*Axpy)(int M, int K, double Alpha, const double* A, ptrdiff_t LdA, const double* x,
               double* y);
  void (*Dot)(int M, int K, double Alpha, const double* A, ptrdiff_t LdA, const double* x,
              double* y);
};
constexpr int AxpyRowChunk = 2048;  // rows of y per pass: 16 KiB
constexpr int DotColumns = 8;

template <int N>
using TColumns = std::integral_constant<int, N>;

// The column pointers of a step as local values: read through the caller's array they would be
// loaded again after every store to y, which might alias them as far as the compiler knows.
template <int Cols>
inline std::array<const double*, Cols> LocalColumns(const double* const* Columns) {
  std::array<const double*, Cols> Local;
  std::copy(Columns, Columns + Cols, Local.begin());
  return Local;
}

// Calls Step(TColumns<n>, Columns, First) for the columns First .. First+n-1 of A, Width at a
// time and the rest one by one, Columns pointing at each column's first element.
template <int Width, class TStep>
inline void InColumnSteps(int Count, const double* A, ptrdiff_t LdA, TStep&& Step) {
  const double* Columns[Width];
  int First = 0;
  for (; First + Width <= Count; First += Width) {
#pragma GCC unroll 8
    for (int c = 0; c < Width; ++c) Columns[c] = A + (First + c) * LdA;
    Step(TColumns<Width>{}, Columns, First);
  }
  for (; First < Count; ++First) {
    Columns[0] = A + First * LdA;
    Step(TColumns<1>{}, Columns, First);
  }
}

// The axpy form on every path: over row chunks of y, the column steps with their scaled x.
// AxpyStep(TColumns<n>, Rows, Columns, b, y) adds the n columns times b to y.
template <int Width, class TAxpyStep>
inline void AxpyInChunks(int M, int K, double Alpha, const double* A, ptrdiff_t LdA,
                         const double* x, double* y, TAxpyStep&& AxpyStep) {
  for (int r0 = 0; r0 < M; r0 += AxpyRowChunk) {
    const int Rows = std::min(AxpyRowChunk, M - r0);
    InColumnSteps<Width>(K, A + r0, LdA, [&](auto Cols, const double* const* Columns, int First) {
      double b[Width];
      for (int c = 0; c < Cols; ++c) b[c] = Alpha * x[First + c];
      AxpyStep(Cols, Rows, Columns, b, y + r0);
    });
  }
}

// The dot form on the vector paths: DotStep(Kc, Columns, TColumns<n>, x, Scale, y) adds
// Scale times the n dot products of length Kc to y. Long columns go in chunks of x that stay in
// the first-level cache, each chunk's sums gathered in a scratch of M partial sums (the chunks
// only regroup the sums); short ones go straight into y.
constexpr int DotChunk = 2048;  // elements of x per chunk: 16 KiB

template <class TDotStep>
inline void DotInChunks(int M, int K, double Alpha, const double* A, ptrdiff_t LdA, const double* x,
                        double* y, TDotStep&& DotStep) {
  auto Chunk = [&](int k0, int Kc, double Scale, double* Into) {
    InColumnSteps<DotColumns>(M, A + k0, LdA,
                              [&](auto Cols, const double* const* Columns, int First) {
                                DotStep(Kc, Columns, Cols, x + k0, Scale, Into + First);
                              });
  };
  if (K <= DotChunk) return Chunk(0, K, Alpha, y);
  std::vector<double> Partial(M, 0.0);
  for (int k0 = 0; k0 < K; k0 += DotChunk)
    Chunk(k0, std::min(DotChunk, K - k0), 1.0, Partial.data());
  for (int i = 0; i < M; ++i) y[i] += Alpha * Partial[i];
}

// y[i] += Σ_c Columns[c][i]·b[c] for i in [From, Rows), one rounding per term (fused on the
// vector paths, so that the scalar ends round like the vector bodies).
template <int Cols, bool Fused>
inline void AxpyRowsScalar(int From, int Rows, const double* const* ColumnsIn, const double* b,
                           double* y) {
  const auto Columns = LocalColumns<Cols>(ColumnsIn);
  for (int i = From; i < Rows; ++i) {
    double v = y[i];
#pragma GCC unroll 8
    for (int c = 0; c < Cols; ++c)
      v = Fused ? std::fma(Columns[c][i], b[c], v) : v + Columns[c][i] * b[c];
    y[i] = v;
  }
}

void AxpyPortable(int M, int K, double Alpha, const double* A, ptrdiff_t LdA, const double* x,
                  double* y) {
  AxpyInChunks<4>(M, K, Alpha, A, LdA, x, y,
                  [](auto Cols, int Rows, const double* const* Columns, const double* b,
                     double* yc) { AxpyRowsScalar<Cols, false>(0, Rows, Columns, b, yc); });
}

void DotPortable(int M, int K, double Alpha, const double* A, ptrdiff_t LdA, const double* x,
                 double* y) {
  for (ptrdiff_t i = 0; i < M; ++i) {
    const double* Ai = A + i * LdA;
    double Sum = 0.0;
    for (ptrdiff_t p = 0; p < K; ++p) Sum += Ai[p] * x[p];
    y[i] += Alpha * Sum;
  }
}

// Mask of the first Count (< 4) lanes, for the loads at the end of a column.
__attribute__((target("avx2,fma"))) inline __m256i Avx2TailMask(int Count) {
  return _mm256_cmpgt_epi64(_mm256_set1_epi64x(Count), _mm256_setr_epi64x(0, 1, 2, 3));
}

template <int Cols>
__attribute__((target("avx2,fma"))) void AxpyStepAvx2(int Rows, const double* const* ColumnsIn,
                                                      const double* b, double* y) {
  const auto Columns = LocalColumns<Cols>(ColumnsIn);
  __m256d bv[Cols];
#pragma GCC unroll 8
  for (int c = 0; c < Cols; ++c) bv[c] = _mm256_set1_pd(b[c]);
  const int Full = Rows & ~3;
  for (int i = 0; i < Full; i += 4) {
    __m256d v = _mm256_loadu_pd(y + i);
#pragma GCC unroll 8
    for (int c = 0; c < Cols; ++c) v = _mm256_fmadd_pd(_mm256_loadu_pd(Columns[c] + i), bv[c], v);
    _mm256_storeu_pd(y + i, v);
  }
  AxpyRowsScalar<Cols, true>(Full, Rows, Columns.data(), b, y);
}

template <int Cols>
__attribute__((target("avx512f"))) void AxpyStepAvx512(int Rows, const double* const* ColumnsIn,
                                                       const double* b, double* y) {
  const auto Columns = LocalColumns<Cols>(ColumnsIn);
  __m512d bv[Cols];
#pragma GCC unroll 8
  for (int c = 0; c < Cols; ++c) bv[c] = _mm512_set1_pd(b[c]);
  const int Full = Rows & ~7;
  for (int i = 0; i < Full; i += 8) {
    __m512d v = _mm512_loadu_pd(y + i);
#pragma GCC unroll 8
    for (int c = 0; c < Cols; ++c) v = _mm512_fmadd_pd(_mm512_loadu_pd(Columns[c] + i), bv[c], v);
    _mm512_storeu_pd(y + i, v);
  }
  AxpyRowsScalar<Cols, true>(Full, Rows, Columns.data(), b, y);
}

// The four sums of the lanes of a0 .. a3.
__attribute__((target("avx2,fma"))) inline __m256d Avx2LaneSums(__m256d a0, __m256d a1, __m256d a2,
                                                                __m256d a3) {
  const __m256d Pairs01 = _mm256_hadd_pd(a0, a1), Pairs23 = _mm256_hadd_pd(a2, a3);
  return _mm256_add_pd(_mm256_permute2f128_pd(Pairs01, Pairs23, 0x20),
                       _mm256_permute2f128_pd(Pairs01, Pairs23, 0x31));
}

// y[0 .. Cols) += Alpha·(sum of the lanes of Acc[c]) (a multiply and an add, as on the portable
// path), four columns at a time.
template <int Cols>
__attribute__((target("avx2,fma"))) inline void AddScaledLaneSums(const __m256d* Acc, double Alpha,
                                                                  double* y) {
  if constexpr (Cols == 1) {
    y[0] += Alpha * _mm256_cvtsd_f64(Avx2LaneSums(Acc[0], Acc[0], Acc[0], Acc[0]));
  } else {
    static_assert(Cols % 4 == 0);
#pragma GCC unroll 8
    for (int c = 0; c < Cols; c += 4) {
      const __m256d Sums = Avx2LaneSums(Acc[c], Acc[c + 1], Acc[c + 2], Acc[c + 3]);
      _mm256_storeu_pd(
          y + c, _mm256_add_pd(_mm256_loadu_pd(y + c), _mm256_mul_pd(_mm256_set1_pd(Alpha), Sums)));
    }
  }
}

// The dot products of Cols columns with x: one vector of partial sums per column over the
// vector-wide part, the lanes past the end of a column loaded as zeros in both factors.
template <int Cols>
__attribute__((target("avx2,fma"))) void DotStepAvx2(int K, const double* const* ColumnsIn,
                                                     const double* x, double Alpha, double* y) {
  const auto Columns = LocalColumns<Cols>(ColumnsIn);
  __m256d Acc[Cols];
#pragma GCC unroll 8
  for (int c = 0; c < Cols; ++c) Acc[c] = _mm256_setzero_pd();
  const int Full = K & ~3;
  for (int p = 0; p < Full; p += 4) {
    const __m256d xv = _mm256_loadu_pd(x + p);
#pragma GCC unroll 8
    for (int c = 0; c < Cols; ++c)
      Acc[c] = _mm256_fmadd_pd(_mm256_loadu_pd(Columns[c] + p), xv, Acc[c]);
  }
  if (Full < K) {
    const __m256i Tail = Avx2TailMask(K - Full);
    const __m256d xv = _mm256_maskload_pd(x + Full, Tail);
#pragma GCC unroll 8
    for (int c = 0; c < Cols; ++c)
      Acc[c] = _mm256_fmadd_pd(_mm256_maskload_pd(Columns[c] + Full, Tail), xv, Acc[c]);
  }
  AddScaledLaneSums<Cols>(Acc, Alpha, y);
}

// Half 0 or 1 of v (through the zero-masked extraction: the plain one and the cast to 256 bits
// draw a false uninitialised-use warning from the compiler's own header).
template <int Index>
__attribute__((target("avx512f"))) inline __m256d HalfOf(__m512d v) {
  return _mm512_maskz_extractf64x4_pd(0xFF, v, Index);
}

template <int Cols>
__attribute__((target("avx512f"))) void DotStepAvx512(int K, const double* const* ColumnsIn,
                                                      const double* x, double Alpha, double* y) {
  const auto Columns = LocalColumns<Cols>(ColumnsIn);
  __m512d Acc[Cols];
#pragma GCC unroll 8
  for (int c = 0; c < Cols; ++c) Acc[c] = _mm512_setzero_pd();
  const int Full = K & ~7;
  for (int p = 0; p < Full; p += 8) {
    const __m512d xv = _mm512_loadu_pd(x + p);
#pragma GCC unroll 8
    for (int c = 0; c < Cols; ++c)
      Acc[c] = _mm512_fmadd_pd(_mm512_loadu_pd(Columns[c] + p), xv, Acc[c]);
  }
  if (Full < K) {
    const __mmask8 Tail = static_cast<__mmask8>((1u << (K - Full)) - 1);
    const __m512d xv = _mm512_maskz_loadu_pd(Tail, x + Full);
#pragma GCC unroll 8
    for (int c = 0; c < Cols; ++c)
      Acc[c] = _mm512_fmadd_pd(_mm512_maskz_loadu_pd(Tail, Columns[c] + Full), xv, Acc[c]);
  }
  __m256d Halves[Cols];
#pragma GCC unroll 8
  for (int c = 0; c < Cols; ++c) Halves[c] = _mm256_add_pd(HalfOf<0>(Acc[c]), HalfOf<1>(Acc[c]));
  AddScaledLaneSums<Cols>(Halves, Alpha, y);
}

__attribute__((target("avx2,fma"))) void AxpyAvx2(int M, int K, double Alpha, const double* A,
                                                  ptrdiff_t LdA, const double* x, double* y) {
  AxpyInChunks<8>(M, K, Alpha, A, LdA, x, y,
                  [](auto Cols, int Rows, const double* const* Columns, const double* b,
                     double* yc) { AxpyStepAvx2<Cols>(Rows, Columns, b, yc); });
}
__attribute__((target("avx512f"))) void AxpyAvx512(int M, int K, double Alpha, const double* A,
                                                   ptrdiff_t LdA, const double* x, double* y) {
  AxpyInChunks<8>(M, K, Alpha, A, LdA, x, y,
                  [](auto Cols, int Rows, const double* const* Columns, const double* b,
                     double* yc) { AxpyStepAvx512<Cols>(Rows, Columns, b, yc); });
}
__attribute__((target("avx2,fma"))) void DotAvx2(int M, int K, double Alpha, const double* A,
                                                 ptrdiff_t LdA, const double* x, double* y) {
  DotInChunks(M, K, Alpha, A, LdA, x, y,
              [](int Kc, const double* const* Columns, auto Cols, const double* xc, double Scale,
                 double* yc) { DotStepAvx2<Cols>(Kc, Columns, xc, Scale, yc); });
}
__attribute__((target("avx512f"))) void DotAvx512(int M, int K, double Alpha, const double* A,
                                                  ptrdiff_t LdA, const double* x, double* y) {
  DotInChunks(M, K, Alpha, A, LdA, x, y,
              [](int Kc, const double* const* Columns, auto Cols, const double* xc, double Scale,
                 double* yc) { DotStepAvx512<Cols>(Kc, Columns, xc, Scale, yc); });
}

// The matrix-vector kernels in the order of KernelPaths.
constexpr std::array<TMatrixVectorKernels, 3> kMatrixVectorKernels = {
    TMatrixVectorKernels{AxpyAvx512, DotAvx512}, TMatrixVectorKernels{AxpyAvx2, DotAvx2},
    TMatrixVectorKernels{AxpyPortable, DotPortable}};

// y += Alpha·op(A)·x on the current path; a strided x is gathered first.
void MatrixVector(TOp OpA, int M, int K, double Alpha, const double* A, ptrdiff_t LdA,
                  const double* x, ptrdiff_t IncX, double* y) {
  std::vector<double> Gathered;
  if (IncX != 1) {
    Gathered.resize(K);
    for (ptrdiff_t p = 0; p < K; ++p) Gathered[p] = x[p * IncX];
    x = Gathered.data();
  }
  const TMatrixVectorKernels& Kernels = KernelPaths.Select(kMatrixVectorKernels);
  (OpA == TOp::NoTrans ? Kernels.Axpy : Kernels.Dot)(M, K, Alpha, A, LdA, x, y);
}

// Packs Group lines of an operand into the places o of the packed rows Dst + p·Width, p
// outermost. Element p of line o lies at Src[o + p·LdX] when consecutive lines are adjacent in
// memory, else at Src[o·LdX + p]. A fixed Group lets the compiler copy the adjacent elements of a
// packed row as a block, or read Group streams of apart lines forward while filling whole packed
// rows, where a copy of run-time length would call the library for every few cells.
template <bool Adjacent, int Group>
inline void PackLineGroup(const double* Src, ptrdiff_t LdX, int Kc, int Width, double* Dst) {
  for (ptrdiff_t p = 0; p < Kc; ++p, Dst += Width)
#pragma GCC unroll 8
    for (ptrdiff_t o = 0; o < Group; ++o) Dst[o] = Adjacent ? Src[o + p * LdX] : Src[o * LdX + p];
}
template <bool Adjacent>
void PackLines(const double* Src, ptrdiff_t LdX, int Lines, int Kc, int Width, double* Dst) {
  const ptrdiff_t LineStep = Adjacent ? 1 : LdX;
  int o = 0;
  for (; o + 8 <= Lines; o += 8)
    PackLineGroup<Adjacent, 8>(Src + o * LineStep, LdX, Kc, Width, Dst + o);
  if (o + 4 <= Lines) {
    PackLineGroup<Adjacent, 4>(Src + o * LineStep, LdX, Kc, Width, Dst + o);
    o += 4;
  }
  if (o + 2 <= Lines) {
    PackLineGroup<Adjacent, 2>(Src + o * LineStep, LdX, Kc, Width, Dst + o);
    o += 2;
  }
  if (o < Lines) PackLineGroup<Adjacent, 1>(Src + o * LineStep, LdX, Kc, Width, Dst + o);
}

// Packs Count lines of an operand for the micro-kernel. A line is a row of op(A) or a column of
// op(B); its element p is X(line, p) = X[line + p·LdX] when consecutive lines are adjacent in
// memory (A, or Bᵀ), else X[p + line·LdX]. Lines O0 .. O0+Count-1 and elements P0 .. P0+Kc-1
// go into slivers of Width lines, the last one narrowed to the multiple of Step that holds its
// lines: element p of line s + o lands at s·Kc + p·w + o for a sliver of w lines, and the lines
// missing from the last sliver are zeros.
void PackSlivers(const double* X, ptrdiff_t LdX, bool LinesAdjacent, int O0, int Count, int P0,
                 int Kc, int Width, int Step, double* Dst) {
  // Calls Pack(s, Lines, SliverWidth, Sliver) for the slivers in order.
  auto ForEachSliver = [&](auto&& Pack) {
    double* Sliver = Dst;
    for (int s = 0; s < Count; s += Width) {
      const int Lines = std::min(Width, Count - s);
      const int SliverWidth = std::min(Width, (Lines + Step - 1) / Step * Step);
      Pack(s, Lines, SliverWidth, Sliver);
      Sliver += static_cast<ptrdiff_t>(SliverWidth) * Kc;
    }
  };
  ForEachSliver([&](int, int Lines, int SliverWidth, double* Sliver) {
    if (Lines < SliverWidth)
      std::fill(Sliver, Sliver + static_cast<ptrdiff_t>(SliverWidth) * Kc, 0.0);
  });
  if (!LinesAdjacent) {
    ForEachSliver([&](int s, int Lines, int SliverWidth, double* Sliver) {
      PackLines<false>(X + (O0 + s) * LdX + P0, LdX, Lines, Kc, SliverWidth, Sliver);
    });
    return;
  }
  // The elements p of adjacent lines are runs of memory: a few p at a time across all the
  // slivers reads those runs forward, where a sliver at a time would touch one cache line of each
  // of Kc runs and then come back for the next.
  constexpr int RunsAtOnce = 8;
  for (int p0 = 0; p0 < Kc; p0 += RunsAtOnce)
    ForEachSliver([&](int s, int Lines, int SliverWidth, double* Sliver) {
      PackLines<true>(X + (O0 + s) + (P0 + p0) * LdX, LdX, Lines, std::min(RunsAtOnce, Kc - p0),
                      SliverWidth, Sliver + static_cast<ptrdiff_t>(p0) * SliverWidth);
    });
}

// The Rows x Cols corner of a tile AB with leading dimension LdAB, left in C as U says.
void UpdateTileCorner(const double* AB, int LdAB, int Rows, int Cols, TTileUpdate U, double* C,
                      ptrdiff_t LdC) {
  for (int j = 0; j < Cols; ++j)
    for (int i = 0; i < Rows; ++i) UpdateCell(C[i + j * LdC], AB[i + j * LdAB], U);
}

// Asks for the cache lines of a Rows x Cols tile of C, which the micro-kernel reads or writes
// only after its loop over the panel: the loop then hides the wait for memory, which short
// panels (K of a few dozen) would otherwise spend on every tile.
void PrefetchTile(const double* Tile, int Rows, int Cols, ptrdiff_t LdC) {
  constexpr int LineCells = 8;
  for (int j = 0; j < Cols; ++j)
    for (int i = 0; i < Rows + LineCells - 1; i += LineCells)
      __builtin_prefetch(Tile + j * LdC + std::min(i, Rows - 1), 1);
}

// A Kc x Nc panel of op(B) as the micro-kernels read it: the sliver of columns jr .. jr+Nr-1
// starts at At + jr·ColumnStep and steps as TBSliver says.
struct TBPanel {
  const double* At;
  ptrdiff_t StepP, StepJ, ColumnStep;

  TBSliver Sliver(int jr) const { return {At + jr * ColumnStep, StepP, StepJ}; }
};
// The panel packed by PackSlivers into slivers of Nr columns.
TBPanel PackedPanel(const double* Packed, int Nr, int Kc) {
  return {Packed, Nr, 1, Kc};
}
// The panel that starts at op(B)(P0, J0), read where it lies.
TBPanel InPlacePanel(TOp OpB, const double* B, ptrdiff_t LdB, int P0, int J0) {
  if (OpB == TOp::NoTrans) return {B + P0 + J0 * LdB, 1, LdB, LdB};
  return {B + J0 + P0 * LdB, LdB, 1, 1};
}

// The Mc x Nc block of the product of packed slivers of A (Mc x Kc) and of a panel of op(B)
// (Kc x Nc, every sliver Nr columns wide), left in C as U says. The tiles that C does not fill
// (at the right and lower edges of the product) are made aside and their corner copied.
void MultiplyBlock(const TMicroKernels& Kernels, int Mc, int Nc, int Kc, const double* A,
                   const TBPanel& B, TTileUpdate U, double* C, ptrdiff_t LdC) {
  const int Mr = Kernels.Mr(), Nr = Kernels.Nr;
  alignas(64) double AB[MaxTileCells];
  for (int jr = 0; jr < Nc; jr += Nr) {
    const int Cols = std::min(Nr, Nc - jr);
    const TBSliver BSliver = B.Sliver(jr);
    for (int ir = 0; ir < Mc; ir += Mr) {
      const int Rows = std::min(Mr, Mc - ir), TileRows = Kernels.TileRows(Rows);
      const TMicroKernelRun Run = Kernels.For(TileRows);
      const double* ASliver = A + static_cast<ptrdiff_t>(ir) * Kc;
      double* Tile = C + ir + jr * LdC;
      if (Rows == TileRows && Cols == Nr) {
        PrefetchTile(Tile, Rows, Cols, LdC);
        Run(Kc, ASliver, BSliver, Tile, LdC, U);
      } else {
        Run(Kc, ASliver, BSliver, AB, TileRows, kStoreTile);
        UpdateTileCorner(AB, TileRows, Rows, Cols, U, Tile, LdC);
      }
    }
  }
}

// The packing buffers, one pair per thread (Square runs the kernel on several threads), grown
// to the largest panels the thread has needed.
struct TPackBuffers {
  std::vector<double> A, B;
};
TPackBuffers& PackBuffers(size_t ACells, size_t BCells) {
  thread_local TPackBuffers Buffers;
  if (Buffers.A.size() < ACells) Buffers.A.resize(ACells);
  if (Buffers.B.size() < BCells) Buffers.B.resize(BCells);
  return Buffers;
}
// Count rounded up to a multiple of Step.
inline size_t RoundUp(int Count, int Step) {
  return static_cast<size_t>((Count + Step - 1) / Step) * Step;
}

}  // namespace

constinit TKernelPaths KernelPaths(kPathInfo);

void Gemm(TOp OpA, TOp OpB, int M, int N, int K, double Alpha, const double* A, int LdA,
          const double* B, int LdB, double Beta, double* C, int LdC) {
  if (M <= 0 || N <= 0) return;
  if (K <= 0 || Alpha == 0.0) return ScaleC(M, N, Beta, C, LdC);
  if (N == 1) {
    ScaleC(M, N, Beta, C, LdC);
    MatrixVector(OpA, M, K, Alpha, A, LdA, B, OpB == TOp::NoTrans ? 1 : LdB, C);
    return;
  }
  const TMicroKernels& Kernels = KernelPaths.Select(kMicroKernels);
  const int Mr = Kernels.Mr(), Nr = Kernels.Nr;
  // When op(A) fits in one sliver, each sliver of op(B) meets a single micro-kernel call: the
  // kernels then read op(B) where it lies, since packing it would only add a copy written and
  // read back. Only a last sliver of fewer than Nr columns is packed (padded with zeros).
  const bool BInPlace = M <= Mr;
  TPackBuffers& Buffers =
      PackBuffers(RoundUp(std::min(M, MC), Mr) * std::min(K, KC),
                  std::min(K, KC) * (BInPlace ? Nr : RoundUp(PanelColumns(N), Nr)));
  const bool BLinesAdjacent = OpB == TOp::Trans;
  for (int jc = 0, Nc; jc < N; jc += Nc) {
    Nc = PanelColumns(N - jc);
    for (int pc = 0; pc < K; pc += KC) {
      const int Kc = std::min(KC, K - pc);
      const TTileUpdate U{Alpha, pc == 0 ? Beta : 1.0};
      if (!BInPlace) PackSlivers(B, LdB, BLinesAdjacent, jc, Nc, pc, Kc, Nr, Nr, Buffers.B.data());
      for (int ic = 0; ic < M; ic += MC) {
        const int Mc = std::min(MC, M - ic);
        PackSlivers(A, LdA, OpA == TOp::NoTrans, ic, Mc, pc, Kc, Mr, Kernels.RowStep,
                    Buffers.A.data());
        double* CBlock = C + ic + static_cast<ptrdiff_t>(jc) * LdC;
        if (!BInPlace) {
          MultiplyBlock(Kernels, Mc, Nc, Kc, Buffers.A.data(),
                        PackedPanel(Buffers.B.data(), Nr, Kc), U, CBlock, LdC);
        } else {
          const int Whole = Nc / Nr * Nr;
          MultiplyBlock(Kernels, Mc, Whole, Kc, Buffers.A.data(), InPlacePanel(OpB, B, LdB, pc, jc),
                        U, CBlock, LdC);
          if (Whole < Nc) {
            PackSlivers(B, LdB, BLinesAdjacent, jc + Whole, Nc - Whole, pc, Kc, Nr, Nr,
                        Buffers.B.data());
            MultiplyBlock(Kernels, Mc, Nc - Whole, Kc, Buffers.A.data(),
                          PackedPanel(Buffers.B.data(), Nr, Kc), U,
                          CBlock + static_cast<ptrdiff_t>(Whole) * LdC, LdC);
          }
        }
      }
    }
  }
}

}  // namespace zeb::gemm

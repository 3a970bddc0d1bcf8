// The product kernel: the operands are copied block by block into packed panels laid out in the
// order the register-blocked micro-kernel reads them (A in slivers of Mr rows, B in slivers of Nr
// columns, both zero-padded at the edges), so the innermost loop streams through contiguous
// memory that stays in cache. The micro-kernel is chosen at run time: AVX-512, AVX2 with FMA
// or plain C++, each with its own tile shape (the packing follows it). Blocking: a KC x NC panel of
// op(B) is reused by every MC x KC block of op(A), which in turn is reused by every sliver of the B
// panel.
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

using std::ptrdiff_t;

// A register-blocked micro-kernel: the Mr x Nr tile Sum_p A[p·Mr + i]·B[p·Nr + j] into AB
// (column-major, leading dimension Mr), A and B packed as PackA and PackB lay them out.
struct TMicroKernel {
  int Mr, Nr;
  void (*Run)(int Kc, const double* A, const double* B, double* AB);
};
constexpr int MaxTileCells = 24 * 8;

template <int Mr, int Nr>
void MicroKernelPortable(int Kc, const double* A, const double* B, double* AB) {
  double Acc[Nr][Mr] = {};
  for (int p = 0; p < Kc; ++p, A += Mr, B += Nr)
    for (int j = 0; j < Nr; ++j)
      for (int i = 0; i < Mr; ++i) Acc[j][i] += A[i] * B[j];
  for (int j = 0; j < Nr; ++j)
    for (int i = 0; i < Mr; ++i) AB[i + j * Mr] = Acc[j][i];
}

// 8 x 6: 12 accumulators of four doubles in the 16 vector registers.
__attribute__((target("avx2,fma"))) void MicroKernelAvx2(int Kc, const double* A, const double* B,
                                                         double* AB) {
  constexpr int Nr = 6;
  __m256d c0[Nr], c1[Nr];
#pragma GCC unroll 6
  for (int j = 0; j < Nr; ++j) c0[j] = c1[j] = _mm256_setzero_pd();
  for (int p = 0; p < Kc; ++p, A += 8, B += Nr) {
    const __m256d a0 = _mm256_loadu_pd(A);
    const __m256d a1 = _mm256_loadu_pd(A + 4);
#pragma GCC unroll 6
    for (int j = 0; j < Nr; ++j) {
      const __m256d b = _mm256_broadcast_sd(B + j);
      c0[j] = _mm256_fmadd_pd(a0, b, c0[j]);
      c1[j] = _mm256_fmadd_pd(a1, b, c1[j]);
    }
  }
#pragma GCC unroll 6
  for (int j = 0; j < Nr; ++j) {
    _mm256_storeu_pd(AB + j * 8, c0[j]);
    _mm256_storeu_pd(AB + j * 8 + 4, c1[j]);
  }
}

// 24 x 8: 24 accumulators of eight doubles in the 32 vector registers.
__attribute__((target("avx512f"))) void MicroKernelAvx512(int Kc, const double* A, const double* B,
                                                          double* AB) {
  constexpr int Nr = 8;
  __m512d c0[Nr], c1[Nr], c2[Nr];
#pragma GCC unroll 8
  for (int j = 0; j < Nr; ++j) c0[j] = c1[j] = c2[j] = _mm512_setzero_pd();
  for (int p = 0; p < Kc; ++p, A += 24, B += Nr) {
    const __m512d a0 = _mm512_loadu_pd(A);
    const __m512d a1 = _mm512_loadu_pd(A + 8);
    const __m512d a2 = _mm512_loadu_pd(A + 16);
#pragma GCC unroll 8
    for (int j = 0; j < Nr; ++j) {
      const __m512d b = _mm512_set1_pd(B[j]);
      c0[j] = _mm512_fmadd_pd(a0, b, c0[j]);
      c1[j] = _mm512_fmadd_pd(a1, b, c1[j]);
      c2[j] = _mm512_fmadd_pd(a2, b, c2[j]);
    }
  }
#pragma GCC unroll 8
  for (int j = 0; j < Nr; ++j) {
    _mm512_storeu_pd(AB + j * 24, c0[j]);
    _mm512_storeu_pd(AB + j * 24 + 8, c1[j]);
    _mm512_storeu_pd(AB + j * 24 + 16, c2[j]);
  }
}

constexpr TMicroKernel PortableKernel{8, 6, MicroKernelPortable<8, 6>};
constexpr TMicroKernel Avx2Kernel{8, 6, MicroKernelAvx2};
constexpr TMicroKernel Avx512Kernel{24, 8, MicroKernelAvx512};

// The micro-kernels in the order of KernelPaths.
constexpr std::array<TMicroKernel, 3> kMicroKernels = {Avx512Kernel, Avx2Kernel, PortableKernel};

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

// Packs Count lines of an operand for the micro-kernel. A line is a row of op(A) or a column of
// op(B); its element p is X(line, p) = X[line + p·LdX] when consecutive lines are adjacent in
// memory (A, or Bᵀ), else X[p + line·LdX]. Lines O0 .. O0+Count-1 and elements P0 .. P0+Kc-1
// go into slivers of Width lines: element p of line s + o lands at s·Kc + p·Width + o, and the
// lines missing from the last sliver are zeros.
void PackSlivers(const double* X, ptrdiff_t LdX, bool LinesAdjacent, int O0, int Count, int P0,
                 int Kc, int Width, double* Dst) {
  for (int s = 0; s < Count; s += Width, Dst += static_cast<ptrdiff_t>(Width) * Kc) {
    const int Lines = std::min(Width, Count - s);
    if (Lines < Width) std::fill(Dst, Dst + static_cast<ptrdiff_t>(Width) * Kc, 0.0);
    if (LinesAdjacent) {
      const double* Src = X + (O0 + s) + P0 * LdX;
      for (int p = 0; p < Kc; ++p, Src += LdX) std::copy(Src, Src + Lines, Dst + p * Width);
    } else {
      for (int o = 0; o < Lines; ++o) {
        const double* Src = X + (O0 + s + o) * LdX + P0;
        for (int p = 0; p < Kc; ++p) Dst[p * Width + o] = Src[p];
      }
    }
  }
}

// C += Alpha·AB on the Rows x Cols corner of a tile with leading dimension Mr.
void AddTile(const double* AB, int Mr, int Rows, int Cols, double Alpha, double* C, ptrdiff_t LdC) {
  for (int j = 0; j < Cols; ++j)
    for (int i = 0; i < Rows; ++i) C[i + j * LdC] += Alpha * AB[i + j * Mr];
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
  ScaleC(M, N, Beta, C, LdC);
  if (K <= 0 || Alpha == 0.0) return;
  if (N == 1) {
    MatrixVector(OpA, M, K, Alpha, A, LdA, B, OpB == TOp::NoTrans ? 1 : LdB, C);
    return;
  }
  const TMicroKernel& Kernel = KernelPaths.Select(kMicroKernels);
  const int Mr = Kernel.Mr, Nr = Kernel.Nr;
  TPackBuffers& Buffers = PackBuffers(RoundUp(std::min(M, MC), Mr) * std::min(K, KC),
                                      std::min(K, KC) * RoundUp(std::min(N, NC), Nr));
  alignas(64) double AB[MaxTileCells];
  for (int jc = 0; jc < N; jc += NC) {
    const int Nc = std::min(NC, N - jc);
    for (int pc = 0; pc < K; pc += KC) {
      const int Kc = std::min(KC, K - pc);
      PackSlivers(B, LdB, OpB == TOp::Trans, jc, Nc, pc, Kc, Nr, Buffers.B.data());
      for (int ic = 0; ic < M; ic += MC) {
        const int Mc = std::min(MC, M - ic);
        PackSlivers(A, LdA, OpA == TOp::NoTrans, ic, Mc, pc, Kc, Mr, Buffers.A.data());
        for (int jr = 0; jr < Nc; jr += Nr)
          for (int ir = 0; ir < Mc; ir += Mr) {
            Kernel.Run(Kc, Buffers.A.data() + ir * Kc, Buffers.B.data() + jr * Kc, AB);
            // C already holds Beta·C, so every panel accumulates.
            AddTile(AB, Mr, std::min(Mr, Mc - ir), std::min(Nr, Nc - jr), Alpha,
                    C + (ic + ir) + static_cast<ptrdiff_t>(jc + jr) * LdC, LdC);
          }
      }
    }
  }
}

}  // namespace zeb::gemm

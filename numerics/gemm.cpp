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
#include <cstddef>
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
// add traffic, so they run as unit-stride loops over A directly.
void MatrixVector(TOp OpA, int M, int K, double Alpha, const double* A, ptrdiff_t LdA,
                  const double* x, ptrdiff_t IncX, double* y) {
  if (OpA == TOp::NoTrans) {
    for (ptrdiff_t p = 0; p < K; ++p) {
      const double b = Alpha * x[p * IncX];
      const double* Ap = A + p * LdA;
      for (int i = 0; i < M; ++i) y[i] += Ap[i] * b;
    }
  } else {
    for (ptrdiff_t i = 0; i < M; ++i) {
      const double* Ai = A + i * LdA;
      double Sum = 0.0;
      for (ptrdiff_t p = 0; p < K; ++p) Sum += Ai[p] * x[p * IncX];
      y[i] += Alpha * Sum;
    }
  }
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

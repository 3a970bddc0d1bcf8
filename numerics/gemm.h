// The matrix-product kernel of the numerics library, on raw column-major storage.
//
// Gemm computes C := Alpha·op(A)·op(B) + Beta·C with op(X) = X or Xᵀ, op(A) of M x K, op(B) of
// K x N and C of M x N. Every matrix is column-major with its leading dimension (the distance
// between the starts of two neighbouring columns, at least the number of stored rows and at
// least 1). With Beta = 0 the old content of C is not read, so it may hold anything (NaN too).
// C must not overlap A or B.
#pragma once

namespace zeb::gemm {

enum class TOp : bool { NoTrans, Trans };

void Gemm(TOp OpA, TOp OpB, int M, int N, int K, double Alpha, const double* A, int LdA,
          const double* B, int LdB, double Beta, double* C, int LdC);

// The instruction-set path of the micro-kernel. Auto picks the widest one the processor supports
// (AVX-512, AVX2 with FMA, plain C++); Avx2 caps it at AVX2 and Portable forces plain C++. Tests
// use the switch to check every path; a path the processor lacks falls back to the next one.
enum class TKernelPath { Auto, Avx2, Portable };
void SetKernelPath(TKernelPath Path);

}  // namespace zeb::gemm

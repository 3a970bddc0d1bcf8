// The matrix-product kernel of the numerics library, on raw column-major storage.
//
// Gemm computes C := Alpha·op(A)·op(B) + Beta·C with op(X) = X or Xᵀ, op(A) of M x K, op(B) of
// K x N and C of M x N. Every matrix is column-major with its leading dimension (the distance
// between the starts of two neighbouring columns, at least the number of stored rows and at
// least 1). With Beta = 0 the old content of C is not read, so it may hold anything (NaN too).
// C must not overlap A or B.
#pragma once

#include "platform/detail/kernel_paths.h"

namespace zeb::gemm {

enum class TOp : bool { NoTrans, Trans };

void Gemm(TOp OpA, TOp OpB, int M, int N, int K, double Alpha, const double* A, int LdA,
          const double* B, int LdB, double Beta, double* C, int LdC);

// The paths of the micro-kernel: "avx512" (24 x 8 tiles, AVX-512F), "avx2_fma" (8 x 6 tiles, AVX2
// with fused multiply-add), "portable" (8 x 6 tiles, plain C++); the last rows of op(A) go through
// tiles of fewer rows (16 or 8 on "avx512", 4 on the others). Every path adds the products of an
// element in the same order (p ascending within panels of KC, each panel's sum added to C, the
// first one to Beta·C); the vector paths fuse each multiply with its add where the portable one
// rounds the product first, so the last bits of a result depend on the path, and so on the
// machine. Each term is rounded at most K + 2 times on its way into the result, so with
// gamma(n) = n·u/(1 - n·u) and u = 2^-53, on every path
//   |c_ij - exact| <= gamma(K + 2)·(|Alpha|·Σ_p |op(A)_ip·op(B)_pj| + |Beta·c_ij(old)|),
// and two paths differ by at most twice that bound. Shapes with N = 1 (matrix times vector)
// stream A once without packing and keep the same bound: op(A) = A adds the columns of A in p
// order as above, op(A) = Aᵀ forms each dot product in vector lanes (and, for long columns, in
// chunks gathered in M partial sums), so there the grouping of the sum depends on the path too.
extern TKernelPaths KernelPaths;

}  // namespace zeb::gemm

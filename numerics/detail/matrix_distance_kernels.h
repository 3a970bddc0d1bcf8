// Internal to TMatrix's distance matrix: the run-time choice of its pair-sum kernel, so that tests
// can run CalcDistMat on every path the processor supports. Applications use numerics/matrix.h.
#pragma once

#include "platform/detail/kernel_paths.h"

namespace zeb::distance_kernels {

// "avx2" and "portable" (the x86-64 baseline): the same code compiled twice. Each lane does the
// operations of the one-pair routine in the same order and neither path fuses a multiply with
// an add, so both give the same bits.
extern TKernelPaths KernelPaths;

}  // namespace zeb::distance_kernels

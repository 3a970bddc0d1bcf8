// Runs a parameterised test once per instruction-set path of a dispatched routine, so that every
// path the processor supports is checked, not only the one the routine picks for it:
//
//   class Crc32PathTest : public test_support::TKernelPathTest<dstruct_kernels::Crc32Paths> {};
//   TEST_P(Crc32PathTest, ...) { ... }
//   ZEB_INSTANTIATE_FOR_EVERY_PATH(Crc32PathTest, dstruct_kernels::Crc32Paths);
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "platform/detail/kernel_paths.h"

namespace zeb::test_support {

// The parameter is the index of the path. SetUp forces it, or skips the test naming the path
// when the processor cannot run it; TearDown hands the routine back its own choice.
template <TKernelPaths& Paths>
class TKernelPathTest : public ::testing::TestWithParam<size_t> {
 protected:
  void SetUp() override {
    if (!Paths.Force(GetParam()))
      GTEST_SKIP() << "the " << Paths.Name(GetParam())
                   << " path is not available on this processor";
  }
  void TearDown() override { Paths.Release(); }

  // Compute() evaluated on the portable path (the last one, which runs everywhere); the path of
  // the test is forced again afterwards.
  template <class F>
  static auto OnPortable(F&& Compute) {
    Paths.Force(Paths.Count() - 1);
    auto result = std::forward<F>(Compute)();
    Paths.Force(GetParam());
    return result;
  }
};

// gamma(n) = n·u/(1 - n·u): how far a value that went through n roundings of unit roundoff u
// (2^-53 for double) may stray, relative to the magnitudes that went into it. The floating-point
// paths state their tolerances in it.
inline double Gamma(int n, double u = 0x1p-53) {
  return n * u / (1 - n * u);
}

// Test names carry the path's name.
struct TPathName {
  const TKernelPaths& Paths;
  std::string operator()(const ::testing::TestParamInfo<size_t>& Info) const {
    return Paths.Name(Info.param);
  }
};

}  // namespace zeb::test_support

#define ZEB_INSTANTIATE_FOR_EVERY_PATH(Fixture, Paths)                                        \
  INSTANTIATE_TEST_SUITE_P(KernelPath, Fixture, ::testing::Range<size_t>(0, (Paths).Count()), \
                           ::zeb::test_support::TPathName{Paths})

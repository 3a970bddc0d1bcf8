// The OpenBLAS kernel the reference side runs on. OpenBLAS picks its kernels for the processor
// it finds, but OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE in the environment override that choice,
// and an older kernel makes every ratio against OpenBLAS look better than it is. The programs
// that compare with OpenBLAS print the core it runs and refuse to compare under an override.
#pragma once

#include <cstdio>
#include <cstdlib>

extern "C" char* openblas_get_corename(void);

namespace zebbench {

// True when OpenBLAS runs the kernels it picked itself (after printing their name); false, with
// the reason on stderr, when the environment overrides them.
inline bool OpenBlasRunsItsOwnKernels() {
  for (const char* name : {"OPENBLAS_CORETYPE", "OPENBLAS_L2_SIZE"}) {
    if (std::getenv(name) != nullptr) {
      std::fprintf(stderr,
                   "%s is set, so OpenBLAS would not run the kernels it picks for this processor;"
                   " run with: env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE <program>\n",
                   name);
      return false;
    }
  }
  std::printf("OpenBLAS core: %s\n", openblas_get_corename());
  return true;
}

}  // namespace zebbench

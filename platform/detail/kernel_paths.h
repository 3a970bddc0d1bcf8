// The run-time choice between the instruction-set paths of a routine, internal to the libraries.
//
// A routine with faster versions for some processors (wider vectors, carry-less multiplication,
// the SHA extensions) lists its paths fastest first, the last one built for the x86-64 baseline
// so that it runs on every processor. It runs the fastest path the processor supports, so the
// libraries need no build flags beyond that baseline. Tests force each path in turn to check all of
// them on the machine they run on; a path the processor lacks cannot be forced, so no forced choice
// ever executes an instruction the processor does not have.
#pragma once

#include <array>
#include <atomic>
#include <cassert>
#include <cstddef>
#include <span>

namespace zeb {

// One path of a dispatched routine: a name for reports and whether this processor can run it.
struct TKernelPathInfo {
  const char* Name;
  bool (*Supported)();
};

inline bool AnyProcessor() {
  return true;
}

// The paths of one routine and the one it runs now. The implementations live with the routine,
// one per path in the same order; Select picks the current one. Forcing a path affects every
// thread and is meant for tests, which force one path at a time and release it afterwards.
class TKernelPaths {
 public:
  // Paths must outlive the object (static tables).
  constexpr explicit TKernelPaths(std::span<const TKernelPathInfo> Paths) : FPaths(Paths) {}
  TKernelPaths(const TKernelPaths&) = delete;
  TKernelPaths& operator=(const TKernelPaths&) = delete;

  size_t Count() const { return FPaths.size(); }
  const char* Name(size_t Path) const { return FPaths[Path].Name; }
  bool Supported(size_t Path) const { return Path < Count() && FPaths[Path].Supported(); }

  // The index of the path to run: the forced one, else the fastest the processor supports.
  size_t Current() const {
    const int forced = FForced.load(std::memory_order_relaxed);
    return forced != kNone ? static_cast<size_t>(forced) : Fastest();
  }

  // The implementation of the current path, from Impls listed in the order of the paths.
  template <class TImpl, size_t N>
  const TImpl& Select(const std::array<TImpl, N>& Impls) const {
    assert(N == Count());
    return Impls[Current()];
  }

  // Makes Path the current one; false, with the choice unchanged, when the processor cannot run
  // it.
  bool Force(size_t Path) {
    if (!Supported(Path)) return false;
    FForced.store(static_cast<int>(Path), std::memory_order_relaxed);
    return true;
  }
  // Back to the fastest supported path.
  void Release() { FForced.store(kNone, std::memory_order_relaxed); }

 private:
  static constexpr int kNone = -1;

  // Found once: some support checks query the processor, which is slow next to a short call.
  // Threads that race here compute the same index.
  size_t Fastest() const {
    int fastest = FFastest.load(std::memory_order_relaxed);
    if (fastest == kNone) {
      fastest = static_cast<int>(Count()) - 1;
      for (size_t p = 0; p + 1 < Count(); ++p)
        if (FPaths[p].Supported()) {
          fastest = static_cast<int>(p);
          break;
        }
      FFastest.store(fastest, std::memory_order_relaxed);
    }
    return static_cast<size_t>(fastest);
  }

  std::span<const TKernelPathInfo> FPaths;
  std::atomic<int> FForced{kNone};
  mutable std::atomic<int> FFastest{kNone};
};

}  // namespace zeb

// Internal to the routines of core/dstruct.h: the run-time choice of the CRC-32 and SHA-1 kernels,
// so that tests can run the routines on every path the processor supports, not only the one
// picked for it, and the block reader the stream routines share. Applications use core/dstruct.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/detail/kernel_paths.h"
#include "platform/stream.h"

namespace zeb::dstruct_kernels {

// The stream routines read and write in blocks of at most this size.
inline constexpr size_t kStreamBlockSize = 64 * 1024;

// The block size for reading the rest of Stream: Block (a multiple of Granule), or less when
// the rest is shorter, rounded up to a multiple of Granule so that a stream that turns out to be
// longer still splits into whole groups of Granule bytes.
inline size_t ReadBlockSize(TStream& Stream, size_t Block, size_t Granule) {
  const int64_t rest = Stream.Size() - Stream.Position();
  if (rest >= static_cast<int64_t>(Block)) return Block;
  const size_t groups = rest <= 0 ? 1 : (static_cast<size_t>(rest) + Granule - 1) / Granule;
  return groups * Granule;
}

// Reads up to Size bytes from Stream into Buffer, fewer only at the end of the stream, and
// returns the count (a stream may deliver less than asked per call before its end).
inline size_t ReadUpTo(TStream& Stream, uint8_t* Buffer, size_t Size) {
  size_t done = 0;
  while (done < Size) {
    const int64_t got = Stream.Read(Buffer + done, static_cast<int64_t>(Size - done));
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

// A CRC-32 kernel: the running CRC-32 (not complemented) after feeding Size bytes at Data.
using Crc32Kernel = uint32_t (*)(uint32_t running, const uint8_t* Data, size_t Size);
// Slicing-by-16 tables: the path that runs on every processor.
uint32_t Crc32Portable(uint32_t running, const uint8_t* Data, size_t Size);

// A SHA-1 kernel: updates the five state words with Count consecutive 64-byte blocks.
using Sha1Kernel = void (*)(uint32_t State[5], const uint8_t* Blocks, size_t Count);
// Scalar rounds fed by a message schedule in GCC's generic vectors (SSE2 on every x86-64): the
// path that runs on every processor.
void Sha1Portable(uint32_t State[5], const uint8_t* Blocks, size_t Count);

// The paths of the CRC-32 buffer routines: "vpclmul512" (512-bit carry-less multiplication,
// AVX-512F), "pclmul128" (128-bit carry-less multiplication, SSE4.1), "portable". The folding
// paths pass inputs shorter than one block of theirs, and the bytes after the last whole block,
// to the next narrower path.
extern TKernelPaths Crc32Paths;
// The paths of the SHA-1 routines: "sha_ni" (the SHA extensions with SSSE3 and SSE4.1), "avx2"
// (the portable kernel compiled for AVX2, BMI and BMI2), "portable".
extern TKernelPaths Sha1Paths;

}  // namespace zeb::dstruct_kernels

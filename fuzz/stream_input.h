// Shared by the fuzz targets of the stream scanners: a failed check traps, so that libFuzzer
// reports it as a crash with its input, and the input becomes a memory stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/stream.h"

namespace zeb::fuzz {

inline void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// Replaces the content of Stream with the input; the position is 0.
inline void Load(TMemoryStream& Stream, const uint8_t* data, size_t size) {
  Stream.Clear();
  Stream.WriteBuffer(data, static_cast<int64_t>(size));
  Stream.SetPosition(0);
}

}  // namespace zeb::fuzz

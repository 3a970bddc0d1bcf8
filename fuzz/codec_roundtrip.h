// Shared by the fuzz targets of the text encodings: decode arbitrary bytes; whenever that
// succeeds, encode the result (with and without line breaks) and decode it again, which must
// give the same bytes. A mismatch traps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/stream.h"

namespace zeb {

template <class Decode, class Encode>
int CheckRoundTrip(const uint8_t* data, size_t size, Decode decode, Encode encode) {
  TMemoryStream text, bytes;
  text.WriteBuffer(data, static_cast<int64_t>(size));
  text.SetPosition(0);
  if (decode(text, bytes) != 0) return 0;
  for (const bool lineBreaks : {false, true}) {
    TMemoryStream encoded, again;
    bytes.SetPosition(0);
    encode(bytes, encoded, lineBreaks);
    encoded.SetPosition(0);
    const bool same = decode(encoded, again) == 0 && again.Size() == bytes.Size() &&
                      (bytes.Size() == 0 || std::memcmp(again.Memory(), bytes.Memory(),
                                                        static_cast<size_t>(bytes.Size())) == 0);
    if (!same) __builtin_trap();
  }
  return 0;
}

}  // namespace zeb

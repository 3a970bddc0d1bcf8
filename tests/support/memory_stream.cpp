/*
 * Converts between TMemoryStream contents and byte strings: Fill replaces the contents and
 * rewinds, Content copies all Size bytes.
 */
#include "tests/support/memory_stream.h"

namespace zeb::test_support {

void Fill(TMemoryStream& Stream, std::string_view Bytes) {
  // Clearing first ensures no earlier bytes remain beyond the new length.
  Stream.Clear();
  Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Stream.SetPosition(0);
}

std::string Content(TMemoryStream& Stream) {
  return std::string(reinterpret_cast<const char*>(Stream.Memory()),
                     static_cast<size_t>(Stream.Size()));
}

}  // namespace zeb::test_support

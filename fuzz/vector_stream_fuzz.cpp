// Loads TVector and TIntVector from arbitrary bytes in their binary stream form. The first byte
// picks the class, AdjustVectorSize and the starting size; the rest is the stream. A refused
// stream leaves the vector unchanged, an accepted one holds its values where they were saved
// from (an integer stream reads back byte for byte), and the vector never grows beyond twice
// the elements the stream holds.
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "fuzz/stream_input.h"
#include "numerics/vector.h"

using zeb::fuzz::Check;
using zeb::fuzz::Load;

namespace {

template <class V>
void LoadInto(uint8_t mode, const uint8_t* data, size_t size) {
  V v(nullptr);
  v.Resize(1 + (mode >> 2) % 8);
  const bool adjust = (mode & 2) != 0;
  const std::string before = v.CRCofData();
  const int sizeBefore = v.NrOfElem();
  zeb::TMemoryStream stream;
  Load(stream, data, size);
  constexpr int64_t item = std::is_same_v<V, zeb::TIntVector> ? 4 : 10;
  if (!v.LoadFromStream(&stream, adjust)) {
    Check(v.NrOfElem() == sizeBefore && v.CRCofData() == before);
    return;
  }
  const int64_t stored = static_cast<int64_t>(size) / item - 2;
  Check(v.NrOfElem() <= sizeBefore || v.NrOfElem() <= 2 * stored);
  if constexpr (std::is_same_v<V, zeb::TIntVector>) {
    // The indices come first; the saved range reproduces the bytes that were read.
    int32_t first = 0, last = 0;
    std::memcpy(&first, data, 4);
    std::memcpy(&last, data + 4, 4);
    zeb::TMemoryStream out;
    v.SaveToStream(&out, first, last);
    Check(out.Size() == stream.Position());
    Check(std::memcmp(out.Memory(), data, static_cast<size_t>(out.Size())) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  if (mode & 1)
    LoadInto<zeb::TIntVector>(mode, data + 1, size - 1);
  else
    LoadInto<zeb::TVector>(mode, data + 1, size - 1);
  return 0;
}
